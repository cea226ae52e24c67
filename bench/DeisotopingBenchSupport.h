// What the deisotoping benchmarks and their side-by-side comparison share:
// the parameter block with their TOF calibration and a peak list handed to
// the engine as a column-wise result.
#pragma once

#include "bench/ClusteredPeakList.h"
#include "tests/support/TofConstants.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <memory>

namespace KORU::BENCH
{

// A parameter block holding a TOF calibration of m/z 400 to 4000 over the
// lists' range. The calibration interface classes must be registered.
inline KORU::QOR::CWisp2Parameter TofDeisotopingParameter()
{
    KORU::QOR::CWisp2Parameter p;
    p.SetCalibrator(KORU::QOR::CCalibrator(KORU::TEST::TofCalibrationConstants(1000.0, 0.5)));
    return p;
}

// The list's masses, intensities, S/N, FWHM and areas as a column-wise
// peak list.
inline std::shared_ptr<KORU::QOR::CBasePeakFinderResult> PeakListHolder(const SClusteredPeakList& l)
{
    auto list = std::make_shared<KORU::QOR::CSumPeakFinderResult>();
    list->SetMasses(l.masses);
    list->SetAbsIntensities(l.intensities);
    list->SetSignalToNoises(l.sn);
    list->SetFwhms(l.fwhm);
    list->SetAreas(l.areas);
    return list;
}

} // namespace KORU::BENCH
