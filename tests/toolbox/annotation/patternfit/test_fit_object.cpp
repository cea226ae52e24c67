// The isotope-pattern fit object: its window, buffer growth, centroids,
// area, and the sticky status after a failed allocation.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace KORU::TEST::PATTERNFIT;

namespace
{

// Flat data of 1.0 on an axis from 1000.00 to 1009.99 by default. The tests that need a signal
// write it into the fit object's buffers themselves.
std::unique_ptr<CWispWorkspace> PatternWorkspace(const SPattern& pattern, uint32_t points = 1000)
{
    auto w = Workspace(std::vector<double>(points, 1.0), 1000.0, 0.01, 5.0, pattern.mono, 0.07, 500.0);
    w->patterns.push_back(pattern.Input());
    return w;
}

// Fails every allocation once told to.
class CStarvedMrqWisp : public CMrqWisp
{
public:
    // Off at first, so a test builds the object normally and starves it afterwards. C++ would not
    // reach this override from the base constructor anyway.
    bool starve = false;

protected:
    // Reports failure by a null pointer, not by an exception, and otherwise passes the request on
    // to the real allocation.
    double* AllocateBuffer(size_t count) override { return starve ? nullptr : CMrqWisp::AllocateBuffer(count); }
};

} // namespace

// With lines at 500 to about 650.4, the inside case gives 500 - 322.6 = 177 and 650.4 + 322.6 =
// 973. Ends beyond the data are cut to 0 or 999; a window that lies wholly outside is refused.
TEST(PatternFitObject, WindowIsCutAtTheDataAndAPatternOffTheDataGives401)
{
    struct SCase
    {
        const char* name;
        double mono;
        uint32_t status;
        // First and last index of the window, both included. The value -7 means that the outputs
        // must keep what the caller put there.
        int32_t start;
        int32_t end;
    };
    // Width 1.07: the lines widened by 6 x 0.424661 x 1.07 + 0.5 = 3.2263.
    const SCase cases[] = {
        {"inside", 1005.0, 1, 177, 973},
        {"below 0", 1001.0, 1, 0, 573},
        {"beyond the end", 1008.0, 1, 477, 999},
        {"wholly above", 1020.0, 401, -7, -7},
        {"wholly below", 990.0, 401, -7, -7},
    };
    for (const SCase& c : cases)
    {
        SPattern pattern;
        pattern.mono = c.mono;
        auto w = PatternWorkspace(pattern);
        CMrqWisp mrq;
        int32_t start = -7;
        int32_t end = -7;
        EXPECT_EQ(mrq.GetPatternWindow(*w, 0.07 + 1.0, start, end), c.status) << c.name;
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        // Holds for the 401 cases too: a pattern off the data does not block the object.
        EXPECT_EQ(mrq.GetStatus(), 1u) << c.name;
    }
    SPattern pattern;
    auto w = PatternWorkspace(pattern);
    w->m_nPatternIndex = 1;
    CMrqWisp mrq;
    int32_t start = 0;
    int32_t end = 0;
    EXPECT_EQ(mrq.GetPatternWindow(*w, 1.0, start, end), 432u);
    // A bad pattern index is different from a pattern off the data: the 432 is returned and also
    // kept as the object's status.
    EXPECT_EQ(mrq.GetStatus(), 432u);
}

// Sizes are only announced by the setters; Reserve does the growing. Both new sizes exceed the
// initial capacities of 800 and 10, so both groups of buffers have to be replaced.
TEST(PatternFitObject, ReserveGrowsTheSegmentBuffersToTwiceAndSixTimes)
{
    CMrqWisp mrq;
    EXPECT_EQ(mrq.GetSegmentCapacity(), 800u);
    EXPECT_EQ(mrq.GetPeakCapacity(), 10u);
    mrq.SetSegmentSize(1000);
    mrq.SetPatternPeaks(12);
    mrq.Reserve();
    ASSERT_EQ(mrq.GetStatus(), 1u);
    EXPECT_EQ(mrq.GetSegmentCapacity(), 1000u);
    EXPECT_EQ(mrq.GetPeakCapacity(), 12u);
    // The sanitizer checks that the last entries exist.
    mrq.IntensitiesData()[1999] = 1.0;
    mrq.IndicesTheory()[11] = 1.0;
    mrq.Indices0Theory()[11] = 1.0;
    // Growing must leave usable weights: the deviations read 1.0 from the first to the last point,
    // without a call to ResetWeights.
    EXPECT_EQ(mrq.GetSigmaData()[999], 1.0);
    EXPECT_EQ(mrq.GetSigmaData()[0], 1.0);
    // Volatile keeps the compiler from dropping a read whose value is not used. Six entries per
    // point make 6 x 1000, so 5999 is the last one.
    const volatile double last = mrq.GetDerivData()[5999];
    (void)last;
    const volatile double lastIndex = mrq.GetIndicesData()[1999];
    (void)lastIndex;
}

TEST(PatternFitObject, OnePeakSegmentCentroidIsTheFirstTheoreticalIndex)
{
    SPattern pattern;
    pattern.intensities = {1.0};
    auto w = PatternWorkspace(pattern);
    CMrqWisp mrq;
    mrq.SetPatternPeaks(1);
    mrq.SetSegmentSize(100);
    mrq.IndicesTheory()[0] = 300.25;
    mrq.Indices0Theory()[0] = 0.0;
    double centroid = -1.0;
    mrq.SegmentCentroid(*w, centroid);
    EXPECT_EQ(centroid, 300.25);
}

TEST(PatternFitObject, SegmentCentroidOutsideItsWindowTakesTheMiddle)
{
    SPattern pattern;
    pattern.intensities = {1.0, 0.5};
    auto w = PatternWorkspace(pattern);
    // The theoretical indices are absolute while the intensities are counted from the segment
    // start, so 200 is subtracted on the way in and added to the result.
    w->patterns[0].m_nSegmentStart = 200;
    CMrqWisp mrq;
    mrq.SetPatternPeaks(2);
    mrq.SetSegmentSize(200);
    mrq.IndicesTheory()[0] = 300.0;
    mrq.IndicesTheory()[1] = 350.0;
    mrq.Indices0Theory()[0] = 0.0;
    mrq.Indices0Theory()[1] = 50.0;
    // Window [trunc(300 - 100 - 200 + 0.5), min(trunc(350 + 100 - 200 + 0.5), 200)) = [0, 200).
    // Noise of both signs summing to 1e-9: the plain mean would be far off.
    for (int i = 0; i < 200; ++i)
    {
        mrq.IntensitiesData()[i] = i % 2 == 0 ? 1.0 : -1.0;
    }
    // The sum is now 1e-9 while the first moment is about -100, one -1 for each of the 100 pairs.
    // The plain mean would be near -10^11, far outside the window.
    mrq.IntensitiesData()[199] = -1.0 + 1e-9;
    double centroid = 0.0;
    mrq.SegmentCentroid(*w, centroid);
    EXPECT_EQ(centroid, 200.0 + 100.0);
    // A plain peak keeps its mean.
    for (int i = 0; i < 200; ++i)
    {
        // (10 x 120 + 30 x 121) / 40 = 120.75, which lies inside the window and is therefore kept.
        mrq.IntensitiesData()[i] = i == 120 ? 10.0 : (i == 121 ? 30.0 : 0.0);
    }
    mrq.SegmentCentroid(*w, centroid);
    EXPECT_DOUBLE_EQ(centroid, 200.0 + 120.75);
}

// The record's sigma is in points, but width and area come out in mass units: 3 points x 0.01 =
// 0.03. The resolution divides the mass at the fitted position, 1000 + 300 x 0.01 = 1003, by that
// width.
TEST(PatternFitObject, ComputeAreaGivesTheGaussianWidthAndArea)
{
    SPattern pattern;
    auto w = PatternWorkspace(pattern);
    CMrqWisp mrq;
    mrq.Indices0Theory()[0] = 0.0;
    tagWispFitRecord record;
    record.m_dPosition = 300.0;
    record.m_dSigma = 3.0;
    record.m_dHeight = 400.0;
    mrq.ComputeArea(*w, record);
    const double s = 0.03;
    EXPECT_NEAR(record.m_dFwhm, 2.35482 * s, 1e-15);
    EXPECT_NEAR(record.m_dResolution, 1003.0 / (2.35482 * s), 1e-9);
    EXPECT_NEAR(record.m_dArea, std::sqrt(2.0 * M_PI) * s * 400.0 * 2.35, 1e-10);
}

TEST(PatternFitObject, AfterAFailedAllocationEveryLaterFitAnswers417)
{
    SPattern pattern;
    auto w = PatternWorkspace(pattern);
    CStarvedMrqWisp mrq;
    mrq.starve = true;
    // More than the initial capacity of 800, so Reserve has to allocate.
    mrq.SetSegmentSize(5000);
    mrq.Reserve();
    EXPECT_EQ(mrq.GetStatus(), 417u);
    // Memory is available again from here on, so the 417 answers below come from the kept status
    // and not from a new failure.
    mrq.starve = false;
    tagWispFitRecord record;
    EXPECT_EQ(mrq.WispPattern(*w, record), 417u);
    EXPECT_EQ(mrq.WispPattern(*w, record), 417u);
    double centroid = -5.0;
    mrq.PatternCentroid(*w, centroid);
    // PatternCentroid returns no status; the untouched marker is the sign that it did nothing.
    EXPECT_EQ(centroid, -5.0);
}

// These four operations report through the object's status alone, so each case plants a marker in
// its output and looks for it afterwards.
TEST(PatternFitObject, CentroidsWeightsAndAreaPastThePatternsGive432AndChangeNothing)
{
    struct SCase
    {
        const char* name;
        // Runs the operation and says whether its output kept its marker.
        bool (*run)(CMrqWisp& mrq, const CWispWorkspace& w);
    };
    const SCase cases[] = {
        {"pattern centroid",
         [](CMrqWisp& mrq, const CWispWorkspace& w)
         {
             double centroid = -5.0;
             mrq.PatternCentroid(w, centroid);
             return centroid == -5.0;
         }},
        {"segment centroid",
         [](CMrqWisp& mrq, const CWispWorkspace& w)
         {
             double centroid = -5.0;
             mrq.SegmentCentroid(w, centroid);
             return centroid == -5.0;
         }},
        {"reset weights",
         [](CMrqWisp& mrq, const CWispWorkspace& w)
         {
             mrq.SetSegmentSize(10);
             // The object offers no writable view of its deviations.
             const_cast<double*>(mrq.GetSigmaData())[0] = 7.0;
             mrq.ResetWeights(w);
             return mrq.GetSigmaData()[0] == 7.0;
         }},
        {"area",
         [](CMrqWisp& mrq, const CWispWorkspace& w)
         {
             tagWispFitRecord record;
             record.m_dArea = -5.0;
             // Given a real width, so that an area computed by mistake would replace the marker.
             record.m_dSigma = 3.0;
             mrq.ComputeArea(w, record);
             return record.m_dArea == -5.0;
         }},
    };
    for (const SCase& c : cases)
    {
        SPattern pattern;
        auto w = PatternWorkspace(pattern);
        w->m_nPatternIndex = 1;
        // A new object for each case, since the 432 left by one would make the next pass without
        // testing anything.
        CMrqWisp mrq;
        mrq.SetPatternPeaks(1);
        EXPECT_TRUE(c.run(mrq, *w)) << c.name;
        EXPECT_EQ(mrq.GetStatus(), 432u) << c.name;
        // The status stays: a later call on a valid index does nothing either.
        w->m_nPatternIndex = 0;
        EXPECT_TRUE(c.run(mrq, *w)) << c.name;
        EXPECT_EQ(mrq.GetStatus(), 432u) << c.name;
    }
}
