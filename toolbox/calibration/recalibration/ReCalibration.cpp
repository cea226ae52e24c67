// The recalibration engine's settings, calibrator and reference-list setup,
// the entry points around the driver and the RMS error report.
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kNoCalibration = 5;

// Marked as not returning, so that functions can end in this call without a return value after it.
[[noreturn]] void ThrowUnsupportedMode()
{
    throw std::runtime_error("unsupported calibration mode for recalibration");
}

} // namespace

CReCalibration::CReCalibration() : m_Calibrator(kNoCalibration), m_OrigCalibrator(kNoCalibration)
{
}

CReCalibration::~CReCalibration() = default;

void CReCalibration::SetIterationParameters(uint32_t count, double narrow, double wide)
{
    m_nMaxIterations = count;
    m_dMinToleranceNarrow = narrow;
    m_dMinToleranceWide = wide;
}

// A minimum of 0 is raised to 1, so each limit asks for at least one match.
void CReCalibration::SetMinMatches(uint32_t narrow, uint32_t wide)
{
    m_nMinMatchesNarrow = narrow == 0 ? 1 : narrow;
    m_nMinMatchesWide = wide == 0 ? 1 : wide;
}

void CReCalibration::SetSpanLimits(double low, double high)
{
    m_dSpanLimitLow = low;
    m_dSpanLimitHigh = high;
}

void CReCalibration::SetMassWindow(uint32_t windowMode)
{
    m_dMassWindowLow = 737.502668;
    m_dMassWindowHigh = windowMode == 3 ? 4336.098236 : 3987.847052;
}

void CReCalibration::SetLowerMassLimit(double value)
{
    m_dLowerMassLimit = value;
    m_bLowerMassLimitSet = true;
}

// Only list 0 has this coefficient; a call for another list is ignored without notice. The same
// holds for SetFixCoefficientOnly.
void CReCalibration::SetFixedCoefficient(int32_t list, double value)
{
    if (list == 0)
    {
        m_dFixedCoefficient = value;
    }
}

void CReCalibration::SetFixCoefficientOnly(int32_t list, bool flag)
{
    if (list == 0)
    {
        m_bFixCoefficientOnly = flag;
    }
}

// Keeps two copies, the working calibrator that the entry points hand back and the one as given.
// Both are replaced even when the check fails; the failure shows in the validity flag, which makes
// BeginRun refuse the run.
void CReCalibration::SetCalibrator(const CCalibrator& calibrator)
{
    m_Calibrator = calibrator;
    m_OrigCalibrator = calibrator;
    if (m_OrigCalibrator.GetCalibrationError() != 1)
    {
        m_bCalibratorValid = false;
        return;
    }
    (void)m_OrigCalibrator.IndexToMass(0U);
    // The conversion of index 0 is made only for the error state it may leave, so the state is
    // read a second time after it.
    if (m_OrigCalibrator.GetCalibrationError() != 1)
    {
        m_bCalibratorValid = false;
    }
}

void CReCalibration::SetCalibratorFromTransformator(CalibrationTransformatorPtr transformator)
{
    const CCalibrator facade = Koru::WUN::Transformation::ToCalibrator(transformator);
    SetCalibrator(facade);
}

// Kind 0 installs a calibrator built with mode 4, any other kind one built with mode 1. Both go
// through SetCalibrator and so through its checks.
void CReCalibration::SetDefaultCalibrator(int32_t kind)
{
    if (kind == 0)
    {
        CCalibrator linear(4U);
        linear.SetCalibConstants(CLinearCalibrationConstants(0.0, 1.0));
        SetCalibrator(linear);
        return;
    }
    CTOFCalibrationConstants constants;
    constants.delay = 0.0;
    constants.m_timebase = 1.0;
    constants.c0 = 0.0;
    constants.c1 = 1.0;
    constants.c2 = 0.0;
    CCalibrator tof(1U);
    tof.SetCalibConstants(constants);
    SetCalibrator(tof);
}

void CReCalibration::GetCalibrator(CCalibrator& out) const
{
    out = m_Calibrator;
}

void CReCalibration::GetTransformator(CalibrationTransformatorPtr& out) const
{
    out = Koru::WUN::Transformation::ToTransformator(m_Calibrator);
}

// Callers must be ready for a `std::runtime_error`: modes other than 1, 4 and 12 have no default
// and throw. CheckDominantMode refuses the same modes.
uint32_t CReCalibration::GetDefaultFitOption(const CCalibrator& calibrator)
{
    const uint32_t mode = calibrator.GetCalibrationMode();
    if (mode == 1 || mode == 4 || mode == 12)
    {
        return 22;
    }
    ThrowUnsupportedMode();
}

uint32_t CReCalibration::CheckDominantMode(const CCalibrator& calibrator)
{
    const uint32_t mode = calibrator.GetCalibrationMode();
    if (mode == 1 || mode == 4)
    {
        return 3;
    }
    if (mode == 12)
    {
        return 5;
    }
    ThrowUnsupportedMode();
}

// Lists 0, 1 and 3 have storage; other numbers, 2 among them, give null, which callers must test.
// RecordsOf uses the same numbering, and the mass list and record list of one number belong
// together position by position.
std::vector<double>* CReCalibration::MassesOf(uint32_t list)
{
    switch (list)
    {
    case 0:
        return &m_vIntRefMasses;
    case 1:
        return &m_vStatRefMasses;
    case 3:
        return &m_vExtRefMasses;
    default:
        return nullptr;
    }
}

const ReCalibReferences* CReCalibration::RecordsOf(uint32_t list) const
{
    switch (list)
    {
    case 0:
        return &m_vIntRefs;
    case 1:
        return &m_vStatRefs;
    case 3:
        return &m_vExtRefs;
    default:
        return nullptr;
    }
}

// The const overload does the lookup. Casting the const away is allowed because this object is
// itself not const here.
ReCalibReferences* CReCalibration::RecordsOf(uint32_t list)
{
    return const_cast<ReCalibReferences*>(std::as_const(*this).RecordsOf(list));
}

// Replaces the masses of one list and brings its records to the same length. From 0, 1000 and 2000
// only the last two are kept, so positions in the list can differ from those in the input. Returns
// false for an unknown list and changes nothing.
bool CReCalibration::SetReferenceMasses(uint32_t list, const std::vector<double>& masses)
{
    std::vector<double>* target = MassesOf(list);
    ReCalibReferences* records = RecordsOf(list);
    if (target == nullptr || records == nullptr)
    {
        return false;
    }
    std::vector<double> kept;
    for (const double m : masses)
    {
        // A reference mass near 0 would make errors relative to it, such as those in ppm,
        // meaningless.
        if (std::fabs(m) > 1e-6)
        {
            kept.push_back(m);
        }
    }
    // The flag records that the caller gave the list, even if no mass passed the filter.
    if (list == 1)
    {
        m_bStatRefsGiven = true;
    }
    *target = kept;
    records->resize(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
    {
        (*records)[k].refMass = kept[k];
    }
    return true;
}

// Takes whole records, weights included, and derives the mass list from them. Unlike
// SetReferenceMasses it does not filter out masses near 0.
void CReCalibration::SetReferenceRecords(uint32_t list, const ReCalibReferences& in)
{
    std::vector<double>* target = MassesOf(list);
    ReCalibReferences* records = RecordsOf(list);
    if (target == nullptr || records == nullptr)
    {
        return;
    }
    *records = in;
    target->clear();
    for (tagReCalibReference& r : *records)
    {
        target->push_back(r.refMass);
        // An assignment points into the peak masses of the run that made it, so it is cleared
        // before the records serve another run.
        r.state = 0;
        r.peakIndex = -1;
    }
    if (list == 1)
    {
        m_bStatRefsGiven = true;
    }
}

// Keeps the masses twice: as measured, and as a working copy. GetRmsError compares the references
// with both. In the peak records only the two mass fields are written, so intensity,
// signal-to-noise and label stay at their positions.
void CReCalibration::SetPeakMasses(const std::vector<double>& masses)
{
    m_vOrigPeakMasses = masses;
    m_vPeakMasses = m_vOrigPeakMasses;
    m_vPeaks.resize(masses.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        m_vPeaks[i].mass = masses[i];
        m_vPeaks[i].measuredMass = masses[i];
    }
}

// Reports the ppm errors of the active reference list before and after recalibration. Errors of 3
// and 4 ppm give sqrt(25 / 1) = 5, the divisor being the count less one. The return value is the
// stored result of the run, so an unusable fraction or list shows only as a count of 0.
uint32_t CReCalibration::GetRmsError(uint32_t& count, double& rmsMeasured, double& rmsCurrent, double fraction)
{
    count = 0;
    rmsMeasured = 0.0;
    rmsCurrent = 0.0;
    // Written as a negation so that a fraction that is no number is refused too.
    if (!(fraction > 0.0))
    {
        return m_nResult;
    }
    fraction = std::min(fraction, 1.0);
    const ReCalibReferences* list = m_nActiveRefList == 2 ? nullptr : RecordsOf(m_nActiveRefList);
    if (list == nullptr)
    {
        return m_nResult;
    }
    std::vector<double> squaresCurrent;
    std::vector<double> squaresMeasured;
    for (const tagReCalibReference& r : *list)
    {
        // A record without a peak (index -1) has no error to report.
        if (r.state != 2 || r.peakIndex < 0 || static_cast<size_t>(r.peakIndex) >= m_vOrigPeakMasses.size() ||
            static_cast<size_t>(r.peakIndex) >= m_vPeakMasses.size())
        {
            continue;
        }
        const auto i = static_cast<size_t>(r.peakIndex);
        double eCur = 0.0;
        double eMeasured = 0.0;
        if (r.refMass > 1e-6)
        {
            eCur = (r.refMass - m_vPeakMasses[i]) / r.refMass * 1e6;
            eMeasured = (r.refMass - m_vOrigPeakMasses[i]) / r.refMass * 1e6;
        }
        squaresCurrent.push_back(eCur * eCur);
        squaresMeasured.push_back(eMeasured * eMeasured);
        rmsCurrent += eCur * eCur;
        rmsMeasured += eMeasured * eMeasured;
        ++count;
    }
    // The trimming goes by the current errors alone. The positions kept then select from both
    // lists, so the two figures cover the same references and can be compared.
    if (fraction < 1.0)
    {
        std::vector<uint32_t> kept;
        TrimLargestErrors(squaresCurrent, kept, fraction);
        count = static_cast<uint32_t>(kept.size());
        rmsCurrent = 0.0;
        rmsMeasured = 0.0;
        for (const uint32_t k : kept)
        {
            rmsCurrent += squaresCurrent[k];
            rmsMeasured += squaresMeasured[k];
        }
    }
    // A single error would divide by 0. Both figures are then 0, while `count` still tells whether
    // there was one reference or none.
    if (count < 2)
    {
        rmsCurrent = 0.0;
        rmsMeasured = 0.0;
    }
    else
    {
        rmsCurrent = std::sqrt(rmsCurrent / static_cast<double>(count - 1));
        rmsMeasured = std::sqrt(rmsMeasured / static_cast<double>(count - 1));
    }
    return m_nResult;
}

// --- Entry points ------------------------------------------------------------------------

uint32_t CReCalibration::RunInstalled(const std::function<void()>& install, const std::function<uint32_t()>& run,
                                      const std::function<void()>& handBack)
{
    // The calibrator has to be installed before BeginRun, which tests its validity. If the run is
    // refused, `handBack` is not called and the caller's calibrator stays as it was.
    install();
    if (!BeginRun())
    {
        return 0;
    }
    const uint32_t result = run();
    // Runs whatever the result, so the caller receives the engine's calibrator even after a run
    // that returned 0.
    handBack();
    return result;
}

uint32_t CReCalibration::RecalibrateWithCalibrator(uint32_t method, std::vector<double>& peakMasses,
                                                   CCalibrator& calibrator)
{
    return RunInstalled([&] { SetCalibrator(calibrator); }, [&] { return Recalibrate(method, peakMasses); },
                        [&] { calibrator = m_Calibrator; });
}

uint32_t CReCalibration::RecalibrateTransformator(uint32_t method, std::vector<double>& peakMasses,
                                                  CalibrationTransformatorPtr& transformator)
{
    return RunInstalled([&] { SetCalibratorFromTransformator(transformator); },
                        [&] { return Recalibrate(method, peakMasses); },
                        [&] { transformator = Koru::WUN::Transformation::ToTransformator(m_Calibrator); });
}

// Runs on a plain list of the record masses and writes them back only for a result of at least 1;
// otherwise the caller's records stay unchanged. `measuredMass` is never written here.
uint32_t CReCalibration::RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks)
{
    if (!BeginRun())
    {
        return 0;
    }
    m_nMethod = method;
    std::vector<double> masses;
    masses.reserve(peaks.size());
    for (const tagReCalibPeak& p : peaks)
    {
        masses.push_back(p.mass);
    }
    // The records go in before the run, since the mass list alone carries no intensity,
    // signal-to-noise or label.
    m_vPeaks = peaks;
    const uint32_t result = Recalibrate(method, masses);
    if (result >= 1)
    {
        // Bounded by both sizes, because the run gets the mass list by reference and could change
        // its length.
        for (size_t i = 0; i < peaks.size() && i < masses.size(); ++i)
        {
            peaks[i].mass = masses[i];
        }
    }
    return result;
}

uint32_t CReCalibration::RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks,
                                          CCalibrator& calibrator)
{
    // BeginRun is passed twice, here and in the inner RecalibratePeaks. Nothing between the two
    // touches the calibrator, so the second gives the same answer.
    return RunInstalled(
        [&]
        {
            m_vPeaks = peaks;
            SetCalibrator(calibrator);
        },
        [&] { return RecalibratePeaks(method, peaks); }, [&] { calibrator = m_Calibrator; });
}

uint32_t CReCalibration::RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks,
                                          CalibrationTransformatorPtr& transformator)
{
    return RunInstalled(
        [&]
        {
            m_vPeaks = peaks;
            SetCalibratorFromTransformator(transformator);
        },
        [&] { return RecalibratePeaks(method, peaks); },
        [&] { transformator = Koru::WUN::Transformation::ToTransformator(m_Calibrator); });
}

// Status 4 marks a run refused for an invalid calibrator; the entry points then return 0.
// Otherwise the status of an earlier run is cleared.
bool CReCalibration::BeginRun()
{
    if (!m_bCalibratorValid)
    {
        m_nStatus = 4;
        return false;
    }
    m_nStatus = 0;
    return true;
}

} // namespace KORU::QOR
