// The large-page hint: it never changes what a block holds, and takes any
// block, also one without a whole large page or without memory.
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace KORU::PLATFORM;

TEST(LargePages, TheSizeIsZeroOrAPowerOfTwo)
{
    const std::size_t page = LargePageBytes();
    EXPECT_TRUE(page == 0 || (page & (page - 1)) == 0) << page;
}

TEST(LargePages, TheHintKeepsTheContentsOfEveryBlock)
{
    // Blocks with and without whole large pages, from an offset that is not
    // aligned to anything, written before and after the hint.
    const std::size_t page = LargePageBytes() > 0 ? LargePageBytes() : std::size_t{1} << 21;
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, page, 3 * page + 12345})
    {
        std::vector<unsigned char> block(bytes + 64);
        for (std::size_t i = 0; i < block.size(); ++i)
        {
            block[i] = static_cast<unsigned char>(i * 31 + 7);
        }
        AdviseLargePages(block.data() + 24, bytes);
        for (std::size_t i = 0; i < block.size(); ++i)
        {
            ASSERT_EQ(block[i], static_cast<unsigned char>(i * 31 + 7)) << bytes << " at " << i;
        }
    }
}

TEST(LargePages, NoMemoryOrNoBytesIsNoHint)
{
    AdviseLargePages(nullptr, 0);
    AdviseLargePages(nullptr, std::size_t{1} << 30);
    int one = 5;
    AdviseLargePages(&one, 0);
    EXPECT_EQ(one, 5);
    // A block whose end would pass the end of the address space.
    AdviseLargePages(&one, SIZE_MAX);
    EXPECT_EQ(one, 5);
}
