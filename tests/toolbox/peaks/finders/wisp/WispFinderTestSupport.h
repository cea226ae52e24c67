// Fixtures of the WISP finder tests: the finders registered with the
// calibration-interface classes (the finder restricts its transformator
// through them) and the built-in periodic table, the pipeline double
// installed, linear calibrations of any mode, spectra, and WISP records with
// an isotope pattern.
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "tests/support/WispPipelineDouble.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace WispFinderTest
{

using namespace KORU::QOR;
using KORU::TEST::WispScript;

// mass = first + step * index, reported as calibration mode `mode`.
inline TransformatorPtr Linear(int32_t mode, double first = 100.0, double step = 0.01)
{
    auto t = Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(first, step);
    t->SetCalibrationMode(mode);
    return t;
}

// Parameters over a calibration double: enough for SetParameter, but the
// search refuses a transformator of another library (its restriction to
// the data is the calibration-interface library's).
inline CWispParameter Parameter(int32_t mode, double first = 100.0, double step = 0.01)
{
    CWispParameter p;
    p.SetCalibrationTransformator(Linear(mode, first, step));
    return p;
}

// Parameters over the calibration-interface library's linear calibration
// mass = first + step * index, of spectrum class `spectrumClass`.
inline CWispParameter Calibrated(uint32_t spectrumClass, double first = 100.0, double step = 0.01)
{
    CWispParameter p;
    p.SetCalibrationTransformator(CreateLinearCalibrationTransformator(
        CreateFunctionalLinearCalibrationConstants(first, step), CreatePhysicalLinearCalibrationConstants()));
    p.SetOption1(spectrumClass);
    return p;
}

// The masses of n points of the linear axis, and intensities 10.
struct SSpectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

inline SSpectrum Spectrum(size_t n, double first = 100.0, double step = 0.01)
{
    SSpectrum s;
    for (size_t i = 0; i < n; ++i)
    {
        s.x.push_back(first + step * static_cast<double>(i));
        s.y.push_back(10.0);
    }
    return s;
}

// A record whose isotope pattern has the masses and intensities.
inline tagWispFinderResult Pattern(std::vector<double> masses, std::vector<double> intensities,
                                   double signalToNoise)
{
    tagWispFinderResult r;
    r.SetMass(masses.empty() ? 0.0 : masses.front());
    r.SetSignalToNoise(signalToNoise);
    r.m_vPatternMasses = std::move(masses);
    r.m_bHasPatternMasses = true;
    r.m_vPatternIntensities = std::move(intensities);
    r.m_bHasPatternIntensities = true;
    return r;
}

// A sum result holding one peak, which a refused hand-out leaves as it is.
inline CSumPeakFinderResult OnePeakSum()
{
    CPeakFinderResult one;
    tagPeakFinderResult peak;
    peak.SetMass(42.0);
    one.AppendPeak(peak);
    CSumPeakFinderResult sum;
    sum.AssignFromPeakList(one);
    return sum;
}

inline CWispFinderImp& Imp(CFinder& finder)
{
    return dynamic_cast<CWispFinderImp&>(*finder.CreateImplementation());
}

class WispFinderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPerioTabSource();
        RegisterWispFinders();
    }

    // The handle with its parameter set; the status of SetParameter.
    uint32_t Prepare(CFinder& finder, const CWispParameter& parameter)
    {
        uint32_t status = 0;
        finder.SetParameter(parameter, &status);
        return status;
    }

    KORU::TEST::CWispPipelineDoubleInstalled m_Doubles;
};

} // namespace WispFinderTest
