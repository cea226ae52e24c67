/*
 * Turns the settings of three PSD types into one list, effectiveCoefficients, the polynomial in
 * the square root of the TOF mass. The SetType methods store their inputs and derive that list
 * from them; the later setters go back through SetType1 or SetType2 with the stored raw
 * coefficients, so repeated changes do not accumulate scaling. CheckConstants then judges the
 * stored result. The text form carries both inputs and derived list, so reading restores them
 * without deriving anything again.
 */
#include "toolbox/calibration/PSDCalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsLegacyText.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>
#include <limits>

namespace KORU::QOR
{

using namespace ConstantsEquality;

namespace
{

// Nearest integer, halves away from zero; values beyond the range of the
// type (or NaN, which a text may carry) are clamped instead of overflowing.
int32_t RoundedRange(double value)
{
    // NaN must be caught first: it fails both limit tests below and would reach the cast, which is
    // undefined for it. For other values, 2.5 gives 3, -2.5 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(value))
    {
        return 0;
    }
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(rounded);
}

// entry k = (ratio)^(1 - k/2) * scale * w[k]
std::vector<double> Scaled(const std::vector<double>& w, double ratio, double scale)
{
    std::vector<double> out(w.size());
    for (size_t k = 0; k < w.size(); ++k)
    {
        // This makes the polynomial ratio * scale * P(x / ratio), where P has the coefficients w
        // in powers of sqrt(x). With ratio 4, scale 2 and w = {1, 1, 1, 1} the result is {8, 4, 2,
        // 1}; entry 2 does not depend on the ratio. The ratio must be positive, which the callers
        // test beforehand.
        out[k] = std::pow(ratio, 1.0 - static_cast<double>(k) / 2.0) * (scale * w[k]);
    }
    return out;
}

} // namespace

using namespace ConstantsText;

std::unique_ptr<CCalibrationConstants> CPSDCalibrationConstants::Clone() const
{
    return std::make_unique<CPSDCalibrationConstants>(*this);
}

uint32_t CPSDCalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // Written as negated acceptance tests so that NaN fails them.
    uint32_t status = 1;
    if (!(tofConstants.delay >= 0.0) || !(tofConstants.m_timebase >= 1e-12))
    {
        status = CalibrationStatus::kInvalidConstants;
    }
    // At least two coefficients are needed, since a constant alone would give the same mass
    // everywhere. An object that was never set up, with an empty list, also ends here.
    if (effectiveCoefficients.size() <= 1 || psdType <= 0)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // The second reference counts for type 2 only, where it is the divisor of the ratio. A range
    // of a single index, with start equal to end, is accepted.
    if (!(currentSetting >= 1e-12) || (psdType == 2 && !(referenceSetting2 >= 1e-12)) ||
        rangeStart > rangeEnd)
    {
        status = CalibrationStatus::kInvalidConstants;
    }
    if (!(referenceSetting >= 1e-12) || !(scaleSetting >= 1e-12))
    {
        status = CalibrationStatus::kInvalidConstants;
    }
    return status;
}

bool CPSDCalibrationConstants::operator==(const CPSDCalibrationConstants& other) const
{
    return BaseEquals(other) && tofConstants == other.tofConstants && psdType == other.psdType &&
           Same(referenceSetting, other.referenceSetting) && Same(scaleSetting, other.scaleSetting) &&
           Same(currentSetting, other.currentSetting) && Same(referenceSetting2, other.referenceSetting2) &&
           Same(rangeStart, other.rangeStart) && Same(rangeEnd, other.rangeEnd) &&
           SameVector(effectiveCoefficients, other.effectiveCoefficients) &&
           SameVector(coefficients1, other.coefficients1) && SameVector(coefficients2, other.coefficients2) &&
           SameVector(correction2, other.correction2);
}

void CPSDCalibrationConstants::SetType1(const CTOFCalibrationConstants& tof, const std::vector<double>& w,
                                        double a, double b, double c, int32_t start, int32_t end)
{
    tofConstants = tof;
    referenceSetting = a;
    scaleSetting = b;
    currentSetting = c;
    rangeStart = start;
    rangeEnd = end;
    psdType = 1;
    coefficients1 = w;
    // The guard keeps the division and the fractional powers defined. With a = 0 the inputs are
    // still stored and the earlier effectiveCoefficients stay, but CheckConstants then rejects the
    // object because of its referenceSetting.
    if (a > 1e-12 && c > 1e-12)
    {
        effectiveCoefficients = Scaled(w, c / a, b);
    }
}

void CPSDCalibrationConstants::SetType2(const CTOFCalibrationConstants& tof, const std::vector<double>& w,
                                        const std::vector<double>& u, double a, double b, double c, double d,
                                        int32_t start, int32_t end)
{
    // Nothing has been assigned yet, so refused settings leave the whole object as it was. The
    // value a is not tested because it is only compared with b, never divided by.
    if (!(d >= 1e-12) || !(c >= 1e-12) || !(b >= 1e-12))
    {
        return;
    }
    tofConstants = tof;
    referenceSetting = a;
    scaleSetting = b;
    currentSetting = c;
    referenceSetting2 = d;
    rangeStart = start;
    rangeEnd = end;
    psdType = 2;
    coefficients2 = w;
    correction2 = u;
    double s = b;
    // The correction applies only when the scale differs from the reference. For a = 1, b = 0.1
    // and u = {1, 2}, the sum is 1 + 10 * 2 = 21 and s becomes 0.1 + 0.021 = 0.121.
    if (std::fabs(b - a) > 1e-10)
    {
        double sum = 0.0;
        for (size_t k = 0; k < u.size(); ++k)
        {
            sum += std::pow(1000.0 * b, static_cast<double>(k) / 2.0) * u[k];
        }
        s = b + 0.001 * sum;
    }
    effectiveCoefficients = Scaled(w, c / d, s);
}

void CPSDCalibrationConstants::SetType3(const CTOFCalibrationConstants& tof, double a, double b, double c,
                                        int32_t start, int32_t end)
{
    tofConstants = tof;
    referenceSetting = a;
    scaleSetting = b;
    currentSetting = c;
    rangeStart = start;
    rangeEnd = end;
    psdType = 3;
    if (a > 1e-12 && c > 1e-12)
    {
        // Only the square of sqrt(x) has a weight, so the mass is simply x * b / a: b = 3 and a =
        // 2 multiply by 1.5. The current setting c is stored and tested but does not enter the
        // factor.
        effectiveCoefficients = {0.0, 0.0, b / a};
    }
}

void CPSDCalibrationConstants::ApplySettings(double b, double c)
{
    // Types other than 1 and 2 are left untouched: for type 3 the new setting is not even stored.
    // For the other two the range is rounded on the way, so a start of 10.4 becomes 10.
    if (psdType == 1)
    {
        SetType1(tofConstants, coefficients1, referenceSetting, b, c, RoundedRange(rangeStart),
                 RoundedRange(rangeEnd));
    }
    else if (psdType == 2)
    {
        SetType2(tofConstants, coefficients2, correction2, referenceSetting, b, c, referenceSetting2,
                 RoundedRange(rangeStart), RoundedRange(rangeEnd));
    }
}

void CPSDCalibrationConstants::SetScaleSetting(double b)
{
    ApplySettings(b, currentSetting);
}

void CPSDCalibrationConstants::SetCurrentSetting(double c)
{
    ApplySettings(scaleSetting, c);
}

void CPSDCalibrationConstants::SetType1Coefficients(const std::vector<double>& w)
{
    psdType = 1;
    coefficients1 = w;
    // Copies: the set-up assigns the members it is handed.
    const CTOFCalibrationConstants tof = tofConstants;
    const std::vector<double> coefficients = coefficients1;
    SetType1(tof, coefficients, referenceSetting, scaleSetting, currentSetting, RoundedRange(rangeStart),
             RoundedRange(rangeEnd));
}

void CPSDCalibrationConstants::SetType2Coefficients(const std::vector<double>& w,
                                                    const std::vector<double>& u, double d)
{
    // These four members are changed before SetType2 can refuse. If it does, the old
    // effectiveCoefficients remain, and CheckConstants fails on the same setting that was refused.
    psdType = 2;
    coefficients2 = w;
    correction2 = u;
    referenceSetting2 = d;
    const CTOFCalibrationConstants tof = tofConstants;
    const std::vector<double> coefficients = coefficients2;
    const std::vector<double> correction = correction2;
    SetType2(tof, coefficients, correction, referenceSetting, scaleSetting, currentSetting, referenceSetting2,
             RoundedRange(rangeStart), RoundedRange(rangeEnd));
}

void CPSDCalibrationConstants::GetType1Parameters(CTOFCalibrationConstants& tof, std::vector<double>& w,
                                                  double& a, double& b, double& c, int32_t& start,
                                                  int32_t& end) const
{
    tof = tofConstants;
    // The caller gets the raw coefficients as they were set, not the scaled list.
    w = coefficients1;
    a = referenceSetting;
    b = scaleSetting;
    c = currentSetting;
    start = RoundedRange(rangeStart);
    end = RoundedRange(rangeEnd);
}

void CPSDCalibrationConstants::GetType2Parameters(CTOFCalibrationConstants& tof, std::vector<double>& w,
                                                  std::vector<double>& u, double& a, double& b, double& c,
                                                  double& d, int32_t& start, int32_t& end) const
{
    tof = tofConstants;
    w = coefficients2;
    u = correction2;
    a = referenceSetting;
    b = scaleSetting;
    c = currentSetting;
    d = referenceSetting2;
    start = RoundedRange(rangeStart);
    end = RoundedRange(rangeEnd);
}

int32_t CPSDCalibrationConstants::GetPSDType() const
{
    // A text can bring in any number as the type; values outside 1 to 3 are reported as 0.
    return psdType >= 1 && psdType <= 3 ? psdType : 0;
}

std::ostream& CPSDCalibrationConstants::WriteText(std::ostream& os, const CPSDCalibrationConstants& cc)
{
    os << "V3.0CPSDCalibrationConstants ";
    os.precision(kScalarPrecision);
    // The TOF part is nested before the PSD fields, and ReadText reads it back at the same place.
    CTOFCalibrationConstants::WriteText(os, cc.tofConstants);
    os << cc.psdType << " " << cc.referenceSetting << " " << cc.scaleSetting << " " << cc.currentSetting
       << " " << cc.referenceSetting2 << " " << cc.rangeStart << " " << cc.rangeEnd << " ";
    os << cc.effectiveCoefficients << " " << cc.coefficients1 << " " << cc.coefficients2 << " "
       << cc.correction2 << " ";
    os << cc.option << " ";
    return os;
}

std::istream& CPSDCalibrationConstants::ReadText(std::istream& is, CPSDCalibrationConstants& cc)
{
    const int version = TagVersion(ReadWord(is), "PSDCalibrationConstants", 3);
    if (version == 0)
    {
        ThrowIncomplete();
    }
    CTOFCalibrationConstants::ReadText(is, cc.tofConstants);
    ReadField(is, cc.psdType) && ReadField(is, cc.referenceSetting) && ReadField(is, cc.scaleSetting) &&
        ReadField(is, cc.currentSetting) && ReadField(is, cc.referenceSetting2) &&
        ReadField(is, cc.rangeStart) && ReadField(is, cc.rangeEnd);
    is >> cc.effectiveCoefficients >> cc.coefficients1 >> cc.coefficients2 >> cc.correction2;
    if (version == 3)
    {
        ReadField(is, cc.option);
        CheckStream(is);
        return is;
    }
    if (version == 2)
    {
        ReadField(is, cc.option);
        SkipLegacyBlock(is, 2);
    }
    else
    {
        // In V1.0 the legacy block comes before the option, in V2.0 after it. Swapping the two
        // calls would take the option from the wrong position.
        SkipLegacyBlock(is, 1);
        ReadField(is, cc.option);
    }
    SkipLegacyTail(is);
    CheckStream(is);
    return is;
}

} // namespace KORU::QOR
