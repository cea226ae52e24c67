#include "toolbox/calibration/PSDCalibImp.h"

#include "toolbox/calibration/FragmentStateRecords.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// The integer scans of the domain check and the validation visit every pair
// of a range of up to kDenseScanPairs pairs; over a wider range they test
// kSampledPairs pairs evenly spread, so that their cost (run again on every
// narrowing step and every validation) does not grow with the range.
constexpr double kDenseScanPairs = 1e5;
constexpr double kSampledPairs = 5e4;

// From 2^53 on a double holds no odd integer: there i + 1 is rounded.
constexpr double kExactIntegers = 9007199254740992.0; // 2^53

} // namespace

CPSDCalibImp::CPSDCalibImp() = default;

CPSDCalibImp::CPSDCalibImp(const CPSDCalibImp& other) = default;

CPSDCalibImp& CPSDCalibImp::operator=(const CPSDCalibImp& other)
{
    if (this != &other)
    {
        AssignFragment(other);
        m_tofMassMin = other.m_tofMassMin;
        m_tofMassMax = other.m_tofMassMax;
        m_slopeLow = other.m_slopeLow;
        m_slopeHigh = other.m_slopeHigh;
        m_solveMin = other.m_solveMin;
        m_solveMax = other.m_solveMax;
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CPSDCalibImp::Clone() const
{
    return std::make_unique<CPSDCalibImp>(*this);
}

uint16_t CPSDCalibImp::GetCalibrationType() const
{
    return CalibrationTypes::kTypePSD;
}

uint32_t CPSDCalibImp::GetStatus() const
{
    return m_nStatus == kSuccess ? MainStatus() : m_nStatus;
}

bool CPSDCalibImp::Calibrate(CCalibrator&, const std::vector<double>&, const std::vector<double>&)
{
    m_nStatus = kNotCalibrated;
    return false;
}

// --- Time and mass ------------------------------------------------------------------

double CPSDCalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    if (m_cc.tofConstants.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    const double x = m_mainCalibrator.RawToMass(raw);
    const double m = HPCRawMassToMass(AppMassToMass(x));
    m_nStatus = MainStatus();
    return m;
}

double CPSDCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    const double x = MassToAppMass(HPCMassToRawMass(mass));
    const double t = m_mainCalibrator.MassToRaw(x);
    m_nStatus = MainStatus();
    return t;
}

uint32_t CPSDCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return GetStatus();
    }
    if (GetStatus() != kSuccess)
    {
        return GetStatus();
    }
    m_nStatus = m_mainCalibrator.RawToMass(in, out);
    AppMassToMass(out);
    HPCRawMassesToMassesInPlace(out);
    return GetStatus();
}

uint32_t CPSDCalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return GetStatus();
    }
    std::vector<double> tofMasses;
    HPCMassesToRawMasses(in, tofMasses);
    m_nStatus = MassToAppMass(tofMasses);
    m_nStatus = m_mainCalibrator.MassToRaw(tofMasses, out);
    return GetStatus();
}

// --- The fragment mapping -----------------------------------------------------------

double CPSDCalibImp::Polynomial(double x) const
{
    const std::vector<double>& a = m_cc.effectiveCoefficients;
    if (!(x >= 0.0) || a.empty())
    {
        return 0.0;
    }
    const double s = std::sqrt(x);
    double value = 0.0;
    for (size_t i = a.size(); i-- > 0;)
    {
        value = value * s + a[i];
    }
    return value;
}

double CPSDCalibImp::AppMassToMass(double x)
{
    if (x < m_tofMassMin)
    {
        return Polynomial(m_tofMassMin) + (x - m_tofMassMin) * m_slopeLow;
    }
    if (x > m_tofMassMax)
    {
        return Polynomial(m_tofMassMax) + (x - m_tofMassMax) * m_slopeHigh;
    }
    return Polynomial(x);
}

uint32_t CPSDCalibImp::AppMassToMass(std::vector<double>& inOut)
{
    for (double& x : inOut)
    {
        x = AppMassToMass(x);
    }
    return GetStatus();
}

int CPSDCalibImp::ValueWithDerivative(double x, double& value, double& derivative) const
{
    if (x < m_tofMassMin || x > m_tofMassMax)
    {
        value = const_cast<CPSDCalibImp*>(this)->AppMassToMass(x);
        derivative = x > m_tofMassMax ? m_slopeHigh : m_slopeLow;
        return 1;
    }
    const std::vector<double>& a = m_cc.effectiveCoefficients;
    if (x <= 1e-32 || a.empty())
    {
        value = 0.0;
        derivative = 0.0;
        return 0;
    }
    const double s = std::sqrt(x);
    value = 0.0;
    derivative = 0.0;
    double power = 1.0; // s^i
    for (size_t i = 0; i < a.size(); ++i)
    {
        value += a[i] * power;
        if (i >= 1)
        {
            derivative += 0.5 * static_cast<double>(i) * a[i] * power / x;
        }
        power *= s;
    }
    return 1;
}

double CPSDCalibImp::Derivative(double x) const
{
    double value = 0.0, derivative = 0.0;
    ValueWithDerivative(x, value, derivative);
    return derivative;
}

double CPSDCalibImp::SolveTOFMass(double m, int32_t mode, double start)
{
    double a = m_solveMin;
    double b = m_solveMax;
    // Relative to |m|: a negative fragment mass must not make the tolerance
    // negative, which no residual could meet.
    const double tol = std::fabs(m) * 1e-10;
    if (!(start >= a && start <= b))
    {
        start = (a + b) / 2.0;
    }
    double fa = 0.0, fb = 0.0, d = 0.0;
    ValueWithDerivative(a, fa, d);
    ValueWithDerivative(b, fb, d);
    fa -= m;
    fb -= m;

    int steps = 0;
    if (mode == 1)
    {
        double x = start;
        double f = 0.0, df = 0.0;
        int status = ValueWithDerivative(x, f, df);
        while (status == 1)
        {
            ++steps;
            if (std::fabs(f - m) <= tol)
            {
                return x;
            }
            const double step = std::fabs(df) > 1e-18 ? (f - m) / df : 0.0;
            x -= step;
            status = ValueWithDerivative(x, f, df);
            if (x <= a || x >= b || steps > 100)
            {
                break;
            }
        }
    }
    if (fa * fb > 0.0)
    {
        return std::fabs(fa) < std::fabs(fb) ? a : b;
    }
    if (steps == 0)
    {
        const double mid = (a + b) / 2.0;
        double r = 0.0;
        ValueWithDerivative(mid, r, d);
        r -= m;
        if ((r > 0.0 && fa > 0.0) || (r < 0.0 && fa < 0.0))
        {
            a = mid;
            fa = r;
        }
        else
        {
            b = mid;
            fb = r;
        }
    }
    double x = (a + b) / 2.0;
    double r = 0.0, dr = 0.0;
    ValueWithDerivative(x, r, dr);
    r -= m;
    for (int iteration = 0; std::fabs(r) > tol && iteration < 100; ++iteration)
    {
        double next = x - (std::fabs(dr) > 1e-18 ? r / dr : 0.0);
        ValueWithDerivative(next, r, dr);
        if (next <= a || next >= b)
        {
            next = (a + b) / 2.0;
            ValueWithDerivative(next, r, dr);
        }
        r -= m;
        if (fa * fb > 0.0)
        {
            return std::fabs(fa) <= std::fabs(fb) ? a : b;
        }
        if ((r > 0.0 && fa > 0.0) || (r < 0.0 && fa < 0.0))
        {
            a = next;
            fa = r;
        }
        else
        {
            b = next;
            fb = r;
        }
        x = next;
    }
    return x;
}

double CPSDCalibImp::MassToAppMass(double m)
{
    return SolveTOFMass(m, 0, (m_tofMassMin + m_tofMassMax) / 2.0);
}

uint32_t CPSDCalibImp::MassToAppMass(std::vector<double>& inOut)
{
    for (size_t i = 0; i < inOut.size(); ++i)
    {
        inOut[i] = i == 0 ? MassToAppMass(inOut[0]) : SolveTOFMass(inOut[i], 1, inOut[i - 1]);
    }
    return GetStatus();
}

// --- Domain and validation ----------------------------------------------------------

bool CPSDCalibImp::RisesOverIntegers(double lo, double hi) const
{
    CPSDCalibImp& self = const_cast<CPSDCalibImp&>(*this);
    const double first = std::floor(lo) + 1.0;
    const double last = std::floor(hi) - 3.0; // the last i with i + 1 <= floor(hi) - 2
    if (!(last >= first))
    {
        return true;
    }
    // From 2^54 on (and from -2^54 down) i + 1 rounds back to i, so that a
    // pair there compares one value with itself and never falls: a range
    // wholly out there rises, as its scan would find only much later.
    constexpr double kNoNextInteger = 18014398509481984.0; // 2^54
    if (first >= kNoNextInteger || last <= -kNoNextInteger)
    {
        return true;
    }
    const double count = last - first + 1.0;
    if (count <= kDenseScanPairs)
    {
        // Every pair (i, i + 1); F(i + 1) is the left value of the next
        // pair wherever i + 1 is that pair's i.
        double left = self.AppMassToMass(first);
        for (int64_t k = 0; k < static_cast<int64_t>(count); ++k)
        {
            const double i = first + static_cast<double>(k);
            const double right = self.AppMassToMass(i + 1.0);
            if (left > right)
            {
                return false;
            }
            const double next = first + static_cast<double>(k + 1);
            left = next == i + 1.0 ? right : self.AppMassToMass(next);
        }
        return true;
    }
    // The sampled pairs (i_k, i_k + 1), from the first pair to the last.
    // Between two of them F(i_k + 1) > F(i_(k+1)) also shows a falling pair:
    // the pairs in between add up to that fall, so one of them falls (where
    // the integers between are exact).
    const double spacing = (count - 1.0) / (kSampledPairs - 1.0);
    double previous = 0.0;
    double previousEnd = 0.0;
    for (int64_t k = 0; k < static_cast<int64_t>(kSampledPairs); ++k)
    {
        const double i = std::floor(first + static_cast<double>(k) * spacing);
        const double left = self.AppMassToMass(i);
        const double right = self.AppMassToMass(i + 1.0);
        if (left > right || (k > 0 && previousEnd <= i && previousEnd > -kExactIntegers &&
                             i < kExactIntegers && previous > left))
        {
            return false;
        }
        previous = right;
        previousEnd = i + 1.0;
    }
    return true;
}

bool CPSDCalibImp::DomainCheck(double centre, double lo, double hi) const
{
    CPSDCalibImp& self = const_cast<CPSDCalibImp&>(*this);
    if (self.AppMassToMass(hi) <= self.AppMassToMass(lo))
    {
        return false;
    }
    if (!RisesOverIntegers(lo, hi))
    {
        return false;
    }
    return !(Derivative(centre) < 0.0 || Derivative(lo) < 0.0 || Derivative(hi) < 0.0);
}

uint32_t CPSDCalibImp::CheckCalibConstants() const
{
    const uint32_t s = m_cc.CheckConstants();
    if (s != kSuccess)
    {
        return s;
    }
    CPSDCalibImp& self = const_cast<CPSDCalibImp&>(*this);
    if (self.AppMassToMass(m_solveMax) <= self.AppMassToMass(m_solveMin))
    {
        return kInvalidConstants;
    }
    if (!RisesOverIntegers(m_solveMin, m_solveMax))
    {
        return kInvalidConstants;
    }
    return s;
}

void CPSDCalibImp::UpdateDomain()
{
    m_mainCalibrator.SetIndexOffset(0);
    const double first = m_mainCalibrator.DIndexToMass(m_cc.rangeStart);
    const double last = m_mainCalibrator.DIndexToMass(m_cc.rangeEnd);
    m_tofMassMin = first - 0.001;
    m_tofMassMax = last + 0.001;
    m_solveMin = std::fabs(first - 0.001);
    m_solveMax = std::fabs(last + 0.001);
    m_mainCalibrator.SetIndexOffset(m_nIndexOffset);

    if (!(m_cc.referenceSetting > 1e-12))
    {
        return;
    }
    const double c = m_cc.currentSetting;
    const bool rises = DomainCheck(c, m_tofMassMin, m_tofMassMax);
    if (rises || Derivative(c) <= 0.0)
    {
        m_slopeLow = Derivative(m_tofMassMin) + 1e-6;
        m_slopeHigh = Derivative(m_tofMassMax) - 1e-6;
        return;
    }
    // F falls somewhere in the index range but rises around c: the domain
    // is narrowed to where it rises, growing in steps of 0.05 c.
    double lo = 0.8 * c;
    double hi = c;
    bool flag = DomainCheck(c, lo, c);
    for (int k = 0; k < 4 && flag; ++k)
    {
        lo -= 0.05 * c;
        flag = DomainCheck(c, lo, c);
        if (!flag)
        {
            lo += 0.05 * c;
        }
    }
    if (flag)
    {
        for (int k = 0; k < 4 && flag; ++k)
        {
            hi += 0.05 * c;
            flag = DomainCheck(c, lo, hi);
            if (!flag)
            {
                hi -= 0.05 * c;
            }
        }
    }
    m_tofMassMin = lo;
    m_tofMassMax = hi;
    m_slopeLow = Derivative(lo) + 1e-6;
    m_slopeHigh = Derivative(hi) - 1e-6;
}

uint32_t CPSDCalibImp::SetCalibConstants(const CCalibrationConstants& constants)
{
    CCalibratorImp::SetCalibConstants(constants);
    m_cc = dynamic_cast<const CPSDCalibrationConstants&>(constants);
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    UpdateDomain();
    Revalidate(true);
    m_bValid = true;
    return m_nStatus;
}

void CPSDCalibImp::Reapply()
{
    m_mainCalibrator.SetCalibConstants(m_cc.tofConstants);
    SetCalibConstants(CPSDCalibrationConstants(m_cc));
    Revalidate(false);
}

void CPSDCalibImp::Revalidate(bool include103)
{
    if (m_nStatus != kSuccess && m_nStatus != kInvalidConstants && m_nStatus != kNotCalibrated &&
        !(include103 && m_nStatus == kImpossible))
    {
        return;
    }
    // The PSD constants' validation, then that of the TOF part. Constants
    // that fail their own validation stay at 109: the TOF part's check
    // must not turn them into a success.
    m_nStatus = m_cc.CheckConstants();
    if (m_nStatus == kSuccess)
    {
        m_nStatus = m_cc.tofConstants.CheckConstants();
    }
}

void CPSDCalibImp::RestoreCalibConstants()
{
    m_cc = m_Saved;
    Reapply();
    m_bValid = true;
}

void CPSDCalibImp::SwitchCalibConstants()
{
    const bool valid = m_bValid;
    std::swap(m_cc, m_Saved);
    Reapply();
    m_bValid = valid;
}

void CPSDCalibImp::GetPSDParameters(double& a, double& b) const
{
    a = m_cc.referenceSetting;
    b = m_cc.scaleSetting;
}

uint32_t CPSDCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    // The calibration is taken over with the own time axis and the own
    // scale and current settings.
    return CopyFrom(owner, source,
                    [this](CPSDCalibrationConstants& temp)
                    {
                        temp.tofConstants.delay = m_cc.tofConstants.delay;
                        temp.tofConstants.m_timebase = m_cc.tofConstants.m_timebase;
                        temp.SetScaleSetting(m_cc.scaleSetting);
                        temp.SetCurrentSetting(m_cc.currentSetting);
                    });
}

bool CPSDCalibImp::WriteState(CByteBufferWriter& writer) const
{
    FragmentStateRecords::WritePSD(writer, m_cc);
    return true;
}

void CPSDCalibImp::ReadState(CByteBufferReader& reader)
{
    FragmentStateRecords::ReadPSD(reader, m_cc);
}

} // namespace KORU::QOR
