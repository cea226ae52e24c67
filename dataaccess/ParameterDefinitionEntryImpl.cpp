/*
 * Adapts a typed definition record to the type-independent entry interface. The value type is
 * turned into a type code at compile time, and it also decides which pair form of the enumeration
 * can be had. Attribute state stays in the record, whose result codes are passed on.
 */
#include "dataaccess/ParameterDefinitionEntryImpl.h"

namespace KORU::OMRA
{

namespace
{

// The last branch takes whatever is not matched above, so a new value type needs its own branch or
// it would report 48.
template <typename T> constexpr int32_t TypeCodeOf()
{
    if constexpr (std::is_same_v<T, int>)
    {
        return ParameterValueTypeInt;
    }
    else if constexpr (std::is_same_v<T, double>)
    {
        return ParameterValueTypeDouble;
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        return ParameterValueTypeString;
    }
    else if constexpr (std::is_same_v<T, std::vector<int>>)
    {
        return ParameterValueTypeIntVector;
    }
    else if constexpr (std::is_same_v<T, std::vector<double>>)
    {
        return ParameterValueTypeDoubleVector;
    }
    else
    {
        return ParameterValueTypeStringVector;
    }
}

// The pair form of an enumeration exists only for entries whose element type
// is the requested one; text entries have none.
template <typename T, typename E>
int32_t EnumerationAs(const ParameterDefinitionData<T>& data, std::vector<std::pair<E, std::string>>& value)
{
    // The choice must be made at compile time, since the call does not compile for another pair
    // type. Vector entries follow their elements: a vector<double> entry answers the double form
    // and returns 3 for the int form.
    if constexpr (std::is_same_v<typename ParameterDefinitionData<T>::ElementType, E>)
    {
        return data.GetEnumeration(value);
    }
    else
    {
        return ParameterDefinitionWrongType;
    }
}

} // namespace

template <typename T, typename KeyT> int32_t ParameterDefinitionEntryImpl<T, KeyT>::GetType() const
{
    return TypeCodeOf<T>();
}

template <typename T, typename KeyT>
int32_t ParameterDefinitionEntryImpl<T, KeyT>::GetEnumeration(std::string& value) const
{
    // This check must come before formatting, because FormatEnumeration ignores the bit and would
    // show pairs left by a failed parse. An enumeration that is set but empty gives 1 here, while
    // the matching pair form returns 0 and an empty list.
    typename ParameterDefinitionData<T>::Enumeration pairs;
    if (m_Data.GetEnumeration(pairs) != ParameterDefinitionOk || pairs.empty())
    {
        return ParameterDefinitionNotSet;
    }
    value = m_Data.FormatEnumeration();
    return ParameterDefinitionOk;
}

template <typename T, typename KeyT>
int32_t ParameterDefinitionEntryImpl<T, KeyT>::GetEnumeration(
    std::vector<std::pair<double, std::string>>& value) const
{
    return EnumerationAs(m_Data, value);
}

template <typename T, typename KeyT>
int32_t
ParameterDefinitionEntryImpl<T, KeyT>::GetEnumeration(std::vector<std::pair<int, std::string>>& value) const
{
    return EnumerationAs(m_Data, value);
}

template <typename T, typename KeyT>
bool ParameterDefinitionEntryImpl<T, KeyT>::IsEqual(const IParameterDefinitionEntry& other) const
{
    // The cast yields null unless the other entry has the same T and KeyT, so int and double
    // entries differ even with equal attributes.
    const auto* same = dynamic_cast<const ParameterDefinitionEntryImpl*>(&other);
    return same != nullptr && m_Data.EqualsIgnoringDimension(same->m_Data);
}

template class ParameterDefinitionEntryImpl<int, int>;
template class ParameterDefinitionEntryImpl<double, int>;
template class ParameterDefinitionEntryImpl<std::string, int>;
template class ParameterDefinitionEntryImpl<std::vector<int>, int>;
template class ParameterDefinitionEntryImpl<std::vector<double>, int>;
template class ParameterDefinitionEntryImpl<std::vector<std::string>, int>;

} // namespace KORU::OMRA
