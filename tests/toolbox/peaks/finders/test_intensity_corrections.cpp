// The intensity-dependent corrections of positions and intensities.

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/peaks/finders/IntensityCorrections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Checks corrections that depend on the intensity per scan, driven by coefficient sets that Record
// builds. A position x moves down by c0 + c1 ln(I / scans) ppm of x + k, where the offset k is
// numerator / divisor and comes from the arguments, the record or a time-of-flight transformator.
// The intensity factors use the coefficient c3 instead. A refused position correction leaves the
// positions as they were, while refused factors empty their output.
tagIntensityCorrection Record(uint32_t scans, std::vector<double> coefficients, double divisor = 0.0,
                              double numerator = 0.0)
{
    tagIntensityCorrection record;
    record.scanCount = scans;
    record.coefficients = std::move(coefficients);
    record.offsetDivisor = divisor;
    record.offsetNumerator = numerator;
    return record;
}

// divisor and numerator are passed as arguments; the offset inside record stays at 0 / 0 in these
// cases. Where status is not 1, expected repeats positions.
struct ShiftCase
{
    const char* what;
    tagIntensityCorrection record;
    double divisor;
    double numerator;
    std::vector<double> intensities;
    std::vector<double> positions;
    uint32_t status;
    std::vector<double> expected;
};

// With 10 scans and c2 = 100 an intensity must exceed 1000 to move its position; a record of two
// coefficients has no such limit. Surplus intensities are ignored, but a missing one refuses the
// whole call, even for positions that have theirs.
TEST(PositionCorrection, ShiftsGrowWithTheLogarithmOfThePerScanIntensity)
{
    const double e = std::exp(1.0);
    // ln(1001 / 10) is about 4.606, so 1000 goes to 999.995394. With k = 100 / 2 = 50 the shift is
    // taken of 1050 and gives 999.995164.
    const double d1001 = std::log(100.1) * 1e-6;
    const ShiftCase cases[] = {
        {"one ppm per logarithm unit at intensity e",
         Record(1, {0.0, 1.0}),
         1.0,
         0.0,
         {e},
         {1000.0},
         1,
         {999.999}},
        {"intensity 1: ln 1 = 0", Record(1, {0.0, 1.0}), 1.0, 0.0, {1.0}, {1000.0}, 1, {1000.0}},
        {"not above scans times c2",
         Record(10, {0.0, 1.0, 100.0}),
         1.0,
         0.0,
         {1000.0},
         {1000.0},
         1,
         {1000.0}},
        {"just above scans times c2",
         Record(10, {0.0, 1.0, 100.0}),
         1.0,
         0.0,
         {1001.0},
         {1000.0},
         1,
         {1000.0 - 1000.0 * d1001}},
        {"relative to the point -k",
         Record(10, {0.0, 1.0, 100.0}),
         2.0,
         100.0,
         {1001.0},
         {1000.0},
         1,
         {1000.0 - 1050.0 * d1001}},
        {"a constant shift c0",
         Record(1, {2.0, 0.0}),
         1.0,
         0.0,
         {5.0, 7.0},
         {500.0, 700.0},
         1,
         {500.0 - 500.0 * 2e-6, 700.0 - 700.0 * 2e-6}},
        {"more intensities than positions",
         Record(1, {0.0, 1.0}),
         1.0,
         0.0,
         {e, 9.0},
         {1000.0},
         1,
         {999.999}},
        {"no positions", Record(1, {0.0, 1.0}), 1.0, 0.0, {}, {}, 1, {}},
        {"one coefficient", Record(1, {1.0}), 1.0, 0.0, {e}, {1000.0}, kCorrectionRecordUnusable, {1000.0}},
        {"no scans", Record(0, {0.0, 1.0}), 1.0, 0.0, {e}, {1000.0}, kCorrectionRecordUnusable, {1000.0}},
        {"fewer intensities than positions",
         Record(1, {0.0, 1.0}),
         1.0,
         0.0,
         {e},
         {1000.0, 2000.0},
         kCorrectionRecordUnusable,
         {1000.0, 2000.0}},
        {"no intensities",
         Record(1, {0.0, 1.0}),
         1.0,
         0.0,
         {},
         {1000.0},
         kCorrectionRecordUnusable,
         {1000.0}},
        {"an offset divisor of 0",
         Record(1, {0.0, 1.0}),
         0.0,
         5.0,
         {e},
         {1000.0},
         kCorrectionNoOffset,
         {1000.0}},
        {"an offset of 0 / 0", Record(1, {0.0, 1.0}), 0.0, 0.0, {e}, {1000.0}, kCorrectionNoOffset, {1000.0}},
    };
    for (const ShiftCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> positions = c.positions;
        EXPECT_EQ(CorrectPositionsByIntensity(c.record, c.divisor, c.numerator, c.intensities, positions),
                  c.status);
        ASSERT_EQ(positions.size(), c.expected.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            EXPECT_NEAR(positions[i], c.expected[i], 1e-9);
        }
    }
}

// A record with a divisor other than 0 uses its own offset; with 0, the default of Record, the
// transformator has to supply it.
TEST(PositionCorrection, TheOffsetComesFromTheRecordOrElseFromTheTimeOfFlightWindow)
{
    const double e = std::exp(1.0);
    // delay 1000, time base 0.5: k = 2000.
    const TransformatorDoublePtr tof =
        Koru::ZOP::NewZOPObject<CTOFTransformatorDouble>(1000.0, 0.5, 0.0, 1.0);
    const TransformatorDoublePtr linear = Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(0.0, 1.0);
    const TransformatorDoublePtr stopped =
        Koru::ZOP::NewZOPObject<CTOFTransformatorDouble>(1000.0, 0.0, 0.0, 1.0);

    std::vector<double> positions{1000.0};
    EXPECT_EQ(CorrectPositionsByIntensity(Record(1, {0.0, 1.0}), tof, {e}, positions), 1u);
    EXPECT_NEAR(positions[0], 1000.0 - 3000.0 * 1e-6, 1e-9);

    positions = {1000.0};
    // 400 / 4 = 100 wins over the 2000 of the same transformator: 1 ppm of 1100 gives 999.9989,
    // where the call above gave 999.997.
    EXPECT_EQ(CorrectPositionsByIntensity(Record(1, {0.0, 1.0}, 4.0, 400.0), tof, {e}, positions), 1u);
    EXPECT_NEAR(positions[0], 1000.0 - 1100.0 * 1e-6, 1e-9) << "the record's own offset, 100";

    // k is the delay over the time base, so a time base of 0 yields no offset, just like a missing
    // transformator or one without TOF constants.
    for (const auto& [what, transformator] :
         {std::pair{"no transformator", TransformatorDoublePtr()}, std::pair{"no TOF constants", linear},
          std::pair{"a time base of 0", stopped}})
    {
        SCOPED_TRACE(what);
        positions = {1000.0};
        EXPECT_EQ(CorrectPositionsByIntensity(Record(1, {0.0, 1.0}), transformator, {e}, positions),
                  kCorrectionNoOffset);
        EXPECT_EQ(positions[0], 1000.0);
    }
}

// Divisor 1 and numerator 0 give k = 0, so the null transformator is not needed. The second record
// has no divisor, which leaves no source for k.
TEST(PositionCorrection, OnePositionIsCorrectedAsAVectorOfOne)
{
    const double e = std::exp(1.0);
    double position = 1000.0;
    EXPECT_EQ(
        CorrectPositionByIntensity(Record(1, {0.0, 1.0}, 1.0, 0.0), TransformatorDoublePtr(), e, position),
        1u);
    EXPECT_NEAR(position, 999.999, 1e-9);
    position = 1000.0;
    EXPECT_EQ(CorrectPositionByIntensity(Record(1, {0.0, 1.0}), TransformatorDoublePtr(), e, position),
              kCorrectionNoOffset);
    EXPECT_EQ(position, 1000.0);
}

// The factor is 1 / (1 + c3 u) with u = I / scans; for the second intensity u is 20 / 2 = 10. The
// old content of factors is replaced.
TEST(IntensityFactors, AreTheMeasuredOverTheCorrectedIntensity)
{
    std::vector<double> factors{7.0};
    // Scans 2, c3 = 0.01: u = 50 and 1 / (1 + 0.5).
    EXPECT_EQ(IntensityCorrectionFactors(Record(2, {0.0, 0.0, 0.0, 0.01}), {100.0, 20.0}, factors), 1u);
    ASSERT_EQ(factors.size(), 2u);
    EXPECT_NEAR(factors[0], 1.0 / 1.5, 1e-15);
    EXPECT_NEAR(factors[1], 1.0 / 1.1, 1e-15);

    // c3 = 0: one, within the rounding of I / s * s.
    const std::vector<double> intensities{1.0, 3.0, 7.7, 1e-5, 123456.789, 0.1};
    for (const uint32_t scans : {1u, 3u, 7u, 1000u})
    {
        EXPECT_EQ(IntensityCorrectionFactors(Record(scans, {0.0, 0.0, 0.0, 0.0}), intensities, factors), 1u);
        for (const double f : factors)
        {
            // Dividing by the scans and multiplying back can each round, so 1 is not always met
            // exactly.
            EXPECT_LE(std::fabs(f - 1.0), 2.0 * std::numeric_limits<double>::epsilon()) << scans;
        }
    }

    // A zero intensity gives not a number, a response of zero or below an
    // infinite factor: both are handed on as they are.
    EXPECT_EQ(IntensityCorrectionFactors(Record(1, {0.0, 0.0, 0.0, -0.5}), {0.0, 2.0, 4.0}, factors), 1u);
    EXPECT_TRUE(std::isnan(factors[0]));
    // For intensity 2 the response is 1 - 0.5 * 2 = 0. For 4 it is -1, which must also end as
    // infinity and not as a factor of -1.
    EXPECT_TRUE(std::isinf(factors[1]));
    EXPECT_TRUE(std::isinf(factors[2]));
}

TEST(IntensityFactors, NeedFourCoefficientsAndScans)
{
    std::vector<double> factors{7.0, 8.0};
    EXPECT_EQ(IntensityCorrectionFactors(Record(1, {0.0, 1.0, 2.0}), {5.0, 6.0}, factors),
              kCorrectionRecordUnusable);
    // The old values must be gone after a refusal, so that a caller cannot apply the factors of an
    // earlier call.
    EXPECT_TRUE(factors.empty());
    factors = {7.0};
    EXPECT_EQ(IntensityCorrectionFactors(Record(0, {0.0, 1.0, 2.0, 3.0}), {5.0}, factors),
              kCorrectionRecordUnusable);
    EXPECT_TRUE(factors.empty());
    // Three coefficients still serve the positions.
    std::vector<double> positions{1000.0};
    // c2 = 0 puts the limit at 0, which the intensity e exceeds, so the shift is the full 1 ppm.
    EXPECT_EQ(CorrectPositionsByIntensity(Record(1, {0.0, 1.0, 0.0}), 1.0, 0.0, {std::exp(1.0)}, positions),
              1u);
    EXPECT_NEAR(positions[0], 999.999, 1e-9);
}

} // namespace
} // namespace KORU::TEST::FINDERS
