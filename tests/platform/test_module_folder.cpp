/*
 * Checks that an address is mapped to the folder of the program or shared library containing it,
 * and that null gives an empty string.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using KORU::PLATFORM::GetModuleFolderOfAddress;
namespace fs = std::filesystem;

namespace
{

// Its address lies in the test program's own image, which makes the expected folder known.
const int kInThisProgram = 0;

TEST(ModuleFolderTest, FolderOfTheModuleThatHoldsTheAddress)
{
    const std::string own = GetModuleFolderOfAddress(&kInThisProgram);
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(fs::equivalent(own, fs::canonical("/proc/self/exe").parent_path()));
    // A function of a shared library lies in that library's folder.
    const std::string library = GetModuleFolderOfAddress(reinterpret_cast<const void*>(&::getpid));
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(library.front(), '/');
    EXPECT_FALSE(fs::equivalent(library, own));
    EXPECT_EQ(GetModuleFolderOfAddress(nullptr), "");
}

} // namespace
