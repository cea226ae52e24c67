#include "foundation/DrlException.h"
#include "foundation/StatsException.h"

#include <gtest/gtest.h>

using namespace KORU::DRL::GENERIC;

TEST(SupportException, OutOfBoundsTextWithoutLocation)
{
    CDrlSuppException e(21, "Trying to read 8 bytes from buffer of size 4 at offset 0");
    EXPECT_STREQ(e.what(), "CDrlSuppException::Reading from CBinaryReader out of bounds (Trying to read 8 bytes "
                           "from buffer of size 4 at offset 0)");
    EXPECT_EQ(e.GetLine(), -1);
    EXPECT_EQ(e.GetCode(), 0xFFFFFFFFu);
    EXPECT_EQ(e.GetSuppCode(), 21u);
}

TEST(SupportException, EmptyArgumentStillShowsParentheses)
{
    EXPECT_STREQ(CDrlSuppException(24).what(), "CDrlSuppException::Provided position of the binary out of bounds ()");
    EXPECT_STREQ(CDrlSuppException(24, static_cast<const char*>(nullptr)).what(),
                 "CDrlSuppException::Provided position of the binary out of bounds ()");
}

TEST(SupportException, LocationAppendsLineFileAndFunction)
{
    CDrlSuppException e(25, SourceLocation{"F", "Magic", 243}, "x");
    std::string text = e.what();
    EXPECT_TRUE(text.ends_with(" in line 243 of file Magic in function F")) << text;
}

TEST(SupportException, LineZeroShowsOnlyFunction)
{
    CDrlSuppException e(2, SourceLocation{"F", "Magic", 0}, "");
    EXPECT_STREQ(e.what(), "CDrlSuppException::NULL pointer to be dereferenced in function F");
}

TEST(SupportException, WhatIsStableAcrossCalls)
{
    CDrlSuppException e(6, "a.txt");
    std::string first = e.what();
    EXPECT_EQ(first, std::string(e.what()));
    EXPECT_EQ(first, "CDrlSuppException::File a.txt does not exist");
}

struct TextCase
{
    uint32_t code;
    const char* argument;
    const char* expected;
};

class SupportTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SupportTexts, MatchTable)
{
    EXPECT_EQ(GetSuppErrorText(GetParam().code, GetParam().argument), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SupportTexts,
    ::testing::Values(TextCase{0, "x", "Unknown error"}, TextCase{1, "free text", "free text"},
                      TextCase{37, "X", "CRegistryHelper: Cannot set value for keyX"},
                      TextCase{34, "K", "CRegistryHelper: Cannot create key K"},
                      TextCase{49, " (month 13)", "DateTime: Illegal values (month 13)"},
                      TextCase{51, "ignored", "Using a CMagicNumber that is not initialized."},
                      TextCase{8, "d", "'d' is not a valid directory name"},
                      TextCase{13, "f",
                               "Cannot get information for file/directory 'f' -- access denied.\nYou may not have "
                               "sufficient rights for this file/directory.\n\nPlease check your access rights with "
                               "your system administrator."},
                      TextCase{52, "/x", "Cannot get disk free information for directory '/x'."},
                      TextCase{99, "", "Error code 99 without known error code"},
                      TextCase{0xFFFFFFFFu, "", "Error code -1 without known error code"}));

TEST(BaseExceptions, GuidGenerationUsesBaseText)
{
    EXPECT_STREQ(GuidGenerationException().what(), "DRL Base Exception");
}

TEST(StatsExceptions, PreconditionThrowsWithTitleAndKind)
{
    using namespace KORU::STATS::EXCEPTION;
    EXPECT_NO_THROW(CheckPrecondition(true, "f.cpp", 1, "m"));
    try
    {
        CheckPrecondition(false, "f.cpp", 12, "size must be positive");
        FAIL();
    }
    catch (const CBaseException& e)
    {
        EXPECT_EQ(e.GetTitle(), "Precondition Failed");
        EXPECT_EQ(e.GetKind(), 6u);
        EXPECT_EQ(e.GetLine(), 12u);
        EXPECT_STREQ(e.what(), "size must be positive");
    }
}

TEST(StatsExceptions, RaiseThrowsBaseTypedCopy)
{
    using namespace KORU::STATS::EXCEPTION;
    CFileException f("s.cpp", 3, "cannot open", "File", 2, "a.dat");
    try
    {
        f.Raise();
    }
    catch (const CFileException&)
    {
        FAIL() << "Raise must throw the base type";
    }
    catch (const CBaseException& e)
    {
        EXPECT_STREQ(e.what(), "cannot open");
    }
}
