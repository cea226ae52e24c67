#include "dataaccess/CreatorRegistry.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "dataaccess/StringHelpers.h"
#include "platform/FileSystem.h"

#include <array>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

namespace
{

constexpr uint32_t kPathMissing = 120;
constexpr uint32_t kPathUnusable = 124;
constexpr uint32_t kListingFailed = 97;
constexpr uint32_t kNoKind = kNoAnalysisKindCode;
constexpr uint32_t kNoReader = 51;
constexpr char kOpenText[] = "IAcquiredData::Open";
constexpr char kReadOpenText[] = "READ::IAcquiredData::Open";

std::string Upper(std::string text)
{
    StringUtil::ToUpper(text);
    return text;
}

// The folder's entries, listed once for every look-up of the kind: a
// folder of many spectrum folders is read once, not once per marker, and
// not sorted (each look-up takes what it finds first in listing order). A
// folder that has gone missing meanwhile has none; any other failure to list
// it leaves none for the look-ups by name and is logged and raised as a file
// exception when the file names are asked for.
class CFolderListing
{
public:
    explicit CFolderListing(const std::string& folder) : m_Folder(folder)
    {
        // A failed listing leaves no entries.
        m_Error = KORU::PLATFORM::ListDirectoryUnordered(folder, m_Entries);
    }

    const std::vector<KORU::PLATFORM::DirectoryEntry>& Entries() const { return m_Entries; }

    // The entries; raises the failure to list the folder.
    const std::vector<KORU::PLATFORM::DirectoryEntry>& Checked() const
    {
        if (m_Error && !KORU::PLATFORM::IsMissingError(m_Error))
        {
            COMRAFileException e(kListingFailed, __FILE__, __LINE__, StdFileHelper::Combine(m_Folder, "*.*"), "");
            e.SetUnreadable(m_Folder, m_Error);
            COMRALogHandler::LogException(e, COMRALogHandler::LevelError);
            e.Raise();
        }
        return m_Entries;
    }

private:
    const std::string& m_Folder;
    std::vector<KORU::PLATFORM::DirectoryEntry> m_Entries;
    std::error_code m_Error;
};

int32_t KindOfFolder(const std::string& folder)
{
    // Marker files, in the order in which they decide: a folder that holds
    // both a QEL and a KEZ analysis opens as QEL.
    static const std::array<std::pair<const char*, int32_t>, 5> kMarkers{{
        {"ANALYSIS.QEL", AnalysisTypeQel},
        {"ANALYSIS.KEZ", AnalysisTypeKez},
        {"FID", AnalysisTypeTorve},
        {"1R", AnalysisTypeTorve},
        {"STORAGE.RHD_IDX", AnalysisTypeStorageIndex},
    }};
    const CFolderListing listing(folder);
    for (const auto& [name, kind] : kMarkers)
    {
        if (StdFileHelper::IsFileInFolder(name, folder, listing.Entries()))
        {
            return kind;
        }
    }
    // The kind of the file first in listing order that has one.
    const KORU::PLATFORM::DirectoryEntry* first = nullptr;
    int32_t firstKind = AnalysisTypeUnknown;
    for (const auto& entry : listing.Checked())
    {
        if (entry.isDirectory ||
            (first != nullptr && !KORU::PLATFORM::ListingOrderLess(entry.name, first->name)))
        {
            continue;
        }
        const int32_t kind = KindFromFileName(entry.name);
        if (kind != AnalysisTypeUnknown)
        {
            first = &entry;
            firstKind = kind;
        }
    }
    if (first != nullptr)
    {
        return firstKind;
    }
    if (StdFileHelper::ContainsFileBelow(folder, "FID", listing.Entries()))
    {
        return AnalysisTypeTorve;
    }
    return AnalysisTypeUnknown;
}

} // namespace

int32_t KindFromFileName(const std::string& name)
{
    const std::string upper = Upper(name);
    if (upper == "ANALYSIS.QEL")
    {
        return AnalysisTypeQel;
    }
    if (upper == "ANALYSIS.KEZ")
    {
        return AnalysisTypeKez;
    }
    if (upper == "FID" || upper == "1R")
    {
        return AnalysisTypeTorve;
    }
    if (upper == "STORAGE.RHD_IDX")
    {
        return AnalysisTypeStorageIndex;
    }
    static const std::array<std::pair<const char*, int32_t>, 8> kExtensions{{
        {"MSF", AnalysisTypeMsfFile},
        {"SCS", AnalysisTypeMsfFile},
        {"SER", AnalysisTypeSerFile},
        {"CSV", AnalysisTypeCsvFile},
        {"MS", AnalysisTypeMsFile},
        {"MMD", AnalysisTypeMmdFile},
        {"CDF", AnalysisTypeCdfFile},
        {"RAW", AnalysisTypeRawFile},
    }};
    const std::string extension = StdFileHelper::GetExtension(upper);
    for (const auto& [text, kind] : kExtensions)
    {
        if (extension == text)
        {
            return kind;
        }
    }
    return AnalysisTypeUnknown;
}

int32_t GetAnalysisKind(const std::string& path)
{
    const std::string normalized = StdFileHelper::NormalizePath(path);
    switch (StdFileHelper::GetPathStatus(normalized))
    {
    case StdFileHelper::PathIsFolder:
        return KindOfFolder(normalized);
    case StdFileHelper::PathIsFreeFile:
    case StdFileHelper::PathIsBeingWritten:
    case StdFileHelper::PathIsNotExclusive:
    {
        std::string leaf = normalized;
        StdFileHelper::ReduceToLeaf(leaf);
        return KindFromFileName(leaf);
    }
    case StdFileHelper::PathIsMissing:
        throw COMRAFileException(kPathMissing, __FILE__, __LINE__, normalized, kOpenText);
    default:
        throw COMRAFileException(kPathUnusable, __FILE__, __LINE__, normalized, kOpenText);
    }
}

namespace READ
{

CreatorRegistry& CreatorRegistry::Instance()
{
    static CreatorRegistry registry;
    return registry;
}

std::shared_ptr<IAcquiredData> IAcquiredData::Open(const std::string& path)
{
    try
    {
        const int32_t kind = GetAnalysisKind(path);
        AcquiredDataCreator creator = nullptr;
        if (LookUpAcquiredDataCreator(CreatorRegistry::Instance(), creator, kind))
        {
            return creator(path);
        }
        if (kind != AnalysisTypeUnknown)
        {
            throw COMRAFactoryException(kNoReader, __FILE__, __LINE__, kReadOpenText);
        }
        throw COMRAFactoryException(kNoKind, __FILE__, __LINE__, kReadOpenText);
    }
    catch (const COMRABaseException&)
    {
        throw;
    }
    catch (...)
    {
        throw COMRABaseException(0, __FILE__, __LINE__, kReadOpenText);
    }
}

} // namespace READ

namespace WRITE
{

CreatorRegistry& CreatorRegistry::Instance()
{
    static CreatorRegistry registry;
    return registry;
}

} // namespace WRITE

} // namespace KORU::OMRA
