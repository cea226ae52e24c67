// The calibrator from a mass axis (CalibSerializationFactory::
// CreateFromMassAxis): a TOF facade fitted to the positive axis values and
// the spectrum put onto its index grid through the grid step that the
// sequences library fills.
#include "SequenceTestSupport.h"

#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/MassAxisFilterSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace KORU::TEST::SEQUENCES
{
namespace
{

struct FacadeDeleter
{
    void operator()(ICalibSerialization* facade) const { CalibSerializationFactory().Destroy(facade); }
};
using Facade = std::unique_ptr<ICalibSerialization, FacadeDeleter>;

class MassAxisCalibrator : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAll(); }
    void TearDown() override { SetMassAxisFilterStep(&PutOntoCalibrationGrid); }

    static Facade Create(Values& axis, Values& intensities)
    {
        return Facade(CalibSerializationFactory().CreateFromMassAxis(axis, intensities));
    }

    // The masses of indexes 0 .. n - 1 of a TOF calibration and a peak
    // pattern on them.
    static void TOFSpectrum(size_t n, Values& axis, Values& intensities)
    {
        CCalibrator tof(KORU::TEST::WUN::TOFConstants());
        axis.resize(n);
        intensities.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            axis[i] = tof.IndexToMass(static_cast<uint32_t>(i + 4000));
            intensities[i] = 10.0 + 5.0 * std::sin(0.05 * static_cast<double>(i));
        }
    }

    static void ExpectFacadeMapsIndexToAxis(ICalibSerialization* facade, const Values& axis)
    {
        auto* calibrator = dynamic_cast<CCalibrator*>(facade);
        ASSERT_NE(calibrator, nullptr);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
        for (size_t i = 0; i < axis.size(); ++i)
        {
            EXPECT_NEAR(calibrator->IndexToMass(static_cast<uint32_t>(i)), axis[i], 1e-9 * axis[i]) << i;
        }
    }
};

TEST_F(MassAxisCalibrator, AnAxisOfATOFCalibrationGivesAFacadeWhoseIndexIIsAxisI)
{
    Values axis;
    Values intensities;
    TOFSpectrum(300, axis, intensities);
    const Values original = axis;
    const Values originalY = intensities;
    const Facade facade = Create(axis, intensities);
    ASSERT_TRUE(facade);
    ASSERT_EQ(axis.size(), intensities.size());
    EXPECT_NEAR(static_cast<double>(axis.size()), static_cast<double>(original.size()), 1.0);
    ExpectFacadeMapsIndexToAxis(facade.get(), axis);
    // The grid is the fitted calibration's: it follows the original axis,
    // and the intensities follow the original ones on it.
    for (size_t i = 1; i + 1 < axis.size() && i < original.size(); ++i)
    {
        EXPECT_NEAR(axis[i], original[i], 1e-6 * original[i]) << i;
        EXPECT_NEAR(intensities[i], originalY[i], 1e-3) << i;
    }
}

TEST_F(MassAxisCalibrator, ZeroAndNegativeAxisValuesDropOutBeforeTheFit)
{
    Values axis;
    Values intensities;
    TOFSpectrum(200, axis, intensities);
    Values kept(axis.begin() + 3, axis.end());
    axis[0] = 0.0;
    axis[1] = -1.0;
    axis[2] = std::nan("");
    intensities[0] = 1e9;
    const Facade facade = Create(axis, intensities);
    ASSERT_TRUE(facade);
    ExpectFacadeMapsIndexToAxis(facade.get(), axis);
    ASSERT_GE(axis.size(), kept.size() - 1);
    EXPECT_NEAR(axis[0], kept[0], 0.1 * (kept[1] - kept[0])) << "index 0 lies at the first kept value";
    for (const double y : intensities)
    {
        EXPECT_LT(y, 20.0) << "no intensity of a dropped point";
    }
}

TEST_F(MassAxisCalibrator, WithoutAFitTheStepOrTheIntensitiesNothingIsMadeAndNothingChanges)
{
    struct Case
    {
        const char* name;
        Values axis;
        Values intensities;
        MassAxisFilterStep step;
    };
    Values tofAxis;
    Values tofY;
    TOFSpectrum(50, tofAxis, tofY);
    const MassAxisFilterStep failing = [](CCalibrator&, std::vector<double>& x, std::vector<double>& y)
    {
        x.assign(3, 1.0);
        y.clear();
        return false;
    };
    const std::vector<Case> cases = {
        {"no positive axis value", {0.0, -1.0}, {1.0, 2.0}, &PutOntoCalibrationGrid},
        {"fewer intensities than axis values", tofAxis, Values(tofY.begin(), tofY.end() - 1), &PutOntoCalibrationGrid},
        {"no grid step in the slot", tofAxis, tofY, nullptr},
        {"a failing grid step", tofAxis, tofY, failing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetMassAxisFilterStep(c.step);
        Values axis = c.axis;
        Values intensities = c.intensities;
        EXPECT_FALSE(Create(axis, intensities));
        EXPECT_EQ(axis, c.axis);
        EXPECT_EQ(intensities, c.intensities);
    }
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
