// The registries of format readers and writers, and the analysis kind codes
// under which the formats register their creator functions.
//
// The data-access core does not know the formats: each format registers, at
// load time, a creator function under its analysis kind; Open (read side)
// determines the kind of an analysis from its path and folder content and
// calls the creator registered for it. A kind is taken by its first
// registration; later registrations of the same kind change nothing.
#pragma once

#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/ProcessedData.h"
#include "dataaccess/write/AcquiredData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace KORU::OMRA
{

// Analysis kind codes; -1 when the kind is not recognised.
enum AnalysisType : int32_t
{
    AnalysisTypeUnknown = -1,
    AnalysisTypeTorve = 1,
    AnalysisTypeQel = 16,
    AnalysisTypeKez = 256,
    AnalysisTypeMsfFile = 257,
    AnalysisTypeSerFile = 258,
    AnalysisTypeMsFile = 259,
    AnalysisTypeMmdFile = 260,
    AnalysisTypeCdfFile = 261,
    AnalysisTypeRawFile = 262,
    AnalysisTypeStorageIndex = 4096,
    AnalysisTypeCsvFile = 0x100000
};

// One table from analysis kind to creator function. The tables are filled
// while the library loads and read afterwards; the lock only keeps a late
// registration from racing a look-up.
template <typename TCreator> class CreatorTable
{
public:
    // Enters the kind with the creator unless the kind is present already or
    // the creator is empty; true when it was entered.
    bool Register(TCreator creator, int32_t kind)
    {
        if (creator == nullptr)
        {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Creators.emplace(kind, creator).second;
    }

    // The creator registered for the kind, or an empty creator.
    TCreator LookUp(int32_t kind) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_Creators.find(kind);
        return found == m_Creators.end() ? nullptr : found->second;
    }

private:
    mutable std::mutex m_Mutex;
    std::map<int32_t, TCreator> m_Creators;
};

// The two tables of one side (read or write): acquired-data creators and
// processed-data creators. Each side derives its registry from it with its
// own creator types and its own process-wide instance.
template <typename TAcquiredCreator, typename TProcessedCreator> class CreatorRegistryTables
{
public:
    using AcquiredDataCreator = TAcquiredCreator;
    using ProcessedDataCreator = TProcessedCreator;

    bool RegisterProcessedDataCreator(ProcessedDataCreator creator, int32_t kind)
    {
        return m_ProcessedData.Register(creator, kind);
    }
    ProcessedDataCreator LookUpProcessedDataCreator(int32_t kind) const
    {
        return m_ProcessedData.LookUp(kind);
    }

    CreatorTable<AcquiredDataCreator>& AcquiredDataTable() { return m_AcquiredData; }
    const CreatorTable<AcquiredDataCreator>& AcquiredDataTable() const { return m_AcquiredData; }

protected:
    CreatorRegistryTables() = default;

private:
    CreatorTable<AcquiredDataCreator> m_AcquiredData;
    CreatorTable<ProcessedDataCreator> m_ProcessedData;
};

// Returns the kind of the file name (compared without regard to case):
// "ANALYSIS.QEL" 16, "ANALYSIS.KEZ" 256, "FID" or "1R" 1, "STORAGE.RHD_IDX"
// 4096; otherwise by its extension of at most three characters: "MSF" and
// "SCS" 257, "SER" 258, "MS" 259, "MMD" 260, "CDF" 261, "RAW" 262, "CSV"
// 0x100000; otherwise -1.
int32_t KindFromFileName(const std::string& name);

// The kind of the analysis at the path. A folder is recognised by the marker
// files it holds directly (in the order QEL, KEZ, TORVE, storage index), then
// by the first of its files whose name has a kind, then by a "FID" file
// anywhere below it; a file by its own name. A missing path throws
// COMRAFileException code 120, a path of another status code 124 (text
// "IAcquiredData::Open", the normalised path as file name); a folder that
// cannot be listed throws COMRAFileException code 97.
int32_t GetAnalysisKind(const std::string& path);

// The code of the COMRAFactoryException that IAcquiredData::Open raises for
// a folder that holds no analysis of a known kind.
inline constexpr uint32_t kNoAnalysisKindCode = 48;

} // namespace KORU::OMRA

namespace KORU::OMRA::READ
{

using AcquiredDataCreator = std::shared_ptr<IAcquiredData> (*)(const std::string& path);
using ProcessedDataCreator = std::shared_ptr<IProcessedData> (*)(const std::string& path);

class CreatorRegistry : public CreatorRegistryTables<AcquiredDataCreator, ProcessedDataCreator>
{
public:
    // The process-wide registry, created on first use.
    static CreatorRegistry& Instance();

private:
    CreatorRegistry() = default;
};

} // namespace KORU::OMRA::READ

namespace KORU::OMRA::WRITE
{

// The acquired-data writer creators take two further arguments for the
// format's writer creation; formats that need none ignore them.
using AcquiredDataCreator = std::shared_ptr<IAcquiredData> (*)(const std::string& path, uint32_t argument1,
                                                               uint32_t argument2);
using ProcessedDataCreator = std::shared_ptr<IProcessedData> (*)(const std::string& path);

class CreatorRegistry : public CreatorRegistryTables<AcquiredDataCreator, ProcessedDataCreator>
{
public:
    // The process-wide registry, created on first use.
    static CreatorRegistry& Instance();

private:
    CreatorRegistry() = default;
};

} // namespace KORU::OMRA::WRITE

namespace KORU::OMRA
{

// Registers an acquired-data creator in the read or the write registry;
// true when the kind was entered (false for a kind taken already or an
// empty creator).
template <typename TRegistry>
bool RegisterAcquiredDataCreator(TRegistry& registry, typename TRegistry::AcquiredDataCreator creator,
                                 int32_t kind)
{
    return registry.AcquiredDataTable().Register(creator, kind);
}

// True and the creator when the kind is in the registry's acquired-data
// table; false and an empty creator otherwise.
template <typename TRegistry>
bool LookUpAcquiredDataCreator(const TRegistry& registry, typename TRegistry::AcquiredDataCreator& creator,
                               int32_t kind)
{
    creator = registry.AcquiredDataTable().LookUp(kind);
    return creator != nullptr;
}

} // namespace KORU::OMRA
