#include "formats/qel/reader/AnalysisReadImpl.h"

#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "formats/qel/CallGuard.h"
#include "formats/qel/QELFileHelper.h"
#include "formats/qel/reader/QuickInfoCollection.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/reader/BlockFile.h"
#include "formats/qel/reader/FormatChecks.h"
#include "formats/qel/reader/ObjectReads.h"
#include "formats/qel/reader/SpectrumReads.h"
#include "foundation/BinaryStream.h"

#include <array>
#include <string>
#include <exception>
#include <optional>

namespace KORU::OMRA::QEL
{

namespace
{

using KORU::DRL::GENERIC::CGuid;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char* kAnalysisFileName = "analysis.qel";
constexpr const char* kIndexFileName = "analysis.qel_idx";
constexpr const char* kCalibrationFileName = "calib.bin";

constexpr int kWaitRounds = 20;

constexpr uint32_t kIndexNotTried = 120;
constexpr uint32_t kOpeningFailedCode = 129;
constexpr uint32_t kGuidMismatchCode = 131;
constexpr uint32_t kAbsentSpectrumCode = 135;
constexpr uint32_t kNoConditionObjectCode = 137;
constexpr uint32_t kMetaInfoMissingCode = 144;
constexpr uint32_t kCalibrationFileCode = 98;
constexpr uint32_t kAcquisitionRunningCode = 1796;
constexpr uint32_t kIdentifierCode = 32;
constexpr uint32_t kInvalidIndexCode = 32;

// A walk over spectra whose condition and blocks take at most kSmallRow
// bytes reads kWalkReach bytes at a time; larger ones are read block by
// block, as a random access is.
constexpr uint64_t kSmallRow = uint64_t{16} << 10;
constexpr uint64_t kWalkReach = uint64_t{64} << 10;

[[noreturn]] void ThrowMissingCondition()
{
    throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__, "missing spectrum condition");
}

// The 1-based stored number as the reader reports it.
uint32_t Reported(uint32_t stored)
{
    return stored - 1;
}

// The line or scan spectrum of a row at offset, read by readBlock, with its
// parent and own numbers; none (numbers 0, a warning logged) when the row
// has no such spectrum.
template <class Spectrum, class ReadBlock>
std::shared_ptr<Spectrum> ReadRowSpectrum(uint64_t offset, const char* kind, uint32_t index,
                                          const CalibrationTransformatorPtr& transformator,
                                          uint32_t& parentNumber, uint32_t& ownNumber, ReadBlock&& readBlock)
{
    if (offset == 0)
    {
        parentNumber = 0;
        ownNumber = 0;
        const COMRAContentException absent(kAbsentSpectrumCode, __FILE__, __LINE__,
                                           std::string("no qel ") + kind +
                                               " spectrum with index: " + std::to_string(index));
        COMRALogHandler::LogException(absent, COMRALogHandler::LevelWarning);
        return {};
    }
    auto spectrum = std::make_shared<Spectrum>(transformator);
    readBlock(offset, *spectrum);
    parentNumber = Reported(spectrum->ParentNumberField());
    ownNumber = Reported(spectrum->OwnNumberField());
    return spectrum;
}

} // namespace

CAnalysisReadImpl::CAnalysisReadImpl(const std::string& folderPath, uint32_t& metaNumber)
    : m_FolderPath(folderPath), m_AnalysisGuid(CGuid::Generate()), m_IndexFile(ResourceType::IndexFileHead),
      m_IndexStatus(kIndexNotTried)
{
    Lock lock(m_Mutex);
    Open(metaNumber);
}

CAnalysisReadImpl::~CAnalysisReadImpl() = default;

template <class Body> void CAnalysisReadImpl::Guarded(Body&& body)
{
    QEL::Guarded(
        [&]
        {
            Lock lock(m_Mutex);
            body();
        });
}

// --- Opening ---------------------------------------------------------------

void CAnalysisReadImpl::Open(uint32_t& metaNumber)
{
    std::string folder = m_FolderPath;
    bool beingWritten = CheckForReading(m_AnalysisFilePath, folder, kAnalysisFileName);
    if (!m_File.Open(m_AnalysisFilePath, CFileAccessLOWSTDIO::ModeReadShared))
    {
        COMRAFileException failed(kOpeningFailedCode, __FILE__, __LINE__, m_AnalysisFilePath,
                                  "opening QEL analysis error");
        failed.SetUnreadable(m_AnalysisFilePath, m_File.GetOpenError());
        throw failed;
    }
    OpenIndexCompanion(beingWritten);
    ReadFileHeads();
    if (m_IndexStatus != QelFileStatus::Success)
    {
        ReadInFileTables();
    }
    else
    {
        ReadIndexFile();
        if (!beingWritten)
        {
            CompleteFromInFileIndex();
        }
        // The rows of an open analysis are all it keeps per spectrum: the
        // room that growing them left behind is given back.
        m_Tables.Fit();
    }
    LoadMetaInfo(metaNumber);
}

void CAnalysisReadImpl::OpenIndexCompanion(bool& beingWritten)
{
    m_IndexStatus = m_IndexFile.Open(m_FolderPath, kIndexFileName);
    if (m_IndexStatus != QelFileStatus::Success)
    {
        const COMRAFileException failed(m_IndexStatus, __FILE__, __LINE__,
                                        StdFileHelper::Combine(m_FolderPath, kIndexFileName),
                                        "index open failed");
        COMRALogHandler::LogException(failed, COMRALogHandler::LevelMessage);
    }
    if (!beingWritten || m_IndexStatus == QelFileStatus::Success)
    {
        return;
    }
    const RetryResult result = RetryWhileBeingWritten(
        kWaitRounds, [this] { return IsAnalysisFileHeld(); },
        [this]
        {
            m_IndexStatus = m_IndexFile.Open(m_FolderPath, kIndexFileName);
            return m_IndexStatus == QelFileStatus::Success;
        });
    if (result == RetryResult::TimedOut)
    {
        throw COMRAContentException(kAcquisitionRunningCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " reading during acquistion not possible");
    }
    // A writer that let go meanwhile finished the analysis (or left it):
    // it is read as one that nobody writes.
    if (result == RetryResult::NotBeingWritten)
    {
        beingWritten = false;
    }
}

bool CAnalysisReadImpl::IsAnalysisFileHeld() const
{
    return StdFileHelper::GetPathStatus(m_AnalysisFilePath) == StdFileHelper::PathIsBeingWritten;
}

void CAnalysisReadImpl::ReadFileHeads()
{
    uint64_t position = 0;
    if (!ProbeBlockAt(m_File, position, m_Header))
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " not a QEL analysis");
    }
    if (!ProbeBlockAt(m_File, position, m_QInformation))
    {
        return;
    }
    m_AnalysisGuid = m_QInformation.m_AnalysisGuid;
    if (m_QInformation.m_Flags[QInformation::kCompressionFlag] != QInformation::kCompressed)
    {
        return;
    }
    uint16_t type = 0;
    if (PeekBlockTypeAt(m_File, position, type) && type == CompressionDescriptionBlock::kType)
    {
        ReadCompressionDescription(m_File, position, m_CompressionDescription);
        CheckScanCompressor();
    }
}

void CAnalysisReadImpl::CheckScanCompressor()
{
    m_pScanCompressor = FindScanCompressor(m_CompressionDescription, CompressorCatalogue::Instance());
}

void CAnalysisReadImpl::ReadInFileTables()
{
    if (m_Header.m_IndexOffset == 0)
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " missing index");
    }
    ReadInFileIndex();
    if (m_Header.m_QuickInfoTableOffset == 0)
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " missing q-information");
    }
    ReadInFileQuickInfo();
    if (m_Header.m_MetaInfoOffset == 0)
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " missing analysis header");
    }
    m_Tables.m_MetaInfoOffset = m_Header.m_MetaInfoOffset;
}

void CAnalysisReadImpl::ReadIndexFile()
{
    if (m_IndexFile.GetGuid() != m_AnalysisGuid)
    {
        throw COMRAContentException(kGuidMismatchCode, __FILE__, __LINE__, "container index guid mismatch");
    }
    m_Tables.Reserve();
    try
    {
        IndexTableHead head;
        if (m_IndexFile.ReadFramed(head) == CAcquisitionReadableFile::FramedComplete)
        {
            ReadIndexRecords();
        }
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

void CAnalysisReadImpl::ReadIndexRecords()
{
    // Bytes kept from earlier reads serve only blocks that were listed
    // before they were read: a block listed from now on may have been
    // incomplete then.
    m_Lookahead.Forget();
    uint64_t rowLimit = SpectrumRowLimit(m_File.GetLength());
    IndexEntry record;
    while (m_IndexFile.ReadFramed(record) == CAcquisitionReadableFile::FramedComplete)
    {
        // The writer puts a block into the analysis file before its index
        // record, so a record read now may name a block appended after the
        // length was taken.
        if (record.m_Number > rowLimit)
        {
            rowLimit = SpectrumRowLimit(m_File.GetLength());
        }
        m_Tables.AddIndexRecord(record, rowLimit);
    }
}

void CAnalysisReadImpl::ReadInFileIndex()
{
    FileIndexBlock index;
    ReadRecordAt(m_File, m_Header.m_IndexOffset, index);
    m_Tables.JoinIndexLists(index, SpectrumRowLimit(m_File.GetLength()));
}

// A finished analysis whose index companion stops short of what the
// in-file index lists (a damaged record ends the companion's reading, or
// its repair cut it there) takes its segment and spectrum tables from the
// in-file index, which the writer wrote whole when it finished. Only the
// in-file index head is read to decide, so an intact analysis costs one
// small read. The three analysis-level offsets stay those of the
// companion: the in-file index does not hold them. An in-file index that
// cannot be read leaves the companion's tables as they are.
void CAnalysisReadImpl::CompleteFromInFileIndex()
{
    if (m_Header.m_IndexOffset == 0)
    {
        return;
    }
    try
    {
        std::array<uint8_t, FileIndexBlock::kHeadSize> head{};
        ReadBlockHeadAt(m_File, m_Header.m_IndexOffset, FileIndexBlock::kType, FileIndexBlock::kHeadSize);
        ReadCompleteAt(m_File, m_Header.m_IndexOffset, head.data(), head.size());
        CBlockReader in(head.data(), head.size(), m_Header.m_IndexOffset);
        in.Skip(8);
        std::array<uint32_t, FileIndexBlock::ListCount> counts{};
        for (uint32_t& count : counts)
        {
            count = in.U32();
            in.Skip(4);
        }
        if (counts[FileIndexBlock::SpectrumConditions] <= m_Tables.m_Spectra.size() &&
            counts[FileIndexBlock::Segments] <= m_Tables.m_Segments.size())
        {
            return;
        }
        FileIndexBlock index;
        ReadRecordAt(m_File, m_Header.m_IndexOffset, index);
        CIndexTables inFile;
        inFile.JoinIndexLists(index, SpectrumRowLimit(m_File.GetLength()));
        if (inFile.m_Spectra.size() < m_Tables.m_Spectra.size() ||
            inFile.m_Segments.size() < m_Tables.m_Segments.size())
        {
            return;
        }
        COMRALogHandler::Log(m_AnalysisFilePath + ": the index companion lists " +
                                 std::to_string(m_Tables.m_Spectra.size()) + " spectra, the in-file index " +
                                 std::to_string(inFile.m_Spectra.size()) + "; the in-file index is used",
                             COMRALogHandler::LevelWarning);
        m_Tables.m_Segments = std::move(inFile.m_Segments);
        m_Tables.m_Spectra = std::move(inFile.m_Spectra);
    }
    catch (const COMRABaseException& e)
    {
        COMRALogHandler::LogException(e, COMRALogHandler::LevelWarning);
    }
}

void CAnalysisReadImpl::ReadInFileQuickInfo()
{
    QuickInfoTableBlock table;
    ReadRecordAt(m_File, m_Header.m_QuickInfoTableOffset, table);
    m_pQuickInfo =
        std::make_shared<CQuickInfoCollectionImpl>(table.m_Records, static_cast<int32_t>(table.m_MetaValue));
}

void CAnalysisReadImpl::LoadMetaInfo(uint32_t& metaNumber)
{
    if (m_Tables.m_MetaInfoOffset == 0 && m_IndexStatus == QelFileStatus::Success)
    {
        // An acquisition may not have written the block yet; an analysis
        // that nobody writes lacks it for good.
        RetryWhileBeingWritten(
            kWaitRounds, [this] { return IsAnalysisFileHeld() || m_IndexFile.IsBeingWritten(); },
            [this]
            {
                ReadIndexRecords();
                return m_Tables.m_MetaInfoOffset != 0;
            });
    }
    if (m_Tables.m_MetaInfoOffset == 0)
    {
        throw COMRAContentException(kMetaInfoMissingCode, __FILE__, __LINE__,
                                    m_AnalysisFilePath + " could not open analysis meta info");
    }
    auto metaInfo = std::make_shared<CAnalysisMetaInfoImpl>(0);
    ReadAnalysisMetaInfo(m_File, m_Tables.m_MetaInfoOffset, *metaInfo);
    m_pMetaInfo = metaInfo;

    const std::string calibrationPath = StdFileHelper::Combine(m_FolderPath, kCalibrationFileName);
    if (StdFileHelper::GetPathStatus(calibrationPath) != StdFileHelper::PathIsMissing)
    {
        const std::string text = "could not read existing calibration information file: ";
        std::optional<KORU::DRL::GENERIC::IFileBinary> stream;
        try
        {
            stream.emplace(calibrationPath, KORU::DRL::GENERIC::FileMode::Read);
        }
        catch (const std::exception& e)
        {
            // The system refused the file, so nothing of it was read: no
            // damage to its content, but the reason why it cannot be read.
            COMRAFileException failed(kCalibrationFileCode, __FILE__, __LINE__, calibrationPath, text + e.what());
            failed.SetUnreadable(calibrationPath, KORU::DRL::GENERIC::OpenRefusal(e));
            throw failed;
        }
        try
        {
            std::lock_guard<std::recursive_mutex> metaLock(m_pMetaInfo->GetMutex());
            m_pMetaInfo->LoadCalibrationInformation(*stream);
        }
        catch (const std::exception& e)
        {
            throw COMRAFileException(kCalibrationFileCode, __FILE__, __LINE__, calibrationPath, text + e.what());
        }
    }

    metaNumber = Reported(m_pMetaInfo->GetNumberField());
    m_pMetaInfo->GetTimeStampBase(m_SpectrumConditionParameter);
    m_LegacyFlag = IsLegacyAcquisition(*m_pMetaInfo);
}

uint32_t CAnalysisReadImpl::IsLegacyAcquisition(READ::IAnalysisMetaInfo& metaInfo) const
{
    return KORU::OMRA::QEL::IsLegacyAcquisition(metaInfo);
}

// --- Analysis-level operations ---------------------------------------------

READ::AcquisitionKind CAnalysisReadImpl::GetAcquisitionKind()
{
    Lock lock(m_Mutex);
    return {0, m_Tables.m_Spectra.size() > 1 ? 2u : 1u, 0, 0};
}

CGuid CAnalysisReadImpl::CreateGuid()
{
    return CGuid::Generate();
}

bool CAnalysisReadImpl::Reserved3()
{
    return false;
}

CGuid CAnalysisReadImpl::GetAnalysisGuid()
{
    return m_AnalysisGuid;
}

bool CAnalysisReadImpl::IsBeingWritten()
{
    return IsAnalysisFileHeld();
}

void CAnalysisReadImpl::Refresh()
{
    Guarded(
        [&]
        {
            if (m_IndexStatus == QelFileStatus::Success)
            {
                ReadIndexRecords();
            }
        });
}

void CAnalysisReadImpl::GetInstrumentInfo(READ::InstrumentInfoPtr& out)
{
    Guarded(
        [&]
        {
            if (m_Tables.m_InstrumentInfoOffset == 0)
            {
                return;
            }
            auto info = std::make_shared<CInstrumentInfoImpl>();
            ReadInstrumentInfo(m_File, m_Tables.m_InstrumentInfoOffset, *info);
            out = info;
        });
}

void CAnalysisReadImpl::GetAnalysisMetaInfo(READ::AnalysisMetaInfoPtr& out)
{
    out = m_pMetaInfo;
}

void CAnalysisReadImpl::GetAnalysisCondition(READ::AnalysisConditionPtr& out)
{
    Guarded(
        [&]
        {
            if (m_Tables.m_AnalysisConditionOffset == 0)
            {
                return;
            }
            auto condition = std::make_shared<CAnalysisConditionImpl>();
            ReadAnalysisCondition(m_File, m_Tables.m_AnalysisConditionOffset, *condition);
            out = condition;
        });
}

void CAnalysisReadImpl::GetQuickInfoCollection(READ::QuickInfoCollectionPtr& out)
{
    Guarded(
        [&]
        {
            if (!m_pQuickInfo)
            {
                m_pQuickInfo = std::make_shared<CQuickInfoCollectionImpl>(
                    m_FolderPath, static_cast<int32_t>(m_SpectrumConditionParameter), m_LegacyFlag);
            }
            out = m_pQuickInfo;
        });
}

void CAnalysisReadImpl::Reserved11() {}

bool CAnalysisReadImpl::Reserved12(uint32_t& out)
{
    out = 1;
    return false;
}

bool CAnalysisReadImpl::Reserved13()
{
    return false;
}

bool CAnalysisReadImpl::Reserved14()
{
    return false;
}

bool CAnalysisReadImpl::Reserved15()
{
    return false;
}

bool CAnalysisReadImpl::Reserved16()
{
    return false;
}

// --- Segments --------------------------------------------------------------

uint32_t CAnalysisReadImpl::GetSegmentCount(uint32_t& out)
{
    Lock lock(m_Mutex);
    return out = static_cast<uint32_t>(m_Tables.m_Segments.size());
}

void CAnalysisReadImpl::GetSegment(READ::SegmentConditionPtr& segment, uint32_t& segmentNumber,
                                   const uint32_t& index)
{
    Guarded(
        [&]
        {
            if (index >= m_Tables.m_Segments.size())
            {
                throw COMRAInvalidIndexException(kInvalidIndexCode, __FILE__, __LINE__,
                                                 "CAnalysisReadImpl::GetSegment");
            }
            if (!m_pMetaInfo)
            {
                segment.reset();
                return;
            }
            auto read = std::make_shared<CSegmentConditionImpl>(m_pMetaInfo->GetDefinitionTypeList());
            ReadSegmentCondition(m_File, m_Tables.m_Segments[index], *read);
            segmentNumber = Reported(read->ReadNumberField());
            segment = read;
        });
}

// --- Spectra ---------------------------------------------------------------

uint32_t CAnalysisReadImpl::GetSpectrumCount(uint32_t& out)
{
    Lock lock(m_Mutex);
    return out = static_cast<uint32_t>(m_Tables.m_Spectra.size());
}

void CAnalysisReadImpl::CheckSpectrumIndex(uint32_t index, const char* operation) const
{
    if (index >= m_Tables.m_Spectra.size())
    {
        throw COMRAInvalidIndexException(kInvalidIndexCode, __FILE__, __LINE__, operation);
    }
}

void CAnalysisReadImpl::HasScanSpectrum(bool& out, const uint32_t& index)
{
    Guarded(
        [&]
        {
            CheckSpectrumIndex(index, "CAnalysisReadImpl::HasScanSpectrum");
            out = m_Tables.m_Spectra[index].m_Scan != 0;
        });
}

void CAnalysisReadImpl::HasLineSpectrum(bool& out, const uint32_t& index)
{
    Guarded(
        [&]
        {
            CheckSpectrumIndex(index, "CAnalysisReadImpl::HasLineSpectrum");
            out = m_Tables.m_Spectra[index].m_Line != 0;
        });
}

void CAnalysisReadImpl::HasSpectrumExtension(bool& out, const uint32_t& index)
{
    Guarded(
        [&]
        {
            CheckSpectrumIndex(index, "CAnalysisReadImpl::HasSpectrumExtension");
            out = m_Tables.m_Spectra[index].m_Extension != 0;
        });
}

uint64_t CAnalysisReadImpl::ReadAheadFor(uint32_t index)
{
    // A walk reads the scan of each row after its condition, then the next
    // row: a read of conditions alone takes no bytes ahead.
    const bool walking = index > 0 && m_LastConditionRow == index - 1 && m_LastScanRow == index - 1;
    m_LastConditionRow = index;
    const auto& spectra = m_Tables.m_Spectra;
    if (!walking || index + 1 >= spectra.size())
    {
        return 0;
    }
    const uint64_t from = spectra[index].m_Condition;
    const uint64_t to = spectra[index + 1].m_Condition;
    return to > from && to - from <= kSmallRow ? kWalkReach : 0;
}

uint64_t CAnalysisReadImpl::NextBlockAfterScan(uint32_t index) const
{
    return index + 1 < m_Tables.m_Spectra.size() ? m_Tables.m_Spectra[index + 1].m_Condition : 0;
}

void CAnalysisReadImpl::ReadRowCondition(ConditionRead& read, uint32_t index)
{
    const uint64_t offset = m_Tables.m_Spectra[index].m_Condition;
    if (offset == 0)
    {
        read = ConditionRead();
        ThrowMissingCondition();
    }
    if (!m_pMetaInfo)
    {
        read.m_pCondition.reset();
        return;
    }
    std::shared_ptr<CSpectrumConditionImpl> condition;
    if (offset == m_LastConditionOffset && m_pLastCondition)
    {
        condition = m_pLastCondition;
    }
    else
    {
        condition = std::make_shared<CSpectrumConditionImpl>(m_pMetaInfo->GetDefinitionTypeList(),
                                                             m_SpectrumConditionParameter);
        // The scan that follows the condition comes with the same read;
        // in a walk over small spectra, so do the spectra behind it.
        m_Lookahead.m_Reach = ReadAheadFor(index);
        ReadSpectrumCondition(m_File, offset, *condition, &m_Lookahead, m_Tables.m_Spectra[index].m_Scan);
        m_LastConditionOffset = offset;
        m_pLastCondition = condition;
    }
    read.m_SegmentNumber = Reported(condition->ReadNumberField());
    read.m_SpectrumNumber = Reported(condition->GetNumberField());
    read.m_pCondition = condition;
}

CAnalysisReadImpl::ConditionRead CAnalysisReadImpl::GetSpectrumCondition(uint32_t index)
{
    CheckSpectrumIndex(index, "CAnalysisReadImpl::GetSpectrumCondition");
    ConditionRead read;
    ReadRowCondition(read, index);
    if (read.m_pCondition)
    {
        read.m_pCondition->GetCalibrationTransformator(read.m_Transformator, m_CalibrationCopies);
    }
    else
    {
        const COMRAContentException missing(kNoConditionObjectCode, __FILE__, __LINE__,
                                            "missing spectrum condition");
        COMRALogHandler::LogException(missing, COMRALogHandler::LevelWarning);
    }
    return read;
}

std::shared_ptr<CLineSpectrumImpl>
CAnalysisReadImpl::ReadLine(uint32_t index, const CalibrationTransformatorPtr& transformator,
                            uint32_t& parentNumber, uint32_t& ownNumber)
{
    return ReadRowSpectrum<CLineSpectrumImpl>(
        m_Tables.m_Spectra[index].m_Line, "line", index, transformator, parentNumber, ownNumber,
        [this](uint64_t offset, CLineSpectrumImpl& line) { ReadLineSpectrumBlock(m_File, offset, line); });
}

std::shared_ptr<CScanSpectrumImpl>
CAnalysisReadImpl::ReadScan(uint32_t index, const CalibrationTransformatorPtr& transformator,
                            uint32_t& parentNumber, uint32_t& ownNumber)
{
    return ReadRowSpectrum<CScanSpectrumImpl>(
        m_Tables.m_Spectra[index].m_Scan, "scan", index, transformator, parentNumber, ownNumber,
        [this, index](uint64_t offset, CScanSpectrumImpl& scan)
        {
            m_LastScanRow = index;
            ReadScanSpectrumBlock(m_File, offset, scan, m_pScanCompressor, &m_Lookahead,
                                  NextBlockAfterScan(index));
        });
}

std::shared_ptr<CExtensionDataImpl> CAnalysisReadImpl::ReadExtension(uint32_t index, uint32_t& parentNumber,
                                                                     uint32_t& ownNumber)
{
    const uint64_t offset = m_Tables.m_Spectra[index].m_Extension;
    if (offset == 0)
    {
        return {};
    }
    auto extension = std::make_shared<CExtensionDataImpl>();
    ReadSpectrumExtension(m_File, offset, *extension);
    parentNumber = Reported(extension->GetRecord().m_OwnerNumber);
    ownNumber = Reported(extension->GetRecord().m_OwnNumber);
    return extension;
}

void CAnalysisReadImpl::CheckIdentifier(const ConditionRead& read, bool present, uint32_t parentNumber) const
{
    if (present && read.m_pCondition && parentNumber != read.m_SpectrumNumber)
    {
        throw COMRAContentException(kIdentifierCode, __FILE__, __LINE__, "identifier mismatch");
    }
}

std::shared_ptr<CLineSpectrumImpl> CAnalysisReadImpl::ReadCheckedLine(const ConditionRead& read,
                                                                      uint32_t index, uint32_t& lineNumber)
{
    uint32_t parent = 0;
    auto line = ReadLine(index, read.m_Transformator, parent, lineNumber);
    CheckIdentifier(read, line != nullptr, parent);
    return line;
}

std::shared_ptr<CScanSpectrumImpl> CAnalysisReadImpl::ReadCheckedScan(const ConditionRead& read,
                                                                      uint32_t index, uint32_t& scanNumber)
{
    uint32_t parent = 0;
    auto scan = ReadScan(index, read.m_Transformator, parent, scanNumber);
    CheckIdentifier(read, scan != nullptr, parent);
    return scan;
}

std::shared_ptr<CExtensionDataImpl>
CAnalysisReadImpl::ReadCheckedExtension(const ConditionRead& read, uint32_t index, uint32_t& ownNumber)
{
    uint32_t parent = 0;
    auto extension = ReadExtension(index, parent, ownNumber);
    CheckIdentifier(read, extension != nullptr, parent);
    return extension;
}

void CAnalysisReadImpl::HandOutCondition(const ConditionRead& read, READ::SpectrumConditionPtr& condition,
                                         uint32_t& spectrumNumber, uint32_t& segmentNumber) const
{
    condition = read.m_pCondition;
    if (read.m_pCondition)
    {
        spectrumNumber = read.m_SpectrumNumber;
        segmentNumber = read.m_SegmentNumber;
    }
}

void CAnalysisReadImpl::HandOutExtension(const std::shared_ptr<CExtensionDataImpl>& read, uint32_t ownNumber,
                                         READ::ExtensionPtr& extension, uint32_t& extensionNumber)
{
    if (read)
    {
        extension = read;
        extensionNumber = ownNumber;
    }
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::LineSpectrumPtr& line, uint32_t& lineNumber,
                                    uint32_t& segmentNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto lineRead = ReadCheckedLine(read, index, lineNumber);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            line = lineRead;
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::ScanSpectrumPtr& scan, uint32_t& scanNumber,
                                    uint32_t& segmentNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto scanRead = ReadCheckedScan(read, index, scanNumber);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            scan = scanRead;
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::LineSpectrumPtr& line, uint32_t& lineNumber,
                                    READ::ScanSpectrumPtr& scan, uint32_t& scanNumber,
                                    uint32_t& segmentNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto lineRead = ReadCheckedLine(read, index, lineNumber);
            auto scanRead = ReadCheckedScan(read, index, scanNumber);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            line = lineRead;
            scan = scanRead;
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::ExtensionPtr& extension, uint32_t& extensionNumber,
                                    const uint32_t& index)
{
    Guarded(
        [&]
        {
            CheckSpectrumIndex(index, "CAnalysisReadImpl::GetSpectrum");
            uint32_t parent = 0;
            uint32_t own = 0;
            auto read = ReadExtension(index, parent, own);
            HandOutExtension(read, own, extension, extensionNumber);
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::ScanSpectrumPtr& scan, uint32_t& scanNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto scanRead = ReadCheckedScan(read, index, scanNumber);
            scan = scanRead;
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::LineSpectrumPtr& line, uint32_t& lineNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto lineRead = ReadCheckedLine(read, index, lineNumber);
            line = lineRead;
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    uint32_t& segmentNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            CheckSpectrumIndex(index, "CAnalysisReadImpl::GetSpectrum");
            if (m_Tables.m_Spectra[index].m_Condition == 0)
            {
                condition.reset();
                spectrumNumber = 0;
                segmentNumber = 0;
            }
            ConditionRead read;
            ReadRowCondition(read, index);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::LineSpectrumPtr& line, uint32_t& lineNumber,
                                    uint32_t& segmentNumber, READ::ExtensionPtr& extension,
                                    uint32_t& extensionNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto lineRead = ReadCheckedLine(read, index, lineNumber);
            uint32_t own = 0;
            auto extensionRead = ReadCheckedExtension(read, index, own);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            line = lineRead;
            HandOutExtension(extensionRead, own, extension, extensionNumber);
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::ScanSpectrumPtr& scan, uint32_t& scanNumber,
                                    uint32_t& segmentNumber, READ::ExtensionPtr& extension,
                                    uint32_t& extensionNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto scanRead = ReadCheckedScan(read, index, scanNumber);
            uint32_t own = 0;
            auto extensionRead = ReadCheckedExtension(read, index, own);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            scan = scanRead;
            HandOutExtension(extensionRead, own, extension, extensionNumber);
        });
}

void CAnalysisReadImpl::GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                                    READ::LineSpectrumPtr& line, uint32_t& lineNumber,
                                    READ::ScanSpectrumPtr& scan, uint32_t& scanNumber,
                                    uint32_t& segmentNumber, READ::ExtensionPtr& extension,
                                    uint32_t& extensionNumber, const uint32_t& index)
{
    Guarded(
        [&]
        {
            const ConditionRead read = GetSpectrumCondition(index);
            auto lineRead = ReadCheckedLine(read, index, lineNumber);
            auto scanRead = ReadCheckedScan(read, index, scanNumber);
            uint32_t own = 0;
            auto extensionRead = ReadCheckedExtension(read, index, own);
            HandOutCondition(read, condition, spectrumNumber, segmentNumber);
            line = lineRead;
            scan = scanRead;
            HandOutExtension(extensionRead, own, extension, extensionNumber);
        });
}

} // namespace KORU::OMRA::QEL
