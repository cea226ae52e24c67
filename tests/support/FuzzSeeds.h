// The seed corpus of a fuzz campaign: with KORU_FUZZ_SEED_DIR set, the
// tests that run a fuzz entry over their seeds also write those seeds into
// that folder, as the starting corpus of the libFuzzer program.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace KORU::TEST
{

// Writes seed k as "<prefix>-<k>" into $KORU_FUZZ_SEED_DIR; nothing when
// the variable is not set.
inline void KeepFuzzSeeds(const std::string& prefix, const std::vector<std::vector<uint8_t>>& seeds)
{
    const char* folder = std::getenv("KORU_FUZZ_SEED_DIR");
    if (folder == nullptr || *folder == '\0')
    {
        return;
    }
    std::filesystem::create_directories(folder);
    for (size_t k = 0; k < seeds.size(); ++k)
    {
        const std::string path = std::string(folder) + "/" + prefix + "-" + std::to_string(k);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seeds[k].data()),
                  static_cast<std::streamsize>(seeds[k].size()));
    }
}

} // namespace KORU::TEST
