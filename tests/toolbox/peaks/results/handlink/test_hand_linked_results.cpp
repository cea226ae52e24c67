// A program that links the peak-results archive by hand, without the
// object that fills the calibrator's result-recalibration slot as the
// library loads: a whole-result recalibration then reports that it did
// nothing, and the result keeps its masses.

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ResultRecalibrationSource.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <gtest/gtest.h>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

CTOFCalibrationConstants Constants(double c1)
{
    CTOFCalibrationConstants cc;
    cc.delay = 1000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 50.0;
    cc.c1 = c1;
    cc.c2 = 1e-3;
    return cc;
}

TEST(HandLinkedResults, RecalibratingAWholeResultWithTheSlotEmptyIsRefused)
{
    ASSERT_EQ(GetResultRecalibrationRoutine(), nullptr) << "the load-time object was linked after all";

    // A facade whose current constants move every mass.
    CCalibrator calibrator(Constants(1e6));
    calibrator.SaveCalibConstants();
    calibrator.SetCalibConstants(Constants(1e6 * 1.00008));
    ASSERT_EQ(calibrator.GetCalibrationError(), 1u);
    double moved = 800.0;
    ASSERT_EQ(calibrator.RecalibrateMass(moved), 1u);
    ASSERT_NE(moved, 800.0);

    CPeakFinderResult list;
    tagPeakFinderResult record;
    record.SetMass(800.0);
    list.AppendPeak(record);
    EXPECT_EQ(calibrator.RecalibrateMasses(list), CalibrationStatus::kNotSupported);
    EXPECT_EQ(list.GetMass(0), 800.0);
}

} // namespace
} // namespace KORU::TEST::PEAKS
