/*
 * Converts between mass, raw value and data index with the effective coefficients in m_cc, one
 * value at a time or by vector. The mode selects a family of mass relations through FamilyOf, and
 * two further lists select the spacing of the frequency axis. Mass conversions pass through
 * RawOfMass and MassOfRaw with the HPC step on the mass side; index conversions pass through
 * RawOfDIndex and DIndexOfRaw. The quadratic relations and the index-to-raw clamp use limits
 * cached by UpdateConversionLimits, which SetCalibConstants and SetCoefficients run after storing
 * new constants. Problems show up in m_nStatus and in fill values.
 */
#include "toolbox/calibration/ICRSpaceChargeCalibImp.h"

#include "toolbox/calibration/ICRAxis.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// 2^1023: the result of a conversion outside the relation's domain.
constexpr double kHuge = 8.98846567431158e307;

// Mode 2 is in neither this list nor SpacedByN, because its raw value is the position itself and
// needs no frequency axis.
bool SpacedByNMinusOne(int32_t mode)
{
    return mode == 0 || mode == 1 || mode == 3;
}

// The two spacing lists must not share a mode: callers give SpacedByNMinusOne precedence, so a
// shared entry would have no effect here. A mode in neither list, other than 2, ends in
// kOutOfRange.
bool SpacedByN(int32_t mode)
{
    switch (mode)
    {
    case 4:
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 16:
    case 23:
    case 25:
    case 26:
    case 33:
    case 35:
        return true;
    default:
        return false;
    }
}

// These are exactly the modes of the Reciprocal and QuadraticInMass families, where B is an offset
// on the raw value. In the 1/f modes B is part of the mass instead.
bool HasEffectiveB(int32_t mode)
{
    switch (mode)
    {
    case 0:
    case 1:
    case 4:
    case 5:
    case 14:
    case 15:
    case 25:
    case 35:
        return true;
    default:
        return false;
    }
}

// Covers the modes of HasEffectiveB plus 6, 13, 16, 23 and 26, so a mode can accept C and still
// refuse B.
bool HasEffectiveC(int32_t mode)
{
    switch (mode)
    {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 16:
    case 23:
    case 25:
    case 26:
    case 35:
        return true;
    default:
        return false;
    }
}

// The effective-constant operations: 105 and outputs of 0.0 in a mode
// without the constant.
uint32_t SetEffective(bool accepted, double& constant, double value)
{
    // A refused write leaves the stored constant as it was.
    if (!accepted)
    {
        return kNotSupported;
    }
    constant = value;
    return 1;
}

uint32_t GetEffective(bool accepted, double constant, double& value)
{
    value = accepted ? constant : 0.0;
    return accepted ? 1 : kNotSupported;
}

uint32_t GetEffectiveRange(bool accepted, double lower, double upper, double& low, double& high)
{
    low = accepted ? lower : 0.0;
    high = accepted ? upper : 0.0;
    return accepted ? 1 : kNotSupported;
}

} // namespace

// The limits are derived from the constants and are copied along with them. A new cached limit has
// to be added here too, or the assigned object would convert with its old one.
CICRSpaceChargeCorrectionCalibImp&
CICRSpaceChargeCorrectionCalibImp::operator=(const CICRSpaceChargeCorrectionCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
        m_vertexPosition = other.m_vertexPosition;
        m_vertexValue = other.m_vertexValue;
        m_mirrorValue = other.m_mirrorValue;
        m_lowerLimit = other.m_lowerLimit;
        m_rawLowerClamp = other.m_rawLowerClamp;
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CICRSpaceChargeCorrectionCalibImp::Clone() const
{
    return std::make_unique<CICRSpaceChargeCorrectionCalibImp>(*this);
}

uint16_t CICRSpaceChargeCorrectionCalibImp::GetCalibrationType() const
{
    return CalibrationTypes::kTypeICRSpaceCharge;
}

// With f the raw value and m the mass, the families are: Reciprocal f = C/m - B, QuadraticInMass f
// = B + C/m + A/m^2, Linear m = A + B f / pointCount, and QuadraticInRaw m = B + C/f + A/f^2. A
// new mode needs an entry here and in one of the spacing lists to convert fully.
CICRSpaceChargeCorrectionCalibImp::Family CICRSpaceChargeCorrectionCalibImp::FamilyOf(int32_t mode)
{
    switch (mode)
    {
    case 0:
    case 4:
    case 14:
        return Family::Reciprocal;
    case 1:
    case 5:
    case 15:
    case 25:
    case 35:
        return Family::QuadraticInMass;
    case 2:
        return Family::Linear;
    case 3:
    case 6:
    case 13:
    case 16:
    case 23:
    case 26:
    case 33:
        return Family::QuadraticInRaw;
    default:
        return Family::Unknown;
    }
}

// --- Limits and the quadratic -------------------------------------------------------

void CICRSpaceChargeCorrectionCalibImp::UpdateConversionLimits()
{
    const double a = m_cc.effectiveA;
    const double b = m_cc.effectiveB;
    const double c = m_cc.effectiveC;
    const Family family = FamilyOf(Mode());
    // Mode 33 belongs to the QuadraticInRaw family but goes without vertex and limits.
    if ((family == Family::QuadraticInMass || family == Family::QuadraticInRaw) && Mode() != 33)
    {
        if (std::fabs(a) > 1e-8 && std::fabs(c) > 1e-8)
        {
            // Vertex of B + C u + A u^2, where u is 1/m or 1/f. With A = -1, B = 1 and C = 4 it
            // lies at u = 2 and has the value 5.
            m_vertexPosition = -0.5 * c / a;
            m_vertexValue = b - (0.25 * c * c) / a;
        }
        else
        {
            m_vertexPosition = 0.0;
            m_vertexValue = 0.0;
        }
        const double p = m_vertexPosition;
        const double v = m_vertexValue;
        // L is the value of the relation at u = 0, where the mass or frequency would be infinite,
        // moved up by 1e-4 of |B| to stay clear of that point. With A = 1, B = 1 and C = -4 the
        // vertex is at 2 with value -3, u = 0 lies on the reflected side, and L = -6 - 1 + 0.0001
        // = -6.9999.
        const double d = std::fabs(b) * 1e-4;
        // L lies on the branch of the relation that the conversions use.
        m_lowerLimit = ((b <= v && p > 0.0) || (b > v && p <= 0.0)) ? b + d : (2.0 * v - b) + d;
        // In the 1/m modes L is a frequency and bounds every index-to-raw
        // result; in the 1/f modes it is a mass.
        m_rawLowerClamp = family == Family::QuadraticInMass ? m_lowerLimit : 0.0;
    }
    else
    {
        m_vertexPosition = 0.0;
        m_vertexValue = 0.0;
        // So low a bound keeps the comparisons with L and the clamp from acting on ordinary
        // values.
        m_lowerLimit = -kHuge;
        m_rawLowerClamp = -kHuge;
    }
    m_mirrorValue = 2.0 * m_vertexValue;
}

// Past its vertex a parabola turns back and would give two inputs the same result. Reflecting that
// side at the vertex value keeps the relation running in one direction, so it can be inverted.
// With A = -1, B = 1 and C = 4, u = 3 gives q = 4 and a result of 10 - 4 = 6, beyond the vertex
// value 5.
double CICRSpaceChargeCorrectionCalibImp::Quadratic(double u) const
{
    const double a = m_cc.effectiveA;
    const double q = (a * u + m_cc.effectiveC) * u + m_cc.effectiveB;
    const bool beyondVertex = (a >= 0.0 && u <= m_vertexPosition) || (a < 0.0 && u >= m_vertexPosition);
    return beyondVertex ? m_mirrorValue - q : q;
}

// Inverse of Quadratic, but it returns 1/u rather than u, which is directly the mass or the
// frequency. With A = 1, B = 1, C = 4 and a value of 6, D is 36 and the result is (4 + 6) / (2 *
// 5) = 1.
double CICRSpaceChargeCorrectionCalibImp::QuadraticRoot(double value) const
{
    const double a = m_cc.effectiveA;
    const double b = m_cc.effectiveB;
    const double c = m_cc.effectiveC;
    const double d = c * c - 4.0 * a * (b - value);
    // A negative D means that the plain parabola never reaches the value, so it must lie on the
    // reflected side. With A = -1, B = 1, C = 4 and a value of 6, D is -4; the reflected value 10
    // - 6 = 4 then gives 1/3, which matches u = 3.
    if (d >= 0.0)
    {
        // x = 2 A / (sqrt(D) - C) loses every digit when |A| is small, as
        // sqrt(D) then cancels against C; for C > 0 the equal form
        // (C + sqrt(D)) / (2 (value - B)) has no cancellation.
        const double s = std::sqrt(d);
        return c > 0.0 ? (c + s) / (2.0 * (value - b)) : 2.0 * a / (s - c);
    }
    // Beyond the vertex: the root of the reflected value.
    return 2.0 * a / (-c - std::sqrt(c * c - 4.0 * a * (b - (m_mirrorValue - value))));
}

// --- Mass conversions ---------------------------------------------------------------

double CICRSpaceChargeCorrectionCalibImp::RawOfMass(double m)
{
    const double a = m_cc.effectiveA;
    const double b = m_cc.effectiveB;
    const double c = m_cc.effectiveC;
    switch (FamilyOf(Mode()))
    {
    case Family::Reciprocal:
        // kHuge marks a mass outside the relation and avoids the division by zero. m_nStatus is
        // not changed, so a caller can tell only from the value.
        return m <= 0.0 ? kHuge : c / m - b;
    case Family::QuadraticInMass:
        return m <= 0.0 ? kHuge : Quadratic(1.0 / m);
    case Family::Linear:
        // With A = 100, B = 1000 and 2000 points, a mass of 600 gives (600 - 100) * 2000 / 1000 =
        // 1000.
        return (m - a) * m_cc.icrConstants.pointCount / b;
    case Family::QuadraticInRaw:
        // In this family L is a mass; the root is taken only from L upwards.
        return m < m_lowerLimit ? kHuge : QuadraticRoot(m);
    case Family::Unknown:
        break;
    }
    // An unknown mode still returns a number, from the reciprocal form, so the status is what
    // tells the caller that it does not count.
    m_nStatus = kOutOfRange;
    return c / m - b;
}

double CICRSpaceChargeCorrectionCalibImp::MassOfRaw(double f)
{
    const double a = m_cc.effectiveA;
    const double b = m_cc.effectiveB;
    const double c = m_cc.effectiveC;
    switch (FamilyOf(Mode()))
    {
    case Family::Reciprocal:
        return c / (b + f);
    case Family::QuadraticInMass:
        if (std::fabs(a) <= 1e-32)
        {
            return c / (b + f);
        }
        return f < m_lowerLimit ? kHuge : QuadraticRoot(f);
    case Family::Linear:
        return b * f / m_cc.icrConstants.pointCount + a;
    case Family::QuadraticInRaw:
        return f <= 0.0 ? kHuge : Quadratic(1.0 / f);
    case Family::Unknown:
        break;
    }
    m_nStatus = kOutOfRange;
    return c / (b + f);
}

double CICRSpaceChargeCorrectionCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return -1.0;
    }
    // The HPC step comes first because the relation works on raw masses; RawToMass takes the
    // opposite order.
    return RawOfMass(HPCMassToRawMass(mass));
}

double CICRSpaceChargeCorrectionCalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        // The scalar form answers 0.0 without a calibration, while the vector form fills its
        // output with -1.0.
        return 0.0;
    }
    return HPCRawMassToMass(MassOfRaw(raw));
}

uint32_t CICRSpaceChargeCorrectionCalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    // The output is overwritten before the input is read, so in and out must be different vectors.
    out.assign(in.size(), 0.0);
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    if (FamilyOf(Mode()) == Family::Unknown)
    {
        m_nStatus = kOutOfRange;
        return m_nStatus;
    }
    // The HPC step reports only failures: a status such as 109 stays.
    std::vector<double> masses;
    HPCMassesToRawMasses(in, masses);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        out[i] = RawOfMass(masses[i]);
    }
    return m_nStatus;
}

uint32_t CICRSpaceChargeCorrectionCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        out.assign(in.size(), -1.0);
        return kNotCalibrated;
    }
    std::vector<double> masses(in.size(), 0.0);
    if (FamilyOf(Mode()) == Family::Unknown)
    {
        // The masses stay 0.0 for an unknown mode, yet they still pass through the HPC step below,
        // which supplies the return value.
        m_nStatus = kOutOfRange;
    }
    else
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            masses[i] = MassOfRaw(in[i]);
        }
    }
    return HPCRawMassesToMasses(masses, out);
}

// --- Index conversions --------------------------------------------------------------

bool CICRSpaceChargeCorrectionCalibImp::RawOfDIndex(double x, double& f)
{
    const int32_t mode = Mode();
    const bool nMinusOne = SpacedByNMinusOne(mode);
    if (nMinusOne || SpacedByN(mode))
    {
        if (!ICRAxis::Usable(m_cc.icrConstants, nMinusOne))
        {
            m_nStatus = kImpossible;
            f = 0.0;
            return false;
        }
        // Positions on the axis start at 1: with an index offset of 0, x = 0 asks for position 1.
        f = ICRAxis::RawAtPosition(m_cc.icrConstants, nMinusOne, x + m_nIndexOffset + 1.0);
    }
    else if (mode == 2)
    {
        f = (m_nIndexOffset + x + 1.0) - 1.0;
    }
    else
    {
        m_nStatus = kOutOfRange;
        // An unknown mode hands the index through and still returns true; only the status reports
        // it.
        f = x;
    }
    // Keeps the result inside the range that the mass conversion accepts. In the 1/f modes the
    // bound is 0.0, so no negative frequency is returned.
    if (m_rawLowerClamp > f)
    {
        f = m_rawLowerClamp;
    }
    return true;
}

bool CICRSpaceChargeCorrectionCalibImp::DIndexOfRaw(double f, double& x)
{
    const int32_t mode = Mode();
    const bool nMinusOne = SpacedByNMinusOne(mode);
    if (nMinusOne || SpacedByN(mode))
    {
        if (!ICRAxis::Usable(m_cc.icrConstants, nMinusOne))
        {
            m_nStatus = kImpossible;
            x = 0.0;
            return false;
        }
        x = ICRAxis::PositionOfRaw(m_cc.icrConstants, nMinusOne, f) - m_nIndexOffset;
        return true;
    }
    if (mode == 2)
    {
        x = f - m_nIndexOffset;
        return true;
    }
    m_nStatus = kOutOfRange;
    x = 0.0;
    return false;
}

double CICRSpaceChargeCorrectionCalibImp::DIndexToRaw(double dindex)
{
    if (m_nStatus == kNotCalibrated)
    {
        return -1.0;
    }
    double f = 0.0;
    // The returned flag can be ignored because f is set on every path, to 0.0 when the axis is
    // unusable.
    RawOfDIndex(dindex, f);
    return f;
}

double CICRSpaceChargeCorrectionCalibImp::RawToDIndex(double raw)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0.0;
    }
    double x = 0.0;
    DIndexOfRaw(raw, x);
    return x;
}

double CICRSpaceChargeCorrectionCalibImp::IndexToRaw(int32_t index)
{
    return DIndexToRaw(static_cast<double>(index));
}

int32_t CICRSpaceChargeCorrectionCalibImp::RawToIndex(double raw)
{
    // Adding the half rounds to the nearest index: 7.6 becomes 8.1 and then 8, where the vector
    // form gives 7.
    return TruncateToInt32(RawToDIndex(raw) + 0.5);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::IndexVector(const std::vector<double>& in, std::vector<double>& out,
                                                        bool toRaw)
{
    if (m_nStatus == kNotCalibrated)
    {
        out.assign(in.size(), -1.0);
        return kNotCalibrated;
    }
    out.assign(in.size(), 0.0);
    const int32_t mode = Mode();
    if (mode == 2)
    {
        // The identity axis: no offset and no clamp in the vector forms.
        out = in;
        return 1;
    }
    const bool nMinusOne = SpacedByNMinusOne(mode);
    if (!nMinusOne && !SpacedByN(mode))
    {
        // Callers learn of an unknown mode only through m_nStatus: the return value is 1 and the
        // outputs are 0.0.
        m_nStatus = kOutOfRange;
        return 1;
    }
    // Tested once before the loop, so an unusable axis returns all zeros, and the flags returned
    // inside the loop need no test.
    if (!ICRAxis::Usable(m_cc.icrConstants, nMinusOne))
    {
        m_nStatus = kImpossible;
        return kImpossible;
    }
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (toRaw)
        {
            RawOfDIndex(in[i], out[i]);
        }
        else
        {
            DIndexOfRaw(in[i], out[i]);
        }
    }
    return 1;
}

uint32_t CICRSpaceChargeCorrectionCalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    return IndexVector(in, out, true);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    return IndexVector(in, out, false);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    return DIndexToRaw(ICRAxis::SignedPositions(in), out);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    std::vector<double> positions;
    const uint32_t status = RawToDIndex(in, positions);
    // Truncation without the half that the scalar form adds.
    ICRAxis::Truncate(positions, out);
    return status;
}

int32_t CICRSpaceChargeCorrectionCalibImp::AlignDataWindow(double u, double v)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0;
    }
    const int32_t n = ICRAxis::AlignWindow(m_cc.icrConstants, u, v);
    // A window of 0 points stands for failure, and the status is set to match.
    if (n == 0)
    {
        m_nStatus = kImpossible;
    }
    return n;
}

// --- Effective constants ------------------------------------------------------------

uint32_t CICRSpaceChargeCorrectionCalibImp::Set_DeCALConstant(double value)
{
    // Writes the effective B and leaves the B of the ICR constants alone, so the next
    // UpdateEffectiveConstants replaces the value set here.
    return SetEffective(HasEffectiveB(Mode()), m_cc.effectiveB, value);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::Get_DeCALConstant(double& value) const
{
    return GetEffective(HasEffectiveB(Mode()), m_cc.effectiveB, value);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::Get_DeCALConstantRange(double& low, double& high) const
{
    // The range is a fixed 50 to either side of the current effective B.
    return GetEffectiveRange(HasEffectiveB(Mode()), m_cc.effectiveB - 50.0, m_cc.effectiveB + 50.0, low, high);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::Set_DistCALConstant(double value)
{
    return SetEffective(HasEffectiveC(Mode()), m_cc.effectiveC, value);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::Get_DistCALConstant(double& value) const
{
    return GetEffective(HasEffectiveC(Mode()), m_cc.effectiveC, value);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::Get_DistCALConstantRange(double& low, double& high) const
{
    // The range is relative, 0.02 % to either side: an effective C of 1e8 gives 9.998e7 to
    // 1.0002e8.
    return GetEffectiveRange(HasEffectiveC(Mode()), m_cc.effectiveC * 0.9998, m_cc.effectiveC * 1.0002, low,
                             high);
}

// --- Constants ----------------------------------------------------------------------

uint32_t CICRSpaceChargeCorrectionCalibImp::SetCalibConstants(const CCalibrationConstants& constants)
{
    CConstantsCalibImp::SetCalibConstants(constants);
    // The limits are computed from m_cc, so this has to follow the base call that takes over the
    // constants.
    UpdateConversionLimits();
    return m_nStatus;
}

void CICRSpaceChargeCorrectionCalibImp::SetCoefficients(double a, double b, double c, uint32_t mode)
{
    // Tested before anything is stored, so a refused mode leaves the coefficients as they were.
    if (mode > 100)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    m_cc.icrConstants.A = a;
    m_cc.icrConstants.B = b;
    m_cc.icrConstants.C = c;
    m_cc.icrConstants.option = static_cast<int32_t>(mode);
    m_cc.option = static_cast<int32_t>(mode);
    // The fields above are written directly, without a setter, so the update must be called here.
    // The order matters: the limits are derived from the effective coefficients that this call
    // produces.
    m_cc.UpdateEffectiveConstants();
    UpdateConversionLimits();
    RevalidateCoefficients();
}

void CICRSpaceChargeCorrectionCalibImp::GetCoefficients(double& a, double& b, double& c, uint32_t& mode) const
{
    // Returns the coefficients as they were set, without the space-charge term and the correction.
    a = m_cc.icrConstants.A;
    b = m_cc.icrConstants.B;
    c = m_cc.icrConstants.C;
    mode = static_cast<uint32_t>(m_cc.icrConstants.option);
}

uint32_t CICRSpaceChargeCorrectionCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source,
                                                            int32_t)
{
    // The calibration is taken over; the own window and space-charge value
    // stay.
    return CopyFrom(owner, source,
                    [this](CICRSpaceChargeCorrectionCalibrationConstants& temp)
                    {
                        if (m_cc.spaceChargeSet)
                        {
                            // The setter recomputes the effective coefficients, combining the K,
                            // reference and T of the source with the space-charge value of this
                            // object. If no value has been set here, that of the source stays.
                            temp.SetSpaceChargeValue(m_cc.spaceChargeValue);
                        }
                        // The window fields can be assigned directly, since
                        // UpdateEffectiveConstants reads none of them.
                        temp.icrConstants.pointCount = m_cc.icrConstants.pointCount;
                        temp.icrConstants.lowFrequencyMode = m_cc.icrConstants.lowFrequencyMode;
                        temp.icrConstants.lowFrequency = m_cc.icrConstants.lowFrequency;
                        temp.icrConstants.bandwidth = m_cc.icrConstants.bandwidth;
                    });
}

} // namespace KORU::QOR
