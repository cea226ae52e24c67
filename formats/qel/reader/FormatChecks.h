// The two checks that decide how a QEL analysis is read before any spectrum
// is touched: which compressor expands its scan spectra, and whether its
// quick information was written by the legacy acquisition program.
#pragma once

#include "dataaccess/Compressor.h"
#include "dataaccess/CompressorCatalogue.h"
#include "formats/qel/FileBlocks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::OMRA::QEL
{

namespace READ
{
class IAnalysisMetaInfo;
}

// Code of COMRACompressionException when the scan compressor is missing.
inline constexpr uint32_t kMissingCompressorCode = 1798;

// The compressor of scan spectra: the first entry of the description whose
// resource type has 0x1001 in its low 16 bits names it. No such entry: an
// empty pointer, and the catalogue is not asked. A compressor the catalogue
// does not know throws COMRACompressionException "the following compressor
// is missing to read scan data : " + the entry's name (code 1798) carrying
// the GUID text; the catalogue's own failures to create it pass through.
std::shared_ptr<ICompressor> FindScanCompressor(const CompressionDescriptionBlock& description,
                                                const CompressorCatalogue& catalogue);

// 1 for the acquisition program "Wexacontrol" (exactly) with a version text
// that starts, as a text stream reads it, with the integer 2, the character
// '.' and an integer from 0 to 2; otherwise 0.
uint32_t IsLegacyAcquisition(const std::string& programName, const std::string& versionText);
// The same for the program name and version of the meta information.
uint32_t IsLegacyAcquisition(READ::IAnalysisMetaInfo& metaInfo);

} // namespace KORU::OMRA::QEL
