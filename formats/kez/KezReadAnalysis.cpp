// The KEZ analysis reader: creation and construction, module data, the
// spectrum table and the analysis side of the read interface.
#include "formats/kez/KezReadAnalysis.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "formats/kez/KezHandler.h"
#include "formats/kez/KezReadQuickInfo.h"
#include "formats/kez/KezReadSpectrum.h"
#include "foundation/FileHelper.h"
#include "foundation/TaggedRecord.h"

#include <mutex>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;
using namespace KORU::OMRA::StdFileHelper;
using Tamrin::CKey;
using Tamrin::CKeys;
using Tamrin::CTamrin;
using Tamrin::EmptyKeys;
using Tamrin::WildcardKey;

namespace
{

constexpr uint32_t kTypeAnalysis = 262;
constexpr uint32_t kTypeModule = 289;
constexpr uint32_t kTypeModuleData = 315;
constexpr uint32_t kTypeSummary = 316;
constexpr uint32_t kTypeOldLineQuick = 32;
// The reader's code for content that ends early ("reading incomplete").
constexpr uint32_t kIncompleteCode = 100;
// A container that exists but that the system refuses to open.
constexpr uint32_t kUnreadableCode = 98;

// Container statuses that say the file itself is damaged: a record the
// analysis needs is missing, or a session or block record does not read.
bool IsContainerDamage(uint32_t status)
{
    switch (status)
    {
    case Tamrin::Codes::kNotFound:
    case Tamrin::Codes::kSessionHeader:
    case Tamrin::Codes::kBlockHeader:
    case Tamrin::Codes::kBlockData:
    case Tamrin::Codes::kHeadTooShort:
        return true;
    default:
        return false;
    }
}

CTamrin::CSearchOptions ByType(uint32_t type)
{
    CTamrin::CSearchOptions options;
    options.m_bMatchType = true;
    options.m_Type = type;
    return options;
}

CKeys KeysOf(std::initializer_list<CKey> keys)
{
    CKeys all = EmptyKeys();
    size_t i = 0;
    for (const CKey& key : keys)
    {
        all[i++] = key;
    }
    return all;
}

} // namespace

CBinary ReadCheckedBlock(CTamrin& tamrin, uint32_t id)
{
    uint32_t type = 0;
    uint32_t flags = 0;
    CKeys keys;
    CBinary content;
    bool ok = true;
    tamrin.ReadDataBlock(id, type, flags, keys, content, &ok);
    // A block whose digest does not match is damaged: its bytes are not
    // decoded.
    if (!ok)
    {
        throw Tamrin::CDSSException(Tamrin::Codes::kBlockData, "checksum mismatch", KORU_DRL_HERE);
    }
    return content;
}

void ReadModuleData(CTamrin& tamrin, uint32_t id1, uint32_t id2, uint32_t argument, uint32_t kind, uint32_t moduleId,
                    CBinary& out)
{
    out.Clear();
    uint32_t id = tamrin.FindSingleIDOf(
        CTamrin::CSearchOptions(kTypeModuleData, KeysOf({CKey::Value(id1), CKey::Value(id2), CKey::Value(argument),
                                                         CKey::Value(kind), CKey::Value(moduleId)})),
        false);
    if (id == 0)
    {
        switch (kind)
        {
        case kKindMethod:
            id = tamrin.FindSingleIDOf(CTamrin::CSearchOptions(22, KeysOf({CKey::Value(moduleId)})), false);
            break;
        case kKindVarTab:
            id = tamrin.FindSingleIDOf(CTamrin::CSearchOptions(23, KeysOf({CKey::Value(moduleId)})), false);
            break;
        case kKindLine:
            id = tamrin.FindSingleIDOf(
                CTamrin::CSearchOptions(16, KeysOf({CKey::Value(moduleId), CKey::Value(argument)})), false);
            break;
        case kKindProfile:
            id = tamrin.FindSingleIDOf(
                CTamrin::CSearchOptions(17, KeysOf({CKey::Value(moduleId), CKey::Value(argument)})), false);
            break;
        case 3000:
            id = tamrin.FindSingleIDOf(
                CTamrin::CSearchOptions(264, KeysOf({CKey::Value(id1), CKey::Value(id2), CKey::Value(argument)})),
                false);
            break;
        default:
            break;
        }
    }
    if (id != 0)
    {
        out = ReadCheckedBlock(tamrin, id);
    }
}

std::shared_ptr<READ::IAcquiredData> CKezReadAnalysis::Create(const std::string& path)
{
    static std::once_flag proxyOnce;
    std::call_once(proxyOnce, [] { Tamrin::SetFunctionProxy(&Tamrin::GetNullFunctionProxy()); });
    return Translated(
        [&]() -> std::shared_ptr<READ::IAcquiredData>
        {
            const int32_t status = GetPathStatus(path);
            if (status == PathIsMissing)
            {
                throw COMRAFileException(120, "KezReadAnalysis", 64, path, "opening KEZ analysis error");
            }
            std::string folder = path;
            if (status == PathIsFreeFile || status == PathIsBeingWritten || status == PathIsNotExclusive)
            {
                std::string whole = NormalizePath(path);
                std::string leaf;
                std::string parent;
                SplitPath(whole, leaf, parent);
                if (!parent.empty())
                {
                    folder = parent;
                }
            }
            auto reader = std::make_shared<CKezReadAnalysis>(folder);
            reader->m_WeakSelf = reader;
            return reader;
        });
}

CKezReadAnalysis::CKezReadAnalysis(const std::string& folder) : m_AnalysisPath(folder), m_FolderPath(folder)
{
    // "analysis.kez" in whatever case the folder holds it.
    const std::string file =
        KORU::PLATFORM::FindFileCaseInsensitive(folder, "analysis.kez").value_or(CFileHelper::Combine(folder, "analysis.kez"));
    // The container is shared with every other path to the same file, so
    // its own path may be another analysis's; the name comes from this one.
    m_ContainerFile = Tamrin::CFileHelper::NormalizePath(file);
    try
    {
        m_pTamrin = TamrinPtr(CTamrin::GetTamrin(file, true), TamrinDeleter());
    }
    catch (const Tamrin::CMFCException& e)
    {
        // The system refused to open the container: it exists (the kind was
        // taken from it) but cannot be read.
        COMRAFileException refused(kUnreadableCode, "KezReadAnalysis", 112, m_ContainerFile,
                                   "CKezAnalysis::CKezAnalysis " + std::string(e.what()));
        refused.SetUnreadable(m_ContainerFile, e.GetSystemError());
        throw refused;
    }
    try
    {
        m_Analysis = ReadAnalysisEntry();
        FillVarTab();
        EnsureSpectraRead();
        // Listing the spectra read the container front to back; an analysis
        // held open between reads keeps one window of it, not the buffers of
        // that read.
        m_pTamrin->ReleaseReadBuffers();
    }
    catch (const CDrlSuppException& e)
    {
        const std::string text = "CKezAnalysis::CKezAnalysis " + std::string(e.what());
        if (e.GetSuppCode() == 25)
        {
            throw COMRAContentException(7, "KezReadAnalysis", 121, text);
        }
        throw COMRADrlException(6, "KezReadAnalysis", 123, text);
    }
    catch (const Tamrin::CDSSException& e)
    {
        const std::string text = "CKezAnalysis::CKezAnalysis " + std::string(e.what());
        if (!IsContainerDamage(e.GetCode()))
        {
            throw COMRADrlException(6, "KezReadAnalysis", 129, text);
        }
        // A container that ends early, or whose session or block records do
        // not read, lacks the records of the analysis: the file is damaged.
        COMRAContentException damaged(kIncompleteCode, "KezReadAnalysis", 129, text);
        damaged.SetFileName(m_ContainerFile);
        throw damaged;
    }
    catch (const CDrlException& e)
    {
        throw COMRADrlException(6, "KezReadAnalysis", 129, "CKezAnalysis::CKezAnalysis " + std::string(e.what()));
    }
}

CKezReadAnalysis::~CKezReadAnalysis() = default;

CAnalysisDataEntry CKezReadAnalysis::ReadAnalysisEntry()
{
    const uint32_t id = m_pTamrin->FindSingleIDOf(ByType(kTypeAnalysis), true);
    const CBinary content = ReadCheckedBlock(*m_pTamrin, id);
    IHeapBinary stream(content.Data(), content.GetCount());
    CAnalysisDataEntry entry;
    stream >> entry;
    return entry;
}

uint32_t CKezReadAnalysis::GetModuleID()
{
    try
    {
        for (const uint32_t k : {1000u, 5000u, 22000u})
        {
            const uint32_t id = m_pTamrin->FindSingleIDOf(
                CTamrin::CSearchOptions(kTypeModule,
                                        KeysOf({CKey::Value(m_Analysis.m_MethodRef1), CKey::Value(m_Analysis.m_MethodRef2),
                                                WildcardKey, CKey::Value(k), WildcardKey})),
                false);
            if (id != 0)
            {
                uint32_t type = 0;
                uint32_t flags = 0;
                CKeys keys;
                CBinary content;
                m_pTamrin->ReadDataBlock(id, type, flags, keys, content);
                return keys[2].m_bEmpty ? 0 : keys[2].m_Value;
            }
        }
    }
    catch (const std::exception&)
    {
        // No module: the spectra are looked up with module id 0.
    }
    return 0;
}

void CKezReadAnalysis::ReadAcquisitionMethodBlock(CBinary& payload)
{
    CBinary block;
    ReadModuleData(*m_pTamrin, m_Analysis.m_Id1, m_Analysis.m_Id2, 0, kKindMethod, GetModuleID(), block);
    payload.Clear();
    if (block.GetCount() > 4)
    {
        payload.Write(block.Data() + 4, block.GetCount() - 4);
    }
}

int32_t CKezReadAnalysis::GetSpectrumRecordVersion()
{
    CBinary block;
    ReadModuleData(*m_pTamrin, m_Analysis.m_Id1, m_Analysis.m_Id2, 0, kKindMethod, GetModuleID(), block);
    if (block.GetCount() < 4)
    {
        return 0;
    }
    return CKezBlock(block.Data(), block.GetCount(), "acquisition method").I32(0);
}

namespace
{

// The single spectrum records of the options again, one block at a time,
// without those whose digest does not match: a damaged record costs only
// its own spectrum. When there are no single records, one collection holds
// them all, and a collection whose digest does not match is not decoded.
std::vector<CBinary> IntactRecords(CTamrin& tamrin, CTamrin::CSearchOptions options)
{
    if (options.m_Type == kTypeSummary)
    {
        CKeys keys = options.m_Keys.GetKeys();
        keys[2] = WildcardKey;
        options.m_Keys = Tamrin::CKeyBlock::FromKeys(keys);
    }
    std::vector<uint32_t> ids;
    tamrin.FindAllIDsOf(options, ids);
    if (ids.empty())
    {
        throw Tamrin::CDSSException(Tamrin::Codes::kBlockData, "checksum mismatch", KORU_DRL_HERE);
    }
    std::vector<CBinary> records;
    for (const uint32_t id : ids)
    {
        try
        {
            records.push_back(ReadCheckedBlock(tamrin, id));
        }
        catch (const Tamrin::CDSSException& e)
        {
            COMRALogHandler::Log(std::string("KEZ: spectrum record left out: ") + e.what(), COMRALogHandler::LevelError);
        }
    }
    return records;
}

} // namespace

void CKezReadAnalysis::ReadSpectrumTable()
{
    // A container whose file is as it was when it was loaded (one just
    // opened, mostly) would read the same again.
    if (!m_pTamrin->IsLoadCurrent())
    {
        m_pTamrin->Refresh();
    }
    const uint32_t moduleId = GetModuleID();
    CBinary summary;
    bool filled = false;
    bool digestsOk = true;
    CTamrin::CSearchOptions options(kTypeSummary,
                                    KeysOf({CKey::Value(m_Analysis.m_Id1), CKey::Value(m_Analysis.m_Id2),
                                            CKey::Empty(), CKey::Value(kKindLine), CKey::Value(moduleId)}));
    const uint32_t count = m_pTamrin->GetSummaries(options, summary, filled, &digestsOk);
    // The table keeps its own copy of the records, so the container need
    // not keep the ones it gathered for the life of the analysis.
    m_pTamrin->ReleaseSummaries(options);
    if (count == 0)
    {
        summary.Clear();
        options = CTamrin::CSearchOptions(kTypeOldLineQuick, KeysOf({CKey::Value(moduleId)}));
        m_pTamrin->GetSummaries(options, summary, filled, &digestsOk);
        m_pTamrin->ReleaseSummaries(options);
    }
    // Whether the records came from single blocks or from one collection is
    // asked of the container, not taken from filled: an analysis that
    // shares the container with another may find the summaries gathered
    // already.
    const std::vector<CBinary> records =
        digestsOk ? DecodeSummary(summary) : IntactRecords(*m_pTamrin, options);
    const int32_t version = GetSpectrumRecordVersion();
    // Every record is decoded once here, so that a record too short for
    // its version fails the opening as it always has (the table then holds
    // the records before it); the table keeps the stored bytes and decodes
    // a record when it is asked for.
    m_pSpectra->clear();
    for (size_t i = 0; i < records.size(); ++i)
    {
        try
        {
            DecodeSpectrumRecord(records[i], version, static_cast<uint32_t>(i), m_Analysis.m_Id1, m_Analysis.m_Id2,
                                 moduleId);
        }
        catch (...)
        {
            m_pSpectra->AssignStored(std::vector<CBinary>(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(i)),
                                     version, m_Analysis.m_Id1, m_Analysis.m_Id2, moduleId);
            throw;
        }
    }
    m_pSpectra->AssignStored(records, version, m_Analysis.m_Id1, m_Analysis.m_Id2, moduleId);
}

void CKezReadAnalysis::EnsureSpectraRead()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_bSpectraRead)
    {
        ReadSpectrumTable();
        m_bSpectraRead = true;
    }
}

uint32_t CKezReadAnalysis::GetAuxiliaryGuid(CGuid& guid)
{
    guid = CGuid();
    return 0;
}

bool CKezReadAnalysis::IsAcquiring()
{
    return Translated([&] { return ReadAnalysisEntry().m_AcquisitionState == 2; });
}

uint32_t CKezReadAnalysis::Refresh()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_bSpectraRead = false;
        m_pQuickInfo.reset();
    }
    std::shared_ptr<READ::IQuickInfo> ignored;
    GetQuickInfo(ignored);
    return 2;
}

uint32_t CKezReadAnalysis::GetMetaInfo(std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo)
{
    metaInfo = std::shared_ptr<READ::IAcquiredDataMetaInfo>(m_WeakSelf.lock());
    return metaInfo ? 2 : 0;
}

uint32_t CKezReadAnalysis::GetInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo>& info)
{
    info.reset();
    return 0;
}

uint32_t CKezReadAnalysis::GetAcquiredDataParameter(std::shared_ptr<READ::IAcquiredDataParameter>& parameter)
{
    parameter.reset();
    return 0;
}

uint32_t CKezReadAnalysis::GetQuickInfo(std::shared_ptr<READ::IQuickInfo>& quickInfo)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            EnsureSpectraRead();
            if (!m_pQuickInfo)
            {
                m_pQuickInfo = CreateKezQuickInfo(m_pSpectra, m_FolderPath);
            }
            quickInfo = m_pQuickInfo;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetAuxiliaryObject(std::shared_ptr<void>& object)
{
    object.reset();
    return 0;
}

uint32_t CKezReadAnalysis::GetCalibrationStates(READ::CalibrationStateList& states)
{
    // A KEZ analysis has no calibration states: the list comes back empty.
    states.clear();
    return 2;
}

uint32_t CKezReadAnalysis::BuildSpectra(READ::SpectrumList& spectra)
{
    try
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        const size_t n = m_pSpectra->size();
        spectra.clear();
        EnsureDefinitions();
        // Each spectrum is made when first asked for, from its position in
        // the table: listing costs a place per spectrum.
        spectra.AppendMade(n, [tamrin = m_pTamrin, table = m_pSpectra, types = m_pTypes](uint32_t position)
                           { return CKezReadSpectrum::Create(tamrin, table, position, types); });
        return n == 1 ? READ::SeriesSingleSpectrum : READ::SeriesRetentionTime;
    }
    catch (const std::exception& e)
    {
        COMRALogHandler::Log(std::string("KEZ: building the spectrum list failed: ") + e.what(),
                             COMRALogHandler::LevelError);
    }
    catch (...)
    {
        COMRALogHandler::Log("KEZ: building the spectrum list failed", COMRALogHandler::LevelError);
    }
    spectra.clear();
    return READ::SeriesNone;
}

uint32_t CKezReadAnalysis::GetSpectra(READ::SpectrumList& spectra)
{
    return BuildSpectra(spectra);
}

uint32_t CKezReadAnalysis::GetRetentionTimeIndex(READ::RetentionTimeIndex& index)
{
    index.clear();
    try
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        uint32_t position = 0;
        for (const OMRAQuickInfo& record : *m_pSpectra)
        {
            index.emplace(record.m_Values.m_RetentionTime, position++);
        }
        return index.empty() ? 0 : 2;
    }
    catch (const std::exception& e)
    {
        COMRALogHandler::Log(std::string("KEZ: building the retention-time index failed: ") + e.what(),
                             COMRALogHandler::LevelError);
    }
    index.clear();
    return 0;
}

uint32_t CKezReadAnalysis::GetSpectrumCalibrators(std::map<uint32_t, CGuid>& calibrators, uint32_t, uint32_t)
{
    calibrators.clear();
    return 0;
}

READ::AcquisitionKind CKezReadAnalysis::GetAcquisitionKind()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    READ::AcquisitionKind kind;
    kind.m_Second = m_pSpectra->size() <= 1 ? 1 : 2;
    return kind;
}

} // namespace KORU::OMRA::KEZ
