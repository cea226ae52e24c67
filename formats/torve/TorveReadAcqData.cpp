/*
 * Opens a folder tree by walking it once in the constructor and keeping the sorted list of
 * spectrum folders. Spectra are built from that list on request, each over its own
 * CTorveSpectrumSource, so opening a large tree reads no spectrum. The remaining queries answer
 * from the members set in the constructor, from the definition cache, or with a fixed status for
 * what the format does not hold. Some of those fixed answers clear their output and others leave
 * it untouched, so callers have to go by the returned status.
 */
#include "formats/torve/TorveReadAcqData.h"

#include "dataaccess/CallGuard.h"
#include "dataaccess/PathStatus.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveParameterDefinitions.h"

#include <string_view>

namespace KORU::OMRA::TORVE
{

using namespace KORU::OMRA::READ;
namespace FileHelper = KORU::OMRA::StdFileHelper;

namespace
{

// The folder that holds the path's last component. Only '/' separates: a
// backslash is a byte of a folder's name here, also at its end, and the walk
// names the folders it finds with '/' (KORU::PLATFORM::JoinChildPath). One
// trailing '/' is no component; a path without a '/' has no parent.
std::string ParentFolder(const std::string& path)
{
    // Works on a view of the path, so text is copied only for the result. "/a/b/" loses its last
    // slash and gives "/a", "/a" gives "/", and "b" gives an empty string.
    std::string_view text = path;
    // The size test keeps the root "/" whole, which then yields itself as its own parent.
    if (text.size() > 1 && text.back() == '/')
    {
        text.remove_suffix(1);
    }
    const size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
    {
        return std::string();
    }
    return slash == 0 ? std::string("/") : std::string(text.substr(0, slash));
}

// Shared answer of the text queries without a stored value: the output is emptied, so no text of
// an earlier call survives, and the status says default.
uint32_t EmptyText(std::string& text)
{
    text.clear();
    return StatusDefaultValue;
}

} // namespace

// --- Meta information ------------------------------------------------------------

CTorveReadMetaInfo::CTorveReadMetaInfo(std::string analysisName, bool hasSpectra)
    : m_AnalysisName(std::move(analysisName)), m_HasSpectra(hasSpectra)
{
}

// Turns the cache's map around, from key to definition into name to key. Entries with a null
// definition are skipped because the name comes from the definition itself.
uint32_t CTorveReadMetaInfo::GetParameterKeys(ParameterKeyMap& keys)
{
    return Guarded(
        [&]
        {
            keys.clear();
            // GetDefinitions returns a copy that lives until the loop ends, so the cache is not
            // locked while the names are read.
            for (const auto& [key, definition] : CTorveParameterDefinitionCache::Instance().GetDefinitions())
            {
                if (definition)
                {
                    keys.emplace(definition->GetName(), key);
                }
            }
            return keys.empty() ? StatusNotAvailable : StatusComplete;
        });
}

uint32_t CTorveReadMetaInfo::GetParameterDefinitions(ParameterDefinitionMap& definitions)
{
    return Guarded(
        [&]
        {
            // The caller's map is replaced even when the cache holds nothing, and the status then
            // tells that it is empty.
            definitions = CTorveParameterDefinitionCache::Instance().GetDefinitions();
            return definitions.empty() ? StatusNotAvailable : StatusComplete;
        });
}

uint32_t CTorveReadMetaInfo::GetTimeStampsPerSecond(uint32_t& ticks)
{
    ticks = 0xFFFFFFFFu;
    return StatusNotAvailable;
}

uint32_t CTorveReadMetaInfo::GetAnalysisName(std::string& text)
{
    text = m_AnalysisName;
    return text.empty() ? StatusNotAvailable : StatusComplete;
}

uint32_t CTorveReadMetaInfo::GetOperatorName(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetAcquisitionDateTime(std::string& text)
{
    return EmptyText(text);
}

// The record is left as the caller passed it, unlike the text queries, which clear their output.
uint32_t CTorveReadMetaInfo::GetInstrumentFamily(InstrumentFamilyRecord&)
{
    return StatusDefaultValue;
}

uint32_t CTorveReadMetaInfo::GetInstrumentDescription(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetFormatText1(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetFormatNumber1(uint32_t& number)
{
    number = 0;
    return StatusDefaultValue;
}

uint32_t CTorveReadMetaInfo::GetFormatText2(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetFormatText3(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetMethodName(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetSampleName(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetAnalysisDescription(std::string& text)
{
    return EmptyText(text);
}

uint32_t CTorveReadMetaInfo::GetFormatNumber2(uint32_t& number)
{
    // Value and status both follow the flag fixed at construction, so they agree with each other
    // for the life of the object.
    number = m_HasSpectra ? 7u : 0u;
    return m_HasSpectra ? StatusComplete : StatusNotAvailable;
}

uint32_t CTorveReadMetaInfo::GetFormatList(std::vector<SpectrumTypeKey>&)
{
    return StatusDefaultValue;
}

uint32_t CTorveReadMetaInfo::GetFormatMap(CalibrationInformationMap& map)
{
    map.clear();
    return StatusDefaultValue;
}

// --- Analysis -------------------------------------------------------------------

CTorveReadAcquisitionData::CTorveReadAcquisitionData(const std::string& path)
{
    // The steps depend on each other: the root must be a folder before the walk, the list must be
    // complete before the makers are appended, and the meta information needs the filled spectrum
    // list.
    Guarded(
        [&]
        {
            std::string root = FileHelper::NormalizePath(path);
            if (FileHelper::IsFile(root))
            {
                root = ParentFolder(root);
            }
            // In the numeric order of the folders' names.
            auto folders = std::make_shared<std::vector<std::string>>();
            // Raw folders are searched first. A single "fid" anywhere in the tree means that
            // folders with "1r" are not listed, so raw and processed spectra never mix in one
            // list.
            FileHelper::CollectFoldersContaining(*folders, root, kFidName);
            bool processed = false;
            if (folders->empty())
            {
                FileHelper::CollectFoldersContaining(*folders, root, kRealName);
                processed = true;
            }
            // The member and the makers below share this one vector. It must not change from here
            // on, since each maker finds its folder by position.
            m_pFolders = folders;
            // Each spectrum is made when first asked for, from its folder:
            // listing costs a folder name per spectrum.
            m_Spectra.AppendMade(
                folders->size(),
                [folders = std::shared_ptr<const std::vector<std::string>>(folders),
                 processed](uint32_t position) -> std::shared_ptr<IMSSpectrum>
                {
                    // The maker owns a share of the folder list and not a pointer to this object,
                    // so a copied spectrum list stays usable after the reader is gone.
                    const std::string& folder = (*folders)[position];
                    // A processed folder needs two paths: for "x/pdata/1" the two ParentFolder
                    // steps give "x/pdata" and then "x", the raw folder, while the data stays in
                    // "x/pdata/1". A raw folder serves as both, so one argument is enough.
                    auto source = processed ? std::make_shared<CTorveSpectrumSource>(
                                                  ParentFolder(ParentFolder(folder)), folder)
                                            : std::make_shared<CTorveSpectrumSource>(folder);
                    return std::make_shared<CTorveReadSpectrum>(std::move(source));
                });
            // ReduceToLeaf changes its argument, hence the copy of the root.
            std::string name = root;
            FileHelper::ReduceToLeaf(name);
            m_MetaInfo = std::make_shared<CTorveReadMetaInfo>(name, !m_Spectra.empty());
        });
}

uint32_t CTorveReadAcquisitionData::GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid)
{
    guid = KORU::DRL::GENERIC::CGuid();
    return StatusDefaultValue;
}

uint32_t CTorveReadAcquisitionData::QueryAuxiliaryFlag()
{
    return StatusDefaultValue;
}

uint32_t CTorveReadAcquisitionData::GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid)
{
    guid = KORU::DRL::GENERIC::CGuid();
    return StatusNotAvailable;
}

bool CTorveReadAcquisitionData::IsAcquiring()
{
    return false;
}

// The folders are listed once, in the constructor. A spectrum folder added later appears only in a
// newly opened reader.
uint32_t CTorveReadAcquisitionData::Refresh()
{
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetMetaInfo(std::shared_ptr<IAcquiredDataMetaInfo>& metaInfo)
{
    // The object was built as the last step of the constructor and is shared with the caller, so
    // repeated calls hand out the same one.
    metaInfo = m_MetaInfo;
    return StatusComplete;
}

uint32_t CTorveReadAcquisitionData::GetInstrumentInfo(std::shared_ptr<IInstrumentInfo>& instrumentInfo)
{
    instrumentInfo.reset();
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetAcquiredDataParameter(std::shared_ptr<IAcquiredDataParameter>& parameter)
{
    parameter.reset();
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetQuickInfo(std::shared_ptr<IQuickInfo>& quickInfo)
{
    quickInfo.reset();
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetAuxiliaryObject(std::shared_ptr<void>& object)
{
    object.reset();
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetCalibrationStates(CalibrationStateList&)
{
    // The list is not cleared here, whereas GetSegments does clear its own.
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetSegments(SegmentList& segments)
{
    segments.clear();
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetSegmentList(SegmentList&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetSpectraOfCalibrationState(SpectrumList&, const KORU::DRL::GENERIC::CGuid&)
{
    // The return value is a series kind and not a status, so "nothing there" is SeriesNone here
    // and the list stays untouched.
    return SeriesNone;
}

uint32_t CTorveReadAcquisitionData::GetSpectra(SpectrumList& spectra)
{
    // Assigned before the test, so the caller's old content is gone even when the tree has no
    // spectrum. One spectrum and several get different kinds, and neither promises retention
    // times.
    spectra = m_Spectra;
    if (spectra.empty())
    {
        return SeriesNone;
    }
    return spectra.size() == 1 ? SeriesSingleSpectrum : SeriesWithoutRetentionTimes;
}

uint32_t CTorveReadAcquisitionData::GetSpectraRange(SpectrumList&, uint32_t, uint32_t)
{
    // Partial access is not offered, and the list stays as passed; GetSpectra is the way to the
    // spectra.
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetSpectraUpToCount(SpectrumList&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetRetentionTimeIndex(RetentionTimeIndex&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadAcquisitionData::GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>&,
                                                           uint32_t, uint32_t)
{
    return StatusNotAvailable;
}

AcquisitionKind CTorveReadAcquisitionData::GetAcquisitionKind()
{
    // Fixed for the format; nothing in the tree influences it.
    return AcquisitionKind{0, 1, 7, 0};
}

} // namespace KORU::OMRA::TORVE
