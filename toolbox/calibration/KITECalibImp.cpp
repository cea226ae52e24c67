/*
 * Converts fragment times to masses and back, and keeps the fitted function, the inversion
 * interval and the main TOF calibrator in step with the constants in m_cc. RawToMass evaluates the
 * function directly, while MassToRaw solves for the time between m_xMin and m_xMax and may widen
 * that interval for later calls too. SetCalibConstants builds this state; restoring and switching
 * change m_cc first and then pass through it by way of Reapply.
 */
#include "toolbox/calibration/KITECalibImp.h"

#include "toolbox/calibration/FragmentStateRecords.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace CalibrationStatus;

// The members of this class are copied by hand after the base part, while the copy constructor
// behind Clone is defaulted. A new member has to be added here as well, or assignment would leave
// it behind.
CKITECalibImp& CKITECalibImp::operator=(const CKITECalibImp& other)
{
    if (this != &other)
    {
        AssignFragment(other);
        m_fragmentFunction = other.m_fragmentFunction;
        m_xMin = other.m_xMin;
        m_xMax = other.m_xMax;
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CKITECalibImp::Clone() const
{
    return std::make_unique<CKITECalibImp>(*this);
}

// --- Time and mass ------------------------------------------------------------------

double CKITECalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    return HPCRawMassToMass(F(raw - m_cc.tKiteAdjusted));
}

uint32_t CKITECalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = RawToMass(in[i]);
    }
    return GetStatus();
}

void CKITECalibImp::ExtendInterval(double target)
{
    double v = F(m_xMax);
    while (v < target && m_xMax < 1e20)
    {
        // Below 1 the end moves up by 1000, or from further below 0 in one
        // step to 0, so that an end far below 0 cannot take billions of
        // steps; the interval only brackets the inverse, which a wider one
        // still does.
        const double rise = std::isfinite(m_xMax) ? std::max(1000.0, -m_xMax) : 1000.0;
        // An end at -5000000 goes to 0, then 1000, 2000 and 4000; one at -300 goes to 700.
        const double candidate = m_xMax <= 1.0 ? m_xMax + rise : 2.0 * m_xMax;
        const double next = F(candidate);
        // A step that does not raise F is dropped, so a flat or falling function ends the search
        // at the last end that helped.
        if (next <= v)
        {
            break;
        }
        m_xMax = candidate;
        v = next;
    }
    v = F(m_xMin);
    while (v > target && m_xMin > 0.0)
    {
        // An end at 8 goes to 4, 2, 1 and then 0. An end already at or below 0 is not moved.
        const double candidate = m_xMin > 1.0 ? m_xMin / 2.0 : 0.0;
        const double next = F(candidate);
        if (next >= v)
        {
            break;
        }
        m_xMin = candidate;
        v = next;
    }
}

double CKITECalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    const double m = HPCMassToRawMass(mass);
    if (m_cc.tofFlag)
    {
        ExtendInterval(m);
    }
    uint32_t status = 0;
    double residual = 0.0;
    const double x = m_fragmentFunction.GetInverseValueInRange(m, m_xMin, m_xMax, &status, &residual);
    // Only status 1 marks a usable solution. The offset is added in that case alone, so that a
    // failed solve gives exactly 0.0 and not the bare offset.
    return status == 1 ? x + m_cc.tKiteAdjusted : 0.0;
}

uint32_t CKITECalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    std::vector<double> masses;
    HPCMassesToRawMasses(in, masses);
    // Every mass widens the interval before the single batch solve, since all of them share the
    // same two ends.
    if (m_cc.tofFlag)
    {
        for (double m : masses)
        {
            ExtendInterval(m);
        }
    }
    std::vector<uint32_t> statuses;
    std::vector<double> residuals;
    m_fragmentFunction.GetInverseValuesInRange(masses, out, m_xMin, m_xMax, statuses, residuals);
    for (size_t i = 0; i < out.size(); ++i)
    {
        out[i] = statuses[i] == 1 ? out[i] + m_cc.tKiteAdjusted : 0.0;
    }
    return GetStatus();
}

// --- Constants ----------------------------------------------------------------------

uint32_t CKITECalibImp::SetCalibConstants(const CCalibrationConstants& constants)
{
    CCalibratorImp::SetCalibConstants(constants);
    // The constants must be of the KITE class; the reference cast throws std::bad_cast for another
    // one.
    m_cc = dynamic_cast<const CKITECalibrationConstants&>(constants);
    // This has to precede UpdateInterval, which asks the main calibrator for the times of the
    // first and last index.
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    if (m_mainCalibrator.GetCalibrationError() == kInvalidConstants)
    {
        m_mainCalibrator.SetStatus(1);
    }
    // While either part is unset, the function, the interval and the valid flag keep their earlier
    // state.
    if (m_cc.calibrationSet == 1 && m_cc.tofSet == 1)
    {
        uint32_t status = 0;
        m_fragmentFunction.InitWithExtra(kFragmentFunctionType, {m_cc.rangeLow, m_cc.rangeHigh},
                                         m_cc.effectiveCoefficients, kHalfPowers, &status);
        UpdateInterval();
        Revalidate(false);
        m_bValid = true;
    }
    return m_nStatus;
}

void CKITECalibImp::Reapply()
{
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    if (m_mainCalibrator.GetCalibrationError() == kInvalidConstants)
    {
        m_mainCalibrator.SetStatus(1);
    }
    // SetCalibConstants assigns its argument to m_cc, so it gets a copy and not the member itself.
    SetCalibConstants(CKITECalibrationConstants(m_cc));
    Revalidate(false);
}

void CKITECalibImp::RestoreCalibConstants()
{
    m_cc = m_Saved;
    Reapply();
    // Restoring sets the flag even if a part of the constants is unset, unlike switching, which
    // leaves it as Reapply does.
    m_bValid = true;
}

void CKITECalibImp::SwitchCalibConstants()
{
    std::swap(m_cc, m_Saved);
    Reapply();
}

uint32_t CKITECalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    return CopyFrom(owner, source,
                    [this](CKITECalibrationConstants& temp)
                    {
                        // The source's other TOF constants stay, but delay and sampling interval
                        // are this spectrum's own. SetTOFConstants then rescales the coefficients
                        // to this parent mass and resets the adjusted offset to tKite, so an
                        // earlier shift of the offset is not carried over.
                        CTOFCalibrationConstants tof = temp.tofConstants;
                        tof.delay = m_cc.tofConstants.delay;
                        tof.m_timebase = m_cc.tofConstants.m_timebase;
                        // The copy's index range and flag are stored as they
                        // are, not through the flag form of the setter.
                        const int32_t first = temp.tofOption1;
                        const int32_t last = temp.tofOption2;
                        const bool extend = temp.tofFlag;
                        temp.SetTOFConstants(tof, m_cc.parentMass, m_cc.tKite, first, last, false);
                        temp.tofFlag = extend;
                    });
}

// --- Binary state -------------------------------------------------------------------

bool CKITECalibImp::WriteState(CByteBufferWriter& writer) const
{
    FragmentStateRecords::WriteKITE(writer, m_cc);
    return true;
}

void CKITECalibImp::ReadState(CByteBufferReader& reader)
{
    // Only m_cc is filled here; the function, the interval and the main calibrator are not rebuilt
    // by this call.
    FragmentStateRecords::ReadKITE(reader, m_cc);
}

} // namespace KORU::QOR
