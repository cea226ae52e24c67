/*
 * Checks how a parameter block tells a value that was set from one that was not: most getters
 * return false and leave their argument alone until a value is there. The copying calls must carry
 * that state along with the values, assignment from a block of another class keeps only the shared
 * part, and Reset drops the set values again. Some differently named members reach one stored
 * value, so the tests write through one name and read through the other.
 */
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/core/PerioTabSource.h"

#include <gtest/gtest.h>

using namespace KORU::QOR;

TEST(WispParameter, GettersWriteOnlySetValues)
{
    CWispParameter p;
    EXPECT_EQ(p.GetType(), 23u);
    // The locals start at marks such as -99 and "keep", so a getter that returns false but still
    // writes is caught by the comparisons further down. b starts true, so a written false would
    // show.
    int32_t charge = -99;
    uint32_t u = 99;
    double d = -99.0;
    bool b = true;
    std::vector<std::string> blocks{"keep"};
    std::vector<double> pairs{-1.0};
    IRequest* request = nullptr;
    EXPECT_FALSE(p.GetChargeLimit(charge));
    EXPECT_FALSE(p.GetOption1(u));
    EXPECT_FALSE(p.GetToIndex(u));
    EXPECT_FALSE(p.GetOption2(d));
    EXPECT_FALSE(p.GetGoodnessThreshold(d));
    EXPECT_FALSE(p.GetSegmentFactor(d));
    EXPECT_FALSE(p.GetFwhmThreshold(d));
    EXPECT_FALSE(p.GetOption3(b));
    EXPECT_FALSE(p.GetKeepStageVectors(b));
    EXPECT_FALSE(p.GetBuildingBlockStrings(blocks));
    EXPECT_FALSE(p.GetExcludedMassIntervals(pairs));
    EXPECT_FALSE(p.HasMassDifferenceList());
    EXPECT_FALSE(p.GetRequest(request));
    EXPECT_FALSE(p.GetUseMeanBaseline());
    EXPECT_FALSE(p.GetThreshSN(d));
    EXPECT_EQ(charge, -99);
    EXPECT_EQ(u, 99u);
    EXPECT_EQ(d, -99.0);
    EXPECT_TRUE(b);
    EXPECT_EQ(blocks, std::vector<std::string>{"keep"});
    EXPECT_EQ(pairs, std::vector<double>{-1.0});
    EXPECT_FALSE(p.GetPerioTab());
}

TEST(WispParameter, PairListIsStoredAsGivenForTheFinderToCheck)
{
    // The finder answers an odd list with 408; the parameter keeps it.
    CWispParameter p;
    std::vector<double> out;
    // The list holds one full pair, 100 to 101, and a lone 200. All three values must come back in
    // order.
    p.SetPairList({100.0, 101.0, 200.0});
    EXPECT_TRUE(p.GetExcludedMassIntervals(out));
    EXPECT_EQ(out, (std::vector<double>{100.0, 101.0, 200.0}));
}

TEST(WispParameter, CopyAssignmentAndReset)
{
    CWispParameter p;
    p.SetChargeLimit(-3);
    p.SetBuildingBlockStrings({"C6H10O5", "H2O"});
    p.SetOption7(true);
    p.SetMassDifferenceList({1.00335});
    p.SetThreshSN(2.5);
    p.SetUseMeanBaseline(true);
    // The block keeps a pointer to this vector, not a copy, as the address comparison in check
    // shows. The vector must therefore outlive any use of that pointer.
    std::vector<double> baselineOut;
    p.SetExternalBaseline(&baselineOut);

    auto check = [&](const CWispParameter& q)
    {
        int32_t charge = 0;
        EXPECT_TRUE(q.GetChargeLimit(charge));
        EXPECT_EQ(charge, -3);
        std::vector<std::string> blocks;
        EXPECT_TRUE(q.GetBuildingBlockStrings(blocks));
        EXPECT_EQ(blocks, (std::vector<std::string>{"C6H10O5", "H2O"}));
        bool b = false;
        EXPECT_TRUE(q.GetOption7(b));
        EXPECT_TRUE(b);
        EXPECT_TRUE(q.HasMassDifferenceList());
        double sn = 0.0;
        EXPECT_TRUE(q.GetThreshSN(sn));
        EXPECT_EQ(sn, 2.5);
        EXPECT_TRUE(q.GetUseMeanBaseline());
        std::vector<double>* out = nullptr;
        EXPECT_TRUE(q.GetExternalBaseline(out));
        EXPECT_EQ(out, &baselineOut);
    };
    CWispParameter copied;
    copied.CopyFrom(p);
    check(copied);
    CWispParameter assigned;
    assigned.Assign(p);
    check(assigned);
    // Clone returns a pointer to the base class. The cast to a reference throws std::bad_cast if
    // the clone lost its derived type, which fails the test.
    const std::unique_ptr<CParameter> clone = p.Clone();
    check(dynamic_cast<const CWispParameter&>(*clone));

    // From another finder class only the base part.
    CStandardFinderParameter standard;
    standard.SetMassRangeLow(300.0);
    // assigned still holds the values taken from p. This assignment has to clear them, not just
    // add the 300 of the other block, or a stale charge limit of -3 would remain.
    assigned.Assign(standard);
    int32_t charge = 0;
    double low = 0.0, sn = 0.0;
    EXPECT_FALSE(assigned.GetChargeLimit(charge));
    EXPECT_TRUE(assigned.GetMassRangeLow(low));
    EXPECT_EQ(low, 300.0);
    EXPECT_FALSE(assigned.GetThreshSN(sn));

    p.Reset();
    EXPECT_FALSE(p.GetChargeLimit(charge));
    EXPECT_FALSE(p.GetThreshSN(sn));
    EXPECT_FALSE(p.HasMassDifferenceList());
    EXPECT_FALSE(p.GetUseMeanBaseline());
    bool flag = false;
    // Unlike the getters above, this one still returns true after Reset, because the flag has a
    // default and the default is true.
    EXPECT_TRUE(p.GetFlag4(flag));
    EXPECT_TRUE(flag);
}

// Nothing of this program fills the periodic-table slot: the parameters
// library alone gives a block without a table, and a cleared slot stays
// empty.
TEST(WispParameter, PeriodicTableIsEmptyWhileNoLibraryFillsTheSlot)
{
    EXPECT_EQ(KORU::QOR::CWispParameter().GetPerioTab(), nullptr);
    KORU::QOR::SetPerioTabSource(nullptr);
    EXPECT_EQ(KORU::QOR::GetSourcedPerioTab(), nullptr);
}

// The finder and the stages know some values by two names; each pair is
// one value.
TEST(WispParameter, TwoNamesOfOneValueReadAndWriteTheSameValue)
{
    CWispParameter p;
    double d = 0.0;
    uint32_t u = 0;
    bool b = true;
    // This pair is tried in both directions, with 1.4 in place of 1.3 the second time, so a value
    // left over from the first write cannot pass.
    p.SetOption13(1.3);
    EXPECT_TRUE(p.GetOption8(d));
    EXPECT_EQ(d, 1.3);
    p.SetOption8(1.4);
    EXPECT_TRUE(p.GetOption13(d));
    EXPECT_EQ(d, 1.4);
    p.SetOption12(0.75);
    EXPECT_TRUE(p.GetFwhmThreshold(d));
    EXPECT_EQ(d, 0.75);
    p.SetMaxAcceptedCharge(3);
    EXPECT_TRUE(p.GetOption10(u));
    EXPECT_EQ(u, 3u);
    p.SetOption14(false);
    EXPECT_TRUE(p.GetDetectModeSwitch(b));
    EXPECT_FALSE(b);
    // The segment factor is a value of its own, not the window.
    EXPECT_FALSE(p.GetSegmentFactor(d));
    // d holds 0.75 by now, so the getter for option 8 must really write to give the 1.4 set
    // earlier, untouched by the 0.2.
    p.SetSegmentFactor(0.2);
    EXPECT_TRUE(p.GetOption8(d));
    EXPECT_EQ(d, 1.4);
}
