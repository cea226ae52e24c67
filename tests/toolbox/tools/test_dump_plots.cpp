// The plot-shaped dumps: sticks, spikes, boxes, the gnuplot comb and the
// peak sticks over a spectrum, byte for byte.
#include "tests/toolbox/tools/DumpTestSupport.h"
#include "toolbox/tools/DumpPlots.h"

#include <cstdint>
#include <limits>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::UNSUPPORTED;
using KORU::TEST::DUMPS::Content;
using KORU::TEST::DUMPS::DumpCase;
using KORU::TEST::DUMPS::Names;

namespace
{

using V = std::vector<double>;

// Largest inclusive upper bound. It has to be cut to the data, because a 32-bit counter can never
// pass it.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
// Index i holds x = i + 1 and y = 10 x, so every expected line shows which point it came from.
const V kX = {1, 2, 3, 4, 5};
const V kY = {10, 20, 30, 40, 50};

// Only names the suite. Check and the scratch folder m_Dir come from the shared fixture.
class DumpPlots : public KORU::TEST::DUMPS::DumpTest
{
};

// The expected texts also fix how a zero is spelled: sticks and spikes write their base as "0.0",
// the boxes as "0".
TEST_F(DumpPlots, SticksSpikesAndBoxesWriteTheirShapes)
{
    // A stick is a base line, a top line and an empty line that ends it. Spikes take x from the
    // first series and put a base point 0.0001 to either side: x = 1 gives 0.9999, 1 and 1.0001.
    // Interval boxes read the values in twos, so 1, 2, 3, 4 gives the boxes 1..2 and 3..4, and a
    // fifth value has no partner and is dropped. In the boxes case the lower bound 8 is likewise
    // dropped for want of an upper one. A negative lo writes nothing but still succeeds.
    const DumpCase cases[] = {
        {"sticks 1..2", [](const std::string& o) { return DumpSticksRange(o.c_str(), kX, kY, 1, 2); }, 1,
         "2 0.0\n2 20\n\n3 0.0\n3 30\n\n"},
        {"sticks to the largest hi", [](const std::string& o) { return DumpSticksRange(o.c_str(), kX, kY, 3, kMax); },
         1, "4 0.0\n4 40\n\n5 0.0\n5 50\n\n"},
        {"sticks from a negative lo", [](const std::string& o) { return DumpSticksRange(o.c_str(), kX, kY, -1, 2); },
         1, ""},
        {"sticks 3", [](const std::string& o) { return DumpSticks3(o.c_str(), {1, 2}, {2, 3}, {3}); }, 1,
         "1 0.0 0.0\n1 2 3\n\n"},
        {"sticks 4", [](const std::string& o) { return DumpSticks4(o.c_str(), {1}, {2}, {3}, {4}); }, 1,
         "1 0.0 0.0\n1 2 3 4\n\n"},
        {"sticks sum", [](const std::string& o) { return DumpSticksSum(o.c_str(), {1}, {2}, {0.5}); }, 1,
         "1 0.0\n1 2.5\n\n"},
        {"spikes of three series",
         [](const std::string& o) { return DumpSpikes(o.c_str(), {{1, 2}, {10, 20}, {5, 6}}, 0, 1); }, 1,
         "0.9999 0.0 0.0 \n1 10 5 \n1.0001 0.0 0.0 \n1.9999 0.0 0.0 \n2 20 6 \n2.0001 0.0 0.0 \n"},
        {"spikes stop at the shortest series",
         [](const std::string& o) { return DumpSpikes(o.c_str(), {{1, 2}, {10}}, 0, 5); }, 1,
         "0.9999 0.0 \n1 10 \n1.0001 0.0 \n"},
        {"spikes of one series", [](const std::string& o) { return DumpSpikes(o.c_str(), {{2}}, 0, 0); }, 1,
         "1.9999 \n2 \n2.0001 \n"},
        {"no spikes", [](const std::string& o) { return DumpSpikes(o.c_str(), {}, 0, 3); }, 0, std::nullopt},
        {"interval boxes of four values",
         [](const std::string& o) { return DumpIntervalBoxes(o.c_str(), {1, 2, 3, 4}, 5); }, 1,
         "0.9999 0\n1 5\n2 5\n2.0001 0\n2.9999 0\n3 5\n4 5\n4.0001 0\n"},
        {"interval boxes ignore an odd last value",
         [](const std::string& o) { return DumpIntervalBoxes(o.c_str(), {1, 2, 3, 4, 9}, 5); }, 1,
         "0.9999 0\n1 5\n2 5\n2.0001 0\n2.9999 0\n3 5\n4 5\n4.0001 0\n"},
        {"interval boxes of one value", [](const std::string& o) { return DumpIntervalBoxes(o.c_str(), {1}, 5); }, 1,
         ""},
        {"boxes", [](const std::string& o) { return DumpBoxes(o.c_str(), {3.5, 8}, {7.25}, 2.5); }, 1,
         "3.4999 0\n3.5 2.5\n7.25 2.5\n7.2501 0\n"},
        {"integer boxes", [](const std::string& o) { return DumpBoxesInt(o.c_str(), {3}, {7, 8}, 2); }, 1,
         "2.9999 0\n3 2\n7 2\n7.0001 0\n"},
    };
    for (const DumpCase& c : cases)
    {
        Check(c);
    }
}

// Each point gets a short line from just above its height up to one level shared by the whole
// comb, and a last block draws that level from the smallest to the largest x.
TEST_F(DumpPlots, TheCombMarksEveryPointBelowOneCommonLine)
{
    // For heights 1 and 3 the common level is 1.3 x 3 = 3.9. The starts fit 1.1 times the height
    // plus 0.05 times the largest: 1.1 + 0.15 = 1.25 and 3.3 + 0.15 = 3.45. An empty comb shows
    // the bare limits of 1e200 and -1e200, the level being 1.3 x -1e200. Sizes that differ give
    // status 5.
    const DumpCase cases[] = {
        {"empty comb", [](const std::string& o) { return dump_combForGnuPlot(o.c_str(), {}, {}, false); }, 1,
         "\n1e+200 -1.3e+200\n-1e+200 -1.3e+200\n\n"},
        {"comb of two points", [](const std::string& o) { return dump_combForGnuPlot(o.c_str(), {1, 2}, {1, 3}, false); },
         1, "\n1 1.25\n1 3.9\n\n2 3.45\n2 3.9\n\n1 3.9\n2 3.9\n\n"},
        {"sizes 3 and 4", [](const std::string& o) { return dump_combForGnuPlot(o.c_str(), {1, 2, 3}, {1, 2, 3, 4}, false); },
         5, ""},
        {"sizes 3 and 4 appended to nothing",
         [](const std::string& o) { return dump_combForGnuPlot(o.c_str(), {1, 2, 3}, {1, 2, 3, 4}, true); }, 5, ""},
    };
    for (const DumpCase& c : cases)
    {
        Check(c);
    }
}

TEST_F(DumpPlots, AnAppendedCombKeepsTheEarlierOneAndAMismatchChangesNothing)
{
    const std::string path = m_Dir.File("comb.dat");
    ASSERT_EQ(dump_combForGnuPlot(path.c_str(), {1}, {2}, false), 1);
    const std::string first = Content(path);
    EXPECT_EQ(first, "\n1 2.3\n1 2.6\n\n1 2.6\n1 2.6\n\n");
    // The level is worked out for each comb alone: 1.3 x 10 = 13 here, while the first comb keeps
    // its 2.6.
    ASSERT_EQ(dump_combForGnuPlot(path.c_str(), {5}, {10}, true), 1);
    EXPECT_EQ(Content(path), first + "\n5 11.5\n5 13\n\n5 13\n5 13\n\n");
    const std::string both = Content(path);
    EXPECT_EQ(dump_combForGnuPlot(path.c_str(), {5}, {}, true), 5);
    EXPECT_EQ(Content(path), both);
    // A leftover temporary file would appear as a second name.
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"comb.dat"});
    EXPECT_EQ(dump_combForGnuPlot(nullptr, {}, {}, false), kDumpFileFailed);

    // An append whose write fails part-way leaves the earlier combs alone.
    SetDumpWriteLimitForTesting(both.size() + 3);
    // The two combs take 27 + 25 = 52 bytes, so the limit is 55. The third needs 30 more and is
    // therefore cut off within its own text.
    EXPECT_EQ(dump_combForGnuPlot(path.c_str(), {7}, {8}, true), kDumpFileFailed);
    // The limit outlasts the call and would make later dumps fail. The check above is an EXPECT,
    // which does not leave the test, so this line is reached even when it fails.
    ClearDumpWriteLimitForTesting();
    EXPECT_EQ(Content(path), both);
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"comb.dat"});
}

// Every peak ends with one empty line, whatever it could draw. A boundary block and a stick each
// appear only when both of their values are set.
TEST_F(DumpPlots, PeakSticksDrawBoundariesAndSticksAndSkipIndexesOutsideTheSpectrum)
{
    std::vector<tagPeakFinderResult> peaks(6);
    // 0: nothing set.
    // 1: boundaries 1.7 and 3.2, a stick from 0.0.
    peaks[1].SetLeftIndex(1.7);
    // Boundaries are fractional indexes cut to whole ones: 1.7 selects point 1, giving "2 20", and
    // 3.2 selects point 3, giving "4 40".
    peaks[1].SetRightIndex(3.2);
    peaks[1].SetMass(2.5);
    peaks[1].SetAbsIntensity(30);
    // 2: a stick from its intensity offset.
    peaks[2].SetMass(4.5);
    peaks[2].SetAbsIntensity(30);
    // The offset lifts both ends of the stick, which runs from 5 to 5 + 30 = 35.
    peaks[2].SetAuxIntensity(5);
    // 3: boundaries outside the spectrum.
    peaks[3].SetLeftIndex(-3);
    // Indexes -3 and 99 lie outside the five points, so both lines are left out. The empty line of
    // the boundary block still appears, followed by the one that ends the peak.
    peaks[3].SetRightIndex(99);
    // 4: a boundary that is not a number, one just below 0 (index 0).
    peaks[4].SetLeftIndex(std::numeric_limits<double>::quiet_NaN());
    // Cutting -0.5 toward zero gives index 0, hence "1 10". The NaN has to be sorted out before
    // any conversion, because turning it into an integer is undefined.
    peaks[4].SetRightIndex(-0.5);
    // 5: only one boundary and only a mass: nothing but the empty line.
    peaks[5].SetLeftIndex(2);
    peaks[5].SetMass(1);
    CPeakFinderResult result;
    result.SetPeakList(peaks);
    Check({"peak sticks", [&](const std::string& o) { return DumpPeakSticks(o.c_str(), result, kX, kY); }, 1,
           "\n"
           "2 20\n4 40\n\n2.5 0.0\n2.5 30\n\n"
           "4.5 5\n4.5 35\n\n"
           "\n\n"
           "1 10\n\n\n"
           "\n"});
    // Without peaks there is not even an empty line.
    Check({"peak sticks of no peaks", [](const std::string& o) { return DumpPeakSticks(o.c_str(), {}, kX, kY); }, 1,
           ""});
}

} // namespace
