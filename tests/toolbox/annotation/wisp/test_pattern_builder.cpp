// The theoretical patterns of a candidate: the isotope spacing of kinds 4
// and 10 from the current peak's neighbours, the polynomial path of the
// default peptide block below 4000.0 of charge times mass, the composition
// path above it, and the building block with its peptide flag.
#include "tests/support/TransformatorDoubles.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispPatternBuilder.h"
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace KORU::QOR;

namespace
{

tagWispPeakPoint Peak(double mass, double intensity)
{
    tagWispPeakPoint p;
    p.mass = mass;
    p.intensity = intensity;
    p.usable = 1;
    return p;
}

struct SBuild
{
    CWispP_WispPeak stage;
    CWispRunContext finder;
    CWispWorkspace* ws = nullptr;

    explicit SBuild(std::vector<uint32_t> charges, const char* block = CElementComposition::kDefaultBlock)
    {
        finder.m_pWorkspace = std::make_unique<CWispWorkspace>(
            CPerioTab::GetBuiltInTable(), Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(0.0, 0.01));
        ws = finder.m_pWorkspace.get();
        for (uint32_t z : charges)
        {
            tagWispInputPattern p;
            p.charge = z;
            ws->patterns.push_back(p);
        }
        stage.SetBuildingBlocks(block, "", 0.05);
        EXPECT_TRUE(stage.EnsureBuildingBlock(ws->m_PeriodicTable));
    }
};

} // namespace

TEST(WispPatternBuilder, TheDefaultBlockIsThePeptideBlockOfIupacMasses)
{
    SBuild b({1});
    EXPECT_TRUE(b.stage.m_bUsePeptideBldBlock);
    // C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583 of the IUPAC
    // monoisotopic masses.
    const double unit = 4.9384 * 12.0 + 1.3577 * 14.0030740048 + 1.4773 * 15.9949146196 + 0.0417 * 31.97207100 +
                        7.7583 * 1.00782503207;
    EXPECT_NEAR(b.stage.m_BldBlock->GetMonoMass1(), unit, 1e-4);
    EXPECT_NEAR(unit, 111.0543, 1e-4);

    // Another formula clears the flag, also after the default set it.
    b.stage.SetBuildingBlocks("C 5 H 8 N 1 O 2", "", 0.05);
    EXPECT_EQ(b.stage.m_BldBlock, nullptr);
    EXPECT_TRUE(b.stage.EnsureBuildingBlock(b.ws->m_PeriodicTable));
    EXPECT_FALSE(b.stage.m_bUsePeptideBldBlock);
    // An unknown symbol leaves no block.
    b.stage.SetBuildingBlocks("Qq 5", "", 0.05);
    EXPECT_FALSE(b.stage.EnsureBuildingBlock(b.ws->m_PeriodicTable));
    EXPECT_EQ(b.stage.m_BldBlock, nullptr);
}

TEST(WispPatternBuilder, KindsFourAndTenMeasureTheSpacingFromTheNeighbours)
{
    struct SCase
    {
        const char* name;
        uint32_t kind;
        std::vector<tagWispPeakPoint> peaks;
        int32_t peak;
        double spacing;
        double offset;
    };
    const std::vector<SCase> cases{
        {"both neighbours valid",
         4,
         {Peak(799.0, 30.0), Peak(800.0, 100.0), Peak(801.05, 60.0)},
         1,
         1.025,
         1.025 - 1.0023},
        {"no neighbours", 4, {Peak(800.0, 100.0)}, 0, 1.1, 1.1 - 1.0023},
        {"a weak left neighbour does not count", 10, {Peak(799.0, 10.0), Peak(800.0, 100.0), Peak(801.05, 60.0)}, 1,
         1.05, 1.05 - 1.0023},
        {"kind 2", 2, {Peak(799.0, 30.0), Peak(800.0, 100.0), Peak(801.05, 60.0)}, 1, 1.00235, 0.0},
    };
    for (const SCase& c : cases)
    {
        SBuild b({1});
        b.finder.m_Parameter.SetOption1(c.kind);
        b.ws->m_PeakList = c.peaks;
        b.ws->m_nPeakIndex = c.peak;
        ASSERT_EQ(BuildPatternForCharge(b.stage, b.finder, *b.ws, 800.0), kWispSuccess) << c.name;
        EXPECT_NEAR(b.ws->m_dIsotopeSpacing, c.spacing, 1e-12) << c.name;
        // The polynomial's own masses, spread by k x offset.
        CIsoDistPolynomial plain;
        plain.CalcPeaks(800.0, 1, 0.05);
        std::vector<double> masses;
        plain.GetMasses(masses);
        const tagWispInputPattern& p = b.ws->patterns[0];
        ASSERT_EQ(p.massesTheory.size(), masses.size()) << c.name;
        for (size_t k = 0; k < masses.size(); ++k)
        {
            EXPECT_NEAR(p.massesTheory[k], masses[k] + static_cast<double>(k) * c.offset, 1e-9) << c.name << " " << k;
        }
        EXPECT_EQ(p.m_dMassCorrection, 0.0) << c.name;
    }
}

TEST(WispPatternBuilder, AboveFourThousandTheCompositionPathStartsAtTheCandidate)
{
    // Charge 4 at 1000.5 is 4002.0: the composition path, although the block
    // is the peptide block; charge 3 stays on the polynomial.
    SBuild b({3, 4});
    b.finder.m_Parameter.SetOption1(2);
    b.ws->patterns[0].m_dMassCorrection = 5.0;
    ASSERT_EQ(BuildPatternForCharge(b.stage, b.finder, *b.ws, 1000.5), kWispSuccess);
    const tagWispInputPattern& z3 = b.ws->patterns[0];
    const tagWispInputPattern& z4 = b.ws->patterns[1];
    EXPECT_EQ(z3.m_dMassCorrection, 0.0);
    ASSERT_FALSE(z4.massesTheory.empty());
    EXPECT_EQ(z4.massesTheory[0], 1000.5);
    EXPECT_EQ(z4.massesTheory.size(), z4.intensities.size());
    // Isotope lines a quarter of about 1.0 apart; the most intense line is
    // the reference peak.
    EXPECT_NEAR(z4.massesTheory[1] - z4.massesTheory[0], 1.0029 / 4.0, 0.002);
    for (size_t k = 0; k < z4.intensities.size(); ++k)
    {
        EXPECT_LE(z4.intensities[k], z4.intensities[z4.m_nRefPeak]);
    }
    // The composition's formula mass over the charge lies within a unit
    // mass (one block's rounding) of the candidate.
    EXPECT_LT(std::fabs(z4.m_dMassCorrection), 111.1 / 4.0);
    EXPECT_FALSE(b.stage.m_Composition.empty());
}

TEST(WispPatternBuilder, WithoutABuildingBlockTheCompositionPathGives417)
{
    SBuild b({1});
    b.stage.SetBuildingBlocks("C 5 H 8 N 1 O 2", "", 0.05);
    // Not made again: the polynomial path is closed (the flag is still
    // the default block's), the composition path has no block.
    b.stage.m_bUsePeptideBldBlock = false;
    EXPECT_EQ(BuildPatternForCharge(b.stage, b.finder, *b.ws, 800.0), kWispObjectMissing);
    // No patterns: nothing to build.
    b.ws->patterns.clear();
    EXPECT_EQ(BuildPatternForCharge(b.stage, b.finder, *b.ws, 800.0), kWispSuccess);
}

TEST(WispPatternBuilder, ACopiedStageBuildsItsOwnBlock)
{
    SBuild b({1});
    CWispP_WispPeak copy(b.stage);
    EXPECT_EQ(copy.m_BldBlock, nullptr);
    EXPECT_TRUE(copy.m_bUsePeptideBldBlock);
    EXPECT_TRUE(copy.EnsureBuildingBlock(b.ws->m_PeriodicTable));
    EXPECT_NE(copy.m_BldBlock.get(), b.stage.m_BldBlock.get());
}
