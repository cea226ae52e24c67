// The smoothing parameters' setter rules, reset values, segment lists and
// assignment across classes, and the smoothing filters' parameter check.
#include "tests/toolbox/core/parameters/ParameterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// One integer field: set `value` on a fresh parameter, read what is held.
template <class P> std::optional<int32_t> SetAndGet(bool (P::*set)(int32_t), bool (P::*get)(int32_t&) const,
                                                    int32_t value, bool& accepted)
{
    // A new object for each call, so a value read back can only come from this setter; after a
    // refusal the getter returns false and the result is nullopt.
    P p;
    accepted = (p.*set)(value);
    int32_t out = 0;
    return (p.*get)(out) ? std::optional<int32_t>(out) : std::nullopt;
}

// Two kinds of rule are told apart: a refusing setter returns false and leaves the field unset,
// while a raising one returns true and holds the smallest allowed value, as when a Gauss sigma of
// 0 is held as 1. The limits differ by class: 0 cycles are refused by Savitsky-Golay but accepted
// by square and Gauss.
TEST(SmoothingParameters, SettersRefuseOrRaiseTheirValuesByTheirRules)
{
    struct Case
    {
        const char* name;
        // Hides the parameter class behind one signature so that all classes fit in one table. The
        // bool receives the setter's result, the return value is what the getter reads.
        std::function<std::optional<int32_t>(bool&)> run;
        bool accepted;
        std::optional<int32_t> held;
    };
    using SG = CSavitskyGolayParameter;
    using SQ = CSquareParameter;
    using GA = CGaussParameter;
    using DE = CSGDerivativeParameter;
    using AC = CAutoCorrParameter;
    using CH = CChemNoiseParameter;
    using SS = CSlidingSumParameter;
    // An empty pair of braces in the last column is nullopt, meaning that nothing is held.
    const Case cases[] = {
        {"SG width 1 becomes 2", [](bool& a) { return SetAndGet(&SG::SetWidth, &SG::GetWidth, 1, a); }, true, 2},
        {"SG cycles 0 refused", [](bool& a) { return SetAndGet(&SG::SetCycles, &SG::GetCycles, 0, a); }, false, {}},
        {"square cycles -1 refused", [](bool& a) { return SetAndGet(&SQ::SetCycles, &SQ::GetCycles, -1, a); }, false,
         {}},
        {"square cycles 0 accepted", [](bool& a) { return SetAndGet(&SQ::SetCycles, &SQ::GetCycles, 0, a); }, true, 0},
        {"square width 0 becomes 1", [](bool& a) { return SetAndGet(&SQ::SetWidth, &SQ::GetWidth, 0, a); }, true, 1},
        {"gauss sigma 0 becomes 1", [](bool& a) { return SetAndGet(&GA::SetSigma, &GA::GetSigma, 0, a); }, true, 1},
        {"gauss cycles 0 accepted", [](bool& a) { return SetAndGet(&GA::SetCycles, &GA::GetCycles, 0, a); }, true, 0},
        {"derivative width 0 refused", [](bool& a) { return SetAndGet(&DE::SetWidth, &DE::GetWidth, 0, a); }, false,
         {}},
        {"derivative width 1 accepted", [](bool& a) { return SetAndGet(&DE::SetWidth, &DE::GetWidth, 1, a); }, true,
         1},
        {"autocorr width 1 refused", [](bool& a) { return SetAndGet(&AC::SetWidth, &AC::GetWidth, 1, a); }, false,
         {}},
        {"chem history 1 refused",
         [](bool& a) { return SetAndGet(&CH::SetHistoryLength, &CH::GetHistoryLength, 1, a); }, false, {}},
        {"sliding width 1 refused", [](bool& a) { return SetAndGet(&SS::SetWidth, &SS::GetWidth, 1, a); }, false, {}},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so a run that never writes it fails.
        bool accepted = !c.accepted;
        // The run has its own statement because it fills `accepted`, which the next line reads.
        EXPECT_EQ(c.run(accepted), c.held) << c.name;
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }

    CHaarSmoothParameter haar;
    CChemNoiseParameter chem;
    // One value below the range 0 to 1, one above, and NaN, which needs care in a range check
    // because both `v < 0` and `v > 1` are false for it.
    for (double value : {-0.1, 1.5, kNaN})
    {
        EXPECT_FALSE(haar.SetFraction(value)) << value;
        EXPECT_FALSE(chem.SetReduction(value)) << value;
    }
    // A value no accepted fraction can have, so any write by the getter would show. The getter's
    // false also proves that the three refusals above stored nothing.
    double fraction = -1.0;
    EXPECT_FALSE(haar.GetFraction(fraction));
    EXPECT_EQ(fraction, -1.0); // an unset getter leaves the caller's default
    // The upper bound itself belongs to the range.
    EXPECT_TRUE(haar.SetFraction(1.0));
    CAutoCorrParameter autocorr;
    EXPECT_FALSE(autocorr.SetPeakWidth(0.0));
    EXPECT_FALSE(autocorr.SetDynamicRange(-1.0));
}

TEST(SmoothingParameters, ResetKeepsTheHiddenDynamicRangeAndEmptiesTheSegments)
{
    CAutoCorrParameter autocorr;
    double range = 0.0;
    EXPECT_FALSE(autocorr.GetDynamicRange(range));
    // The getter reports the field as unset, yet the stored value is the default of 10. Code that
    // reads the stored value thus gets a usable number without a prior set.
    EXPECT_EQ(autocorr.StoredDynamicRange(), 10.0);
    ASSERT_TRUE(autocorr.SetDynamicRange(3.0));
    // Reset must undo both parts: the 3.0 goes back to 10 and the field counts as unset again.
    autocorr.Reset();
    EXPECT_FALSE(autocorr.GetDynamicRange(range));
    EXPECT_EQ(autocorr.StoredDynamicRange(), 10.0);

    CSlidingSumParameter sums;
    struct Case
    {
        std::vector<uint32_t> starts, widths;
        bool accepted;
    };
    // Starts must begin at 0 and must not fall, though they may repeat, as 5 does; there must be
    // as many widths as starts. The refused rows break one rule each: first start 1, a fall from 5
    // to 3, no widths, no starts. The accepted row has to stay first, since the later rows check
    // that its segments survive.
    const Case cases[] = {{{0, 5, 5, 9}, {2, 3, 4, 5}, true},
                          {{1, 5}, {2, 3}, false},
                          {{0, 5, 3}, {2, 3, 4}, false},
                          {{0, 5}, {}, false},
                          {{}, {2}, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(sums.SetSegments(c.starts, c.widths), c.accepted) << c.starts.size();
        // The accepted segments of the first case stay through every refusal.
        EXPECT_TRUE(sums.HasSegments());
        EXPECT_EQ(sums.GetSegmentStarts(), (std::vector<uint32_t>{0, 5, 5, 9}));
    }
    sums.Reset();
    EXPECT_FALSE(sums.HasSegments());
    EXPECT_TRUE(sums.GetSegmentStarts().empty());
}

TEST(SmoothingParameters, AssignAcrossClassesCopiesOnlyTheRangeAndUnsetFieldsStayUnset)
{
    CGaussParameter gauss;
    ASSERT_TRUE(gauss.SetSigma(3));
    ASSERT_TRUE(gauss.SetRangeStart(100.0));
    CSquareParameter square;
    ASSERT_TRUE(square.SetWidth(4));
    ASSERT_TRUE(square.SetFirstIndex(7));
    // Assign replaces, it does not merge: the width of 4 and the first index of 7 are gone
    // afterwards although gauss has neither set. Only the range start of 100 comes across.
    square.Assign(gauss);
    int32_t width = 0;
    uint64_t first = 0;
    double start = 0.0;
    EXPECT_FALSE(square.GetWidth(width));
    EXPECT_FALSE(square.GetFirstIndex(first));
    EXPECT_TRUE(square.GetRangeStart(start));
    EXPECT_EQ(start, 100.0);

    // Same class: set fields copied, unset ones copied as unset.
    CSquareParameter source;
    ASSERT_TRUE(source.SetCycles(3));
    CSquareParameter target;
    ASSERT_TRUE(target.SetWidth(9));
    // The 9 held by target is lost because source has no width, so a caller cannot use Assign to
    // lay a few set fields over existing ones.
    target.Assign(source);
    int32_t cycles = 0;
    EXPECT_TRUE(target.GetCycles(cycles));
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(target.GetWidth(width));

    CSlidingSumParameter sums;
    ASSERT_TRUE(sums.SetSegments({0, 4}, {2, 3}));
    CSlidingSumParameter copy;
    copy.Assign(sums);
    EXPECT_TRUE(copy.HasSegments());
    EXPECT_EQ(copy.GetSegmentWidths(), (std::vector<uint32_t>{2, 3}));

    CWaveletDenoisingVerbatimParameter wavelet;
    ASSERT_TRUE(wavelet.SetLevels(4));
    // The clone comes back as a base pointer. The cast by reference throws if its dynamic type is
    // wrong, so a clone cut down to the base class would fail the test.
    const std::unique_ptr<CParameter> clone = wavelet.Clone();
    uint32_t levels = 0;
    EXPECT_TRUE(dynamic_cast<const CWaveletDenoisingVerbatimParameter&>(*clone).GetLevels(levels));
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(clone->GetType(), 47u);
}

TEST(SmoothingFilters, AParameterOfAnotherClassIsRefusedAndTheFilterKeepsItsOwn)
{
    RegisterSmoothingFilters();
    CFilter filter(1);
    uint32_t status = 0;
    CSavitskyGolayParameter sg;
    ASSERT_TRUE(sg.SetWidth(2));
    filter.SetParameter(sg, &status);
    EXPECT_EQ(status, 1u);
    CGaussParameter gauss;
    filter.SetParameter(gauss, &status);
    // 1920 is the status for a parameter of the wrong class. The filter stays usable with the one
    // it had.
    EXPECT_EQ(status, 1920u);
    // With m = 2 the window is 2 * 2 + 1 = 5 points, exactly this length, so only y[2] has a full
    // window. The values lie on a straight line, which the fit reproduces, hence 3.0 in the
    // middle.
    std::vector<double> y{1.0, 2.0, 3.0, 4.0, 5.0};
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1u); // still m = 2: five points are enough
    EXPECT_NEAR(y[2], 3.0, 1e-12);
}

TEST(SmoothingParameters, ACalibrationThatCannotBeClonedIsReportedAndLeavesNone)
{
    // Each round uses a new parameter and the other kind of failing transformator; the expected
    // text on stderr tells which clone path failed.
    for (bool objectModel : {false, true})
    {
        CGaussParameter p;
        // Capture has to begin before the setter runs, and it lasts until the text is fetched
        // below.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(p.SetCalibrationTransformator(TEST::MakeFailingCloneTransformator(objectModel)));
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find(objectModel ? "object model clone failed" : "standard clone failed"), std::string::npos)
            << text;
        TransformatorPtr held;
        // The failed setter must not leave a half-made calibration behind: the getter reports that
        // none is held.
        EXPECT_FALSE(p.GetCalibrationTransformator(held));
    }
}
