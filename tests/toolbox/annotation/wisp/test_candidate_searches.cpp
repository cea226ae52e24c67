// The four candidate searches of the detection stage over a recording
// stand-in for the sum peak finder (finder type 4): the settings each hands
// to the finder, the data it searches, and how reported peaks become the
// workspace's three mass-sorted peak lists.
#include "tests/toolbox/annotation/wisp/RecordingSumFinder.h"
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::CRecordingSumFinder;
using KORU::TEST::Reported;
using KORU::TEST::Script;
using KORU::TEST::SDetectionBench;
using KORU::TEST::SFinderScript;

namespace
{

// A bench with a spectrum of 100 points (x the masses, y 10 + index).
struct SSearchBench : SDetectionBench
{
    explicit SSearchBench(uint32_t kind)
    {
        for (uint32_t i = 0; i < 100; ++i)
        {
            x.push_back(1000.0 + 0.1 * i);
            y.push_back(10.0 + i);
        }
        context.m_pX = &x;
        context.m_pY = &y;
        context.m_Parameter.SetOption1(kind);
        Stage().SetUp(context, &detect, 100, 0.0, 5.0, 0.0, 1e9, 0, 99);
    }
    std::vector<double> x;
    std::vector<double> y;
};

class WispCandidateSearches : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterFunctionObjects();
        RegisterSmoothingFilters();
    }
    void SetUp() override
    {
        Script() = SFinderScript();
        RegisterFinderClass<CRecordingSumFinder>(4);
    }
    void TearDown() override { RegisterFinderCreator(4, {}); }
};

} // namespace

TEST_F(WispCandidateSearches, EachVariantHandsItsSettingsAndDataToTheFinder)
{
    struct SCase
    {
        uint32_t kind;
        double width;
        std::optional<uint32_t> points;
        // -1 for no abscissa.
        int xSize;
        size_t ySize;
    };
    const SCase cases[] = {{6, 0.05, 1u, 100, 100},
                           {8, 0.1, std::nullopt, 100, 100},
                           {4, 0.2, std::nullopt, -1, 100},
                           {10, 0.2, std::nullopt, -1, 100},
                           {1, 0.1, 4u, 99, 99},
                           {0, 0.1, 4u, 99, 99}};
    for (const SCase& c : cases)
    {
        for (const double threshSN : {5.0, 10.0})
        {
            Script() = SFinderScript();
            SSearchBench b(c.kind);
            b.Stage().SetUp(b.context, &b.detect, 100, 0.0, threshSN, 0.0, 1e9, 0, 99);
            ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u) << c.kind;
            ASSERT_EQ(Script().runs, 1);
            const CSumPeakFinderParameter& p = *Script().parameter;
            double value = 0.0;
            ASSERT_TRUE(p.GetPeakWidth(value));
            EXPECT_EQ(value, c.width) << c.kind;
            uint32_t points = 0;
            EXPECT_EQ(p.GetPeakWidthPoints(points) ? std::optional<uint32_t>(points) : std::nullopt, c.points)
                << c.kind;
            ASSERT_TRUE(p.GetThreshSN(value));
            EXPECT_DOUBLE_EQ(value, std::min(0.2 * threshSN, 1.5)) << c.kind;
            TransformatorPtr t;
            EXPECT_TRUE(p.GetCalibrationTransformator(t) && t) << c.kind;
            EXPECT_EQ(Script().x ? static_cast<int>(Script().x->size()) : -1, c.xSize) << c.kind;
            EXPECT_EQ(Script().y.size(), c.ySize) << c.kind;
            // The caller's spectrum stays as it was.
            EXPECT_EQ(b.y[3], 13.0);
        }
    }
}

TEST_F(WispCandidateSearches, BaselineChoiceByKindAndOption7)
{
    const auto baseline = []() -> const CBaseFilterParameter*
    {
        CBaseFilterParameter* out = nullptr;
        return Script().parameter->GetBaseLineParameter(out) ? out : nullptr;
    };
    {
        // Option7 and kind 8: top-hat preset 4, SegmentFactor ignored.
        SSearchBench b(8);
        b.context.m_Parameter.SetOption7(true);
        b.context.m_Parameter.SetSegmentFactor(1.5);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        const auto* topHat = dynamic_cast<const CTopHatBaseLineParameter*>(baseline());
        ASSERT_NE(topHat, nullptr);
        EXPECT_EQ(topHat->GetPreset(), 4);
    }
    for (const uint32_t kind : {5u, 4u})
    {
        SSearchBench b(kind);
        b.context.m_Parameter.SetOption7(true);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        const auto* topHat = dynamic_cast<const CTopHatBaseLineParameter*>(baseline());
        ASSERT_NE(topHat, nullptr);
        EXPECT_EQ(topHat->GetPreset(), kind == 5 ? 5 : 3);
    }
    {
        // Kind 8, SegmentFactor 1.5: refused, the finder keeps its own.
        SSearchBench b(8);
        b.context.m_Parameter.SetSegmentFactor(1.5);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        EXPECT_EQ(baseline(), nullptr);
    }
    {
        // Kind 8 without SegmentFactor: the median with 0.8.
        SSearchBench b(8);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        const auto* median = dynamic_cast<const CMedianBaseLineParameter*>(baseline());
        ASSERT_NE(median, nullptr);
        double value = 0.0;
        ASSERT_TRUE(median->CBaseLineParameter::GetOption1(value));
        EXPECT_EQ(value, 0.8);
    }
    {
        // Kind 4: the median with 40 mass units per window, the baseline
        // range of the parameters' own baseline and their mass range.
        SSearchBench b(4);
        CMedianBaseLineParameter own;
        own.SetRangeStart(1001.0);
        own.SetRangeEnd(1008.0);
        b.context.m_Parameter.SetBaseLineParameter(&own);
        b.context.m_Parameter.SetMassRangeLow(1002.0);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        const auto* median = dynamic_cast<const CMedianBaseLineParameter*>(baseline());
        ASSERT_NE(median, nullptr);
        double value = 0.0;
        ASSERT_TRUE(median->GetCentreMassPerWindow(value));
        EXPECT_EQ(value, 40.0);
        ASSERT_TRUE(median->GetRangeStart(value));
        EXPECT_EQ(value, 1001.0);
        ASSERT_TRUE(median->GetRangeEnd(value));
        EXPECT_EQ(value, 1008.0);
        ASSERT_TRUE(Script().parameter->GetMassRangeLow(value));
        EXPECT_EQ(value, 1002.0);
        EXPECT_FALSE(Script().parameter->GetMassRangeHigh(value));
    }
    {
        // The noise-scaled search hands no baseline; its noise level is the
        // lowest ab-initio noise (not above 0 counting as 1), or Option7 /
        // Option6 of the finder parameters when lower.
        SSearchBench b(2);
        b.noise.assign(100, 4.0);
        b.noise[30] = 2.5;
        b.noise[40] = -3.0;
        b.noise[99] = 0.5; // the last point is not searched
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        EXPECT_EQ(baseline(), nullptr);
        double level = 0.0;
        ASSERT_TRUE(Script().parameter->GetOption5(level));
        EXPECT_EQ(level, 1.0);
        b.context.m_Parameter.CBaseFinderParameter::SetOption7(0.25);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        ASSERT_TRUE(Script().parameter->GetOption5(level));
        EXPECT_EQ(level, 0.25);
        b.context.m_Parameter.CBaseFinderParameter::SetOption6(-0.5);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        ASSERT_TRUE(Script().parameter->GetOption5(level));
        EXPECT_EQ(level, 0.25);
    }
}

TEST_F(WispCandidateSearches, ReportedPeaksBecomeThreeEqualMassSortedLists)
{
    // Out of mass order, one at the end of the data and one past it.
    Script().peaks = {Reported(60, 60.2, 1006.02, 300.0, 0.5), Reported(20, 19.8, 1001.98, 200.0),
                      Reported(100, 100.0, 1010.0, 900.0),     Reported(250, 250.0, 1025.0, 900.0),
                      Reported(0, 0.0, 1000.0, 150.0),         Reported(40, 40.0, 1004.0, 5.0)};
    for (const uint32_t kind : {6u, 8u, 4u, 1u})
    {
        SSearchBench b(kind);
        b.Stage().SetUp(b.context, &b.detect, 100, 0.0, 5.0, 20.0, 1e9, 0, 99);
        ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
        const CWispWorkspace& ws = b.Ws();
        EXPECT_EQ(ws.m_WorkPeakList.size(), ws.m_PeakList.size());
        std::vector<double> masses;
        for (size_t i = 0; i < ws.m_PeakList.size(); ++i)
        {
            masses.push_back(ws.m_PeakList[i].mass);
            EXPECT_EQ(ws.m_WorkPeakList[i].mass, ws.m_PeakList[i].mass);
            EXPECT_EQ(ws.m_PeakListCopy[i].intensity, ws.m_PeakList[i].intensity);
            EXPECT_EQ(ws.m_PeakList[i].usable, 1);
        }
        EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end())) << kind;
        if (kind == 1)
        {
            // The absolute intensity above noise 1 x 1.0, positions above
            // the index of mass 10 (negative here); the widths cut to 0.3.
            ASSERT_EQ(masses.size(), 4u);
            EXPECT_EQ(ws.m_PeakList[3].width, 0.3);
            EXPECT_EQ(ws.m_PeakList[0].intensity, 150.0);
            EXPECT_EQ(ws.m_PeakList[3].intensity, 300.0);
        }
        else if (kind == 4)
        {
            // The peaks' own masses and intensities, positions from the
            // masses; above the minimum intensity 20.
            ASSERT_EQ(masses.size(), 3u);
            EXPECT_EQ(ws.m_PeakList[1].mass, 1001.98);
            EXPECT_NEAR(ws.m_PeakList[1].position, 19.8, 1e-9);
            EXPECT_EQ(ws.m_PeakList[1].intensity, 200.0);
        }
        else
        {
            // The intensities of the data at the integer index (10 + index,
            // so index 0 is not above the minimum 20); positions the real
            // index, masses from it.
            ASSERT_EQ(masses.size(), 3u) << kind;
            EXPECT_EQ(ws.m_PeakList[0].intensity, 30.0);
            EXPECT_EQ(ws.m_PeakList[0].position, 19.8);
            EXPECT_NEAR(ws.m_PeakList[0].mass, 1001.98, 1e-9);
            EXPECT_EQ(ws.m_PeakList[2].width, 0.5);
        }
    }
}

TEST_F(WispCandidateSearches, NoiseScaledSearchRaisesTheMinimumByTheRelativeThreshold)
{
    Script().peaks = {Reported(20, 20.0, 1002.0, 5000.0), Reported(30, 30.0, 1003.0, 450.0),
                      Reported(40, 40.0, 1004.0, 600.0)};
    SSearchBench b(3);
    b.Stage().SetUp(b.context, &b.detect, 100, 10.0, 5.0, 100.0, 1e9, 0, 99);
    ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
    EXPECT_EQ(b.Stage().GetMinIntensity(), 500.0);
    // The points themselves keep the noise test only.
    EXPECT_EQ(b.Ws().m_PeakList.size(), 3u);
    // A higher minimum stays.
    b.Stage().SetUp(b.context, &b.detect, 100, 10.0, 5.0, 800.0, 1e9, 0, 99);
    ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
    EXPECT_EQ(b.Stage().GetMinIntensity(), 800.0);
}

TEST_F(WispCandidateSearches, TheAutoCorrelatedSearchReadsThePlainData)
{
    // One peak on a flat spectrum: the finder sees the autocorrelated data,
    // the point takes the plain value at its index.
    SSearchBench b(5);
    b.y.assign(100, 1.0);
    for (int i = -3; i <= 3; ++i)
    {
        b.y[static_cast<size_t>(50 + i)] = 100.0 - 20.0 * std::abs(i);
    }
    Script().peaks = {Reported(50, 50.0, 1005.0, 1.0)};
    ASSERT_EQ(b.Stage().FindCandidates(b.context), 1u);
    ASSERT_EQ(b.Ws().m_PeakList.size(), 1u);
    EXPECT_EQ(b.Ws().m_PeakList[0].intensity, 100.0);
    EXPECT_NE(Script().y, b.y);
}

TEST_F(WispCandidateSearches, AFailingFinderEndsTheSearchWithItsStatus)
{
    Script().peaks = {Reported(20, 20.0, 1002.0, 5000.0)};
    for (const uint32_t kind : {6u, 8u, 4u, 1u})
    {
        Script().findStatus = 1234;
        SSearchBench b(kind);
        EXPECT_EQ(b.Stage().FindCandidates(b.context), 1234u) << kind;
        EXPECT_TRUE(b.Ws().m_WorkPeakList.empty());
        Script().findStatus = 1;
        Script().resultStatus = 99;
        EXPECT_EQ(b.Stage().FindCandidates(b.context), 99u) << kind;
        Script().resultStatus = 1;
    }
}
