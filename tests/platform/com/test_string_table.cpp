/*
 * Checks that a string table built from identifier and text pairs finds its texts and copies them
 * into caller-sized buffers.
 */
#include "platform/com/server/StringTable.h"

#include <gtest/gtest.h>

using namespace KORU::PLATFORM;

namespace
{

TEST(StringTable, FindsTextsByIdentifier)
{
    const CStringTable table{{108, "Open() must be called first"}, {110, "Pointer Error"}};
    ASSERT_NE(table.Find(110), nullptr);
    EXPECT_EQ(*table.Find(110), "Pointer Error");
    EXPECT_EQ(table.Find(200), nullptr);

    char buffer[1024];
    EXPECT_EQ(table.Load(108, buffer, sizeof buffer), 27);
    EXPECT_STREQ(buffer, "Open() must be called first");
    buffer[0] = 'x';
    EXPECT_EQ(table.Load(200, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(table.Load(108, nullptr, 10), 0);
}

TEST(StringTable, LoadCutsAtACharacterBoundary)
{
    const CStringTable table{{1, "ab\xC3\xA9z"}};
    char buffer[4];
    // Four bytes leave room for three and the zero, which would split C3 A9, so the copy stops
    // after "ab"; five bytes take the whole pair and drop only 'z'.
    EXPECT_EQ(table.Load(1, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ab");
    char larger[5];
    EXPECT_EQ(table.Load(1, larger, sizeof larger), 4);
    EXPECT_STREQ(larger, "ab\xC3\xA9");
}

} // namespace
