/*
 * Checks how COMRALogHandler filters, formats and delivers lines, and when LogException throws.
 * Threshold and handler are set on the class itself, so they apply to every later Log call. The
 * fixture's Lines() holds what its own handler received.
 */
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <regex>

using namespace KORU::OMRA;
using KORU::OMRA::TEST::LogCaptureTest;

namespace
{
// Local date and time to the second with the local offset, then the rest.
const std::string kStamp = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2})";
} // namespace

using LogHandlerTest = LogCaptureTest;

TEST_F(LogHandlerTest, DefaultThresholdPassesOnlyErrors)
{
    COMRALogHandler::Log("warn", 16);
    EXPECT_TRUE(Lines().empty());
    COMRALogHandler::Log("bad", 256);
    ASSERT_EQ(Lines().size(), 1u);
    // regex_match must cover the whole line, so extra text before the stamp or after the message
    // fails.
    EXPECT_TRUE(std::regex_match(Lines()[0].first, std::regex(kStamp + " OMRA error: bad")))
        << Lines()[0].first;
    EXPECT_EQ(Lines()[0].second, 256u);
}

TEST_F(LogHandlerTest, PrefixPerLevel)
{
    struct Case
    {
        uint32_t level;
        const char* expected;
    };
    // Only levels 1, 16 and 256 have a prefix. For others, such as 2 or 300, the text follows the
    // stamp directly, without even a space.
    const Case cases[] = {
        {1, " OMRA message: x"}, {16, " OMRA warning: x"}, {256, " OMRA error: x"}, {2, "x"}, {300, "x"}};
    COMRALogHandler::SetLogLevel(1);
    for (const Case& c : cases)
    {
        COMRALogHandler::Log("x", c.level);
    }
    ASSERT_EQ(Lines().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].level);
        EXPECT_TRUE(std::regex_match(Lines()[i].first, std::regex(kStamp + cases[i].expected)))
            << Lines()[i].first;
        EXPECT_EQ(Lines()[i].second, cases[i].level);
    }
}

TEST_F(LogHandlerTest, BelowThresholdIsDropped)
{
    // The threshold is inclusive: with 17, level 16 is dropped and level 17 passes.
    COMRALogHandler::SetLogLevel(17);
    COMRALogHandler::Log("w", 16);
    COMRALogHandler::Log("m", 1);
    EXPECT_TRUE(Lines().empty());
    COMRALogHandler::Log("exactly", 17);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(LogHandlerTest, ErrorLevelRaisesEvenWhenTheLineIsFiltered)
{
    // One above the error level, so the line is filtered while the exception is still thrown.
    COMRALogHandler::SetLogLevel(257);
    const COMRABaseException& e = COMRAFileException(120, "f", 1, "/p", "opening");
    EXPECT_THROW(COMRALogHandler::LogException(e, 256), COMRAFileException);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(LogHandlerTest, WarningLevelExceptionLogsAndReturns)
{
    COMRALogHandler::SetLogLevel(1);
    // Level 16 only logs. The same function throws at level 256, so the level decides whether
    // control returns.
    EXPECT_NO_THROW(COMRALogHandler::LogException(COMRAContentException(7, "f", 1, "odd block"), 16));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Lines()[0].first.ends_with(" OMRA warning: odd block"));
}

TEST_F(LogHandlerTest, ReplacedHandlerReceivesLaterLines)
{
    auto second = std::make_shared<KORU::OMRA::TEST::CCapturingLogHandler>();
    COMRALogHandler::SetLogHandler(second);
    COMRALogHandler::Log("to second", 256);
    // The fixture's first handler must receive nothing once it is replaced.
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(second->m_Lines.size(), 1u);
}

TEST_F(LogHandlerTest, EmptyHandlerDiscardsLines)
{
    // A null handler is allowed: lines vanish, but errors are still raised.
    COMRALogHandler::SetLogHandler(nullptr);
    EXPECT_NO_THROW(COMRALogHandler::Log("nobody listens", 256));
    EXPECT_THROW(COMRALogHandler::LogException(COMRAContentException(1, "f", 1, "t"), 256),
                 COMRAContentException);
}
