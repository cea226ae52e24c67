// The parameter classes of the folder-format, correlation-enhanced and FTMS
// peak finders, and the noise parameter adapter's factor.

#include "toolbox/core/parameters/CorrEnhPeakFinderParameter.h"
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/core/parameters/NoiseParameter.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace KORU::QOR
{
namespace
{

// Every own value of a folder-format parameter set, set to a distinct value.
void SetEveryOwnValue(CTorvePeakFinderParameter& p)
{
    p.SetOption1(2);
    p.SetOption2(3);
    p.SetOption3(1);
    p.SetOption4(7);
    p.SetOption5(true);
    p.SetOptionalFactor(0.25);
    p.SetOption7(4.5);
    p.SetOption8(250);
    p.SetOption9(true);
}

// How many of the nine own values report a value.
int CountOwnValues(const CTorvePeakFinderParameter& p)
{
    uint32_t u = 0;
    bool b = false;
    double d = 0.0;
    // Each getter returns a bool that adds up as 0 or 1, so 9 means all are set and 0 none. The
    // values read are ignored.
    return p.GetOption1(u) + p.GetOption2(u) + p.GetOption3(u) + p.GetOption4(u) + p.GetOption5(b) +
           p.GetOptionalFactor(d) + p.GetOption7(d) + p.GetOption8(u) + p.GetOption9(b);
}

TEST(TorvePeakFinderParameter, OwnValuesAreUnsetAfterConstructionAndReset)
{
    CTorvePeakFinderParameter p;
    EXPECT_EQ(p.GetType(), 30u);
    EXPECT_EQ(CountOwnValues(p), 0);
    SetEveryOwnValue(p);
    EXPECT_EQ(CountOwnValues(p), 9);
    // A base value is set as well, so the reset is seen to clear both the class's own part and the
    // inherited one.
    p.SetThreshSN(5.0);
    p.Reset();
    EXPECT_EQ(CountOwnValues(p), 0);
    double d = 0.0;
    EXPECT_FALSE(p.GetThreshSN(d));
}

TEST(TorvePeakFinderParameter, OwnValuesStandBesideTheBaseValuesOfTheSameNames)
{
    CTorvePeakFinderParameter p;
    // The argument type picks the option: a bool reaches the class's own Option 9, a uint32_t the
    // base's.
    p.SetOption9(true);
    uint32_t key = 0;
    EXPECT_FALSE(p.GetOption9(key)) << "the base's sort key is a value of its own";
    // The explicit type is needed. A plain 4 is an int, which converts equally well to bool and to
    // uint32_t, so the call would be ambiguous.
    p.SetOption9(uint32_t{4});
    bool shape = false;
    ASSERT_TRUE(p.GetOption9(shape));
    EXPECT_TRUE(shape);
    ASSERT_TRUE(p.GetOption9(key));
    EXPECT_EQ(key, 4u);

    p.SetOption7(2.0);
    double floor = 0.0;
    // Both Options 7 are doubles, so the type cannot tell them apart as it does for Option 9. The
    // unqualified name means the class's own; the base's must be qualified, and it is still unset
    // here.
    EXPECT_FALSE(p.CBaseFinderParameter::GetOption7(floor));
    ASSERT_TRUE(p.GetOption7(floor));
    EXPECT_EQ(floor, 2.0);
}

TEST(TorvePeakFinderParameter, AssignmentFromAnotherClassCopiesOnlyTheBaseValues)
{
    CStandardFinderParameter standard;
    standard.SetThreshSN(4.0);
    // An option of the same name in another class must not be carried over: the count below is 0
    // although Option 1 is set here.
    standard.SetOption1(3);
    CTorvePeakFinderParameter p;
    // All nine are filled first, so a count of 0 shows that the assignment reset them.
    SetEveryOwnValue(p);
    p.Assign(standard);
    EXPECT_EQ(CountOwnValues(p), 0);
    double t = 0.0;
    ASSERT_TRUE(p.GetThreshSN(t));
    EXPECT_EQ(t, 4.0);
}

TEST(TorvePeakFinderParameter, CloneAndAssignmentFromItsClassCopyEveryValue)
{
    CTorvePeakFinderParameter source;
    SetEveryOwnValue(source);
    // An inherited value, to check that the base part is copied along with the nine own ones.
    source.SetMassRangeLow(100.0);
    const std::unique_ptr<CParameter> clone = source.Clone();
    auto* copy = dynamic_cast<CTorvePeakFinderParameter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    CTorvePeakFinderParameter assigned;
    assigned.Assign(source);
    // Clone and Assign must give the same result, so both copies go through the same checks.
    const CTorvePeakFinderParameter* const both[] = {copy, &assigned};
    for (const CTorvePeakFinderParameter* p : both)
    {
        EXPECT_EQ(CountOwnValues(*p), 9);
        double factor = 0.0;
        ASSERT_TRUE(p->GetOptionalFactor(factor));
        EXPECT_EQ(factor, 0.25);
        uint32_t half = 0;
        ASSERT_TRUE(p->GetOption8(half));
        EXPECT_EQ(half, 250u);
        double low = 0.0;
        ASSERT_TRUE(p->GetMassRangeLow(low));
        EXPECT_EQ(low, 100.0);
    }
}

// Here accepted is the setter's result, reported the getter's, and value what the output holds
// afterwards.
struct FilterTypeCase
{
    int32_t type;
    bool accepted;
    bool reported;
    int32_t value;
};

TEST(CorrEnhPeakFinderParameter, OnlyTheChemicalNoiseSmoothingTypesAreTaken)
{
    // A refused type also costs the default: a new object reports 24, but after a refused 25 the
    // getter returns false.
    const FilterTypeCase cases[] = {
        {23, true, true, 23}, {24, true, true, 24},   {25, false, false, 0},
        {0, false, false, 0}, {-24, false, false, 0},
    };
    for (const FilterTypeCase& c : cases)
    {
        CCorrEnhPeakFinderParameter p;
        EXPECT_EQ(p.SetSmoothingFilterType(c.type), c.accepted) << c.type;
        int32_t out = 0;
        EXPECT_EQ(p.GetSmoothingFilterType(out), c.reported) << c.type;
        EXPECT_EQ(out, c.value) << c.type;
    }
}

TEST(CorrEnhPeakFinderParameter, DefaultsSurviveResetAndAreCopiedByAssignment)
{
    CCorrEnhPeakFinderParameter p;
    EXPECT_EQ(p.GetType(), 46u);
    int32_t type = 0;
    bool flag = true;
    ASSERT_TRUE(p.GetSmoothingFilterType(type));
    EXPECT_EQ(type, 24);
    ASSERT_TRUE(p.GetSwitch1(flag));
    EXPECT_FALSE(flag);

    EXPECT_TRUE(p.SetSmoothingFilterType(23));
    EXPECT_TRUE(p.SetSwitch1(true));
    p.SetThreshSN(2.0);
    p.Reset();
    double t = 0.0;
    EXPECT_FALSE(p.GetThreshSN(t));
    ASSERT_TRUE(p.GetSmoothingFilterType(type));
    EXPECT_EQ(type, 23) << "the reset is the base's only";

    CCorrEnhPeakFinderParameter target;
    // The refused 99 leaves the target without a type, so the 23 read below can only come from the
    // assignment.
    EXPECT_FALSE(target.SetSmoothingFilterType(99));
    target.Assign(p);
    ASSERT_TRUE(target.GetSmoothingFilterType(type));
    EXPECT_EQ(type, 23);
    ASSERT_TRUE(target.GetSwitch1(flag));
    EXPECT_TRUE(flag);
}

TEST(FTMSPeakFinderParameter, CloneReportsTheSamePercentageAndFlag)
{
    CFTMSPeakFinderParameter unset;
    EXPECT_EQ(unset.GetType(), 58u);
    CFTMSPeakFinderParameter set;
    set.SetOption1(99.0);
    // Covers a source without a percentage as well as one with it; a clone must not turn unset
    // into set.
    for (const CFTMSPeakFinderParameter* source : {&unset, &set})
    {
        const std::unique_ptr<CParameter> clone = source->Clone();
        auto* copy = dynamic_cast<CFTMSPeakFinderParameter*>(clone.get());
        ASSERT_NE(copy, nullptr);
        // Both outputs start equal, so the comparison also holds if the getters of an unset option
        // write nothing.
        double a = -1.0;
        double b = -1.0;
        EXPECT_EQ(copy->GetOption1(a), source->GetOption1(b));
        EXPECT_EQ(a, b);
    }
    // Copied from the set object, so that the reset has a value to remove.
    CFTMSPeakFinderParameter reset(set);
    reset.Reset();
    double v = 0.0;
    EXPECT_FALSE(reset.GetOption1(v));
    CFTMSPeakFinderParameter fromStandard(set);
    // The source is of another class and has no such percentage, so the value copied from set must
    // be gone.
    fromStandard.Assign(CStandardFinderParameter());
    EXPECT_FALSE(fromStandard.GetOption1(v));
}

// A noise parameter of the adapter family that is not the default one.
class CTestNoiseParameter final : public INoiseParameterAdapter
{
public:
    std::unique_ptr<CParameter> Clone() const override
    {
        // The copy constructor carries the inherited noise factor into the clone.
        return std::make_unique<CTestNoiseParameter>(*this);
    }
    int32_t GetNoiseKind() const override { return 7; }
};

TEST(NoiseParameterAdapter, EveryNewSubclassObjectStartsWithTheFactor3)
{
    const CTestNoiseParameter fresh;
    // The subclass sets no factor itself, so the 3.0 comes from the adapter's construction; the
    // type 56 is inherited in the same way.
    EXPECT_EQ(fresh.GetNoiseFactor(), 3.0);
    EXPECT_EQ(fresh.GetType(), 56u);
    CTestNoiseParameter changed;
    changed.SetNoiseFactor(1.5);
    CTestNoiseParameter assigned;
    // Uses the assignment operator, not Assign; the factor in the adapter base must be copied by
    // it too, replacing the initial 3.0.
    assigned = changed;
    EXPECT_EQ(assigned.GetNoiseFactor(), 1.5);
}

} // namespace
} // namespace KORU::QOR
