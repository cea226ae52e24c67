// The hierarchical sequence baseline: the segment target, the feed modes
// (the noise feed against numpy.convolve), the two-node form, sections,
// refused parameters, cancel and progress, and what a run leaves behind.
#include "tests/toolbox/sequences/data/SeqAccessFake.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/processors/HierarchBaseLineProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixtures/high_pass_fixture.inc"

namespace KORU::QOR::TEST
{
namespace
{

// A front over trace arrays at sequence values 0, 1, ...; values[p][i] is
// spectrum i at common-axis point p, and the axis points are `axis`.
CSpectraSeqData Traces(const std::vector<std::vector<double>>& values, std::vector<double> axis = {})
{
    const size_t m = values.empty() ? 0 : values[0].size();
    std::vector<double> seq;
    for (size_t i = 0; i < m; ++i)
    {
        seq.push_back(static_cast<double>(i));
    }
    if (axis.empty())
    {
        for (size_t p = 0; p < values.size(); ++p)
        {
            axis.push_back(100.0 + static_cast<double>(p));
        }
    }
    return CSpectraSeqData(seq, axis, values, nullptr, nullptr);
}

CSpectraSeqData Constant(uint32_t m, double value, const std::vector<double>& axis = {100.0})
{
    return Traces(std::vector<std::vector<double>>(axis.size(), std::vector<double>(m, value)), axis);
}

struct SRun
{
    uint32_t status = 0;
    std::vector<double> positions;
    std::vector<double> axis;
    std::vector<std::vector<double>> traces;
};

SRun Result(CSSPHierarchBaseLineImp& processor)
{
    SRun run;
    CSpectraSeqData result;
    uint32_t ignored = 0;
    processor.GetResultData(result, &ignored);
    result.GetTraces(run.positions, run.axis, run.traces, nullptr, nullptr);
    return run;
}

SRun RunHierarchy(CSSPHierarchBaseLineImp& processor, CSpectraSeqData& input)
{
    uint32_t status = 0;
    processor.Process(input, &status);
    SRun run = Result(processor);
    run.status = status;
    return run;
}

CHierarchBaseLineParameter Parameter(uint32_t mode = 0)
{
    CHierarchBaseLineParameter parameter;
    if (mode > 0)
    {
        parameter.SetSeqMode(mode);
    }
    return parameter;
}

void Use(CSSPHierarchBaseLineImp& processor, const CHierarchBaseLineParameter& parameter)
{
    uint32_t status = 0;
    processor.SetParameter(parameter, &status);
    ASSERT_EQ(status, 1u);
}

TEST(HierarchSequenceBaseLine, TheSegmentTargetFollowsOption1AndTheLengthOfTheSequence)
{
    // Option1 = 1 asks for 100 segments; with 1000 spectra (10 per segment,
    // fewer than 32) the target falls to 1000 / 32 - 1 = 30.25, so 30, and
    // the pyramid ends at 32 nodes; with 5000 spectra it stays 100 (79
    // nodes).
    const std::pair<uint32_t, size_t> cases[] = {{1000, 32}, {5000, 79}};
    for (const auto& [spectra, nodes] : cases)
    {
        CSSPHierarchBaseLineImp processor;
        CHierarchBaseLineParameter parameter;
        parameter.CBaseLineParameter::SetOption1(1.0);
        Use(processor, parameter);
        CSpectraSeqData input = Constant(spectra, 4.0);
        const SRun run = RunHierarchy(processor, input);
        EXPECT_EQ(run.status, 1u);
        EXPECT_EQ(run.positions.size(), nodes) << spectra;
        EXPECT_EQ(run.positions.front(), 0.0);
        EXPECT_EQ(run.positions.back(), spectra - 1.0);
    }
}

TEST(HierarchSequenceBaseLine, FewerSpectraThanTheTargetPlusThreeAreRefusedAndTheResultStays)
{
    CSSPHierarchBaseLineImp processor;
    CSpectraSeqData four = Constant(4, 2.0);
    ASSERT_EQ(RunHierarchy(processor, four).status, 1u);
    CSpectraSeqData three = Constant(3, 9.0);
    const SRun refused = RunHierarchy(processor, three);
    EXPECT_EQ(refused.status, 3019u);
    EXPECT_EQ(refused.positions, (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(refused.traces, (std::vector<std::vector<double>>{{2.0, 2.0}}));
}

TEST(HierarchSequenceBaseLine, ASmallTargetGivesTwoNodesWeightedTowardsTheEnds)
{
    // Four spectra and target 1: the pyramid's top is its first level, so
    // the nodes are the intensities themselves.
    CSSPHierarchBaseLineImp processor;
    CSpectraSeqData input = Traces({{3.0, 6.0, 1.0, 4.0}, {-3.0, 0.0, 3.0, 9.0}});
    const SRun run = RunHierarchy(processor, input);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.positions, (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(run.axis, (std::vector<double>{100.0, 101.0}));
    ASSERT_EQ(run.traces.size(), 2u);
    EXPECT_DOUBLE_EQ(run.traces[0][0], (2.0 * 3.0 + 6.0) / 3.0);
    EXPECT_DOUBLE_EQ(run.traces[0][1], (2.0 * 4.0 + 1.0) / 3.0);
    EXPECT_DOUBLE_EQ(run.traces[1][0], (2.0 * -3.0 + 0.0) / 3.0);
    EXPECT_DOUBLE_EQ(run.traces[1][1], (2.0 * 9.0 + 3.0) / 3.0);
}

TEST(HierarchSequenceBaseLine, AConstantSeriesGivesItsValueInModes0And2AndNoNoiseInMode1)
{
    for (const uint32_t m : {4u, 5u, 6u, 7u, 40u})
    {
        for (const uint32_t mode : {0u, 1u, 2u})
        {
            CSSPHierarchBaseLineImp processor;
            Use(processor, Parameter(mode));
            CSpectraSeqData input = Constant(m, 7.5, {100.0, 200.0});
            const SRun run = RunHierarchy(processor, input);
            EXPECT_EQ(run.status, 1u);
            const double expected = mode == 1 ? 0.0 : 7.5;
            for (const std::vector<double>& trace : run.traces)
            {
                for (const double node : trace)
                {
                    EXPECT_NEAR(node, expected, 1e-12) << m << " spectra, mode " << mode;
                }
            }
        }
    }
}

TEST(HierarchSequenceBaseLine, TheNoiseFeedIsTheSevenTapHighPassOfTheSeriesAsNumpyConvolves)
{
    for (const SHighPassCase& c : kHighPassCases)
    {
        CSpectraSeqData input = Traces(c.series);
        for (const uint32_t mode : {1u, 2u})
        {
            std::vector<std::vector<double>> fed;
            const uint32_t status = CSSPHierarchBaseLineImp::FeedSpectra(
                input, mode, kHighPassWeight, nullptr, nullptr, 0.0, 1.0,
                [&fed](const std::vector<double>& values, uint32_t) { fed.push_back(values); });
            EXPECT_EQ(status, 1u);
            const size_t m = c.series[0].size();
            ASSERT_EQ(fed.size(), m);
            for (size_t p = 0; p < c.series.size(); ++p)
            {
                for (size_t i = 0; i < m; ++i)
                {
                    const double expected = c.noise[p][i] + (mode == 2 ? c.series[p][i] : 0.0);
                    EXPECT_NEAR(fed[i][p], expected, 1e-9) << m << " spectra, point " << p << ", spectrum " << i;
                }
            }
        }
    }
}

TEST(HierarchSequenceBaseLine, SectionCoresCutTheRangeSoThatEveryAxisValueAppearsOnce)
{
    struct Case
    {
        double low;
        double high;
        bool widthSet;
        double width;
        std::vector<double> axis;
    };
    std::vector<double> every100;
    for (double x = 0.0; x <= 2500.0; x += 100.0)
    {
        every100.push_back(x);
    }
    const Case cases[] = {
        // Five sections of 500: 500, 1000, ... lie on core boundaries.
        {0.0, 2500.0, false, 0.0, every100},
        // Two sections of 500: the last one runs to 1009.
        {0.0, 1009.0, true, 500.0, {0.0, 499.0, 500.0, 999.0, 1000.0, 1005.0, 1009.0}},
    };
    for (const Case& c : cases)
    {
        CSSPHierarchBaseLineImp processor;
        CHierarchBaseLineParameter parameter;
        parameter.SetSectionRange(c.low, c.high);
        if (c.widthSet)
        {
            parameter.SetSectionWidth(c.width);
        }
        Use(processor, parameter);
        CSpectraSeqData input = Constant(6, 1.0, c.axis);
        const SRun run = RunHierarchy(processor, input);
        EXPECT_EQ(run.status, 1u);
        EXPECT_EQ(run.axis, c.axis) << c.high;
        EXPECT_EQ(run.traces.size(), c.axis.size());
        EXPECT_EQ(run.positions, (std::vector<double>{0.0, 5.0}));
    }
}

TEST(HierarchSequenceBaseLine, ParametersThatGiveNoSectionOrAnUnknownModeChangeNothing)
{
    struct Case
    {
        const char* what;
        double low;
        double high;
        double width;
        uint32_t mode;
        uint32_t status;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a range narrower than its margins", 0.0, 5.0, 2.0, 0, 3053},
        {"a reversed range", 10.0, 0.0, 1.0, 0, 3053},
        {"a width of 0", 0.0, 2500.0, 0.0, 0, 3053},
        {"a negative width", 0.0, 2500.0, -500.0, 0, 3053},
        {"a range that is not finite", 0.0, nan, 500.0, 0, 3053},
        {"more sections than a count holds", 0.0, 1e300, 1.0, 0, 3053},
        {"mode 3", 0.0, 2500.0, 500.0, 3, 3054},
    };
    for (const Case& c : cases)
    {
        CSSPHierarchBaseLineImp processor;
        CSpectraSeqData earlier = Constant(5, 3.0);
        ASSERT_EQ(RunHierarchy(processor, earlier).status, 1u);
        CHierarchBaseLineParameter parameter = Parameter(c.mode);
        parameter.SetSectionRange(c.low, c.high);
        parameter.SetSectionWidth(c.width);
        Use(processor, parameter);
        CSpectraSeqData input = Constant(8, 1.0);
        const SRun run = RunHierarchy(processor, input);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.positions, (std::vector<double>{0.0, 4.0})) << c.what << ": the earlier result stays";
    }
}

TEST(HierarchSequenceBaseLine, ACancelEndsTheRunWithAnEmptyResultEvenWhenTheRequestGoesOn)
{
    for (const uint32_t mode : {0u, 1u})
    {
        CSSPHierarchBaseLineImp processor;
        CCountingRequest request(10, 1);
        CHierarchBaseLineParameter parameter = Parameter(mode);
        parameter.SetRequest(&request);
        Use(processor, parameter);
        CSpectraSeqData input = Constant(50, 1.0);
        const SRun run = RunHierarchy(processor, input);
        EXPECT_EQ(run.status, 3052u) << mode;
        EXPECT_TRUE(run.positions.empty());
        EXPECT_TRUE(run.axis.empty());
        EXPECT_EQ(request.m_nCalls, 11u) << "the run stops at the refusal";
    }
}

TEST(HierarchSequenceBaseLine, ACancelWhileASectionBuildsItsAxisEndsTheRun)
{
    CFakeSeqAccess access =
        CFakeSeqAccess::Uniform(600, {100.0, 101.0}, 1, [](uint32_t, size_t) { return 1.0; });
    CSpectraSeqData input(&access, 1);
    CCountingRequest request(1, 1);
    CHierarchBaseLineParameter parameter;
    parameter.SetRequest(&request);
    CSSPHierarchBaseLineImp processor;
    Use(processor, parameter);
    const SRun run = RunHierarchy(processor, input);
    EXPECT_EQ(run.status, 3052u);
    EXPECT_TRUE(run.positions.empty());
}

TEST(HierarchSequenceBaseLine, ProgressNeverFallsAcrossSectionsAndTheirAxes)
{
    std::vector<double> x;
    for (double v = 100.0; v <= 1600.0; v += 25.0)
    {
        x.push_back(v);
    }
    CFakeSeqAccess access = CFakeSeqAccess::Uniform(
        1200, x, 1, [](uint32_t i, size_t k) { return 10.0 + static_cast<double>((i * 7 + k) % 5); });
    CSpectraSeqData input(&access, 1);
    input.SetTolerance(5.0);
    CRecordingProgress progress;
    CHierarchBaseLineParameter parameter;
    parameter.SetSectionRange(100.0, 1600.0);
    parameter.SetProgressEvent(&progress);
    CSSPHierarchBaseLineImp processor;
    Use(processor, parameter);
    const SRun run = RunHierarchy(processor, input);
    EXPECT_EQ(run.status, 1u);
    ASSERT_GT(progress.m_Reports.size(), 10u);
    for (size_t k = 1; k < progress.m_Reports.size(); ++k)
    {
        EXPECT_GE(progress.m_Reports[k], progress.m_Reports[k - 1]) << "report " << k;
    }
    EXPECT_LE(progress.m_Reports.back(), 1.0);
    EXPECT_GT(progress.m_Reports.back(), 0.9);
}

TEST(HierarchSequenceBaseLine, ARunGivesTheInputItsRequestBackAndForgetsAnEarlierReceiver)
{
    CSSPHierarchBaseLineImp processor;
    CCountingRequest own(1000000);
    CCountingRequest parameterRequest(1000000);
    auto earlier = std::make_unique<CRecordingProgress>();
    CHierarchBaseLineParameter first;
    first.SetRequest(&parameterRequest);
    first.SetProgressEvent(earlier.get());
    Use(processor, first);
    CSpectraSeqData input = Constant(30, 1.0);
    input.SetRequest(&own);
    ASSERT_EQ(RunHierarchy(processor, input).status, 1u);
    EXPECT_GT(parameterRequest.m_nCalls, 0u);
    IRequest* held = nullptr;
    EXPECT_TRUE(input.GetRequest(&held));
    EXPECT_EQ(held, &own);
    EXPECT_FALSE(earlier->m_Reports.empty());

    // The earlier receiver is gone; a run without one reports to nobody.
    earlier.reset();
    Use(processor, CHierarchBaseLineParameter());
    EXPECT_EQ(RunHierarchy(processor, input).status, 1u);
}

TEST(HierarchSequenceBaseLine, AnExceptionDuringTheRunIsCaughtAndReportedAs3055)
{
    CFakeSeqAccess access =
        CFakeSeqAccess::Uniform(10, {1.0, 2.0}, 3, [](uint32_t i, size_t) { return static_cast<double>(i); });
    CSpectraSeqData input(&access, 1);
    access.m_Throwing.insert(6);
    CSSPHierarchBaseLineImp processor;
    uint32_t status = 0;
    EXPECT_NO_THROW(processor.Process(input, &status));
    EXPECT_EQ(status, 3055u);
}

} // namespace
} // namespace KORU::QOR::TEST
