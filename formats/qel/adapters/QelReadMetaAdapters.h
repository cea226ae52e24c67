// Thin adapters that serve the descriptive QEL data objects of an opened
// analysis through the format-neutral read interfaces: the meta
// information, the instrument information, the acquisition parameters
// (analysis condition) and each segment condition. They forward every call
// to the object and add the status rule of the read interfaces (2 when the
// caller's out value holds something afterwards, else 0); they cache
// nothing.
#pragma once

#include "dataaccess/read/MetaInfo.h"
#include "dataaccess/read/ParameterValues.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/SegmentCondition.h"

#include <memory>

namespace KORU::OMRA::QEL
{

// Each constructor refuses an empty pointer with COMRAContentException
// whose text is the constructor's name.
class CQelReadAcqDataMetaInfo : public KORU::OMRA::READ::IAcquiredDataMetaInfo
{
public:
    explicit CQelReadAcqDataMetaInfo(std::shared_ptr<READ::IAnalysisMetaInfo> metaInfo);
    ~CQelReadAcqDataMetaInfo() override = default;

    uint32_t GetParameterKeys(KORU::OMRA::READ::ParameterKeyMap& keys) override;
    uint32_t GetParameterDefinitions(KORU::OMRA::READ::ParameterDefinitionMap& definitions) override;
    // 1,000,000 / time-stamp base for a base of 1 to 999,999; otherwise
    // 0xFFFFFFFF with status 0.
    uint32_t GetTimeStampsPerSecond(uint32_t& ticks) override;
    uint32_t GetAnalysisName(std::string& text) override;
    uint32_t GetOperatorName(std::string& text) override;
    // ISO 8601 with milliseconds; the text stays as it was without a date.
    uint32_t GetAcquisitionDateTime(std::string& text) override;
    uint32_t GetInstrumentFamily(InstrumentFamilyRecord& family) override;
    uint32_t GetInstrumentDescription(std::string& text) override;
    // The auxiliary text.
    uint32_t GetFormatText1(std::string& text) override;
    // The meta-information number.
    uint32_t GetFormatNumber1(uint32_t& number) override;
    // The acquisition software and its version.
    uint32_t GetFormatText2(std::string& text) override;
    uint32_t GetFormatText3(std::string& text) override;
    uint32_t GetMethodName(std::string& text) override;
    uint32_t GetSampleName(std::string& text) override;
    uint32_t GetAnalysisDescription(std::string& text) override;
    // The ion source type.
    uint32_t GetFormatNumber2(uint32_t& number) override;
    // 2 when the analysis holds reference calibrators (the list is not
    // touched).
    uint32_t GetFormatList(std::vector<SpectrumTypeKey>& list) override;
    // The calibration states by spectrum type key.
    uint32_t GetFormatMap(CalibrationInformationMap& map) override;

private:
    std::shared_ptr<READ::IAnalysisMetaInfo> m_MetaInfo;
};

class CQelReadInstrumentInfo : public KORU::OMRA::READ::IInstrumentInfo
{
public:
    explicit CQelReadInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo> info);
    ~CQelReadInstrumentInfo() override = default;

    // The object's texts give no result of their own: 2 when the text is
    // not empty; the numbers return the object's result unchanged.
    uint32_t GetText1(std::string& text) override;
    uint32_t GetText2(std::string& text) override;
    uint32_t GetText3(std::string& text) override;
    uint32_t GetNumber1(uint32_t& number) override;
    uint32_t GetNumber2(uint32_t& number) override;

private:
    std::shared_ptr<READ::IInstrumentInfo> m_Info;
};

class CQelReadAcquiredDataParameter : public KORU::OMRA::READ::IAcquiredDataParameter
{
public:
    explicit CQelReadAcquiredDataParameter(std::shared_ptr<READ::IAnalysisCondition> condition);
    ~CQelReadAcquiredDataParameter() override = default;

    uint32_t GetStringListValues(StringListValues& values) override;
    uint32_t GetDoubleListValues(DoubleListValues& values) override;
    uint32_t GetIntListValues(IntListValues& values) override;
    uint32_t GetStringValues(StringValues& values) override;
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;

private:
    std::shared_ptr<READ::IAnalysisCondition> m_Condition;
};

class CQelReadSegment : public KORU::OMRA::READ::ISegment
{
public:
    explicit CQelReadSegment(std::shared_ptr<READ::ISegmentCondition> segment);
    ~CQelReadSegment() override = default;

    uint32_t GetStringListValues(StringListValues& values) override;
    uint32_t GetDoubleListValues(DoubleListValues& values) override;
    uint32_t GetIntListValues(IntListValues& values) override;
    uint32_t GetStringValues(StringValues& values) override;
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;
    uint32_t GetSegmentEntries(std::vector<SpectrumTypeKey>& keys) override;
    uint32_t GetStringListValuesFor(StringListValues& values, const SpectrumTypeKey& key) override;
    uint32_t GetDoubleListValuesFor(DoubleListValues& values, const SpectrumTypeKey& key) override;
    uint32_t GetIntListValuesFor(IntListValues& values, const SpectrumTypeKey& key) override;
    uint32_t GetStringValuesFor(StringValues& values, const SpectrumTypeKey& key) override;
    uint32_t GetDoubleValuesFor(DoubleValues& values, const SpectrumTypeKey& key) override;
    uint32_t GetIntValuesFor(IntValues& values, const SpectrumTypeKey& key) override;

private:
    std::shared_ptr<READ::ISegmentCondition> m_Segment;
};

} // namespace KORU::OMRA::QEL
