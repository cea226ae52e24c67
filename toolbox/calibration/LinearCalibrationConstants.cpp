/*
 * Validates, compares and streams the two constant sets. Each WriteText puts a version tag in
 * front of its space-separated fields, and the matching ReadText turns that tag into a version
 * number, which decides where the option and the legacy blocks are expected. Reading fills the
 * target in place and does not validate it, so CheckConstants is a separate step for the caller.
 */
#include "toolbox/calibration/LinearCalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsLegacyText.h"
#include "toolbox/core/CalibrationCodes.h"

namespace KORU::QOR
{

using namespace ConstantsEquality;
using namespace ConstantsText;

CLinearCalibrationConstants::CLinearCalibrationConstants(double intercept_, double slope_)
    : intercept(intercept_), slope(slope_)
{
}

std::unique_ptr<CCalibrationConstants> CLinearCalibrationConstants::Clone() const
{
    return std::make_unique<CLinearCalibrationConstants>(*this);
}

uint32_t CLinearCalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // A default-constructed object has slope 0.0 and so gives 109 until a slope is set; a falling
    // line such as slope -2.0 gives 109 too.
    return slope >= 1e-12 ? 1u : 109u;
}

bool CLinearCalibrationConstants::operator==(const CLinearCalibrationConstants& other) const
{
    return BaseEquals(other) && Same(intercept, other.intercept) && Same(slope, other.slope);
}

std::ostream& CLinearCalibrationConstants::WriteText(std::ostream& os, const CLinearCalibrationConstants& cc)
{
    os << "V3.0CLinearCalibrationConstants ";
    // The precision stays set on the caller's stream after the call.
    os.precision(kScalarPrecision);
    os << cc.intercept << " " << cc.slope << " " << cc.option << " ";
    return os;
}

std::istream& CLinearCalibrationConstants::ReadText(std::istream& is, CLinearCalibrationConstants& cc)
{
    const int version = TagVersion(ReadWord(is), "LinearCalibrationConstants", 3);
    if (version == 0)
    {
        ThrowIncomplete();
    }
    // The chain stops at the first field that fails. Its result is dropped because the CheckStream
    // call further down reports the failure for versions 2 and 3.
    ReadField(is, cc.intercept) && ReadField(is, cc.slope);
    if (version == 1)
    {
        // The oldest form stores the option after its legacy vectors.
        SkipLegacyBlock(is, 1);
        ReadField(is, cc.option);
        SkipLegacyTail(is);
        return is;
    }
    ReadField(is, cc.option);
    CheckStream(is);
    if (version == 2)
    {
        SkipLegacyBlock(is, 2);
        SkipLegacyTail(is);
        CheckStream(is);
    }
    return is;
}

std::unique_ptr<CCalibrationConstants> CHalberdCalibrationConstants::Clone() const
{
    return std::make_unique<CHalberdCalibrationConstants>(*this);
}

uint32_t CHalberdCalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // Negated tests make NaN fail as well. A startPoint of 0.0 passes, while c0 and c2 may take
    // any value.
    if (!(startPoint >= 0.0) || !(samplingRate >= 1e-12) || !(c1 >= 1e-12))
    {
        return CalibrationStatus::kInvalidConstants;
    }
    return 1;
}

bool CHalberdCalibrationConstants::operator==(const CHalberdCalibrationConstants& other) const
{
    return BaseEquals(other) && Same(c0, other.c0) && Same(c1, other.c1) && Same(c2, other.c2) &&
           Same(startPoint, other.startPoint) && Same(samplingRate, other.samplingRate);
}

std::ostream& CHalberdCalibrationConstants::WriteText(std::ostream& os,
                                                      const CHalberdCalibrationConstants& cc)
{
    os << "V3.0CHalberdCalibrationConstants ";
    os.precision(kScalarPrecision);
    // ReadText expects exactly this order, so a field added or moved here must change there too.
    os << cc.c0 << " " << cc.c1 << " " << cc.c2 << " " << cc.startPoint << " " << cc.samplingRate << " "
       << cc.option << " ";
    return os;
}

std::istream& CHalberdCalibrationConstants::ReadText(std::istream& is, CHalberdCalibrationConstants& cc)
{
    const int version = TagVersion(ReadWord(is), "HalberdCalibrationConstants", 3);
    if (version == 0)
    {
        ThrowIncomplete();
    }
    // Here the option directly follows the five numbers in every version, unlike the linear V1.0
    // text.
    ReadField(is, cc.c0) && ReadField(is, cc.c1) && ReadField(is, cc.c2) && ReadField(is, cc.startPoint) &&
        ReadField(is, cc.samplingRate) && ReadField(is, cc.option);
    FinishVersionedText(is, version);
    return is;
}

} // namespace KORU::QOR
