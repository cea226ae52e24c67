// One spectrum of an open QEL analysis through the format-neutral read
// interfaces: the spectrum (its segment and its parameter, profile and line
// adapters, made on demand from the analysis reader) and its parameters
// over the spectrum condition.
//
// A spectrum whose condition cannot be read (a damaged block, or one behind
// the end of a cut file) stays what the analysis' quick information says
// it is: its parameters then come from its quick-information entry, and
// only the calls that need the condition itself fail, with its error.
#pragma once

#include "dataaccess/read/Spectrum.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace KORU::OMRA::QEL
{

// The spectrum condition of the spectrum at index, or none; segmentNumber
// receives its 0-based segment number.
READ::SpectrumConditionPtr SpectrumConditionOf(READ::IAnalysis& analysis, uint32_t index,
                                               uint32_t& segmentNumber);

// What the quick-information table holds of one spectrum besides its
// retention time and segment.
struct QelSpectrumSummary
{
    uint32_t m_Polarity = 255;
    uint32_t m_ScanMode = 255;
    uint32_t m_AcquisitionKind = 255;
    std::vector<float> m_PrecursorMasses;
};

// The summaries of the spectra of one spectrum list, taken from the
// quick-information table. The columns are fetched once, when the first
// spectrum whose condition cannot be read asks, so that a list of intact
// spectra never copies them.
class CQelSpectrumSummaries
{
public:
    explicit CQelSpectrumSummaries(READ::QuickInfoCollectionPtr table);

    // None for an index beyond the table.
    std::optional<QelSpectrumSummary> Get(uint32_t index);

private:
    std::mutex m_Mutex;
    READ::QuickInfoCollectionPtr m_Table;
    bool m_Loaded = false;
    std::vector<uint32_t> m_Polarities;
    std::vector<uint32_t> m_ScanModes;
    std::vector<uint32_t> m_AcquisitionKinds;
    std::vector<std::vector<float>> m_PrecursorMasses;
};

class CQelReadSpectrum : public KORU::OMRA::READ::IMSSpectrum
{
public:
    // COMRAContentException "CQelReadSpectrum::CQelReadSpectrum" (code 133)
    // without an analysis reader. segmentIndex 0xFFFFFFFF: no segment.
    // Without summaries (or without an entry for the index) a condition
    // that cannot be read fails the parameter request.
    CQelReadSpectrum(std::shared_ptr<READ::IAnalysis> analysis, uint32_t index, double retentionTime,
                     bool hasRetentionTime, uint32_t segmentIndex,
                     std::shared_ptr<CQelSpectrumSummaries> summaries = nullptr);
    ~CQelReadSpectrum() override = default;

    uint32_t GetSegmentIndex(uint32_t& index) override;
    // While a caller still holds the adapter handed out last, the same one
    // is handed out again; otherwise a new one is made: over the condition,
    // or, when the condition cannot be read and the quick information has
    // the spectrum's entry, a CQELSummarySpectrumParameter (logged).
    uint32_t
    GetSpectrumParameter(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter>& parameter) override;
    // A failure to read the data is logged with the spectrum's index and
    // passed on.
    uint32_t GetRawData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumRawData>& data) override;
    uint32_t GetReducedData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumReducedData>& data) override;

private:
    std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter> MakeParameter();

    std::shared_ptr<READ::IAnalysis> m_Analysis;
    uint32_t m_Index;
    double m_RetentionTime;
    bool m_HasRetentionTime;
    uint32_t m_SegmentIndex;
    std::shared_ptr<CQelSpectrumSummaries> m_Summaries;
    std::weak_ptr<KORU::OMRA::READ::IMSSpectrumParameter> m_ParameterCache;
    std::weak_ptr<KORU::OMRA::READ::IMSSpectrumRawData> m_RawCache;
    std::weak_ptr<KORU::OMRA::READ::IMSSpectrumReducedData> m_LineCache;
};

class CQELReadSpectrumParameter : public KORU::OMRA::READ::IMSSpectrumParameter
{
public:
    // COMRAContentException
    // "CQELReadSpectrumParameter::CQELReadSpectrumParameter" (code 137)
    // without a condition.
    CQELReadSpectrumParameter(std::shared_ptr<READ::ISpectrumCondition> condition, double retentionTime,
                              bool hasRetentionTime);
    ~CQELReadSpectrumParameter() override = default;

    uint32_t GetStringListValues(StringListValues& values) override;
    uint32_t GetDoubleListValues(DoubleListValues& values) override;
    uint32_t GetIntListValues(IntListValues& values) override;
    uint32_t GetStringValues(StringValues& values) override;
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;

    // The condition's failure passes on for a spectrum without calibration.
    uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) override;
    uint32_t GetPrecursorMasses(std::vector<double>& masses) override;
    uint32_t GetRetentionTime(double& seconds) override;
    // The spectrum GUID query: the condition has none; 0.
    uint32_t GetSpectrumList1(std::vector<double>& list) override;
    uint32_t GetPolarity(uint32_t& code) override;
    uint32_t GetScanModeCode(uint32_t& code) override;
    uint32_t GetAcquisitionModeCode(uint32_t& code) override;
    // {polarity, acquisition kind, scan mode, MS level}; a wildcard code
    // (254) throws COMRAContentException code 25 after the key is filled.
    uint32_t GetSpectrumKey(SpectrumTypeKey& key) override;
    // Spectrum item queries the condition does not answer: 0.
    uint32_t GetSpectrumList2(std::vector<double>& list) override;
    uint32_t GetSpectrumList3(std::vector<double>& list) override;
    uint32_t GetSpectrumList4(std::vector<double>& list) override;

private:
    std::shared_ptr<READ::ISpectrumCondition> m_Condition;
    double m_RetentionTime;
    bool m_HasRetentionTime;
};

// The parameters of a spectrum whose condition cannot be read, from its
// quick-information entry: the retention time as the spectrum list has it,
// polarity, scan mode, acquisition kind, the precursor masses and the
// spectrum type key built from them, with the statuses the condition's
// adapter gives for the same values. The keyed values and the calibration,
// which only the condition holds, throw the condition's failure again.
class CQELSummarySpectrumParameter : public KORU::OMRA::READ::IMSSpectrumParameter
{
public:
    CQELSummarySpectrumParameter(QelSpectrumSummary summary, double retentionTime, bool hasRetentionTime,
                                 std::exception_ptr conditionFailure);

    uint32_t GetStringListValues(StringListValues& values) override;
    uint32_t GetDoubleListValues(DoubleListValues& values) override;
    uint32_t GetIntListValues(IntListValues& values) override;
    uint32_t GetStringValues(StringValues& values) override;
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;
    uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) override;
    uint32_t GetPrecursorMasses(std::vector<double>& masses) override;
    uint32_t GetRetentionTime(double& seconds) override;
    uint32_t GetSpectrumList1(std::vector<double>& list) override;
    uint32_t GetPolarity(uint32_t& code) override;
    uint32_t GetScanModeCode(uint32_t& code) override;
    uint32_t GetAcquisitionModeCode(uint32_t& code) override;
    uint32_t GetSpectrumKey(SpectrumTypeKey& key) override;
    uint32_t GetSpectrumList2(std::vector<double>& list) override;
    uint32_t GetSpectrumList3(std::vector<double>& list) override;
    uint32_t GetSpectrumList4(std::vector<double>& list) override;

private:
    // Throws the condition's failure again, logged as every failure of
    // the adapters.
    [[noreturn]] void ConditionFailed() const;

    QelSpectrumSummary m_Summary;
    double m_RetentionTime;
    bool m_HasRetentionTime;
    std::exception_ptr m_ConditionFailure;
};

} // namespace KORU::OMRA::QEL
