/*
 * Checks that the HPC tests answer false, and do not throw, when no utilities object can be
 * obtained. The test registers a factory for the utilities class that returns a plain integer
 * object, confirms that the accessor then yields nothing, and classifies a minimal transformator.
 */
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/TransformationUtilities.h"

#include <gtest/gtest.h>

using namespace Koru;

namespace
{

// A transformator that only has to be there.
class CAnyTransformator final : public ZOP::CObjectBase, public WUN::ICalibrationTransformator
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::NewZOPObject<CAnyTransformator>(); }
    void GetText(std::string& text) const override { text = "any"; }
    double GetIndexOffset() const override { return 0.0; }
    void GetFunctionalConstants(ZOP::CZOPPtr<WUN::ICalibrationConstantsFunctional>&) const override {}
    void SetFunctionalConstants(const ZOP::CZOPPtr<WUN::ICalibrationConstantsFunctional>&) override {}
    void GetPhysicalConstants(ZOP::CZOPPtr<WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(ZOP::CZOPPtr<WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 1; }
    void SetIndexOffset(double) override {}
};

} // namespace

// In this program the utilities class makes an object without the
// utilities interface, so that no utilities object exists.
TEST(TransformationUtilitiesWithoutUtilities, HPCTestsAnswerFalse)
{
    // This has to come before the first GetCalibrationUtilities call, so that the lookup meets
    // this factory.
    ZOP::RegisterZOPClass(WUN::CalibrationUtilitiesClassId, "2.1.73.0",
                          [](const ZOP::ZOPArguments&) -> ZOP::CZOPPtr<ZOP::IObject>
                          { return ZOP::MakeInt32(0); });
    EXPECT_FALSE(WUN::Utilities::GetCalibrationUtilities());
    const ZOP::CZOPPtr<WUN::ICalibrationTransformator> t = ZOP::NewZOPObject<CAnyTransformator>();
    EXPECT_FALSE(WUN::Utilities::IsHPC(t));
    EXPECT_FALSE(WUN::Utilities::IsNonexclusivelyHPC(t));
    // CAnyTransformator leaves the functional constants pointer as it was passed in, so there is
    // no quadratic form to find and the answer is false.
    EXPECT_FALSE(WUN::Utilities::IsQuadratic(t));
}
