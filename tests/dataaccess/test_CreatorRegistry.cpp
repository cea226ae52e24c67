// Creator registries: first registration of a kind wins, look-ups of both
// tables, and the refusal of empty creators.
#include "dataaccess/CreatorRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace KORU::OMRA;

// The creators in these tests serve only as distinct addresses to compare. No test calls one, so
// returning null is enough.
std::shared_ptr<READ::IAcquiredData> FirstReader(const std::string&)
{
    return nullptr;
}
std::shared_ptr<READ::IAcquiredData> SecondReader(const std::string&)
{
    return nullptr;
}
std::shared_ptr<READ::IProcessedData> ProcessedReader(const std::string&)
{
    return nullptr;
}
std::shared_ptr<WRITE::IAcquiredData> FirstWriter(const std::string&, uint32_t, uint32_t)
{
    return nullptr;
}
std::shared_ptr<WRITE::IAcquiredData> SecondWriter(const std::string&, uint32_t, uint32_t)
{
    return nullptr;
}
std::shared_ptr<WRITE::IProcessedData> ProcessedWriter(const std::string&)
{
    return nullptr;
}

TEST(CreatorRegistry, FirstRegistrationOfAKindStaysInPlace)
{
    auto& registry = READ::CreatorRegistry::Instance();
    // Kind 16 is used for no other acquired data reader here, so the first call finds it free. The
    // second is refused, and the look-up below shows that the refusal did not replace the stored
    // creator.
    EXPECT_TRUE(RegisterAcquiredDataCreator(registry, &FirstReader, 16));
    EXPECT_FALSE(RegisterAcquiredDataCreator(registry, &SecondReader, 16));

    READ::AcquiredDataCreator creator = nullptr;
    ASSERT_TRUE(LookUpAcquiredDataCreator(registry, creator, 16));
    EXPECT_EQ(creator, &FirstReader);
}

TEST(CreatorRegistry, UnknownKindGivesEmptyCreator)
{
    // Starts out non-null, so the null check below proves that a failed look-up clears the output
    // and does not just leave it alone.
    READ::AcquiredDataCreator creator = &SecondReader;
    EXPECT_FALSE(LookUpAcquiredDataCreator(READ::CreatorRegistry::Instance(), creator, 12345));
    EXPECT_EQ(creator, nullptr);
}

TEST(CreatorRegistry, EmptyCreatorDoesNotTakeTheKind)
{
    auto& registry = READ::CreatorRegistry::Instance();
    // The refused null must not reserve kind 256, or the valid registration on the next line would
    // return false.
    EXPECT_FALSE(RegisterAcquiredDataCreator(registry, nullptr, 256));
    EXPECT_TRUE(RegisterAcquiredDataCreator(registry, &SecondReader, 256));
}

TEST(CreatorRegistry, ReadAndWriteTablesAreSeparate)
{
    auto& reads = READ::CreatorRegistry::Instance();
    auto& writes = WRITE::CreatorRegistry::Instance();
    EXPECT_TRUE(RegisterAcquiredDataCreator(writes, &FirstWriter, 1));
    EXPECT_FALSE(RegisterAcquiredDataCreator(writes, &SecondWriter, 1));
    EXPECT_TRUE(reads.RegisterProcessedDataCreator(&ProcessedReader, 1));
    EXPECT_TRUE(writes.RegisterProcessedDataCreator(&ProcessedWriter, 1));

    WRITE::AcquiredDataCreator writer = nullptr;
    ASSERT_TRUE(LookUpAcquiredDataCreator(writes, writer, 1));
    EXPECT_EQ(writer, &FirstWriter);
    READ::AcquiredDataCreator reader = nullptr;
    // Kind 1 now exists for acquired writers and for processed readers, yet the acquired readers
    // must still miss it. No test in the program may register an acquired reader under kind 1.
    EXPECT_FALSE(LookUpAcquiredDataCreator(reads, reader, 1));
    EXPECT_EQ(reads.LookUpProcessedDataCreator(1), &ProcessedReader);
    EXPECT_EQ(writes.LookUpProcessedDataCreator(1), &ProcessedWriter);
    // Kind 16 is registered by these tests for acquired readers only, and a miss here is reported
    // as a null creator.
    EXPECT_EQ(writes.LookUpProcessedDataCreator(16), nullptr);
}

} // namespace
