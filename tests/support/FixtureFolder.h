// The folder of a test's fixture files: the one the build names through a
// compile definition, or, where the definition is empty (a compiler run
// without the build's flags), the folder of the source file that asks,
// where the fixtures stand beside it.
#pragma once

#include <filesystem>
#include <string>

namespace KORU::TEST
{

// `named` is the build's folder ("" when it names none), `file` the
// caller's __FILE__.
inline std::string FixtureFolder(const char* named, const char* file)
{
    const std::string folder = named;
    return folder.empty() ? std::filesystem::path(file).parent_path().string() : folder;
}

} // namespace KORU::TEST
