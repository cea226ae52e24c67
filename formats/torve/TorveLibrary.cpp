/*
 * Makes the TORVE format available by entering four factory functions in the process-wide creator
 * registries under AnalysisTypeTorve. Each factory builds one object from a path and does so
 * inside Guarded. Acquired data is registered first, and processed data follows only when that
 * succeeded. Initialisation may be repeated, because a table that already holds the same function
 * counts as success.
 */
#include "formats/torve/TorveLibrary.h"

#include "dataaccess/CallGuard.h"
#include "dataaccess/CreatorRegistry.h"
#include "formats/torve/TorveParameterDefinitions.h"
#include "formats/torve/TorveProcessedData.h"
#include "formats/torve/TorveReadAcqData.h"
#include "formats/torve/TorveWriteAcqData.h"

#include <exception>

namespace KORU::OMRA::TORVE
{

namespace
{

std::shared_ptr<READ::IAcquiredData> CreateReader(const std::string& path)
{
    return Guarded([&] { return std::make_shared<CTorveReadAcquisitionData>(path); });
}

// The creator signature carries two numbers that play no part here; only the path reaches the
// writer.
std::shared_ptr<WRITE::IAcquiredData> CreateWriter(const std::string& path, uint32_t, uint32_t)
{
    return Guarded([&] { return std::make_shared<CTorveWriteAcquisitionData>(path); });
}

std::shared_ptr<READ::IProcessedData> CreateProcessedReader(const std::string& path)
{
    return Guarded([&] { return std::make_shared<CTorveReadProcessedData>(path); });
}

std::shared_ptr<WRITE::IProcessedData> CreateProcessedWriter(const std::string& path)
{
    return Guarded([&] { return std::make_shared<CTorveWriteProcessedData>(path); });
}

// Enters the creator, or finds it in place from an earlier initialisation.
template <class Table, class Creator> bool Enter(Table& table, Creator creator)
{
    // When Register returns false, the lookup decides: the same function pointer means a repeated
    // initialisation and gives true, a different creator under this kind gives false.
    return table.Register(creator, AnalysisTypeTorve) || table.LookUp(AnalysisTypeTorve) == creator;
}

bool RegisterAcquiredData()
{
    try
    {
        // Both results are taken before they are combined, so a refused reader does not keep the
        // writer from being entered.
        const bool reader = Enter(READ::CreatorRegistry::Instance().AcquiredDataTable(), &CreateReader);
        const bool writer = Enter(WRITE::CreatorRegistry::Instance().AcquiredDataTable(), &CreateWriter);
        return reader && writer;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool RegisterProcessedData()
{
    try
    {
        READ::CreatorRegistry& readers = READ::CreatorRegistry::Instance();
        WRITE::CreatorRegistry& writers = WRITE::CreatorRegistry::Instance();
        // The same rule as in Enter, applied through the registry's own functions for processed
        // data.
        const bool reader = readers.RegisterProcessedDataCreator(&CreateProcessedReader, AnalysisTypeTorve) ||
                            readers.LookUpProcessedDataCreator(AnalysisTypeTorve) == &CreateProcessedReader;
        const bool writer = writers.RegisterProcessedDataCreator(&CreateProcessedWriter, AnalysisTypeTorve) ||
                            writers.LookUpProcessedDataCreator(AnalysisTypeTorve) == &CreateProcessedWriter;
        return reader && writer;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

bool InitialiseLibrary()
{
    // The second step does not undo the first: if it fails, the acquired-data creators stay
    // registered although the result is false.
    return RegisterAcquiredData() && RegisterProcessedData();
}

bool InitialiseLibrary(const std::string& parameterDefinitionFolder)
{
    // The folder is set before registration and stays set when registration returns false.
    CTorveParameterDefinitionCache::Instance().SetFolder(parameterDefinitionFolder);
    return InitialiseLibrary();
}

} // namespace KORU::OMRA::TORVE
