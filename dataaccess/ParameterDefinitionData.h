// The definition record that the format code fills and wraps in a
// definition entry. Attributes are set once: a setter stores its value and
// sets its flag bit, or returns 2 and changes nothing when the bit is set.
#pragma once

#include "dataaccess/ParameterDefinitionEntry.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// The element type of a value type: the type of its enumeration values.
template <typename T> struct ParameterElement
{
    using Type = T;
};
template <typename E> struct ParameterElement<std::vector<E>>
{
    using Type = E;
};

template <typename T> class ParameterDefinitionData
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, std::vector<int>> || std::is_same_v<T, std::vector<double>> ||
                      std::is_same_v<T, std::vector<std::string>>,
                  "unsupported parameter value type");

public:
    using ValueType = T;
    using ElementType = typename ParameterElement<T>::Type;
    using Enumeration = std::vector<std::pair<ElementType, std::string>>;

    ParameterDefinitionData(int32_t key, std::string name);
    // Integer and double records: stores the texts and the default, sets the
    // display-name, group, unit, format and default bits and parses the
    // enumeration text; the enumeration bit is set when the parse succeeds.
    ParameterDefinitionData(int32_t key, std::string name, std::string displayName, std::string group,
                            std::string unit, std::string format, const std::string& enumerationText,
                            T defaultValue) requires(std::is_arithmetic_v<T>);

    int32_t SetDisplayName(const std::string& value);
    int32_t SetGroup(const std::string& value);
    int32_t SetUnit(const std::string& value);
    int32_t SetFormat(const std::string& value);
    int32_t SetDefaultValue(const T& value);
    int32_t SetDimension(int32_t value);
    int32_t SetDescription(const std::string& value);
    int32_t SetDisplayOrder(int32_t value);
    int32_t SetEnumeration(const Enumeration& value) requires(std::is_same_v<T, int>);
    // 2 when the enumeration is set already, 3 when the text does not parse
    // (the bit stays clear), 0 when it parsed.
    int32_t SetEnumerationText(const std::string& text);

    int32_t GetKey() const { return m_Key; }
    const std::string& GetName() const { return m_Name; }
    uint32_t GetAttributeFlags() const { return m_Flags; }
    bool HasAttribute(uint32_t bit) const { return (m_Flags & bit) != 0; }

    int32_t GetDisplayName(std::string& value) const;
    int32_t GetGroup(std::string& value) const;
    int32_t GetUnit(std::string& value) const;
    int32_t GetFormat(std::string& value) const;
    int32_t GetEnumeration(Enumeration& value) const;
    int32_t GetDefaultValue(T& value) const;
    int32_t GetDimension(int32_t& value) const;
    int32_t GetDescription(std::string& value) const;
    int32_t GetDisplayOrder(int32_t& value) const;

    // The enumeration as "value:text" pairs joined by ";", regardless of
    // the enumeration bit.
    std::string FormatEnumeration() const;
    // True when every field but the dimension agrees, flags included, and
    // whether or not the fields' bits are set.
    bool EqualsIgnoringDimension(const ParameterDefinitionData& other) const;

private:
    bool ParseEnumeration(const std::string& text);

    int32_t m_Key;
    std::string m_Name;
    uint32_t m_Flags = 0;
    std::string m_DisplayName;
    std::string m_Group;
    std::string m_Unit;
    std::string m_Format;
    Enumeration m_Enumeration;
    T m_DefaultValue{};
    int32_t m_Dimension = 0;
    std::string m_Description;
    int32_t m_DisplayOrder = 0;
};

extern template class ParameterDefinitionData<int>;
extern template class ParameterDefinitionData<double>;
extern template class ParameterDefinitionData<std::string>;
extern template class ParameterDefinitionData<std::vector<int>>;
extern template class ParameterDefinitionData<std::vector<double>>;
extern template class ParameterDefinitionData<std::vector<std::string>>;

} // namespace KORU::OMRA
