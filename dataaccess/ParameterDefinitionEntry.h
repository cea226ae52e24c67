// The interface through which readers hand out parameter definitions: an
// integer key, a name and optional attributes (display name, group, unit,
// display format, enumeration of value texts, default value, dimension,
// description, display order).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// The type of a definition's values.
enum ParameterValueType : int32_t
{
    ParameterValueTypeInt = 1,
    ParameterValueTypeDouble = 2,
    ParameterValueTypeString = 3,
    ParameterValueTypeIntVector = 16,
    ParameterValueTypeDoubleVector = 32,
    ParameterValueTypeStringVector = 48
};

// Bits of a definition's attribute flags; a bit is set when the attribute
// has been given.
enum ParameterAttribute : uint32_t
{
    ParameterAttributeDisplayName = 1,
    ParameterAttributeGroup = 2,
    ParameterAttributeUnit = 4,
    ParameterAttributeFormat = 8,
    ParameterAttributeEnumeration = 16,
    ParameterAttributeDefaultValue = 32,
    ParameterAttributeDimension = 64,
    ParameterAttributeDescription = 128,
    ParameterAttributeDisplayOrder = 256
};

// Results of the definition getters and setters.
enum ParameterDefinitionResult : int32_t
{
    ParameterDefinitionOk = 0,
    ParameterDefinitionNotSet = 1,
    ParameterDefinitionAlreadySet = 2,
    ParameterDefinitionWrongType = 3
};

// Getters return 0 and fill the out-argument, 1 when the attribute is not
// set, 3 when the requested value type does not match the entry; on any
// result but 0 the out-argument is left untouched.
class IParameterDefinitionEntry
{
public:
    virtual int32_t GetType() const = 0;
    virtual int32_t GetKey() const = 0;
    virtual std::string GetName() const = 0;
    virtual int32_t GetDisplayName(std::string& value) const = 0;
    virtual int32_t GetGroup(std::string& value) const = 0;
    virtual int32_t GetUnit(std::string& value) const = 0;
    virtual int32_t GetFormat(std::string& value) const = 0;
    // "value:text" pairs joined by ";"; 1 also when the enumeration is empty.
    virtual int32_t GetEnumeration(std::string& value) const = 0;
    virtual int32_t GetEnumeration(std::vector<std::pair<double, std::string>>& value) const = 0;
    virtual int32_t GetEnumeration(std::vector<std::pair<int, std::string>>& value) const = 0;
    virtual int32_t GetDefaultValue(std::vector<std::string>& value) const = 0;
    virtual int32_t GetDefaultValue(std::vector<double>& value) const = 0;
    virtual int32_t GetDefaultValue(std::vector<int>& value) const = 0;
    virtual int32_t GetDefaultValue(std::string& value) const = 0;
    virtual int32_t GetDefaultValue(double& value) const = 0;
    virtual int32_t GetDefaultValue(int& value) const = 0;
    virtual int32_t GetDimension(int& value) const = 0;
    virtual int32_t GetDescription(std::string& value) const = 0;
    virtual int32_t GetDisplayOrder(int& value) const = 0;
    // False for an entry of another value type; the dimension is not compared.
    virtual bool IsEqual(const IParameterDefinitionEntry& other) const = 0;
    virtual ~IParameterDefinitionEntry() = default;
};

} // namespace KORU::OMRA
