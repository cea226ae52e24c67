// The TORVE format library's initialisation: its creators in the four
// tables of the registries under kind 1, and the folder of the
// parameter-definition cache.
#include "tests/formats/torve/TorveTestSupport.h"

#include "dataaccess/CreatorRegistry.h"
#include "formats/torve/TorveLibrary.h"
#include "formats/torve/TorveParameterDefinitions.h"
#include "formats/torve/TorveProcessedData.h"
#include "formats/torve/TorveReadAcqData.h"
#include "formats/torve/TorveWriteAcqData.h"

namespace KORU::TEST::TORVE
{
namespace
{

namespace OMRA = KORU::OMRA;
using OMRA::TORVE::CTorveParameterDefinitionCache;

// Looks up each creator and also calls it, then checks the concrete type of the result, so a
// creator of another format under the same kind would be noticed.
TEST(TorveLibrary, TheFourTablesHoldTheTorveCreatorsUnderKind1)
{
    ASSERT_TRUE(OMRA::TORVE::InitialiseLibrary());
    // A second initialisation finds its own creators in place.
    ASSERT_TRUE(OMRA::TORVE::InitialiseLibrary());

    // The smallest consistent tree: one spectrum folder whose point count of 1 matches the single
    // value in its data file.
    const CScratchDir dir("torve-library");
    dir.Write("tree/1/acqus", "##$TD= 1\n");
    dir.Write("tree/1/fid", DataBytes({1}));
    const std::string path = dir.File("tree");

    const auto reader = OMRA::READ::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1);
    ASSERT_NE(reader, nullptr);
    // The created object is a temporary that dies at the end of this statement, so the cast
    // pointer is only compared with null and never kept.
    EXPECT_NE(dynamic_cast<OMRA::TORVE::CTorveReadAcquisitionData*>(reader(path).get()), nullptr);
    const auto writer = OMRA::WRITE::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1);
    ASSERT_NE(writer, nullptr);
    EXPECT_NE(dynamic_cast<OMRA::TORVE::CTorveWriteAcquisitionData*>(writer(path, 0, 0).get()), nullptr);

    const auto processedReader = OMRA::READ::CreatorRegistry::Instance().LookUpProcessedDataCreator(1);
    ASSERT_NE(processedReader, nullptr);
    // Held in a shared pointer, unlike the acquired-data objects above, because its path is read
    // in a later statement.
    const auto readData = std::dynamic_pointer_cast<OMRA::TORVE::CTorveReadProcessedData>(processedReader(path));
    ASSERT_TRUE(readData);
    EXPECT_EQ(readData->GetPath(), path);
    const auto processedWriter = OMRA::WRITE::CreatorRegistry::Instance().LookUpProcessedDataCreator(1);
    ASSERT_NE(processedWriter, nullptr);
    const auto writeData =
        std::dynamic_pointer_cast<OMRA::TORVE::CTorveWriteProcessedData>(processedWriter(path));
    ASSERT_TRUE(writeData);
    EXPECT_EQ(writeData->GetPath(), path);

    // The other kinds stay free.
    EXPECT_EQ(OMRA::READ::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16), nullptr);
}

// The cache is one object for the whole process. The test follows it through three states: loaded
// on demand, kept when the same folder is named again, and emptied when the folder changes.
TEST(TorveLibrary, AnotherDefinitionFolderEmptiesTheCache)
{
    CTorveParameterDefinitionCache& cache = CTorveParameterDefinitionCache::Instance();
    // Naming the folder explicitly makes the starting point independent of what an earlier test in
    // this program left in the cache.
    ASSERT_TRUE(OMRA::TORVE::InitialiseLibrary("/opt/definitions/a"));
    EXPECT_EQ(cache.GetFolder(), "/opt/definitions/a");

    // The definitions are loaded when a reader first asks for them.
    const CScratchDir dir("torve-definitions");
    dir.Write("tree/1/acqus", "##$TD= 1\n");
    dir.Write("tree/1/fid", DataBytes({1}));
    // The reader serves only to trigger the load: its meta information asks for the definitions,
    // and that request fills the cache.
    OMRA::TORVE::CTorveReadAcquisitionData analysis(dir.File("tree"));
    std::shared_ptr<OMRA::READ::IAcquiredDataMetaInfo> meta;
    analysis.GetMetaInfo(meta);
    OMRA::READ::ParameterDefinitionMap definitions;
    EXPECT_EQ(meta->GetParameterDefinitions(definitions), 0u);
    EXPECT_TRUE(cache.IsLoaded());

    // Repeating the current folder must not discard what is loaded; otherwise each further
    // initialisation would force another load.
    ASSERT_TRUE(OMRA::TORVE::InitialiseLibrary("/opt/definitions/a"));
    EXPECT_TRUE(cache.IsLoaded());

    ASSERT_TRUE(OMRA::TORVE::InitialiseLibrary("/opt/definitions/b"));
    // Definitions loaded for the previous folder no longer apply, so the flag falls back until the
    // next request.
    EXPECT_FALSE(cache.IsLoaded());
    EXPECT_EQ(cache.GetFolder(), "/opt/definitions/b");
}

} // namespace
} // namespace KORU::TEST::TORVE
