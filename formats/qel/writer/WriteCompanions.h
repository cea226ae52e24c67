// The write objects of the QEL format behind the data-access write
// interfaces: each wraps one empty QEL data object made by the QEL writer
// adapter, forwards the caller's values to it (doubles narrowed to the
// floats QEL stores, retention times turned into time-stamp ticks) and
// hands itself to the flush device in Accept, which takes the wrapped
// object out.
#pragma once

#include "dataaccess/CalcRetentionTimeInSeconds.h"
#include "dataaccess/write/WriteObjects.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"

#include <memory>

namespace KORU::OMRA::QEL
{

class CQelWriteAcqDataMetaInfo : public KORU::OMRA::WRITE::IAcquiredDataMetaInfo
{
public:
    // An empty pointer: COMRAContentException with the constructor's name,
    // code 144.
    explicit CQelWriteAcqDataMetaInfo(std::shared_ptr<WRITE::IAnalysisMetaInfo> metaInfo);

    uint32_t SetParameterDefinitionCollection(
        const KORU::OMRA::WRITE::ParameterDefinitionCollectionAllTypes& collection) override;
    uint32_t SetAnalysisName(const std::string& text) override;
    uint32_t SetOperatorName(const std::string& text) override;
    uint32_t SetAcquisitionDateTime(const std::string& text) override;
    uint32_t SetAcquisitionDateTimeToNow() override;
    uint32_t SetInstrumentFamily(const InstrumentFamilyRecord& family) override;
    uint32_t SetInstrumentDescription(const std::string& text) override;
    // The auxiliary text.
    uint32_t SetFormatText1(const std::string& text) override;
    // The meta-information number.
    uint32_t SetFormatNumber1(const uint32_t& number) override;
    // The acquisition software and its version.
    uint32_t SetFormatText2(const std::string& text) override;
    uint32_t SetFormatText3(const std::string& text) override;
    uint32_t SetMethodName(const std::string& text) override;
    uint32_t SetSampleName(const std::string& text) override;
    uint32_t SetAnalysisDescription(const std::string& text) override;
    // The ion source type; its low 8 bits are stored.
    uint32_t SetFormatNumber2(uint32_t number) override;
    uint32_t AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>& calibrator) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::shared_ptr<WRITE::IAnalysisMetaInfo>& GetObject() const { return m_pObject; }

private:
    std::shared_ptr<WRITE::IAnalysisMetaInfo> m_pObject;
};

class CQelWriteSpectrumParameter : public KORU::OMRA::WRITE::IMSSpectrumParameter
{
public:
    // The time-stamp base (microseconds per tick) is checked first ("invalid
    // time stamp base" for 0), then the pointer (code 133).
    CQelWriteSpectrumParameter(std::shared_ptr<WRITE::ISpectrumCondition> condition, uint32_t timeStampBase);

    // Each returns 2 when the collection holds at least one record.
    uint32_t AddStringListValues(const StringListValues& values) override;
    uint32_t AddDoubleListValues(const DoubleListValues& values) override;
    uint32_t AddIntListValues(const IntListValues& values) override;
    uint32_t AddStringValues(const StringValues& values) override;
    uint32_t AddDoubleValues(const DoubleValues& values) override;
    uint32_t AddIntValues(const IntValues& values) override;

    // Not held by QEL spectra: 0.
    uint32_t SetSpectrumList1(const std::vector<double>& list) override;
    uint32_t SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator) override;
    uint32_t SetPrecursorMasses(const std::vector<double>& masses) override;
    // Seconds truncated to ticks; negative or non-finite seconds are refused
    // with COMRAContentException "invalid retention time" (code 18).
    uint32_t SetRetentionTime(const double& seconds) override;
    uint32_t SetPolarity(const uint32_t& code) override;
    uint32_t SetScanModeCode(const uint32_t& code) override;
    uint32_t SetAcquisitionModeCode(const uint32_t& code) override;
    uint32_t SetSpectrumList2(const std::vector<double>& list) override;
    uint32_t SetSpectrumList3(const std::vector<double>& list) override;
    uint32_t SetSpectrumList4(const std::vector<double>& list) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::shared_ptr<WRITE::ISpectrumCondition>& GetObject() const { return m_pObject; }

private:
    KORU::OMRA::CalcRetentionTimeInSeconds m_Converter;
    std::shared_ptr<WRITE::ISpectrumCondition> m_pObject;
};

class CQelWriteSpectrumRawData : public KORU::OMRA::WRITE::IMSSpectrumRawData
{
public:
    // An empty pointer: code 133.
    explicit CQelWriteSpectrumRawData(std::shared_ptr<WRITE::IScanSpectrum> scan);

    // An empty list is not passed on (0); otherwise 2.
    uint32_t SetIntensity(const std::vector<double>& values) override;
    uint32_t SetIntensityReal32(const std::vector<float>& values) override;
    uint32_t SetIntensityOther(const std::vector<uint32_t>& values) override;
    uint32_t SetProfileValue(const double& value) override;
    // The intensity range.
    uint32_t SetRange(const double& low, const double& high) override;
    uint32_t SetPointCount(const uint32_t& count) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::shared_ptr<WRITE::IScanSpectrum>& GetObject() const { return m_pObject; }

private:
    std::shared_ptr<WRITE::IScanSpectrum> m_pObject;
};

class CQelWriteSpectrumLineData : public KORU::OMRA::WRITE::IMSSpectrumReducedData
{
public:
    // An empty pointer: code 133.
    explicit CQelWriteSpectrumLineData(std::shared_ptr<WRITE::ILineSpectrum> line);

    uint32_t SetLineLayout(const uint32_t& layout) override;
    uint32_t SetSumIntensity(const double& sum) override;
    // The intensity range.
    uint32_t SetRange(const double& low, const double& high) override;
    uint32_t SetPositionRange(const double& first, const double& last) override;
    // The lists are passed on also when empty.
    uint32_t SetIntensity(const std::vector<double>& values) override;
    uint32_t SetRawAxis(const std::vector<double>& values) override;
    uint32_t SetLineValuesA(const std::vector<double>& values) override;
    uint32_t SetLineValuesB(const std::vector<double>& values) override;
    uint32_t SetLineValuesC(const std::vector<double>& values) override;
    uint32_t SetLineValuesD(const std::vector<double>& values) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::shared_ptr<WRITE::ILineSpectrum>& GetObject() const { return m_pObject; }

private:
    std::shared_ptr<WRITE::ILineSpectrum> m_pObject;
};

class CQelWriteSegment : public KORU::OMRA::WRITE::ISegment
{
public:
    // An empty pointer: code 145.
    explicit CQelWriteSegment(std::shared_ptr<WRITE::ISegmentCondition> segment);

    uint32_t AddStringListValues(const StringListValues& values) override;
    uint32_t AddDoubleListValues(const DoubleListValues& values) override;
    uint32_t AddIntListValues(const IntListValues& values) override;
    uint32_t AddStringValues(const StringValues& values) override;
    uint32_t AddDoubleValues(const DoubleValues& values) override;
    uint32_t AddIntValues(const IntValues& values) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::shared_ptr<WRITE::ISegmentCondition>& GetObject() const { return m_pObject; }

private:
    std::shared_ptr<WRITE::ISegmentCondition> m_pObject;
};

} // namespace KORU::OMRA::QEL
