// An engine whose state the tests read and set directly, and the spectra of
// the end-to-end tests: reference masses, and peaks measured with a
// calibration that is off by a number of ppm.
#pragma once

#include "ToolsTestSupport.h"

#include "toolbox/calibration/recalibration/ReCalibration.h"

#include <vector>

namespace KORU::TEST::RECALIBRATION
{

// The engine moves peaks through transformators, which need the
// calibration-interface classes: the probe registers them.
class CEngineProbe : public KORU::QOR::CReCalibration
{
public:
    CEngineProbe() { RegisterClasses(); }

    using CReCalibration::m_bCalibratorValid;
    using CReCalibration::m_bFixCoefficient;
    using CReCalibration::m_bLinearToleranceStep;
    using CReCalibration::m_bLowerMassLimitSet;
    using CReCalibration::m_bStatRefsGiven;
    using CReCalibration::m_Calibrator;
    using CReCalibration::m_dLowerMassLimit;
    using CReCalibration::m_dMassWindowHigh;
    using CReCalibration::m_dMassWindowLow;
    using CReCalibration::m_dMinToleranceNarrow;
    using CReCalibration::m_dMinToleranceWide;
    using CReCalibration::m_dSpanLimitHigh;
    using CReCalibration::m_dSpanLimitLow;
    using CReCalibration::m_dFixedCoefficient;
    using CReCalibration::m_bFixCoefficientOnly;
    using CReCalibration::m_nActiveRefList;
    using CReCalibration::m_nMinMatchesNarrow;
    using CReCalibration::m_nMinMatchesWide;
    using CReCalibration::m_nResult;
    using CReCalibration::m_nStatus;
    using CReCalibration::m_vDomRefs;
    using CReCalibration::m_vExtRefs;
    using CReCalibration::m_vIntRefMasses;
    using CReCalibration::m_vIntRefs;
    using CReCalibration::m_vOrigPeakMasses;
    using CReCalibration::m_vPeakMasses;
    using CReCalibration::m_vPeaks;
    using CReCalibration::m_vStatRefs;
    using CReCalibration::m_nAssignMode;
};

// Reference records of weight 1 at the masses.
inline KORU::QOR::ReCalibReferences Refs(const std::vector<double>& masses)
{
    KORU::QOR::ReCalibReferences out;
    for (const double m : masses)
    {
        out.emplace_back(m, 1.0);
    }
    return out;
}

// Twenty reference masses from 850 to 3700.
inline std::vector<double> ReferenceMasses()
{
    std::vector<double> masses;
    for (int i = 0; i < 20; ++i)
    {
        masses.push_back(850.0 + 150.0 * i + 0.4321 * (i % 3));
    }
    return masses;
}

// A TOF calibration over masses up to about 4000 (0.5 ns steps).
inline KORU::QOR::CTOFCalibrationConstants SpectrumTOF(double c1Scale = 1.0)
{
    RegisterClasses();
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.delay = 0.0;
    cc.m_timebase = 0.5;
    cc.c0 = 100.0;
    cc.c1 = 1e6 * c1Scale;
    cc.c2 = 0.0;
    cc.option = 2;
    return cc;
}

// The masses that `wrong` gives to peaks recorded at the references under
// `truth`.
inline std::vector<double> MeasuredWith(CCalibrator truth, CCalibrator wrong, const std::vector<double>& refs)
{
    std::vector<double> raw;
    truth.MassToRaw(refs, raw);
    std::vector<double> masses;
    wrong.RawToMass(raw, masses);
    return masses;
}

} // namespace KORU::TEST::RECALIBRATION
