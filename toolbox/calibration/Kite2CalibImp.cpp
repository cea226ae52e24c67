#include "toolbox/calibration/Kite2CalibImp.h"

#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/FragmentStateRecords.h"
#include "toolbox/core/DoubleScan.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// Function type 6 with its plain polynomial exponents.
constexpr uint32_t kPolynomialFunctionType = 6;

// The values the error computation takes for a record without them.
constexpr double kDefaultParentMass = 1000.0;
constexpr double kDefaultTKite = 10000.0;

} // namespace

CKite2CalibImp& CKite2CalibImp::operator=(const CKite2CalibImp& other)
{
    if (this != &other)
    {
        AssignFragment(other);
        m_massCorrection = other.m_massCorrection;
        m_timeFunction = other.m_timeFunction;
        m_dSearchLower = other.m_dSearchLower;
        m_dSearchUpper = other.m_dSearchUpper;
        m_dCorrectionWindow = other.m_dCorrectionWindow;
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CKite2CalibImp::Clone() const
{
    return std::make_unique<CKite2CalibImp>(*this);
}

// --- Calibration --------------------------------------------------------------------

void CKite2CalibImp::CalcErrorInPPM(CCalibrator&, const std::vector<CBaseCalibrateData*>& records)
{
    for (CBaseCalibrateData* record : records)
    {
        if (record == nullptr)
        {
            continue;
        }
        std::vector<double> raws, masses;
        record->GetRawPositions(raws);
        record->GetReferenceMasses(masses);
        double parentMass = kDefaultParentMass;
        double tKite = kDefaultTKite;
        if (const auto* kite2 = dynamic_cast<const CKite2CalibrateData*>(record))
        {
            parentMass = kite2->GetParentMass();
            tKite = kite2->GetTKite();
        }
        CKite2CalibrationConstants constants = m_cc;
        constants.SetTOFConstants(m_cc.tofConstants, parentMass, tKite, m_cc.tofOption1, m_cc.tofOption2,
                                  m_cc.tofFlag);
        CCalibrator facade(static_cast<uint32_t>(CalibrationModes::kModeNone));
        facade.SetCalibConstants(constants);
        std::vector<double> errors;
        facade.CalcErrorInPPM(raws, masses, errors);
        record->SetMassDeviations(errors);
    }
}

bool CKite2CalibImp::Calibrate(CCalibrator& owner, uint32_t option, const std::vector<CBaseCalibrateData*>& records)
{
    if (records.empty())
    {
        return false;
    }
    if (option == 0)
    {
        return FitFromRecords(records);
    }
    std::vector<double> raws, masses;
    for (const CBaseCalibrateData* record : records)
    {
        if (record == nullptr)
        {
            continue;
        }
        std::vector<double> t, m;
        record->GetRawPositions(t);
        record->GetReferenceMasses(m);
        const auto n = static_cast<std::ptrdiff_t>(std::min(t.size(), m.size()));
        raws.insert(raws.end(), t.begin(), t.begin() + n);
        masses.insert(masses.end(), m.begin(), m.begin() + n);
    }
    return CalibrateWithOption(owner, static_cast<int32_t>(option), raws, masses);
}

bool CKite2CalibImp::Calibrate(CCalibrator& owner, const std::vector<double>& raws, const std::vector<double>& masses)
{
    CKite2CalibrateData record;
    record.SetRawPositions(raws);
    record.SetReferenceMasses(masses);
    if (m_cc.tofSet == 1)
    {
        record.SetParentMass(m_cc.parentMass);
        record.SetTKite(m_cc.tKiteAdjusted);
    }
    return Calibrate(owner, 0, std::vector<CBaseCalibrateData*>{&record});
}

bool CKite2CalibImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                                 const std::vector<double>& masses, const std::vector<double>&)
{
    if (option == 0)
    {
        return Calibrate(owner, raws, masses);
    }
    if (option != 10 || !RecalibrateFragmentSpectrum(0.5, owner, raws))
    {
        return false;
    }
    m_bValid = true;
    if (m_nStatus == kNotCalibrated)
    {
        m_nStatus = kSuccess;
    }
    Revalidate(false);
    return true;
}

bool CKite2CalibImp::CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                         const std::vector<double>& masses)
{
    return CalibrateWithOptionWeighted(owner, option, raws, masses, std::vector<double>(raws.size(), 1.0));
}

uint32_t CKite2CalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    return CopyFrom(owner, source,
                    [this](CKite2CalibrationConstants& temp)
                    {
                        CTOFCalibrationConstants tof = temp.tofConstants;
                        tof.delay = m_cc.tofConstants.delay;
                        tof.m_timebase = m_cc.tofConstants.m_timebase;
                        temp.SetTOFConstants(tof, m_cc.parentMass, m_cc.tKite, temp.tofOption1, temp.tofOption2,
                                             temp.tofFlag);
                    });
}

// --- Time and mass ------------------------------------------------------------------

void CKite2CalibImp::ExtendBounds(double x)
{
    double y = T(m_dSearchUpper);
    while (x > y && m_dSearchUpper < 1e10)
    {
        // Up to 1 the end moves up by 10, or from further below 0 in one
        // step to 0: a stored end far below 0 must not take billions of
        // steps of 10 (nor stall where 10 no longer moves it). The bounds
        // only bracket the inverse, which a wider bracket still does.
        const double rise = std::max(10.0, -m_dSearchUpper);
        const double candidate = m_dSearchUpper > 1.0 ? m_dSearchUpper * 2.0 : m_dSearchUpper + rise;
        const double next = T(candidate);
        if (!(next > y))
        {
            break;
        }
        m_dSearchUpper = candidate;
        y = next;
    }
    y = T(m_dSearchLower);
    while (y > x && m_dSearchLower > 0.0)
    {
        const double candidate = m_dSearchLower > 1.0 ? m_dSearchLower * 0.5 : 0.0;
        const double next = T(candidate);
        if (!(next < y))
        {
            break;
        }
        m_dSearchLower = candidate;
        y = next;
    }
}

double CKite2CalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        SetStatus(kNotCalibrated);
        return 0.0;
    }
    const double c = C(HPCMassToRawMass(mass));
    return T(std::sqrt(std::fabs(c))) + m_cc.tKiteAdjusted;
}

uint32_t CKite2CalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        SetStatus(kNotCalibrated);
        return kNotCalibrated;
    }
    out.assign(in.size(), 0.0);
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = MassToRaw(in[i]);
    }
    return GetStatus();
}

double CKite2CalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        SetStatus(kNotCalibrated);
        return 0.0;
    }
    const double x = raw - m_cc.tKiteAdjusted;
    if (m_cc.tofFlag)
    {
        ExtendBounds(x);
    }
    uint32_t status = 0;
    double residual = 0.0;
    const double s = m_timeFunction.GetInverseValueInRange(x, m_dSearchLower, m_dSearchUpper, &status, &residual);
    const double q = status == 1 ? s * s : 0.0;
    double m = q;
    if (m_cc.polynomialOption != 0)
    {
        const double corrected = m_massCorrection.GetInverseValueInRange(q, q - m_dCorrectionWindow,
                                                                         q + m_dCorrectionWindow, &status, &residual);
        if (status == 1)
        {
            m = corrected;
        }
    }
    return HPCRawMassToMass(m);
}

uint32_t CKite2CalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        SetStatus(kNotCalibrated);
        out.assign(in.size(), 0.0);
        return GetStatus();
    }
    if (in.empty())
    {
        out.clear();
        return GetStatus();
    }
    std::vector<double> x(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        x[i] = in[i] - m_cc.tKiteAdjusted;
    }
    if (m_cc.tofFlag)
    {
        const auto [lowest, highest] = std::minmax_element(x.begin(), x.end());
        ExtendBounds(*lowest);
        ExtendBounds(*highest);
    }
    std::vector<uint32_t> statuses;
    std::vector<double> residuals;
    std::vector<double> masses;
    m_timeFunction.GetInverseValuesInRange(x, masses, m_dSearchLower, m_dSearchUpper, statuses, residuals);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        masses[i] = statuses[i] == 1 ? masses[i] * masses[i] : 0.0;
    }
    if (m_cc.polynomialOption != 0)
    {
        // The search interval spans the smallest to the largest mass, also
        // when the times come in descending order.
        const auto [lowest, highest] = std::minmax_element(masses.begin(), masses.end());
        std::vector<double> corrected;
        m_massCorrection.GetInverseValuesInRange(masses, corrected, *lowest - m_dCorrectionWindow,
                                                 *highest + m_dCorrectionWindow, statuses, residuals);
        for (size_t i = 0; i < masses.size(); ++i)
        {
            if (statuses[i] == 1)
            {
                masses[i] = corrected[i];
            }
        }
    }
    HPCRawMassesToMasses(masses, out);
    return GetStatus();
}

// --- Constants ----------------------------------------------------------------------

void CKite2CalibImp::BuildFunctions()
{
    const CCalibPolynomial& parent = m_cc.parentPolynomial;
    const CCalibPolynomial& correction = m_cc.scaledGlobalPolynomial;
    uint32_t status = 0;
    m_timeFunction.Init(kPolynomialFunctionType, {parent.aux1, parent.aux2}, parent.coefficients, &status);
    m_massCorrection.Init(kPolynomialFunctionType, {correction.aux1, correction.aux2}, correction.coefficients,
                          &status);

    // Search bounds. With the extend-range flag they are the parent
    // polynomial's x range and grow on demand. Without it they must enclose
    // every time of the spectrum: the times t1, t2 of the first and last
    // index (less TKite, with a margin of 1.0) are times, while the search
    // runs in square-root-of-mass units, so the bounds are the roots of
    // T(s) = t1 - TKite - 1 and T(s) = t2 - TKite + 1, searched in the x
    // range widened by the extension rule until T encloses both targets.
    // A target T cannot reach leaves the widened end.
    m_dSearchLower = parent.aux1;
    m_dSearchUpper = parent.aux2;
    if (!m_cc.tofFlag)
    {
        const double t1 = m_mainCalibrator.DIndexToRaw(std::max(m_cc.tofOption1, 0));
        const double t2 = m_mainCalibrator.DIndexToRaw(std::max(m_cc.tofOption2, 0));
        const double low = t1 - m_cc.tKiteAdjusted - 1.0;
        const double high = t2 - m_cc.tKiteAdjusted + 1.0;
        ExtendBounds(low);
        ExtendBounds(high);
        const double lower = m_dSearchLower;
        const double upper = m_dSearchUpper;
        double residual = 0.0;
        const double sLow = m_timeFunction.GetInverseValueInRange(low, lower, upper, &status, &residual);
        if (status == 1)
        {
            m_dSearchLower = sLow;
        }
        const double sHigh = m_timeFunction.GetInverseValueInRange(high, lower, upper, &status, &residual);
        if (status == 1)
        {
            m_dSearchUpper = sHigh;
        }
    }

    // The window of the mass-correction inverse: four times the largest
    // correction over the masses of the search interval, sampled in steps
    // of 10.0. The step grows with the range, so that a wide interval takes
    // at most about kWindowSamples steps, and the scan counts its steps:
    // bounds from a stored state far out (where a step of 10.0, or even the
    // grown step, is below the spacing of doubles) cannot make it endless.
    constexpr double kWindowSamples = 1e5;
    const double from = m_dSearchLower * m_dSearchLower;
    const double to = m_dSearchUpper * m_dSearchUpper + 10.0;
    double w = 0.0;
    if (std::isfinite(from) && std::isfinite(to))
    {
        const double step = std::max(10.0, (to - from) / kWindowSamples);
        ScanDoubles(from, to, step, 2 * static_cast<int64_t>(kWindowSamples),
                    [&](double m) { w = std::max(w, std::fabs(C(m) - m)); });
    }
    m_dCorrectionWindow = 4.0 * w;
}

uint32_t CKite2CalibImp::SetCalibConstants(const CCalibrationConstants& constants)
{
    CCalibratorImp::SetCalibConstants(constants);
    m_cc = dynamic_cast<const CKite2CalibrationConstants&>(constants);
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    if (m_mainCalibrator.GetCalibrationError() == kInvalidConstants)
    {
        m_mainCalibrator.SetStatus(1);
    }
    if (m_cc.polynomialsSet == 1 && m_cc.tofSet == 1)
    {
        BuildFunctions();
        Revalidate(false);
        m_bValid = m_nStatus == kSuccess;
    }
    return m_nStatus;
}

void CKite2CalibImp::Reapply()
{
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    if (m_mainCalibrator.GetCalibrationError() == kInvalidConstants)
    {
        m_mainCalibrator.SetStatus(1);
    }
    SetCalibConstants(CKite2CalibrationConstants(m_cc));
    Revalidate(false);
}

void CKite2CalibImp::RestoreCalibConstants()
{
    m_cc = m_Saved;
    Reapply();
    m_bValid = true;
}

void CKite2CalibImp::SwitchCalibConstants()
{
    std::swap(m_cc, m_Saved);
    Reapply();
}

// --- Binary state -------------------------------------------------------------------

bool CKite2CalibImp::WriteState(CByteBufferWriter& writer) const
{
    FragmentStateRecords::WriteKite2(writer, m_cc);
    return true;
}

void CKite2CalibImp::ReadState(CByteBufferReader& reader)
{
    FragmentStateRecords::ReadKite2(reader, m_cc);
}

} // namespace KORU::QOR
