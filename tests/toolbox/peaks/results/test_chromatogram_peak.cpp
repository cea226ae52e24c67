// The chromatogram peak record and point: their XML element and text rows.

#include "toolbox/peaks/results/ChromatogramPeak.h"

#include "tests/toolbox/peaks/results/fixtures/cpf_golden.inc"

#include <gtest/gtest.h>

#include <sstream>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;
using KORU::DRL::GENERIC::CXmlDocument;

// The written document, positioned on its "CPFResult" element for reading.
void Reposition(CXmlDocument& doc)
{
    // Setting the document to its own text parses it afresh, so the search for the element starts
    // from the beginning again. A failed ASSERT returns only from this helper, and the calling
    // test runs on.
    ASSERT_TRUE(doc.SetDoc(doc.GetDoc()));
    ASSERT_TRUE(doc.FindElem("CPFResult"));
}

TEST(ChromatogramPeak, DefaultRecordWritesOnlyTheBaselineType)
{
    CXmlDocument doc;
    CPFResult().WriteXml(doc);
    Reposition(doc);
    EXPECT_TRUE(doc.FindChildElem("BASELINE_TYPE"));
    EXPECT_EQ(doc.GetChildData(), "xx");
    // The search for BASELINE_TYPE has moved the child position on. Starting over lets the two
    // absence checks below cover the children that stand before it too.
    Reposition(doc);
    EXPECT_FALSE(doc.FindChildElem("INDEX"));
    EXPECT_FALSE(doc.FindChildElem("RET_TIME"));
}

TEST(ChromatogramPeak, ElementMatchesTheGoldenText)
{
    CPFResult peak;
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so a signed conversion
    // anywhere on the way to the text would show as a wrong number.
    peak.SetIndex(4000000000u);
    peak.SetRetTime(0.1);
    peak.SetIntensity(1.0 / 3.0);
    peak.SetArea(1e-300);
    peak.SetBaseIntEnd(-2.5);
    peak.SetTangentRetTimeEnd(6.5);
    peak.SetTangentIntStart(12345.678901234567);
    // The width is the one value that is not set again after ClearFlags, so the golden text must
    // do without it although the record still holds 3.0.
    peak.SetWidth(3.0);
    // Cleared flags are not written; the values are set again below.
    peak.ClearFlags();
    peak.SetIndex(4000000000u);
    peak.SetRetTime(0.1);
    peak.SetIntensity(1.0 / 3.0);
    peak.SetArea(1e-300);
    peak.SetBaseIntEnd(-2.5);
    peak.SetTangentRetTimeEnd(6.5);
    peak.SetTangentIntStart(12345.678901234567);
    peak.SetBaselineTypeChar('B', 0);
    // The type has two characters, yet the position given here is 7; the golden text settles what
    // becomes of it.
    peak.SetBaselineTypeChar('V', 7);
    CXmlDocument doc;
    peak.WriteXml(doc);
    EXPECT_EQ(doc.GetDoc(), kChromatogramPeakGolden);
}

TEST(ChromatogramPeak, XmlRoundTripKeepsSetValuesAndTheirFlags)
{
    CPFResult peak;
    peak.SetIndex(4000000000u);
    peak.SetRetTime(12.3456789012345678);
    peak.SetArea(1e-300);
    peak.SetTangentIntStart(5.5);
    peak.SetTangentRetTimeEnd(6.5);
    peak.SetBaselineTypeChar('B', 0);
    peak.SetBaselineTypeChar('V', 1);
    CXmlDocument doc;
    peak.WriteXml(doc);
    EXPECT_NE(doc.GetDoc().find("<INDEX>4000000000</INDEX>"), std::string::npos);
    // The tangent's end time stands before its start intensity.
    EXPECT_LT(doc.GetDoc().find("TANGENT_RET_TIME_END"), doc.GetDoc().find("TANGENT_INT_START"));
    Reposition(doc);

    CPFResult back;
    // Gives the target a width that the element lacks, to show that reading drops old values and
    // flags and does not merge into them.
    back.SetWidth(3.0);
    const uint32_t ok = 1;
    back.ReadXml(doc, &ok);
    EXPECT_EQ(back.GetIndex(), 4000000000u);
    // An exact comparison: the text must carry enough digits to give back the very same double,
    // here and for the 1e-300 area.
    EXPECT_EQ(back.GetRetTime(), peak.GetRetTime());
    EXPECT_EQ(back.GetArea(), 1e-300);
    double value = 0.0;
    EXPECT_TRUE(back.GetTangentIntStart(value));
    EXPECT_EQ(value, 5.5);
    EXPECT_TRUE(back.GetTangentRetTimeEnd(value));
    EXPECT_FALSE(back.HasWidth());
    EXPECT_EQ(back.GetWidth(), 0.0);
    EXPECT_EQ(back.GetBaselineTypeChar1(), 'B');
    EXPECT_EQ(back.GetBaselineTypeChar2(), 'V');
}

TEST(ChromatogramPeak, ReadingIsRefusedWithoutStatusOneAndShortTypesEndInZero)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc("<CPFResult><SN_RATIO>x</SN_RATIO><AREA>2.5</AREA><BASELINE_TYPE>V</BASELINE_TYPE>"
                           "</CPFResult>"));
    ASSERT_TRUE(doc.FindElem("CPFResult"));
    CPFResult peak;
    // A value set beforehand shows that a refused read still empties the record: the return time
    // loses both its flag and its value.
    peak.SetRetTime(1.0);
    const uint32_t failed = 2;
    peak.ReadXml(doc, &failed);
    EXPECT_FALSE(peak.HasRetTime());
    EXPECT_EQ(peak.GetRetTime(), 0.0);
    // A null status is refused like a status other than 1, so the AREA in the element is not
    // taken.
    peak.ReadXml(doc, nullptr);
    EXPECT_FALSE(peak.HasArea());

    const uint32_t ok = 1;
    // The same document is read a third time without repositioning, so the two refused calls must
    // have left it on its element.
    peak.ReadXml(doc, &ok);
    EXPECT_TRUE(peak.HasArea());
    EXPECT_EQ(peak.GetArea(), 2.5);
    EXPECT_FALSE(peak.HasWidth());
    EXPECT_TRUE(peak.HasSNRatio()); // text that is no number: 0, flag set
    EXPECT_EQ(peak.GetSNRatio(), 0.0);
    EXPECT_EQ(peak.GetBaselineTypeChar1(), 'V');
    // A one-character type fills the first place and ends in zero; the second place does not keep
    // the default 'x'.
    EXPECT_EQ(peak.GetBaselineTypeChar2(), '\0');
}

TEST(ChromatogramPeak, TableRowsAndComparisons)
{
    std::ostringstream header;
    CPFResult::WriteTableHeader(header);
    // rfind with start position 0 can match only at the beginning, so this is a test of the
    // prefix.
    EXPECT_EQ(header.str().rfind("#Index\tRetTime\t", 0), 0u);
    EXPECT_NE(header.str().find("TangentRetTimeStart\tTangentRetTimeEnd\tTangentIntStart\tTangentIntEnd\t"
                                "BaselineType\t\n"),
              std::string::npos);
    std::ostringstream row;
    CPFResult().WriteTableRow(row);
    std::string zeros;
    // There are 22 numeric columns, each followed by a tab. The type ends the row without one,
    // whereas the header has a tab after its last name.
    for (int i = 0; i < 22; ++i)
    {
        zeros += "0\t";
    }
    EXPECT_EQ(row.str(), zeros + "xx\n");
    // Every value in the header's order, whatever its flag.
    CPFResult filled;
    // Each column gets its own number, 1 to 22 in the header's order, so two swapped columns would
    // show in the row.
    filled.SetIndex(1);
    filled.SetRetTime(2);
    filled.SetIntensity(3);
    filled.SetSNRatio(4);
    filled.SetWidth(5);
    filled.SetArea(6);
    filled.SetBaseline(7);
    filled.SetSkewness(8);
    filled.SetRetTimeStart(9);
    filled.SetRetTimeEnd(10);
    filled.SetIntStart(11);
    filled.SetIntEnd(12);
    filled.SetBaseIntStart(13);
    filled.SetBaseIntEnd(14);
    filled.SetWidthStart(15);
    filled.SetWidthEnd(16);
    filled.SetWidthSignalStart(17);
    filled.SetWidthSignalEnd(18);
    filled.SetTangentRetTimeStart(19);
    filled.SetTangentRetTimeEnd(20);
    filled.SetTangentIntStart(21);
    filled.SetTangentIntEnd(22);
    // Clearing the flags leaves the values in place. The table row prints them all the same, while
    // the XML element would leave them out.
    filled.ClearFlags();
    std::ostringstream filledRow;
    filled.WriteTableRow(filledRow);
    std::string counted;
    for (int i = 1; i <= 22; ++i)
    {
        counted += std::to_string(i) + "\t";
    }
    EXPECT_EQ(filledRow.str(), counted + "xx\n");
    // Reading zeroes every value before it takes what the element holds.
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc("<CPFResult><AREA>2.5</AREA></CPFResult>"));
    ASSERT_TRUE(doc.FindElem("CPFResult"));
    const uint32_t ok = 1;
    filled.ReadXml(doc, &ok);
    std::ostringstream readRow;
    filled.WriteTableRow(readRow);
    // The area is the sixth column: five zeros, 2.5, then 16 zeros of two characters each make up
    // the 22. The type is back at its default "xx", since the element has none.
    EXPECT_EQ(readRow.str(), "0\t0\t0\t0\t0\t2.5\t" + zeros.substr(0, 2 * 16) + "xx\n");

    CPFResult a;
    CPFResult b;
    a.SetIntensity(5.0);
    EXPECT_FALSE(CPFResult::ByIntensityDescending(a, b)); // b lacks it
    b.SetIntensity(3.0);
    EXPECT_TRUE(CPFResult::ByIntensityDescending(a, b));
    // The arguments are swapped for the ascending order: 3 comes before 5.
    EXPECT_TRUE(CPFResult::ByIntensityAscending(b, a));
    b.ClearFlags();
    // The plain getter does not look at the flag; only HasIntensity tells whether the value
    // counts.
    EXPECT_EQ(b.GetIntensity(), 3.0);
    EXPECT_FALSE(b.HasIntensity());
}

TEST(ChromatogramPoint, CodeTestsAndRow)
{
    // Codes 0, 3 and 5 are in the first set and 2, 3 and 8 in the second, so 3 is in both. Code 1
    // is in neither and has a test of its own; 9 answers no to all three.
    const struct
    {
        uint32_t code;
        bool first;
        bool second;
        bool one;
    } cases[] = {{0, true, false, false}, {1, false, false, true}, {2, false, true, false},
                 {3, true, true, false},  {5, true, false, false}, {8, false, true, false},
                 {9, false, false, false}};
    for (const auto& c : cases)
    {
        CPFPoint point(4);
        point.SetCode(c.code);
        EXPECT_EQ(point.IsCodeInFirstSet(), c.first) << c.code;
        EXPECT_EQ(point.IsCodeInSecondSet(), c.second) << c.code;
        EXPECT_EQ(point.IsCodeOne(), c.one) << c.code;
    }
    // The constructor takes the index, which the row prints as 7; the code starts at 1 without
    // being set.
    CPFPoint point(7);
    EXPECT_EQ(point.GetCode(), 1u);
    point.SetIntensity(2.5);
    point.SetBaseline(0.5);
    EXPECT_EQ(point.GetTotalIntensity(), 3.0);
    EXPECT_TRUE(CPFPoint::ByIndex(CPFPoint(1), point));
    std::ostringstream os;
    CPFPoint::WriteTableHeader(os);
    point.WriteTableRow(os);
    // The code column has a blank before its single digit. The return time was not set and prints
    // as 0.
    EXPECT_EQ(os.str(), "#RetTime\tIntensity\tBaseline\tIndex\tCode\n0\t2.5\t0.5\t7\t 1\n");
}

} // namespace
} // namespace KORU::TEST::PEAKS
