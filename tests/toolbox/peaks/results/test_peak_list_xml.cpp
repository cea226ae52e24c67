// The XML peak-list form of the peak list result.

#include "toolbox/peaks/results/PeakListXml.h"

#include "tests/toolbox/peaks/results/fixtures/pklist_golden.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// The peaks of the golden text (fixtures/make_peaklist_golden.py).
CPeakFinderResult GoldenList()
{
    // The four peaks are chosen for what they lack: the first has every written value, the second
    // a width but no mass, the third a mass and a width of zero, the last nothing. Changing a
    // written value breaks the match with kPeakListGolden unless that text changes too.
    CPeakFinderResult list;
    tagPeakFinderResult full;
    full.SetIndex(1234); // never written
    full.SetMass(1000.0);
    full.SetDoubleIndex(1234.25);
    full.SetLeftIndex(1230.5);
    full.SetRightIndex(1238.0);
    full.SetLeftY(12.5);
    full.SetRightY(13.25);
    full.SetAbsIntensity(4567.125);
    full.SetArea(98765.4321);
    full.SetFwhm(0.25);
    full.SetSignalToNoise(42.0);
    full.SetGoodness(0.875);
    full.SetAuxIntensity(5.0); // never written
    list.AppendPeak(full);
    tagPeakFinderResult widthOnly;
    widthOnly.SetFwhm(0.1);
    list.AppendPeak(widthOnly);
    tagPeakFinderResult zeroWidth;
    zeroWidth.SetMass(503.0);
    zeroWidth.SetAbsIntensity(1.0 / 3.0);
    // Resolution is mass over width, so a set width of 0.0 would divide by zero; the writer has to
    // leave the resolution out.
    zeroWidth.SetFwhm(0.0);
    zeroWidth.SetSignalToNoise(7.5);
    list.AppendPeak(zeroWidth);
    list.AppendPeak(tagPeakFinderResult());
    return list;
}

std::string Written(const CPeakFinderResult& list, bool widthAndNoise, const std::string& creator)
{
    std::ostringstream os;
    list.WriteXml(os, widthAndNoise, 7, creator);
    return os.str();
}

TEST(PeakListXml, WriterMatchesTheGoldenTextWithEscapedCreatorAndNoResolutionForZeroWidth)
{
    // The creator holds a quote, a less-than sign and an ampersand, which would break the XML
    // attribute if they went out as they are.
    EXPECT_EQ(Written(GoldenList(), true, "a\"b<c&d"), kPeakListGolden);
}

TEST(PeakListXml, EmptyListAndUnrequestedWidthAndNoise)
{
    EXPECT_EQ(Written(CPeakFinderResult(), true, MakePeakListCreator()),
              "<?xml version=\"1.0\"?>\n<pklist creator=\"QMT0_0_0_127, vc80\">\n</pklist>\n");
    const std::string text = Written(GoldenList(), false, "x");
    EXPECT_EQ(text.find("<fwhm>"), std::string::npos);
    EXPECT_EQ(text.find("<sn>"), std::string::npos);
    // The resolution is written even when the width is not requested: 1000.0 / 0.25 = 4000 for the
    // first peak, so the width can still be worked out from the text.
    EXPECT_NE(text.find("<reso>4000</reso>"), std::string::npos);
}

TEST(PeakListXml, ReaderTakesMassIntensityAreaAndWidthAndAppends)
{
    std::istringstream is("<?xml version=\"1.0\"?>\n<pklist creator=\"x\">\n<pk><mass>1000</mass><absi>5</absi>"
                          "<area>7</area><reso>10000</reso></pk>\n<pk><mass>200</mass><reso>inf</reso></pk>"
                          "<pk><mass>300</mass><reso>0</reso><fwhm>0.5</fwhm></pk></pklist>");
    CPeakFinderResult list;
    list.SortByKey(4);
    // This empty peak takes position 0, so the three peaks read land at 1 to 3, which shows that
    // ReadXml appends and keeps what is there.
    list.AppendPeak(tagPeakFinderResult());
    ASSERT_EQ(list.ReadXml(is), 1u);
    ASSERT_EQ(list.GetNumPeaks(), 4u);
    EXPECT_EQ(list.GetMass(1), 1000.0);
    EXPECT_EQ(list.GetAbsIntensity(1), 5.0);
    EXPECT_EQ(list.GetArea(1), 7.0);
    // The text gives no width here, so it comes from mass over resolution: 1000 / 10000 = 0.1.
    EXPECT_DOUBLE_EQ(list.GetFwhm(1), 0.1);
    EXPECT_TRUE(std::isnan(list.GetFwhm(2))); // a resolution that is no number leaves the width unset
    EXPECT_EQ(list.GetFwhm(3), 0.5);
}

TEST(PeakListXml, ReaderStatuses)
{
    const struct
    {
        const char* text;
        uint32_t status;
        uint32_t peaks;
    } cases[] = {
        {"<pklist>", kPeakListNotXml, 0},
        {"", kPeakListNotXml, 0},
        {"<other/>", kPeakListElementMissing, 0},
        {"<pklist creator=\"x\"></pklist>", 1, 0},
        {"<pklist><pk><mass>1</mass></pk><pk><absi>2</absi></pk><pk><mass>3</mass></pk></pklist>",
         kPeakListElementMissing, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::istringstream is(c.text);
        // ReadXml appends, so each case needs a list of its own for the count to hold. In the last
        // case the second pk has no mass: the first peak stays in the list and the third is not
        // reached, which gives a count of 1.
        CPeakFinderResult list;
        EXPECT_EQ(list.ReadXml(is), c.status);
        EXPECT_EQ(list.GetNumPeaks(), c.peaks);
    }
}

TEST(PeakListXml, RoundTripStopsAtAWrittenPeakWithoutMass)
{
    // The writer writes a peak without mass, and the reader stops at it:
    // both are kept as stored files may rely on them.
    std::istringstream is(Written(GoldenList(), true, "x"));
    CPeakFinderResult read;
    EXPECT_EQ(read.ReadXml(is), kPeakListElementMissing);
    ASSERT_EQ(read.GetNumPeaks(), 1u);
    EXPECT_EQ(read.GetMass(0), 1000.0);
    EXPECT_EQ(read.GetFwhm(0), 0.25);

    CPeakFinderResult twice;
    // Both passes read into the same list; the text holds one peak with a mass, so the count
    // reaches 2.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::istringstream again(Written(read, true, "x"));
        EXPECT_EQ(twice.ReadXml(again), 1u);
    }
    EXPECT_EQ(twice.GetNumPeaks(), 2u);
}

} // namespace
} // namespace KORU::TEST::PEAKS
