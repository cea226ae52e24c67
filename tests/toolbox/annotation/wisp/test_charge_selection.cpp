// The charge selections of the peak fit stage: the fuzzy rating of the
// fitted patterns and the rule chains of the kinds 5, 7 and 8, each choosing
// a pattern and deciding whether the record's charge is determined.
#include "tests/wun/WunTestSupport.h"
#include "toolbox/annotation/wisp/WispChargeSelection.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace KORU::QOR;

namespace
{

struct SPattern
{
    double shift;
    double chi;
    double match;
    double charge;
    uint32_t z = 1;
};

struct SContext
{
    CWispRunContext context;
    std::vector<tagWispFitRecord> fits;

    explicit SContext(const std::vector<SPattern>& patterns, TransformatorPtr transformator = {})
    {
        context.m_pWorkspace = std::make_unique<CWispWorkspace>(nullptr, std::move(transformator));
        for (size_t i = 0; i < patterns.size(); ++i)
        {
            tagWispInputPattern p;
            p.charge = patterns[i].z;
            p.m_dMatchScore = patterns[i].match;
            p.m_dChargeScore = patterns[i].charge;
            context.m_pWorkspace->patterns.push_back(p);
            tagWispFitRecord f;
            f.m_dMassShift = patterns[i].shift;
            f.m_dChiSquare = patterns[i].chi;
            // Tells the fits apart.
            f.m_dPosition = 100.0 + static_cast<double>(i);
            fits.push_back(f);
        }
        // A fit left from an earlier candidate.
        context.m_FitRecord.m_dPosition = -99.0;
        context.m_CurrentPeak.m_bChargeCertain = true;
    }

    uint32_t Index() const { return context.m_pWorkspace->m_nPatternIndex; }
    bool Determined() const
    {
        EXPECT_TRUE(context.m_CurrentPeak.m_bHasChargeCertain);
        return context.m_CurrentPeak.m_bChargeCertain;
    }
};

} // namespace

TEST(WispChargeSelection, FuzzyRatingChoosesAndJudgesAsTheGoldenCases)
{
    // Shifts and verdicts from fuzzy_charge_goldens.py (kept beside this
    // test), which writes the memberships out independently.
    struct SCase
    {
        const char* name;
        std::vector<SPattern> patterns;
        uint32_t index;
        bool determined;
    };
    const std::vector<SCase> cases{
        {"one pattern scores 0.55", {{0.0, 1.0, 2.0, 3.0}}, 0, true},
        // Every score 0 (a charge limit of 1 with nothing matched) would give
        // 0 / 0 in the logistic: its value at the mean, 0.5, stands in.
        {"one pattern, all scores 0", {{0.0, 1.0, 0.0, 0.0}}, 0, true},
        {"second below 0.7 of the best", {{0.0, 1.0, 1.0, 1.0}, {0.232053, 1.0, 1.0, 1.0}}, 0, true},
        {"second above 0.7 of the best", {{0.0, 1.0, 1.0, 1.0}, {0.230767, 1.0, 1.0, 1.0}}, 0, false},
        {"swapped", {{0.232053, 1.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}}, 1, true},
        {"all at or below 0.1", {{0.6, 1.0, 1.0, 1.0}, {0.5, 1.0, 1.0, 1.0}, {0.5, 1.0, 1.0, 1.0}}, 0, false},
    };
    for (const SCase& c : cases)
    {
        SContext s(c.patterns);
        EXPECT_EQ(SelectChargeFuzzy(s.context, s.fits), kWispSuccess) << c.name;
        EXPECT_EQ(s.Index(), c.index) << c.name;
        EXPECT_EQ(s.Determined(), c.determined) << c.name;
        EXPECT_EQ(s.context.m_FitRecord.m_dPosition, 100.0 + c.index) << c.name;
    }
}

TEST(WispChargeSelection, FuzzyRatingWritesTheChosenFitAlsoWhenNoScoreIsAboveZero)
{
    // A chi-square that is not a number gives no score above 0: pattern 0
    // stays chosen, its fit replaces the earlier candidate's, undetermined.
    SContext s({{0.0, NAN, 1.0, 1.0}});
    EXPECT_EQ(SelectChargeFuzzy(s.context, s.fits), kWispSuccess);
    EXPECT_EQ(s.Index(), 0u);
    EXPECT_EQ(s.context.m_FitRecord.m_dPosition, 100.0);
    EXPECT_FALSE(s.Determined());
}

TEST(WispChargeSelection, TheEmgChiSquareStandsForAFitWithADecayConstant)
{
    tagWispFitRecord fit;
    fit.m_dChiSquare = 2.0;
    fit.m_dEmgChiSquare = 3.0;
    EXPECT_EQ(PatternChiSquare(fit), 2.0);
    fit.m_dEmgTau = 0.5;
    EXPECT_EQ(PatternChiSquare(fit), 3.0);
}

TEST(WispChargeSelection, RuleChainOfKindsFiveAndSeven)
{
    struct SCase
    {
        const char* name;
        std::vector<SPattern> patterns;
        uint32_t index;
        bool determined;
    };
    const std::vector<SCase> cases{
        {"match score moves the choice, two plausible",
         {{0.0, 1.0, 1.0, 1.0}, {0.0, 1.1, 2.0, 1.0}, {0.0, 2.0, 50.0, 1.0}},
         1,
         false},
        {"a clearly larger charge score decides", {{0.0, 1.0, 1.0, 2.0}, {0.0, 1.05, 0.9, 10.0}}, 1, false},
        {"one pattern", {{0.1, 3.0, 1.0, 1.0}}, 0, true},
        // Both outside the first window and inside the second: they take
        // part, the third (outside both) does not, although its chi-square
        // is the smallest.
        {"second window", {{0.27, 1.0, 1.0, 1.0}, {0.28, 1.05, 1.0, 1.0}, {0.5, 0.5, 1.0, 1.0}}, 1, false},
        // No shift in either window: every pattern takes part.
        {"all outside", {{0.5, 1.0, 1.0, 1.0}, {0.5, 0.5, 1.0, 1.0}}, 1, true},
        // A shift that is not a number is inside the window.
        {"NaN shift takes part", {{NAN, 0.5, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}}, 0, true},
    };
    for (const SCase& c : cases)
    {
        SContext s(c.patterns);
        EXPECT_EQ(SelectChargeByRules(s.context, s.fits), kWispSuccess) << c.name;
        EXPECT_EQ(s.Index(), c.index) << c.name;
        EXPECT_EQ(s.Determined(), c.determined) << c.name;
    }
}

TEST(WispChargeSelection, KindEightSwitchesToTheHighMassRulesAbove4000)
{
    KORU::TEST::WUN::RegisterClasses();
    const TransformatorPtr t = Koru::WUN::Transformation::ToTransformator(CCalibrator(KORU::TEST::WUN::LinearConstants()));
    ASSERT_TRUE(t);
    // The second pattern has the largest charge score; its fit sits at m/z
    // 1500.0. At charge 3 (4500.0) the high-mass rules make it plausible by
    // its chi-square alone and its charge score then wins; at charge 2
    // (3000.0) the low-mass rules want a match score it lacks.
    struct SCase
    {
        uint32_t z;
        uint32_t index;
        bool determined;
    };
    for (const SCase c : {SCase{3, 1, false}, SCase{2, 0, true}})
    {
        SContext s({{0.0, 1.0, 1.0, 1.0, c.z}, {0.9, 1.2, 0.1, 10.0, c.z}}, t);
        s.fits[1].m_dPosition = t->MassToDIndex(1500.0);
        EXPECT_EQ(SelectChargeByRulesKind8(s.context, s.fits), kWispSuccess) << c.z;
        EXPECT_EQ(s.Index(), c.index) << c.z;
        EXPECT_EQ(s.Determined(), c.determined) << c.z;
    }
    // Kind 8 takes every pattern, whatever its shift: the same pair with
    // the rules of kinds 5 and 7 leaves the second (shift 0.9) out.
    SContext rules({{0.0, 1.0, 1.0, 1.0, 3}, {0.9, 1.2, 0.1, 10.0, 3}}, t);
    rules.fits[1].m_dPosition = t->MassToDIndex(1500.0);
    EXPECT_EQ(SelectChargeByRules(rules.context, rules.fits), kWispSuccess);
    EXPECT_EQ(rules.Index(), 0u);
    EXPECT_TRUE(rules.Determined());
}

TEST(WispChargeSelection, NoPatternOrTooFewFitsChangeNothing)
{
    SContext none({});
    EXPECT_EQ(SelectChargeFuzzy(none.context, none.fits), kWispPatternIndexOutOfRange);
    EXPECT_EQ(none.context.m_FitRecord.m_dPosition, -99.0);
    SContext shortFits({{0.0, 1.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}});
    shortFits.fits.pop_back();
    for (auto select : {&SelectChargeFuzzy, &SelectChargeByRules, &SelectChargeByRulesKind8})
    {
        EXPECT_EQ(select(shortFits.context, shortFits.fits), kWispPatternIndexOutOfRange);
        EXPECT_FALSE(shortFits.context.m_CurrentPeak.m_bHasChargeCertain);
    }
}
