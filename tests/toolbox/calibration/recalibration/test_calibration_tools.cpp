// The calibration tools: positions, widths and spans moved between two
// calibrations, the refusals (empty transformators, short vectors, failing
// conversions) that leave the caller's values alone, and the comparisons.
#include "ToolsTestSupport.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CalibrationTransformatorPtr;
using KORU::QOR::CCalibrationTools;
using Koru::WUN::Transformation::ToTransformator;
namespace CODES = KORU::QOR::CALIBRATION_TOOLS;

namespace
{

// The calibrators are held as functions, so they are built and their classes registered when the
// test runs, not while the static table below is initialized.
struct PairCase
{
    const char* name;
    std::function<CCalibrator()> source;
    std::function<CCalibrator()> target;
    double mass; // inside both calibrations
};

// Each kind of calibration appears once with differing and once with equal partners; for the equal
// pairs the expected move is no move at all.
const PairCase kPairs[] = {
    {"linear, other intercept and slope", [] { return LinearFacade(100.0, 0.25); },
     [] { return LinearFacade(100.5, 0.5); }, 300.0},
    {"linear, equal", [] { return LinearFacade(100.0, 0.25); }, [] { return LinearFacade(100.0, 0.25); }, 300.0},
    {"TOF, 80 ppm apart", [] { return TOFFacade(); }, [] { return TOFFacade(1.0 + 80e-6); }, 20.0},
    {"TOF, equal", [] { return TOFFacade(); }, [] { return TOFFacade(); }, 20.0},
};

// The target's mass at the source's fractional index of the mass: raw axis
// and index are tied alike in both calibrations of a pair.
double Moved(const CalibrationTransformatorPtr& s, const CalibrationTransformatorPtr& t, double mass)
{
    // For the first pair, mass 300 lies at index (300 - 100) / 0.25 = 800, which the target places
    // at 100.5 + 0.5 x 800 = 500.5.
    return t->DIndexToMass(s->MassToDIndex(mass));
}

} // namespace

TEST(CalibrationTools, TransfersKeepTheIndexOfAPositionThePointsOfAWidthAndScaleSpansByTheirMassSpan)
{
    const CCalibrationTools tools;
    for (const PairCase& c : kPairs)
    {
        SCOPED_TRACE(c.name);
        const CCalibrator source = c.source();
        const CCalibrator target = c.target();
        // The same two calibrations are used in both forms: the single-value calls below take the
        // facades, the vector calls the transformators, and both must agree with one expected
        // value.
        const CalibrationTransformatorPtr s = ToTransformator(source);
        const CalibrationTransformatorPtr t = ToTransformator(target);
        ASSERT_TRUE(s);
        ASSERT_TRUE(t);
        const double m = c.mass;
        const double expected = Moved(s, t, m);

        // The tools write their result over the argument, so each call gets its own copy and m
        // stays the source mass for the later steps.
        double one = m;
        EXPECT_EQ(tools.TransferPosition(one, source, target), CODES::kDone);
        EXPECT_NEAR(one, expected, 1e-9 * m);
        // The masses are not in ascending order, so the checks also show that each result stays at
        // the place of its input.
        std::vector<double> many{m, 1.1 * m, 0.9 * m};
        EXPECT_EQ(tools.TransferPositions(many, s, t), CODES::kDone);
        EXPECT_NEAR(many[0], expected, 1e-9 * m);
        EXPECT_NEAR(many[1], Moved(s, t, 1.1 * m), 1e-9 * m);
        EXPECT_NEAR(many[2], Moved(s, t, 0.9 * m), 1e-9 * m);

        // A width keeps its size in points.
        const double width = 1e-3 * m;
        double w = width;
        EXPECT_EQ(tools.TransferWidth(m, w, source, target), CODES::kDone);
        // The target width is measured at the moved mass, not at m, which matters for TOF, where a
        // point's width in mass changes along the axis. In the first pair, width 0.3 is 1.2 points
        // and becomes 0.6.
        EXPECT_NEAR(t->MassWidthToIndexWidth(expected, w), s->MassWidthToIndexWidth(m, width), 1e-6);
        std::vector<double> widths{width, 7.0}; // the second width has no mass and stays
        // More widths than masses are accepted; the opposite case is refused with kSizeMismatch in
        // a later test.
        EXPECT_EQ(tools.TransferWidths({m}, widths, s, t), CODES::kDone);
        EXPECT_NEAR(widths[0], w, 1e-9 * width);
        EXPECT_EQ(widths[1], 7.0);

        // A span scales with the mass span of its stretch.
        const double a = s->MassToDIndex(m);
        const double b = a + 40.0;
        // Both mass spans are taken between the same two indices. In the first pair 40 points
        // cover 10 in the source and 20 in the target, so the ratio is 2 and an area of 10 becomes
        // 20.
        const double ratio = (t->DIndexToMass(b) - t->DIndexToMass(a)) / (s->DIndexToMass(b) - s->DIndexToMass(a));
        double area = 10.0;
        EXPECT_EQ(tools.TransferSpan(a, b, area, source, target), CODES::kDone);
        EXPECT_NEAR(area, 10.0 * ratio, 1e-9);
        std::vector<double> areas{10.0, 5.0};
        // The second stretch runs from a to a, where the ratio would be 0 / 0, so its value has to
        // come back exactly.
        EXPECT_EQ(tools.TransferSpans({a, a}, {b, a}, areas, s, t), CODES::kDone);
        EXPECT_NEAR(areas[0], 10.0 * ratio, 1e-9);
        EXPECT_EQ(areas[1], 5.0); // a = b: unchanged
    }
}

// The checks allow 1e-10 because a value may pass through both conversions and pick up rounding.
// The position and the width's mass are masses, while the span bounds 100 and 180 are indices.
TEST(CalibrationTools, EqualCalibrationsLeaveEveryValueAsItWas)
{
    const CCalibrationTools tools;
    const CCalibrator tof = TOFFacade();
    double m = 20.0;
    double w = 0.01;
    double area = 3.0;
    EXPECT_EQ(tools.TransferPosition(m, tof, tof), CODES::kDone);
    EXPECT_EQ(tools.TransferWidth(20.0, w, tof, tof), CODES::kDone);
    EXPECT_EQ(tools.TransferSpan(100.0, 180.0, area, tof, tof), CODES::kDone);
    EXPECT_NEAR(m, 20.0, 1e-10);
    EXPECT_NEAR(w, 0.01, 1e-10);
    EXPECT_NEAR(area, 3.0, 1e-10);
}

TEST(CalibrationTools, AnEmptyTransformatorChangesNothingAndGives100InEveryTransfer)
{
    const CCalibrationTools tools;
    const CalibrationTransformatorPtr line = Line(100.0, 0.25);
    const CalibrationTransformatorPtr none;
    const CCalibrator uncalibrated(5);
    const CCalibrator linear = LinearFacade(100.0, 0.25);
    // One side is empty at a time and the other is a working line, so the refusal can only come
    // from the empty side, and both sides must be checked.
    for (const bool emptySource : {true, false})
    {
        SCOPED_TRACE(emptySource ? "empty source" : "empty target");
        const CalibrationTransformatorPtr s = emptySource ? none : line;
        const CalibrationTransformatorPtr t = emptySource ? line : none;
        double m = 200.0;
        double w = 1.0;
        double v = 2.0;
        std::vector<double> masses{200.0, 300.0};
        std::vector<double> widths{1.0, 1.0};
        std::vector<double> values{2.0};
        EXPECT_EQ(tools.TransferPosition(m, s, t), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferWidth(200.0, w, s, t), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferSpan(1.0, 5.0, v, s, t), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferPositions(masses, s, t), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferWidths(masses, widths, s, t), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferSpans({1.0}, {5.0}, values, s, t), CODES::kEmptyTransformator);
        // Compared exactly, since a refused call must not write to its arguments at all, not even
        // a value that differs by rounding.
        EXPECT_EQ(m, 200.0);
        EXPECT_EQ(w, 1.0);
        EXPECT_EQ(v, 2.0);
        EXPECT_EQ(masses, (std::vector<double>{200.0, 300.0}));
        EXPECT_EQ(widths, (std::vector<double>{1.0, 1.0}));
        EXPECT_EQ(values, (std::vector<double>{2.0}));

        // A facade without calibration converts to an empty transformator.
        const CCalibrator& fs = emptySource ? uncalibrated : linear;
        const CCalibrator& ft = emptySource ? linear : uncalibrated;
        // The values are reused from the calls above, which is possible because those refused
        // calls left them unchanged.
        EXPECT_EQ(tools.TransferPosition(m, fs, ft), CODES::kEmptyTransformator);
        EXPECT_EQ(tools.TransferPositions(masses, fs, ft), CODES::kEmptyTransformator);
        EXPECT_EQ(masses, (std::vector<double>{200.0, 300.0}));
    }
}

TEST(CalibrationTools, AFailingConversionGives109AndLeavesTheCallersValues)
{
    const CCalibrationTools tools;
    const auto good = Line(100.0, 0.25);
    const auto bad = Line(100.0, 0.25);
    // The flag makes conversions in both directions throw, so bad can stand on either side. The
    // calls below use it as target for positions and spans and as source for widths.
    bad->m_bThrow = true;
    double m = 200.0;
    double w = 1.0;
    double v = 2.0;
    std::vector<double> masses{200.0, 300.0};
    std::vector<double> widths{1.0, 1.0};
    std::vector<double> values{2.0, 3.0};
    EXPECT_EQ(tools.TransferPosition(m, good, bad), CODES::kExceptionCaught);
    EXPECT_EQ(tools.TransferWidth(200.0, w, bad, good), CODES::kExceptionCaught); // inside the position step
    EXPECT_EQ(tools.TransferSpan(1.0, 5.0, v, good, bad), CODES::kExceptionCaught);
    // The failure must come back as a code, not as an exception: one that escaped the tools would
    // end this test at the call.
    EXPECT_EQ(tools.TransferWidths(masses, widths, bad, good), CODES::kExceptionCaught);
    EXPECT_EQ(tools.TransferSpans({1.0, 2.0}, {5.0, 6.0}, values, good, bad), CODES::kExceptionCaught);
    EXPECT_EQ(m, 200.0);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(v, 2.0);
    EXPECT_EQ(widths, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(values, (std::vector<double>{2.0, 3.0}));

    // The target conversion fails after writing part of its output: the
    // caller's masses are not that partial output.
    const auto halfway = Line(100.0, 0.5);
    // With slope 0.5 a completed move would give 300 and 500, and the output at the moment of
    // failure holds just 300. Both differ from the 200 and 300 expected below, so either one
    // reaching the caller would show.
    halfway->m_bThrowTarget = true;
    EXPECT_EQ(tools.TransferPositions(masses, good, halfway), CODES::kExceptionCaught);
    EXPECT_EQ(masses, (std::vector<double>{200.0, 300.0}));
}

TEST(CalibrationTools, ShorterCompanionVectorsAreRefusedWith3100BeforeAnythingChanges)
{
    const CCalibrationTools tools;
    const auto s = Line(100.0, 0.25);
    const auto t = Line(100.0, 0.5);
    std::vector<double> widths{1.0};
    // Two masses need at least two widths. Had the first pair been processed before the refusal,
    // the width 1.0, which is 4 points, would have become 2.0.
    EXPECT_EQ(tools.TransferWidths({200.0, 300.0}, widths, s, t), CODES::kSizeMismatch);
    EXPECT_EQ(widths, (std::vector<double>{1.0}));
    std::vector<double> values{2.0, 3.0};
    // The number of values sets the length that both bound vectors must reach; the starts and the
    // ends are each made too short in turn, so that both checks are exercised.
    EXPECT_EQ(tools.TransferSpans({1.0}, {5.0, 6.0}, values, s, t), CODES::kSizeMismatch);
    EXPECT_EQ(tools.TransferSpans({1.0, 2.0}, {5.0}, values, s, t), CODES::kSizeMismatch);
    EXPECT_EQ(values, (std::vector<double>{2.0, 3.0}));

    // Empty vectors are done at once.
    std::vector<double> none;
    // Having nothing to transfer counts as success, not as a size mismatch.
    EXPECT_EQ(tools.TransferPositions(none, s, t), CODES::kDone);
    EXPECT_EQ(tools.TransferWidths({}, none, s, t), CODES::kDone);
    EXPECT_TRUE(none.empty());
}

TEST(CalibrationTools, ASpanOverNoSourceMassIsLeftAlone)
{
    const CCalibrationTools tools;
    const auto flat = Line(100.0, 1e-13); // 40 points span 4e-12
    const auto t = Line(100.0, 0.5);
    double v = 2.0;
    // Indices 0 to 5 cover about 5e-13 in the source, which is tiny but not zero, so comparing
    // with exactly zero would not catch it. Scaling by the target's span of 2.5 would multiply the
    // value by about 5e12.
    EXPECT_EQ(tools.TransferSpan(0.0, 5.0, v, flat, t), CODES::kDone);
    EXPECT_EQ(v, 2.0);
    std::vector<double> values{2.0};
    // The vector form keeps the same rule for each span and still reports kDone.
    EXPECT_EQ(tools.TransferSpans({0.0}, {5.0}, values, flat, t), CODES::kDone);
    EXPECT_EQ(values[0], 2.0);
}

TEST(CalibrationTools, ComparisonsAnswerForCalibrationsAndFalseWithoutOne)
{
    const CCalibrationTools tools;
    const CCalibrator a = TOFFacade();
    const CCalibrator same = TOFFacade();
    const CCalibrator other = TOFFacade(1.0 + 80e-6);
    // Holds no calibration constants. It is tried on either side of AreEqual, since each argument
    // needs its own check.
    const CCalibrator none(5);
    EXPECT_TRUE(tools.AreEqual(a, same));
    EXPECT_FALSE(tools.AreEqual(a, other));
    EXPECT_FALSE(tools.AreEqual(none, a));
    EXPECT_FALSE(tools.AreEqual(a, none));

    // The calibrator is taken by value, so Serialize works on a copy and the const calibrators
    // above can be passed in.
    const auto bytes = [](CCalibrator c)
    {
        std::vector<uint8_t> out;
        c.Serialize(out);
        return out;
    };
    // The two byte vectors come from calibrators built separately, so this also requires that
    // equal constants are written as equal bytes.
    EXPECT_TRUE(tools.AreSerializedEqual(bytes(a), bytes(same)));
    EXPECT_FALSE(tools.AreSerializedEqual(bytes(a), bytes(other)));
    EXPECT_FALSE(tools.AreSerializedEqual(bytes(a), bytes(none)));
}
