// The constant sequence baseline: the number of segments, the nodes and
// their windows, the remedian with its true median of three, and the edges
// of the sequence.
#include "tests/toolbox/sequences/data/SeqAccessFake.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/processors/ConstBaseLineProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR::TEST
{
namespace
{

// A front over trace arrays: spectrum i at sequence value seq[i], one
// common-axis point per row of `values` (values[p][i]).
CSpectraSeqData Traces(const std::vector<double>& seq, const std::vector<std::vector<double>>& values)
{
    std::vector<double> axis;
    for (size_t p = 0; p < values.size(); ++p)
    {
        axis.push_back(100.0 + static_cast<double>(p));
    }
    return CSpectraSeqData(seq, axis, values, nullptr, nullptr);
}

std::vector<double> Positions(uint32_t m)
{
    std::vector<double> seq;
    for (uint32_t i = 0; i < m; ++i)
    {
        seq.push_back(0.5 * i);
    }
    return seq;
}

struct SRun
{
    uint32_t status = 0;
    std::vector<double> positions;
    std::vector<std::vector<double>> traces;
};

SRun RunBaseLine(CSSPConstBaseLineImp& processor, CSpectraSeqData& input)
{
    SRun run;
    processor.Process(input, &run.status);
    CSpectraSeqData result;
    uint32_t ignored = 0;
    processor.GetResultData(result, &ignored);
    std::vector<double> common;
    result.GetTraces(run.positions, common, run.traces, nullptr, nullptr);
    return run;
}

CSlidingBaseLineParameter WithOption1(double value)
{
    CSlidingBaseLineParameter parameter;
    parameter.SetOption1(value);
    return parameter;
}

TEST(ConstSequenceBaseLine, Option1GivesTheNumberOfSegments)
{
    struct Case
    {
        bool set;
        double option1;
        uint32_t spectra;
        size_t nodes;
    };
    const Case cases[] = {{false, 0.0, 10, 2}, {true, 0.0, 10, 2}, {true, 1.0, 101, 101}, {true, 0.5, 200, 52}};
    for (const Case& c : cases)
    {
        CSSPConstBaseLineImp processor;
        uint32_t status = 0;
        if (c.set)
        {
            processor.SetParameter(WithOption1(c.option1), &status);
            ASSERT_EQ(status, 1u);
        }
        CSpectraSeqData input = Traces(Positions(c.spectra), {std::vector<double>(c.spectra, 1.0)});
        const SRun run = RunBaseLine(processor, input);
        EXPECT_EQ(run.status, 1u);
        EXPECT_EQ(run.positions.size(), c.nodes) << c.option1;
        EXPECT_EQ(run.positions.front(), 0.0);
        EXPECT_EQ(run.positions.back(), 0.5 * (c.spectra - 1));
    }
}

TEST(ConstSequenceBaseLine, TenSpectraInThreeSegmentsHaveNodes0369AndOverlappingWindows)
{
    CFakeSeqAccess access =
        CFakeSeqAccess::Uniform(10, {1.0}, 3, [](uint32_t i, size_t) { return static_cast<double>(i); });
    CSpectraSeqData input(&access, 1);
    CSSPConstBaseLineImp processor;
    uint32_t status = 0;
    processor.SetParameter(WithOption1(0.02), &status);
    access.m_Calls.clear();
    const SRun run = RunBaseLine(processor, input);
    EXPECT_EQ(run.positions, (std::vector<double>{0.0, 3.0, 6.0, 9.0}));
    // The first pass reads every spectrum (0 is still held), then the
    // windows [0, 3), [0, 6), [3, 9) and [6, 9) in node order.
    std::vector<uint32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 0, 1, 2, 3, 4, 5};
    for (uint32_t i = 3; i < 9; ++i)
    {
        expected.push_back(i);
    }
    for (uint32_t i = 6; i < 9; ++i)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(access.Reads("y"), expected);
    // Intensity i: the remedian of [0, 3) is the median 1, of [0, 6) the
    // smaller of the medians 1 and 4, of [3, 9) of 4 and 7, of [6, 9) 7.
    EXPECT_EQ(run.traces, (std::vector<std::vector<double>>{{1.0, 1.0, 4.0, 7.0}}));
}

TEST(ConstSequenceBaseLine, AWindowGivesTheSmallestMedianOfItsTripletsAtTheTop)
{
    struct Case
    {
        std::vector<double> window;
        double expected;
    };
    const Case cases[] = {
        {{6.0}, 6.0},
        {{4.0, 7.0}, 4.0},
        {{3.0, 1.0, 2.0}, 2.0},
        {{0.0, 5.0, 0.0}, 0.0},
        {{1.0, 0.0, 1.0}, 1.0},
        // The median of 5, 1, 9 reaches the top; 0 waits below and is dropped.
        {{5.0, 1.0, 9.0, 0.0}, 5.0},
        {{5.0, 1.0, 9.0, 2.0, 8.0, 3.0}, 3.0},
    };
    for (const Case& c : cases)
    {
        CSpectraSeqData input = Traces(Positions(static_cast<uint32_t>(c.window.size())), {c.window});
        std::vector<double> out;
        CSSPConstBaseLineImp::ComputeWindowBaseLine(input, 0, static_cast<uint32_t>(c.window.size()), out);
        EXPECT_EQ(out, (std::vector<double>{c.expected})) << c.window.size() << " values";
    }
}

TEST(ConstSequenceBaseLine, TheMedianOfThreeIsAlwaysTheMiddleValue)
{
    for (int a = 0; a < 3; ++a)
    {
        for (int b = 0; b < 3; ++b)
        {
            for (int c = 0; c < 3; ++c)
            {
                double sorted[] = {1.0 * a, 1.0 * b, 1.0 * c};
                std::sort(std::begin(sorted), std::end(sorted));
                EXPECT_EQ(CSSPConstBaseLineImp::MedianOfThree(a, b, c), sorted[1]) << a << b << c;
            }
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CSSPConstBaseLineImp::MedianOfThree(nan, 1.0, 2.0), 2.0);
    EXPECT_EQ(CSSPConstBaseLineImp::MedianOfThree(1.0, nan, 0.0), 1.0);
    EXPECT_TRUE(std::isnan(CSSPConstBaseLineImp::MedianOfThree(nan, 1.0, nan)));
}

TEST(ConstSequenceBaseLine, ATransientBetweenEqualSpectraDoesNotReachTheNode)
{
    CSSPConstBaseLineImp processor;
    CSpectraSeqData input = Traces(Positions(4), {{2.0, 50.0, 2.0, 2.0}});
    const SRun run = RunBaseLine(processor, input);
    EXPECT_EQ(run.traces, (std::vector<std::vector<double>>{{2.0, 2.0}}));
}

TEST(ConstSequenceBaseLine, TheLastSpectrumOnlyGivesThePositionOfTheLastNode)
{
    CSSPConstBaseLineImp processor;
    CSpectraSeqData low = Traces(Positions(5), {{3.0, 1.0, 2.0, 5.0, -100.0}});
    CSpectraSeqData high = Traces(Positions(5), {{3.0, 1.0, 2.0, 5.0, 1e9}});
    EXPECT_EQ(RunBaseLine(processor, low).traces, RunBaseLine(processor, high).traces);
}

TEST(ConstSequenceBaseLine, FewerSpectraThanSegmentsShrinkTheSegmentsAndOneSpectrumIsRefused)
{
    CSSPConstBaseLineImp processor;
    uint32_t status = 0;
    processor.SetParameter(WithOption1(1.0), &status);
    CSpectraSeqData five = Traces({1.0, 2.0, 3.0, 4.0, 5.0}, {{1.0, 2.0, 3.0, 4.0, 5.0}});
    const SRun run = RunBaseLine(processor, five);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.positions, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(run.traces, (std::vector<std::vector<double>>{{1.0, 1.0, 2.0, 3.0, 4.0}}));

    // One spectrum is too few; an empty sequence never sets its front up.
    const std::pair<std::vector<double>, uint32_t> refusals[] = {{{7.0}, 3019u}, {{}, 3031u}};
    for (const auto& [seq, expected] : refusals)
    {
        CSpectraSeqData tiny = Traces(seq, {std::vector<double>(seq.size(), 1.0)});
        const SRun refused = RunBaseLine(processor, tiny);
        EXPECT_EQ(refused.status, expected);
        EXPECT_EQ(refused.positions, run.positions) << "the previous result stays";
    }
}

TEST(ConstSequenceBaseLine, AnEmptyCommonAxisGivesNodesWithoutTraces)
{
    CSSPConstBaseLineImp processor;
    CSpectraSeqData input({1.0, 2.0, 3.0}, {}, {}, nullptr, nullptr);
    const SRun run = RunBaseLine(processor, input);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.positions, (std::vector<double>{1.0, 3.0}));
    EXPECT_TRUE(run.traces.empty());
}

} // namespace
} // namespace KORU::QOR::TEST
