// The containers behind the sequence data front: the resampled profiles on
// their equidistant axis, the profiles on one shared axis, the line
// clusters, and what the base does for all of them (interpolation along the
// sequence, sampling, the dump files, cancel and progress).
#include "SeqAccessFake.h"
#include "tests/support/ScratchDir.h"
#include "toolbox/sequences/data/LineSeqDataImp.h"
#include "toolbox/sequences/data/ProfileSeqDataImp.h"
#include "toolbox/sequences/data/SpectraSeqData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace KORU::QOR::TEST
{
namespace
{

// A variable container over its own cache of `access`.
template <class Imp> struct SContainer
{
    // The cache is handed the address of `access`, so the access must outlive the container, and a
    // failure that a test plants in it later still reaches the reads. Init(true) runs the
    // constancy check over the spectra before the container is built on the cache.
    explicit SContainer(CFakeSeqAccess& access, double tolerance = 0.22) : cache(&access, nullptr)
    {
        cache.Init(true);
        imp = std::make_unique<Imp>(&cache, 1);
        imp->SetTolerance(tolerance);
    }
    // Declared before `imp`, which is built on its address: members are destroyed in reverse
    // order, so the container goes first and its cache is still there while it does.
    CSpectraSeqAccess cache;
    std::unique_ptr<Imp> imp;
};

// Builds one spectrum per pair of positions and intensities, at the sequence values 0, 1, 2 and so
// on. The calibration stays empty in each of them, so the calibrations agree and a test varies
// just the axes, the intensities and the kind.
CFakeSeqAccess Spectra(uint32_t kind, const std::vector<std::pair<std::vector<double>, std::vector<double>>>& xy)
{
    CFakeSeqAccess access;
    for (size_t i = 0; i < xy.size(); ++i)
    {
        access.m_Axis.push_back(static_cast<double>(i));
        access.m_Spectra.push_back({xy[i].first, xy[i].second, {}, kind});
    }
    return access;
}

// A length mismatch ends this helper before the loop can index past the shorter vector. ASSERT_EQ
// returns from the helper alone, so the calling test carries on after the failure.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "at " << k;
    }
}

// The axis runs from the lowest position of both spectra, 100.0, to the first step at or past the
// highest, 101.0. 1.0 / 0.22 is about 4.5, so five steps are needed: six points, the last at
// 101.1, beyond the input.
TEST(VariableProfileContainer, BuildsAnEquidistantAxisOverAllSpectraWithTheToleranceAsStep)
{
    CFakeSeqAccess access = Spectra(1, {{{100.0, 100.5}, {1.0, 2.0}}, {{100.5, 101.0}, {3.0, 4.0}}});
    SContainer<CVariableProfileSSDImp> c(access);
    std::vector<double> axis;
    EXPECT_EQ(c.imp->GetCommonAxis(axis), 1u);
    ExpectNear(axis, {100.0, 100.22, 100.44, 100.66, 100.88, 101.1});
}

TEST(VariableProfileContainer, EachPointTakesTheLargestIntensityWithinOneStepAboveIt)
{
    // Points: [100, 100.22] holds 5 and 1; [100.22, 100.44] 2; [100.44,
    // 100.66] 7; [100.66, 100.88] nothing, so the next point above (3);
    // [100.88, 101.1] 3 and 4; beyond the last input point its value.
    CFakeSeqAccess access =
        Spectra(1, {{{100.0, 100.1, 100.3, 100.5, 100.9, 101.0}, {1.0, 5.0, 2.0, 7.0, 3.0, 4.0}}});
    SContainer<CVariableProfileSSDImp> c(access);
    std::vector<double> y;
    EXPECT_EQ(c.imp->GetIntensities(0, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{5.0, 2.0, 7.0, 3.0, 4.0, 4.0}));
}

TEST(VariableProfileContainer, WithToleranceZeroEachPointTakesTheFirstInputAtOrAboveIt)
{
    CFakeSeqAccess access = Spectra(1, {{{0.0, 2e-8, 4e-8, 5e-8}, {1.0, 2.0, 3.0, 4.0}}});
    SContainer<CVariableProfileSSDImp> c(access, 0.0);
    std::vector<double> y;
    EXPECT_EQ(c.imp->GetIntensities(0, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{1.0, 2.0, 2.0, 3.0, 3.0, 4.0}));
}

// A span of 1e6 in steps of 1e-3 asks for about 1e9 points, or 8 GB of doubles. The query answers
// 3035 instead, and the overload that returns the axis by value gives an empty vector with the
// same status.
TEST(VariableProfileContainer, AnAxisTooLongToHoldIsRefusedBeforeAllocation)
{
    CFakeSeqAccess access = Spectra(1, {{{0.0, 1e6}, {1.0, 2.0}}});
    SContainer<CVariableProfileSSDImp> c(access, 1e-3);
    std::vector<double> y;
    EXPECT_EQ(c.imp->GetIntensities(0, y), 3035u);
    uint32_t status = 0;
    EXPECT_TRUE(c.imp->GetCommonAxis(&status).empty());
    EXPECT_EQ(status, 3035u);
    // An infinite end makes the point count infinite as well. Converting such a count to an
    // integer is undefined in C++, so the limit has to be tested while the count is still a
    // double.
    CFakeSeqAccess infinite = Spectra(1, {{{0.0, HUGE_VAL}, {1.0, 2.0}}});
    SContainer<CVariableProfileSSDImp> d(infinite, 1.0);
    EXPECT_EQ(d.imp->GetIntensities(0, y), 3035u);
}

// Two refusals with different causes: index 2 lies beyond the two spectra and gives 3015, while
// index 1 exists but its read fails, and the access's own code 7 comes back as 3012. The caller's
// vector keeps its 9.0 in both cases.
TEST(VariableProfileContainer, BadIndexesGiveAStatusAndKeepTheHeldSpectrum)
{
    CFakeSeqAccess access = Spectra(1, {{{100.0, 100.5}, {1.0, 2.0}}, {{100.0, 100.5}, {3.0, 4.0}}});
    SContainer<CVariableProfileSSDImp> c(access);
    // Planted after the container is built, because the constancy check in Init reads both spectra
    // and would already have met the failure there.
    access.m_Failures[1] = 7;
    std::vector<double> first;
    ASSERT_EQ(c.imp->GetIntensities(0, first), 1u);
    std::vector<double> y = {9.0};
    EXPECT_EQ(c.imp->GetIntensities(2, y), 3015u);
    EXPECT_EQ(c.imp->GetIntensities(1, y), 3012u);
    EXPECT_EQ(y, (std::vector<double>{9.0}));
    uint32_t status = 0;
    EXPECT_EQ(c.imp->GetIntensities(0, &status), first) << "a failed load leaves the buffer alone";
    EXPECT_EQ(status, 1u);
}

// With a step equal to the input spacing the axis is 100.0 and 100.5, so point 1 falls on the last
// input position and the trace is 2, 4, 6, one value per spectrum in sequence order. Point 2 is
// one past the end and gives 3018.
TEST(VariableProfileContainer, TheTraceOfAPointHoldsItsIntensityInEverySpectrum)
{
    CFakeSeqAccess access = Spectra(1, {{{100.0, 100.5}, {1.0, 2.0}}, {{100.0, 100.5}, {3.0, 4.0}},
                                        {{100.0, 100.5}, {5.0, 6.0}}});
    SContainer<CVariableProfileSSDImp> c(access, 0.5);
    std::vector<double> trace;
    EXPECT_EQ(c.imp->GetTrace(1, trace), 1u);
    EXPECT_EQ(trace, (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_EQ(c.imp->GetTrace(2, trace), 3018u);
}

TEST(VariableProfileContainer, SamplesTheNearestPointOrANeighbourOfLargerMagnitudeWithinTheTolerance)
{
    // Tolerance 0.5: axis 0, 0.5, ... 3 and the buffer 1, -4, -4, 2, 2, 3, 3.
    CFakeSeqAccess access = Spectra(1, {{{0.0, 1.0, 2.0, 3.0}, {1.0, -4.0, 2.0, 3.0}}});
    SContainer<CVariableProfileSSDImp> c(access, 0.5);
    std::vector<double> buffer;
    ASSERT_EQ(c.imp->GetIntensities(0, buffer), 1u);
    ASSERT_EQ(buffer, (std::vector<double>{1.0, -4.0, -4.0, 2.0, 2.0, 3.0, 3.0}));
    // The sampled value is multiplied by `weight`. With combine 0 it is added to the old content
    // of `out` scaled by `factor`: 10 * 0.5 + 1 * -4 = 1. With combine 1 or 2 the result replaces
    // `out`, and combine 1 also looks at the neighbours within the tolerance.
    struct Case
    {
        std::vector<double> x;
        std::vector<double> out;
        uint32_t combine;
        double weight;
        double factor;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // 1.3 is nearest 1.5 (2), but 1.0 within reach holds -4: the sign stays.
        {{1.3}, {}, 1, 2.0, 1.0, {-8.0}},
        // Any other combine takes the nearest point alone.
        {{1.3}, {}, 2, 2.0, 1.0, {4.0}},
        // Nothing within the tolerance: 0.
        {{10.0}, {}, 1, 1.0, 1.0, {0.0}},
        // Accumulating keeps out's length and touches only its first value.
        {{1.3}, {10.0, 10.0, 10.0}, 0, 1.0, 0.5, {1.0, 10.0, 10.0}},
        {{1.3, 2.0}, {}, 0, 1.0, 1.0, {}},
    };
    for (const Case& k : cases)
    {
        // Each case works on a copy, since SampleAt changes the vector in place and the
        // accumulating case depends on what it held before.
        std::vector<double> out = k.out;
        EXPECT_EQ(c.imp->SampleAt(0, k.x, out, k.combine, k.weight, k.factor), 1u);
        EXPECT_EQ(out, k.expected) << "combine " << k.combine << " at " << k.x[0];
    }
}

// The reports 0.0 and 0.5 belong to spectra 0 and 500 of 1000, so the build stops halfway with
// 3052 and an empty axis. A cancelled build must not pass for a finished one: the next query
// starts again and succeeds.
TEST(VariableProfileContainer, ACancelAt500SpectraStopsTheBuildAndTheNextQueryBuildsAgain)
{
    CFakeSeqAccess access = CFakeSeqAccess::Uniform(1000, {100.0, 101.0}, 1, [](uint32_t, size_t) { return 1.0; });
    CCountingRequest request(1, 1);
    CRecordingProgress progress;
    CSpectraSeqData front;
    front.SetRequest(&request);
    front.SetProgressEvent(&progress);
    ASSERT_EQ(front.SetSpectraSeqAccess(&access, 1), 1u);
    uint32_t status = 0;
    EXPECT_TRUE(front.GetCommonAxis(&status).empty());
    EXPECT_EQ(status, 3052u);
    // Compared before GetNumberOfPoints, because that call builds a second time and may add
    // reports of its own.
    EXPECT_EQ(progress.m_Reports, (std::vector<double>{0.0, 0.5}));
    uint32_t points = 0;
    EXPECT_EQ(front.GetNumberOfPoints(&points), 1u);
    EXPECT_EQ(points, 6u);
    // Four questions to the request fit two builds that ask twice each, at spectra 0 and 500. A
    // cancelled build kept as the result would have left the count at two.
    EXPECT_EQ(request.m_nCalls, 4u);
}

TEST(AllConstProfileContainer, SamplesTheWindowedMaximumOrInterpolatesLinearly)
{
    // The intensities are given per axis point, not per spectrum: each inner vector holds one
    // value because the sequence has a single spectrum, which reads 1, 5, 2, 8, 3 over the
    // positions 0 to 4.
    CSpectraSeqData front({0.0}, {0.0, 1.0, 2.0, 3.0, 4.0}, {{1.0}, {5.0}, {2.0}, {8.0}, {3.0}}, nullptr, nullptr);
    ASSERT_EQ(front.GetStatus(), 1u);
    ASSERT_EQ(front.SetTolerance(1.0), 1u);
    uint32_t windowed = 1;
    front.SetSampling(&windowed, nullptr);
    std::vector<double> out;
    // Windows [x - 1.5, x + 0.5]: 2 sees 1 and 2, 3.4 sees 2 and 3.
    EXPECT_EQ(front.InterpolateAt(0.0, {2.0, 3.4}, out, 1, 1.0, 1.0), 1u);
    EXPECT_EQ(out, (std::vector<double>{5.0, 8.0}));
    uint32_t linear = 0;
    front.SetSampling(&linear, nullptr);
    // Left of the axis the first value holds, so -1 gives 1 * 2 = 2. The position 1.5 lies halfway
    // between 5 and 2, which is 3.5 and with the weight 7. The last point itself gives 3 * 2 = 6.
    EXPECT_EQ(front.InterpolateAt(0.0, {-1.0, 1.5, 4.0}, out, 1, 2.0, 1.0), 1u);
    EXPECT_EQ(out, (std::vector<double>{2.0, 7.0, 6.0}));
}

// The positions of both spectra agree but their calibrations do not, so one shared axis cannot
// stand for both. The refusal sticks to the front: the count, the intensities and the axis each
// answer 3034, and `y` stays empty.
TEST(AllConstProfileContainer, RefusesSpectraOnOneAxisWithoutOneCalibration)
{
    CFakeSeqAccess access = Spectra(3, {{{1.0, 2.0}, {1.0, 2.0}}, {{1.0, 2.0}, {3.0, 4.0}}});
    access.m_Spectra[0].calibration = LinearCalibration(0.0, 1.0);
    access.m_Spectra[1].calibration = LinearCalibration(5.0, 1.0);
    CSpectraSeqData front(&access, 1);
    uint32_t count = 0;
    std::vector<double> y;
    EXPECT_EQ(front.GetNumberOfSpectra(&count), 3034u);
    EXPECT_EQ(front.GetIntensities(0, y), 3034u);
    EXPECT_TRUE(y.empty());
    std::vector<double> axis;
    EXPECT_EQ(front.GetCommonAxis(axis), 3034u);
}

// Halfway weights 1 and 3 equally and gives 2; at 1.25 the result is 0.75 * 1 + 0.25 * 3 = 1.5.
// Positions outside the sequence, 0.5 and 3.5, take the first or the last spectrum instead of
// extrapolating.
TEST(SequenceDataBase, InterpolatesLinearlyBetweenNeighbouringSpectra)
{
    // Each inner vector is the course of one axis point along the sequence, so the spectra are the
    // columns: 1 and 2, then 3 and 6, then 5 and 10.
    CSpectraSeqData front({1.0, 2.0, 3.0}, {10.0, 20.0}, {{1.0, 3.0, 5.0}, {2.0, 6.0, 10.0}}, nullptr, nullptr);
    struct Case
    {
        double position;
        std::vector<double> expected;
    };
    const Case cases[] = {{1.5, {2.0, 4.0}}, {1.25, {1.5, 3.0}}, {2.0, {3.0, 6.0}},
                          {0.5, {1.0, 2.0}}, {3.5, {5.0, 10.0}}};
    for (const Case& c : cases)
    {
        std::vector<double> out;
        EXPECT_EQ(front.InterpolateAt(c.position, {10.0, 20.0}, out, 1, 1.0, 1.0), 1u);
        ExpectNear(out, c.expected);
    }
    std::vector<double> out = {7.0};
    // NaN compares false with every sequence value, so no neighbours can be found for it. It is
    // refused with 3011 before `out` is written.
    EXPECT_EQ(front.InterpolateAt(std::nan(""), {10.0, 20.0}, out, 1, 1.0, 1.0), 3011u);
    EXPECT_EQ(out, (std::vector<double>{7.0}));
}

TEST(SequenceDataBase, DumpsOneFilePerSpectrumNamedByItsSequenceValue)
{
    KORU::TEST::CScratchDir dir("seqdump");
    const double third = 1.0 / 3.0;
    CSpectraSeqData front({12.5, 13.0}, {1.5, 2.25}, {{third, 1.0}, {2.0, 1e-20}}, nullptr, nullptr);
    const std::string name = dir.Str() + "/seq";
    // With a first argument of 1 the call succeeds and yet writes no file for the sequence value
    // 12.5; with 0 it writes. The absence has to be tested first, while the directory is still
    // empty.
    EXPECT_EQ(front.Dump(1, name), 1u);
    EXPECT_FALSE(std::ifstream(name + "12.5.dat").good());
    EXPECT_EQ(front.Dump(0, name), 1u);
    // Sixteen significant digits in %g form keep 1e-20, which a fixed number of decimals would
    // print as zero. Two such numbers take at most 23 characters each, so 80 bytes are ample for
    // the line.
    const auto expected = [](double x, double y) {
        char line[80];
        std::snprintf(line, sizeof line, "%.16g %.16g\n", x, y);
        return std::string(line);
    };
    // A file that cannot be opened reads as an empty string, so a missing dump fails the
    // comparison of contents and needs no check of its own.
    const auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read(name + "12.5.dat"), expected(1.5, third) + expected(2.25, 2.0));
    EXPECT_EQ(read(name + "13.dat"), expected(1.5, 1.0) + expected(2.25, 1e-20));
}

// The line tests use kind 2 where the profile tests use kind 1; everything else is built in the
// same way.
CFakeSeqAccess Lines(const std::vector<std::pair<std::vector<double>, std::vector<double>>>& xy)
{
    return Spectra(2, xy);
}

// A line is compared with the mean of a cluster, not with its nearest member. In the second case
// 100.0 and 100.2 form the mean 100.1; 100.4 is just 0.2 from the last member but 0.3 from the
// mean, more than 0.22, so it opens a new cluster.
TEST(VariableLineContainer, LinesWithinTheToleranceOfAClusterMeanJoinIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::vector<double>, std::vector<double>>> spectra;
        double tolerance;
        std::vector<double> axis;
        std::vector<std::vector<double>> shown;
    };
    const Case cases[] = {
        {"two lines 0.1 apart", {{{100.0}, {5.0}}, {{100.1}, {7.0}}}, 0.22, {100.05}, {{5.0}, {7.0}}},
        {"the third lies 0.3 above the mean",
         {{{100.0}, {1.0}}, {{100.2}, {2.0}}, {{100.4}, {3.0}}},
         0.22,
         {100.1, 100.4},
         {{1.0, 0.0}, {2.0, 0.0}, {0.0, 3.0}}},
        // 1.25 lies 0.25 from both clusters, both last joined in spectrum
        // 0: it joins the upper one, whose mean moves to 1.375.
        {"equidistant from two clusters",
         {{{1.0, 1.5}, {1.0, 2.0}}, {{1.25}, {3.0}}},
         0.3,
         {1.0, 1.375},
         {{1.0, 2.0}, {0.0, 3.0}}},
        {"negative intensities show as 0", {{{5.0, 9.0}, {-2.0, 4.0}}}, 0.22, {5.0, 9.0}, {{0.0, 4.0}}},
        {"two lines of one spectrum in one cluster give their maximum",
         {{{5.0, 5.1}, {2.0, 6.0}}},
         0.22,
         {5.05},
         {{6.0}}},
    };
    for (const Case& c : cases)
    {
        CFakeSeqAccess access = Lines(c.spectra);
        SContainer<CVariableLineSSDImp> container(access, c.tolerance);
        std::vector<double> axis;
        EXPECT_EQ(container.imp->GetCommonAxis(axis), 1u) << c.what;
        // The cluster positions are computed means and need a tolerance, whereas the intensities
        // below are input values or zeros and are compared exactly.
        ExpectNear(axis, c.axis);
        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            std::vector<double> y;
            EXPECT_EQ(container.imp->GetIntensities(static_cast<uint32_t>(i), y), 1u) << c.what;
            EXPECT_EQ(y, c.shown[i]) << c.what << ", spectrum " << i;
        }
    }
}

// Both ends of the range belong to it: 200 and 300 stay, 150 and 350 go. Axis and intensities must
// be filtered alike, or the values would no longer line up with their clusters.
TEST(VariableLineContainer, ARangeKeepsOnlyItsLinesForClustersAndIntensities)
{
    CFakeSeqAccess access = Lines({{{150.0, 200.0, 250.0, 300.0, 350.0}, {1.0, 2.0, 3.0, 4.0, 5.0}}});
    SContainer<CVariableLineSSDImp> ranged(access);
    ranged.imp->SetRange(200.0, 300.0);
    std::vector<double> axis;
    EXPECT_EQ(ranged.imp->GetCommonAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{200.0, 250.0, 300.0}));
    std::vector<double> y;
    EXPECT_EQ(ranged.imp->GetIntensities(0, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{2.0, 3.0, 4.0}));

    SContainer<CVariableLineSSDImp> all(access);
    // The pair -1, -1 stands for no range, so all five lines form clusters.
    all.imp->SetRange(-1.0, -1.0);
    EXPECT_EQ(all.imp->GetCommonAxis(axis), 1u);
    EXPECT_EQ(axis.size(), 5u);
}

// Spectrum 1 has two positions but one intensity. Its positions still count for the clusters,
// which is why 200 is on the axis, but its intensities show as zeros with status 1. A caller
// cannot tell this from a spectrum without lines by the status alone.
TEST(VariableLineContainer, ASpectrumThatDoesNotReadShowsAsZerosAndAnIndexBeyondGives3015)
{
    CFakeSeqAccess access = Lines({{{100.0}, {5.0}}, {{100.0, 200.0}, {6.0}}, {{300.0}, {7.0}}});
    SContainer<CVariableLineSSDImp> c(access);
    std::vector<double> axis;
    EXPECT_EQ(c.imp->GetCommonAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{100.0, 200.0, 300.0})) << "the lines of a spectrum without intensities";
    std::vector<double> y;
    EXPECT_EQ(c.imp->GetIntensities(1, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{0.0, 0.0, 0.0}));
    y = {1.0};
    EXPECT_EQ(c.imp->GetIntensities(3, y), 3015u);
    EXPECT_EQ(y, (std::vector<double>{1.0}));
    std::vector<double> out = {2.0};
    EXPECT_EQ(c.imp->SampleAt(3, {100.0}, out, 1, 1.0, 1.0), 3015u);
    EXPECT_EQ(out, (std::vector<double>{2.0}));
}

// NaN compares false with everything, so neither an ordering nor a distance test can place such a
// line. It gets no cluster, its 9.0 appears nowhere, and the lines on either side of it keep their
// own intensities.
TEST(VariableLineContainer, ALineWithoutPositionShowsNowhere)
{
    CFakeSeqAccess access = Lines({{{100.0, std::nan(""), 200.0}, {5.0, 9.0, 6.0}}});
    SContainer<CVariableLineSSDImp> c(access);
    std::vector<double> y;
    EXPECT_EQ(c.imp->GetIntensities(0, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{5.0, 6.0}));
}

} // namespace
} // namespace KORU::QOR::TEST
