#include "formats/qel/writer/AnalysisWriter.h"

#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "formats/qel/QELFileHelper.h"
#include "formats/qel/QELUtil.h"
#include "foundation/BinaryStream.h"
#include "foundation/FileHelper.h"
#include "platform/LowLevelFile.h"

#include <exception>
#include <stdexcept>

namespace KORU::OMRA::QEL::WRITE
{

using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;

namespace
{

constexpr const char* kSource = "AnalysisWriteImpl";
constexpr uint32_t kFinishedCode = 1281;
// The code of the reader's "could not open analysis meta info".
constexpr uint32_t kMetaInfoMissingCode = 144;

const CGuid& NilGuid()
{
    static const CGuid nil;
    return nil;
}

// The block of a null pointer cannot be written: the interface's name.
template <class T> T& Require(const std::shared_ptr<T>& object, const char* interfaceName)
{
    if (!object)
    {
        throw COMRABaseException(1, kSource, 272, interfaceName);
    }
    return *object;
}

} // namespace

CAnalysisWriteImpl::CAnalysisWriteImpl(uint32_t startNumber, const std::string& folder,
                                       const std::string& baseName)
    : m_Folder(StdFileHelper::NormalizePath(folder)), m_AnalysisGuid(CGuid::Generate()),
      m_IndexFile(ResourceType::IndexFileHead), m_QuickInfoFile(ResourceType::QuickInfoFileHead),
      m_QInformation(QInformation::WriterPreset()), m_QuickInfoVisitor(&m_QuickInfoTable),
      m_SetVisitor(KORU::DRL::GENERIC::CFileHelper::Combine(m_Folder, baseName + ".qel"), startNumber)
{
    try
    {
        const std::string fileName = baseName + ".qel";
        const std::string path = KORU::DRL::GENERIC::CFileHelper::Combine(m_Folder, fileName);
        CheckForWriting(m_Folder, fileName);
        if (!m_File.Open(path, CFileAccessLOWSTDIO::ModeReadWriteCreate))
        {
            throw COMRAFileException(98, kSource, 58, path, "CAnalysisWriteImpl::CAnalysisWriteImpl");
        }
        SetUpCompression();
        m_pWriteVisitor = std::make_unique<CWriteVisitor<CFileAccessLOWSTDIO>>(m_File, m_pCompressor);

        m_QuickInfoTable.m_Records.reserve(10000);
        m_FileIndex.m_Lists[FileIndexBlock::Segments].reserve(100);
        m_FileIndex.m_Lists[FileIndexBlock::SpectrumConditions].reserve(10000);
        m_FileIndex.m_Lists[FileIndexBlock::ScanSpectra].reserve(10000);
        m_FileIndex.m_Lists[FileIndexBlock::LineSpectra].reserve(10000);
        m_FileIndex.m_Lists[FileIndexBlock::Unused].reserve(100);

        m_QInformation.m_AnalysisGuid = m_AnalysisGuid;
        WriteHeads();

        m_IndexFile.Open(m_Folder, "analysis.qel_idx", m_AnalysisGuid);
        m_QuickInfoFile.Open(m_Folder, "analysis.qel_xtr", m_AnalysisGuid);
        CBlockWriter indexHead;
        IndexTableHead().Encode(indexHead);
        m_IndexFile.CheckDiskSpace(indexHead.Size());
        m_IndexFile.WriteFramed(indexHead);
        CBlockWriter quickInfoHead;
        QuickInfoTableHead().Encode(quickInfoHead);
        m_QuickInfoFile.CheckDiskSpace(quickInfoHead.Size());
        m_QuickInfoFile.WriteFramed(quickInfoHead);
    }
    catch (...)
    {
        // Nothing is finished behind a failed construction: the file header
        // keeps its zero offsets, so the remains are no complete analysis.
        m_bFinished = true;
        HandleCurrentException();
    }
}

CAnalysisWriteImpl::~CAnalysisWriteImpl()
{
    try
    {
        Finish();
    }
    catch (const std::exception& e)
    {
        COMRALogHandler::Log(std::string("QEL: finishing the analysis failed: ") + e.what(),
                             COMRALogHandler::LevelError);
    }
    catch (...)
    {
        COMRALogHandler::Log("QEL: finishing the analysis failed", COMRALogHandler::LevelError);
    }
}

void CAnalysisWriteImpl::SetUpCompression()
{
    CompressorCatalogue& catalogue = CompressorCatalogue::Instance();
    CGuid guid;
    if (!catalogue.GetSelectedCompressor(guid) || guid.IsNil())
    {
        CGuid standard;
        if (catalogue.GetStandardCompressor(standard) && !standard.IsNil())
        {
            catalogue.SelectCompressor(standard, true);
            guid = standard;
        }
    }
    if (guid.IsNil() || !catalogue.IsCompressionEnabled())
    {
        return;
    }
    std::shared_ptr<ICompressor> compressor;
    catalogue.CreateCompressor(compressor, guid);
    if (!compressor)
    {
        return;
    }
    std::string guidText;
    std::string description;
    compressor->GetGuid(guidText);
    compressor->GetDescription(description);
    CompressionEntry entry;
    entry.m_ResourceType = ResourceType::ScanSpectrum;
    entry.m_Guid = CGuid(guidText);
    entry.m_Name = description;
    m_Compression.m_Entries.push_back(entry);
    m_QInformation.m_Flags[QInformation::kCompressionFlag] = QInformation::kCompressed;
    m_pCompressor = std::move(compressor);
}

void CAnalysisWriteImpl::WriteHeads()
{
    m_File.Seek(0);
    CBlockWriter heads;
    m_FileHeader.Encode(heads);
    m_QInformation.m_Head.m_Size = QInformation::kSize;
    m_QInformation.Encode(heads);
    WriteBytes(m_File, heads);
    m_Compression.Write(CBlockSink(m_File));
}

void CAnalysisWriteImpl::RewriteFileHeader()
{
    const uint64_t position = m_File.Tell();
    m_File.Seek(0);
    CBlockWriter header;
    m_FileHeader.Encode(header);
    WriteBytes(m_File, header);
    m_File.Seek(position);
}

void CAnalysisWriteImpl::ThrowIfFinished() const
{
    if (m_bFinished)
    {
        throw COMRAContentException(kFinishedCode, kSource, 726, "analysis already finished");
    }
}

template <class Object> uint64_t CAnalysisWriteImpl::VisitAll(Object& object)
{
    const uint64_t position = m_File.Tell();
    object.Accept(m_SetVisitor);
    object.Accept(m_QuickInfoVisitor);
    object.Accept(*m_pWriteVisitor);
    return position;
}

CGuid CAnalysisWriteImpl::GetAuxiliaryGuid()
{
    return NilGuid();
}

bool CAnalysisWriteImpl::QueryAuxiliaryFlag()
{
    return false;
}

CGuid CAnalysisWriteImpl::GetAnalysisGuid()
{
    return m_AnalysisGuid;
}

CGuid CAnalysisWriteImpl::WriteInstrumentInfo(const InstrumentInfoPtr& info)
{
    try
    {
        ThrowIfFinished();
        if (!info)
        {
            return NilGuid();
        }
        if (m_bInstrumentInfoWritten)
        {
            COMRALogHandler::Log("QEL: attempted to write instrument info twice",
                                 COMRALogHandler::LevelWarning);
            return NilGuid();
        }
        const uint64_t position = VisitAll(*info);
        m_bInstrumentInfoWritten = true;
        AddIndexEntry(ResourceType::InstrumentInfo, 0, position);
        return NilGuid();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

CGuid CAnalysisWriteImpl::WriteAnalysisCondition(const AnalysisConditionPtr& condition)
{
    try
    {
        ThrowIfFinished();
        if (!condition)
        {
            return NilGuid();
        }
        if (m_bAnalysisConditionWritten)
        {
            COMRALogHandler::Log("QEL: attempted to write analysis condition twice",
                                 COMRALogHandler::LevelWarning);
            return NilGuid();
        }
        const uint64_t position = VisitAll(*condition);
        m_bAnalysisConditionWritten = true;
        AddIndexEntry(ResourceType::AnalysisCondition, 0, position);
        return NilGuid();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

CGuid CAnalysisWriteImpl::WriteAnalysisMetaInfo(const AnalysisMetaInfoPtr& metaInfo)
{
    try
    {
        ThrowIfFinished();
        IAnalysisMetaInfo& meta = Require(metaInfo, "KORU::OMRA::QEL::WRITE::IAnalysisMetaInfo");
        if (m_bMetaInfoWritten)
        {
            COMRALogHandler::Log("QEL: attempted to write analysis meta information twice",
                                 COMRALogHandler::LevelWarning);
            return NilGuid();
        }
        const uint64_t position = VisitAll(meta);
        m_bMetaInfoWritten = true;
        m_FileHeader.m_MetaInfoOffset = position;
        RewriteFileHeader();
        AddIndexEntry(ResourceType::AnalysisMetaInfo, 0, position);
        WriteCalibrationFile(meta);
        return NilGuid();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

void CAnalysisWriteImpl::WriteCalibrationFile(IAnalysisMetaInfo& metaInfo)
{
    const std::string path = KORU::DRL::GENERIC::CFileHelper::Combine(m_Folder, "calib.bin");
    // The file is written beside its place and renamed into it once complete,
    // so that a failed write never leaves a partial "calib.bin" behind.
    const std::string partial = path + ".partial";
    try
    {
        {
            KORU::DRL::GENERIC::OFileBinary out(partial, KORU::DRL::GENERIC::FileMode::Truncate);
            metaInfo.WriteCalibrationInformation(out);
            out.Flush();
        }
        if (const std::error_code failure = KORU::PLATFORM::MoveFileReplacing(partial, path))
        {
            throw std::runtime_error(failure.message());
        }
    }
    catch (const COMRABaseException&)
    {
        KORU::PLATFORM::RemoveFileIfPresent(partial);
        throw;
    }
    catch (const std::exception& e)
    {
        KORU::PLATFORM::RemoveFileIfPresent(partial);
        throw COMRAFileException(98, kSource, 203, path,
                                 std::string("could not create calibration information file: ") + e.what());
    }
}

CGuid CAnalysisWriteImpl::AddSegment(uint32_t& segment, const SegmentConditionPtr& condition)
{
    try
    {
        ThrowIfFinished();
        ISegmentCondition& object = Require(condition, "KORU::OMRA::QEL::WRITE::ISegmentCondition");
        const uint32_t number = m_SegmentsAdded;
        m_SetVisitor.SetSegmentIndex(number);
        const uint64_t position = VisitAll(object);
        ++m_SegmentsAdded;
        segment = number;
        AddIndexEntry(ResourceType::SegmentCondition, number + 1, position);
        return NilGuid();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t segment,
                                      const SpectrumConditionPtr& condition)
{
    return AddSpectrumImpl(spectrum, nullptr, nullptr, nullptr, segment, condition, nullptr, nullptr,
                           nullptr);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t segment,
                                      const SpectrumConditionPtr& condition,
                                      const LineSpectrumPtr& lineSpectrum)
{
    return AddSpectrumImpl(spectrum, nullptr, &line, nullptr, segment, condition, nullptr, lineSpectrum,
                           nullptr);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t segment,
                                      const SpectrumConditionPtr& condition,
                                      const ScanSpectrumPtr& scanSpectrum)
{
    return AddSpectrumImpl(spectrum, &scan, nullptr, nullptr, segment, condition, scanSpectrum, nullptr,
                           nullptr);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line, uint32_t segment,
                                      const SpectrumConditionPtr& condition,
                                      const ScanSpectrumPtr& scanSpectrum,
                                      const LineSpectrumPtr& lineSpectrum)
{
    return AddSpectrumImpl(spectrum, &scan, &line, nullptr, segment, condition, scanSpectrum, lineSpectrum,
                           nullptr);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& extension, uint32_t segment,
                                      const SpectrumConditionPtr& condition,
                                      const ExtensionPtr& extensionData)
{
    return AddSpectrumImpl(spectrum, nullptr, nullptr, &extension, segment, condition, nullptr, nullptr,
                           extensionData);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t& extension,
                                      uint32_t segment, const SpectrumConditionPtr& condition,
                                      const LineSpectrumPtr& lineSpectrum, const ExtensionPtr& extensionData)
{
    return AddSpectrumImpl(spectrum, nullptr, &line, &extension, segment, condition, nullptr, lineSpectrum,
                           extensionData);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& extension,
                                      uint32_t segment, const SpectrumConditionPtr& condition,
                                      const ScanSpectrumPtr& scanSpectrum, const ExtensionPtr& extensionData)
{
    return AddSpectrumImpl(spectrum, &scan, nullptr, &extension, segment, condition, scanSpectrum, nullptr,
                           extensionData);
}

CGuid CAnalysisWriteImpl::AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line, uint32_t& extension,
                                      uint32_t segment, const SpectrumConditionPtr& condition,
                                      const ScanSpectrumPtr& scanSpectrum,
                                      const LineSpectrumPtr& lineSpectrum, const ExtensionPtr& extensionData)
{
    return AddSpectrumImpl(spectrum, &scan, &line, &extension, segment, condition, scanSpectrum, lineSpectrum,
                           extensionData);
}

void CAnalysisWriteImpl::PrepareSpectrum(const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scan,
                                         const LineSpectrumPtr& line)
{
    ThrowIfFinished();
    uint32_t blocks = 0;
    condition->Accept(m_SizeVisitor);
    blocks += static_cast<uint32_t>(m_SizeVisitor.GetSize());
    if (scan)
    {
        scan->Accept(m_SizeVisitor);
        blocks += static_cast<uint32_t>(m_SizeVisitor.GetSize());
    }
    if (line)
    {
        line->Accept(m_SizeVisitor);
        blocks += static_cast<uint32_t>(m_SizeVisitor.GetSize());
    }
    const uint64_t records = m_QuickInfoRecordBytes;
    uint64_t indexEntries = 0;
    for (const auto& list : m_FileIndex.m_Lists)
    {
        indexEntries += list.size();
    }
    const uint32_t sum = static_cast<uint32_t>(blocks + 20 + records + 64 + 12 * indexEntries);
    const uint64_t required = static_cast<uint64_t>(sum) * 2 + 1000000;

    std::string message;
    const uint32_t space = DiskSizeCheck(m_Folder, required, message);
    if (space == DiskCheckResult::Enough)
    {
        return;
    }
    // What was written is finished, so that it can be read; an analysis
    // without its meta information cannot be, and stays open for it.
    if (m_bMetaInfoWritten)
    {
        Finish();
    }
    if (space == DiskCheckResult::NotEnough)
    {
        throw COMRAFileException(121, kSource, 766, m_Folder, message);
    }
    throw COMRAFileException(127, kSource, 778, m_Folder, "GetDiskFreeSpaceEx failed");
}

CGuid CAnalysisWriteImpl::AddSpectrumImpl(uint32_t& spectrum, uint32_t* scan, uint32_t* line,
                                          uint32_t* extension, uint32_t segment,
                                          const SpectrumConditionPtr& condition,
                                          const ScanSpectrumPtr& scanSpectrum,
                                          const LineSpectrumPtr& lineSpectrum,
                                          const ExtensionPtr& extensionData)
{
    try
    {
        ISpectrumCondition& conditionObject =
            Require(condition, "KORU::OMRA::QEL::WRITE::ISpectrumCondition");
        if (scan != nullptr)
        {
            Require(scanSpectrum, "KORU::OMRA::QEL::WRITE::IScanSpectrum");
        }
        if (line != nullptr)
        {
            Require(lineSpectrum, "KORU::OMRA::QEL::WRITE::ILineSpectrum");
        }
        PrepareSpectrum(condition, scan != nullptr ? scanSpectrum : nullptr,
                        line != nullptr ? lineSpectrum : nullptr);

        if (segment > m_SegmentsAdded)
        {
            COMRALogHandler::LogException(COMRAContentException(32, kSource, 0, " invalid segment"),
                                          COMRALogHandler::LevelWarning);
        }
        const uint32_t content = (scan != nullptr ? WithScan : 0u) | (line != nullptr ? WithLine : 0u);
        m_SetVisitor.SetSpectrumContent(content);
        m_SetVisitor.SetSegmentIndex(segment);

        // A spectrum whose blocks fail half-way leaves no quick-information
        // entry of a previous spectrum behind in the visitor.
        m_QuickInfoVisitor.Reset();
        // The numbers of a spectrum whose blocks fail half-way are handed
        // out again: none of its blocks is indexed, so no reader sees them.
        const CSetVisitor numbersBefore = m_SetVisitor;
        uint64_t conditionPosition = 0;
        uint64_t scanPosition = 0;
        uint64_t linePosition = 0;
        uint64_t extensionPosition = 0;
        const bool withExtension = extension != nullptr && extensionData;
        try
        {
            conditionPosition = VisitAll(conditionObject);
            if (scan != nullptr)
            {
                scanPosition = VisitAll(*scanSpectrum);
            }
            if (line != nullptr)
            {
                linePosition = VisitAll(*lineSpectrum);
            }
            if (withExtension)
            {
                extensionPosition = VisitAll(*extensionData);
            }
        }
        catch (...)
        {
            m_SetVisitor = numbersBefore;
            m_QuickInfoVisitor.Reset();
            throw;
        }
        spectrum = m_SetVisitor.SpectrumCounter();
        if (scan != nullptr)
        {
            *scan = m_SetVisitor.ScanCounter();
        }
        if (line != nullptr)
        {
            *line = m_SetVisitor.LineCounter();
        }
        if (withExtension)
        {
            *extension = m_SetVisitor.ExtensionCounter();
        }

        // The companions record a spectrum once all its blocks are in the
        // file, and in an order that lets a writer die between any two
        // records without a reader taking a half-recorded spectrum for a
        // complete one: its data blocks first, then its condition (a reader
        // builds no spectrum without one), and its quick-information entry
        // last, which is what clients list spectra by.
        const uint32_t number = spectrum + 1;
        if (scan != nullptr)
        {
            AddIndexEntry(ResourceType::ScanSpectrum, number, scanPosition);
        }
        if (line != nullptr)
        {
            AddIndexEntry(ResourceType::LineSpectrum, number, linePosition);
        }
        if (withExtension)
        {
            AddIndexEntry(ResourceType::SpectrumExtension, number, extensionPosition);
        }
        AddIndexEntry(ResourceType::SpectrumCondition, number, conditionPosition);
        AddQuickInfo();
        m_QuickInfoVisitor.Reset();
        return NilGuid();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

void CAnalysisWriteImpl::AddQuickInfo()
{
    QuickInfoEntry entry = m_QuickInfoVisitor.GetEntry();
    entry.CheckWritable();
    CBlockWriter body;
    entry.Encode(body);
    m_QuickInfoTable.m_Records.push_back(entry.Record);
    const uint64_t recordBytes = entry.Record.StoredSize();
    m_QuickInfoRecordBytes += recordBytes;
    try
    {
        m_QuickInfoFile.CheckDiskSpace(body.Size());
        m_QuickInfoFile.WriteFramed(body);
    }
    catch (...)
    {
        m_QuickInfoTable.m_Records.pop_back();
        m_QuickInfoRecordBytes -= recordBytes;
        throw;
    }
}

void CAnalysisWriteImpl::AddIndexEntry(uint16_t type, uint32_t number, uint64_t position)
{
    IndexEntry entry;
    entry.m_Type = type;
    entry.m_Number = number;
    entry.m_Sequence = m_TypeCounts[type]++;
    entry.m_Offset = position;
    CBlockWriter body;
    entry.Encode(body);
    m_IndexFile.CheckDiskSpace(IndexEntry::kSize);
    m_IndexFile.WriteFramed(body);

    FileIndexBlock::List list = FileIndexBlock::ListCount;
    switch (type)
    {
    case ResourceType::SegmentCondition:
        list = FileIndexBlock::Segments;
        break;
    case ResourceType::SpectrumCondition:
        list = FileIndexBlock::SpectrumConditions;
        break;
    case ResourceType::ScanSpectrum:
        list = FileIndexBlock::ScanSpectra;
        break;
    case ResourceType::LineSpectrum:
        list = FileIndexBlock::LineSpectra;
        break;
    case ResourceType::SpectrumExtension:
        list = FileIndexBlock::Extensions;
        break;
    default:
        return;
    }
    m_FileIndex.m_Lists[list].push_back(FileIndexEntry{number, position});
}

void CAnalysisWriteImpl::Finish()
{
    if (m_bFinished)
    {
        return;
    }
    // The reader opens no analysis without its meta information: finishing
    // one would report success for files that nobody can read. The writer
    // stays open, so that the meta information can still be written and
    // the analysis finished.
    if (!m_bMetaInfoWritten)
    {
        throw COMRAContentException(kMetaInfoMissingCode, kSource, 0,
                                    "QEL: the analysis in " + m_Folder +
                                        " cannot be finished without its meta information (write it first)");
    }
    // Set first: a failure below leaves the file with zero table offsets
    // (an unfinished analysis) and is not retried by the destructor.
    m_bFinished = true;
    try
    {
        const CBlockSink sink(m_File);
        m_FileHeader.m_QuickInfoTableOffset = m_File.Tell();
        m_QuickInfoTable.Write(sink);
        m_FileHeader.m_IndexOffset = m_File.Tell();
        m_FileIndex.Write(sink);
        RewriteFileHeader();
        // The companions are complete as well; they stay open (and locked)
        // until the writer goes.
        m_IndexFile.WriteEndRecord();
        m_QuickInfoFile.WriteEndRecord();
    }
    catch (...)
    {
        m_File.Close();
        HandleCurrentException();
    }
    if (!m_File.Close())
    {
        COMRALogHandler::Log("QEL: could not close file in : " + m_Folder, COMRALogHandler::LevelWarning);
        throw COMRAFileException(98, kSource, 0, m_Folder, "QEL: could not close file in : " + m_Folder);
    }
}

} // namespace KORU::OMRA::QEL::WRITE
