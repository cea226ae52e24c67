// Helpers of the COM layer tests: a scratch registry store and registry
// reads.
#pragma once

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace KORU::COMTEST
{

using namespace KORU::PLATFORM;

// Points the registry store at a file in a fresh scratch folder.
class ScratchRegistry : public ::testing::Test
{
protected:
    // KORU_REGISTRY_FILE is set last, after the folder exists, so a failed step leaves SetUp
    // before the store is redirected.
    void SetUp() override
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        // An unset and an empty KORU_TEST_TMP are treated alike: both fall back to the system's
        // temporary folder.
        std::filesystem::path parent = (base != nullptr && *base != '\0')
                                           ? std::filesystem::path(base)
                                           : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "com-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string's own buffer, so pattern names the
        // real folder once the call succeeds.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ::setenv("KORU_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("KORU_REGISTRY_FILE");
        std::error_code ec;
        // The overload taking an error code does not throw when the removal fails, so the clean-up
        // cannot end the test with an exception.
        std::filesystem::remove_all(m_dir, ec);
    }

    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

inline bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A string value (null or empty name: the default value), or no value.
inline std::optional<std::string> ReadString(HKEY root, const std::string& path, const char* name = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[4096];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    // On input size is the buffer's capacity, on output the bytes stored. A value longer than 4096
    // bytes makes the query fail and reads as no value.
    LONG error = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return std::nullopt;
    // The stored size counts the terminating null: "1.0" takes 4 bytes and gives 3 characters.
    return std::string(buffer, size - 1);
}

// ASSERT_EQ leaves this helper, not the calling test, which goes on with the failure recorded.
inline void WriteString(HKEY root, const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace KORU::COMTEST
