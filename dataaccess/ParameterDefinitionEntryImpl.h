// The definition entry over a copy of a definition record; it never changes
// after construction and is held through shared pointers.
#pragma once

#include "dataaccess/ParameterDefinitionData.h"
#include "dataaccess/ParameterDefinitionEntry.h"

#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// KeyT is the key type of the definitions; the system uses int.
template <typename T, typename KeyT = int>
class ParameterDefinitionEntryImpl : public IParameterDefinitionEntry
{
public:
    // Taken by value and moved into the member, so a caller that passes a named record keeps its
    // own unchanged.
    explicit ParameterDefinitionEntryImpl(ParameterDefinitionData<T> data) : m_Data(std::move(data)) {}

    int32_t GetType() const override;
    int32_t GetKey() const override { return m_Data.GetKey(); }
    std::string GetName() const override { return m_Data.GetName(); }
    int32_t GetDisplayName(std::string& value) const override { return m_Data.GetDisplayName(value); }
    int32_t GetGroup(std::string& value) const override { return m_Data.GetGroup(value); }
    int32_t GetUnit(std::string& value) const override { return m_Data.GetUnit(value); }
    int32_t GetFormat(std::string& value) const override { return m_Data.GetFormat(value); }
    int32_t GetEnumeration(std::string& value) const override;
    int32_t GetEnumeration(std::vector<std::pair<double, std::string>>& value) const override;
    int32_t GetEnumeration(std::vector<std::pair<int, std::string>>& value) const override;
    // Of these six overloads only the one whose parameter type is exactly T reaches the data. With
    // T = double, GetDefaultValue(double&) reads the default, while the int, text and list forms
    // return ParameterDefinitionWrongType.
    int32_t GetDefaultValue(std::vector<std::string>& value) const override { return DefaultAs(value); }
    int32_t GetDefaultValue(std::vector<double>& value) const override { return DefaultAs(value); }
    int32_t GetDefaultValue(std::vector<int>& value) const override { return DefaultAs(value); }
    int32_t GetDefaultValue(std::string& value) const override { return DefaultAs(value); }
    int32_t GetDefaultValue(double& value) const override { return DefaultAs(value); }
    int32_t GetDefaultValue(int& value) const override { return DefaultAs(value); }
    int32_t GetDimension(int& value) const override { return m_Data.GetDimension(value); }
    int32_t GetDescription(std::string& value) const override { return m_Data.GetDescription(value); }
    int32_t GetDisplayOrder(int& value) const override { return m_Data.GetDisplayOrder(value); }
    bool IsEqual(const IParameterDefinitionEntry& other) const override;

    // The reference points into this entry, so it is valid only while a shared pointer keeps the
    // entry alive.
    const ParameterDefinitionData<T>& GetData() const { return m_Data; }

private:
    template <typename V> int32_t DefaultAs(V& value) const
    {
        // Chosen at compile time: for a V other than T the call below is discarded and need not
        // compile, which a plain if would not allow. The match is exact, so an int default is not
        // widened for a double request, and value then stays as the caller passed it.
        if constexpr (std::is_same_v<V, T>)
        {
            return m_Data.GetDefaultValue(value);
        }
        else
        {
            return ParameterDefinitionWrongType;
        }
    }

    // The const member rules out assigning one entry to another.
    const ParameterDefinitionData<T> m_Data;
};

// Users of this header do not instantiate these types themselves. A further T needs an explicit
// instantiation where the members that are only declared here are defined.
extern template class ParameterDefinitionEntryImpl<int, int>;
extern template class ParameterDefinitionEntryImpl<double, int>;
extern template class ParameterDefinitionEntryImpl<std::string, int>;
extern template class ParameterDefinitionEntryImpl<std::vector<int>, int>;
extern template class ParameterDefinitionEntryImpl<std::vector<double>, int>;
extern template class ParameterDefinitionEntryImpl<std::vector<std::string>, int>;

} // namespace KORU::OMRA
