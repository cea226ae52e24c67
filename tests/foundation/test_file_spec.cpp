#include "foundation/DrlException.h"
#include "foundation/FileHelper.h"
#include "foundation/FileSpec.h"
#include "foundation/TextMatch.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace KORU::DRL::GENERIC;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Pattern matching

struct PatternCase
{
    const char* pattern;
    const char* text;
    bool matches;
};

class PatternMatching : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(PatternMatching, MatchesTheWholeText)
{
    EXPECT_EQ(MatchPattern(GetParam().pattern, GetParam().text), GetParam().matches)
        << "pattern «" << GetParam().pattern << "» text «" << GetParam().text << "»";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatching,
    ::testing::Values(
        PatternCase{"*.t?t", "a.txt", true}, PatternCase{"*.t?t", "a.tt", false},
        PatternCase{"[!a-c]x", "dx", true}, PatternCase{"[!a-c]x", "bx", false},
        // "-" before "]" and a descending "range" stand for themselves.
        PatternCase{"[a-]", "-", true}, PatternCase{"[a-]", "a", true}, PatternCase{"[a-]", "b", false},
        PatternCase{"[z-a]", "-", true}, PatternCase{"[z-a]", "m", false},
        // "]" first in a set belongs to it.
        PatternCase{"[]a]", "]", true}, PatternCase{"[!]a]", "]", false}, PatternCase{"[!]a]", "b", true},
        // Case counts.
        PatternCase{"[a-c]", "B", false}, PatternCase{"A*", "abc", false},
        // Stars: none, trailing, several, backtracking.
        PatternCase{"", "", true}, PatternCase{"", "a", false}, PatternCase{"*", "", true},
        PatternCase{"a*", "a", true}, PatternCase{"a**", "abc", true}, PatternCase{"?", "", false},
        PatternCase{"*a", "bbba", true}, PatternCase{"*a", "ab", false},
        PatternCase{"a*b*c", "aXbYbZc", true}, PatternCase{"a*b*c", "aXbYbZ", false},
        PatternCase{"*[0-9]", "run9", true}, PatternCase{"*:/ ", "C:/ ", true},
        PatternCase{"\\\\*", "\\\\srv", true},
        // A set without its "]" is a plain "[".
        PatternCase{"[abc", "[abc", true}, PatternCase{"[abc", "a", false}, PatternCase{"x[", "x[", true},
        // Many stars against a long text that fails only at the end.
        PatternCase{"*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

// ---------------------------------------------------------------------------
// Case-insensitive helpers

TEST(NoCaseText, FindEqualsAndSuffixes)
{
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindNoCase("abc", "x"), -1);
    EXPECT_EQ(FindNoCase("abc", "abcd"), -1);
    EXPECT_EQ(FindNoCase("abc", ""), 0);

    EXPECT_TRUE(EqualsNoCase("ANALYSIS.QEL", "analysis.qel"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));

    EXPECT_TRUE(EndsWithNoCase("analysis.QEL", ".qel"));
    EXPECT_FALSE(EndsWithNoCase("el", ".qel"));
    EXPECT_TRUE(EndsWithNoCase("x", ""));

    EXPECT_EQ(StripSuffixNoCase("run.D", ".d"), "run");
    EXPECT_EQ(StripSuffixNoCase("run", ".d"), "run");
}

TEST(NoCaseText, ReplaceDoesNotRescanReplacements)
{
    EXPECT_EQ(ReplaceNoCase("aAa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceNoCase("x/Y/y", "y", "Z"), "x/Z/Z");
    EXPECT_EQ(ReplaceNoCase("ABAB", "ab", "b"), "bb");
    EXPECT_EQ(ReplaceNoCase("abc", "", "z"), "abc");
    EXPECT_EQ(ReplaceNoCase("", "a", "z"), "");
}

// ---------------------------------------------------------------------------
// Separators and the path value

struct TextCase
{
    const char* input;
    const char* expected;
};

class SeparatorNormalisation : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SeparatorNormalisation, GivesNativeSeparators)
{
    EXPECT_EQ(NormalizeSeparators(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeparatorNormalisation,
                         ::testing::Values(TextCase{"a//b", "a/b"}, TextCase{"a\\\\b", "a/b"},
                                           TextCase{"a///b", "a/b"}, TextCase{"C:\\data\\", "C:/data/"},
                                           // A UNC name keeps its leading pair; a run of three
                                           // backslashes inside loses one pair only.
                                           TextCase{"\\\\srv\\x", "//srv/x"}, TextCase{"a\\\\\\b", "a//b"},
                                           // Doubled forward slashes collapse before UNC names are told.
                                           TextCase{"//srv/x", "/srv/x"}, TextCase{"", ""}));

class DriveSpellings : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DriveSpellings, BecomeOneDriveName)
{
    CFileSpec spec;
    spec.SetDrive(GetParam().input);
    EXPECT_EQ(spec.GetDrive(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveSpellings,
    ::testing::Values(TextCase{"C", "C:"}, TextCase{"C:", "C:"}, TextCase{"C: ", "C:"},
                      TextCase{"c://", "c:"}, TextCase{"c:// ", "c:"}, TextCase{"d//", "d:"},
                      TextCase{"d// ", "d:"}, TextCase{"C:/", "C:"}, TextCase{"C:/ ", "C:"},
                      TextCase{"C/", "C:"}, TextCase{"C/ ", "C:"}, TextCase{"C:\\", "C:"},
                      TextCase{"C:\\ ", "C:"}, TextCase{"", ""}, TextCase{"\\\\server\\", "//server"},
                      TextCase{"\\\\server", "//server"},
                      // The native UNC form, as GetDrive gives it back.
                      TextCase{"//server", "//server"}, TextCase{"//server/", "//server"}));

TEST(FileSpec, InvalidDriveThrowsCodeNineWithItsLocation)
{
    CFileSpec spec;
    spec.SetDrive("C:");
    try
    {
        spec.SetDrive("CD");
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 9u);
        EXPECT_EQ(e.GetMessage(), "'CD' is not a valid drive name");
        EXPECT_STREQ(e.GetFunction(), "CFileSpec::SetDrive");
        EXPECT_STREQ(e.GetFile(), "FileSpec");
        EXPECT_EQ(e.GetLine(), 544);
    }
    EXPECT_EQ(spec.GetDrive(), "C:");
}

TEST(FileSpec, DirectoryAndExtensionAreNormalised)
{
    const TextCase directories[] = {
        {"a//b", "/a/b/"}, {"a\\\\b", "/a/b/"}, {"\\\\srv\\x", "//srv/x/"}, {" x", "/x/"},
        {"", ""},          {"\\", "/"},         {"/home/u/", "/home/u/"}};
    for (const auto& c : directories)
    {
        CFileSpec spec;
        spec.SetDirectory(c.input);
        EXPECT_EQ(spec.GetDirectory(), c.expected) << c.input;
    }
    const TextCase extensions[] = {{"txt", ".txt"}, {".txt", ".txt"}, {".", "."}, {"", ""}, {"a.b", ".a.b"}};
    for (const auto& c : extensions)
    {
        CFileSpec spec;
        spec.SetExtension(c.input);
        EXPECT_EQ(spec.GetExtension(), c.expected) << c.input;
    }
}

struct SplitCase
{
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

class FullPathSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(FullPathSplit, GivesTheFourParts)
{
    const SplitCase& c = GetParam();
    const CFileSpec spec(c.path);
    EXPECT_EQ(spec.GetDrive(), c.drive);
    EXPECT_EQ(spec.GetDirectory(), c.directory);
    EXPECT_EQ(spec.GetFileName(), c.name);
    EXPECT_EQ(spec.GetExtension(), c.extension);
    EXPECT_EQ(spec.GetPath(), std::string(c.drive) + c.directory);
    EXPECT_EQ(spec.GetNameWithExtension(), std::string(c.name) + c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullPathSplit,
    ::testing::Values(SplitCase{"C:\\data\\sample.dat", "C:", "/data/", "sample", ".dat"},
                      SplitCase{"\\\\srv\\share\\a.txt", "//srv", "/share/", "a", ".txt"},
                      SplitCase{"/home/u/run.d/analysis.qel", "", "/home/u/run.d/", "analysis", ".qel"},
                      SplitCase{"C:/data//x\\y.tar.gz", "C:", "/data/x/", "y.tar", ".gz"},
                      SplitCase{"name", "", "", "name", ""},
                      SplitCase{"dir/.hidden", "", "/dir/", "", ".hidden"}, SplitCase{"C:", "C:", "", "", ""},
                      SplitCase{"", "", "", "", ""}));

TEST(FileSpec, SplittingAgainKeepsTheParts)
{
    // The analysis-name idiom: drive and directory, less the trailing
    // separator, split again give the folder's name.
    const CFileSpec file("/data/runs/sample.d/analysis.kez");
    std::string folder = file.GetPath();
    folder.pop_back();
    EXPECT_EQ(CFileSpec(folder).GetNameWithExtension(), "sample.d");

    const CFileSpec unc("\\\\srv\\share\\a.txt");
    CFileSpec copy;
    copy.SetDrive(unc.GetDrive());
    copy.SetDirectory(unc.GetDirectory());
    EXPECT_EQ(copy.GetPath(), unc.GetPath());
}

// ---------------------------------------------------------------------------
// File helpers

TEST(FileHelper, StripFileUrl)
{
    const TextCase cases[] = {{"FILE://C|/x/y.txt", "C:/x/y.txt"},
                              {"file:///home/a\\b", "/home/a/b"},
                              {"C:\\x|y", "C:\\x|y"},
                              {"file:/x", "file:/x"},
                              {"", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CFileHelper::StripFileUrl(c.input), c.expected) << c.input;
    }
}

TEST(FileHelper, CombineUsesExactlyOneSeparator)
{
    struct Case
    {
        const char* directory;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"C:/dir", "\\name", "C:/dir/name"}, {"", "name", "name"},
                          {"/data/", "x", "/data/x"},          {"d\\", "x", "d\\x"},
                          {"/data", "/x", "/data/x"},          {"/data", "", "/data/"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CFileHelper::Combine(c.directory, c.name), c.expected) << c.directory << " + " << c.name;
    }
}

namespace
{

class FileHelperOnDisk : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& content = "12345")
    {
        const std::string p = m_Dir + "/" + name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    KORU::TEST::CScratchDir m_Scratch{"fh"};
    std::string m_Dir = m_Scratch.Str();
};

template <typename F> CDrlSuppException CatchSupp(F&& f)
{
    try
    {
        f();
    }
    catch (const CDrlSuppException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no support exception";
    return CDrlSuppException(0);
}

} // namespace

TEST_F(FileHelperOnDisk, CheckExistsTellsFilesFoldersAndMissingPaths)
{
    const std::string file = Write("a.txt");
    EXPECT_TRUE(CFileHelper::CheckExists(file));
    EXPECT_TRUE(CFileHelper::CheckExists(m_Dir));
    EXPECT_TRUE(CFileHelper::CheckExists("file://" + file));
    EXPECT_FALSE(CFileHelper::CheckExists(m_Dir + "/none"));
    EXPECT_FALSE(CFileHelper::CheckExists(file + "/below"));

    // A failure other than a missing path is not reported as "missing".
    const std::string longName = m_Dir + "/" + std::string(300, 'x');
    const CDrlSuppException e = CatchSupp([&] { CFileHelper::CheckExists(longName); });
    EXPECT_EQ(e.GetSuppCode(), 12u);
    EXPECT_EQ(e.GetLine(), 427);
    EXPECT_STREQ(e.GetFunction(), "CFileHelper::CheckExists");
}

TEST_F(FileHelperOnDisk, FileInformationGivesTimesInUtcWithTheLocalOffset)
{
    const std::string file = Write("a.dat");
    std::tm modifiedTm = {};
    modifiedTm.tm_year = 2008 - 1900;
    modifiedTm.tm_mon = 4;
    modifiedTm.tm_mday = 6;
    modifiedTm.tm_hour = 5;
    modifiedTm.tm_min = 8;
    modifiedTm.tm_sec = 9;
    struct timespec times[2];
    times[0] = {timegm(&modifiedTm) + 3600, 0};          // accessed an hour later
    times[1] = {timegm(&modifiedTm), 123 * 1000000 + 7}; // modified
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    CDateTimeTZI created;
    CDateTimeTZI modified;
    CDateTimeTZI accessed;
    uint32_t sizeLow = 0;
    uint32_t attributes = 0;
    CFileHelper::GetFileInformationEx(file.c_str(), &created, &modified, &accessed, &sizeLow, &attributes,
                                      nullptr);
    EXPECT_EQ(modified.GetDateTime(), CDateTime(2008, 5, 6, 5, 8, 9, 123));
    EXPECT_TRUE(modified.IsOffsetKnown());
    EXPECT_EQ(modified.GetOffset(), CDateTimeTZI::GetCurrentLocalOffset());
    EXPECT_EQ(accessed.GetDateTime(), CDateTime(2008, 5, 6, 6, 8, 9, 0));
    EXPECT_EQ(sizeLow, 5u);
    EXPECT_EQ(attributes, CFileHelper::kAttributeNormal);

    // Every output is optional; a null path does nothing.
    uint32_t high = 77;
    CFileHelper::GetFileInformationEx(file.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &high);
    EXPECT_EQ(high, 0u);
    CFileHelper::GetFileInformationEx(nullptr, &created, nullptr, nullptr, &sizeLow, nullptr, nullptr);
    EXPECT_EQ(sizeLow, 5u);
}

TEST_F(FileHelperOnDisk, FileInformationAttributes)
{
    uint32_t attributes = 0;
    CFileHelper::GetFileInformationEx(m_Dir.c_str(), nullptr, nullptr, nullptr, nullptr, &attributes,
                                      nullptr);
    EXPECT_EQ(attributes, CFileHelper::kAttributeDirectory);

    const std::string file = Write("ro.dat");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    CFileHelper::GetFileInformationEx(file.c_str(), nullptr, nullptr, nullptr, nullptr, &attributes, nullptr);
    EXPECT_EQ(attributes, CFileHelper::kAttributeReadOnly);
}

TEST_F(FileHelperOnDisk, LargeFileNeedsTheHighSizeWord)
{
    const std::string file = Write("big.dat", "");
    {
        const int fd = open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (int64_t{1} << 32) + 10), 0); // sparse: takes no space
        close(fd);
    }
    uint32_t low = 0;
    uint32_t high = 0;
    CFileHelper::GetFileInformationEx(file.c_str(), nullptr, nullptr, nullptr, &low, nullptr, &high);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 10u);

    low = 99;
    const CDrlSuppException e = CatchSupp(
        [&] {
            CFileHelper::GetFileInformationEx(file.c_str(), nullptr, nullptr, nullptr, &low, nullptr,
                                              nullptr);
        });
    EXPECT_EQ(e.GetSuppCode(), 15u);
    EXPECT_EQ(e.GetMessage(), "File '" + file + "' is too large");
    EXPECT_EQ(e.GetLine(), 918);
    EXPECT_EQ(low, 99u);
}

TEST_F(FileHelperOnDisk, FileInformationOfAMissingPathThrowsCodeTwelve)
{
    const std::string missing = m_Dir + "/none";
    uint32_t low = 0;
    const CDrlSuppException e = CatchSupp(
        [&] {
            CFileHelper::GetFileInformationEx(missing.c_str(), nullptr, nullptr, nullptr, &low, nullptr,
                                              nullptr);
        });
    EXPECT_EQ(e.GetSuppCode(), 12u);
    EXPECT_EQ(e.GetMessage(), "Cannot get information for file/directory '" + missing + "'.");
    EXPECT_STREQ(e.GetFunction(), "CFileHelper::GetFileInformationEx");
    EXPECT_STREQ(e.GetFile(), "FileHelper");
    EXPECT_EQ(e.GetLine(), 894);
}
