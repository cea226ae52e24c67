// The correlation refinements of the candidate's data index: the window
// length, the locked maximum, the support test in signed arithmetic, the
// bad inputs, the short windows, the downward limit of the multi-charge
// variant and the single-charge variant's window and settled test.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispClickRefiner.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::PATTERNFIT;

namespace
{

// A workspace over the spectrum of the data patterns on first + step i,
// with one detected peak of the given width at the candidate pattern's
// first mass, the candidate pattern current and the click at its peak.
struct SRefine
{
    SRefine(const std::vector<SPattern>& data, const SPattern& candidate, uint32_t points, double first,
            double step, double width = 0.07)
        : ws(Workspace(Spectrum(data, points, first, step, 0.0), first, step, 1.0, candidate.mono, width,
                       100.0))
    {
        // The correlation runs the autocorrelation filter through the
        // filter factory.
        static const bool registered = (RegisterSmoothingFilters(), true);
        (void)registered;
        ws->patterns.push_back(candidate.Input());
    }
    std::unique_ptr<CWispWorkspace> ws;
    CWispClickRefiner refiner;
    CMrqWisp mrq;
};

} // namespace

TEST(WispClickRefiner, TheWindowIsTheSmallestPowerOfTwoAboveTheSpan)
{
    const struct
    {
        int64_t n;
        size_t size;
    } cases[] = {{0, 1}, {1, 2}, {15, 16}, {16, 32}, {31, 32}, {32, 64}, {1000, 1024}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CorrelationWindowLength(c.n), c.size) << c.n;
    }
}

TEST(WispClickRefiner, TheLockedMaximumSkipsZeroDataAndLaterNeedsTwiceTheValue)
{
    // A zero of the data is never taken, even at the largest value.
    std::vector<double> trace(64, 0.0);
    std::vector<double> data(64, 1.0);
    trace[25] = 5.0;
    trace[30] = 9.0;
    data[30] = 0.0;
    int64_t lag = -1;
    double best = 0.0;
    LockedCorrelationMaximum(trace, data, 20, 63, lag, best);
    EXPECT_EQ(lag, 25);
    EXPECT_EQ(best, 5.0);
    // Eleven lags after the last taken one only twice its value counts.
    trace[36] = 9.0;
    LockedCorrelationMaximum(trace, data, 20, 63, lag, best);
    EXPECT_EQ(lag, 25);
    trace[36] = 10.5;
    LockedCorrelationMaximum(trace, data, 20, 63, lag, best);
    EXPECT_EQ(lag, 36);
    // Within ten lags any larger value is taken.
    trace[36] = 0.0;
    trace[34] = 6.0;
    LockedCorrelationMaximum(trace, data, 20, 63, lag, best);
    EXPECT_EQ(lag, 34);
    // No lag at all: lag 0 and the lowest value.
    LockedCorrelationMaximum(trace, data, 40, 30, lag, best);
    EXPECT_EQ(lag, 0);
    EXPECT_EQ(best, -8.98846567431158e307);
}

TEST(WispClickRefiner, TheSupportTestComparesLagsInSignedArithmetic)
{
    // A weak response well below the reference maximum: supported only by
    // the last rule, which a small a2 must not satisfy by wrapping.
    std::vector<double> trace2(64, 0.0);
    trace2[2] = 100.0;
    trace2[30] = 1.0;
    EXPECT_FALSE(CorrelationSupports(trace2, 30, 2, 100.0, 100.0, 1.0));
    EXPECT_FALSE(CorrelationSupports(trace2, 0, 2, 100.0, 100.0, 1.0));
    // Far enough below a large a2 it is supported.
    EXPECT_TRUE(CorrelationSupports(trace2, 30, 300, 100.0, 100.0, 1.0));
    // A strong response is supported anywhere.
    trace2[30] = 20.0;
    EXPECT_TRUE(CorrelationSupports(trace2, 30, 2, 100.0, 100.0, 1.0));
}

TEST(WispClickRefiner, BadPatternsAndPeakIndexesGive432)
{
    SPattern p;
    p.mono = 1003.0;
    for (int variant = 0; variant < 4; ++variant)
    {
        SRefine r({p}, p, 1000, 1000.0, 0.01);
        switch (variant)
        {
        case 0:
            r.ws->patterns[0].massesTheory.clear();
            break;
        case 1:
            r.ws->m_nPatternIndex = 1;
            break;
        case 2:
            r.ws->m_nPeakIndex = 1;
            break;
        default:
            r.ws->m_nPeakIndex = -1;
            break;
        }
        const uint32_t click = r.ws->m_nClickIndex;
        EXPECT_EQ(r.refiner.RefineClickByAutoCorrelation(*r.ws, r.mrq, true), kWispPatternIndexOutOfRange)
            << variant;
        EXPECT_EQ(r.refiner.RefineClickByAutoCorrelationMulti(*r.ws, r.mrq, true),
                  kWispPatternIndexOutOfRange)
            << variant;
        EXPECT_EQ(r.refiner.RefineClickByAutoCorrelationSingle(*r.ws, r.mrq, true, 1.0023, 1.1),
                  kWispPatternIndexOutOfRange)
            << variant;
        EXPECT_EQ(r.ws->m_nClickIndex, click) << variant;
    }
}

TEST(WispClickRefiner, AShortWindowGives416AndASpanBelowTwentyLagsNeverMoves)
{
    // One point per mass unit: the pattern window of one line spans about
    // eleven points, the candidate above it sets the span.
    SPattern p;
    p.mono = 50.0;
    p.intensities = {1.0};
    p.sigma = 1.0;
    for (const int64_t span : {15, 18, 31})
    {
        SRefine r({p}, p, 200, 0.0, 1.0);
        int32_t lo = 0;
        int32_t hi = 0;
        ASSERT_EQ(r.mrq.GetPatternWindow(*r.ws, 2.0, lo, hi), 1u);
        ASSERT_LT(hi - lo, 15);
        r.ws->m_nClickIndex = static_cast<uint32_t>(lo + span);
        const uint32_t status = r.refiner.RefineClickByAutoCorrelation(*r.ws, r.mrq, true);
        if (span == 15)
        {
            EXPECT_EQ(status, kWispCorrelationWindowTooShort);
            EXPECT_EQ(r.refiner.RefineClickByAutoCorrelationMulti(*r.ws, r.mrq, true),
                      kWispCorrelationWindowTooShort);
        }
        else if (span == 18)
        {
            // No lag is searched: lag 0 counts as supported, nothing moves.
            EXPECT_EQ(status, 1u);
        }
        else
        {
            EXPECT_TRUE(status == 1u || status == kWispPatternNotSupported) << status;
        }
        EXPECT_EQ(r.ws->m_nClickIndex, static_cast<uint32_t>(lo + span)) << span;
    }
}

TEST(WispClickRefiner, TheMultiVariantRefusesMovesDownByATenthOfAMassUnitOverTheCharge)
{
    // 100 points per mass unit, charge 2: R(0.1 x 100 / 2) = 5.
    SPattern p;
    p.mono = 1003.0;
    p.charge = 2;
    p.sigma = 0.02;
    SRefine free({p}, p, 1000, 1000.0, 0.01);
    free.ws->m_nClickIndex = 250;
    ASSERT_EQ(free.refiner.RefineClickByAutoCorrelationMulti(*free.ws, free.mrq, false), 1u);
    const uint32_t target = free.ws->m_nClickIndex;
    ASSERT_NE(target, 250u);
    ASSERT_GT(target, 60u);
    const struct
    {
        int above;
        bool moves;
    } cases[] = {{4, true}, {5, false}, {6, false}, {-30, true}};
    for (const auto& c : cases)
    {
        SRefine r({p}, p, 1000, 1000.0, 0.01);
        const uint32_t start = static_cast<uint32_t>(static_cast<int>(target) + c.above);
        r.ws->m_nClickIndex = start;
        ASSERT_EQ(r.refiner.RefineClickByAutoCorrelationMulti(*r.ws, r.mrq, true), 1u) << c.above;
        EXPECT_EQ(r.ws->m_nClickIndex, c.moves ? target : start) << c.above;
    }
}

TEST(WispClickRefiner, TheSingleVariantsWindowGrowsWithTheMassAndASettledIndexStays)
{
    EXPECT_DOUBLE_EQ(SingleRefinementWidth(2.0, 500.0), 1.0);
    EXPECT_DOUBLE_EQ(SingleRefinementWidth(2.0, 3500.0), 3.0);
    EXPECT_DOUBLE_EQ(SingleRefinementWidth(0.5, 2000.0), 2.0);

    SPattern p;
    p.mono = 1003.0;
    p.charge = 1;
    p.sigma = 0.02;
    // At the pattern's own first line the index is settled.
    SRefine r({p}, p, 1000, 1000.0, 0.01);
    r.ws->m_nClickIndex = 300;
    ASSERT_EQ(r.refiner.RefineClickByAutoCorrelationSingle(*r.ws, r.mrq, true, 1.00235, 1.1), 1u);
    EXPECT_EQ(r.ws->m_nClickIndex, 300u);
}
