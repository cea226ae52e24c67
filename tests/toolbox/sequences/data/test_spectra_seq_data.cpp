// The sequence data front: its set-up states and the container it chooses,
// exceptions passing through, the groups of neighbouring spectra with their
// means and axis values, the trace matrix and deep copies.
#include "SeqAccessFake.h"
#include "toolbox/sequences/data/SpectraSeqData.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace KORU::QOR::TEST
{
namespace
{

// n spectra at sequence values 10, 20, ...; spectrum i holds i + 1 at
// both points of the shared axis.
CFakeSeqAccess Ramp(uint32_t n)
{
    CFakeSeqAccess access =
        CFakeSeqAccess::Uniform(n, {1.0, 2.0}, 3, [](uint32_t i, size_t k) { return (i + 1.0) * (static_cast<double>(k) + 1.0); });
    for (uint32_t i = 0; i < n; ++i)
    {
        access.m_Axis[i] = 10.0 * (i + 1);
    }
    return access;
}

TEST(SpectraSeqDataFront, AFrontWithoutAccessAnswersEveryQueryWith3031)
{
    CSpectraSeqData front;
    EXPECT_FALSE(front.IsValid());
    uint32_t count = 7;
    std::vector<double> out = {1.0};
    EXPECT_EQ(front.GetNumberOfSpectra(&count), 3031u);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(front.GetIntensities(0, out), 3031u);
    EXPECT_EQ(front.GetTrace(0, out), 3031u);
    EXPECT_EQ(out, (std::vector<double>{1.0}));
    uint32_t status = 0;
    EXPECT_TRUE(front.GetCommonAxis(&status).empty());
    EXPECT_EQ(status, 3031u);
    EXPECT_FALSE(front.GetTransformator(&status));
    EXPECT_EQ(status, 3031u);
}

TEST(SpectraSeqDataFront, ChoosesTheContainerByTheKindOfTheFirstSpectrum)
{
    struct Case
    {
        uint32_t kind;
        bool oneAxis;
        uint32_t status;
        std::vector<double> axis;
    };
    const Case cases[] = {
        {1, true, 1, {100.0, 100.22, 100.44, 100.66, 100.88, 101.1}},
        {2, false, 1, {100.0, 101.0, 102.0}},
        {3, true, 1, {100.0, 101.0}},
        {3, false, 3032, {}},
        {0, true, 3032, {}},
        {7, true, 3032, {}},
    };
    for (const Case& c : cases)
    {
        CFakeSeqAccess access = CFakeSeqAccess::Uniform(2, {100.0, 101.0}, c.kind, [](uint32_t, size_t) { return 1.0; });
        if (!c.oneAxis)
        {
            access.m_Spectra[1].x = {101.0, 102.0};
        }
        CSpectraSeqData front(&access, 1);
        EXPECT_EQ(front.GetStatus(), c.status) << "kind " << c.kind;
        EXPECT_EQ(front.IsValid(), c.status == 1);
        std::vector<double> axis;
        front.GetCommonAxis(axis);
        ASSERT_EQ(axis.size(), c.axis.size()) << "kind " << c.kind;
        for (size_t k = 0; k < axis.size(); ++k)
        {
            EXPECT_NEAR(axis[k], c.axis[k], 1e-12);
        }
    }
}

TEST(SpectraSeqDataFront, AnAccessThatFailsToInitialiseLeavesTheFrontNotSetUp)
{
    CFakeSeqAccess access = Ramp(3);
    access.m_nAxisStatus = 9;
    CSpectraSeqData front(&access, 1);
    EXPECT_EQ(front.GetStatus(), 3031u);
    EXPECT_FALSE(front.IsValid());
    // Trace arrays that do not fit together never set the front up.
    CSpectraSeqData arrays;
    EXPECT_EQ(arrays.SetTraceArrays({1.0, 2.0}, {100.0}, {{1.0}}, nullptr, nullptr), 3031u);
}

TEST(SpectraSeqDataFront, AnExceptionBelowAForwardingQuerySets3033AndGoesOn)
{
    CFakeSeqAccess access = Ramp(3);
    CSpectraSeqData front(&access, 1);
    ASSERT_EQ(front.GetStatus(), 1u);
    access.m_Throwing.insert(2);
    std::vector<double> y;
    EXPECT_THROW(front.GetIntensities(2, y), std::runtime_error);
    EXPECT_EQ(front.GetStatus(), 3033u);
    EXPECT_EQ(front.GetIntensities(1, y), 1u) << "the front still forwards";
}

TEST(SpectraSeqDataFront, GroupsOfThreeOverTenSpectraShareTheirBoundariesAndEndAtTheLast)
{
    CFakeSeqAccess access = Ramp(10);
    CSpectraSeqData front(&access, 1);
    front.SetGrouping(1, 3);
    uint32_t groups = 0;
    EXPECT_EQ(front.GetNumberOfGroups(&groups), 1u);
    EXPECT_EQ(groups, 4u);
    const std::pair<uint32_t, uint32_t> ranges[] = {{0, 3}, {3, 6}, {6, 9}, {6, 9}};
    for (uint32_t g = 0; g < 4; ++g)
    {
        uint32_t first = 99;
        uint32_t last = 99;
        EXPECT_TRUE(front.GetGroupRange(g, &first, &last));
        EXPECT_EQ(std::make_pair(first, last), ranges[g]) << "group " << g;
        std::vector<double> mean;
        EXPECT_EQ(front.GetGroupIntensities(g, mean), 1u);
        // Spectrum i holds i + 1: the mean of first .. last.
        const double expected = (first + last) / 2.0 + 1.0;
        EXPECT_EQ(mean, (std::vector<double>{expected, 2.0 * expected}));
    }
    EXPECT_FALSE(front.GetGroupRange(4, nullptr, nullptr));
    std::vector<double> out = {5.0};
    EXPECT_EQ(front.GetGroupIntensities(4, out), 3011u);
    EXPECT_EQ(out, (std::vector<double>{5.0}));
    // Axis values span three spectra: x[0], x[2]; x[3], x[5]; x[6], x[8];
    // x[7], x[9].
    std::vector<double> axis;
    EXPECT_EQ(front.GetSeqAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{20.0, 50.0, 80.0, 90.0}));
    EXPECT_EQ(front.GetRawSeqAxis(axis), 1u);
    EXPECT_EQ(axis.size(), 10u);
}

TEST(SpectraSeqDataFront, GroupSizeOneAveragesEachSpectrumWithTheNext)
{
    CFakeSeqAccess access = Ramp(4);
    CSpectraSeqData front(&access, 1);
    front.SetGrouping(1, 1);
    std::vector<double> mean;
    const double expected[] = {1.5, 2.5, 3.5, 3.5};
    for (uint32_t g = 0; g < 4; ++g)
    {
        EXPECT_EQ(front.ReadGroupIntensities(g, mean), 1u);
        EXPECT_EQ(mean[0], expected[g]);
    }
    std::vector<double> axis;
    EXPECT_EQ(front.GetSeqAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{10.0, 20.0, 30.0, 40.0}));
}

TEST(SpectraSeqDataFront, GroupSizesOfZeroAreRefusedAndSizesBeyondTheSequenceCoverAllOfIt)
{
    CFakeSeqAccess access = Ramp(4);
    CSpectraSeqData front(&access, 1);
    front.SetGrouping(1, 0);
    uint32_t count = 77;
    uint32_t first = 77;
    std::vector<double> out = {5.0};
    EXPECT_EQ(front.GetNumberOfGroups(&count), 3011u);
    EXPECT_EQ(count, 77u);
    EXPECT_FALSE(front.GetGroupRange(0, &first, nullptr));
    EXPECT_EQ(first, 77u);
    EXPECT_EQ(front.GetGroupIntensities(0, out), 3011u);
    EXPECT_EQ(front.GetSeqAxis(out), 3011u);
    std::vector<double> sequence;
    std::vector<double> common;
    std::vector<std::vector<double>> traces;
    EXPECT_EQ(front.GetTraces(sequence, common, traces, nullptr, nullptr), 3011u);
    EXPECT_TRUE(sequence.empty());
    EXPECT_TRUE(traces.empty() || traces[0].empty());
    EXPECT_EQ(front.GetStatus(), 1u);

    for (const uint32_t size : {3u, 4u, 1000u})
    {
        front.SetGrouping(1, size);
        uint32_t last = 0;
        EXPECT_TRUE(front.GetGroupRange(0, &first, &last)) << size;
        EXPECT_EQ(std::make_pair(first, last), std::make_pair(0u, 3u)) << size;
        EXPECT_EQ(front.GetGroupIntensities(0, out), 1u);
        EXPECT_EQ(out[0], 2.5);
        EXPECT_EQ(front.GetSeqAxis(out), 1u);
        EXPECT_EQ(out.front(), size >= 4 ? 25.0 : 20.0) << size;
    }

    CFakeSeqAccess one = Ramp(1);
    CSpectraSeqData single(&one, 1);
    single.SetGrouping(1, 1);
    EXPECT_EQ(single.GetGroupIntensities(0, out), 1u);
    EXPECT_EQ(out, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(single.GetSeqAxis(out), 1u);
    EXPECT_EQ(out, (std::vector<double>{10.0}));
}

TEST(SpectraSeqDataFront, AGroupMeanCountsOnlyTheSpectraThatReadAndReturnsTheFirstFailure)
{
    CFakeSeqAccess access = Ramp(6);
    CSpectraSeqData front(&access, 1);
    access.m_Failures[1] = 3011;
    front.SetGrouping(1, 2);
    std::vector<double> mean;
    EXPECT_EQ(front.ReadGroupIntensities(0, mean), 3011u);
    EXPECT_EQ(mean, (std::vector<double>{2.0, 4.0})) << "the mean of spectra 0 and 2";
}

TEST(SpectraSeqDataFront, TheTraceMatrixHoldsOneRowPerAxisPointAndOneValuePerGroup)
{
    CFakeSeqAccess access = Ramp(3);
    CSpectraSeqData front(&access, 1);
    std::vector<double> sequence;
    std::vector<double> common;
    std::vector<std::vector<double>> traces;
    uint32_t mode = 9;
    double tolerance = 0.0;
    EXPECT_EQ(front.GetTraces(sequence, common, traces, &mode, &tolerance), 1u);
    EXPECT_EQ(sequence, (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(common, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(traces, (std::vector<std::vector<double>>{{1.0, 2.0, 3.0}, {2.0, 4.0, 6.0}}));
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(tolerance, 0.22);
    std::vector<double> trace;
    EXPECT_EQ(front.GetTrace(1, trace), 1u);
    EXPECT_EQ(trace, traces[1]);

    front.SetGrouping(1, 1);
    EXPECT_EQ(front.GetTraces(sequence, common, traces, &mode, &tolerance), 1u);
    EXPECT_EQ(traces, (std::vector<std::vector<double>>{{1.5, 2.5, 2.5}, {3.0, 5.0, 5.0}}));
}

TEST(SpectraSeqDataFront, ACopyOfATraceArrayFrontAnswersTheSameAndOutlivesItsSource)
{
    auto source = std::make_unique<CSpectraSeqData>(std::vector<double>{1.0, 2.0, 3.0, 4.0},
                                                    std::vector<double>{100.0, 200.0},
                                                    std::vector<std::vector<double>>{{1.0, 2.0, 3.0, 4.0},
                                                                                     {5.0, 6.0, 7.0, 8.0}},
                                                    nullptr, nullptr);
    source->SetTolerance(0.5);
    for (const uint32_t grouping : {0u, 1u})
    {
        source->SetGrouping(grouping, 1);
        CSpectraSeqData copy(*source);
        std::vector<double> a;
        std::vector<double> b;
        std::vector<std::vector<double>> ta;
        std::vector<std::vector<double>> tb;
        std::vector<double> axisA;
        std::vector<double> axisB;
        uint32_t modeA = 0;
        uint32_t modeB = 0;
        double tolA = 0.0;
        double tolB = 0.0;
        EXPECT_EQ(source->GetTraces(a, axisA, ta, &modeA, &tolA), 1u);
        EXPECT_EQ(copy.GetTraces(b, axisB, tb, &modeB, &tolB), 1u);
        EXPECT_EQ(a, b) << "grouping " << grouping;
        EXPECT_EQ(axisA, axisB);
        EXPECT_EQ(ta, tb);
        EXPECT_EQ(tolB, 0.5);
    }
    CSpectraSeqData assigned;
    source->SetGrouping(0, 1);
    assigned = *source;
    source.reset();
    std::vector<double> y;
    EXPECT_EQ(assigned.ReadGroupIntensities(3, y), 1u) << "the copy outlives its source";
    EXPECT_EQ(y, (std::vector<double>{4.0, 8.0}));
}

TEST(SpectraSeqDataFront, ACopyOverACallersAccessReadsTheSameAccess)
{
    CFakeSeqAccess access = Ramp(3);
    CSpectraSeqData front(&access, 1);
    CRecordingProgress progress;
    front.SetProgressEvent(&progress);
    CSpectraSeqData copy(front);
    std::vector<double> y;
    access.m_Calls.clear();
    EXPECT_EQ(copy.GetIntensities(2, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{3.0, 6.0}));
    EXPECT_EQ(access.Reads("y"), (std::vector<uint32_t>{2}));
    IProgressEvent* held = nullptr;
    EXPECT_TRUE(copy.GetProgressEvent(&held));
    EXPECT_EQ(held, &progress);
}

} // namespace
} // namespace KORU::QOR::TEST
