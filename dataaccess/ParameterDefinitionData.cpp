/*
 * Keeps a parameter's attributes behind a flag word: a setter claims its bit and stores, and a
 * getter copies a field out only when its bit is set, so an initial value is not mistaken for a
 * given one. Enumerations can also arrive as text, which is parsed into pairs and can be formatted
 * back. The templates are defined here and not in the header, so the instantiations at the end
 * decide which value types link.
 */
#include "dataaccess/ParameterDefinitionData.h"

#include "dataaccess/StringHelpers.h"

#include <sstream>

namespace KORU::OMRA
{

namespace
{

std::vector<std::string> SplitDroppingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    StringUtil::SplitText(parts, separator, text);
    return parts;
}

// Tests and claims the bit in one step, so a caller stores its value only after a result of 0.
// With flags 1, bit 4 gives 5 and returns 0; the same call again returns 2 and leaves 5.
int32_t SetOnce(uint32_t& flags, uint32_t bit)
{
    if (flags & bit)
    {
        return ParameterDefinitionAlreadySet;
    }
    flags |= bit;
    return ParameterDefinitionOk;
}

// Assigns out only when the bit is set, so on result 1 the caller's variable keeps what it held.
template <typename V> int32_t GetIfSet(uint32_t flags, uint32_t bit, const V& stored, V& out)
{
    if (!(flags & bit))
    {
        return ParameterDefinitionNotSet;
    }
    out = stored;
    return ParameterDefinitionOk;
}

} // namespace

// Starts with no bit set, so each attribute getter returns 1 until a matching setter succeeds; key
// and name have neither bit nor setter.
template <typename T>
ParameterDefinitionData<T>::ParameterDefinitionData(int32_t key, std::string name)
    : m_Key(key), m_Name(std::move(name))
{
}

// Five bits start set, 1 + 2 + 4 + 8 + 32 = 47, so those setters later return 2 even if an empty
// text was passed here. Dimension, description and display order stay open.
template <typename T>
ParameterDefinitionData<T>::ParameterDefinitionData(int32_t key, std::string name, std::string displayName,
                                                    std::string group, std::string unit, std::string format,
                                                    const std::string& enumerationText,
                                                    T defaultValue) requires(std::is_arithmetic_v<T>)
    : m_Key(key), m_Name(std::move(name)),
      m_Flags(ParameterAttributeDisplayName | ParameterAttributeGroup | ParameterAttributeUnit |
              ParameterAttributeFormat | ParameterAttributeDefaultValue),
      m_DisplayName(std::move(displayName)), m_Group(std::move(group)), m_Unit(std::move(unit)),
      m_Format(std::move(format)), m_DefaultValue(defaultValue)
{
    // An empty text counts as parsed: the flags become 47 + 16 = 63 with an empty list. After a
    // failed parse the enumeration can still be given through a setter.
    if (ParseEnumeration(enumerationText))
    {
        m_Flags |= ParameterAttributeEnumeration;
    }
}

template <typename T> int32_t ParameterDefinitionData<T>::SetDisplayName(const std::string& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeDisplayName);
    if (result == ParameterDefinitionOk)
    {
        m_DisplayName = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetGroup(const std::string& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeGroup);
    if (result == ParameterDefinitionOk)
    {
        m_Group = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetUnit(const std::string& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeUnit);
    if (result == ParameterDefinitionOk)
    {
        m_Unit = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetFormat(const std::string& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeFormat);
    if (result == ParameterDefinitionOk)
    {
        m_Format = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetDefaultValue(const T& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeDefaultValue);
    if (result == ParameterDefinitionOk)
    {
        m_DefaultValue = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetDimension(int32_t value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeDimension);
    if (result == ParameterDefinitionOk)
    {
        m_Dimension = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetDescription(const std::string& value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeDescription);
    if (result == ParameterDefinitionOk)
    {
        m_Description = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetDisplayOrder(int32_t value)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeDisplayOrder);
    if (result == ParameterDefinitionOk)
    {
        m_DisplayOrder = value;
    }
    return result;
}

// Stores the pairs as given, without the text parser; an empty list still claims the bit.
template <typename T>
int32_t ParameterDefinitionData<T>::SetEnumeration(const Enumeration& value) requires(std::is_same_v<T, int>)
{
    int32_t result = SetOnce(m_Flags, ParameterAttributeEnumeration);
    if (result == ParameterDefinitionOk)
    {
        m_Enumeration = value;
    }
    return result;
}

template <typename T> int32_t ParameterDefinitionData<T>::SetEnumerationText(const std::string& text)
{
    // The bit is tested here and not through SetOnce, because it may be set only after the parse
    // succeeds. The test must also come before the parse, which clears the stored pairs at once.
    if (m_Flags & ParameterAttributeEnumeration)
    {
        return ParameterDefinitionAlreadySet;
    }
    if (!ParseEnumeration(text))
    {
        return ParameterDefinitionWrongType;
    }
    m_Flags |= ParameterAttributeEnumeration;
    return ParameterDefinitionOk;
}

// Pieces at ";", each split at ":" into exactly two parts, else the parse
// fails (keeping the pairs added so far, invisible while the bit is clear).
// A first part that does not read as a value skips its piece.
template <typename T> bool ParameterDefinitionData<T>::ParseEnumeration(const std::string& text)
{
    // Drops what an earlier failed parse left behind, so a retry does not mix old pairs with new
    // ones.
    m_Enumeration.clear();
    if (text.empty())
    {
        return true;
    }
    const std::vector<std::string> pieces = SplitDroppingEmpty(text, ';');
    if (pieces.empty())
    {
        return false;
    }
    // For int, "1:On;x:Bad;2:Off" gives (1, On) and (2, Off) and succeeds, while "1:On;2" fails at
    // its second piece with (1, On) still stored. Pairs keep the order of the text, and repeated
    // values are not merged.
    for (const std::string& piece : pieces)
    {
        const std::vector<std::string> parts = SplitDroppingEmpty(piece, ':');
        if (parts.size() != 2)
        {
            return false;
        }
        std::istringstream input(parts[0]);
        // The element type is read, not T, so a record of vector<int> parses single ints here.
        ElementType value{};
        if (!(input >> value))
        {
            continue;
        }
        m_Enumeration.emplace_back(std::move(value), parts[1]);
    }
    return true;
}

template <typename T> int32_t ParameterDefinitionData<T>::GetDisplayName(std::string& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeDisplayName, m_DisplayName, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetGroup(std::string& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeGroup, m_Group, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetUnit(std::string& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeUnit, m_Unit, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetFormat(std::string& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeFormat, m_Format, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetEnumeration(Enumeration& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeEnumeration, m_Enumeration, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetDefaultValue(T& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeDefaultValue, m_DefaultValue, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetDimension(int32_t& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeDimension, m_Dimension, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetDescription(std::string& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeDescription, m_Description, value);
}

template <typename T> int32_t ParameterDefinitionData<T>::GetDisplayOrder(int32_t& value) const
{
    return GetIfSet(m_Flags, ParameterAttributeDisplayOrder, m_DisplayOrder, value);
}

// Values use default stream formatting, so a double is written with at most six significant
// digits: 0.1234567 becomes 0.123457.
template <typename T> std::string ParameterDefinitionData<T>::FormatEnumeration() const
{
    std::ostringstream text;
    for (std::size_t i = 0; i < m_Enumeration.size(); ++i)
    {
        if (i > 0)
        {
            text << ';';
        }
        text << m_Enumeration[i].first << ':' << m_Enumeration[i].second;
    }
    return text.str();
}

template <typename T>
bool ParameterDefinitionData<T>::EqualsIgnoringDimension(const ParameterDefinitionData& other) const
{
    // The flags are compared whole, so the dimension's bit counts although its value does not:
    // dimensions 1 and 2 compare equal, but a record with a dimension differs from one without.
    return m_Key == other.m_Key && m_Name == other.m_Name && m_Flags == other.m_Flags &&
           m_DisplayName == other.m_DisplayName && m_Group == other.m_Group && m_Unit == other.m_Unit &&
           m_Format == other.m_Format && m_Enumeration == other.m_Enumeration &&
           m_DefaultValue == other.m_DefaultValue && m_Description == other.m_Description &&
           m_DisplayOrder == other.m_DisplayOrder;
}

// Each type listed here is also declared extern in the header. Members with a requires clause are
// instantiated only where it holds: SetEnumeration for int, the long constructor for int and
// double.
template class ParameterDefinitionData<int>;
template class ParameterDefinitionData<double>;
template class ParameterDefinitionData<std::string>;
template class ParameterDefinitionData<std::vector<int>>;
template class ParameterDefinitionData<std::vector<double>>;
template class ParameterDefinitionData<std::vector<std::string>>;

} // namespace KORU::OMRA
