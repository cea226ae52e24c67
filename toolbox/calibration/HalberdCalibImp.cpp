/*
 * Converts between time, mass and sample index, and fits the mass scale from reference pairs. Mass
 * is a polynomial of up to second degree in time with the HPC correction applied on top, so the
 * way to mass ends with that correction and the way back begins by removing it. The index is time
 * multiplied by samplingRate, less startPoint and the index offset. The conversions share m_cc and
 * report failure through m_nStatus; the vector forms also return a status. Mass conversions need
 * m_bValid, index conversions a usable sampling rate.
 */
#include "toolbox/calibration/HalberdCalibImp.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

} // namespace

CHalberdCalibImp& CHalberdCalibImp::operator=(const CHalberdCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CHalberdCalibImp::Clone() const
{
    return std::make_unique<CHalberdCalibImp>(*this);
}

// --- Mass conversions ------------------------------------------------------------

bool CHalberdCalibImp::TimeOfCorrectedMass(double m, double& t)
{
    // Solves m = c0 + c1 t + c2 t² for t; m must already be free of the HPC correction. On failure
    // t is left alone and the status tells why. A negative c1 cannot meet the tolerance test
    // below, since c1 * 1e-6 is then negative too, so it takes the straight line only when c2 is
    // exactly 0.
    const double c0 = m_cc.c0;
    const double c1 = m_cc.c1;
    const double c2 = m_cc.c2;
    // A quadratic term negligible against a positive c1, or none at all:
    // the straight line.
    if (std::fabs(c2) < c1 * 1e-6 || c2 == 0.0)
    {
        if (std::fabs(c1) < 1e-8)
        {
            m_nStatus = kImpossible;
            return false;
        }
        t = (m - c0) / c1;
        return true;
    }
    const double d = c0 - m;
    const double disc = c1 * c1 - 4.0 * c2 * d;
    // Rounding or a mass beyond the turning point can make the discriminant negative; it then
    // counts as 0, so that sqrt does not yield NaN.
    const double s = disc < 0.0 ? 0.0 : std::sqrt(disc);
    // The sign is chosen so that the magnitudes of c1 and s add up. Their difference would lose
    // digits when the two are nearly equal. The roots are then q / c2 and d / q; q is 0 only when
    // both c1 and s are 0.
    const double q = c1 > 0.0 ? -0.5 * (c1 + s) : -0.5 * (c1 - s);
    if (q == 0.0)
    {
        m_nStatus = kImpossible;
        return false;
    }
    t = q / c2;
    // The root on which the mass grows with the time.
    if (!(2.0 * c2 * t + c1 > 0.0))
    {
        // With c0 = 0, c1 = 2, c2 = 1 and m = 3, d is -3, s is 4 and q is -3. The first root -3
        // has the slope 2 * -3 + 2 = -4 and is rejected; d / q = 1 has the slope 4, and 2 + 1
        // gives the mass 3 again.
        t = d / q;
    }
    return true;
}

double CHalberdCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    double t = 0.0;
    // A failure also yields 0.0, so m_nStatus is what tells it from a real time of 0.
    return TimeOfCorrectedMass(HPCMassToRawMass(mass), t) ? t : 0.0;
}

double CHalberdCalibImp::RawToMass(double time)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    // A zero c1 is refused even when c2 is set. The result -1.0 differs from the 0.0 of an
    // uncalibrated object.
    if (m_cc.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return -1.0;
    }
    return HPCRawMassToMass(m_cc.c1 * time + m_cc.c0 + m_cc.c2 * time * time);
}

uint32_t CHalberdCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    if (m_cc.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return kImpossible;
    }
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double t = in[i];
        // The same polynomial as in the scalar form, nested to save a multiplication. Each input
        // is read before its output is written.
        out[i] = HPCRawMassToMass((t * m_cc.c2 + m_cc.c1) * t + m_cc.c0);
    }
    return 1;
}

uint32_t CHalberdCalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    // `out` must not be the same vector as `in`, because the masses would be zeroed before they
    // are read. The zeros also serve as the result for masses without a time.
    out.assign(in.size(), 0.0);
    const double c0 = m_cc.c0;
    const double c1 = m_cc.c1;
    const double c2 = m_cc.c2;
    // Here the straight line needs a c2 of exactly 0; the scalar form also takes it for a very
    // small c2, so the last digits of the two can differ.
    if (c2 == 0.0)
    {
        if (c1 == 0.0)
        {
            m_nStatus = kImpossible;
            return kImpossible;
        }
        for (size_t i = 0; i < in.size(); ++i)
        {
            out[i] = (HPCMassToRawMass(in[i]) - c0) / c1;
        }
        return 1;
    }
    const double sign = c1 < 0.0 ? -1.0 : 1.0;
    // The part of the discriminant that does not depend on the mass: c1² - 4 c2 (c0 - m) equals 4
    // c2 m + part. Root choice and sign follow TimeOfCorrectedMass.
    const double part = c1 * c1 - 4.0 * c2 * c0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double m = HPCMassToRawMass(in[i]);
        const double disc = 4.0 * c2 * m + part;
        const double s = disc < 0.0 ? 0.0 : std::sqrt(disc);
        const double q = -0.5 * (s * sign + c1);
        if (q == 0.0)
        {
            // c1 = 0 with no real root: no time for this mass.
            m_nStatus = kImpossible;
            // The entry keeps its 0.0 and the remaining masses are still converted.
            continue;
        }
        double t = q / c2;
        if (!(2.0 * c2 * t + c1 > 0.0))
        {
            t = (c0 - m) / q;
        }
        out[i] = t;
    }
    return 1;
}

// --- Index conversions -----------------------------------------------------------------

bool CHalberdCalibImp::RateUsable()
{
    // Zero, infinity and NaN are refused, as the rate serves as a divisor; a negative rate passes.
    // Success does not reset an earlier status.
    const double r = m_cc.samplingRate;
    if (r == 0.0 || !std::isfinite(r))
    {
        m_nStatus = kImpossible;
        return false;
    }
    return true;
}

double CHalberdCalibImp::RawToDIndex(double time)
{
    // The status is tested first, so that RateUsable cannot replace kNotCalibrated with
    // kImpossible.
    if (m_nStatus == kNotCalibrated || !RateUsable())
    {
        return 0.0;
    }
    // With rate 2, startPoint 10 and index offset 1, time 8 gives 16 - 10 - 1 = 5; DIndexToRaw
    // turns 5 back into (5 + 10 + 1) / 2 = 8.
    return time * m_cc.samplingRate - m_cc.startPoint - m_nIndexOffset;
}

double CHalberdCalibImp::DIndexToRaw(double dindex)
{
    if (m_nStatus == kNotCalibrated || !RateUsable())
    {
        return 0.0;
    }
    return (dindex + m_cc.startPoint + m_nIndexOffset) / m_cc.samplingRate;
}

double CHalberdCalibImp::IndexToRaw(int32_t index)
{
    return DIndexToRaw(static_cast<double>(index));
}

int32_t CHalberdCalibImp::RawToIndex(double time)
{
    if (m_nStatus == kNotCalibrated || !RateUsable())
    {
        return 0;
    }
    // Adding 0.5 before the truncation rounds to the nearest index: 5.6 becomes 6.1 and then 6.
    return TruncateToInt32(RawToDIndex(time) + 0.5);
}

uint32_t CHalberdCalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    if (!RateUsable())
    {
        return kImpossible;
    }
    // One division serves the whole vector. Multiplying by the reciprocal can differ from the
    // scalar division in the last bit.
    const double inv = 1.0 / m_cc.samplingRate;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (in[i] + m_cc.startPoint + m_nIndexOffset) * inv;
    }
    return 1;
}

uint32_t CHalberdCalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!RateUsable())
    {
        return kImpossible;
    }
    const double inv = 1.0 / m_cc.samplingRate;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (m_cc.startPoint + in[i] + m_nIndexOffset) * inv;
    }
    return 1;
}

uint32_t CHalberdCalibImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    if (!RateUsable())
    {
        return kImpossible;
    }
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (m_cc.samplingRate * in[i] - m_cc.startPoint) - m_nIndexOffset;
    }
    return 1;
}

uint32_t CHalberdCalibImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    if (!RateUsable())
    {
        return kImpossible;
    }
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The offset is subtracted after the truncation.
        out[i] = SubtractSaturated(TruncateToInt32(m_cc.samplingRate * in[i] + 0.5 - m_cc.startPoint),
                                   m_nIndexOffset);
    }
    return 1;
}

int32_t CHalberdCalibImp::AlignDataWindow(double start, double)
{
    const double r = m_cc.samplingRate;
    if (!RateUsable() || !std::isfinite(start))
    {
        m_nStatus = kImpossible;
        return 0;
    }
    // Moves startPoint by whole samples, so its fraction is kept. With rate 2, startPoint 0.5 and
    // start 5.3 the difference is 10.1, k is 10 and startPoint becomes 10.5, which is time 5.25.
    const int32_t k = TruncateToInt32(r * start - m_cc.startPoint);
    m_cc.startPoint += k;
    if (start > (m_cc.startPoint + 1.0) / r)
    {
        m_cc.startPoint += 1.0;
    }
    // Needed when the truncation went upwards: with rate 2, startPoint 10 and start 4.8 the
    // difference -0.4 becomes 0, time 5.0 lies after the start, and startPoint drops to 9.
    if (m_cc.startPoint / r > start)
    {
        m_cc.startPoint -= 1.0;
    }
    return k;
}

// --- Constants -----------------------------------------------------------------------------

void CHalberdCalibImp::SetCoefficients(double c0, double c1, double c2, uint32_t kind)
{
    // Kinds 0 to 2 are accepted; another value changes nothing but the status. The kind is kept as
    // the option, by which Calibrate chooses between line and parabola.
    if (kind >= 3)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    m_cc.option = static_cast<int32_t>(kind);
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    RevalidateCoefficients();
}

void CHalberdCalibImp::GetCoefficients(double& c0, double& c1, double& c2, uint32_t& kind) const
{
    c0 = m_cc.c0;
    c1 = m_cc.c1;
    c2 = m_cc.c2;
    kind = static_cast<uint32_t>(m_cc.option);
}

uint32_t CHalberdCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    // The own time axis stays.
    return CopyFrom(owner, source,
                    [this](CHalberdCalibrationConstants& temp)
                    {
                        temp.startPoint = m_cc.startPoint;
                        temp.samplingRate = m_cc.samplingRate;
                    });
}

// --- Fit --------------------------------------------------------------------------------

bool CHalberdCalibImp::Calibrate(CCalibrator&, const std::vector<double>& times,
                                 const std::vector<double>& masses)
{
    if (times.size() != masses.size())
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    const size_t n = times.size();
    if (n < 2)
    {
        return false;
    }
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    // Two pairs fix a line whatever the option says, and c2 stays 0. If the HPC correction changes
    // nothing, times 10 and 20 with masses 100 and 300 give c1 = 20 and c0 = -100. Equal times
    // have no slope and are refused.
    if (n == 2)
    {
        const double m0 = HPCMassToRawMass(masses[0]);
        const double m1 = HPCMassToRawMass(masses[1]);
        if (times[0] == times[1])
        {
            return false;
        }
        c1 = (m0 - m1) / (times[0] - times[1]);
        c0 = m0 - c1 * times[0];
    }
    else
    {
        std::vector<double> m(n);
        for (size_t i = 0; i < n; ++i)
        {
            // The fit runs on masses without the HPC correction, because RawToMass applies it on
            // top of the polynomial.
            m[i] = HPCMassToRawMass(masses[i]);
        }
        CCentralService service;
        const uint32_t status =
            m_cc.option == 1 ? service.FitLine(times, m, c0, c1) : service.FitQuadratic(times, m, c0, c1, c2);
        if (status != 1)
        {
            return false;
        }
    }
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2))
    {
        return false;
    }
    // The constants are replaced only after every check has passed, so a failed fit keeps the
    // previous calibration. AcceptFit comes after them.
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    AcceptFit();
    return true;
}

// --- Binary state ------------------------------------------------------------------------

bool CHalberdCalibImp::WriteState(CByteBufferWriter& writer) const
{
    // Five doubles, 40 bytes, in the order in which ReadState takes them. The option and the index
    // offset are not among them.
    writer.WriteDouble(m_cc.c0);
    writer.WriteDouble(m_cc.c1);
    writer.WriteDouble(m_cc.c2);
    writer.WriteDouble(m_cc.startPoint);
    writer.WriteDouble(m_cc.samplingRate);
    return true;
}

void CHalberdCalibImp::ReadState(CByteBufferReader& reader)
{
    // Checked ahead of the first assignment, so that short input does not leave m_cc half
    // replaced. The validity flag and the status are not touched here.
    reader.Require(40);
    m_cc.c0 = reader.ReadDouble();
    m_cc.c1 = reader.ReadDouble();
    m_cc.c2 = reader.ReadDouble();
    m_cc.startPoint = reader.ReadDouble();
    m_cc.samplingRate = reader.ReadDouble();
}

} // namespace KORU::QOR
