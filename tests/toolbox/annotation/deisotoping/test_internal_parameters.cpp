// The seven set-ups of the working parameters, field by field.
#include "toolbox/annotation/deisotoping/InternalParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace KORU::QOR;

namespace
{

// One row of the table: a set-up method and the value it has to leave in each field. Rows are
// filled by position, and several neighbours share a type, so two swapped values would still
// compile.
struct SExpected
{
    const char* name;
    void (CInternalParameters::*setUp)();
    double windowBelow;
    double windowAbove;
    double spacingsBelow;
    double spacingsAbove;
    double minChargeContrast;
    double absoluteWidth;
    double relativeWidth;
    bool useRelativeWidth;
    double widthEstimateFactor;
    double minPeakFitScore;
    double minFallbackScore;
    double minRemainingFraction;
    uint32_t checkShiftedDuplicates;
    double minClusterTestMass;
    bool extendPeakLimit;
    bool checkPeakBelow;
};

using P = CInternalParameters;
// The order and the names matter to the tests below: the row at index 1 has to stay ICR, and the
// switch test compares the names literally.
const SExpected kSetUps[] = {
    {"width definition", &P::SetUpForWidthDefinition, 0.625, 1.25, 2.5, 2.5, 0.02, 0.0, 100.0, true, 100.0, 2.0, 2.0,
     0.2, 0, 0.0, true, false},
    {"ICR", &P::SetUpForIcr, 0.625, 1.25, 2.5, 2.5, 0.02, 0.0, 20.0, true, 1.5, 2.0, 2.0, 0.2, 1, 0.0, true, false},
    {"TOF temperature-compensated", &P::SetUpForTofTemperatureCompensated, 0.625, 1.25, 2.5, 2.5, 0.3, 0.0, 20.0,
     true, 3.0, 2.0, 2.0, 0.2, 0, 0.0, true, false},
    {"ion trap", &P::SetUpForIonTrap, 0.625, 1.25, 2.5, 2.5, 0.3, 0.25, 0.0, false, 0.25, 2.0, 2.0, 0.2, 0, 150.0,
     true, false},
    {"linear", &P::SetUpForLinear, 0.625, 1.25, 2.5, 2.5, 0.3, 0.45, 0.0, false, 0.45, 2.0, 2.0, 0.2, 0, 150.0, false,
     true},
    {"TOF", &P::SetUpForTof, 3.5, 4.5, 4.5, 4.5, 0.3, 0.0, 20.0, true, 3.0, 2.0, 2.0, 0.2, 0, 0.0, true, true},
    {"optional switch", &P::SetUpForOptionalSwitch, 8.5, 10.5, 4.5, 4.5, 0.3, 0.1, 0.0, false, 0.45, 2.0, 2.0, 0.2, 0,
     150.0, false, false},
};

void ExpectSetUp(const CInternalParameters& p, const SExpected& e)
{
    // Adds the row's name to each failure message, since the calls come from loops and the line
    // alone would not tell which set-up failed.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(p.GetWindowBelow(), e.windowBelow);
    EXPECT_EQ(p.GetWindowAbove(), e.windowAbove);
    EXPECT_EQ(p.GetSpacingsBelow(), e.spacingsBelow);
    EXPECT_EQ(p.GetSpacingsAbove(), e.spacingsAbove);
    EXPECT_EQ(p.GetMinChargeContrast(), e.minChargeContrast);
    EXPECT_EQ(p.GetAbsoluteWidth(), e.absoluteWidth);
    EXPECT_EQ(p.GetRelativeWidth(), e.relativeWidth);
    EXPECT_EQ(p.GetUseRelativeWidth(), e.useRelativeWidth);
    EXPECT_EQ(p.GetWidthEstimateFactor(), e.widthEstimateFactor);
    EXPECT_EQ(p.GetMinPeakFitScore(), e.minPeakFitScore);
    EXPECT_EQ(p.GetMinFallbackScore(), e.minFallbackScore);
    EXPECT_EQ(p.GetMinRemainingFraction(), e.minRemainingFraction);
    EXPECT_EQ(p.GetCheckShiftedDuplicates(), e.checkShiftedDuplicates);
    EXPECT_EQ(p.GetMinClusterTestMass(), e.minClusterTestMass);
    EXPECT_EQ(p.GetExtendPeakLimit(), e.extendPeakLimit);
    EXPECT_EQ(p.GetCheckPeakBelow(), e.checkPeakBelow);
}

} // namespace

TEST(InternalParameters, EverySetUpWritesItsWholeColumnWhateverCameBefore)
{
    // Each set-up after every other one (and after a width change): no
    // value of the earlier set-up survives.
    for (const SExpected& before : kSetUps)
    {
        // Seven set-ups before and seven after give 49 pairs, including each set-up run twice in a
        // row.
        for (const SExpected& e : kSetUps)
        {
            CInternalParameters p;
            (p.*before.setUp)();
            // No row expects 7 or 9, so a set-up that forgets to write either width is caught even
            // when the earlier one had the same value.
            p.SetAbsoluteWidth(7.0);
            p.SetRelativeWidth(9.0);
            (p.*e.setUp)();
            ExpectSetUp(p, e);
        }
    }
}

TEST(InternalParameters, NewObjectHoldsTheIcrSetUp)
{
    CInternalParameters fresh;
    ExpectSetUp(fresh, kSetUps[1]);
    CInternalParameters icr;
    // Going through TOF first changes the windows to 3.5 and 4.5. Equality then needs ICR to write
    // its own values back and not rely on those of a new object.
    icr.SetUpForTof();
    icr.SetUpForIcr();
    EXPECT_TRUE(fresh == icr);
    // Changing 20 to 21 shows that the comparison takes in the relative width, so equality above
    // is not empty.
    icr.SetRelativeWidth(21.0);
    EXPECT_FALSE(fresh == icr);
}

TEST(InternalParameters, OptionalSwitchAfterTofLeavesNoTofValue)
{
    CInternalParameters p;
    p.SetUpForTof();
    p.SetUpForOptionalSwitch();
    EXPECT_EQ(p.GetWindowBelow(), 8.5);
    // TOF turns on both this switch and the relative width, so the set-up has to write false
    // explicitly to clear them.
    EXPECT_FALSE(p.GetCheckPeakBelow());
    EXPECT_FALSE(p.GetUseRelativeWidth());
}

TEST(InternalParameters, SwitchesAreSetOnlyByTheirOwnSetUps)
{
    for (const SExpected& e : kSetUps)
    {
        CInternalParameters p;
        (p.*e.setUp)();
        // A std::string makes the comparisons below go by characters; comparing the plain pointers
        // with literals would compare addresses.
        const std::string name = e.name;
        EXPECT_EQ(p.GetCheckShiftedDuplicates() == 1u, name == "ICR") << name;
        EXPECT_EQ(p.GetCheckPeakBelow(), name == "linear" || name == "TOF") << name;
        // Tested in the negative because this switch is on in five of the seven rows and off in
        // the two named.
        EXPECT_EQ(!p.GetExtendPeakLimit(), name == "linear" || name == "optional switch") << name;
    }
}

TEST(InternalParameters, WidthSettersChangeOnlyTheirField)
{
    CInternalParameters p;
    p.SetUpForWidthDefinition();
    p.SetAbsoluteWidth(0.05);
    EXPECT_EQ(p.GetAbsoluteWidth(), 0.05);
    EXPECT_EQ(p.GetRelativeWidth(), 100.0);
    EXPECT_TRUE(p.GetUseRelativeWidth());
    // A negative width is stored as given: the setter checks no range, and it does not touch the
    // absolute width either.
    p.SetRelativeWidth(-3.0);
    EXPECT_EQ(p.GetRelativeWidth(), -3.0);
    EXPECT_EQ(p.GetAbsoluteWidth(), 0.05);
}
