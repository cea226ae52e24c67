// The line rules of text parameter files, as the TORVE format and the
// toolbox's folder data set both read them.
#include "foundation/ParameterLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace KORU::TEST
{
namespace
{

using KORU::DRL::GENERIC::ParameterValue;

// The fraction is dropped before the range is judged, so 2147483647.9 is still found as 2147483647
// while -2147483649 is refused. A text that is no number counts as found, with the value 0.
TEST(ParameterLines, IntegersTruncateAndAreRefusedOutsideThe32BitRange)
{
    struct Case
    {
        const char* line;
        ParameterValue expected;
        int32_t value;
    };
    // The smallest 32-bit value is written as -2147483647 - 1 because 2147483648 alone does not
    // fit an int.
    const std::vector<Case> cases = {
        {"##$TD= 3.9", ParameterValue::Found, 3},
        {"##$TD= -3.9", ParameterValue::Found, -3},
        {"##$TD= 2147483647.9", ParameterValue::Found, 2147483647},
        {"##$TD= -2147483648.9", ParameterValue::Found, -2147483647 - 1},
        {"##$TD= abc", ParameterValue::Found, 0},
        {"##$TD= 3e9", ParameterValue::OutOfRange, 77},
        {"##$TD= -2147483649", ParameterValue::OutOfRange, 77},
        {"##$TD= nan", ParameterValue::OutOfRange, 77},
        {"##$TD= -inf", ParameterValue::OutOfRange, 77},
        {"##$TD 12", ParameterValue::Absent, 77},
        {"##$SI= 12", ParameterValue::Absent, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The 77 marks an untouched value: for an absent or out-of-range parameter the caller's
        // default must survive.
        int32_t value = 77;
        EXPECT_EQ(KORU::DRL::GENERIC::ReadParameterInteger(c.line, "##$TD=", value), c.expected);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ParameterLines, TheValueFollowsTheLinesFirstEqualsSignOrAngleBracket)
{
    double real = -1.0;
    // The name may stand anywhere in the line, but the value is read after the first equals sign
    // of the line, so the result is 7 and not 2.
    EXPECT_EQ(KORU::DRL::GENERIC::ReadParameterReal("x=7 ##$ML2= 2", "##$ML2=", real), ParameterValue::Found);
    EXPECT_DOUBLE_EQ(real, 7.0);

    std::string text;
    EXPECT_EQ(KORU::DRL::GENERIC::ReadParameterText("##$ID= <abcd>", "##$ID=", text), ParameterValue::Found);
    EXPECT_EQ(text, "abcd>");
    // Without an angle bracket the value starts right after the equals sign and keeps its leading
    // blank. With one it starts after the bracket, and the closing bracket stays.
    EXPECT_EQ(KORU::DRL::GENERIC::ReadParameterText("##$ID= plain", "##$ID=", text), ParameterValue::Found);
    EXPECT_EQ(text, " plain");
    // The name matches but no sign follows, so the text keeps its former value.
    EXPECT_EQ(KORU::DRL::GENERIC::ReadParameterText("##$ID plain", "##$ID", text), ParameterValue::Absent);
    EXPECT_EQ(text, " plain");
}

TEST(ParameterLines, LinesDropOneCarriageReturnAndATextEndingInALineFeedHasNoEmptyLastLine)
{
    // Two carriage returns before a line feed leave one in the line. An empty text has no lines at
    // all, while a lone line feed gives one empty line.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a\r\nb\n\nc", {"a", "b", "", "c"}}, {"x\n", {"x"}}, {"\r\r\n", {"\r"}}, {"", {}}, {"\n", {""}},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        std::vector<std::string> lines;
        KORU::DRL::GENERIC::ForEachTextLine(text, [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(lines, expected);
    }
}

} // namespace
} // namespace KORU::TEST
