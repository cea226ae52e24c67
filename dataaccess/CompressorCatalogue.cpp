#include "dataaccess/CompressorCatalogue.h"

#include "dataaccess/CompressionImpl.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"
#include "dataaccess/StringHelpers.h"
#include "foundation/RegistryHelper.h"
#include "platform/DynamicLibrary.h"

#include <vector>

namespace KORU::OMRA
{

namespace
{

using KORU::DRL::GENERIC::CGuid;
using KORU::DRL::GENERIC::CRegistryHelper;

constexpr int kLocalMachine = 0;

std::string CompressionKey()
{
    return CRegistryHelper::GetBaseKey() + "\\OMRA\\Compression";
}

std::string ReadSetting(const char* valueName)
{
    return CRegistryHelper::GetString(kLocalMachine, CompressionKey(), valueName, std::string(), false);
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

} // namespace

CompressorCatalogue& CompressorCatalogue::Instance()
{
    static CompressorCatalogue catalogue(KORU::PLATFORM::GetHostExecutableFolder());
    return catalogue;
}

CompressorCatalogue::CompressorCatalogue(const std::string& programFolder)
{
    const std::string standard = ReadSetting("Standard");
    if (!standard.empty())
    {
        m_StandardGuid = CGuid(standard);
    }
    ScanFolder(programFolder);
    if (m_Libraries.empty())
    {
        m_Location = ReadSetting("Location_x64");
        // Libraries are loaded by absolute path only: a relative folder would
        // depend on the working folder of whoever runs the program.
        if (IsAbsolute(m_Location))
        {
            ScanFolder(StdFileHelper::NormalizePath(m_Location));
        }
    }
    if (m_Libraries.find(m_StandardGuid) == m_Libraries.end())
    {
        m_StandardGuid = CGuid();
    }
}

void CompressorCatalogue::ScanFolder(const std::string& folder)
{
    if (!IsAbsolute(folder))
    {
        return;
    }
    const std::string suffix = KORU::PLATFORM::SharedLibrarySuffix();
    try
    {
        std::vector<std::string> files;
        StdFileHelper::ListFilesWithExtension(files, folder, suffix.substr(1));
        for (const auto& file : files)
        {
            const std::string path = StdFileHelper::NormalizePath(file);
            std::string name = path;
            StdFileHelper::ReduceToLeaf(name);
            StringUtil::ToUpper(name);
            StringUtil::RemoveNoCase(name, suffix);
            std::vector<std::string> parts;
            StringUtil::SplitText(parts, '_', name);
            if (parts.size() != 2 || parts[0] != "COMPRESSOR")
            {
                continue;
            }
            bool ok = false;
            const CGuid guid = CGuid::TryParse(parts[1], ok);
            if (!ok)
            {
                m_Libraries.clear();
                return;
            }
            m_Libraries.emplace(guid, path);
        }
    }
    catch (const COMRABaseException&)
    {
        m_Libraries.clear();
    }
}

bool CompressorCatalogue::IsAvailable(const CGuid& guid) const
{
    return m_Libraries.find(guid) != m_Libraries.end();
}

bool CompressorCatalogue::GetStandardCompressor(CGuid& guid) const
{
    guid = m_StandardGuid;
    return !m_StandardGuid.IsNil();
}

bool CompressorCatalogue::GetSelectedCompressor(CGuid& guid) const
{
    if (m_SelectedGuid.IsNil())
    {
        return false;
    }
    guid = m_SelectedGuid;
    return true;
}

bool CompressorCatalogue::IsCompressionEnabled() const
{
    if (m_SelectedGuid.IsNil() && m_StandardGuid.IsNil())
    {
        return false;
    }
    return m_bCompressionEnabled;
}

bool CompressorCatalogue::SelectCompressor(const CGuid& guid, bool enable)
{
    m_bCompressionEnabled = enable;
    if (guid.IsNil() || !IsAvailable(guid))
    {
        return false;
    }
    m_SelectedGuid = guid;
    return true;
}

void CompressorCatalogue::CreateCompressor(std::shared_ptr<ICompressor>& compressor, const CGuid& guid) const
{
    compressor.reset();
    if (guid.IsNil())
    {
        return;
    }
    const auto found = m_Libraries.find(guid);
    if (found == m_Libraries.end())
    {
        return;
    }
    compressor = std::make_shared<CompressionImpl>(found->second);
}

} // namespace KORU::OMRA
