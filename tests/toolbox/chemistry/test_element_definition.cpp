/*
 * Checks the parser for element definitions, which come as an isotope list in braces,
 * C{12,0.9;13,0.1}, or as a mixture in angle brackets, X<0.5C+0.5N>. CElementDefinition turns
 * either form into records with a name, a fraction, a kind and isotopes, and ExpectRecords
 * compares these field by field. The last test covers the small helpers that recognise the forms
 * and split the parts.
 */
#include "toolbox/chemistry/ElementDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

struct Share
{
    int32_t massNumber;
    double abundance;
};

struct Expected
{
    const char* name;
    double fraction;
    // 1 stands for a part without an isotope list, 2 for one with a parsed list, and 0 for a list
    // that could not be used.
    int32_t kind;
    std::vector<Share> isotopes;
};

void ExpectRecords(const std::string& text, const std::vector<Expected>& expected)
{
    const CElementDefinition definition(text);
    const auto& records = definition.GetRecords();
    // A failed ASSERT leaves this helper but not the calling test, so the remaining texts are
    // still checked. The text in the message tells which one failed.
    ASSERT_EQ(records.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(records[i].name, expected[i].name) << text << " " << i;
        EXPECT_EQ(records[i].fraction, expected[i].fraction) << text << " " << i;
        EXPECT_EQ(records[i].kind, expected[i].kind) << text << " " << i;
        ASSERT_EQ(records[i].isotopes.size(), expected[i].isotopes.size()) << text << " " << i;
        for (std::size_t k = 0; k < expected[i].isotopes.size(); ++k)
        {
            EXPECT_EQ(records[i].isotopes[k].massNumber, expected[i].isotopes[k].massNumber) << text;
            EXPECT_DOUBLE_EQ(records[i].isotopes[k].abundance, expected[i].isotopes[k].abundance) << text;
            // The parser fills in the mass number and the abundance; value keeps its zero.
            EXPECT_EQ(records[i].isotopes[k].value, 0.0);
        }
    }
}

} // namespace

TEST(ElementDefinition, IsotopeFormsGiveOneNormalisedRecord)
{
    ExpectRecords("C{12,0.9;13,0.1}", {{"C", 1.0, 2, {{12, 0.9}, {13, 0.1}}}});
    // Abundances are divided by their sum: 9 and 1 add up to 10 and become 0.9 and 0.1.
    ExpectRecords("C{12,9;13,1}", {{"C", 1.0, 2, {{12, 0.9}, {13, 0.1}}}});
    ExpectRecords("C{12,0.9;junk;13,0.1}", {{"C", 1.0, 2, {{12, 0.9}, {13, 0.1}}}});
    // A mass number that does not fit 32 bits is ignored like a piece
    // without a comma.
    ExpectRecords("C{99999999999,1;13,1}", {{"C", 1.0, 2, {{13, 1.0}}}});
}

TEST(ElementDefinition, CompositeFormsGiveOneRecordPerPart)
{
    ExpectRecords("X<0.5C+0.5N>", {{"C", 0.5, 1, {}}, {"N", 0.5, 1, {}}});
    ExpectRecords("X<0.5C+0.5N{14,0.5;15,0.5}>", {{"C", 0.5, 1, {}}, {"N", 0.5, 2, {{14, 0.5}, {15, 0.5}}}});
    // Without a leading number a plain part gives an empty name and the fraction 1. A part with an
    // isotope list, as in the next text, keeps its name.
    ExpectRecords("X< C+N>", {{"", 1.0, 1, {}}, {"", 1.0, 1, {}}});
    ExpectRecords("X<N{15,1}>", {{"N", 1.0, 2, {{15, 1.0}}}});
    // Blanks around the parts are dropped, and so is the empty piece between the two plus signs.
    ExpectRecords("X<0.25 C+ +0.75 N>", {{"C", 0.25, 1, {}}, {"N", 0.75, 1, {}}});
}

TEST(ElementDefinition, UnusableTextsGiveNoUsableRecord)
{
    // Neither form: no records.
    for (const char* text : {"C{12,1", "Xx", "", "X<>", "X>C<"})
    {
        EXPECT_FALSE(CElementDefinition(text).IsParsed()) << text;
    }
    // Abundances that are negative, not finite or summing to 0 fail the
    // isotope parse: one record of kind 0 without entries.
    for (const char* text : {"C{12,0;13,0}", "C{12,-1;13,2}", "C{12,nan;13,1}", "C{12,inf}", "C{}", "C{junk}"})
    {
        const CElementDefinition definition(text);
        // One record is present even though the isotope parse failed, so callers must look at the
        // kind and not just at the number of records.
        ASSERT_EQ(definition.GetRecords().size(), 1u) << text;
        EXPECT_EQ(definition.GetRecords()[0].kind, 0) << text;
        EXPECT_TRUE(definition.GetRecords()[0].isotopes.empty()) << text;
        EXPECT_FALSE(CIsotopeDefinition(text).IsParsed()) << text;
    }
}

TEST(ElementDefinition, FormTestsLookAtTheClosingCharacters)
{
    // The opening bracket is missing and the answer is still true, so a positive result does not
    // prove that the text is complete.
    EXPECT_TRUE(HasAngleForm("X0.5C>"));
    EXPECT_FALSE(HasAngleForm("X<0.5C"));
    EXPECT_TRUE(HasBraceForm("C12,1}"));
    EXPECT_TRUE(HasAngleAndBraceForm("X<C{12,1}>"));
    EXPECT_TRUE(IsPlainPart("0.5C"));
    std::vector<std::string> parts;
    EXPECT_TRUE(SplitParts(" 0.5C+ +  N", parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"0.5C", "N"}));
    // Pieces that are empty after trimming are discarded; with none left the split reports
    // failure.
    EXPECT_FALSE(SplitParts("+ +", parts));
}
