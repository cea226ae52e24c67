// The generic layer's typed parameter definition records, built from the
// reader's parameter definitions for the automation side, which names and
// groups spectrum parameters with them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PELO
{

using ParameterKey = int32_t;

// T is int32_t, double or std::string for the definitions of those value
// types, std::vector<double> for the list kind of which none exist.
template <typename T> class ParameterDefinitionEntryImpl
{
public:
    ParameterDefinitionEntryImpl(ParameterKey key, std::string name, std::string displayName,
                                 std::string group, std::string enumeration, std::string format,
                                 std::string unit, T defaultValue)
        : m_Key(key), m_Name(std::move(name)), m_DisplayName(std::move(displayName)),
          m_Group(std::move(group)), m_Enumeration(std::move(enumeration)), m_Format(std::move(format)),
          m_Unit(std::move(unit)), m_DefaultValue(std::move(defaultValue))
    {
    }

    ParameterKey GetKey() const { return m_Key; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetDisplayName() const { return m_DisplayName; }
    const std::string& GetGroup() const { return m_Group; }
    // "value:text" pairs joined by ";".
    const std::string& GetEnumeration() const { return m_Enumeration; }
    const std::string& GetFormat() const { return m_Format; }
    const std::string& GetUnit() const { return m_Unit; }
    const T& GetDefaultValue() const { return m_DefaultValue; }

private:
    ParameterKey m_Key;
    std::string m_Name;
    std::string m_DisplayName;
    std::string m_Group;
    std::string m_Enumeration;
    std::string m_Format;
    std::string m_Unit;
    T m_DefaultValue;
};

template <typename T>
using ParameterDefinitions = std::map<ParameterKey, std::shared_ptr<const ParameterDefinitionEntryImpl<T>>>;

using StringParameterDefinitions = ParameterDefinitions<std::string>;
using DoubleParameterDefinitions = ParameterDefinitions<double>;
using IntParameterDefinitions = ParameterDefinitions<int32_t>;
using OtherParameterDefinitions = ParameterDefinitions<std::vector<double>>;

} // namespace PELO
