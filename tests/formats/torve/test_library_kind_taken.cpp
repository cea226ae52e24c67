// The TORVE initialisation when another reader holds kind 1 already: the
// processed-data creators are registered only after the acquired-data ones
// succeeded. Its own program, since the registries are process-wide.
#include "dataaccess/CreatorRegistry.h"
#include "formats/torve/TorveLibrary.h"

#include <gtest/gtest.h>

namespace KORU::TEST::TORVE
{
namespace
{

namespace OMRA = KORU::OMRA;

std::shared_ptr<OMRA::READ::IAcquiredData> OtherReader(const std::string&)
{
    return nullptr;
}

TEST(TorveLibraryKindTaken, AnOccupiedReaderKindStopsTheProcessedRegistrations)
{
    ASSERT_TRUE(RegisterAcquiredDataCreator(OMRA::READ::CreatorRegistry::Instance(), &OtherReader, 1));
    EXPECT_FALSE(OMRA::TORVE::InitialiseLibrary());
    EXPECT_EQ(OMRA::READ::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1), &OtherReader);
    EXPECT_EQ(OMRA::READ::CreatorRegistry::Instance().LookUpProcessedDataCreator(1), nullptr);
    EXPECT_EQ(OMRA::WRITE::CreatorRegistry::Instance().LookUpProcessedDataCreator(1), nullptr);
}

} // namespace
} // namespace KORU::TEST::TORVE
