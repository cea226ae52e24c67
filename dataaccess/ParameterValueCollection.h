// Collections of (parameter key, value) pairs that store themselves as typed
// records (the quick-information parameter blocks), the initialisation values
// of the quick-information parameters, and the array form of text lists.
#pragma once

#include "dataaccess/SerializableData.h"
#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// Pairs in insertion order; a key may occur more than once. T is int, double
// or std::vector<double>.
template <typename T>
class ParameterValueCollectionEx : public ISerializableData, public std::vector<std::pair<int32_t, T>>
{
public:
    using Pair = std::pair<int32_t, T>;

    ParameterValueCollectionEx() = default;

    void GetClassGuid(KORU::DRL::GENERIC::CGuid& guid) const override;
    // Class tag, version 1.0, then the pairs as an array without tuple tags.
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override;
    // Replaces the pairs; a stored version older than 1.0 reads nothing
    // beyond tag and version and keeps the content.
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) override;

    // The value of the first pair with the key; false (value untouched) when
    // there is none.
    bool FindValue(T& value, int32_t key) const;
};

extern template class ParameterValueCollectionEx<int>;
extern template class ParameterValueCollectionEx<double>;
extern template class ParameterValueCollectionEx<std::vector<double>>;

// The initialisation values of the quick-information parameters, by index.
// An index outside a table throws COMRAInvalidIndexException code 32.
struct ParameterDescriptors
{
    static constexpr int32_t IntCount = 8;
    static constexpr int32_t FloatCount = 4;
    static constexpr int32_t FloatPairCount = 1;
    static constexpr int32_t DoubleListCount = 1;

    // 0, 0, 0, 0, 255, 255, 255, -1.
    static const int32_t& GetIntInitValue(int32_t index);
    // -1.0 each.
    static const float& GetFloatInitValue(int32_t index);
    // (-1.0, -1.0).
    static const std::pair<float, float>& GetFloatPairInitValue(int32_t index);
    // The empty list.
    static const std::vector<double>& GetDoubleListInitValue(int32_t index);
};

// The array form of a text list: tag "CArray", count, each element in the
// text form.
void WriteCArray(KORU::DRL::GENERIC::OBinaryBase& stream, const std::vector<std::string>& texts);
void ReadCArray(KORU::DRL::GENERIC::IBinaryBase& stream, std::vector<std::string>& texts);

} // namespace KORU::OMRA
