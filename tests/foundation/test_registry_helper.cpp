#include "foundation/DrlException.h"
#include "foundation/RegistryBase.h"
#include "foundation/RegistryHelper.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace KORU::PLATFORM;
using KORU::DRL::GENERIC::CDrlSuppException;
using KORU::DRL::GENERIC::CRegistryHelper;
using KORU::DRL::WINGENERIC::CRegistry;
namespace fs = std::filesystem;

namespace
{

// Points the registry store at a file in a fresh scratch folder.
class RegistryHelper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_File = m_Dir / "registry.txt";
        ::setenv("KORU_REGISTRY_FILE", m_File.c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("KORU_REGISTRY_FILE");
    }

    // Makes every change of the store fail while reads still work: the lock
    // file beside the store cannot be opened when a folder stands there
    // (this holds for the superuser too, unlike permission bits).
    void BlockWrites() const
    {
        fs::remove(m_Dir / "registry.txt.lock");
        fs::create_directory(m_Dir / "registry.txt.lock");
    }

    // The raw bytes of a value, read with the platform calls.
    static LONG RawValue(HKEY root, const char* key, const char* name, std::vector<BYTE>& data)
    {
        HKEY handle = nullptr;
        LONG rc = RegOpenKeyEx(root, key, 0, KEY_READ, &handle);
        if (rc != ERROR_SUCCESS)
            return rc;
        DWORD size = 0;
        rc = RegQueryValueEx(handle, name, nullptr, nullptr, nullptr, &size);
        if (rc == ERROR_SUCCESS)
        {
            data.assign(size, 0);
            rc = RegQueryValueEx(handle, name, nullptr, nullptr, data.data(), &size);
        }
        RegCloseKey(handle);
        return rc;
    }

    KORU::TEST::CScratchDir m_Scratch{"registry"};

    fs::path m_Dir = m_Scratch.Path();
    fs::path m_File;
};

std::string ThrownText(const std::function<void()>& call, uint32_t& code)
{
    try
    {
        call();
    }
    catch (const CDrlSuppException& e)
    {
        code = e.GetSuppCode();
        return e.what();
    }
    code = 0;
    return "nothing thrown";
}

// ------------------------------------------------------------ the helper

TEST_F(RegistryHelper, SetThenGetRoundTripsAndCreatesTheKey)
{
    const std::string key = CRegistryHelper::GetBaseKey() + "\\TarvelRexo";
    CRegistryHelper::SetString(0, key, "PathToGlintVariableTable", "/opt/defs");
    EXPECT_EQ(CRegistryHelper::GetString(0, key, "PathToGlintVariableTable"), "/opt/defs");
    EXPECT_EQ(
        CRegistryHelper::GetString(0, "software\\VANTOR SELVANE\\tarvelrexo", "pathtoglintvariabletable"),
        "/opt/defs");
    CRegistryHelper::SetString(0, key, "PathToGlintVariableTable", "");
    EXPECT_EQ(CRegistryHelper::GetString(0, key, "PathToGlintVariableTable", "unused", false), "");

    std::vector<BYTE> raw;
    ASSERT_EQ(
        RawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantor Selvane\\TarvelRexo", "PathToGlintVariableTable", raw),
        ERROR_SUCCESS);
    EXPECT_EQ(raw, std::vector<BYTE>{0}) << "a string value is stored with its terminating zero";
}

TEST_F(RegistryHelper, BaseKeyText)
{
    EXPECT_EQ(CRegistryHelper::GetBaseKey(), "SOFTWARE\\Vantor Selvane");
}

TEST_F(RegistryHelper, RootNumbersSelectTheirRoots)
{
    const struct
    {
        int number;
        HKEY root;
    } cases[] = {
        {0, HKEY_LOCAL_MACHINE},  {1, HKEY_CURRENT_USER},  {2, HKEY_CLASSES_ROOT},   {4, HKEY_USERS},
        {5, HKEY_CURRENT_CONFIG}, {9, HKEY_LOCAL_MACHINE}, {-1, HKEY_LOCAL_MACHINE},
    };
    for (const auto& c : cases)
    {
        const std::string text = "root " + std::to_string(c.number);
        CRegistryHelper::SetString(c.number, "Roots", "Which", text);
        std::vector<BYTE> raw;
        ASSERT_EQ(RawValue(c.root, "Roots", "Which", raw), ERROR_SUCCESS) << c.number;
        EXPECT_EQ(std::string(raw.begin(), raw.end() - 1), text) << c.number;
    }
    // A value written through root 9 is read through root 0.
    CRegistryHelper::SetString(9, "Nine", "N", "nine");
    EXPECT_EQ(CRegistryHelper::GetString(0, "Nine", "N"), "nine");
}

TEST_F(RegistryHelper, RootsTheStoreDoesNotHoldCannotBeConnected)
{
    for (int number : {3, 6})
    {
        uint32_t code = 0;
        EXPECT_EQ(ThrownText([&] { CRegistryHelper::GetString(number, "K", "N"); }, code),
                  "CDrlSuppException::CRegistryHelper: Cannot connect to registry");
        EXPECT_EQ(code, 33u);
        EXPECT_THROW(CRegistryHelper::GetString(number, "K", "N", "d", true), CDrlSuppException);
        EXPECT_THROW(CRegistryHelper::SetString(number, "K", "N", "v"), CDrlSuppException);
    }
}

TEST_F(RegistryHelper, MissingKeyOrValueThrowsWithItsName)
{
    CRegistryHelper::SetString(0, "K", "Other", "x");
    const struct
    {
        const char* key;
        const char* value;
        uint32_t code;
        const char* text;
    } cases[] = {
        {"Missing", "N", 35, "CDrlSuppException::CRegistryHelper: Cannot open key Missing"},
        {"K", "N", 36, "CDrlSuppException::CRegistryHelper: Cannot get value for key K\\N"},
    };
    for (const auto& c : cases)
    {
        uint32_t code = 0;
        EXPECT_EQ(ThrownText([&] { CRegistryHelper::GetString(0, c.key, c.value); }, code), c.text);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(RegistryHelper, DefaultIsReturnedAndWrittenOnlyWhenAsked)
{
    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N", "x", false), "x");
    EXPECT_FALSE(fs::exists(m_File)) << "nothing is written without writeDefault";
    EXPECT_THROW(CRegistryHelper::GetString(0, "K", "N"), CDrlSuppException);

    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N", "x", true), "x");
    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N"), "x");

    // A stored value wins over the default and is not replaced.
    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N", "y", true), "x");
    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N"), "x");
}

TEST_F(RegistryHelper, DefaultIsReturnedWhenItCannotBeWritten)
{
    BlockWrites();
    EXPECT_EQ(CRegistryHelper::GetString(0, "K", "N", "x", true), "x");
    EXPECT_THROW(CRegistryHelper::GetString(0, "K", "N"), CDrlSuppException);
}

TEST_F(RegistryHelper, FailedWritesThrowWithKeyAndValue)
{
    CRegistryHelper::SetString(0, "K", "Existing", "e");
    BlockWrites();
    const struct
    {
        const char* key;
        uint32_t code;
        const char* text;
    } cases[] = {
        {"K", 37, "CDrlSuppException::CRegistryHelper: Cannot set value for keyK\\N=v"},
        {"New", 34, "CDrlSuppException::CRegistryHelper: Cannot create key New"},
    };
    for (const auto& c : cases)
    {
        uint32_t code = 0;
        EXPECT_EQ(ThrownText([&] { CRegistryHelper::SetString(0, c.key, "N", "v"); }, code), c.text);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(RegistryHelper, StringsLongerThanTheBufferFail)
{
    const std::string fits(2047, 'a');
    const std::string tooLong(2048, 'b');
    CRegistryHelper::SetString(1, "Long", "Fits", fits);
    CRegistryHelper::SetString(1, "Long", "TooLong", tooLong);
    EXPECT_EQ(CRegistryHelper::GetString(1, "Long", "Fits"), fits);
    uint32_t code = 0;
    ThrownText([&] { CRegistryHelper::GetString(1, "Long", "TooLong"); }, code);
    EXPECT_EQ(code, 36u);
    EXPECT_EQ(CRegistryHelper::GetString(1, "Long", "TooLong", "d", false), "d");

    CRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(registry.OpenKey("Long", KEY_READ));
    std::string text = "stale";
    EXPECT_FALSE(registry.GetString("TooLong", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(registry.GetErrors(), std::vector<uint32_t>{ERROR_MORE_DATA});
}

TEST_F(RegistryHelper, StringWithoutZeroFillingTheBufferIsNotOverRead)
{
    // 2048 bytes of text and no terminating zero: the value fills the whole
    // buffer and the text must stop at its end.
    const std::string full(2048, 'z');
    CRegistry writer;
    ASSERT_TRUE(writer.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(writer.CreateKey("Raw", nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, nullptr));
    ASSERT_TRUE(writer.SetValue("Full", REG_SZ, reinterpret_cast<const BYTE*>(full.data()), 2048));
    ASSERT_TRUE(writer.SetValue("Short", REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3));

    std::string text;
    EXPECT_TRUE(writer.GetString("Full", text));
    EXPECT_EQ(text, full);
    EXPECT_TRUE(writer.GetString("Short", text));
    EXPECT_EQ(text, "abc");
}

// ------------------------------------------------------ the registry object

TEST_F(RegistryHelper, ErrorsAreCollectedAndAConnectionClearsThem)
{
    CRegistry registry;
    EXPECT_FALSE(registry.OpenKey("Anything", KEY_READ)) << "no root connected yet";
    EXPECT_FALSE(registry.Connect(HKEY_LOCAL_MACHINE, "far-away-machine"));
    EXPECT_EQ(registry.GetErrors(), (std::vector<uint32_t>{ERROR_INVALID_HANDLE, ERROR_BAD_NETPATH}));

    ASSERT_TRUE(registry.Connect(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(registry.GetErrors().empty());

    DWORD size = 0;
    BYTE data[4] = {};
    std::string text;
    EXPECT_FALSE(registry.OpenKey("Missing", KEY_READ));
    EXPECT_FALSE(registry.CreateKey(nullptr, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr));
    EXPECT_FALSE(registry.QueryValue(nullptr, nullptr, data, &size));
    EXPECT_FALSE(registry.SetValue("V", REG_BINARY, nullptr, 0));
    EXPECT_FALSE(registry.SetValue(nullptr, REG_BINARY, data, 4));
    EXPECT_FALSE(registry.GetString(nullptr, text));
    EXPECT_EQ(
        registry.GetErrors(),
        (std::vector<uint32_t>{ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
                               ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER}));

    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_TRUE(registry.Connect(HKEY_USERS, host)) << "the local machine by name";
    EXPECT_TRUE(registry.GetErrors().empty());
}

TEST_F(RegistryHelper, KeysOpenInTheRootAndKeepTheirPath)
{
    CRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CLASSES_ROOT));
    DWORD disposition = 0;
    ASSERT_TRUE(registry.CreateKey("NUVO.MSAnalysis\\CLSID", "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(registry.GetKeyPath(), "NUVO.MSAnalysis\\CLSID");
    ASSERT_TRUE(registry.SetString("", "{012A4BEB-99EC-4A65-A4AF-7D09A20B5034}"));

    // Opening for querying only keeps writes out.
    ASSERT_TRUE(registry.OpenKey("NUVO.MSAnalysis\\CLSID", KEY_QUERY_VALUE));
    EXPECT_FALSE(registry.SetString("", "other"));
    EXPECT_EQ(registry.GetErrors(), std::vector<uint32_t>{ERROR_ACCESS_DENIED});
    std::string text;
    ASSERT_TRUE(registry.GetString("", text));
    EXPECT_EQ(text, "{012A4BEB-99EC-4A65-A4AF-7D09A20B5034}");

    EXPECT_EQ(registry.CloseKey(), ERROR_SUCCESS);
    EXPECT_EQ(registry.GetKeyPath(), "");
    EXPECT_EQ(registry.GetKeyHandle(), nullptr);
    EXPECT_FALSE(registry.GetString("", text)) << "no key is open after CloseKey";
}

TEST_F(RegistryHelper, DestructionClosesTheHandles)
{
    HKEY root = nullptr;
    HKEY key = nullptr;
    {
        CRegistry registry;
        ASSERT_TRUE(registry.Connect(HKEY_LOCAL_MACHINE, "localhost"));
        ASSERT_TRUE(registry.CreateKey("Closed", nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr));
        root = registry.GetRootHandle();
        key = registry.GetKeyHandle();
        ASSERT_NE(root, HKEY_LOCAL_MACHINE) << "a connection gives a handle of its own";
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(root), ERROR_INVALID_HANDLE);
}

} // namespace
