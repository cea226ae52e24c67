// Number text in the "C" locale while the process runs under a locale whose
// decimal mark is a comma.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace KORU::PLATFORM;

namespace
{

// Sets LC_NUMERIC to a German locale built into the test's scratch folder
// (localedef of Debian's locales package); false when none can be had.
bool UseCommaLocale()
{
    const char* scratch = std::getenv("KORU_TEST_TMP");
    if (scratch == nullptr)
    {
        return false;
    }
    const std::string folder = std::string(scratch) + "/locales";
    const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || ::setenv("LOCPATH", folder.c_str(), 1) != 0)
    {
        return false;
    }
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

} // namespace

TEST(NumberText, NumbersReadAndPrintWithAPointUnderACommaLocale)
{
    if (!UseCommaLocale())
    {
        GTEST_SKIP() << "no German locale can be built here (localedef of the locales package)";
    }
    // The fault these mend: the plain calls follow the process's locale.
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
    struct SCase
    {
        const char* text;
        double value;
        size_t used;
    };
    const SCase cases[] = {{"1.5", 1.5, 3},    {" -2.25e3x", -2250.0, 8}, {"+0.125", 0.125, 6},
                           {"0x1.8p1", 3.0, 7}, {"1,5", 1.0, 1},           {"abc", 0.0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        char* end = nullptr;
        EXPECT_EQ(StrtodC(c.text, &end), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used);
    }
    EXPECT_TRUE(std::isinf(AtofC("inf")));
    EXPECT_EQ(AtofC("12.75"), 12.75);
    char text[64];
    EXPECT_EQ(SnprintfC(text, sizeof text, "%.17g", 1.5), 3);
    EXPECT_STREQ(text, "1.5");
    SnprintfC(text, sizeof text, "%f ", 0.25);
    EXPECT_STREQ(text, "0.250000 ");
    // The thread's own locale is the process's again afterwards.
    std::snprintf(text, sizeof text, "%g", 1.5);
    EXPECT_STREQ(text, "1,5");
    std::setlocale(LC_NUMERIC, "C");
}
