// The calibrator from a mass axis in a program without the sequences
// library, which fills the grid step's slot: no calibrator is made and the
// vectors stay as they were, rather than a calibrator whose spectrum was
// never put onto its grid.
#include "tests/support/TofConstants.h"
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/MassAxisFilterSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace KORU::QOR;

TEST(MassAxisCalibratorWithoutSequences, AnEmptyGridStepSlotMakesNoCalibratorAndChangesNothing)
{
    ASSERT_EQ(GetMassAxisFilterStep(), nullptr) << "a library filled the slot after all";
    CCalibrator tof(KORU::TEST::TofCalibrationConstants(1000.0, 0.5));
    std::vector<double> axis(200);
    std::vector<double> intensities(200);
    for (size_t i = 0; i < axis.size(); ++i)
    {
        axis[i] = tof.IndexToMass(static_cast<uint32_t>(i + 4000));
        intensities[i] = 10.0 + 5.0 * std::sin(0.05 * static_cast<double>(i));
    }
    const std::vector<double> originalAxis = axis;
    const std::vector<double> originalIntensities = intensities;
    CalibSerializationFactory factory;
    EXPECT_EQ(factory.CreateFromMassAxis(axis, intensities), nullptr);
    EXPECT_EQ(axis, originalAxis);
    EXPECT_EQ(intensities, originalIntensities);

    // The same axis with a step in the slot gives a calibrator: the empty
    // slot alone stopped it.
    SetMassAxisFilterStep([](CCalibrator&, std::vector<double>&, std::vector<double>&) { return true; });
    ICalibSerialization* made = factory.CreateFromMassAxis(axis, intensities);
    EXPECT_NE(made, nullptr);
    factory.Destroy(made);
    SetMassAxisFilterStep(nullptr);
}

} // namespace
