// The sequence processors' debug log: lines appended to "logSSP.dat" in the
// temporary folder, passed over where that file cannot be opened safely,
// and the time stamp against the date and time library's own form.
#include "toolbox/sequences/processors/SequenceLog.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

using namespace KORU::QOR;
namespace fs = std::filesystem;

namespace
{

// Points TMPDIR at a folder of its own and sets TZ; both are put back.
class SequenceLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "logXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        Save("TMPDIR", m_SavedTmpDir);
        Save("TZ", m_SavedZone);
        setenv("TMPDIR", m_Dir.c_str(), 1);
        setenv("TZ", "UTC0", 1);
    }
    void TearDown() override
    {
        Restore("TMPDIR", m_SavedTmpDir);
        Restore("TZ", m_SavedZone);
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }
    static void Save(const char* name, std::optional<std::string>& saved)
    {
        if (const char* old = std::getenv(name))
        {
            saved = old;
        }
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
        {
            setenv(name, saved->c_str(), 1);
        }
        else
        {
            unsetenv(name);
        }
    }
    std::string LogPath() const { return (fs::path(m_Dir) / "logSSP.dat").string(); }
    std::string Log() const
    {
        std::ifstream in(LogPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The line that LogSSPTimeStamp writes for the instant, without its
    // line break; the log is emptied first.
    std::string StampOf(std::chrono::system_clock::time_point instant)
    {
        std::error_code ignored;
        fs::remove(LogPath(), ignored);
        LogSSPTimeStamp(instant);
        std::string line = Log();
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        line.pop_back();
        return line;
    }

    std::string m_Dir;
    std::optional<std::string> m_SavedTmpDir;
    std::optional<std::string> m_SavedZone;
};

std::chrono::system_clock::time_point At(int64_t microsecondsSince1970)
{
    return std::chrono::system_clock::time_point(std::chrono::microseconds(microsecondsSince1970));
}

TEST_F(SequenceLog, LinesAreAppendedToTheLogInTheTemporaryFolder)
{
    LogSSP("first");
    LogSSP("");
    LogSSP("third line");
    EXPECT_EQ(Log(), "first\n\nthird line\n");
}

TEST_F(SequenceLog, ALogThatCannotBeOpenedIsPassedOver)
{
    // A link at the log's name is not followed.
    const std::string victim = (fs::path(m_Dir) / "victim").string();
    std::ofstream(victim, std::ios::binary) << "keep";
    fs::create_symlink(victim, LogPath());
    LogSSP("text");
    LogSSPTimeStamp();
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
    // A temporary folder that does not exist.
    setenv("TMPDIR", (fs::path(m_Dir) / "missing").c_str(), 1);
    LogSSP("text");
    EXPECT_FALSE(fs::exists(fs::path(m_Dir) / "missing"));
}

TEST_F(SequenceLog, TimeStampHasTheMonthAbbreviationAndMicrosecondsOnlyWhenThereAreAny)
{
    struct Case
    {
        int64_t micros;
        const char* zone;
        const char* expected;
    };
    const Case cases[] = {
        {1798549509000000, "UTC0", "2026-Dec-29 13:05:09"},
        {1798549509123456, "UTC0", "2026-Dec-29 13:05:09.123456"},
        {1798549509000007, "UTC0", "2026-Dec-29 13:05:09.000007"},
        {946684800000000, "UTC0", "2000-Jan-01 00:00:00"},
        {1709164800500000, "UTC0", "2024-Feb-29 00:00:00.500000"},
        {0, "UTC0", "1970-Jan-01 00:00:00"},
        // Local time: summer time two hours ahead, into the next day.
        {1722468600000000, "CET-1CEST,M3.5.0,M10.5.0/3", "2024-Aug-01 01:30:00"},
        {1704067199999999, "EST5", "2023-Dec-31 18:59:59.999999"},
    };
    for (const Case& c : cases)
    {
        setenv("TZ", c.zone, 1);
        EXPECT_EQ(StampOf(At(c.micros)), c.expected) << c.micros << " " << c.zone;
    }
}

TEST_F(SequenceLog, TimeStampInUtcIsTheDateTimeLibrarysSimpleString)
{
    std::mt19937_64 random(20261229);
    std::uniform_int_distribution<int64_t> instants(0, 4102444800LL * 1000000); // 1970 to 2100
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    for (int i = 0; i < 200; ++i)
    {
        int64_t micros = instants(random);
        if (i % 4 == 0)
        {
            micros -= micros % 1000000; // whole seconds: no fraction
        }
        const std::string expected = boost::posix_time::to_simple_string(epoch + boost::posix_time::microseconds(micros));
        EXPECT_EQ(StampOf(At(micros)), expected) << micros;
    }
}

TEST_F(SequenceLog, CurrentTimeStampIsALineOfTheSameForm)
{
    LogSSPTimeStamp();
    const std::string line = Log();
    // "YYYY-Mon-DD HH:MM:SS" and perhaps ".ffffff", then the line break.
    ASSERT_TRUE(line.size() == 21 || line.size() == 28) << line;
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[8], '-');
    EXPECT_EQ(line[11], ' ');
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
