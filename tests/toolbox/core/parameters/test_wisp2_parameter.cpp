// The WISP-2 finder parameters: the width definition, the copies and their
// periodic table, and the completion of unset values by Validate.

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/PerioTabSource.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{
namespace
{

// A linear calibration (mass = 2 + 0.5 index) that reports `mode`.
TransformatorPtr Calibration(int32_t mode, double intercept = 2.0)
{
    // Index 0 converts to the intercept itself, which lets the lower bound test choose that mass
    // directly.
    auto t = Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(intercept, 0.5);
    // The mode is the "kind" from which Validate derives the spectrum class and the values that
    // depend on it.
    t->SetCalibrationMode(mode);
    return t;
}

TEST(WidthDefinition, StartsAtZeroAndAssignsBothFields)
{
    WidthDefinition<double> a;
    EXPECT_EQ(a.GetKind(), 0);
    EXPECT_EQ(a.GetValue(), 0.0);
    const WidthDefinition<double> b(3, 0.02);
    a = b;
    EXPECT_EQ(a.GetKind(), 3);
    EXPECT_EQ(a.GetValue(), 0.02);

    CWisp2Parameter p;
    // Values that differ from the defaults of 0 and 0.0, so an unset option that still wrote to
    // its argument would show.
    WidthDefinition<double> out(9, 9.0);
    EXPECT_FALSE(p.GetWidthDefinition(out));
    EXPECT_EQ(out.GetKind(), 9);
    p.SetWidthDefinition(b);
    ASSERT_TRUE(p.GetWidthDefinition(out));
    EXPECT_EQ(out.GetKind(), 3);
    EXPECT_EQ(out.GetValue(), 0.02);
}

TEST(Wisp2Parameter, ValidateWithoutCalibrationRefusesAndChangesNothing)
{
    CWisp2Parameter p;
    EXPECT_EQ(p.GetType(), 49u);
    // Without a transformator Validate stops before it fills in anything, so the three getters
    // below still report unset.
    EXPECT_FALSE(p.Validate());
    bool b = false;
    uint32_t u = 0;
    double d = 0.0;
    EXPECT_FALSE(p.GetSwitch24(b));
    EXPECT_FALSE(p.GetOption25(u));
    EXPECT_FALSE(p.GetThreshSN(d));
}

TEST(Wisp2Parameter, ValidateRefusesTheKindWithoutCalibrationAfterTheFirstDefaults)
{
    CWisp2Parameter p;
    // Mode 5 is refused later than a missing calibration: switch 24 and option 25 are already
    // filled in by then. A false from Validate therefore does not mean that the object is
    // unchanged.
    p.SetCalibrationTransformator(Calibration(5));
    EXPECT_FALSE(p.Validate());
    bool b = false;
    uint32_t u = 9;
    ASSERT_TRUE(p.GetSwitch24(b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(p.GetOption25(u));
    EXPECT_EQ(u, 0u);
    // The refusal comes before the class and the charge limit are derived, so neither is set.
    EXPECT_FALSE(p.GetSpectrumClass(u));
    EXPECT_FALSE(p.GetChargeLimit(u));
}

// One row of input and expected output. The kind is the mode of the calibration, preset runs
// before Validate, and the last four fields are what must be readable afterwards.
struct ValidateCase
{
    const char* what;
    int32_t kind;
    std::function<void(CWisp2Parameter&)> preset;
    uint32_t spectrumClass;
    uint32_t chargeLimit;
    uint32_t option11;
    double option12;
};

TEST(Wisp2Parameter, ValidateDerivesClassChargeLimitAndOption11FromTheKind)
{
    const auto none = [](CWisp2Parameter&) {};
    // The kind picks the class, but a given charge limit can change it: kind 1 gives class 8 with
    // limit 4 and class 1 with limit 2. Option 11 follows the charge limit except for class 1,
    // where it is 1 although the limit is 2. Option 12 is 0.05 for classes 5 and 6 and 0.01 for
    // the others listed. The last row shows that a class set by the caller is kept, even though
    // kind 1 would lead to another one.
    const ValidateCase cases[] = {
        {"kind 3", 3, none, 9, 20, 20, 0.01},
        {"kind 1, charge limit 4", 1, [](CWisp2Parameter& p) { p.SetChargeLimit(4); }, 8, 4, 4, 0.01},
        {"kind 1, charge limit 2", 1, [](CWisp2Parameter& p) { p.SetChargeLimit(2); }, 1, 2, 1, 0.01},
        {"kind 12, charge limit 3", 12, [](CWisp2Parameter& p) { p.SetChargeLimit(3); }, 8, 3, 3, 0.01},
        {"kind 2", 2, none, 5, 4, 4, 0.05},
        {"kind 6", 6, none, 4, 1, 1, 0.01},
        {"kind 10", 10, none, 10, 1, 1, 0.01},
        {"kind 13", 13, none, 8, 4, 4, 0.01},
        {"class 6 given", 1, [](CWisp2Parameter& p) { p.SetSpectrumClass(6); }, 6, 2, 2, 0.05},
    };
    for (const ValidateCase& c : cases)
    {
        // A new object for each row, because Validate keeps values that are already set and one
        // row would leak into the next.
        CWisp2Parameter p;
        p.SetCalibrationTransformator(Calibration(c.kind));
        c.preset(p);
        ASSERT_TRUE(p.Validate()) << c.what;
        uint32_t u = 0;
        double d = 0.0;
        ASSERT_TRUE(p.GetSpectrumClass(u)) << c.what;
        EXPECT_EQ(u, c.spectrumClass) << c.what;
        ASSERT_TRUE(p.GetChargeLimit(u)) << c.what;
        EXPECT_EQ(u, c.chargeLimit) << c.what;
        ASSERT_TRUE(p.GetOption11(u)) << c.what;
        EXPECT_EQ(u, c.option11) << c.what;
        ASSERT_TRUE(p.GetOption12(d)) << c.what;
        EXPECT_EQ(d, c.option12) << c.what;
    }
}

// Validate still succeeds for kind 11, so a true result does not promise a spectrum class; code
// that uses it must check the getter. The charge limit and option 11 both fall back to 2.
TEST(Wisp2Parameter, ValidateLeavesTheClassUnsetForAnUnknownKind)
{
    CWisp2Parameter p;
    p.SetCalibrationTransformator(Calibration(11));
    ASSERT_TRUE(p.Validate());
    uint32_t u = 0;
    EXPECT_FALSE(p.GetSpectrumClass(u));
    ASSERT_TRUE(p.GetChargeLimit(u));
    EXPECT_EQ(u, 2u);
    ASSERT_TRUE(p.GetOption11(u));
    EXPECT_EQ(u, 2u);
}

// The given bound counts only when set is true; otherwise the intercept, as the mass of index 0,
// supplies the starting value.
struct BoundCase
{
    const char* what;
    bool set;
    double given;
    double intercept;
    double expected;
};

TEST(Wisp2Parameter, ValidateKeepsTheLowerSearchBoundAtLeast10)
{
    // The result is the larger of 10 and the starting value. With an intercept of 40 the mass is
    // 40 + 0.5 * 0 = 40 and stays; with 2 it is raised to 10. A given 12 wins over the intercept
    // of 2.
    const BoundCase cases[] = {
        {"5 becomes 10", true, 5.0, 2.0, 10.0},
        {"12 stays", true, 12.0, 2.0, 12.0},
        {"unset: the mass of index 0", false, 0.0, 40.0, 40.0},
        {"unset, index 0 below 10", false, 0.0, 2.0, 10.0},
    };
    for (const BoundCase& c : cases)
    {
        CWisp2Parameter p;
        p.SetCalibrationTransformator(Calibration(1, c.intercept));
        // Leaving the bound unset is a different case from setting it to 0, so the setter must not
        // be called for the last two rows.
        if (c.set)
        {
            p.SetMassRangeLow(c.given);
        }
        ASSERT_TRUE(p.Validate()) << c.what;
        double low = 0.0;
        ASSERT_TRUE(p.GetMassRangeLow(low)) << c.what;
        EXPECT_EQ(low, c.expected) << c.what;
    }
}

TEST(Wisp2Parameter, ValidateRaisesTheSignalToNoiseThresholdTo0Point1)
{
    // Covers below, at and above the limit: 0.05 is raised, 0.1 and 2.0 stay. This applies to a
    // given threshold; an unset one becomes 3.0.
    const std::pair<double, double> cases[] = {{0.05, 0.1}, {0.1, 0.1}, {2.0, 2.0}};
    for (const auto& [given, expected] : cases)
    {
        CWisp2Parameter p;
        p.SetCalibrationTransformator(Calibration(1));
        p.SetThreshSN(given);
        ASSERT_TRUE(p.Validate());
        double t = 0.0;
        ASSERT_TRUE(p.GetThreshSN(t));
        EXPECT_EQ(t, expected) << given;
    }
}

TEST(Wisp2Parameter, ValidateCompletesTheBuildingBlocks)
{
    const std::string average = CWisp2Parameter::kDefaultBuildingBlock;
    // Pins the exact text, including element order and decimals, since the rows below compare
    // whole strings.
    EXPECT_EQ(average, "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583");
    struct Case
    {
        const char* what;
        bool set;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // After Validate the list has at least two entries. A missing or empty list gets the default
    // formula plus an empty string, a single formula gets the empty string behind it, and a pair
    // is left alone.
    const Case cases[] = {
        {"unset", false, {}, {average, ""}},
        {"set but empty", true, {}, {average, ""}},
        {"one formula", true, {"C6H12O6"}, {"C6H12O6", ""}},
        {"two kept", true, {"C6H12O6", "H2O"}, {"C6H12O6", "H2O"}},
    };
    for (const Case& c : cases)
    {
        CWisp2Parameter p;
        p.SetCalibrationTransformator(Calibration(1));
        if (c.set)
        {
            p.SetBuildingBlockStrings(c.given);
        }
        ASSERT_TRUE(p.Validate()) << c.what;
        std::vector<std::string> out;
        ASSERT_TRUE(p.GetBuildingBlockStrings(out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Wisp2Parameter, ValidateFillsTheRemainingDefaults)
{
    CWisp2Parameter p;
    // Kind 2 leads to class 5, which is the class for which option 6 gets its default further
    // down.
    p.SetCalibrationTransformator(Calibration(2));
    // Three values cannot form pairs, so Validate empties the list. The option still counts as
    // set, and the getter returns true with nothing in it.
    p.SetPairList({1.0, 2.0, 3.0});
    // Options 3 and 4 are set and option 5 is left out on purpose: one missing member of the three
    // is enough to turn switch 23 on.
    p.SetOption3(1);
    p.SetOption4(2);
    ASSERT_TRUE(p.Validate());
    uint32_t u = 0;
    double d = 0.0;
    bool b = false;
    ASSERT_TRUE(p.GetMaxNumberOfPeaks(u));
    EXPECT_EQ(u, 1000u);
    ASSERT_TRUE(p.GetOption9(u));
    EXPECT_EQ(u, 8u);
    // Filled beforehand, so an empty result must come from the getter.
    std::vector<double> pairs{9.0};
    ASSERT_TRUE(p.GetPairList(pairs)) << "an odd list is cleared and stays set";
    EXPECT_TRUE(pairs.empty());
    ASSERT_TRUE(p.GetOption6(d)) << "class 5 without noise floors";
    EXPECT_EQ(d, 100.0);
    ASSERT_TRUE(p.GetChargeCarrierMass(d));
    EXPECT_EQ(d, 1.0072764521889999);
    ASSERT_TRUE(p.GetMinimumIntensity(d));
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(p.GetMaximumIntensity(d));
    EXPECT_EQ(d, 8.98846567431158e307);
    ASSERT_TRUE(p.GetRelativeThresholdBasePeak(d));
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(p.GetThreshSN(d));
    EXPECT_EQ(d, 3.0);
    ASSERT_TRUE(p.GetSwitch23(b));
    EXPECT_TRUE(b) << "option 5 is unset";
    ASSERT_TRUE(p.GetOption15(d));
    EXPECT_EQ(d, 0.75);
    for (const auto getter :
         {&CWisp2Parameter::GetSwitch19, &CWisp2Parameter::GetSwitch20, &CWisp2Parameter::GetSwitch24})
    {
        // Cleared on each round, as the true left by the previous getter would hide one that does
        // not write.
        b = false;
        ASSERT_TRUE((p.*getter)(b));
        EXPECT_TRUE(b);
    }
    for (const auto getter :
         {&CWisp2Parameter::GetSwitch21, &CWisp2Parameter::GetSwitch22, &CWisp2Parameter::GetOptionalSwitch})
    {
        // Validate has no default for these three, so callers must handle the unset state even
        // after it succeeds.
        EXPECT_FALSE((p.*getter)(b)) << "no default";
    }

    // The counterpart to the object above, with the same kind but the missing options supplied, so
    // that switch 23 turns off and option 6 gets no default.
    CWisp2Parameter all;
    all.SetCalibrationTransformator(Calibration(2));
    all.SetOption3(1);
    all.SetOption4(2);
    all.SetOption5(3);
    // The qualified name selects the base class's option 7, which is the one that keeps Validate
    // from filling in option 6.
    all.CBaseFinderParameter::SetOption7(1.0);
    ASSERT_TRUE(all.Validate());
    ASSERT_TRUE(all.GetSwitch23(b));
    EXPECT_FALSE(b) << "options 3, 4 and 5 are set";
    EXPECT_FALSE(all.GetOption6(d)) << "option 7 of the base is set";
}

TEST(Wisp2Parameter, AssignmentFromAnotherClassLeavesEveryOwnValueUnset)
{
    CWisp2Parameter p;
    p.SetChargeLimit(3);
    p.SetSwitch19(false);
    p.SetBuildingBlockStrings({"H2O"});
    CStandardFinderParameter standard;
    standard.SetThreshSN(7.0);
    // The base part is still copied, as the threshold of 7.0 shows, but the source has none of the
    // values special to this class. They end up unset instead of keeping the 3, the false and the
    // formula from before.
    p.Assign(standard);
    uint32_t u = 0;
    bool b = false;
    std::vector<std::string> blocks;
    EXPECT_FALSE(p.GetChargeLimit(u));
    EXPECT_FALSE(p.GetSwitch19(b));
    EXPECT_FALSE(p.GetBuildingBlockStrings(blocks));
    double t = 0.0;
    ASSERT_TRUE(p.GetThreshSN(t));
    EXPECT_EQ(t, 7.0);
}

// The pointer options are copied as they are; the cancel request is not
// reported by a copy of a source that has none.
class CNeverStop final : public IRequest
{
public:
    // Would let work go on without end; here only the object's address matters, for the pointer
    // comparison.
    bool Continue() override { return true; }
};

TEST(Wisp2Parameter, CopiesTakeTheBuiltInTableAndMemberwiseAssignmentSharesIt)
{
    // Comes first because the next line asks for the built-in table, and the test cannot go on
    // without one.
    RegisterPerioTabSource();
    const std::shared_ptr<const CPerioTab> builtIn = CPerioTab::GetBuiltInTable();
    ASSERT_NE(builtIn, nullptr);
    // Equal in content but a separate object, so comparing pointers tells which of the two tables
    // a parameter set holds.
    const auto own = std::make_shared<const CPerioTab>(*builtIn);

    CWisp2Parameter fresh;
    std::shared_ptr<const CPerioTab> table;
    EXPECT_FALSE(fresh.GetPeriodicTable(table)) << "a new parameter set has none";

    CWisp2Parameter source;
    source.SetPeriodicTable(own);
    source.SetChargeLimit(3);
    IsotopePatternsContainerPtr container;
    // The option keeps the address of this local and not its content, so a copy must return the
    // very same pointer.
    source.SetOption1(&container);
    CNeverStop request;
    source.SetOption2(&request);

    // Cloning carries over the charge limit and both pointer options but replaces the table with
    // the built-in one.
    const std::unique_ptr<CParameter> clone = source.Clone();
    auto* copy = dynamic_cast<CWisp2Parameter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->GetPeriodicTable(table));
    EXPECT_EQ(table, builtIn) << "the built-in table, not the source's";
    uint32_t u = 0;
    ASSERT_TRUE(copy->GetChargeLimit(u));
    EXPECT_EQ(u, 3u);
    IsotopePatternsContainerPtr* containerOut = nullptr;
    ASSERT_TRUE(copy->GetOption1(containerOut));
    EXPECT_EQ(containerOut, &container);
    IRequest* requestOut = nullptr;
    ASSERT_TRUE(copy->GetOption2(requestOut));
    EXPECT_EQ(requestOut, &request);

    CWisp2Parameter slot;
    slot.SetPeriodicTable(own);
    // The source has no table, and Assign does not clear the one already held, although it does
    // leave option 2 unset.
    slot.Assign(fresh);
    ASSERT_TRUE(slot.GetPeriodicTable(table));
    EXPECT_EQ(table, own) << "the assignment slot keeps a table already held";
    EXPECT_FALSE(slot.GetOption2(requestOut));

    CWisp2Parameter memberwise;
    // The assignment operator shares the source's table, unlike Clone and Assign, so the three
    // ways of copying are not interchangeable where the table matters.
    memberwise = source;
    ASSERT_TRUE(memberwise.GetPeriodicTable(table));
    EXPECT_EQ(table, own);
}

} // namespace
} // namespace KORU::QOR

namespace KORU::QOR
{
TEST(Wisp2Parameter, TheDeisotopingThresholdsAreCopiedAndClearedByReset)
{
    CWisp2Parameter p;
    double quality = -1.0;
    // Starts as true, the opposite of the value stored below, so reading false from the copy
    // proves that it was written.
    bool reestimate = true;
    EXPECT_FALSE(p.GetMinPatternQuality(quality));
    EXPECT_FALSE(p.GetReestimateNoise(reestimate));
    p.SetMinPatternQuality(0.4);
    // False is stored as a set value: the getter returns true and delivers false, which differs
    // from the unset state checked above.
    p.SetReestimateNoise(false);
    const CWisp2Parameter copy(p);
    ASSERT_TRUE(copy.GetMinPatternQuality(quality));
    EXPECT_EQ(quality, 0.4);
    ASSERT_TRUE(copy.GetReestimateNoise(reestimate));
    EXPECT_FALSE(reestimate);
    CWisp2Parameter assigned;
    assigned.Assign(p);
    EXPECT_TRUE(assigned.GetMinPatternQuality(quality));
    // Both options must go back to unset, not merely to zero or false, so the getters have to
    // return false again.
    p.Reset();
    EXPECT_FALSE(p.GetMinPatternQuality(quality));
    EXPECT_FALSE(p.GetReestimateNoise(reestimate));
}
} // namespace KORU::QOR
