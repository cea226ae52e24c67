// Read interfaces of the descriptive data of an analysis: its parameter
// definitions, its meta information and its instrument information.
#pragma once

#include "dataaccess/CalibrationInformationMap.h"
#include "dataaccess/ParameterDefinitionEntry.h"
#include "dataaccess/SpectrumTypeKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::READ
{

using ParameterKeyMap = std::map<std::string, int32_t>;
using ParameterDefinitionMap = std::map<int32_t, std::shared_ptr<IParameterDefinitionEntry>>;

// The parameter definitions of an analysis.
class IParameterDefinitionCollection
{
public:
    // Parameter name to key; 2 when the map is not empty, else 0.
    virtual uint32_t GetParameterKeys(ParameterKeyMap& keys) = 0;
    // Key to definition; 2 when the map is not empty, else 0.
    virtual uint32_t GetParameterDefinitions(ParameterDefinitionMap& definitions) = 0;
    virtual ~IParameterDefinitionCollection() = default;
};

// Descriptive data of an analysis. Text getters give 2 when the text is not
// empty.
class IAcquiredDataMetaInfo : public IParameterDefinitionCollection
{
public:
    ~IAcquiredDataMetaInfo() override = default;

    // Time stamps per second of the acquisition clock; 0xFFFFFFFF with 0
    // when unknown.
    virtual uint32_t GetTimeStampsPerSecond(uint32_t& ticks) = 0;
    virtual uint32_t GetAnalysisName(std::string& text) = 0;
    virtual uint32_t GetOperatorName(std::string& text) = 0;
    // ISO 8601 with the offset from UTC and milliseconds.
    virtual uint32_t GetAcquisitionDateTime(std::string& text) = 0;
    // The first field carries the instrument family code in its low 16 bits;
    // callers zero the record first (InitZeroTriple).
    virtual uint32_t GetInstrumentFamily(InstrumentFamilyRecord& family) = 0;
    virtual uint32_t GetInstrumentDescription(std::string& text) = 0;
    // Format-specific texts, numbers, list and map.
    virtual uint32_t GetFormatText1(std::string& text) = 0;
    virtual uint32_t GetFormatNumber1(uint32_t& number) = 0;
    virtual uint32_t GetFormatText2(std::string& text) = 0;
    virtual uint32_t GetFormatText3(std::string& text) = 0;
    virtual uint32_t GetMethodName(std::string& text) = 0;
    virtual uint32_t GetSampleName(std::string& text) = 0;
    virtual uint32_t GetAnalysisDescription(std::string& text) = 0;
    virtual uint32_t GetFormatNumber2(uint32_t& number) = 0;
    virtual uint32_t GetFormatList(std::vector<SpectrumTypeKey>& list) = 0;
    virtual uint32_t GetFormatMap(CalibrationInformationMap& map) = 0;
};

// The instrument description of a format that keeps one.
class IInstrumentInfo
{
public:
    virtual uint32_t GetText1(std::string& text) = 0;
    virtual uint32_t GetText2(std::string& text) = 0;
    virtual uint32_t GetText3(std::string& text) = 0;
    virtual uint32_t GetNumber1(uint32_t& number) = 0;
    virtual uint32_t GetNumber2(uint32_t& number) = 0;
    virtual ~IInstrumentInfo() = default;
};

} // namespace KORU::OMRA::READ
