// One spectrum of an open QEL analysis through the format-neutral read
// interfaces: the spectrum (its segment and its parameter, profile and line
// adapters, made on demand from the analysis reader) and its parameters
// over the spectrum condition.
#pragma once

#include "dataaccess/read/Spectrum.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"

#include <memory>

namespace KORU::OMRA::QEL
{

// The spectrum condition of the spectrum at index, or none; segmentNumber
// receives its 0-based segment number.
READ::SpectrumConditionPtr SpectrumConditionOf(READ::IAnalysis& analysis, uint32_t index,
                                               uint32_t& segmentNumber);

class CQelReadSpectrum : public KORU::OMRA::READ::IMSSpectrum
{
public:
    // COMRAContentException "CQelReadSpectrum::CQelReadSpectrum" (code 133)
    // without an analysis reader. segmentIndex 0xFFFFFFFF: no segment.
    CQelReadSpectrum(std::shared_ptr<READ::IAnalysis> analysis, uint32_t index, double retentionTime,
                     bool hasRetentionTime, uint32_t segmentIndex);
    ~CQelReadSpectrum() override = default;

    uint32_t GetSegmentIndex(uint32_t& index) override;
    // While a caller still holds the adapter handed out last, the same one
    // is handed out again; otherwise a new one is made.
    uint32_t
    GetSpectrumParameter(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter>& parameter) override;
    uint32_t GetRawData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumRawData>& data) override;
    uint32_t GetReducedData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumReducedData>& data) override;

private:
    std::shared_ptr<READ::IAnalysis> m_Analysis;
    uint32_t m_Index;
    double m_RetentionTime;
    bool m_HasRetentionTime;
    uint32_t m_SegmentIndex;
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

} // namespace KORU::OMRA::QEL
