// Read interfaces of keyed parameter values: the values of an acquisition,
// of a segment and (through IMSSpectrumParameter) of one spectrum.
//
// Every read interface answers with a status: 2 the value is complete and
// valid, 0 it is not available, 1 a format that does not hold the value has
// put a default in its place. Values travel through out-parameters; failures
// leave an operation as exceptions of the data-access family.
#pragma once

#include "dataaccess/SpectrumTypeKey.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// (parameter key, value) pairs; the keys are those of the parameter
// definitions of the analysis. Shared by the read and the write side.
template <typename T> using ParameterValueList = std::vector<std::pair<int32_t, T>>;

using StringListValues = ParameterValueList<std::vector<std::string>>;
using DoubleListValues = ParameterValueList<std::vector<double>>;
using IntListValues = ParameterValueList<std::vector<int32_t>>;
using StringValues = ParameterValueList<std::string>;
using DoubleValues = ParameterValueList<double>;
using IntValues = ParameterValueList<int32_t>;

} // namespace KORU::OMRA

namespace KORU::OMRA::READ
{

// Status values of the read interfaces.
enum ReadStatus : uint32_t
{
    StatusNotAvailable = 0,
    StatusDefaultValue = 1,
    StatusComplete = 2
};

// Each getter appends the pairs of its value type to the caller's list and
// returns 2 when it appended any.
class IParameterValueCollection
{
public:
    virtual uint32_t GetStringListValues(StringListValues& values) = 0;
    virtual uint32_t GetDoubleListValues(DoubleListValues& values) = 0;
    virtual uint32_t GetIntListValues(IntListValues& values) = 0;
    virtual uint32_t GetStringValues(StringValues& values) = 0;
    virtual uint32_t GetDoubleValues(DoubleValues& values) = 0;
    virtual uint32_t GetIntValues(IntValues& values) = 0;
    virtual ~IParameterValueCollection() = default;
};

// The acquisition-wide parameter values of an analysis.
class IAcquiredDataParameter : public IParameterValueCollection
{
public:
    ~IAcquiredDataParameter() override = default;
};

// One acquisition segment: its segment-wide values, and the values that
// apply to spectra of one kind (selected by a spectrum type key).
class ISegment : public IParameterValueCollection
{
public:
    ~ISegment() override = default;

    // The spectrum kinds for which the segment holds values of their own.
    virtual uint32_t GetSegmentEntries(std::vector<SpectrumTypeKey>& keys) = 0;
    virtual uint32_t GetStringListValuesFor(StringListValues& values, const SpectrumTypeKey& key) = 0;
    virtual uint32_t GetDoubleListValuesFor(DoubleListValues& values, const SpectrumTypeKey& key) = 0;
    virtual uint32_t GetIntListValuesFor(IntListValues& values, const SpectrumTypeKey& key) = 0;
    virtual uint32_t GetStringValuesFor(StringValues& values, const SpectrumTypeKey& key) = 0;
    virtual uint32_t GetDoubleValuesFor(DoubleValues& values, const SpectrumTypeKey& key) = 0;
    virtual uint32_t GetIntValuesFor(IntValues& values, const SpectrumTypeKey& key) = 0;
};

} // namespace KORU::OMRA::READ
