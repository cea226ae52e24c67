// A scratch folder of a benchmark program: made below $KORU_TEST_TMP (or
// the system's temporary folder) under a name of its own, and removed with
// everything in it when the object goes away.
#pragma once

#include "foundation/Guid.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace KORU::BENCH
{

class CBenchScratch
{
public:
    explicit CBenchScratch(const std::string& prefix)
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        m_Root = (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                 (prefix + KORU::DRL::GENERIC::CGuid::Generate().ToString());
        std::filesystem::create_directories(m_Root);
    }
    ~CBenchScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    CBenchScratch(const CBenchScratch&) = delete;
    CBenchScratch& operator=(const CBenchScratch&) = delete;

    const std::filesystem::path& Root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
};

} // namespace KORU::BENCH
