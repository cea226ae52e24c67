// The calibrator from a mass axis (CalibSerializationFactory::
// CreateFromMassAxis): a TOF facade fitted to the positive axis values and
// the spectrum put onto its index grid through the grid step that the
// sequences library fills.
#include "SequenceTestSupport.h"

#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/MassAxisFilterSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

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

// An exact time-of-flight axis m = (a + b i)^2 from low to high, with a
// smooth intensity pattern on it.
void ExactTOFAxis(size_t n, double low, double high, Values& axis, Values& intensities)
{
    const double a = std::sqrt(low);
    const double b = (std::sqrt(high) - a) / static_cast<double>(n - 1);
    axis.resize(n);
    intensities.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double r = a + b * static_cast<double>(i);
        axis[i] = r * r;
        intensities[i] = 100.0 + 60.0 * std::sin(0.003 * static_cast<double>(i)) +
                         20.0 * std::cos(0.0007 * static_cast<double>(i));
    }
}

// The facade maps index i to the original axis value i within 1e-9
// relative, and the spectrum handed back is the original one point for
// point: the same count, the masses within 1e-9 relative and the
// intensities within 1e-6 of the largest.
void ExpectTheSpectrumBackPointForPoint(ICalibSerialization* facade, const Values& original,
                                        const Values& originalY, const Values& axis, const Values& intensities)
{
    auto* calibrator = dynamic_cast<CCalibrator*>(facade);
    ASSERT_NE(calibrator, nullptr);
    EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
    ASSERT_EQ(axis.size(), original.size());
    ASSERT_EQ(intensities.size(), original.size());
    Values facadeMasses;
    calibrator->LeadingIndicesToMasses(original.size(), facadeMasses);
    ASSERT_EQ(facadeMasses.size(), original.size());
    double largest = 0.0;
    for (const double y : originalY)
    {
        largest = std::max(largest, std::fabs(y));
    }
    size_t reported = 0;
    for (size_t i = 0; i < original.size() && reported < 5; ++i)
    {
        const double tolerance = 1e-9 * original[i];
        const bool good = std::fabs(facadeMasses[i] - original[i]) <= tolerance &&
                          std::fabs(axis[i] - original[i]) <= tolerance &&
                          std::fabs(intensities[i] - originalY[i]) <= 1e-6 * largest;
        if (!good)
        {
            ++reported;
            ADD_FAILURE() << "point " << i << ": axis " << original[i] << ", facade " << facadeMasses[i]
                          << ", handed back " << axis[i] << " with " << intensities[i] << " for "
                          << originalY[i];
        }
    }
}

TEST_F(MassAxisCalibrator, AnExactTimeOfFlightAxisComesBackPointForPoint)
{
    struct Case
    {
        size_t points;
        double low;
        double high;
    };
    const Case cases[] = {
        {2000, 600.0, 1400.0},    {20000, 600.0, 1400.0},   {42000, 600.0, 1400.0},
        {45000, 600.0, 1400.0},   {65536, 600.0, 1400.0},   {200000, 100.0, 1400.0},
        {400000, 100.0, 3000.0},  {200000, 0.001, 1400.0},  {300000, 0.001, 1400.0},
        {2000, 600.0, 605.0},     {1000, 600.0, 602.0},     {1000, 0.001, 3000.0},
        {1000000, 100.0, 100.3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.points << " points from " << c.low << " to " << c.high);
        Values axis;
        Values intensities;
        ExactTOFAxis(c.points, c.low, c.high, axis, intensities);
        const Values original = axis;
        const Values originalY = intensities;
        const Facade facade = Create(axis, intensities);
        EXPECT_TRUE(facade);
        if (facade)
        {
            ExpectTheSpectrumBackPointForPoint(facade.get(), original, originalY, axis, intensities);
        }
    }
}

// An axis with noise in its last digits (a few parts in 1e10, as a text
// export with six decimals has it; the last point among those moved up):
// the fit is no longer exact, the facade still maps each index to its own
// point and the spectrum comes back point for point, without a grid point
// beyond the last one.
TEST_F(MassAxisCalibrator, AnAxisWithNoiseInItsLastDigitsComesBackPointForPoint)
{
    Values axis;
    Values intensities;
    ExactTOFAxis(20000, 600.0, 1400.0, axis, intensities);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-3e-10, 3e-10);
    for (double& m : axis)
    {
        m *= 1.0 + noise(random);
    }
    axis.back() *= 1.0 + 3e-10;
    const Values original = axis;
    const Values originalY = intensities;
    const Facade facade = Create(axis, intensities);
    ASSERT_TRUE(facade);
    ExpectTheSpectrumBackPointForPoint(facade.get(), original, originalY, axis, intensities);
}

// A linear axis m = 600 + 0.01 i is a TOF relation too: with p1 =
// sqrt(1e12 / c1) near 0 the time law t = c0 + p1 sqrt(m) + c2 m is the
// line t = c0 + c2 m (c2 = 100, one index per 0.01), the huge c1 passes
// the constants' rules, and the spectrum comes back point for point.
TEST_F(MassAxisCalibrator, ALinearAxisComesBackPointForPoint)
{
    Values axis(2000);
    Values intensities(2000);
    for (size_t i = 0; i < axis.size(); ++i)
    {
        axis[i] = 600.0 + 0.01 * static_cast<double>(i);
        intensities[i] = 100.0 + 60.0 * std::sin(0.003 * static_cast<double>(i));
    }
    const Values original = axis;
    const Values originalY = intensities;
    const Facade facade = Create(axis, intensities);
    ASSERT_TRUE(facade);
    ExpectTheSpectrumBackPointForPoint(facade.get(), original, originalY, axis, intensities);
}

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
    // A step that reports success with a spectrum of another length: not
    // the caller's spectrum on its own axis.
    const MassAxisFilterStep longer = [](CCalibrator&, std::vector<double>& x, std::vector<double>& y)
    {
        x.push_back(x.back() + 1.0);
        y.push_back(0.0);
        return true;
    };
    const std::vector<Case> cases = {
        {"no positive axis value", {0.0, -1.0}, {1.0, 2.0}, &PutOntoCalibrationGrid},
        {"fewer intensities than axis values", tofAxis, Values(tofY.begin(), tofY.end() - 1), &PutOntoCalibrationGrid},
        {"no grid step in the slot", tofAxis, tofY, nullptr},
        {"a failing grid step", tofAxis, tofY, failing},
        {"a grid step that hands back another length", tofAxis, tofY, longer},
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
