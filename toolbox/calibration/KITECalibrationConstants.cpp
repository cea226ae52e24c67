/*
 * Holds the KITE constants, scales the coefficients from the parent mass they were fitted at to
 * that of the current spectrum, validates the result and reads and writes it as text. The
 * coefficients and the TOF part arrive through separate setters in either order, and each setter
 * ends in UpdateEffectiveConstants, which acts once both parts are set. CheckConstants then
 * samples the scaled function with a local evaluator and accepts it only if it rises at every
 * step, as the inversion from mass to time needs.
 */
#include "toolbox/calibration/KITECalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsLegacyText.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>

namespace KORU::QOR
{

using namespace ConstantsEquality;

namespace
{

constexpr double kIntervalTolerance = 1e-10;

// The calibration function of the KITE constants: sum_k c[k] x^(k/2) inside
// [low - 1e-10, high + 1e-10] (the first coefficient for x <= 0), continued
// linearly with the end-point derivative outside, so that the validation
// does not depend on where the last of its accumulated steps lands.
class CHalfPowerPolynomial
{
public:
    CHalfPowerPolynomial(double low, double high, const std::vector<double>& coefficients)
        : m_dLow(low), m_dHigh(high), m_vCoeff(coefficients)
    {
    }

    // Outside the range the curve goes on as a straight line. With coefficients {0, 1} and the
    // range 1 to 4 it is sqrt(x) inside, and at 9 it gives 2 + 0.25 * 5 = 3.25 instead of 3.
    double Value(double x) const
    {
        if (x < m_dLow - kIntervalTolerance)
        {
            return Inside(m_dLow) + Slope(m_dLow) * (x - m_dLow);
        }
        if (x > m_dHigh + kIntervalTolerance)
        {
            return Inside(m_dHigh) + Slope(m_dHigh) * (x - m_dHigh);
        }
        return Inside(x);
    }

private:
    double Inside(double x) const
    {
        if (m_vCoeff.empty())
        {
            return 0.0;
        }
        // A negative x has no real half power and std::pow would return NaN, so the constant term
        // stands for the whole region up to 0.
        if (x <= 0.0)
        {
            return m_vCoeff[0];
        }
        double sum = 0.0;
        for (size_t k = 0; k < m_vCoeff.size(); ++k)
        {
            sum += m_vCoeff[k] * std::pow(x, static_cast<double>(k) / 2.0);
        }
        return sum;
    }

    double Slope(double x) const
    {
        // The term for k = 1 contains x^(-1/2), which is unbounded at 0. A slope of 0 also agrees
        // with the constant value that Inside gives there.
        if (x <= 0.0)
        {
            return 0.0;
        }
        double sum = 0.0;
        // The constant term has no derivative, so the sum starts at 1.
        for (size_t k = 1; k < m_vCoeff.size(); ++k)
        {
            const double e = static_cast<double>(k) / 2.0;
            sum += m_vCoeff[k] * e * std::pow(x, e - 1.0);
        }
        return sum;
    }

    double m_dLow;
    double m_dHigh;
    std::vector<double> m_vCoeff;
};

} // namespace

using namespace ConstantsText;

std::unique_ptr<CCalibrationConstants> CKITECalibrationConstants::Clone() const
{
    return std::make_unique<CKITECalibrationConstants>(*this);
}

uint32_t CKITECalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    uint32_t status = 1;
    // The comparisons are negated so that NaN fails them as well. A failure here is only noted in
    // status, and the checks below still run.
    if (!(tofConstants.delay >= 0.0) || !(tofConstants.m_timebase >= 1e-12))
    {
        status = CalibrationStatus::kInvalidConstants;
    }
    // UpdateEffectiveConstants fills the effective coefficients only when both parts are set, and
    // a single coefficient would be a constant that cannot be inverted.
    if (calibrationSet == 0 || tofSet == 0 || effectiveCoefficients.size() <= 1 || order == 0)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    if (!(calibrationParentMass >= 1e-12) || !(parentMass >= 1e-12))
    {
        status = CalibrationStatus::kInvalidConstants;
    }

    const CHalfPowerPolynomial g(rangeLow, rangeHigh, effectiveCoefficients);
    // A range of 0 to 10000 is sampled at every 1.0. An empty range gives a step of 0, so the
    // first comparison finds equal values and the constants are rejected.
    const double step = (rangeHigh - rangeLow) / 10000.0;
    double x = rangeLow;
    double previous = g.Value(x);
    for (int i = 0; i < 10000; ++i)
    {
        x += step;
        const double value = g.Value(x);
        // Equal values and NaN fail too. A range from -1 to 9999 is rejected at once, because the
        // samples at -1 and 0 both give the first coefficient.
        if (!(value > previous))
        {
            return CalibrationStatus::kInvalidConstants;
        }
        previous = value;
    }
    return status;
}

bool CKITECalibrationConstants::operator==(const CKITECalibrationConstants& other) const
{
    // Both the initial and the adjusted offset count, so constants differ once a recalibration has
    // shifted the offset of one of them.
    return BaseEquals(other) && tofConstants == other.tofConstants && order == other.order &&
           tofOption1 == other.tofOption1 && tofOption2 == other.tofOption2 && tofFlag == other.tofFlag &&
           SameVector(coefficients, other.coefficients) &&
           SameVector(effectiveCoefficients, other.effectiveCoefficients) && Same(rangeLow, other.rangeLow) &&
           Same(rangeHigh, other.rangeHigh) && Same(tKite, other.tKite) &&
           Same(tKiteAdjusted, other.tKiteAdjusted) &&
           Same(calibrationParentMass, other.calibrationParentMass) && Same(parentMass, other.parentMass) &&
           calibrationSet == other.calibrationSet && tofSet == other.tofSet;
}

void CKITECalibrationConstants::SetCalibration(const std::vector<double>& coefficients_,
                                               double calibrationParentMass_, double rangeLow_,
                                               double rangeHigh_)
{
    coefficients = coefficients_;
    calibrationParentMass = calibrationParentMass_;
    rangeLow = rangeLow_;
    rangeHigh = rangeHigh_;
    // The flag must be set before the update, which returns early without it.
    calibrationSet = 1;
    UpdateEffectiveConstants();
}

void CKITECalibrationConstants::SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass_,
                                                double tKite_, int32_t tofOption1_, int32_t tofOption2_,
                                                bool withoutOptions)
{
    tofConstants = tof;
    parentMass = parentMass_;
    tKite = tKite_;
    // New TOF constants discard an earlier adjustment of the offset.
    tKiteAdjusted = tKite_;
    tofOption1 = withoutOptions ? 0 : tofOption1_;
    tofOption2 = withoutOptions ? 0 : tofOption2_;
    tofFlag = false;
    tofSet = 1;
    UpdateEffectiveConstants();
    // With both indices at 0, the calibrator's inversion interval starts only 2.0 wide around the
    // time of index 0, so the flag that lets it grow is needed to reach other masses.
    if (withoutOptions)
    {
        tofFlag = true;
    }
}

void CKITECalibrationConstants::SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass_,
                                                double tKite_)
{
    SetTOFConstants(tof, parentMass_, tKite_, 0, 0, true);
}

void CKITECalibrationConstants::SetAll(const std::vector<double>& coefficients_,
                                       double calibrationParentMass_, double rangeLow_, double rangeHigh_,
                                       const CTOFCalibrationConstants& tof, double parentMass_, double tKite_,
                                       int32_t tofOption1_, int32_t tofOption2_)
{
    // On a fresh object this call leaves the effective coefficients empty; the next one completes
    // the set and computes them.
    SetCalibration(coefficients_, calibrationParentMass_, rangeLow_, rangeHigh_);
    SetTOFConstants(tof, parentMass_, tKite_, tofOption1_, tofOption2_, false);
}

void CKITECalibrationConstants::SetAll(const std::vector<double>& coefficients_,
                                       double calibrationParentMass_, double rangeLow_, double rangeHigh_,
                                       const CTOFCalibrationConstants& tof, double parentMass_, double tKite_)
{
    SetCalibration(coefficients_, calibrationParentMass_, rangeLow_, rangeHigh_);
    SetTOFConstants(tof, parentMass_, tKite_, 0, 0, true);
}

void CKITECalibrationConstants::GetCalibration(CTOFCalibrationConstants& tof,
                                               std::vector<double>& coefficients_,
                                               double& calibrationParentMass_) const
{
    tof = tofConstants;
    // These are the coefficients as fitted, valid at calibrationParentMass, not the effective ones
    // for the current parent mass.
    coefficients_ = coefficients;
    calibrationParentMass_ = calibrationParentMass;
}

void CKITECalibrationConstants::GetCalibration(CTOFCalibrationConstants& tof,
                                               std::vector<double>& coefficients_,
                                               double& calibrationParentMass_, double& rangeLow_,
                                               double& rangeHigh_) const
{
    GetCalibration(tof, coefficients_, calibrationParentMass_);
    rangeLow_ = rangeLow;
    rangeHigh_ = rangeHigh;
}

void CKITECalibrationConstants::GetTOFConstants(CTOFCalibrationConstants& tof, double& parentMass_,
                                                double& tKite_, int32_t& tofOption1_, int32_t& tofOption2_,
                                                bool& flag) const
{
    tof = tofConstants;
    parentMass_ = parentMass;
    // This is the initial offset; the one in use after a recalibration comes from
    // GetTKiteAdjusted.
    tKite_ = tKite;
    tofOption1_ = tofOption1;
    tofOption2_ = tofOption2;
    flag = tofFlag;
}

void CKITECalibrationConstants::UpdateEffectiveConstants()
{
    // Returning here leaves order and the effective coefficients as they were. The negated
    // comparisons also stop a NaN mass, and the lower limit keeps the divisions below away from
    // zero.
    if (tofSet != 1 || calibrationSet != 1 || !(parentMass > 1e-12) || !(calibrationParentMass > 1e-12))
    {
        return;
    }
    // The fourth root belongs to the powers x^(k/2): times scale with the square root of the
    // parent mass, so the k-th term takes the ratio to the power k/4.
    const double r = std::sqrt(std::sqrt(std::fabs(calibrationParentMass / parentMass)));
    order = static_cast<uint32_t>(coefficients.size()) - 1u;
    effectiveCoefficients.resize(coefficients.size());
    double factor = std::fabs(parentMass / calibrationParentMass);
    for (size_t k = 0; k < coefficients.size(); ++k)
    {
        // For a parent mass of 1600 and a calibration parent mass of 100, factor starts at 16 and
        // r is 0.5, so the coefficients are multiplied by 16, 8, 4, 2, 1 and so on.
        effectiveCoefficients[k] = factor * coefficients[k];
        factor *= r;
    }
}

std::ostream& CKITECalibrationConstants::WriteText(std::ostream& os, const CKITECalibrationConstants& cc)
{
    os << "V3.0CKITECalibrationConstants ";
    // The precision stays set on the caller's stream after the call.
    os.precision(kScalarPrecision);
    CTOFCalibrationConstants::WriteText(os, cc.tofConstants);
    // The order of the fields is the format: ReadText takes them by position, so a change here
    // needs a new version tag and a matching branch there.
    os << cc.order << " " << cc.tofOption1 << " " << cc.tofOption2 << " " << (cc.tofFlag ? 1 : 0) << " "
       << cc.rangeLow << " " << cc.rangeHigh << " " << cc.tKite << " " << cc.tKiteAdjusted << " "
       << cc.calibrationParentMass << " " << cc.parentMass << " ";
    os << cc.coefficients << " " << cc.effectiveCoefficients << " ";
    os << cc.calibrationSet << " " << cc.tofSet << " " << cc.option << " ";
    return os;
}

std::istream& CKITECalibrationConstants::ReadText(std::istream& is, CKITECalibrationConstants& cc)
{
    const std::string tag = ReadWord(is);
    // 30 stands for V3.0, 21 for V2.1, 20 for V2.0 and 10 for V1.0.
    int version = 0;
    if (tag == "V3.0CKITECalibrationConstants")
    {
        version = 30;
    }
    else if (tag == "V2.1CKITECalibrationConstants")
    {
        version = 21;
    }
    else if (tag == "V2.0CKITECalibrationConstants")
    {
        version = 20;
    }
    else if (tag == "V1.0CKITECalibrationConstants")
    {
        version = 10;
    }
    else
    {
        ThrowIncomplete();
    }
    CTOFCalibrationConstants::ReadText(is, cc.tofConstants);
    bool ok = ReadField(is, cc.order) && ReadField(is, cc.tofOption1) && ReadField(is, cc.tofOption2);
    // Texts of V2.0 and V1.0 have no flag at this place; tofFlag then keeps the value the object
    // had before.
    if (ok && version >= 21)
    {
        ok = ReadFlag(is, cc.tofFlag);
    }
    ok = ok && ReadField(is, cc.rangeLow) && ReadField(is, cc.rangeHigh) && ReadField(is, cc.tKite) &&
         ReadField(is, cc.tKiteAdjusted) && ReadField(is, cc.calibrationParentMass) &&
         ReadField(is, cc.parentMass);
    is >> cc.coefficients >> cc.effectiveCoefficients;
    ReadField(is, cc.calibrationSet) && ReadField(is, cc.tofSet) && ReadField(is, cc.option);
    CheckStream(is);
    // The current format ends with option, so nothing after it is consumed and further data may
    // follow in the stream.
    if (version == 30)
    {
        return is;
    }
    // The older formats carry extra blocks. V1.0 has one block before a second option value, the
    // V2 texts have that value first and two blocks after it; in both cases the later value
    // replaces the one read above.
    if (version == 10)
    {
        SkipLegacyBlock(is, 1);
        ReadField(is, cc.option);
    }
    else
    {
        ReadField(is, cc.option);
        SkipLegacyBlock(is, 2);
    }
    SkipLegacyTail(is);
    CheckStream(is);
    return is;
}

} // namespace KORU::QOR
