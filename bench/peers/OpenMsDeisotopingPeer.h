// OpenMS's PeakPickerHiRes (signal-to-noise 3) followed by
// Deisotoper::deisotopeAndSingleCharge (10 ppm, charges 1 to the limit, at
// least two isotope peaks, monoisotopic peaks kept with their charge) on a
// generated profile, as bench/peers/wisp_openms_compare.cpp runs them: the
// packaged peer of the isotope-pattern finders. Only for programs built with
// -DKORU_BUILD_OPENMS_COMPARISON=ON (Debian's libopenms-dev).
#pragma once

#include "tests/support/IsotopeProfileFixture.h"

#include <OpenMS/FILTERING/DATAREDUCTION/Deisotoper.h>
#include <OpenMS/KERNEL/MSSpectrum.h>
#include <OpenMS/TRANSFORMATIONS/RAW2PEAK/PeakPickerHiRes.h>

#include <algorithm>
#include <vector>

namespace KORU::BENCH
{

// A monoisotopic peak the peer reports: m/z and charge (0 when unknown).
struct SPeerPeak
{
    double mz;
    int charge;
};

// The profile as the peer takes it; made once, outside the timed part.
inline OpenMS::MSSpectrum PeerProfile(const KORU::TEST::SIsotopeProfile& s)
{
    OpenMS::MSSpectrum profile;
    profile.reserve(s.masses.size());
    for (size_t i = 0; i < s.masses.size(); ++i)
    {
        profile.push_back(OpenMS::Peak1D(s.masses[i], static_cast<float>(s.intensities[i])));
    }
    return profile;
}

// One run of the peer on `profile`.
inline std::vector<SPeerPeak> RunDeisotopingPeer(const OpenMS::MSSpectrum& profile, int maxCharge)
{
    OpenMS::PeakPickerHiRes picker;
    OpenMS::Param p = picker.getParameters();
    p.setValue("signal_to_noise", 3.0);
    picker.setParameters(p);
    OpenMS::MSSpectrum deisotoped;
    picker.pick(profile, deisotoped);
    OpenMS::Deisotoper::deisotopeAndSingleCharge(deisotoped, 10.0, true, 1, maxCharge, true, 2, 10, false, true);
    std::vector<SPeerPeak> found;
    const auto& arrays = deisotoped.getIntegerDataArrays();
    const auto charges =
        std::find_if(arrays.begin(), arrays.end(),
                     [](const OpenMS::DataArrays::IntegerDataArray& a) { return a.getName() == "charge"; });
    for (size_t k = 0; k < deisotoped.size(); ++k)
    {
        const int z = charges != arrays.end() && k < charges->size() ? (*charges)[k] : 0;
        found.push_back({deisotoped[k].getMZ(), z});
    }
    return found;
}

} // namespace KORU::BENCH
