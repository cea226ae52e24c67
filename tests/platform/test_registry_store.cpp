/*
 * Runs the registry calls against a text file and checks what they return and what they leave on
 * disk. The fixture names the store through KORU_REGISTRY_FILE before a test body makes its first
 * call, and the registry functions find the file from there. Tests write through one handle and
 * read back through another, through the raw file text, or through a listing of the folder. The
 * damage tests go the other way: they put text in the file first and then look at the result
 * codes. The last test forks writers that share nothing but the store file.
 */
#include "platform/Registry.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace KORU::PLATFORM;
namespace fs = std::filesystem;

namespace
{

// Points the store at a file in a fresh scratch folder for each test.
class RegistryStore : public ::testing::Test
{
protected:
    // Only the path is fixed here. No file is created, so a test begins without a store unless it
    // writes one. The last argument of setenv replaces a value that the variable already has.
    void SetUp() override
    {
        m_File = m_Dir / "registry.txt";
        ::setenv("KORU_REGISTRY_FILE", m_File.c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("KORU_REGISTRY_FILE");
    }

    // Replaces the whole file. Binary mode keeps "\r\n" and other bytes exactly as given, and the
    // stream is flushed and closed on return, so the next registry call sees the complete text.
    void WriteFile(const std::string& text) const
    {
        std::ofstream out(m_File, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // Gives the raw bytes of the store. A file that cannot be opened yields an empty string, not
    // an error.
    std::string ReadFile() const
    {
        std::ifstream in(m_File, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Creates the key (with intermediate keys) below HKEY_CURRENT_USER.
    HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS) const
    {
        HKEY key = nullptr;
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a handle. After a failure the test goes on. The caller has to
        // close the returned handle.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    static LONG SetString(HKEY key, const char* name, const std::string& text)
    {
        // The size includes the terminating zero that c_str() guarantees, so "hello" is stored as
        // 6 bytes.
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    }

    // Reads a value through a freshly opened handle, so that it comes from
    // the file and not from anything a handle may remember.
    static LONG Query(HKEY root, const char* path, const char* name, DWORD& type, std::vector<BYTE>& data)
    {
        HKEY key = nullptr;
        LONG rc = RegOpenKeyEx(root, path, 0, KEY_QUERY_VALUE, &key);
        if (rc != ERROR_SUCCESS)
            return rc;
        // The first call passes no buffer and only learns the type and size. The second fetches
        // the bytes into a buffer of exactly that size.
        DWORD size = 0;
        rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
        if (rc == ERROR_SUCCESS)
        {
            // The filler makes a short write visible: a byte the second call does not set stays
            // 0xEE and fails the comparison in the test. For an empty value the vector has no
            // elements and data() may be null.
            data.assign(size, 0xEE);
            rc = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
        }
        RegCloseKey(key);
        return rc;
    }

    // The order of a directory iteration is unspecified, so a caller that compares the result has
    // to sort it first.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Has to stay above m_Dir. Members are initialised in the order of their declaration, and
    // m_Dir takes its path from this one.
    KORU::TEST::CScratchDir m_Scratch{"registry"};

    fs::path m_Dir = m_Scratch.Path();
    fs::path m_File;
};

// Adds no terminating zero, unlike Sz. The view carries its own length, so a text with inner zeros
// keeps them if it is built with an explicit count, as in ("a\0b\0", 4), which gives four bytes.
std::vector<BYTE> Bytes(std::string_view s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

// The bytes of a string value: the text and its terminating zero.
std::vector<BYTE> Sz(std::string_view s)
{
    std::vector<BYTE> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
}

// ------------------------------------------------------------ round trips

struct ValueCase
{
    const char* label;
    // Passed on through c_str(), so it cannot hold a zero byte. The empty name addresses the
    // default value of the key.
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

// Stores values whose names and data contain the characters the file format uses itself: the
// percent sign of an escape, the blank between fields, "@" for the default value, and the "s:" and
// "x:" prefixes. The key path holds some of them too.
TEST_F(RegistryStore, ValuesOfEveryShapeSurviveTheFile)
{
    const std::vector<ValueCase> cases = {
        {"plain string", "ThreadingModel", REG_SZ, Sz("Apartment")},
        {"default value", "", REG_SZ, Sz("MSAnalysis Class")},
        {"empty string", "Empty", REG_SZ, {0}},
        {"string of escapes", "Esc", REG_SZ, Sz("50% @ a b\tc\nd\\e\xC3\xA9 s:x x:y")},
        {"string without zero", "NoZero", REG_SZ, Bytes("abc")},
        {"string with inner zero", "Inner", REG_SZ, Bytes(std::string_view("a\0b\0", 4))},
        {"dword", "Count", REG_DWORD, {0x2A, 0, 0, 0}},
        {"binary of all bytes", "Blob", REG_BINARY, {0x00, 0xFF, '%', '@', ' ', '\n', 0x7F}},
        {"empty binary", "Nothing", REG_BINARY, {}},
        {"odd type number", "Odd", 0xFFFFFFFFu, {1, 2}},
        {"name of escapes", "a b%c@d\\e\n\xFF", REG_SZ, Sz("x")},
        {"name that is an at sign", "@", REG_SZ, Sz("at")},
    };
    HKEY key = Create("Software\\Round Trip\\%@ odd");
    // Every value is written before the first is read, so a record that damages its neighbours in
    // the file is noticed. The empty binary may pass a null pointer with size 0, which has to be
    // accepted. Null with size 4 is refused in BadArgumentsAndHandlesAreRefused.
    for (const auto& c : cases)
        ASSERT_EQ(
            RegSetValueEx(key, c.name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
            ERROR_SUCCESS)
            << c.label;
    RegCloseKey(key);

    for (const auto& c : cases)
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Query(HKEY_CURRENT_USER, "Software\\Round Trip\\%@ odd", c.name.c_str(), type, data),
                  ERROR_SUCCESS)
            << c.label;
        EXPECT_EQ(type, c.type) << c.label;
        EXPECT_EQ(data, c.data) << c.label;
    }
    // The default value and the value named "@" stay apart.
    DWORD type = 0;
    std::vector<BYTE> data;
    // A null name reaches the same default value that was stored under the empty name.
    ASSERT_EQ(Query(HKEY_CURRENT_USER, "Software\\Round Trip\\%@ odd", nullptr, type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Sz("MSAnalysis Class"));
}

// Writes a different number under the same path in each root and reads only after the last write.
// If two roots shared a tree, the later number would replace the earlier one: with roots 1 and 2
// joined, reading root 1 would give "2".
TEST_F(RegistryStore, RootsAreSeparateTrees)
{
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                          HKEY_CURRENT_CONFIG};
    for (size_t i = 0; i < std::size(roots); ++i)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(roots[i], "Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, "Root", std::to_string(i)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    for (size_t i = 0; i < std::size(roots); ++i)
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Query(roots[i], "Shared", "Root", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, Sz(std::to_string(i)));
    }
}

TEST_F(RegistryStore, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    HKEY key = Create("Software\\MyKey");
    // The second call finds the value despite the other spelling and replaces its data, while the
    // stored name remains "Value".
    ASSERT_EQ(SetString(key, "Value", "one"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "VALUE", "two"), ERROR_SUCCESS);
    RegCloseKey(key);

    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(HKEY_CURRENT_USER, "SOFTWARE\\mykey", "vAlUe", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Sz("two"));

    // Creating with another spelling opens the same key.
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\MYKEY", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &again, &disposition),
              ERROR_SUCCESS);
    // The disposition separates opening from creating. A second key that differed only in case
    // would report a new key here.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    char name[256];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "MyKey");
    // The length still holds the result of the call before, since it is both input and output.
    // That does not matter here, because index 1 lies past the only sub-key and there is no name
    // to copy.
    EXPECT_EQ(RegEnumKeyEx(software, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(software);

    // The search is case-sensitive. The record word in the file is the lower-case "value", so
    // these checks can only match the name that was set.
    const std::string text = ReadFile();
    EXPECT_NE(text.find("MyKey"), std::string::npos);
    EXPECT_NE(text.find("Value"), std::string::npos);
    EXPECT_EQ(text.find("VALUE"), std::string::npos);
}

// -------------------------------------------------------------- key calls

TEST_F(RegistryStore, CreateMakesMissingKeysAndReportsDisposition)
{
    DWORD disposition = 0;
    HKEY key = nullptr;
    // One call makes all three levels. The disposition speaks of the last one, C; that A and B
    // exist too is shown by the calls that follow.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "A\\B\\C", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);

    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
    // A sub-key path is relative to the handle it is given with.
    HKEY c = nullptr;
    EXPECT_EQ(RegOpenKeyEx(a, "B\\C", 0, KEY_READ, &c), ERROR_SUCCESS);
    RegCloseKey(c);
    // B was only made on the way to C, yet it counts as an existing key like one that was created
    // by name.
    ASSERT_EQ(RegCreateKeyEx(a, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    RegCloseKey(a);
}

// Covers a missing store, a missing key and a missing value. The first part has to run before
// Create, because creating a key writes the file whose absence is checked.
TEST_F(RegistryStore, MissingThingsAreNotFound)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // Reading a missing store creates no file.
    EXPECT_FALSE(fs::exists(m_File));

    key = Create("Here");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, "Nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(key, "Nothing"), ERROR_FILE_NOT_FOUND);
    // The parent in this path is missing as well, and the result is the same as for a missing last
    // part.
    EXPECT_EQ(RegDeleteKey(key, "Nothing\\Deeper"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(key, "Nothing"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryStore, QueryReportsSizeAndRefusesSmallBuffers)
{
    HKEY key = Create("Q");
    ASSERT_EQ(SetString(key, "Text", "hello"), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // Five letters and the terminating zero.
    EXPECT_EQ(size, 6u);

    // One byte too small for the 6 bytes of the value. The ones show whether the refused call has
    // copied a part of it.
    BYTE small[5] = {1, 1, 1, 1, 1};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, small, &size), ERROR_MORE_DATA);
    // After a refusal the size tells how much room is needed, so a caller can allocate that and
    // try again.
    EXPECT_EQ(size, 6u);
    for (BYTE b : small)
        EXPECT_EQ(b, 1) << "a refused buffer is not written";

    BYTE big[16] = {};
    // The size goes in as the room in the buffer and comes out as the length of the data, so it is
    // set anew before each call that passes a buffer.
    size = sizeof big;
    ASSERT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(reinterpret_cast<char*>(big), "hello");

    // A buffer without a size is refused, as its room would be unknown.
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, big, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryStore, BadArgumentsAndHandlesAreRefused)
{
    HKEY key = Create("Valid");
    // Opened and closed again up front, so the cases below have a handle that was once valid and
    // no longer is.
    HKEY closed = Create("Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    HKEY out = nullptr;
    // The size and the buffer are usable, so in the two queries that pass them only the handle can
    // be the cause of the refusal.
    DWORD size = 4;
    BYTE data[4] = {};

    struct Case
    {
        const char* label;
        LONG got;
        LONG expected;
    };
    // One character over the limit, the shortest name that has to be refused.
    const std::string longName(kMaxKeyNameLength + 1, 'k');
    // The calls run while the array is being filled, in the order they are written, and the loop
    // below only compares the stored results. Every case is expected to fail, so no handle comes
    // back that would have to be closed.
    const Case cases[] = {
        {"create with null sub-key",
         RegCreateKeyEx(key, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"create without result",
         RegCreateKeyEx(key, "X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
         ERROR_INVALID_PARAMETER},
        {"create volatile", RegCreateKeyEx(key, "X", 0, nullptr, 1, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"leading separator", RegOpenKeyEx(HKEY_CURRENT_USER, "\\Valid", 0, KEY_READ, &out),
         ERROR_INVALID_PARAMETER},
        {"doubled separator",
         RegCreateKeyEx(key, "A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"trailing separator",
         RegCreateKeyEx(key, "A\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"over-long key name",
         RegCreateKeyEx(key, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"open without result", RegOpenKeyEx(HKEY_CURRENT_USER, "Valid", 0, KEY_READ, nullptr),
         ERROR_INVALID_PARAMETER},
        {"set with null data", RegSetValueEx(key, "V", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER},
        {"delete null sub-key", RegDeleteKey(key, nullptr), ERROR_INVALID_PARAMETER},
        {"delete empty sub-key", RegDeleteKey(key, ""), ERROR_INVALID_PARAMETER},
        {"null handle", RegQueryValueEx(nullptr, "V", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE},
        {"closed handle", RegQueryValueEx(closed, "V", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE},
        {"close twice", RegCloseKey(closed), ERROR_INVALID_HANDLE},
        {"foreign pointer", RegCloseKey(reinterpret_cast<HKEY>(data)), ERROR_INVALID_HANDLE},
        {"root not held", RegOpenKeyEx(HKEY_PERFORMANCE_DATA, "X", 0, KEY_READ, &out), ERROR_INVALID_HANDLE},
        {"root not held either", RegOpenKeyEx(HKEY_DYN_DATA, "X", 0, KEY_READ, &out), ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.label;
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "a predefined root closes silently";
    RegCloseKey(key);
}

TEST_F(RegistryStore, HandlesKeepOnlyTheRightsAskedFor)
{
    // Create opens with full access, so its handle is closed at once and the key is opened twice
    // again with narrow rights.
    RegCloseKey(Create("Rights"));
    HKEY reader = nullptr;
    HKEY writer = nullptr;
    // KEY_WOW64_32KEY selects a registry view and is not a right of its own. Combined with a right
    // it must neither make the open fail nor widen the access.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &reader),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    HKEY out = nullptr;
    DWORD size = 0;
    char name[16];
    DWORD length = sizeof name;
    EXPECT_EQ(SetString(reader, "V", "x"), ERROR_ACCESS_DENIED);
    // The value does not exist yet. Access denied instead of not found shows that the rights are
    // checked before the value is looked up.
    EXPECT_EQ(RegDeleteValue(reader, "V"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(reader, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyEx(reader, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetString(writer, "V", "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    // The reader was opened before the value was written and still finds it, so a handle does not
    // hold a copy of the key from the time it was opened.
    EXPECT_EQ(RegQueryValueEx(reader, "V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryStore, DeletingKeysAndValues)
{
    // Stays open through the whole test. It serves as the base for the relative deletes and shows
    // at the end that the handle outlives the emptying of its key.
    HKEY top = Create("Top");
    RegCloseKey(Create("Top\\Mid\\Leaf"));
    HKEY leaf = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top\\Mid\\Leaf", 0, KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
    ASSERT_EQ(SetString(leaf, "V", "x"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(top, "W", "y"), ERROR_SUCCESS);

    // A key with sub-keys is not removed by the single-key delete.
    EXPECT_EQ(RegDeleteKey(top, "Mid"), ERROR_ACCESS_DENIED);
    // The value was set as "V"; deleting ignores case like the other lookups.
    EXPECT_EQ(RegDeleteValue(leaf, "v"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(leaf, "V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Takes a path of more than one level, in another case, and removes only its last key.
    EXPECT_EQ(RegDeleteKey(top, "MID\\leaf"), ERROR_SUCCESS);
    // The open handle of a removed key reports that its key is gone.
    EXPECT_EQ(SetString(leaf, "V", "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueEx(leaf, "V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // Closing still succeeds after the key is gone, so a caller closes a handle the same way
    // whether or not its key was deleted.
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);

    RegCloseKey(Create("Top\\Mid\\Again\\Deep"));
    // Mid now has two levels below it. The tree delete takes them along, where the single-key
    // delete above was refused.
    EXPECT_EQ(RegDeleteTree(top, "Mid"), ERROR_SUCCESS);
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top\\Mid", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);

    // With no sub-key the tree delete empties the key itself and keeps it.
    RegCloseKey(Create("Top\\Other"));
    EXPECT_EQ(RegDeleteTree(top, nullptr), ERROR_SUCCESS);
    // The value W and the sub-key Other are both gone, yet the handle answers with not found and
    // not with a deleted key.
    EXPECT_EQ(RegQueryValueEx(top, "W", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    char name[16];
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(top, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top", 0, KEY_READ, &out), ERROR_SUCCESS);
    RegCloseKey(out);
    RegCloseKey(top);
}

// Creates the sub-keys out of order and expects them sorted without regard to case: a, b, C, Ddd.
// A plain byte comparison would put the capitals first and give C, Ddd, a, b.
TEST_F(RegistryStore, EnumerationIsOrderedAndChecksTheBuffer)
{
    for (const char* name : {"b", "C", "a", "Ddd"})
        RegCloseKey(Create((std::string("Enum\\") + name).c_str()));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Enum", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::string> names;
    // The loop has no bound of its own. It ends at the index after the last sub-key, and any other
    // error leaves the test through the assertion.
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        // The class text and the time start with values that are not the expected ones, so the
        // checks below fail if the call leaves them untouched.
        char cls[8] = "junk";
        DWORD length = sizeof name;
        DWORD clsLength = sizeof cls;
        FILETIME time{1, 1};
        LONG rc = RegEnumKeyEx(key, i, name, &length, nullptr, cls, &clsLength, &time);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // The returned length does not count the terminating zero, though the room passed in has
        // to include it.
        EXPECT_EQ(length, std::strlen(name));
        EXPECT_STREQ(cls, "");
        EXPECT_EQ(time.dwLowDateTime, 0u);
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C", "Ddd"}));

    char tiny[3];
    DWORD length = sizeof tiny; // "Ddd" needs four characters with its zero
    EXPECT_EQ(RegEnumKeyEx(key, 3, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryStore, OnlyTheLocalMachineCanBeConnected)
{
    // One byte is held back from gethostname, because a name that is cut off may come without a
    // terminating zero. The array starts zeroed, so the last byte ends the text in any case.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string local = host;
    // The empty string stands for a null machine name. The others are the plain host name, the
    // name with two leading backslashes, and "LOCALHOST" in capitals.
    for (const std::string& machine : {std::string(), local, "\\\\" + local, std::string("LOCALHOST")})
    {
        HKEY root = nullptr;
        ASSERT_EQ(RegConnectRegistry(machine.empty() ? nullptr : machine.c_str(), HKEY_LOCAL_MACHINE, &root),
                  ERROR_SUCCESS)
            << machine;
        HKEY key = nullptr;
        // Creates the key in the first round and opens it in the later ones. Both outcomes give
        // success, and using the root this way shows that it leads to a working tree.
        ASSERT_EQ(RegCreateKeyEx(root, "Connected", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    }
    HKEY root = nullptr;
    // The prefix makes a name that differs from the local one whatever the host is called.
    const std::string other = "other-" + local;
    EXPECT_EQ(RegConnectRegistry(other.c_str(), HKEY_LOCAL_MACHINE, &root), ERROR_BAD_NETPATH);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(RegConnectRegistry("\\\\fileserver", HKEY_USERS, &root), ERROR_BAD_NETPATH);
    // A valid handle of an ordinary key is still refused where a predefined root is expected.
    HKEY key = Create("NotARoot");
    EXPECT_EQ(RegConnectRegistry(nullptr, key, &root), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegConnectRegistry(nullptr, HKEY_DYN_DATA, &root), ERROR_INVALID_HANDLE);
    RegCloseKey(key);
}

// --------------------------------------------------------- the file itself

TEST_F(RegistryStore, HandWrittenStoreIsRead)
{
    // Uses forms a person may type: a carriage return before a line break, a blank line, and a
    // deep key without records for its parents. "%20" stands for a blank and "@" for the default
    // value. The number after the name is the type, 1 for a string and 4 for a dword.
    WriteFile("KORU-REGISTRY 1\r\n"
              "\n"
              "key HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor%20Selvane\\TarvelRexo\n"
              "value PathToGlintVariableTable 1 s:/opt/torve/defs\n"
              "value @ 4 x:2A000000\n"
              "end\n");
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantor Selvane\\TarvelRexo", "PathToGlintVariableTable",
                    type, data),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The "s:" text in the file has no terminating zero; it is added to the data on reading.
    EXPECT_EQ(data, Sz("/opt/torve/defs"));
    ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, "software\\vantor selvane\\tarvelrexo", "", type, data),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // Hex pairs are in the order of the bytes, so 2A000000 gives 2A 00 00 00, which is 42 as a
    // little-endian dword.
    EXPECT_EQ(data, (std::vector<BYTE>{0x2A, 0, 0, 0}));
}

TEST_F(RegistryStore, CorruptStoreIsReportedAndLeftAlone)
{
    // Has no end record on purpose. Alone it is the "cut short" case; most other cases add one bad
    // line and a proper end to it, so that only this line can be the reason for the refusal.
    const std::string good = "KORU-REGISTRY 1\nkey HKEY_CURRENT_USER\\A\nvalue V 1 s:x\n";
    // Each text breaks one rule of the format. Cutting 4 characters removes "s:x" and its line
    // break. 4294967296 is one more than the largest type, 0xFFFFFFFF, which the round trip
    // accepts. "%5C" is an escaped backslash, refused because it would put a separator inside a
    // name. The duplicate "v" collides with "V", as names ignore case.
    const struct
    {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"not a store", "hello world\n"},
        {"newer version", "KORU-REGISTRY 2\nend\n"},
        {"cut short", good},
        {"cut inside a line", good.substr(0, good.size() - 4)},
        {"text after the end", good + "end\nkey HKEY_CURRENT_USER\\B\n"},
        {"value before any key", "KORU-REGISTRY 1\nvalue V 1 s:x\nend\n"},
        {"unknown record", "KORU-REGISTRY 1\nkeys HKEY_CURRENT_USER\nend\n"},
        {"unknown root", "KORU-REGISTRY 1\nkey HKEY_NOWHERE\\A\nend\n"},
        {"root that is not held", "KORU-REGISTRY 1\nkey HKEY_DYN_DATA\\A\nend\n"},
        {"empty key name", "KORU-REGISTRY 1\nkey HKEY_CURRENT_USER\\\\A\nend\n"},
        {"separator hidden in a name", "KORU-REGISTRY 1\nkey HKEY_CURRENT_USER\\A%5CB\nend\n"},
        {"bad escape", good + "value W 1 s:%G1\nend\n"},
        {"escape cut at the end", good + "value W 1 s:ab%4\nend\n"},
        {"odd hex", good + "value W 3 x:abc\nend\n"},
        {"bad hex digit", good + "value W 3 x:zz\nend\n"},
        {"bad data form", good + "value W 3 y:00\nend\n"},
        {"bad type", good + "value W one s:x\nend\n"},
        {"type out of range", good + "value W 4294967296 s:x\nend\n"},
        {"missing field", good + "value W 1\nend\n"},
        {"extra blank", good + "value W  1 s:x\nend\n"},
        {"zero inside a text", good + "value W 1 s:a%00b\nend\n"},
        {"duplicate value", good + "value v 1 s:y\nend\n"},
    };
    for (const auto& c : cases)
    {
        // The file changes behind the registry calls, within one process. The expected results
        // depend on the store being read again for each text.
        WriteFile(c.text);
        HKEY key = nullptr;
        // Many of the texts hold a good record for this key before the bad line. The store is
        // refused as a whole and not read up to the fault. An empty file is refused too, whereas a
        // missing one counts as an empty store.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_BADDB) << c.label;
        EXPECT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB)
            << c.label;
        EXPECT_EQ(ReadFile(), c.text) << c.label << ": a store that cannot be read is never overwritten";
    }
}

TEST_F(RegistryStore, EveryTruncationOfAStoreIsDetected)
{
    HKEY key = Create("Software\\Cut");
    ASSERT_EQ(SetString(key, "Name", "some text"), ERROR_SUCCESS);
    // The zero and the 255 are not text, so a record with binary data gets cut at each position as
    // well.
    const BYTE blob[] = {1, 2, 3, 0, 255};
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    RegCloseKey(Create("Software\\Cut\\Sub"));
    RegCloseKey(key);
    const std::string full = ReadFile();
    ASSERT_TRUE(full.ends_with("\nend\n"));

    // Any prefix that stops before the end record is refused; the complete
    // text, with or without its last line break, is read.
    for (size_t length = 0; length <= full.size(); ++length)
    {
        WriteFile(full.substr(0, length));
        HKEY out = nullptr;
        LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Cut\\Sub", 0, KEY_READ, &out);
        // With a text of 100 bytes, lengths 0 to 98 are refused. Length 99 lacks only the last
        // line break and length 100 is complete, so both are read.
        if (length >= full.size() - 1)
            EXPECT_EQ(rc, ERROR_SUCCESS) << length;
        else
            EXPECT_EQ(rc, ERROR_BADDB) << length;
        if (rc == ERROR_SUCCESS)
            RegCloseKey(out);
    }
}

TEST_F(RegistryStore, SomethingElseAtTheStorePathIsNotAStore)
{
    // Makes a folder at the path where the store file belongs.
    fs::create_directories(m_File);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_BADDB);
    // The exact error of a write is left open here; the test only requires that it does not
    // succeed.
    EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
}

TEST_F(RegistryStore, LeftoverTempFileDoesNotCorruptTheStore)
{
    HKEY key = Create("Kept");
    ASSERT_EQ(SetString(key, "V", "before"), ERROR_SUCCESS);
    const std::string before = ReadFile();

    // What a writer that died before its rename leaves behind.
    const fs::path leftover = m_Dir / "registry.txt.tmp-Ab12Cd";
    {
        // The leftover has a valid header and the same key, but stops inside the value. If it were
        // taken for the store, the query below would fail or return other data.
        std::ofstream out(leftover, std::ios::binary);
        out << "KORU-REGISTRY 1\nkey HKEY_CURRENT_USER\\Kept\nvalue V 1 s:half-writ";
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(HKEY_CURRENT_USER, "Kept", "V", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Sz("before"));
    // Reading next to a leftover file does not rewrite the store.
    EXPECT_EQ(ReadFile(), before);

    // The next change cleans it up and the store stays whole.
    ASSERT_EQ(SetString(key, "V", "after"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(leftover));
    ASSERT_EQ(Query(HKEY_CURRENT_USER, "Kept", "V", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Sz("after"));
    RegCloseKey(key);
}

TEST_F(RegistryStore, WritesLeaveOnlyTheStoreAndItsLock)
{
    HKEY key = Create("Tidy");
    // Together with the create this makes six changes, so a temporary file left by any of them
    // would show up in the listing.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(SetString(key, ("V" + std::to_string(i)).c_str(), "x"), ERROR_SUCCESS);
    RegCloseKey(key);
    auto entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    // The lock file remains after the last handle is closed and is expected here.
    EXPECT_EQ(entries, (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
    // The word struct is needed, because stat is also the name of the function called below. The
    // braces set all fields to zero.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(m_File.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, here read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the store is private to its user";
}

TEST_F(RegistryStore, DefaultStoreLivesInTheHomeFolder)
{
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the text that getenv returned.
    // After that, oldHome is only compared with null.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const fs::path home = m_Dir / "home";
    // Only the home folder is made. The ".koru" folder inside it is left for the create call to
    // make.
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("KORU_REGISTRY_FILE");

    EXPECT_EQ(RegistryStorePath(), (home / ".koru" / "registry.txt").string());
    HKEY key = nullptr;
    // A failure is recorded without leaving the test at this point, so the handle is closed only
    // if the create succeeded.
    LONG rc =
        RegCreateKeyEx(HKEY_CURRENT_USER, "Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(key);
    EXPECT_TRUE(fs::is_regular_file(home / ".koru" / "registry.txt"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat((home / ".koru").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A HOME that was not set is removed again and not set to an empty text.
    if (oldHome != nullptr)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// ---------------------------------------------------------- two processes

TEST_F(RegistryStore, TwoProcessesWritingAtOnceLoseNoChange)
{
    constexpr int kWriters = 2;
    constexpr int kValuesEach = 40;
    // Created before the fork, so that both writers find the key, and closed, so that no open
    // handle is carried into the children.
    RegCloseKey(Create("Race"));

    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
    {
        // The child inherits the environment and with it the path of the store, so both processes
        // work on the same file.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit and runs neither the remaining tests nor the destructors,
        // which belong to the parent. A failed check in the child would not reach the parent's
        // results, so the exit code reports instead: 100 if the key did not open, 1 if a write
        // failed, 0 otherwise.
        if (pid == 0)
        {
            // Each writer adds its own values and its own sub-keys to the
            // same key, every change a separate read-modify-write.
            int failures = 0;
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, "Race", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                ::_exit(100);
            for (int i = 0; i < kValuesEach; ++i)
            {
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                // Distinct for every value: writer 1 stores 1007 at index 7. The ranges do not
                // meet while a writer has at most 1000 values.
                const DWORD number = static_cast<DWORD>(w * 1000 + i);
                if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                  sizeof number) != ERROR_SUCCESS)
                    ++failures;
                // True for 0, 8, 16, 24 and 32, so each writer adds five sub-keys. They bear the
                // names of values in the same key, which must not clash.
                if (i % 8 == 0)
                {
                    HKEY sub = nullptr;
                    if (RegCreateKeyEx(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                                       nullptr) != ERROR_SUCCESS)
                        ++failures;
                    else
                        RegCloseKey(sub);
                }
            }
            RegCloseKey(key);
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children have to finish before the store is checked. WIFEXITED is false for a child
    // ended by a signal, which has no exit code to compare.
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // Expects all 80 values and 10 sub-keys. A writer that saved its changes over an outdated copy
    // of the store would drop entries of the other one, and they would be missing here although
    // each call reported success.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int w = 0; w < kWriters; ++w)
    {
        for (int i = 0; i < kValuesEach; ++i)
        {
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
            DWORD number = 0;
            DWORD size = sizeof number;
            ASSERT_EQ(
                RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
                ERROR_SUCCESS)
                << name;
            EXPECT_EQ(number, static_cast<DWORD>(w * 1000 + i));
            if (i % 8 == 0)
            {
                HKEY sub = nullptr;
                EXPECT_EQ(RegOpenKeyEx(key, name.c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS) << name;
                RegCloseKey(sub);
            }
        }
    }
    RegCloseKey(key);
}

} // namespace
