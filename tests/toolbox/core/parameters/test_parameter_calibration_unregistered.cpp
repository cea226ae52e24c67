// Without the calibration-interface library's classes the facade cannot be
// converted: the object model raises its own exception type, which the
// setters must catch like a standard one.
#include "tests/toolbox/calibration/CalibratorTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FinderParameter.h"

#include <gtest/gtest.h>

#include <string>

using namespace KORU::QOR;

TEST(ParameterCalibrationWithoutConversion, SetCalibratorGivesFalseAndReportsTheFailure)
{
    const CCalibrator tof = CalibratorTest::CalibratedFacade();

    CSlidingBaseLineParameter filter;
    CStandardFinderParameter finder;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(filter.SetCalibrator(tof));
    EXPECT_FALSE(finder.SetCalibrator(tof));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(err.empty());
    TransformatorPtr t;
    EXPECT_FALSE(filter.GetCalibrationTransformator(t));
    EXPECT_FALSE(finder.GetCalibrationTransformator(t));
}
