// The WISP peak record and the isotope-pattern record: copying, resetting
// and the tolerant comparisons.

#include "toolbox/peaks/results/WispRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Tests the WISP peak record, which adds flagged fields to the plain peak record, and the
// isotope-pattern record. Annotated and Pattern build filled samples; the tests copy, assign,
// reset or change them and compare with IsEqualWisp or IsEqual, which take nine tolerances. A
// negative tolerance turns its test off, yet WISP flags, the charge certainty and the pattern's
// peak positions are compared all the same. A WISP value counts as set through its own m_bHas
// flag, so the samples write both together.
tagWispFinderResult Annotated()
{
    tagWispFinderResult r;
    r.SetMass(1000.0);
    r.SetAbsIntensity(500.0);
    r.m_nCharge = 2;
    r.m_bHasCharge = true;
    r.m_bChargeCertain = true;
    r.m_bHasChargeCertain = true;
    r.m_dMIsoMass = 1998.0;
    r.m_bHasMIsoMass = true;
    r.m_dSigmaOfMassGauss = 0.002;
    r.m_bHasSigmaOfMassGauss = true;
    r.m_dWispArea = 77.0;
    r.m_bHasWispArea = true;
    r.m_vPatternMasses = {1000.0, 1000.5, 1001.0};
    r.m_bHasPatternMasses = true;
    r.m_vPatternIntensities = {500.0, 300.0, 100.0};
    r.m_bHasPatternIntensities = true;
    r.m_dChiSq = 1.5;
    r.m_bHasChiSq = true;
    return r;
}

// One tolerance serves all nine tests, so -1.0 leaves just the comparisons that need no tolerance.
bool Equal(const tagWispFinderResult& a, const tagWispFinderResult& b, double t)
{
    return a.IsEqualWisp(b, t, t, t, t, t, t, t, t, t);
}

TEST(WispRecord, DefaultCopyResetAndPlainAssignment)
{
    const tagWispFinderResult annotated = Annotated();
    tagWispFinderResult copy(annotated);
    EXPECT_TRUE(Equal(copy, annotated, 1e-12));
    EXPECT_EQ(copy.m_vPatternMasses, annotated.m_vPatternMasses);

    tagWispFinderResult assigned;
    assigned = annotated;
    EXPECT_TRUE(Equal(assigned, annotated, 1e-12));
    assigned = assigned; // self-assignment keeps the record
    EXPECT_TRUE(Equal(assigned, annotated, 1e-12));

    // Assignment from a plain record (also through the base) takes only
    // the peak-record part.
    tagPeakFinderResult plain;
    plain.SetMass(42.0);
    // The reference has the base type, so the assignment handles the plain fields alone: the mass
    // becomes 42.0, the intensity flag goes because plain has none, and charge and pattern stay.
    tagPeakFinderResult& asBase = copy;
    asBase = plain;
    EXPECT_EQ(copy.m_dMass, 42.0);
    EXPECT_FALSE(copy.m_bHasAbsIntensity);
    EXPECT_TRUE(copy.m_bHasPatternMasses);
    EXPECT_EQ(copy.m_nCharge, 2);

    // Reset through the base clears both parts.
    tagPeakFinderResult& base = assigned;
    // Reset is called through a base reference and has to be virtual: otherwise the WISP part,
    // such as the pattern masses, would stay.
    base.Reset();
    EXPECT_TRUE(Equal(assigned, tagWispFinderResult(), -1.0));
    EXPECT_TRUE(assigned.m_vPatternMasses.empty());
    EXPECT_FALSE(assigned.m_bHasMass);
}

TEST(WispRecord, ComparisonWithItselfAndAbsoluteZeroTolerance)
{
    const tagWispFinderResult r = Annotated();
    EXPECT_TRUE(Equal(r, r, -1.0));
    EXPECT_TRUE(Equal(r, r, 1e-9));
    // An absolute tolerance of 0 fails even for equal values.
    EXPECT_FALSE(r.IsEqualWisp(r, 0.0, -1, -1, -1, -1, -1, -1, -1, -1));
}

TEST(WispRecord, ComparisonCatchesEachKindOfDifference)
{
    using Change = void (*)(tagWispFinderResult&);
    // Each case makes one change and names the tolerances that have to catch it. For a changed
    // value the tolerance is tighter than the change: a pattern mass goes from 1000.5 to 1000.51
    // against 0.001. For the shortened pattern the tolerance is wide, 10 or 1, so it is the length
    // that is caught and not a value.
    const struct
    {
        const char* name;
        Change change;
        // Tolerances under which the change must be seen.
        double t[9];
    } cases[] = {
        {"certainty of the charge", [](tagWispFinderResult& r) { r.m_bChargeCertain = false; },
         {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a WISP flag", [](tagWispFinderResult& r) { r.m_bHasMzShift = true; }, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"pattern masses of another length, t1", [](tagWispFinderResult& r) { r.m_vPatternMasses.pop_back(); },
         {10, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"pattern masses of another length, t4", [](tagWispFinderResult& r) { r.m_vPatternMasses.pop_back(); },
         {-1, -1, -1, 1, -1, -1, -1, -1, -1}},
        {"a pattern mass, t1", [](tagWispFinderResult& r) { r.m_vPatternMasses[1] += 0.01; },
         {0.001, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a mass error under t1", [](tagWispFinderResult& r) { r.m_dSigmaOfMassGauss += 0.01; },
         {0.001, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a mass error under t7", [](tagWispFinderResult& r) { r.m_dSigmaOfMassGauss *= 2.0; },
         {-1, -1, -1, -1, -1, -1, 0.01, -1, -1}},
        {"a pattern intensity, t6", [](tagWispFinderResult& r) { r.m_vPatternIntensities[2] *= 1.1; },
         {-1, -1, -1, -1, -1, 0.01, -1, -1, -1}},
        {"the WISP area, t8", [](tagWispFinderResult& r) { r.m_dWispArea *= 1.1; },
         {-1, -1, -1, -1, -1, -1, -1, 0.01, -1}},
        {"chi-square, t9", [](tagWispFinderResult& r) { r.m_dChiSq *= 1.1; }, {-1, -1, -1, -1, -1, -1, -1, -1, 0.01}},
        {"the peak-record part", [](tagWispFinderResult& r) { r.m_dMass += 1.0; },
         {-1, -1, -1, 1e-6, -1, -1, -1, -1, -1}},
    };
    const tagWispFinderResult original = Annotated();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tagWispFinderResult changed = Annotated();
        c.change(changed);
        const double* t = c.t;
        EXPECT_FALSE(original.IsEqualWisp(changed, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]));
        // With every tolerance negative only flag and exact differences are
        // seen.
        const bool valueOnly = t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7] + t[8] != -9.0;
        EXPECT_EQ(original.IsEqualWisp(changed, -1, -1, -1, -1, -1, -1, -1, -1, -1), valueOnly);
    }
}

TEST(WispRecord, SetGoodnessListStoresAndFlags)
{
    tagWispFinderResult r;
    r.SetGoodnessList({0.1, 0.2});
    EXPECT_TRUE(r.m_bHasGoodnesses);
    EXPECT_EQ(r.m_vGoodnesses.size(), 2u);
}

tagWispPatternRecord Pattern()
{
    tagWispPatternRecord p;
    p.SetPeakPositions({0, 3, 4});
    p.SetFittedValue(1998.0);
    p.SetFittedMass(2000.0);
    p.SetIntensitySum(900.0);
    p.SetMassIntensityPairs({{1000.0, 500.0}, {1000.5, 400.0}});
    return p;
}

TEST(WispPatternRecord, GettersCopyOnlySetValuesAndAliasesShareTheFields)
{
    tagWispPatternRecord p;
    double value = 7.0;
    // The getter reports false for an unset value and leaves the caller's variable alone, so the
    // 7.0 survives.
    EXPECT_FALSE(p.GetFittedValue(value));
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(p.GetPeakIndexCount(), 0u);
    // Stored under one name and read under another: both use the same field and flag. The next
    // pair does the same.
    p.SetNeutralMass(1998.0);
    EXPECT_TRUE(p.GetFittedValue(value));
    EXPECT_EQ(value, 1998.0);
    p.SetDeviationPpm(1.5);
    EXPECT_TRUE(p.GetRelativeError(value));
    EXPECT_EQ(value, 1.5);
    // Writing through the returned reference changes the count but not the flag, so a caller who
    // fills the vector this way has not marked it as set.
    p.GetPeakIndices().push_back(9);
    EXPECT_EQ(p.GetNumPositions(), 1u);
    EXPECT_FALSE(p.m_bHasPeakPositions);

    const tagWispPatternRecord full = Pattern();
    tagWispPatternRecord copy;
    copy = full;
    std::vector<uint32_t> positions;
    EXPECT_TRUE(copy.GetPeakPositions(positions));
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 3, 4}));
    tagWispPatternRecord::MassIntensityPairs pairs;
    EXPECT_TRUE(copy.GetDeconvolutedPeaks(pairs));
    EXPECT_EQ(pairs.size(), 2u);
}

TEST(WispPatternRecord, ComparisonUsesItsGroupsAndRefusesUnequalPairLists)
{
    const tagWispPatternRecord p = Pattern();
    EXPECT_TRUE(p.IsEqual(p, 1e-9, -1, 1e-9, 1e-9, -1, 1e-9, -1, 1e-9, -1));

    tagWispPatternRecord shorter = Pattern();
    shorter.m_vMassIntensityPairs.pop_back();
    // Only the intensity tests run (t1/t4 negative): unequal lengths are
    // unequal, and nothing past the shorter list is read.
    EXPECT_FALSE(p.IsEqual(shorter, -1, -1, 1.0, -1, -1, -1, -1, -1, -1));
    // The shorter list is now on the left, so the refusal holds in both directions.
    EXPECT_FALSE(shorter.IsEqual(p, -1, -1, -1, -1, -1, 0.5, -1, -1, -1));
    // No pair test at all: lengths are not looked at.
    EXPECT_TRUE(p.IsEqual(shorter, -1, -1, -1, -1, -1, -1, -1, -1, -1));

    tagWispPatternRecord moved = Pattern();
    moved.m_vPeakPositions[1] = 2;
    // Positions are whole numbers and are compared exactly, with no tolerance to turn that off.
    EXPECT_FALSE(p.IsEqual(moved, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    tagWispPatternRecord heavier = Pattern();
    heavier.m_vMassIntensityPairs[0].first += 0.5;
    // The mass moves by 0.5, beyond 0.1. The next call runs the intensity test alone, and since
    // the intensities are unchanged the records pass.
    EXPECT_FALSE(p.IsEqual(heavier, 0.1, -1, -1, -1, -1, -1, -1, -1, -1));
    EXPECT_TRUE(p.IsEqual(heavier, -1, -1, 1e-9, -1, -1, -1, -1, -1, -1));
}

} // namespace
} // namespace KORU::TEST::PEAKS
