// The seed run of a fuzz entry in the test suite: the entry runs over every
// seed, every cut of it and every seed with one byte inverted, and the seeds
// are kept as the starting corpus of a campaign (FuzzSeeds.h). The entry is
// the test program's own LLVMFuzzerTestOneInput, which aborts on a fault.
#pragma once

#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace KORU::TEST
{

inline std::vector<uint8_t> FuzzBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<std::vector<uint8_t>> FuzzBytes(const std::vector<std::string>& texts)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts)
    {
        seeds.push_back(FuzzBytes(text));
    }
    return seeds;
}

inline void RunFuzzEntry(const std::vector<uint8_t>& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

// Every seed whole, cut after each of its bytes and with each byte inverted
// (for a longer seed, at most about places of each, evenly spread); then
// the seeds are kept under the prefix.
inline void RunFuzzSeeds(const std::string& prefix, const std::vector<std::vector<uint8_t>>& seeds,
                         size_t places = 256)
{
    RunFuzzEntry({});
    for (const std::vector<uint8_t>& seed : seeds)
    {
        RunFuzzEntry(seed);
        const size_t stride = seed.size() / places + 1;
        for (size_t at = 0; at < seed.size(); at += stride)
        {
            RunFuzzEntry(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(at)));
            std::vector<uint8_t> mutated = seed;
            mutated[at] ^= 0xFF;
            RunFuzzEntry(mutated);
        }
    }
    KeepFuzzSeeds(prefix, seeds);
}

} // namespace KORU::TEST
