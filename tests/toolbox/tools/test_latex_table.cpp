// The LaTeX parameter table: single values, ranges, texts, the frame of an
// empty table and the stream format it leaves.
#include "toolbox/tools/LatexTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace KORU::QOR::UNSUPPORTED;

namespace
{

// Both tests build their expected text from this frame, so a change to the table's layout is made
// here once.
const char* const kHead = "\\begin{tabular}{|l|r|}\n\\hline\n\\em{Parameter} & \\em{Value} \\\\\n\\hline\n";
const char* const kTail = "\\hline\n\\end{tabular}\n";

TEST(LatexTable, RowsShowTextsValuesOrRangesWithTheirDecimals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::ostringstream out;
    // The lists are names, texts, lower values, upper values, steps and decimals. Equal bounds
    // give one value (a), and so does a step of 0 although 1 and 3 differ (c). A text wins over
    // the numbers and is copied unescaped (d_x). An upper bound of nan is unequal to 4, so the row
    // shows a range (e).
    ASSERT_EQ(DumpParameterTableLatex(out, {"a", "b", "c", "d_x", "e"}, {"", "", "", "$\\sigma$ & more", ""},
                                      {2.5, 1, 1, 1, 4}, {2.5, 3, 3, 3, nan}, {0.1, 0.5, 0, 0.5, 1},
                                      {2, 1, 0, 3, 1}),
              1);
    EXPECT_EQ(out.str(), std::string(kHead) +
                             "a & 2.50 \\\\\n"
                             "b & 1.0 .. 3.0 (0.5) \\\\\n"
                             "c & 1 \\\\\n"
                             "d_x & $\\sigma$ & more \\\\\n"
                             "e & 4.0 .. nan (1.0) \\\\\n" +
                             kTail);
    // Left in fixed notation with the last row's decimals.
    out.str("");
    out << 2.0;
    EXPECT_EQ(out.str(), "2.0");
}

TEST(LatexTable, NoParametersGiveTheFrameAloneAndRowsStopAtTheShortestInput)
{
    std::ostringstream out;
    ASSERT_EQ(DumpParameterTableLatex(out, {}, {}, {}, {}, {}, {}), 1);
    EXPECT_EQ(out.str(), std::string(kHead) + kTail);
    out.str("");
    // A fresh stream would print 0.123457, so the precision is set even when no row is written.
    out << 0.1234567890123456789;
    EXPECT_EQ(out.str(), "0.1234567890123457");

    std::ostringstream shorter;
    // The decimals have one entry, so row b is dropped although the other lists hold two.
    ASSERT_EQ(DumpParameterTableLatex(shorter, {"a", "b"}, {"x", "y"}, {1, 2}, {1, 2}, {0, 0}, {1}), 1);
    EXPECT_EQ(shorter.str(), std::string(kHead) + "a & x \\\\\n" + kTail);
}

} // namespace
