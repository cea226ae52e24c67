// The WISP result's peak-list XML forms and text tables.

#include "toolbox/peaks/results/PeakListXml.h"
#include "toolbox/peaks/results/WispResult.h"

#include "tests/toolbox/peaks/results/fixtures/wisp_golden.inc"

#include <gtest/gtest.h>

#include <sstream>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Sets the certainty value and its presence flag separately, so a record can say "certain" while
// the flag marks that statement as unset.
void Charge(tagWispFinderResult& r, int32_t z, bool certaintySet, bool certain)
{
    r.m_nCharge = z;
    r.m_bHasCharge = true;
    r.m_bChargeCertain = certain;
    r.m_bHasChargeCertain = certaintySet;
}

// The records of the golden texts (fixtures/make_wisp_golden.py).
CWispResult Golden()
{
    // The golden texts depend on the values and on the order of appending, so any change here
    // needs matching fixtures. The records differ in which fields are present, to cover the gaps a
    // writer must handle.
    CWispResult result;
    tagWispFinderResult full;
    full.SetMass(1000.0);
    // Above 2147483647, so writing it as a signed 32-bit number would turn it negative.
    full.m_nWispIndex = 4000000000u;
    full.m_bHasWispIndex = true;
    full.SetIndex(7); // the plain index is never written
    full.m_dWispLeftIndex = 10.5;
    full.m_bHasWispLeftIndex = true;
    full.m_dWispRightIndex = 12.25;
    full.m_bHasWispRightIndex = true;
    full.SetLeftIndex(99.0); // nor are the plain borders
    full.SetAbsIntensity(4567.125);
    full.SetArea(98765.4321);
    Charge(full, 2, true, true);
    // Differs from the charge of 2, so the text shows which of the two was written.
    full.m_nFuzzyCharge = 3;
    full.m_bHasFuzzyCharge = true;
    full.m_bFuzzyChargeCertain = true;
    full.m_bHasFuzzyChargeCertain = true;
    full.SetFwhm(0.25);
    full.m_dChiSq = 1.5;
    full.m_bHasChiSq = true;
    full.SetSignalToNoise(42.0);
    full.m_dMeanAbsDeviation = 0.125;
    full.m_bHasMeanAbsDeviation = true;
    full.SetGoodness(0.875);
    full.m_dMzShift = 0.001;
    full.m_bHasMzShift = true;
    result.AppendWispPeak(full);

    tagWispFinderResult uncertain;
    uncertain.SetMass(503.0);
    // One third has no finite decimal form, which makes the number of written digits visible.
    uncertain.SetAbsIntensity(1.0 / 3.0);
    Charge(uncertain, 3, true, false);
    uncertain.m_nFuzzyCharge = 1;
    uncertain.m_bHasFuzzyCharge = true;
    uncertain.m_bFuzzyChargeCertain = true; // its flag unset: not certain
    // Present but zero, unlike the records where the width is missing altogether.
    uncertain.SetFwhm(0.0);
    uncertain.SetGoodness(0.5);
    result.AppendWispPeak(uncertain);

    // A record with nothing set still takes part in the output under test.
    result.AppendWispPeak(tagWispFinderResult());
    tagWispFinderResult single;
    single.SetMass(600.0);
    single.SetAbsIntensity(7.0);
    Charge(single, 1, false, true); // certainty unset
    result.AppendWispPeak(single);
    tagWispFinderResult massOnly;
    massOnly.SetMass(700.0);
    result.AppendWispPeak(massOnly);
    tagWispFinderResult shifted;
    shifted.SetMass(800.0);
    shifted.SetFwhm(0.5);
    shifted.m_dMzShift = -0.25;
    shifted.m_bHasMzShift = true;
    result.AppendWispPeak(shifted);
    return result;
}

TEST(WispXml, ShortAndHeaderFormsMatchTheGoldenTexts)
{
    const CWispResult result = Golden();
    std::ostringstream shortForm;
    // The attributes contain <, & and a double quote, which XML does not allow unescaped inside a
    // double-quoted value.
    result.WriteXml(shortForm, "1.<0", "27 & 28", "a\"b", "v1", true);
    EXPECT_EQ(shortForm.str(), kWispShortGolden);
    // The writer leaves its precision on the caller's stream, where the default is 6; later output
    // to the same stream is affected.
    EXPECT_EQ(shortForm.precision(), 12);

    CWispResult first;
    first.AppendWispPeak(result.GetWispPeaks()[0]);
    std::ostringstream header;
    first.WriteXmlWithHeader(header, "1.0", "", "QOR", "2.0", "id<7>", 4000000000u, 2000.5 / 3.0, 3, false);
    EXPECT_EQ(header.str(), kWispHeaderGolden);
}

TEST(WispXml, EmptyResultAndTheDefaultHeader)
{
    std::ostringstream os;
    CWispResult().WriteXml(os, false);
    EXPECT_EQ(os.str(), "<pklist date=\"\"  creator=\"" + MakePeakListCreator() + "\"  version=\"" +
                            GetPeakListVersionTag() + "\">\n</pklist>\n");
    std::ostringstream declared;
    CWispResult().WriteXml(declared, true);
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test; a miss gives npos, not 0.
    EXPECT_EQ(declared.str().rfind("<?xml version=\"1.0\"?>\n<pklist", 0), 0u);
}

TEST(WispTable, PlainAndBoxedTablesMatchTheGoldenTexts)
{
    const CWispResult result = Golden();
    const struct
    {
        uint32_t mode;
        const char* golden;
    } cases[] = {
        {0, kWispPlainTableGolden},
        {9, kWispBoxedTable9Golden},
        {10, kWispBoxedTable10Golden},
        {3, kWispBoxedTable3Golden},
    };
    for (const auto& c : cases)
    {
        // Adds the mode to any failure message, since all cases share the same expectation.
        SCOPED_TRACE(c.mode);
        std::ostringstream os;
        result.WriteTable(os, c.mode);
        EXPECT_EQ(os.str(), c.golden);
        // The stream stays in fixed notation with four decimals.
        os.str("");
        // Emptying the string keeps the stream's format flags. A fresh stream would print 1.5, so
        // the zeros come from the settings WriteTable left behind.
        os << 1.5;
        EXPECT_EQ(os.str(), "1.5000");
    }
}

TEST(WispTable, EmptyBoxedTableIsTopHeaderTop)
{
    std::ostringstream os;
    CWispResult().WriteTable(os, 9);
    // The rule is 88 dashes wide. Without rows it appears only twice, around the header, and no
    // further closing rule follows.
    const std::string top(88, '-');
    EXPECT_EQ(os.str(), top + "\n|    m/z    | massMIso  |   Intensity   |       Area    |   z   |  Goodness  |  Width  |\n" +
                            top + "\n");
}

} // namespace
} // namespace KORU::TEST::PEAKS
