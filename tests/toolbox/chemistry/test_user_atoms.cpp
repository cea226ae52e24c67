/*
 * Builds atoms from definition texts such as C{12,0.5;13,0.5} and X<0.5C+0.25^13C>, or from
 * ready-made records, and checks their isotopes and abundances. CreateUserDefinedAtom only builds
 * the atom, while AddUserDefinedAtom on the table also enters it under its text. Most tests work
 * on a private copy of the built-in table, so an entered atom stays local to the test. Failing
 * definitions are told apart by exception type and status code, and must leave the table as it
 * was.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/ElementDefinition.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace KORU::QOR;

namespace
{

// The copy is held by a shared_ptr because entering a user atom needs a table with shared
// ownership; on a plain local table the call throws std::bad_weak_ptr.
std::shared_ptr<CPerioTab> OwnTable()
{
    return std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
}

// Skips the text parser, so a test can feed fractions straight to SetUserDefinedAtom. In a share
// such as {12, 0.0, 0.45} the first number is the nominal mass and the last the fraction.
ElementDefinitionRecord IsotopeList(const std::string& symbol, std::vector<IsotopeShare> shares)
{
    ElementDefinitionRecord record;
    record.name = symbol;
    record.kind = ElementDefinitionRecord::kIsotopeList;
    record.isotopes = std::move(shares);
    return record;
}

} // namespace

TEST(UserAtoms, AnIsotopeListBecomesAMixtureAtomEnteredUnderItsText)
{
    const auto table = OwnTable();
    std::shared_ptr<CAtoms> atom;
    table->AddUserDefinedAtom("C{12,0.5;13,0.5}", atom);
    ASSERT_TRUE(atom);
    EXPECT_EQ(atom->GetSymbol(), "C{12,0.5;13,0.5}");
    EXPECT_EQ(atom->GetName(), "C{12,0.5;13,0.5}");
    EXPECT_EQ(atom->GetAtomicNumber(), 6u);
    EXPECT_EQ(atom->GetValency(), 4);
    EXPECT_TRUE(atom->IsUserDefined());
    EXPECT_TRUE(atom->IsMixture());
    ASSERT_EQ(atom->GetIsotopeCount(), 2u);
    EXPECT_EQ(atom->GetIsotopeMass(0), 12.0);
    EXPECT_EQ(atom->GetIsotopeAbundance(0), 0.5);
    // The text names only the mass number 13; the exact mass is looked up.
    EXPECT_EQ(atom->GetIsotopeMass(1), 13.0033548378);
    EXPECT_EQ(atom->GetIsotopeAbundance(1), 0.5);
    EXPECT_EQ(table->FindAtom("C{12,0.5;13,0.5}"), atom);

    // A second definition of the same text hands out a new atom; the table
    // keeps the first.
    std::shared_ptr<CAtoms> again;
    table->AddUserDefinedAtom("C{12,0.5;13,0.5}", again);
    EXPECT_NE(again, atom);
    EXPECT_EQ(table->FindAtom("C{12,0.5;13,0.5}"), atom);
}

TEST(UserAtoms, FractionsBelowOneAreFilledByTheNaturalElement)
{
    const auto table = OwnTable();
    const auto atom = CreateUserDefinedAtom("X<0.5C+0.25^13C>", table);
    const auto carbon = table->FindConstAtom("C");
    const double c12 = carbon->GetAbundanceByNominalMass(12);
    const double c13 = carbon->GetAbundanceByNominalMass(13);
    // Weights 0.5 (C), 0.25 (^13C) and the natural remainder 0.25.
    EXPECT_DOUBLE_EQ(atom->GetAbundanceByNominalMass(12), 0.5 * c12 + 0.25 * c12);
    // ^13C is pure, so its weight counts in full: 0.5 * c13 from C, 0.25 from ^13C and 0.25 * c13
    // from the remainder.
    EXPECT_DOUBLE_EQ(atom->GetAbundanceByNominalMass(13), 0.5 * c13 + 0.25 * 1.0 + 0.25 * c13);
    // The ^13C share is merged into carbon's own isotope of that mass, not appended as a further
    // one.
    EXPECT_EQ(atom->GetIsotopeCount(), carbon->GetIsotopeCount());
    EXPECT_FALSE(table->FindConstAtom("X<0.5C+0.25^13C>"));
}

TEST(UserAtoms, FractionsAboveOneAreScaledDown)
{
    const auto table = OwnTable();
    // The fractions add up to 2, so each is halved: 1.5 / 2 = 0.75 and 0.5 / 2 = 0.25.
    const auto atom = CreateUserDefinedAtom("X<1.5^12C+0.5^13C>", table);
    EXPECT_DOUBLE_EQ(atom->GetAbundanceByNominalMass(12), 0.75);
    EXPECT_DOUBLE_EQ(atom->GetAbundanceByNominalMass(13), 0.25);
}

TEST(UserAtoms, ExplicitListsMustSumToOne)
{
    const auto table = OwnTable();
    CAtoms short_("C{...}", 6);
    try
    {
        // 0.45 + 0.45 = 0.9 falls short of 1. Unlike the X<...> form, an isotope list is not
        // topped up with the natural element but refused.
        short_.SetUserDefinedAtom({IsotopeList("C", {{12, 0.0, 0.45}, {13, 0.0, 0.45}})}, table);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CAtoms::SetUserDefinedAtom: Isotope fractions must sum to 1.0");
    }
    EXPECT_EQ(short_.GetIsotopeCount(), 0u);

    CAtoms scaled("C{...}", 6);
    // Only a sum below 1 is refused. Here 0.6 + 0.6 = 1.2 is scaled down, giving 0.6 / 1.2 = 0.5
    // each.
    EXPECT_EQ(scaled.SetUserDefinedAtom({IsotopeList("C", {{12, 0.0, 0.6}, {13, 0.0, 0.6}})}, table), 1);
    EXPECT_DOUBLE_EQ(scaled.GetAbundanceByNominalMass(12), 0.5);
    EXPECT_DOUBLE_EQ(scaled.GetAbundanceByNominalMass(13), 0.5);
}

TEST(UserAtoms, FailedDefinitionsRaiseTheirStatusAndEnterNothing)
{
    struct Case
    {
        const char* text;
        int32_t status;
    };
    const Case cases[] = {
        {"X<0.5C+0.5N>", 609},  {"X<0.5C+0.5Xx>", 608}, {"C{99,1}", 613},
        {"X<-0.5C>", 614},      {"X<0.5C+N>", 608},     {"X<0.5C+0.5C{12,0;13,0}>", 610},
    };
    for (const Case& c : cases)
    {
        // A new table for each case keeps the size comparison free of effects from earlier texts.
        const auto table = OwnTable();
        const std::size_t before = table->GetSize();
        try
        {
            table->AddUserDefinedAtom(c.text);
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.text << ": no exception";
        }
        catch (const UserAtomDefinitionException& e)
        {
            EXPECT_EQ(e.GetErrorCode(), c.status) << c.text;
            EXPECT_EQ(e.GetErrorId(), "PERIOTAB_USERATOM_INVALID");
            EXPECT_EQ(std::string(e.what()), std::string("The user-defined atom ") + c.text + " cannot be defined.");
        }
        EXPECT_EQ(table->GetSize(), before) << c.text;
        EXPECT_FALSE(table->FindConstAtom(c.text)) << c.text;
    }
}

TEST(UserAtoms, TextsNamingNoElementRaiseNoSuchAtom)
{
    // The place of the unknown symbol decides the error: Xx as the first component raises
    // NoSuchAtomException here, while Xx after a valid C gives status 608 in the test above.
    const auto table = OwnTable();
    for (const char* text : {"Xx", "Xx{12,1}", "#C", "X<0.5Xx+0.5C>"})
    {
        EXPECT_THROW(CreateUserDefinedAtom(text, table), NoSuchAtomException) << text;
    }
}

TEST(UserAtoms, AnElementWithoutNaturalAtomCannotBeMixed)
{
    const auto table = std::make_shared<CPerioTab>();
    // This carbon is set by hand in a default-constructed table, so the element is known but has
    // no natural atom to draw isotopes from.
    table->SetAtom("C", "user carbon", 6, {12.0, 13.0033548378}, {0.9, 0.1}, 4);
    try
    {
        CreateUserDefinedAtom("C{12,0.5;13,0.5}", table);
        FAIL() << "no exception";
    }
    catch (const UserAtomDefinitionException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), 615);
    }
}

TEST(UserAtoms, AnUnownedTableCannotEnterUserAtoms)
{
    CPerioTab table(*CPerioTab::GetBuiltInTable());
    EXPECT_THROW(table.AddUserDefinedAtom("C{12,0.5;13,0.5}"), std::bad_weak_ptr);
    EXPECT_FALSE(table.FindConstAtom("C{12,0.5;13,0.5}"));
}
