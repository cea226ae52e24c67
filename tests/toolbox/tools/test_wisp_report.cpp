// The WISP HTML report: the page frame, the parameter items, the table
// whose header is the union of the records' columns, and the escaping of
// the caller's texts.
#include "tests/toolbox/tools/DumpTestSupport.h"
#include "toolbox/tools/WispReport.h"

#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::UNSUPPORTED;
using KORU::TEST::DUMPS::Content;

namespace
{

// The name goes into both title and heading and must be passed already escaped, since this helper
// builds expected text and escapes nothing itself.
std::string Head(const std::string& name)
{
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n<title>WispReport for " +
           name + "</title>\n</head>\n<body>\n<h1>WispReport for " + name + "</h1>\n<h3>Parameter Settings:</h3>\n";
}

const char* const kTail = "</body>\n</html>\n";

// The fixture runs the report into a temporary file and hands the page back as a string, so that
// tests can compare markup directly.
class WispReportTest : public KORU::TEST::DUMPS::DumpTest
{
protected:
    // Successive calls in one test reuse the same file, so read the returned text, not the file,
    // to compare two reports. The name may be null and is passed on as it is.
    std::string Report(const char* name, const CWispResult& result, const CWispParameter& parameter)
    {
        const std::string path = m_Dir.File("report.html");
        EXPECT_EQ(WispReport(path.c_str(), name, result, parameter), 1);
        return Content(path);
    }
};

// A parameter that was never set gives no list item, so a default CWispParameter leaves the list
// empty. Without peaks a single line of text stands in place of the table.
TEST_F(WispReportTest, AnEmptyResultGivesTheParameterListAndTheNoResultsLine)
{
    EXPECT_EQ(Report("run", CWispResult(), CWispParameter()),
              Head("run") + "<ul>\n</ul>\nNo results obtained for your parameter\n" + kTail);

    CWispParameter parameter;
    parameter.SetChargeLimit(3);
    parameter.SetBuildingBlockStrings({"C4.9384H7.7583N1.3577O1.4773S0.0417"});
    parameter.SetRelativeThresholdBasePeak(0.5);
    parameter.SetMinimumIntensity(100);
    parameter.SetMaximumIntensity(1e6);
    parameter.SetThreshSN(3.14159265);
    parameter.SetGoodnessThreshold(0.25);
    parameter.SetMaxNumberOfPeaks(50);
    // Numbers appear with at most six significant digits: 3.14159265 becomes 3.14159 and 1e6
    // becomes 1e+06. The building block item is numbered and has a blank after its colon; the
    // other items have none.
    EXPECT_EQ(Report("run", CWispResult(), parameter),
              Head("run") +
                  "<ul>\n"
                  "<li> ChargeLimit:3</li>\n"
                  "<li> BuildingBlockString1: C4.9384H7.7583N1.3577O1.4773S0.0417</li>\n"
                  "<li> RelativeThresholdBasePeak:0.5</li>\n"
                  "<li> MinimumIntensity:100</li>\n"
                  "<li> MaximumIntensity:1e+06</li>\n"
                  "<li> ThreshSN:3.14159</li>\n"
                  "<li> GoodnessThreshold:0.25</li>\n"
                  "<li> MaxNumberOfPeaks:50</li>\n"
                  "</ul>\n"
                  "No results obtained for your parameter\n" +
                  kTail);
}

// The two records share only mMIso. Record 0 adds z and two goodness values, record 1 adds area,
// chi-square and the last sigma, so both rows need seven cells after the index.
TEST_F(WispReportTest, TheHeaderHoldsEveryRecordsColumnsAndARowLeavesAMissingCellEmpty)
{
    // A field written directly counts as present only with its flag, hence the pairs of lines;
    // SetGoodnessList needs no flag from the caller.
    std::vector<tagWispFinderResult> records(2);
    records[0].m_dMIsoMass = 1000.123456;
    records[0].m_bHasMIsoMass = true;
    records[0].m_nCharge = 2;
    records[0].m_bHasCharge = true;
    records[0].SetGoodnessList({0.5, 0.25});
    records[1].m_dMIsoMass = 2000;
    records[1].m_bHasMIsoMass = true;
    records[1].m_dWispArea = 1234.5;
    records[1].m_bHasWispArea = true;
    records[1].m_dChiSq2 = 0.00004;
    records[1].m_bHasChiSq2 = true;
    records[1].m_dSigmaOfTauEmg = -7;
    records[1].m_bHasSigmaOfTauEmg = true;
    CWispResult result;
    result.SetWispPeaks(records);
    // Values have four decimals, so 1000.123456 becomes 1000.1235. The 0.00004 of record 1 prints
    // as 0.0000, which is a present value, unlike the empty cell that record 0 has in that column.
    // The charge is printed as an integer, and rows are numbered from 1.
    EXPECT_EQ(Report("two", result, CWispParameter()),
              Head("two") +
                  "<ul>\n</ul>\n"
                  "<table border style=\"font-size:smaller\">\n<tr>\n<th>i</th>\n"
                  "<th>mMIso</th>\n<th>Area</th>\n<th>z</th>\n<th>&chi;<sup>2</sup></th>\n"
                  "<th>Goodness 1</th>\n<th>Goodness 2</th>\n<th>&sigma;<sub>&tau;EMG</sub></th>\n"
                  "</tr>\n"
                  "<tr>\n<td>1</td>\n<td>1000.1235</td>\n<td></td>\n<td>2</td>\n<td></td>\n"
                  "<td>0.5000</td>\n<td>0.2500</td>\n<td></td>\n</tr>\n"
                  "<tr>\n<td>2</td>\n<td>2000.0000</td>\n<td>1234.5000</td>\n<td></td>\n<td>0.0000</td>\n"
                  "<td></td>\n<td></td>\n<td>-7.0000</td>\n</tr>\n"
                  "</table>\n" +
                  kTail);
}

// Each value is a different number, so a swapped pair of columns shows up in the row. The mass of
// 1 appears nowhere in that row because the table has no column for it.
TEST_F(WispReportTest, EveryColumnAppearsInItsOrderAndAtMostSixGoodnessValues)
{
    tagWispFinderResult r;
    r.SetMass(1);
    r.SetAbsIntensity(2);
    r.SetGoodness(3);
    r.SetFwhm(4);
    r.SetSignalToNoise(5);
    // Takes the value and its flag by reference and sets them together, as a value without its
    // flag would not get a column.
    const auto set = [](double& value, bool& flag, double v)
    {
        value = v;
        flag = true;
    };
    set(r.m_dMIsoMass, r.m_bHasMIsoMass, 6);
    set(r.m_dWispArea, r.m_bHasWispArea, 7);
    set(r.m_dAcsn, r.m_bHasAcsn, 8);
    set(r.m_dSigmaGauss, r.m_bHasSigmaGauss, 9);
    set(r.m_dSigmaEmg, r.m_bHasSigmaEmg, 10);
    set(r.m_dTauEmg, r.m_bHasTauEmg, 11);
    set(r.m_dChiSq2, r.m_bHasChiSq2, 12);
    set(r.m_dSigmaOfMassGauss, r.m_bHasSigmaOfMassGauss, 13);
    set(r.m_dSigmaOfMassEmg, r.m_bHasSigmaOfMassEmg, 14);
    set(r.m_dSigmaOfSigmaGauss, r.m_bHasSigmaOfSigmaGauss, 15);
    set(r.m_dSigmaOfSigmaEmg, r.m_bHasSigmaOfSigmaEmg, 16);
    set(r.m_dSigmaOfTauEmg, r.m_bHasSigmaOfTauEmg, 17);
    r.m_nCharge = -3;
    r.m_bHasCharge = true;
    // Seven values for six columns: 21 to 26 are shown and 27 is dropped.
    r.SetGoodnessList({21, 22, 23, 24, 25, 26, 27});
    CWispResult result;
    result.SetWispPeaks({r});
    const std::string page = Report("all", result, CWispParameter());
    // The order is that of the page, not that of the calls above: the goodness values stand
    // between chi-square and the sigmas of the fitted quantities.
    const char* const headers[] = {"mMIso",
                                   "IMIso",
                                   "Area",
                                   "z",
                                   "Goodness",
                                   "FWHM",
                                   "SNRatio",
                                   "ACSN",
                                   "&sigma;<sub>G</sub>",
                                   "&sigma;<sub>EMG</sub>",
                                   "&tau;<sub>EMG</sub>",
                                   "&chi;<sup>2</sup>",
                                   "Goodness 1",
                                   "Goodness 2",
                                   "Goodness 3",
                                   "Goodness 4",
                                   "Goodness 5",
                                   "Goodness 6",
                                   "&sigma;<sub>mG</sub>",
                                   "&sigma;<sub>mEMG</sub>",
                                   "&sigma;<sub>&sigma;G</sub>",
                                   "&sigma;<sub>&sigma;EMG</sub>",
                                   "&sigma;<sub>&tau;EMG</sub>"};
    std::string expectedHeader = "<tr>\n<th>i</th>\n";
    for (const char* h : headers)
    {
        expectedHeader += std::string("<th>") + h + "</th>\n";
    }
    // The closing row tag is part of the search text, so a surplus column after the last one fails
    // the test as well.
    EXPECT_NE(page.find(expectedHeader + "</tr>\n"), std::string::npos) << page;
    // Read against the headers, mMIso is 6, IMIso is the absolute intensity 2 and Area is 7. The
    // charge keeps its minus sign and has no decimals.
    const std::string expectedRow = "<tr>\n<td>1</td>\n<td>6.0000</td>\n<td>2.0000</td>\n<td>7.0000</td>\n"
                                    "<td>-3</td>\n<td>3.0000</td>\n<td>4.0000</td>\n<td>5.0000</td>\n"
                                    "<td>8.0000</td>\n<td>9.0000</td>\n<td>10.0000</td>\n<td>11.0000</td>\n"
                                    "<td>12.0000</td>\n<td>21.0000</td>\n<td>22.0000</td>\n<td>23.0000</td>\n"
                                    "<td>24.0000</td>\n<td>25.0000</td>\n<td>26.0000</td>\n<td>13.0000</td>\n"
                                    "<td>14.0000</td>\n<td>15.0000</td>\n<td>16.0000</td>\n<td>17.0000</td>\n"
                                    "</tr>\n";
    // The search text runs from the opening to the closing row tag, so it matches only a row with
    // exactly these cells.
    EXPECT_NE(page.find(expectedRow), std::string::npos) << page;
}

// The four characters <, >, & and the double quote are replaced both in the name and in the
// building blocks. Only the first two building block strings are listed; a third one is ignored.
TEST_F(WispReportTest, TheReportNameAndBuildingBlocksAreEscaped)
{
    CWispParameter parameter;
    parameter.SetBuildingBlockStrings({"<Glc>2 & \"x\"", "C6H12O6", "never shown"});
    EXPECT_EQ(Report("a<b> & \"c\"", CWispResult(), parameter),
              Head("a&lt;b&gt; &amp; &quot;c&quot;") +
                  "<ul>\n"
                  "<li> BuildingBlockString1: &lt;Glc&gt;2 &amp; &quot;x&quot;</li>\n"
                  "<li> BuildingBlockString2: C6H12O6</li>\n"
                  "</ul>\n"
                  "No results obtained for your parameter\n" +
                  kTail);
    // A null name gives the same head as an empty one. The comparison stops at the length of the
    // head, so what follows does not matter here.
    EXPECT_EQ(Report(nullptr, CWispResult(), CWispParameter()).substr(0, Head("").size()), Head(""));
    // A null path is reported through the return value, not by an exception.
    EXPECT_EQ(WispReport(nullptr, "x", CWispResult(), CWispParameter()), kDumpFileFailed);
}

} // namespace
