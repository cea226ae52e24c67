/*
 * Settles two questions from the compression description and from the program name and version.
 * FindScanCompressor lets the first entry for scan spectra decide the result, and the meta
 * information overload of IsLegacyAcquisition fetches its texts and leaves the verdict to the text
 * overload.
 */
#include "formats/qel/reader/FormatChecks.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"

#include <sstream>

namespace KORU::OMRA::QEL
{

namespace
{

const std::string& LegacyProgramName()
{
    static const std::string name = "Wexacontrol";
    return name;
}

} // namespace

std::shared_ptr<ICompressor> FindScanCompressor(const CompressionDescriptionBlock& description,
                                                const CompressorCatalogue& catalogue)
{
    for (const CompressionEntry& entry : description.m_Entries)
    {
        // Only the low 16 bits count, so 0x00021001 matches just as 0x1001 does.
        if ((entry.m_ResourceType & 0xFFFFu) != ResourceType::ScanSpectrum)
        {
            continue;
        }
        if (!catalogue.IsAvailable(entry.m_Guid))
        {
            COMRACompressionException missing(kMissingCompressorCode, __FILE__, __LINE__,
                                              "the following compressor is missing to read scan data : " +
                                                  entry.m_Name);
            missing.SetCompressorId(entry.m_Guid.ToString());
            throw missing;
        }
        std::shared_ptr<ICompressor> compressor;
        catalogue.CreateCompressor(compressor, entry.m_Guid);
        return compressor;
    }
    return {};
}

uint32_t IsLegacyAcquisition(const std::string& programName, const std::string& versionText)
{
    if (programName != LegacyProgramName())
    {
        return 0;
    }
    // Extraction stops after the minor number, so "2.2.7" gives 2 and 2 and passes, while "2.10"
    // gives minor 10 and fails.
    std::istringstream in(versionText);
    int major = 0;
    char separator = 0;
    int minor = 0;
    if (!(in >> major >> separator >> minor))
    {
        return 0;
    }
    return separator == '.' && major == 2 && minor >= 0 && minor <= 2 ? 1 : 0;
}

uint32_t IsLegacyAcquisition(READ::IAnalysisMetaInfo& metaInfo)
{
    std::string name;
    metaInfo.GetAcquisitionSoftware(name);
    // Checked first, so that the version text is fetched only for the program it matters for.
    if (name != LegacyProgramName())
    {
        return 0;
    }
    std::string version;
    metaInfo.GetAcquisitionSoftwareVersion(version);
    return IsLegacyAcquisition(name, version);
}

} // namespace KORU::OMRA::QEL
