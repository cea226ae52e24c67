/*
 * Holds two sets of calibration constants, compares them, reads and writes them as text, and
 * derives space-charge corrected coefficients from one of them. The space-charge class embeds a
 * CICRCalibrationConstants and keeps effectiveA, effectiveB and effectiveC beside it. Its setters
 * store their input and then run UpdateEffectiveConstants, which starts again from the embedded A,
 * B and C, so repeated calls do not pile up corrections. Code that writes the embedded fields
 * directly has to run that update itself. WriteText and ReadText must keep the same field order,
 * and the outer text nests the inner one.
 */
#include "toolbox/calibration/ICRCalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsLegacyText.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>

namespace KORU::QOR
{

using namespace ConstantsEquality;
using namespace ConstantsText;

std::unique_ptr<CCalibrationConstants> CICRCalibrationConstants::Clone() const
{
    return std::make_unique<CICRCalibrationConstants>(*this);
}

uint32_t CICRCalibrationConstants::CheckConstants() const
{
    return CCalibrationConstants::CheckConstants() == CalibrationStatus::kSuccess
               ? CalibrationStatus::kSuccess
               : CalibrationStatus::kInvalidConstants;
}

bool CICRCalibrationConstants::operator==(const CICRCalibrationConstants& other) const
{
    return BaseEquals(other) && Same(A, other.A) && Same(B, other.B) && Same(C, other.C) &&
           Same(lowFrequency, other.lowFrequency) && Same(bandwidth, other.bandwidth) &&
           rootFlag == other.rootFlag && pointCount == other.pointCount &&
           lowFrequencyMode == other.lowFrequencyMode;
}

std::ostream& CICRCalibrationConstants::WriteText(std::ostream& os, const CICRCalibrationConstants& cc)
{
    os << "V3.0CICRCalibrationConstants ";
    // The precision stays on the stream after the return, so doubles written later use it too
    // until something changes it.
    os.precision(kScalarPrecision);
    // The last field also ends with a space, so that whatever follows, such as the flag the
    // space-charge text writes next, starts a new word.
    os << cc.A << " " << cc.B << " " << cc.C << " " << (cc.rootFlag ? 1 : 0) << " " << cc.pointCount << " "
       << cc.option << " " << cc.lowFrequencyMode << " " << cc.lowFrequency << " " << cc.bandwidth << " ";
    return os;
}

std::istream& CICRCalibrationConstants::ReadText(std::istream& is, CICRCalibrationConstants& cc)
{
    const int version = TagVersion(ReadWord(is), "ICRCalibrationConstants", 3);
    if (version == 0)
    {
        ThrowIncomplete();
    }
    // The chain stops at the first read that returns false; cc is filled in place, so the fields
    // after that point keep their previous values.
    ReadField(is, cc.A) && ReadField(is, cc.B) && ReadField(is, cc.C) && ReadFlag(is, cc.rootFlag) &&
        ReadField(is, cc.pointCount) && ReadField(is, cc.option) && ReadField(is, cc.lowFrequencyMode) &&
        ReadField(is, cc.lowFrequency) && ReadField(is, cc.bandwidth);
    FinishVersionedText(is, version);
    return is;
}

std::unique_ptr<CCalibrationConstants> CICRSpaceChargeCorrectionCalibrationConstants::Clone() const
{
    return std::make_unique<CICRSpaceChargeCorrectionCalibrationConstants>(*this);
}

uint32_t CICRSpaceChargeCorrectionCalibrationConstants::CheckConstants() const
{
    // Without the icrSet test a default-built object would be judged on embedded coefficients that
    // are still 0.0, since the inner class adds no check of its own.
    if (CCalibrationConstants::CheckConstants() != 1 || !icrSet)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    return icrConstants.CheckConstants();
}

bool CICRSpaceChargeCorrectionCalibrationConstants::operator==(
    const CICRSpaceChargeCorrectionCalibrationConstants& other) const
{
    return BaseEquals(other) && SameVector(correction, other.correction) &&
           SameVector(spaceChargeCoefficients, other.spaceChargeCoefficients) &&
           Same(spaceChargeValue, other.spaceChargeValue) &&
           Same(spaceChargeReference, other.spaceChargeReference) && Same(effectiveA, other.effectiveA) &&
           Same(effectiveB, other.effectiveB) && Same(effectiveC, other.effectiveC) &&
           icrConstants == other.icrConstants && icrSet == other.icrSet;
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetICRConstants(const CICRCalibrationConstants& icr)
{
    icrConstants = icr;
    icrSet = true;
    UpdateEffectiveConstants();
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetICRConstantsAndSpaceCharge(
    const CICRCalibrationConstants& icr, double value)
{
    // This call already updates the effective coefficients, still with the previous space-charge
    // value. The next call computes them afresh, so the intermediate result leaves no trace.
    SetICRConstants(icr);
    SetSpaceChargeValue(value);
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetSpaceChargeValue(double value)
{
    spaceChargeValue = value;
    spaceChargeSet = true;
    UpdateEffectiveConstants();
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetSpaceChargeReference(double value)
{
    spaceChargeReference = value;
    UpdateEffectiveConstants();
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetSpaceChargeCoefficients(
    const std::vector<double>& coefficients)
{
    spaceChargeCoefficients = coefficients;
    UpdateEffectiveConstants();
}

void CICRSpaceChargeCorrectionCalibrationConstants::SetCorrection(const std::vector<double>& values)
{
    correction = values;
    UpdateEffectiveConstants();
}

bool CICRSpaceChargeCorrectionCalibrationConstants::GetICRConstants(CICRCalibrationConstants& icr) const
{
    if (icrSet)
    {
        icr = icrConstants;
    }
    return icrSet;
}

bool CICRSpaceChargeCorrectionCalibrationConstants::GetSpaceChargeValue(double& value) const
{
    if (spaceChargeSet)
    {
        value = spaceChargeValue;
    }
    return spaceChargeSet;
}

bool CICRSpaceChargeCorrectionCalibrationConstants::GetICRConstantsAndSpaceCharge(
    CICRCalibrationConstants& icr, double& value) const
{
    // Both getters run before the results are combined, so a value that is set reaches the caller
    // even when the other one is missing and the method returns false.
    const bool haveIcr = GetICRConstants(icr);
    const bool haveValue = GetSpaceChargeValue(value);
    return haveIcr && haveValue;
}

// Works in stages: copy A, B and C, add the K terms scaled by the relative space charge r, then
// apply T to that result. For example, model 14 with B = 10, K[0] = 5, a value of 1.2e6 and a
// reference of 1e6 gives r = 0.2 and an effective B of 11.
void CICRSpaceChargeCorrectionCalibrationConstants::UpdateEffectiveConstants()
{
    const int32_t model = icrConstants.option;
    const double a = icrConstants.A;
    const double b = icrConstants.B;
    const double c = icrConstants.C;
    effectiveA = a;
    effectiveB = b;
    effectiveC = c;

    const std::vector<double>& k = spaceChargeCoefficients;
    // The switch below reads k[0] without testing the size, so an empty K has to leave here, with
    // the effective coefficients equal to A, B and C.
    if (k.empty())
    {
        return;
    }

    // Relative space charge. A zero reference gives no usable ratio, so the
    // space-charge term is left out rather than filled with inf or NaN.
    bool haveRatio = true;
    // While no value has been set r stays 0, so the K[0] and K[1] terms add nothing.
    double r = 0.0;
    if (spaceChargeSet)
    {
        if (spaceChargeReference != 0.0)
        {
            r = (spaceChargeValue - spaceChargeReference) / spaceChargeReference;
        }
        else
        {
            haveRatio = false;
        }
    }

    if (haveRatio)
    {
        switch (model)
        {
        case 13:
        case 16:
        case 23:
        case 26:
            effectiveA = a + r * k[0];
            break;
        case 14:
        case 15:
        case 24:
            effectiveB = b + r * k[0];
            break;
        case 25:
        case 35:
            effectiveB = b + r * k[0];
            // K[1] is optional: with a single coefficient only B moves.
            if (k.size() > 1)
            {
                effectiveC = c + r * k[1];
            }
            break;
        case 33:
            // With K[0] = 5, K[2] = 0.01 and r = 0.2 this model adds 1.0 and then 0.05 to A; K[1]
            // plays no part.
            effectiveA = a + r * k[0];
            // The inverse term needs a third coefficient and a non-zero ratio.
            if (k.size() > 2 && r != 0.0)
            {
                effectiveA += k[2] / r;
            }
            break;
        default:
            break;
        }
    }

    if (correction.size() < 2)
    {
        return;
    }
    // Rounded in double so that a NaN or huge kind selects nothing.
    const double kind = std::trunc(correction[0] + 0.5);
    const double value = correction[1];
    // The value is in ppm: 3 gives a factor of 1.000003.
    const double g = value / 1e6 + 1.0;
    // A correction[0] from 0.5 to just below 1.5 counts as kind 1, and from 1.5 to just below 2.5
    // as kind 2.
    if (kind == 1.0)
    {
        switch (model)
        {
        case 4:
            effectiveB -= value;
            break;
        case 5:
        case 15:
        case 25:
            // With A practically zero the mass is C / (B + f), otherwise B is added to the
            // quadratic in 1/m, so B enters with opposite signs. The shift changes sign with it,
            // so that a given mass belongs to a frequency higher by value in either form.
            effectiveB = std::fabs(effectiveA) < 1e-32 ? effectiveB - value : effectiveB + value;
            break;
        default:
            break;
        }
    }
    else if (kind == 2.0)
    {
        switch (model)
        {
        case 3:
        case 6:
        case 13:
        case 16:
            // The mass is B + C / f + A / f^2 in these models, so all three coefficients must be
            // scaled to scale the mass by g.
            effectiveA *= g;
            effectiveB *= g;
            effectiveC *= g;
            break;
        case 4:
        case 5:
        case 15:
        case 25:
            // B is a frequency offset here and stays unscaled: in model 4 the mass is C / (B + f),
            // so the factor on C alone multiplies it.
            effectiveA *= g;
            effectiveC *= g;
            break;
        default:
            break;
        }
    }
}

std::ostream& CICRSpaceChargeCorrectionCalibrationConstants::WriteText(
    std::ostream& os, const CICRSpaceChargeCorrectionCalibrationConstants& cc)
{
    os << "V2.0CICRSCCCC ";
    os.precision(kScalarPrecision);
    os << (cc.icrSet ? 1 : 0) << " ";
    CICRCalibrationConstants::WriteText(os, cc.icrConstants);
    os << (cc.spaceChargeSet ? 1 : 0) << " " << cc.spaceChargeValue << " " << cc.spaceChargeReference << " ";
    os << cc.spaceChargeCoefficients << cc.correction;
    // The vector forms leave the stream at 16 digits.
    os << cc.effectiveA << " " << cc.effectiveB << " " << cc.effectiveC << " ";
    return os;
}

std::istream&
CICRSpaceChargeCorrectionCalibrationConstants::ReadText(std::istream& is,
                                                        CICRSpaceChargeCorrectionCalibrationConstants& cc)
{
    const int version = TagVersion(ReadWord(is), "ICRSCCCC", 2);
    if (version == 0)
    {
        ThrowIncomplete();
    }
    ReadFlag(is, cc.icrSet);
    CICRCalibrationConstants::ReadText(is, cc.icrConstants);
    ReadFlag(is, cc.spaceChargeSet) && ReadField(is, cc.spaceChargeValue) &&
        ReadField(is, cc.spaceChargeReference);
    is >> cc.spaceChargeCoefficients;
    if (version == 2)
    {
        is >> cc.correction;
    }
    else
    {
        // Clearing keeps the old T of a reused object from mixing with the values just read.
        cc.correction.clear();
    }
    // No setter runs while reading, so these values last until the next setter call replaces them
    // with computed ones.
    ReadField(is, cc.effectiveA) && ReadField(is, cc.effectiveB) && ReadField(is, cc.effectiveC);
    CheckStream(is);
    return is;
}

} // namespace KORU::QOR
