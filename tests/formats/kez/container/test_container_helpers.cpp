// The container's file helpers, file state, number texts and diagnostic
// sink.
#include "TamrinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Either separator, in runs of any length and mix, has to come out as one forward slash, because
// later string handling of paths relies on a single form.
TEST(ContainerFileHelperTest, NormalisedPathsHaveSingleForwardSeparators)
{
    // In the literals each backslash is doubled, so the third path is a, three backslashes, b. The
    // double slash that opens a network path collapses like any other run, and an empty path stays
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"//server//share/dir/file.kez", "/server/share/dir/file.kez"},
        {"\\\\server\\share\\a.kez", "/server/share/a.kez"},
        {"a\\\\\\b", "a/b"},
        {"a////b", "a/b"},
        {"a/\\/\\/b", "a/b"},
        {"/data/x.kez", "/data/x.kez"},
        {"", ""},
    };
    for (const auto& [path, normalised] : cases)
    {
        EXPECT_EQ(CFileHelper::NormalizePath(path), normalised) << path;
    }
    // One call takes off one separator, not the whole run: "a//" keeps a slash. A caller who wants
    // the run gone has to normalise first.
    EXPECT_EQ(CFileHelper::StripTrailingSeparator("a//"), "a/");
    EXPECT_EQ(CFileHelper::StripTrailingSeparator("a\\"), "a");
    EXPECT_EQ(CFileHelper::StripTrailingSeparator(""), "");
    EXPECT_EQ(CFileHelper::MakeLowerCopy("AnAlYsIs.KEZ"), "analysis.kez");
}

TEST(ContainerFileHelperTest, PathPartsAndFileTests)
{
    // The directory keeps its closing slash and the extension its dot, so drive, directory, name
    // and extension joined in that order give the path again.
    const CPathParts parts("/share/folder/analysis.kez");
    EXPECT_EQ(parts.m_Drive, "");
    EXPECT_EQ(parts.m_Directory, "/share/folder/");
    EXPECT_EQ(parts.m_Name, "analysis");
    EXPECT_EQ(parts.m_Extension, ".kez");
    EXPECT_EQ(parts.GetDirectory(), "/share/folder/");
    EXPECT_EQ(CPathParts("name").GetDirectory(), "");
    // The double slash is gone from the directory, so the path is normalised as part of the split.
    EXPECT_EQ(CPathParts("a//b.c").m_Directory, "a/");

    KORU::TEST::CScratchDir dir("tamrin-helpers");
    const std::string file = dir.Write("f.kez", "x");
    EXPECT_TRUE(CFileHelper::IsFile(file));
    EXPECT_FALSE(CFileHelper::IsDirectory(file));
    EXPECT_TRUE(CFileHelper::IsDirectory(dir.Str()));
    EXPECT_TRUE(CFileHelper::IsDirectory(dir.Str() + "/"));
    EXPECT_FALSE(CFileHelper::IsFile(dir.Str()));
    EXPECT_FALSE(CFileHelper::IsFile(dir.File("missing")));
    EXPECT_FALSE(CFileHelper::IsDirectory(dir.File("missing")));
    // The root consists of nothing but its separator; a directory test that simply cut a trailing
    // slash would be left with an empty path here.
    EXPECT_TRUE(CFileHelper::IsDirectory("/"));
}

TEST(ContainerFileHelperTest, FreeBytesAskTheFolderOfThePath)
{
    KORU::TEST::CScratchDir dir("tamrin-free");
    std::vector<std::string> asked;
    // The query is shared by the whole process and this one refers to a local vector, so the
    // previous query is kept and put back at the end of the test.
    const auto previous = CFileHelper::SetFreeSpaceQuery([&](const CString& folder, uint64_t& bytes) {
        asked.push_back(folder);
        bytes = 12345;
        return std::error_code();
    });
    uint64_t bytes = 0;
    CFileHelper::GetFreeBytesOn(dir.File("a.kez"), bytes);
    EXPECT_EQ(bytes, 12345u);
    CFileHelper::GetFreeBytesOn("plain.kez", bytes);
    // The query receives the folder with its closing slash, and "." for a bare file name, since an
    // empty folder would name nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{dir.Str() + "/", "."}));
    try
    {
        // The installed query would succeed for any folder, so code 7 comes from the helper's own
        // check that the folder exists.
        CFileHelper::GetFreeBytesOn(dir.File("none/a.kez"), bytes);
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 7u);
    }
    // Now the folder exists and the query itself fails, which has to show up as the other code,
    // 52.
    CFileHelper::SetFreeSpaceQuery([](const CString&, uint64_t&) { return std::make_error_code(std::errc::io_error); });
    try
    {
        CFileHelper::GetFreeBytesOn(dir.File("a.kez"), bytes);
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 52u);
    }
    CFileHelper::SetFreeSpaceQuery(previous);
}

TEST(ContainerFileStateTest, StatesCompareAndFormat)
{
    // A default state is invalid and counts as read-only. Its size of -1 keeps it apart from an
    // empty file, whose size is 0.
    const CFileState none;
    EXPECT_EQ(none.Format(), "invalid");
    EXPECT_TRUE(none.IsReadOnly());
    EXPECT_EQ(none.m_Size, -1);

    KORU::TEST::CScratchDir dir("tamrin-state");
    const std::string path = dir.Write("f.kez", "12345");
    // The nanoseconds are a multiple of 100, so the time fits the 100-nanosecond units of the
    // state without rounding.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                               std::chrono::sys_seconds(std::chrono::seconds(1000000000)) +
                                               std::chrono::nanoseconds(123456700)));
    const CFileState state(path);
    EXPECT_TRUE(state.IsValid());
    EXPECT_FALSE(state.IsReadOnly());
    EXPECT_EQ(state.m_Size, 5);
    // This is the Windows file time: 100-nanosecond units since 1601, with 11644473600 seconds
    // between 1601 and 1970. The 123456700 nanoseconds become 1234567 units.
    const uint64_t fileTime = (1000000000ull + 11644473600ull) * 10000000ull + 1234567;
    EXPECT_EQ(state.m_ModTimeLow, static_cast<uint32_t>(fileTime));
    EXPECT_EQ(state.m_ModTimeHigh, static_cast<uint32_t>(fileTime >> 32));
    EXPECT_EQ(state.Format(), "valid, mod-time: " + std::to_string(fileTime >> 32) + "/" +
                                  std::to_string(fileTime & 0xFFFFFFFFu) + ", size: 5, read-only: false, hidden: false");
    EXPECT_TRUE(state == CFileState(path));

    CFileState bigger = state;
    bigger.m_Size = 6;
    EXPECT_FALSE(state == bigger);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_TRUE(CFileState(path).IsReadOnly());
    // A path that names no file raises; the invalid state comes from the default constructor.
    EXPECT_THROW(CFileState(dir.File("missing")), CFileError);
}

TEST(ContainerNumberTextTest, NumbersFlagsAndDigests)
{
    EXPECT_EQ(FormatNumber(uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(FormatNumber(uint64_t{18446744073709551615ull}), "18446744073709551615");
    EXPECT_EQ(FormatFlag(true), "true");
    EXPECT_EQ(FormatFlag(false), "false");
    const uint8_t bytes[] = {0x00, 0xab, 0x0f};
    // Each byte is led by a blank, the first one too, and keeps its leading zero.
    EXPECT_EQ(FormatHexBytes(bytes, 3), " 00 ab 0f");
    EXPECT_EQ(FormatHex32(0xEE000BFA), "0xee000bfa");
}

TEST(ContainerProxyTest, NullProxyAnswersAndSwallows)
{
    CNullFunctionProxy& proxy = GetNullFunctionProxy();
    EXPECT_EQ(proxy.GetMessageText(0xC4000040, "text"), "code: C4000040, m1: 'text'");
    EXPECT_EQ(proxy.GetMessageText(0xC4000040), "code: C4000040");
    // Just the texts passed are listed, while the message of a CDSSException names all five even
    // when they are empty.
    EXPECT_EQ(proxy.GetMessageText(0xC4000040, "a", "b"), "code: C4000040, m1: 'a', m2: 'b'");
    EXPECT_EQ(proxy.GetMessageText(0xC4000040, "a", "b", "c", "d", "e"),
              "code: C4000040, m1: 'a', m2: 'b', m3: 'c', m4: 'd', m5: 'e'");
    EXPECT_EQ(proxy.GetIdentifier(), 29920200u);
    EXPECT_EQ(proxy.GetContext(), nullptr);
    EXPECT_FALSE(proxy.IsEnabled(1, 2));
    // Queries hand back the caller's default, so code that asks for settings works the same with
    // no real proxy behind it.
    EXPECT_EQ(proxy.QueryText(1, 2, "default"), "default");
    EXPECT_EQ(proxy.QueryNumber(1, 2, 77), 77u);

    // Without a proxy, and with the null one, reports go nowhere.
    CFunctionProxyIF* previous = SetFunctionProxy(nullptr);
    ProxyReportError("nobody listens");
    SetFunctionProxy(&proxy);
    ProxyReportInfo("discarded");
    {
        // The recorder installs itself when built and puts the former proxy back at the end of
        // this block, which the last check of the test relies on.
        CRecordingProxy recording;
        ProxyReportError("error text");
        ProxyReportInfo("info text");
        EXPECT_EQ(recording.errors, std::vector<std::string>{"error text"});
        EXPECT_EQ(recording.infos, std::vector<std::string>{"info text"});
    }
    // This both restores the proxy found at the start and proves that the recorder had put the
    // null proxy back.
    EXPECT_EQ(SetFunctionProxy(previous), &proxy);
}

} // namespace
