/*
 * Reads and writes periodic tables as text and checks what ends up in the table, the line record,
 * the status and stderr. ParseLine sorts one line into a status: 1 for an isotope line, 605 for an
 * atom line starting with a star, 601 for anything else. Read applies such lines to a table in
 * order, so an atom line supplies the number and name for the isotope lines after it, and a stream
 * without lines gives status 600 and an exception. Write produces the same format, and a round
 * trip ties the two together.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace KORU::QOR;

namespace
{

// Gives a test its own filled table, so reading over it leaves the shared built-in table alone.
CPerioTab LoadedTable()
{
    CPerioTab table;
    table.LoadBuiltInTable();
    return table;
}

int32_t Parse(const std::string& line, CPerioTabLineRecord& record)
{
    return CPerioTab::ParseLine(record, line);
}

} // namespace

TEST(PerioTabText, ReadsAnAtomBlockWithItsNameAndIsotopes)
{
    // The flag passed to Read ends up as the user-defined mark of atoms the text creates; the
    // remaining values must not depend on it.
    for (const bool flag : {true, false})
    {
        CPerioTab table = LoadedTable();
        std::istringstream in("*X\t2\t200\t$Xenium\n398X 398.1 0.25 1\n399X\t399.2\t0.75\t1\n");
        EXPECT_EQ(table.Read(in, flag), 1);
        const auto x = table.FindConstAtom("X");
        ASSERT_TRUE(x);
        EXPECT_EQ(x->GetAtomicNumber(), 200u);
        EXPECT_EQ(x->GetName(), "Xenium");
        EXPECT_EQ(x->IsUserDefined(), flag);
        ASSERT_EQ(x->GetIsotopeCount(), 2u);
        EXPECT_EQ(x->GetIsotopeMass(0), 398.1);
        EXPECT_EQ(x->GetIsotopeAbundance(0), 0.25);
        EXPECT_EQ(x->GetIsotopeAbundance(1), 0.75);
        EXPECT_EQ(x->GetValency(), 1);
        EXPECT_EQ(table.GetStatus(), 1);
        EXPECT_EQ(table.GetMassDifferenceH(), 1.0062767457300001);
    }
}

TEST(PerioTabText, AnIsotopeLineReplacesTheIsotopeOfItsNominalMassAndRenormalises)
{
    CPerioTab table = LoadedTable();
    std::istringstream in("13C 13.1 0.5 4\n");
    table.Read(in, true);
    const auto c = table.FindConstAtom("C");
    // Carbon already has an isotope of nominal mass 13, so the line replaces that entry and the
    // count stays at 15.
    EXPECT_EQ(c->GetIsotopeCount(), 15u);
    EXPECT_EQ(c->GetMassByNominalMass(13), 13.1);
    double sum = 0.0;
    for (uint64_t i = 0; i < c->GetIsotopeCount(); ++i)
    {
        sum += c->GetIsotopeAbundance(i);
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
    const double c12 = CPerioTab::GetBuiltInTable()->FindConstAtom("C")->GetAbundanceByNominalMass(12);
    // The new 0.5 is stored first and the abundances are then divided by their sum. Carbon 12 is
    // the other isotope that contributes, so with c12 near 0.99 the result is about 0.5 / 1.49, or
    // 0.336.
    EXPECT_NEAR(c->GetAbundanceByNominalMass(13), 0.5 / (c12 + 0.5), 1e-15);
    EXPECT_EQ(c->GetName(), "C");
    // Although Read was called with true, changing an isotope of an existing atom does not turn
    // that atom into a user-defined one.
    EXPECT_FALSE(c->IsUserDefined());
    // The process-wide built-in table is not touched by a table that read
    // over a copy of it.
    CPerioTab copy(*CPerioTab::GetBuiltInTable());
    std::istringstream again("13C 13.1 0.5 4\n");
    copy.Read(again, true);
    EXPECT_EQ(CPerioTab::GetBuiltInTable()->FindConstAtom("C")->GetMassByNominalMass(13), 13.0033548378);
}

TEST(PerioTabText, LineKindsAndTheirRecords)
{
    struct Case
    {
        const char* line;
        int32_t status;
    };
    // Leading spaces are accepted but a leading tab is not, the mass number may be absent, and
    // text after the valency is ignored. The literal after \x80 is split because a hex escape
    // would otherwise swallow the digits and the C that follow.
    const Case cases[] = {
        {"", 601},
        {"# comment", 601},
        {"   # indented comment", 601},
        {"\t13C 13.1 0.5 4", 601},
        {" \t ", 601},
        {"\x80" "13C 13.1 0.5 4", 601},
        {"13 13.1 0.5 4", 601},
        {"13C 13.1 0.5", 601},
        {"*C 2", 601},
        {"13C 13.1 0.5 4", 1},
        {"C 13.1 0.5 4 extra", 1},
        {"*C 2 6", 605},
        {"  *C 2 6 $Carbon", 605},
    };
    for (const Case& c : cases)
    {
        CPerioTabLineRecord record;
        EXPECT_EQ(Parse(c.line, record), c.status) << c.line;
    }
    CPerioTabLineRecord record;
    // The leading digits are the mass number and the rest of the token is the symbol, so 13^13C
    // splits into 13 and ^13C.
    ASSERT_EQ(Parse("13^13C\t13.0033548378\t1\t4", record), 1);
    EXPECT_EQ(record.symbol, "^13C");
    EXPECT_EQ(record.massNumber, 13);
    EXPECT_EQ(record.exactMass, 13.0033548378);
    EXPECT_EQ(record.abundance, 1.0);
    EXPECT_EQ(record.valency, 4);
    // The name runs from the dollar sign to the next one or to the end of the line, so the
    // trailing "more" is dropped. Several dollar signs in front of a name are skipped together.
    ASSERT_EQ(Parse("*H2O\t3\t1\t$Heavy water$ more", record), 605);
    EXPECT_EQ(record.atomicNumber, 1);
    EXPECT_EQ(record.name, "Heavy water");
    ASSERT_EQ(Parse("*X 1 7 $$$Name", record), 605);
    EXPECT_EQ(record.name, "Name");
    // An atom line without a name part leaves the record's name as it was, so a caller reusing a
    // record must clear it if an old name would be wrong.
    record.name = "kept";
    ASSERT_EQ(Parse("*X 1 7", record), 605);
    EXPECT_EQ(record.name, "kept");
}

TEST(PerioTabText, UnusableNumbersMakeTheLineMalformed)
{
    // Masses must be finite, above zero and not absurdly large: 1e300 fits a double and is still
    // refused. The value 99999999999 does not fit a 32-bit integer, so it spoils a valency or an
    // atomic number.
    const char* lines[] = {
        "13C nan 0.5 4",
        "13C inf 0.5 4",
        "13C 1e300 0.5 4",
        "13C -13 0.5 4",
        "13C 0 0.5 4",
        "13C abc 0.5 4",
        "13C 13.1 nan 4",
        "13C 13.1 inf 4",
        "13C 13.1 -0.5 4",
        "13C 13.1 0.5 99999999999",
        "*X 1 99999999999",
        "*X 1 -5",
    };
    for (const char* line : lines)
    {
        CPerioTabLineRecord record;
        // A marker value shows that a refused line leaves the record untouched, even where the
        // fields before the bad one were readable.
        record.atomicNumber = 3;
        EXPECT_EQ(Parse(line, record), 601) << line;
        EXPECT_EQ(record.atomicNumber, 3) << line;
        EXPECT_TRUE(record.symbol.empty()) << line;
    }
    // Read over a table, the malformed lines change nothing.
    CPerioTab table = LoadedTable();
    std::istringstream in("13C nan 0.5 4\n13C 13.1 -1 4\n14C 1e300 1 4\n");
    table.Read(in, true);
    EXPECT_EQ(table.FindConstAtom("C")->GetMassByNominalMass(13), 13.0033548378);
    EXPECT_EQ(table.FindConstAtom("C")->GetIsotopeCount(), 15u);
}

TEST(PerioTabText, StreamsWithoutLinesFailWithStatus600)
{
    {
        CPerioTab table = LoadedTable();
        std::istringstream empty("");
        testing::internal::CaptureStderr();
        EXPECT_THROW(table.Read(empty, true), PeriotabInitException);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Periodic table stream does not contain any lines.");
        EXPECT_EQ(table.GetStatus(), 600);
        // A table at 600 still answers lookups.
        EXPECT_TRUE(table.FindConstAtom("C"));
    }
    {
        CPerioTab table;
        std::istringstream failed("13C 13.1 0.5 4\n");
        // The text is there, but a stream already in the failed state yields no line and counts as
        // having none.
        failed.setstate(std::ios::failbit);
        testing::internal::CaptureStderr();
        EXPECT_THROW(table.Read(failed, true), PeriotabInitException);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(table.GetStatus(), 600);
    }
    {
        CPerioTab table;
        std::istringstream atEnd("13C 13.1 0.5 4\n");
        std::string line;
        // Reading to the end first leaves a stream that once had lines but has none left. Read
        // still throws here, but prints nothing to stderr.
        while (std::getline(atEnd, line))
        {
        }
        testing::internal::CaptureStderr();
        EXPECT_THROW(table.Read(atEnd, true), PeriotabInitException);
        EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(table.GetSize(), 0u);
    }
}

TEST(PerioTabText, UserOnlyWritingSkipsTheBuiltInData)
{
    CPerioTab table = LoadedTable();
    std::ostringstream out;
    table.Write(out, true);
    EXPECT_EQ(out.str(), "");
    table.SetAtom("Xy", "Mine", {100.5}, {1.0}, 2);
    std::ostringstream mine;
    table.Write(mine, true);
    // The isotope label is the mass rounded to a whole number, so 100.5 is written as 101Xy. The 0
    // in the atom line is the atomic number, which this SetAtom call does not give.
    EXPECT_EQ(mine.str(), "*Xy\t1\t0\t$Mine\n101Xy\t100.5\t1\t2\n\n");
}

TEST(PerioTabText, WritesAHeaderThenOneBlockPerEntry)
{
    const CPerioTab table = LoadedTable();
    std::ostringstream out;
    table.Write(out, false);
    const std::string text = out.str();
    std::istringstream lines(text);
    std::string line;
    for (int i = 0; i < 14; ++i)
    {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line[0], '#') << i;
        if (i == 0)
        {
            EXPECT_EQ(line, "# Except for the valencies these data are based on the values published on");
        }
    }
    // An atom line holds symbol, isotope count, atomic number and name. Its isotope lines follow,
    // and an empty line closes the block.
    EXPECT_NE(text.find("\n*C\t15\t6\t$C\n8C\t8.037675\t0\t4\n9C\t"), std::string::npos);
    EXPECT_NE(text.find("\n*^13C\t1\t6\t$C\n13^13C\t13.0033548378\t1\t4\n\n"), std::string::npos);
    // Write leaves its precision set on the caller's stream, so numbers written there later are
    // affected too.
    EXPECT_EQ(out.precision(), 14);
}

TEST(PerioTabText, WrittenTablesReadBackTheSame)
{
    CPerioTab source = LoadedTable();
    // The first mass has more digits than Write keeps. Rounding to 14 significant digits gives a
    // relative error of at most 5e-14, which is why the masses below are compared within 1e-13 of
    // their size.
    source.SetAtom("Xy", "Two words", 77, {100.123456789012345, 101.5}, {0.3, 0.7}, 2);
    std::stringstream text;
    source.Write(text, false);
    CPerioTab target;
    target.Read(text, true);
    ASSERT_EQ(target.GetSize(), source.GetSize());
    for (const auto& [symbol, atom] : source.GetAtoms())
    {
        const auto read = target.FindConstAtom(symbol);
        ASSERT_TRUE(read) << symbol;
        EXPECT_EQ(read->GetAtomicNumber(), atom->GetAtomicNumber()) << symbol;
        EXPECT_EQ(read->GetName(), atom->GetName()) << symbol;
        EXPECT_EQ(read->GetValency(), atom->GetValency()) << symbol;
        ASSERT_EQ(read->GetIsotopeCount(), atom->GetIsotopeCount()) << symbol;
        for (uint64_t i = 0; i < atom->GetIsotopeCount(); ++i)
        {
            EXPECT_NEAR(read->GetIsotopeMass(i), atom->GetIsotopeMass(i), atom->GetIsotopeMass(i) * 1e-13)
                << symbol;
            EXPECT_NEAR(read->GetIsotopeAbundance(i), atom->GetIsotopeAbundance(i), 1e-13) << symbol;
        }
    }
}

TEST(PerioTabText, IsotopeLinesBeforeAnyAtomLineMakeElementsNamedBySymbol)
{
    CPerioTab table;
    std::istringstream in("50Q 50.0 1 1\n*R 1 9 $Arr\n60R 60.0 1 2\n61S 61.0 1 2\n");
    table.Read(in, false);
    // No atom line comes before 50Q, so the atomic number stays 0 and the symbol serves as the
    // name.
    EXPECT_EQ(table.FindConstAtom("Q")->GetAtomicNumber(), 0u);
    EXPECT_EQ(table.FindConstAtom("Q")->GetName(), "Q");
    EXPECT_EQ(table.FindConstAtom("R")->GetName(), "Arr");
    // The name is used once; the atomic number stays for the next element.
    EXPECT_EQ(table.FindConstAtom("S")->GetName(), "S");
    EXPECT_EQ(table.FindConstAtom("S")->GetAtomicNumber(), 9u);
}

TEST(PerioTabText, AnElementTakesAtMostTheIsotopeCap)
{
    std::string text;
    for (int a = 1; a <= 1200; ++a)
    {
        text += std::to_string(a) + "Q " + std::to_string(a) + ".0 1 1\n";
    }
    text += "5Q 5.25 1 1\n";
    CPerioTab table;
    std::istringstream in(text);
    table.Read(in, true);
    const auto q = table.FindConstAtom("Q");
    EXPECT_EQ(q->GetIsotopeCount(), CPerioTab::kMaxIsotopesPerElement);
    // The masses arrive in rising order, so 1001 comes after the cap is reached and is not stored;
    // a nominal mass the element lacks gives 0.
    EXPECT_EQ(q->GetMassByNominalMass(1001), 0.0);
    // A known nominal mass is still replaced beyond the cap.
    EXPECT_EQ(q->GetMassByNominalMass(5), 5.25);
}

TEST(PerioTabText, CarriageReturnsOfWindowsLineEndsAreDropped)
{
    CPerioTab table;
    // The name reaches to the end of the line, so a carriage return left in place would become
    // part of it.
    std::istringstream in("*W\t1\t74\t$Wolfram\r\n184W 183.95 1 6\r\n");
    table.Read(in, true);
    EXPECT_EQ(table.FindConstAtom("W")->GetName(), "Wolfram");
}
