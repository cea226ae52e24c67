// The reader of one QEL analysis folder. Constructing it opens the analysis:
// it checks the folder, opens "analysis.qel" and, when it can, the index
// companion "analysis.qel_idx", identifies the file by its header and
// q-information, builds the segment and spectrum tables and loads the meta
// information with "calib.bin". Every later request reads its block again
// at the offset the tables hold and returns a new data object.
//
// An analysis that an acquisition still writes can be opened: the reader
// waits for the index companion (20 waits of 200 ms through the platform
// sleeper) and Refresh picks up index records appended later.
//
// One recursive mutex serialises everything that reads the analysis or
// changes the reader's state; a data object's own mutex is taken after it
// while the object reads its block. Block reads are positioned reads, so
// the mutex guards state and not a file offset.
#pragma once

#include "dataaccess/Compressor.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"
#include "formats/qel/reader/BlockFile.h"
#include "formats/qel/reader/IndexTables.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace KORU::OMRA::QEL
{

class CLineSpectrumImpl;
class CScanSpectrumImpl;
class CExtensionDataImpl;
class CQuickInfoCollectionImpl;

class CAnalysisReadImpl final : public READ::IAnalysis
{
public:
    // Opens the analysis in the folder; metaNumber receives the meta
    // information's own number (0-based). Every failure is a data-access
    // exception and leaves nothing open.
    CAnalysisReadImpl(const std::string& folderPath, uint32_t& metaNumber);
    CAnalysisReadImpl(const CAnalysisReadImpl&) = delete;
    CAnalysisReadImpl& operator=(const CAnalysisReadImpl&) = delete;
    ~CAnalysisReadImpl() override;

    READ::AcquisitionKind GetAcquisitionKind() override;
    KORU::DRL::GENERIC::CGuid CreateGuid() override;
    bool Reserved3() override;
    KORU::DRL::GENERIC::CGuid GetAnalysisGuid() override;
    bool IsBeingWritten() override;
    void Refresh() override;
    void GetInstrumentInfo(READ::InstrumentInfoPtr& out) override;
    void GetAnalysisMetaInfo(READ::AnalysisMetaInfoPtr& out) override;
    void GetAnalysisCondition(READ::AnalysisConditionPtr& out) override;
    void GetQuickInfoCollection(READ::QuickInfoCollectionPtr& out) override;
    void Reserved11() override;
    bool Reserved12(uint32_t& out) override;
    bool Reserved13() override;
    bool Reserved14() override;
    bool Reserved15() override;
    bool Reserved16() override;
    uint32_t GetSegmentCount(uint32_t& out) override;
    void GetSegment(READ::SegmentConditionPtr& segment, uint32_t& segmentNumber,
                    const uint32_t& index) override;
    uint32_t GetSpectrumCount(uint32_t& out) override;
    void HasScanSpectrum(bool& out, const uint32_t& index) override;
    void HasLineSpectrum(bool& out, const uint32_t& index) override;
    void HasSpectrumExtension(bool& out, const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::LineSpectrumPtr& line, uint32_t& lineNumber, uint32_t& segmentNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::ScanSpectrumPtr& scan, uint32_t& scanNumber, uint32_t& segmentNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::LineSpectrumPtr& line, uint32_t& lineNumber, READ::ScanSpectrumPtr& scan,
                     uint32_t& scanNumber, uint32_t& segmentNumber, const uint32_t& index) override;
    void GetSpectrum(READ::ExtensionPtr& extension, uint32_t& extensionNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::ScanSpectrumPtr& scan, uint32_t& scanNumber, const uint32_t& index) override;
    void GetSpectrum(READ::LineSpectrumPtr& line, uint32_t& lineNumber, const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber, uint32_t& segmentNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::LineSpectrumPtr& line, uint32_t& lineNumber, uint32_t& segmentNumber,
                     READ::ExtensionPtr& extension, uint32_t& extensionNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::ScanSpectrumPtr& scan, uint32_t& scanNumber, uint32_t& segmentNumber,
                     READ::ExtensionPtr& extension, uint32_t& extensionNumber,
                     const uint32_t& index) override;
    void GetSpectrum(READ::SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                     READ::LineSpectrumPtr& line, uint32_t& lineNumber, READ::ScanSpectrumPtr& scan,
                     uint32_t& scanNumber, uint32_t& segmentNumber, READ::ExtensionPtr& extension,
                     uint32_t& extensionNumber, const uint32_t& index) override;

private:
    // The spectrum condition of a row with its numbers (0-based), as read.
    struct ConditionRead
    {
        std::shared_ptr<CSpectrumConditionImpl> m_pCondition;
        uint32_t m_SpectrumNumber = 0;
        uint32_t m_SegmentNumber = 0;
        CalibrationTransformatorPtr m_Transformator;
    };

    // Runs body under the object's lock; an exception leaves through
    // HandleCurrentException.
    template <class Body> void Guarded(Body&& body);

    void Open(uint32_t& metaNumber);
    // Opens the index companion; while a writer holds the analysis file,
    // waits for a companion that cannot be opened yet. beingWritten is
    // cleared when the writer let go during that wait.
    void OpenIndexCompanion(bool& beingWritten);
    // A writer holds "analysis.qel" (the file is open here, so its path
    // status 4 means a writer's lock).
    bool IsAnalysisFileHeld() const;
    void ReadFileHeads();
    void CheckScanCompressor();
    void ReadInFileTables();
    void ReadIndexFile();
    void ReadIndexRecords();
    void ReadInFileIndex();
    void CompleteFromInFileIndex();
    void ReadInFileQuickInfo();
    void LoadMetaInfo(uint32_t& metaNumber);
    uint32_t IsLegacyAcquisition(READ::IAnalysisMetaInfo& metaInfo) const;

    void CheckSpectrumIndex(uint32_t index, const char* operation) const;
    // The index check and the condition with its transformator.
    ConditionRead GetSpectrumCondition(uint32_t index);
    // The condition of the row; missing spectrum condition (code 133) when
    // the row has none.
    void ReadRowCondition(ConditionRead& read, uint32_t index);
    // The reach of the lookahead for the condition read of the row: more
    // than the row while a walk goes over small rows, none otherwise.
    uint64_t ReadAheadFor(uint32_t index);
    // The block a scan read may keep bytes for: the next row's condition.
    uint64_t NextBlockAfterScan(uint32_t index) const;
    std::shared_ptr<CLineSpectrumImpl> ReadLine(uint32_t index,
                                                const CalibrationTransformatorPtr& transformator,
                                                uint32_t& parentNumber, uint32_t& ownNumber);
    std::shared_ptr<CScanSpectrumImpl> ReadScan(uint32_t index,
                                                const CalibrationTransformatorPtr& transformator,
                                                uint32_t& parentNumber, uint32_t& ownNumber);
    std::shared_ptr<CExtensionDataImpl> ReadExtension(uint32_t index, uint32_t& parentNumber,
                                                      uint32_t& ownNumber);
    void CheckIdentifier(const ConditionRead& read, bool present, uint32_t parentNumber) const;
    // The row's line spectrum, scan spectrum or extension (none when the row
    // has none) with its parent number checked against the condition.
    std::shared_ptr<CLineSpectrumImpl> ReadCheckedLine(const ConditionRead& read, uint32_t index,
                                                       uint32_t& lineNumber);
    std::shared_ptr<CScanSpectrumImpl> ReadCheckedScan(const ConditionRead& read, uint32_t index,
                                                       uint32_t& scanNumber);
    std::shared_ptr<CExtensionDataImpl> ReadCheckedExtension(const ConditionRead& read, uint32_t index,
                                                             uint32_t& ownNumber);
    void HandOutCondition(const ConditionRead& read, READ::SpectrumConditionPtr& condition,
                          uint32_t& spectrumNumber, uint32_t& segmentNumber) const;
    // Sets extension and its number when read holds one; leaves both as they
    // are otherwise.
    static void HandOutExtension(const std::shared_ptr<CExtensionDataImpl>& read, uint32_t ownNumber,
                                 READ::ExtensionPtr& extension, uint32_t& extensionNumber);

    std::string m_FolderPath;
    std::string m_AnalysisFilePath;
    KORU::DRL::GENERIC::CGuid m_AnalysisGuid;
    CFileAccessLOWSTDIO m_File;
    CAcquisitionReadableFile m_IndexFile;
    uint32_t m_IndexStatus;
    FileHeader m_Header;
    QInformation m_QInformation;
    CompressionDescriptionBlock m_CompressionDescription;
    std::shared_ptr<CQuickInfoCollectionImpl> m_pQuickInfo;
    CIndexTables m_Tables;
    std::shared_ptr<CAnalysisMetaInfoImpl> m_pMetaInfo;
    uint32_t m_SpectrumConditionParameter = 0;
    uint32_t m_LegacyFlag = 0;
    // The spectrum condition read last, by its block offset. The profile
    // check and the data read of one spectrum ask for the same condition one
    // after the other; a block of the file never changes once it is listed,
    // and the condition is only read from (each transformator taken from it
    // is a new object), so both share one read.
    uint64_t m_LastConditionOffset = 0;
    std::shared_ptr<CSpectrumConditionImpl> m_pLastCondition;
    // The first bytes of the scan that follows the condition read last, or
    // of the block behind the scan read last.
    CBlockLookahead m_Lookahead;
    // The rows whose condition and scan were read last, to tell a walk
    // over the rows.
    static constexpr uint32_t kNoRow = 0xFFFFFFFFu;
    uint32_t m_LastConditionRow = kNoRow;
    uint32_t m_LastScanRow = kNoRow;
    // The spectra's calibrations: the same bytes are deserialised once.
    CCalibrationCopies m_CalibrationCopies;
    mutable std::recursive_mutex m_Mutex;
    std::shared_ptr<ICompressor> m_pScanCompressor;
};

} // namespace KORU::OMRA::QEL
