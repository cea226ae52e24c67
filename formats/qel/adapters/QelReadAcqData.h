// An opened QEL analysis folder through the format-neutral read interface
// of one analysis: its GUID and acquisition state, refresh, the meta,
// instrument, parameter and quick-information adapters, the segments, the
// spectra with their series kind and the retention-time index, all answered
// from the QEL analysis reader it owns.
#pragma once

#include "dataaccess/read/AcquiredData.h"
#include "formats/qel/reader/QuickInfoCollection.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/reader/AnalysisRead.h"

#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

class CQelReadAcqData : public KORU::OMRA::READ::IAcquiredData
{
public:
    // The analysis kind of the built-in QEL format.
    static constexpr uint32_t kQelKind = 16;

    // Opens the analysis in the folder with the reader of the QEL object
    // factory for the kind: the factory's and the reader's failures pass on
    // unchanged (a kind without a factory: COMRAFactoryException
    // "CreateQelObjectFactory", code 55); a factory that makes no reader
    // gives COMRAFactoryException "CQelReadAcqData::Create" (code 51).
    static void Create(std::shared_ptr<CQelReadAcqData>& out, const std::string& path, uint32_t kind);

    explicit CQelReadAcqData(std::shared_ptr<READ::IAnalysis> analysis);
    ~CQelReadAcqData() override = default;

    // The nil GUID: a QEL analysis has no auxiliary GUID.
    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    uint32_t QueryAuxiliaryFlag() override;
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    bool IsAcquiring() override;
    // 0 without a quick-information table; else the reader and the table
    // read what was appended, 2.
    uint32_t Refresh() override;
    uint32_t GetMetaInfo(std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo>& metaInfo) override;
    uint32_t GetInstrumentInfo(std::shared_ptr<KORU::OMRA::READ::IInstrumentInfo>& instrumentInfo) override;
    uint32_t
    GetAcquiredDataParameter(std::shared_ptr<KORU::OMRA::READ::IAcquiredDataParameter>& parameter) override;
    uint32_t GetQuickInfo(std::shared_ptr<KORU::OMRA::READ::IQuickInfo>& quickInfo) override;
    uint32_t GetAuxiliaryObject(std::shared_ptr<void>& object) override;
    // 2 with an empty list: QEL analyses report no calibration states.
    uint32_t GetCalibrationStates(KORU::OMRA::READ::CalibrationStateList& states) override;
    uint32_t GetSegments(KORU::OMRA::READ::SegmentList& segments) override;
    uint32_t GetSegmentList(KORU::OMRA::READ::SegmentList& segments) override;
    // No calibration state is known: an empty list and 0xFFFFFFFF.
    uint32_t GetSpectraOfCalibrationState(KORU::OMRA::READ::SpectrumList& spectra,
                                          const KORU::DRL::GENERIC::CGuid& state) override;
    // 1 for one spectrum, 256 with retention times, 16 without, 0xFFFFFFFF
    // for none.
    uint32_t GetSpectra(KORU::OMRA::READ::SpectrumList& spectra) override;
    uint32_t GetSpectraRange(KORU::OMRA::READ::SpectrumList& spectra, uint32_t first,
                             uint32_t count) override;
    // Appends the spectra beyond the list's length; 2.
    uint32_t GetSpectraUpToCount(KORU::OMRA::READ::SpectrumList& spectra) override;
    uint32_t GetRetentionTimeIndex(KORU::OMRA::READ::RetentionTimeIndex& index) override;
    uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>& calibrators,
                                    uint32_t first, uint32_t count) override;
    KORU::OMRA::READ::AcquisitionKind GetAcquisitionKind() override;

private:
    const READ::QuickInfoCollectionPtr& LoadQuickInfo();
    // What the list takes from a spectrum's own condition when the quick
    // information has no record for it; a condition that cannot be read
    // gives no retention time and no segment (and is logged).
    struct ListedTime
    {
        double m_Seconds = 0.0;
        bool m_HasTime = false;
        uint32_t m_Segment = 0xFFFFFFFFu;
    };
    ListedTime ConditionTime(uint32_t index, bool tableHasTimes);
    std::vector<double> RetentionTimes();
    uint32_t BuildSpectra(KORU::OMRA::READ::SpectrumList& spectra);
    uint32_t BuildSegments(KORU::OMRA::READ::SegmentList& segments);

    std::shared_ptr<READ::IAnalysis> m_Analysis;
    READ::AnalysisMetaInfoPtr m_MetaInfo;
    READ::QuickInfoCollectionPtr m_QuickInfo;
};

// The reader creator registered under kind 16.
std::shared_ptr<KORU::OMRA::READ::IAcquiredData> CreateQelReader(const std::string& path);

} // namespace KORU::OMRA::QEL
