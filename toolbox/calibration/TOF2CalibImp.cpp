/*
 * Converts between mass, flight time and data-point index, with time modelled as a cubic in the
 * square root of the mass. A mass first passes the HPC correction, then TimeOfCorrectedMass gives
 * its time; on the way back MassOfTime inverts the model and the HPC step is undone. Times and
 * indices are linked by delay, m_timebase and m_nIndexOffset alone. Failures are recorded in
 * m_nStatus, and the scalar and list forms differ in how they report them and in their rounding.
 */
#include "toolbox/calibration/TOF2CalibImp.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFStateFields.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// Guards the divisions by the time base: zero, infinity and NaN are refused, a negative value
// passes.
bool UsableScale(double v)
{
    return v != 0.0 && std::isfinite(v);
}

} // namespace

CTOF2CalibImp& CTOF2CalibImp::operator=(const CTOF2CalibImp& other)
{
    if (this != &other)
    {
        // The key is copied separately, together with its flag, so a source without a key also
        // leaves this object without one.
        AssignFrom(other);
        AssignKey(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CTOF2CalibImp::Clone() const
{
    return std::make_unique<CTOF2CalibImp>(*this);
}

// --- Mass conversions ------------------------------------------------------------

double CTOF2CalibImp::TimeOfCorrectedMass(double m, double a) const
{
    const double offsetMass = m + m_cc.dm;
    // A negative offset mass mirrors the curve about c0, which keeps the root real. With c0 = 100,
    // a = 10 and no higher terms, an offset mass of -4 gives 100 - 20 = 80.
    const double s = offsetMass < 0.0 ? -1.0 : 1.0;
    const double u = std::sqrt(std::fabs(offsetMass));
    return m_cc.c0 + s * (a * u + m_cc.c2 * u * u + m_cc.c3 * u * u * u);
}

double CTOF2CalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    // A zero c1 drops the square-root term instead of dividing by zero. For c1 = 1e6, k is 1e6 and
    // the factor a is 1000, so an offset mass of 400 lies 20000 after c0 when c2 and c3 are zero.
    const double k = m_cc.c1 != 0.0 ? 1e12 / m_cc.c1 : 0.0;
    return TimeOfCorrectedMass(HPCMassToRawMass(mass), std::sqrt(k));
}

uint32_t CTOF2CalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    const double k = m_cc.c1 != 0.0 ? 1e12 / m_cc.c1 : 0.0;
    const double a = std::sqrt(k);
    out = in;
    HPCMassesToRawMassesInPlace(out);
    for (double& m : out)
    {
        m = TimeOfCorrectedMass(m, a);
    }
    return 1;
}

bool CTOF2CalibImp::MassOfTime(double t, bool vectorForm, double& m)
{
    const double c0 = m_cc.c0;
    const double c1 = m_cc.c1;
    const double c2 = m_cc.c2;
    const double c3 = m_cc.c3;
    double k = 0.0;
    // Both branches mean 1e12 / c1, but the order of operations can change the last bits, so
    // scalar and list results need not be bit-identical.
    if (vectorForm)
    {
        const double p = c1 * 1e-12;
        k = p != 0.0 ? 1.0 / p : 0.0;
    }
    else
    {
        k = c1 != 0.0 ? 1e12 / c1 : 0.0;
    }
    const double a = std::sqrt(k);

    // First estimate of the offset mass from the quadratic model.
    bool ok = true;
    double m0 = 0.0;
    // A c2 this small counts as zero, because the branch for t < c0 divides by it. The model is
    // then linear in the root: t - c0 = 20000 and c1 = 1e6 give 4e8 * 1e6 * 1e-12 = 400.
    if (std::fabs(c2) < 1e-32)
    {
        const double d = t - c0;
        m0 = d * d * c1 * 1e-12;
        if (d < 0.0)
        {
            m0 = -m0;
        }
    }
    else if (t < c0)
    {
        const double disc = k - 4.0 * c2 * (t - c0);
        if (disc < 0.0)
        {
            ok = false;
        }
        else
        {
            const double x = (std::sqrt(disc) - a) * (0.5 / c2);
            m0 = -(x * x);
        }
    }
    else
    {
        const double disc = k - 4.0 * c2 * (c0 - t);
        // The vector form accepts a zero discriminant here.
        if (vectorForm ? disc < 0.0 : !(disc > 0.0))
        {
            ok = false;
        }
        else
        {
            // This form of the quadratic root adds two non-negative terms instead of subtracting
            // nearly equal ones, so a small c2 costs no precision. For a = 1000, c2 = 1 and t - c0
            // = 20400 the discriminant is 1081600, its root 1040, and x = 20400 / 1020 = 20, so m0
            // is 400.
            const double x = (c0 - t) / (-0.5 * (std::sqrt(disc) + a));
            m0 = x * std::fabs(x);
        }
    }
    if (!ok)
    {
        // The scalar form stops here and leaves m unwritten; the list form goes on with a zero
        // estimate so that each element gets a value.
        m_nStatus = kImpossible;
        if (!vectorForm)
        {
            return false;
        }
        m0 = 0.0;
    }

    // Cubic correction: a proportional step and two Newton steps with the
    // slope at the first corrected root.
    if (c3 == 0.0 || m0 <= 0.0)
    {
        m = m0 - m_cc.dm;
        return ok;
    }
    auto time = [&](double v) { return ((c3 * v + c2) * v + a) * v + c0; };
    // With a = 1000, c0 = c2 = 0, c3 = 0.01 and t = 20080, u starts at 20.08, the proportional
    // step gives about 19.9994 and the Newton steps settle at 20, a mass of 400 before dm is taken
    // off.
    const double u = std::sqrt(m0);
    const double u1 = u * t / time(u);
    const double g = (3.0 * c3 * u1 + 2.0 * c2) * u1 + a;
    const double u2 = u1 - (time(u1) - t) / g;
    const double u3 = u2 - (time(u2) - t) / g;
    m = u3 * u3 - m_cc.dm;
    return ok;
}

double CTOF2CalibImp::RawToMass(double t)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    double m = 0.0;
    if (!MassOfTime(t, false, m))
    {
        // Here a time without a mass gives plain 0.0, without the dm shift or the HPC step that
        // the list form applies.
        return 0.0;
    }
    return HPCRawMassToMass(m);
}

uint32_t CTOF2CalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // A time without a mass leaves -dm and the status 103; the others
        // are still converted.
        MassOfTime(in[i], true, out[i]);
    }
    HPCRawMassesToMassesInPlace(out);
    // Returned even when single times had no mass; only m_nStatus tells of those.
    return 1;
}

// --- Index conversions -------------------------------------------------------------

bool CTOF2CalibImp::TimebaseUsable()
{
    if (!UsableScale(m_cc.m_timebase))
    {
        m_nStatus = kImpossible;
        return false;
    }
    return true;
}

double CTOF2CalibImp::RawToDIndex(double t)
{
    // The test reads the status, not m_bValid, so a mass conversion that has recorded 100 also
    // blocks this one while that status stands.
    if (m_nStatus == kNotCalibrated || !TimebaseUsable())
    {
        return 0.0;
    }
    // With delay 1000, time base 0.5 and index offset 10, time 1100 is raw point 200 and index
    // 190; DIndexToRaw reverses this.
    return (t - m_cc.delay) / m_cc.m_timebase - m_nIndexOffset;
}

double CTOF2CalibImp::DIndexToRaw(double x)
{
    if (m_nStatus == kNotCalibrated || !TimebaseUsable())
    {
        return 0.0;
    }
    return (m_nIndexOffset + x) * m_cc.m_timebase + m_cc.delay;
}

int32_t CTOF2CalibImp::RawToIndex(double t)
{
    if (m_nStatus == kNotCalibrated || !TimebaseUsable())
    {
        return 0;
    }
    // Adding 0.5 before the cut rounds a non-negative index to the nearest: 190.4 gives 190, 190.6
    // gives 191.
    return TruncateToInt32(RawToDIndex(t) + 0.5);
}

double CTOF2CalibImp::IndexToRaw(int32_t index)
{
    return DIndexToRaw(static_cast<double>(index));
}

uint32_t CTOF2CalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The 32-bit sum of offset and index, read as a signed integer.
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(m_nIndexOffset) + in[i]);
        out[i] = static_cast<double>(index) * m_cc.m_timebase + m_cc.delay;
    }
    return 1;
}

uint32_t CTOF2CalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (m_nIndexOffset + in[i]) * m_cc.m_timebase + m_cc.delay;
    }
    return 1;
}

uint32_t CTOF2CalibImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    if (!TimebaseUsable())
    {
        return kImpossible;
    }
    const double inv = 1.0 / m_cc.m_timebase;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The offset is subtracted after the rounding.
        out[i] = SubtractSaturated(TruncateToInt32((in[i] - m_cc.delay) * inv + 0.5), m_nIndexOffset);
    }
    return 1;
}

uint32_t CTOF2CalibImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    if (!TimebaseUsable())
    {
        return kImpossible;
    }
    const double inv = 1.0 / m_cc.m_timebase;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (in[i] - m_cc.delay) * inv - m_nIndexOffset;
    }
    return 1;
}

int32_t CTOF2CalibImp::AlignDataWindow(double start, double)
{
    const double tb = m_cc.m_timebase;
    if (!UsableScale(tb) || !std::isfinite(start))
    {
        m_nStatus = kImpossible;
        return 0;
    }
    // The delay moves by whole time bases, so the grid of data points is kept: delay 100, time
    // base 0.5 and start 103.2 give k = 6 and delay 103.
    const int32_t k = TruncateToInt32((start - m_cc.delay) / tb);
    m_cc.delay = k * tb + m_cc.delay;
    if (start - 1e-8 > m_cc.delay + tb)
    {
        m_cc.delay += tb;
    }
    // For a start before the delay the cut towards zero stops one point late: delay 100, time base
    // 1 and start 97.5 first give 98, then 97. The 1e-8 margin keeps rounding noise from causing a
    // step.
    if (m_cc.delay > start + 1e-8)
    {
        m_cc.delay -= tb;
    }
    return k;
}

bool CTOF2CalibImp::IsMonotonicInRange(double lo, double hi)
{
    const double c1 = m_cc.c1;
    const double c2 = m_cc.c2;
    const double c3 = m_cc.c3;
    if (c3 == 0.0)
    {
        if (c2 == 0.0 || c1 == 0.0)
        {
            return true;
        }
        // The turning point -A / (2 c2) of the parabola.
        const double turn = -500000.0 / (std::sqrt(c1) * c2);
        return turn < lo || turn > hi;
    }
    const double a = 3.0 * c3;
    const double b = 2.0 * c2;
    // Discriminant of the slope 3 c3 u^2 + 2 c2 u + sqrt(1e12 / c1), with u the root of the mass;
    // when it is negative the slope has no zero and keeps its sign.
    const double d = b * b - 4.0 * a * std::sqrt(1e12 / c1);
    if (d < 0.0)
    {
        return true;
    }
    const double r1 = (-b + std::sqrt(d)) / (2.0 * a);
    const double r2 = (-b - std::sqrt(d)) / (2.0 * a);
    auto inside = [&](double r) { return r > lo && r < hi; };
    return !(inside(r1) || inside(r2));
}

// --- Constants -------------------------------------------------------------------------

void CTOF2CalibImp::SetCoefficients(double c0, double c1, double c2, uint32_t order)
{
    // Refused before anything is stored, so a bad order leaves the earlier coefficients in place.
    if (order > 3)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    m_cc.option = static_cast<int32_t>(order);
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    RevalidateCoefficients();
}

void CTOF2CalibImp::GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const
{
    c0 = m_cc.c0;
    c1 = m_cc.c1;
    c2 = m_cc.c2;
    order = static_cast<uint32_t>(m_cc.option);
}

void CTOF2CalibImp::GetTOFParameters(double& delay, double& timebase, double& c0, double& c1,
                                     double& c2) const
{
    delay = m_cc.delay;
    timebase = m_cc.m_timebase;
    // The coefficients are not handed out here, only -1 as a filler; GetCoefficients returns the
    // real ones.
    c0 = -1.0;
    c1 = -1.0;
    c2 = -1.0;
}

uint32_t CTOF2CalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    // The own data window stays.
    return CopyFrom(owner, source,
                    [this](CTOF2CalibrationConstants& temp)
                    {
                        temp.delay = m_cc.delay;
                        temp.m_timebase = m_cc.m_timebase;
                    });
}

// --- Binary state ----------------------------------------------------------------------

bool CTOF2CalibImp::WriteState(CByteBufferWriter& writer) const
{
    WriteTOFStateFields(writer, m_cc);
    return true;
}

void CTOF2CalibImp::ReadState(CByteBufferReader& reader)
{
    reader.Require(kTOFStateBytes<CTOF2CalibrationConstants>);
    ReadTOFStateFields(reader, m_cc);
}

void CTOF2CalibImp::ReadRefKeyState(CByteBufferReader& reader)
{
    // Covers the four key bytes too, because ReadKey relies on its caller for that check and
    // ReadState only requires the constants.
    reader.Require(kTOFStateBytes<CTOF2CalibrationConstants> + 4);
    ReadState(reader);
    ReadKey(reader);
}

} // namespace KORU::QOR
