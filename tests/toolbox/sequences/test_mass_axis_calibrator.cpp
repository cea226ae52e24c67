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
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// How far a handed-back mass may lie from the caller's: 1e-9 relative,
// plus two rounding steps of the caller's axis (half a step the rounding,
// the rest the fit to rounded values).
using MassTolerance = double (*)(double mass);

double FullPrecision(double mass)
{
    return 1e-9 * mass;
}

// An axis printed with six decimals and read back.
void PrintWithSixDecimals(Values& axis)
{
    for (double& m : axis)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", m);
        m = std::strtod(text, nullptr);
    }
}

double SixDecimals(double mass)
{
    return 1e-9 * mass + 2e-6;
}

// An axis kept in single precision, the step of single precision at the
// largest mass of the axes below.
void KeepInSinglePrecision(Values& axis)
{
    for (double& m : axis)
    {
        m = static_cast<double>(static_cast<float>(m));
    }
}

constexpr double kLargestMass = 2000.0;

double SingleStep(double mass)
{
    const float f = static_cast<float>(mass);
    return static_cast<double>(std::nextafter(f, 1e30f)) - static_cast<double>(f);
}

// Two steps of single precision at the mass, or of the largest mass scaled
// by the root of the mass ratio (the time of flight's share of the fit), as
// the factory explains the rounding of such an axis.
double SinglePrecision(double mass)
{
    return 1e-9 * mass +
           2.0 * std::max(SingleStep(mass), std::sqrt(mass / kLargestMass) * SingleStep(kLargestMass));
}

// The facade maps index i to the original axis value i, and the spectrum
// handed back is the original one point for point: the same count, the
// masses within the tolerance, the intensities within 1e-6 of the largest
// plus what the local slope of the original makes of the mass's distance
// from the original point (the grid's interpolation at its own mass).
void ExpectTheSpectrumBackPointForPoint(ICalibSerialization* facade, const Values& original,
                                        const Values& originalY, const Values& axis,
                                        const Values& intensities,
                                        MassTolerance massTolerance = FullPrecision)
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
    const auto slopeAt = [&](size_t i)
    {
        double slope = 0.0;
        if (i > 0)
        {
            slope = std::fabs((originalY[i] - originalY[i - 1]) / (original[i] - original[i - 1]));
        }
        if (i + 1 < original.size())
        {
            slope = std::max(slope,
                             std::fabs((originalY[i + 1] - originalY[i]) / (original[i + 1] - original[i])));
        }
        return slope;
    };
    size_t reported = 0;
    for (size_t i = 0; i < original.size() && reported < 5; ++i)
    {
        const double tolerance = massTolerance(original[i]);
        const double moved = std::fabs(axis[i] - original[i]);
        const bool good = std::fabs(facadeMasses[i] - original[i]) <= tolerance && moved <= tolerance &&
                          std::fabs(intensities[i] - originalY[i]) <= 1e-6 * largest + moved * slopeAt(i);
        if (!good)
        {
            ++reported;
            ADD_FAILURE() << "point " << i << ": axis " << original[i] << ", facade " << facadeMasses[i]
                          << ", handed back " << axis[i] << " with " << intensities[i] << " for "
                          << originalY[i];
        }
    }
}

// Whether two vectors hold the same values, a NaN matching a NaN.
bool SameValues(const Values& a, const Values& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

// Whether every point of the axis still lies above the one before.
bool Ascends(const Values& axis)
{
    return std::adjacent_find(axis.begin(), axis.end(), std::greater_equal<double>()) == axis.end();
}

// Each axis of the table comes back point for point as it is and printed
// with six decimals (where six decimals leave the points apart), each
// within its own rounding; the same axis from high to low is refused, with
// the vectors unchanged.
TEST_F(MassAxisCalibrator, AnExactTimeOfFlightAxisComesBackPointForPoint)
{
    struct Case
    {
        size_t points;
        double low;
        double high;
    };
    const Case cases[] = {
        {2000, 600.0, 1400.0},   {20000, 600.0, 1400.0},  {42000, 600.0, 1400.0},  {45000, 600.0, 1400.0},
        {65536, 600.0, 1400.0},  {200000, 100.0, 1400.0}, {400000, 100.0, 3000.0}, {200000, 0.001, 1400.0},
        {300000, 0.001, 1400.0}, {300000, 400.0, 2000.0}, {2000, 600.0, 605.0},    {1000, 600.0, 602.0},
        {1000, 0.001, 3000.0},   {1000000, 100.0, 100.3},
    };
    struct Rounding
    {
        const char* name;
        void (*round)(Values& axis);
        MassTolerance tolerance;
    };
    const Rounding roundings[] = {
        {"as computed", [](Values&) {}, FullPrecision},
        {"printed with six decimals", PrintWithSixDecimals, SixDecimals},
    };
    for (const Case& c : cases)
    {
        for (const Rounding& r : roundings)
        {
            SCOPED_TRACE(::testing::Message()
                         << c.points << " points from " << c.low << " to " << c.high << ", " << r.name);
            Values axis;
            Values intensities;
            ExactTOFAxis(c.points, c.low, c.high, axis, intensities);
            r.round(axis);
            if (!Ascends(axis))
            {
                continue;
            }
            const Values original = axis;
            const Values originalY = intensities;
            const Facade facade = Create(axis, intensities);
            EXPECT_TRUE(facade);
            if (facade)
            {
                ExpectTheSpectrumBackPointForPoint(facade.get(), original, originalY, axis, intensities,
                                                   r.tolerance);
            }
        }
        SCOPED_TRACE(::testing::Message() << c.points << " points from " << c.high << " down to " << c.low);
        Values axis;
        Values intensities;
        ExactTOFAxis(c.points, c.low, c.high, axis, intensities);
        std::reverse(axis.begin(), axis.end());
        std::reverse(intensities.begin(), intensities.end());
        const Values original = axis;
        const Values originalY = intensities;
        EXPECT_FALSE(Create(axis, intensities));
        EXPECT_EQ(axis, original);
        EXPECT_EQ(intensities, originalY);
    }
}

// An axis kept in single precision (an axis read from 32-bit values) comes
// back within its rounding, from 400 up and from near 0, where the fit
// moves the smallest masses by more than their own steps of single
// precision.
TEST_F(MassAxisCalibrator, AnAxisKeptInSinglePrecisionComesBackWithinItsRounding)
{
    for (const double low : {400.0, 0.001})
    {
        SCOPED_TRACE(::testing::Message() << "from " << low);
        Values axis;
        Values intensities;
        ExactTOFAxis(200000, low, kLargestMass, axis, intensities);
        KeepInSinglePrecision(axis);
        const Values original = axis;
        const Values originalY = intensities;
        const Facade facade = Create(axis, intensities);
        ASSERT_TRUE(facade);
        ExpectTheSpectrumBackPointForPoint(facade.get(), original, originalY, axis, intensities,
                                           SinglePrecision);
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

// Refused, with the vectors unchanged: what gives no fit, no grid step or a
// grid whose masses are not the caller's. An interior 0 or NaN drops out and
// leaves a gap, which no TOF calibration follows.
TEST_F(MassAxisCalibrator, WithoutAFitAStepOrTheCallersMassesNothingIsMadeAndNothingChanges)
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
    // A step that hands back the masses one point on, on an axis of whole
    // numbers: within the axis's own rounding step of 1, but each mass at
    // its neighbour's point.
    const MassAxisFilterStep onePointOn =
        [](CCalibrator& calibrator, std::vector<double>& x, std::vector<double>& y)
    {
        if (!PutOntoCalibrationGrid(calibrator, x, y))
        {
            return false;
        }
        for (double& m : x)
        {
            m += 1.0;
        }
        return true;
    };
    Values wholeNumbers(50);
    for (size_t i = 0; i < wholeNumbers.size(); ++i)
    {
        wholeNumbers[i] = 600.0 + static_cast<double>(i);
    }
    const auto with = [](Values values, size_t at, double value)
    {
        values[at] = value;
        return values;
    };
    Values gap = tofAxis;
    gap.erase(gap.begin() + 20, gap.begin() + 30);
    const std::vector<Case> cases = {
        {"no positive axis value", {0.0, -1.0}, {1.0, 2.0}, &PutOntoCalibrationGrid},
        {"fewer intensities than axis values", tofAxis, Values(tofY.begin(), tofY.end() - 1),
         &PutOntoCalibrationGrid},
        {"no grid step in the slot", tofAxis, tofY, nullptr},
        {"a failing grid step", tofAxis, tofY, failing},
        {"a grid step that hands back another length", tofAxis, tofY, longer},
        {"a grid step that hands back the masses one point on", wholeNumbers, Values(50, 1.0), onePointOn},
        {"an interior 0", with(tofAxis, 25, 0.0), tofY, &PutOntoCalibrationGrid},
        {"an interior NaN", with(tofAxis, 25, std::nan("")), tofY, &PutOntoCalibrationGrid},
        {"ten points missing", gap, Values(tofY.begin(), tofY.begin() + 40), &PutOntoCalibrationGrid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetMassAxisFilterStep(c.step);
        Values axis = c.axis;
        Values intensities = c.intensities;
        EXPECT_FALSE(Create(axis, intensities));
        EXPECT_TRUE(SameValues(axis, c.axis));
        EXPECT_EQ(intensities, c.intensities);
    }
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
