/*
 * Converts between mass, frequency and data index, with the relation picked by the model number in
 * m_cc. A mass passes the HPC step and then the model relation to become a frequency; the way back
 * runs in the opposite order. Index conversions go through SpacedRaw and SpacedDIndex and depend
 * on the axis fields of m_cc rather than on A, B and C. The scalar mass conversions are gated by
 * m_bValid, the vector and index forms by m_nStatus being kNotCalibrated. Failures are recorded in
 * m_nStatus, and apart from the vector MassToRaw the conversions do not reset it, so an earlier
 * failure can still show after a later success.
 */
#include "toolbox/calibration/ICRCalibImp.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/ICRAxis.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

bool KnownModel(int32_t model)
{
    return model >= 0 && model <= 6;
}

// The models with a frequency offset B for the recalibration search.
bool HasFrequencyOffset(int32_t model)
{
    return model == 0 || model == 1 || model == 4 || model == 5;
}

// The models with a mass-frequency constant C for the recalibration search.
bool HasMassFrequencyConstant(int32_t model)
{
    return model != 2 && KnownModel(model);
}

// Models whose axis is spaced by W / (N - 1) rather than W / N.
bool SpacedByNMinusOne(int32_t model)
{
    // Model 2 and unknown numbers fall to false, but the index conversions branch off for them
    // before the spacing is used.
    return model == 0 || model == 1 || model == 3;
}

// Saturates instead of wrapping; RawToIndex needs it because a point count less an offset can
// leave the 32-bit range.
int32_t ToInt32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

CICRCalibImp& CICRCalibImp::operator=(const CICRCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CICRCalibImp::Clone() const
{
    return std::make_unique<CICRCalibImp>(*this);
}

// --- Mass conversions --------------------------------------------------------------

bool CICRCalibImp::RawOfCorrectedMass(const CICRCalibrationConstants& cc, double m, double& f)
{
    // The constants come in as a parameter, as in MassOfRaw, where the fit tries out a candidate
    // set before storing it in m_cc.
    const double a = cc.A;
    const double b = cc.B;
    const double c = cc.C;
    switch (cc.option)
    {
    case 0:
    case 4:
        f = c / m - b;
        return true;
    case 1:
    case 5:
        f = a / (m * m) + c / m + b;
        return true;
    case 2:
        f = (m - a) * cc.pointCount / b;
        return true;
    case 3:
    case 6:
    {
        // Discriminant of (m - B) f^2 - C f - A = 0. With A = 2, B = 0, C = 1 and m = 3 it is 25,
        // and f = (5 + 1) / 6 = 1; MassOfRaw turns that back into 2 + 1 = 3.
        const double d = c * c + 4.0 * a * (m - b);
        if (d < 0.0)
        {
            m_nStatus = kImpossible;
            f = 0.0;
            return false;
        }
        f = (std::sqrt(d) + c) / ((m - b) * 2.0);
        return true;
    }
    default:
        // An unknown model is still computed as model 0 and reported as true; only the status
        // tells. The vector forms test the model beforehand and never get here with one.
        m_nStatus = kOutOfRange;
        f = c / m - b;
        return true;
    }
}

bool CICRCalibImp::MassOfRaw(const CICRCalibrationConstants& cc, double f, double& m)
{
    const double a = cc.A;
    const double b = cc.B;
    const double c = cc.C;
    switch (cc.option)
    {
    case 0:
    case 4:
        m = c / (b + f);
        return true;
    case 1:
    case 5:
    {
        // With A this close to 0 the second root below would come out as about 0 whatever the
        // frequency, so the linear relation is used.
        if (std::fabs(a) <= 1e-32)
        {
            m = c / (b + f);
            return true;
        }
        const double d = c * c - 4.0 * a * (b - f);
        if (d < 0.0)
        {
            m_nStatus = kOutsideDomain;
            m = 0.0;
            return false;
        }
        const double s = std::sqrt(d);
        // Both are roots of (f - B) m^2 - C m - A = 0; the second is written
        // without cancellation.
        m = cc.rootFlag ? (-c - s) / (2.0 * (b - f)) : a / (-0.5 * (s + c));
        return true;
    }
    case 2:
        m = b * f / cc.pointCount + a;
        return true;
    case 3:
    case 6:
        // Where C f + 2 A < 0 the mass would grow with the frequency.
        if (c * f + 2.0 * a < 0.0)
        {
            m_nStatus = kOutsideDomain;
            m = 0.0;
            return false;
        }
        m = a / (f * f) + c / f + b;
        return true;
    default:
        m_nStatus = kOutOfRange;
        m = c / (b + f);
        return true;
    }
}

double CICRCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return -1.0;
    }
    const double m = HPCMassToRawMass(mass);
    // The test comes after the HPC step because it is the corrected mass that the relations divide
    // by.
    if (m <= 0.0)
    {
        m_nStatus = kOutsideDomain;
        return 0.0;
    }
    double f = 0.0;
    // The result can be ignored: on failure f is set to 0.0 and the status is already recorded.
    RawOfCorrectedMass(m_cc, m, f);
    return f;
}

double CICRCalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    double m = 0.0;
    if (!MassOfRaw(m_cc, raw, m))
    {
        return 0.0;
    }
    return HPCRawMassToMass(m);
}

uint32_t CICRCalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    // The output is filled before the input is read, so the two must be different vectors; the
    // same holds for RawToMass and SpacedVector.
    out.assign(in.size(), 0.0);
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    // Starting from 1 makes the returned status speak for this call alone. One failing element is
    // enough to change it, and CalibrateWithOption relies on that to reject a set with a missing
    // frequency.
    m_nStatus = 1;
    if (!KnownModel(m_cc.option))
    {
        m_nStatus = kOutOfRange;
        return kOutOfRange;
    }
    std::vector<double> masses = in;
    HPCMassesToRawMassesInPlace(masses);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // As in the scalar form, a mass at or below 0 has no frequency.
        if (masses[i] <= 0.0)
        {
            m_nStatus = kOutsideDomain;
            continue;
        }
        RawOfCorrectedMass(m_cc, masses[i], out[i]);
    }
    return m_nStatus;
}

uint32_t CICRCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        out.assign(in.size(), -1.0);
        return kNotCalibrated;
    }
    out.assign(in.size(), 0.0);
    if (!KnownModel(m_cc.option))
    {
        m_nStatus = kOutOfRange;
    }
    else
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            MassOfRaw(m_cc, in[i], out[i]);
        }
    }
    HPCRawMassesToMassesInPlace(out);
    // Unlike MassToRaw, failures of single values or an unknown model do not reach the return
    // value; they show only in m_nStatus.
    return 1;
}

// --- Index conversions -------------------------------------------------------------------

bool CICRCalibImp::AxisUsable()
{
    if (!ICRAxis::Usable(m_cc, SpacedByNMinusOne(m_cc.option)))
    {
        m_nStatus = kImpossible;
        return false;
    }
    return true;
}

bool CICRCalibImp::SpacedRaw(double dindex, double& f)
{
    if (!AxisUsable())
    {
        f = 0.0;
        return false;
    }
    const double n = m_cc.pointCount;
    // The relation counts positions from 1, so index 0 without an offset becomes y = 1, the top of
    // the window.
    double y = dindex + 1.0 + m_nIndexOffset;
    // The last position is N - 1, so index N - 1 lies where N - 2 does.
    if (y >= n)
    {
        y = n - 1.0;
    }
    f = ICRAxis::RawAtPosition(m_cc, SpacedByNMinusOne(m_cc.option), y);
    return true;
}

bool CICRCalibImp::SpacedDIndex(double f, double& x)
{
    const double n = m_cc.pointCount;
    double y = 0.0;
    // In model 2 the raw value already is the position, so the bandwidth is not needed and must
    // not cause a refusal.
    if (m_cc.option == 2)
    {
        y = f;
    }
    else
    {
        if (!AxisUsable())
        {
            x = 0.0;
            return false;
        }
        y = ICRAxis::PositionOfRaw(m_cc, SpacedByNMinusOne(m_cc.option), f);
    }
    x = y - m_nIndexOffset;
    // Frequencies beyond either end are pulled onto the axis. With N = 5, W = 100, start 0, no
    // offset and W / (N - 1) spacing, 120 gives -0.8 and becomes 0, while -50 gives 6 and becomes
    // 4.
    if (x < 0.0)
    {
        x = 0.0;
    }
    if (m_nIndexOffset + x >= n)
    {
        x = n - 1.0 - m_nIndexOffset;
    }
    return true;
}

double CICRCalibImp::DIndexToRaw(double dindex)
{
    if (m_nStatus == kNotCalibrated)
    {
        return -1.0;
    }
    const int32_t model = m_cc.option;
    // Both cases are handled ahead of SpacedRaw, which would test the bandwidth. Model 2 returns
    // the index plus the offset, capped at N - 2.
    if (model == 2 || !KnownModel(model))
    {
        double y = dindex + 1.0 + m_nIndexOffset;
        if (y >= m_cc.pointCount)
        {
            y = m_cc.pointCount - 1.0;
        }
        if (model == 2)
        {
            return y - 1.0;
        }
        m_nStatus = kOutOfRange;
        return y;
    }
    double f = 0.0;
    SpacedRaw(dindex, f);
    return f;
}

double CICRCalibImp::IndexToRaw(int32_t index)
{
    return DIndexToRaw(static_cast<double>(index));
}

double CICRCalibImp::RawToDIndex(double raw)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0.0;
    }
    if (!KnownModel(m_cc.option))
    {
        m_nStatus = kOutOfRange;
        return 0.0;
    }
    double x = 0.0;
    SpacedDIndex(raw, x);
    return x;
}

int32_t CICRCalibImp::RawToIndex(double raw)
{
    // Adding a half rounds to the nearest index: 2.6 becomes 3, where the vector form gives 2. The
    // 64-bit type keeps the subtraction for the limit from overflowing.
    const int64_t k = TruncateToInt32(RawToDIndex(raw) + 0.5);
    const int64_t limit = static_cast<int64_t>(m_cc.pointCount) - m_nIndexOffset;
    if (k < 0)
    {
        return 0;
    }
    if (k >= limit)
    {
        // Can be negative when the index offset is at least the point count.
        return ToInt32(limit - 1);
    }
    return static_cast<int32_t>(k);
}

// The shared frame of the vector index conversions; the member pointer selects the direction, so
// both treat status, model and axis alike.
uint32_t CICRCalibImp::SpacedVector(const std::vector<double>& in, std::vector<double>& out,
                                    bool (CICRCalibImp::*relation)(double, double&))
{
    if (m_nStatus == kNotCalibrated)
    {
        out.assign(in.size(), -1.0);
        return kNotCalibrated;
    }
    out.assign(in.size(), 0.0);
    const int32_t model = m_cc.option;
    if (model == 2)
    {
        out = in;
        return 1;
    }
    if (!KnownModel(model))
    {
        m_nStatus = kOutOfRange;
        return 1;
    }
    // Tested once up front so that an unusable axis returns 103 with all zeros; the loop can then
    // ignore the results of the relation.
    if (!AxisUsable())
    {
        return kImpossible;
    }
    for (size_t i = 0; i < in.size(); ++i)
    {
        (this->*relation)(in[i], out[i]);
    }
    return 1;
}

uint32_t CICRCalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    return SpacedVector(in, out, &CICRCalibImp::SpacedRaw);
}

uint32_t CICRCalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    // An element of 0xFFFFFFFF is taken as -1, in line with the signed index of the scalar form.
    return DIndexToRaw(ICRAxis::SignedPositions(in), out);
}

uint32_t CICRCalibImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    return SpacedVector(in, out, &CICRCalibImp::SpacedDIndex);
}

uint32_t CICRCalibImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    std::vector<double> positions;
    const uint32_t status = RawToDIndex(in, positions);
    // On a refusal the indices are 0, not the -1 that RawToDIndex puts into its positions when not
    // calibrated.
    out.assign(positions.size(), 0);
    if (status == 1)
    {
        // Truncation without the half added by the scalar form.
        ICRAxis::Truncate(positions, out);
    }
    return status;
}

int32_t CICRCalibImp::AlignDataWindow(double u, double v)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0;
    }
    const int32_t n = ICRAxis::AlignWindow(m_cc, u, v);
    // AlignWindow returns at least 1 when it changes the axis, so 0 can only mean a refusal.
    if (n == 0)
    {
        // An unusable axis or window, or one that leaves no point.
        m_nStatus = kImpossible;
    }
    return n;
}

// --- Recalibration constants ----------------------------------------------------------------

uint32_t CICRCalibImp::Set_DeCALConstant(double value)
{
    if (!HasFrequencyOffset(m_cc.option))
    {
        return kNotSupported;
    }
    // Written straight into the constants: unlike SetCoefficients, no revalidation follows, and
    // the valid flag and status stay as they were.
    m_cc.B = value;
    return 1;
}

uint32_t CICRCalibImp::Get_DeCALConstant(double& value) const
{
    if (!HasFrequencyOffset(m_cc.option))
    {
        return kNotSupported;
    }
    value = m_cc.B;
    return 1;
}

uint32_t CICRCalibImp::Get_DeCALConstantRange(double& low, double& high) const
{
    // Cleared first, so an unsupported model yields an empty range; Get_DeCALConstant leaves its
    // output untouched in that case.
    low = 0.0;
    high = 0.0;
    if (!HasFrequencyOffset(m_cc.option))
    {
        return kNotSupported;
    }
    // A fixed distance in the unit of the raw axis, around the current B; after Set_DeCALConstant
    // the range moves along with it.
    low = m_cc.B - 50.0;
    high = m_cc.B + 50.0;
    return 1;
}

uint32_t CICRCalibImp::Set_DistCALConstant(double value)
{
    if (!HasMassFrequencyConstant(m_cc.option))
    {
        return kNotSupported;
    }
    m_cc.C = value;
    return 1;
}

uint32_t CICRCalibImp::Get_DistCALConstant(double& value) const
{
    if (!HasMassFrequencyConstant(m_cc.option))
    {
        return kNotSupported;
    }
    value = m_cc.C;
    return 1;
}

uint32_t CICRCalibImp::Get_DistCALConstantRange(double& low, double& high) const
{
    low = 0.0;
    high = 0.0;
    if (!HasMassFrequencyConstant(m_cc.option))
    {
        return kNotSupported;
    }
    // A relative range of 0.02 percent to either side: C = 100000000 gives 99980000 to 100020000.
    low = m_cc.C * 0.9998;
    high = m_cc.C * 1.0002;
    return 1;
}

// --- Constants ----------------------------------------------------------------------------------

void CICRCalibImp::SetCoefficients(double a, double b, double c, uint32_t model)
{
    // The number is unsigned, so a negative one converted by the caller arrives as a huge value
    // and is refused here too.
    if (model >= 7)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    m_cc.option = static_cast<int32_t>(model);
    m_cc.A = a;
    m_cc.B = b;
    m_cc.C = c;
    // Comes last so that it sees the complete new set. The root flag and the axis fields are not
    // touched here.
    RevalidateCoefficients();
}

void CICRCalibImp::GetCoefficients(double& a, double& b, double& c, uint32_t& model) const
{
    a = m_cc.A;
    b = m_cc.B;
    c = m_cc.C;
    model = static_cast<uint32_t>(m_cc.option);
}

uint32_t CICRCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    // The own frequency axis stays.
    return CopyFrom(owner, source,
                    [this](CICRCalibrationConstants& temp)
                    {
                        // Only the four axis fields are put back; model, A, B, C and the root flag
                        // in temp are left as they came. A new axis field in the constants has to
                        // be added here.
                        temp.pointCount = m_cc.pointCount;
                        temp.lowFrequencyMode = m_cc.lowFrequencyMode;
                        temp.lowFrequency = m_cc.lowFrequency;
                        temp.bandwidth = m_cc.bandwidth;
                    });
}

// --- Binary state -------------------------------------------------------------------------------

bool CICRCalibImp::WriteState(CByteBufferWriter& writer) const
{
    ICRAxis::WriteRecord(writer, m_cc);
    return true;
}

void CICRCalibImp::ReadState(CByteBufferReader& reader)
{
    // Replaces m_cc alone; the valid flag and the status are not updated here. A record that is
    // too short throws before m_cc changes.
    ICRAxis::ReadRecord(reader, m_cc);
}

} // namespace KORU::QOR
