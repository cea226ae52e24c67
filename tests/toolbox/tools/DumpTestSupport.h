// What the dump tests share: a scratch folder, the bytes of a file, the
// names in the folder, and a table case that runs one dump and states the
// status and the exact text (or no file) it must leave.
#pragma once

#include "tests/support/ScratchDir.h"
#include "toolbox/core/DumpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace KORU::TEST::DUMPS
{

inline std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One dump run into a scratch folder: run gets the path of "out" inside
// the folder (the base name for the numbered and tagged forms) and returns
// the status; the file named file must then hold text exactly, or must not
// exist when text has no value.
struct DumpCase
{
    const char* name;
    std::function<int32_t(const std::string& out)> run;
    int32_t status;
    std::optional<std::string> text;
    const char* file = "out";
};

class DumpTest : public ::testing::Test
{
protected:
    void TearDown() override { KORU::QOR::UNSUPPORTED::ClearDumpWriteLimitForTesting(); }

    void Check(const DumpCase& c)
    {
        const KORU::TEST::CScratchDir dir("dump");
        EXPECT_EQ(c.run(dir.File("out")), c.status) << c.name;
        const std::string path = dir.File(c.file);
        if (c.text)
        {
            EXPECT_TRUE(std::filesystem::exists(path)) << c.name << ": " << c.file;
            EXPECT_EQ(Content(path), *c.text) << c.name;
        }
        else
        {
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.name;
        }
    }

    KORU::TEST::CScratchDir m_Dir{"dump"};
};

} // namespace KORU::TEST::DUMPS
