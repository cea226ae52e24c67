#include "formats/qel/objects/ValueStore.h"

#include "formats/qel/objects/ObjectChecks.h"

#include <algorithm>
#include <bit>

namespace KORU::OMRA::QEL
{

namespace
{

uint64_t StoredValueSize(const int&)
{
    return 4;
}
uint64_t StoredValueSize(const double&)
{
    return 8;
}
uint64_t StoredValueSize(const std::string& text)
{
    return text.size() + 1;
}

template <typename T> void CheckValue(const T&) {}
void CheckValue(const std::string& text)
{
    CheckStoredText(text, "parameter text");
}

template <typename T> uint64_t StoredValuesSize(const std::vector<T>& values)
{
    uint64_t size = 0;
    for (const T& value : values)
    {
        CheckValue(value);
        size += StoredValueSize(value);
    }
    return size;
}

// Bytes of a typed entry's head and of a text entry's head.
constexpr uint64_t kEntryHeadSize = 8;

void CheckEntryCount(size_t present, size_t added)
{
    CheckU16Field(static_cast<uint64_t>(present) + added, "number of value entries");
}

// Every pair is checked before the table changes, so a refused list leaves
// the table (or its absence) as it was.
template <typename V> void CheckTypedPairs(const ParameterValueList<V>& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& [key, value] : pairs)
    {
        CheckParameterId(key);
        if constexpr (std::is_same_v<V, int> || std::is_same_v<V, double> || std::is_same_v<V, std::string>)
        {
            CheckValue(value);
            CheckU16Field(kEntryHeadSize + StoredValueSize(value), "value entry size");
        }
        else
        {
            CheckU16Field(value.size(), "number of values in one entry");
            CheckU16Field(kEntryHeadSize + StoredValuesSize(value), "value entry size");
        }
    }
}

template <class TBlock> size_t EntriesOf(const std::optional<TBlock>& block)
{
    return block ? block->m_Entries.size() : 0;
}

template <class TBlock, typename T> void AppendTyped(TBlock& block, const ParameterValueList<T>& pairs)
{
    block.m_Entries.reserve(block.m_Entries.size() + pairs.size());
    for (const auto& [key, value] : pairs)
    {
        auto& entry = block.m_Entries.emplace_back();
        entry.m_Id = static_cast<uint16_t>(key);
        entry.m_ArrayFlag = 0;
        entry.m_Values.assign(1, value);
    }
}

template <class TBlock, typename T>
void AppendTypedVectors(TBlock& block, const ParameterValueList<std::vector<T>>& pairs)
{
    block.m_Entries.reserve(block.m_Entries.size() + pairs.size());
    for (const auto& [key, values] : pairs)
    {
        auto& entry = block.m_Entries.emplace_back();
        entry.m_Id = static_cast<uint16_t>(key);
        entry.m_ArrayFlag = 1;
        entry.m_Values = values;
    }
}

std::array<uint8_t, 8> ValueBytes(int value)
{
    const auto bits = static_cast<uint32_t>(value);
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return bytes;
}

std::array<uint8_t, 8> ValueBytes(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return bytes;
}

int IntFromBytes(const std::array<uint8_t, 8>& bytes)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return static_cast<int>(bits);
}

double DoubleFromBytes(const std::array<uint8_t, 8>& bytes)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

template <typename V, class TBlock> void AppendDefined(TBlock& block, const ParameterValueList<V>& pairs)
{
    const size_t first = block.m_Entries.size();
    block.m_Entries.resize(first + pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        VarTabValueEntry& entry = block.m_Entries[first + i];
        entry.m_Id = static_cast<uint16_t>(pairs[i].first);
        entry.m_Value = ValueBytes(pairs[i].second);
    }
}

template <class TBlock> void AppendDefinedTexts(TBlock& block, const StringValues& pairs)
{
    const size_t first = block.m_Entries.size();
    block.m_Entries.resize(first + pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        VarTabStringEntry& entry = block.m_Entries[first + i];
        entry.m_Id = static_cast<uint16_t>(pairs[i].first);
        entry.m_Text = pairs[i].second;
    }
}

template <typename V> void CheckDefinedPairs(const ParameterValueList<V>& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& [key, value] : pairs)
    {
        CheckParameterId(key);
        if constexpr (std::is_same_v<V, std::string>)
        {
            CheckStoredText(value, "parameter text");
            CheckU16Field(kEntryHeadSize + (value.empty() ? 0 : value.size() + 1), "text entry size");
        }
    }
}

// Matches the sorted entries against the definitions (ascending by
// identifier) as a sorted merge: an entry without a definition is passed
// over, so it cannot hide the entries that follow it. Each definition takes
// at most one entry (a repeated identifier yields its first entry); an entry
// whose definition has another value type is consumed without output.
template <typename V, class TBlock, class TConvert>
void MatchDefinitions(TBlock& block, const VarTabTypeList& types, _VAR_DATA_TYPE wanted,
                      ParameterValueList<V>& out, TConvert convert)
{
    out.clear();
    out.reserve(block.m_Entries.size());
    auto entry = block.m_Entries.begin();
    auto definition = types.begin();
    while (entry != block.m_Entries.end() && definition != types.end())
    {
        if (entry->m_Id == definition->first)
        {
            if (definition->second == wanted)
            {
                out.emplace_back(static_cast<int32_t>(entry->m_Id), convert(entry->m_Value));
            }
            ++entry;
            ++definition;
        }
        else if (entry->m_Id < definition->first)
        {
            ++entry;
        }
        else
        {
            ++definition;
        }
    }
}

template <class TBlock> void SortEntries(TBlock& block)
{
    std::sort(block.m_Entries.begin(), block.m_Entries.end(),
              [](const VarTabValueEntry& a, const VarTabValueEntry& b) { return a.m_Id < b.m_Id; });
}

} // namespace

template <typename T>
void AddSingleValues(std::optional<TypedBlock<T>>& block, const ParameterValueList<T>& pairs)
{
    CheckTypedPairs(pairs, EntriesOf(block));
    if (!block)
    {
        block.emplace();
    }
    AppendTyped(*block, pairs);
}

template <typename T>
void AddVectorValues(std::optional<TypedBlock<T>>& block, const ParameterValueList<std::vector<T>>& pairs)
{
    CheckTypedPairs(pairs, EntriesOf(block));
    if (!block)
    {
        block.emplace();
    }
    AppendTypedVectors(*block, pairs);
}

template <typename T>
void AddVectorValues(TypedBlockExtended<T>& block, const ParameterValueList<std::vector<T>>& pairs,
                     const SpectrumTypeKey& key)
{
    const std::array<uint8_t, 4> keyBytes = MakeKeyBytes(key);
    CheckTypedPairs(pairs, block.m_Entries.size());
    AppendTypedVectors(block, pairs);
    block.m_Header.m_Key = keyBytes;
}

template <class THeader, typename T>
void GetSingleValues(const TypedVarTabValueBlock_Generic<THeader, T>* block, ParameterValueList<T>& out)
{
    if (block == nullptr)
    {
        return;
    }
    out.clear();
    out.reserve(block->m_Entries.size());
    for (const auto& entry : block->m_Entries)
    {
        if (entry.m_ArrayFlag == 0 && entry.m_Values.size() == 1)
        {
            out.emplace_back(static_cast<int32_t>(entry.m_Id), entry.m_Values.front());
        }
    }
}

template <class THeader, typename T>
void GetVectorValues(const TypedVarTabValueBlock_Generic<THeader, T>* block,
                     ParameterValueList<std::vector<T>>& out)
{
    if (block == nullptr)
    {
        return;
    }
    out.clear();
    for (const auto& entry : block->m_Entries)
    {
        if (entry.m_ArrayFlag == 1)
        {
            out.emplace_back(static_cast<int32_t>(entry.m_Id), entry.m_Values);
        }
    }
}

#define KORU_QEL_TYPED_OPERATIONS(T)                                                                         \
    template void AddSingleValues(std::optional<TypedBlock<T>>&, const ParameterValueList<T>&);              \
    template void AddVectorValues(std::optional<TypedBlock<T>>&, const ParameterValueList<std::vector<T>>&); \
    template void AddVectorValues(TypedBlockExtended<T>&, const ParameterValueList<std::vector<T>>&,         \
                                  const SpectrumTypeKey&);                                                   \
    template void GetSingleValues(const TypedBlock<T>*, ParameterValueList<T>&);                             \
    template void GetSingleValues(const TypedBlockExtended<T>*, ParameterValueList<T>&);                     \
    template void GetVectorValues(const TypedBlock<T>*, ParameterValueList<std::vector<T>>&);                \
    template void GetVectorValues(const TypedBlockExtended<T>*, ParameterValueList<std::vector<T>>&);

KORU_QEL_TYPED_OPERATIONS(int)
KORU_QEL_TYPED_OPERATIONS(double)
KORU_QEL_TYPED_OPERATIONS(std::string)
#undef KORU_QEL_TYPED_OPERATIONS

void AddDefinedValues(std::optional<VarTabValueBlock>& block, const IntValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    if (!block)
    {
        block.emplace();
    }
    AppendDefined(*block, pairs);
}

void AddDefinedValues(std::optional<VarTabValueBlock>& block, const DoubleValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    if (!block)
    {
        block.emplace();
    }
    AppendDefined(*block, pairs);
}

void AddDefinedValues(std::optional<VarTabStringBlock>& block, const StringValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    if (!block)
    {
        block.emplace();
    }
    AppendDefinedTexts(*block, pairs);
}

void AddDefinedValues(VarTabValueBlockExtended& block, const IntValues& pairs, const SpectrumTypeKey& key)
{
    const std::array<uint8_t, 4> keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, block.m_Entries.size());
    AppendDefined(block, pairs);
    block.m_Header.m_Key = keyBytes;
}

void AddDefinedValues(VarTabValueBlockExtended& block, const DoubleValues& pairs, const SpectrumTypeKey& key)
{
    const std::array<uint8_t, 4> keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, block.m_Entries.size());
    AppendDefined(block, pairs);
    block.m_Header.m_Key = keyBytes;
}

void AddDefinedValues(VarTabStringBlockExtended& block, const StringValues& pairs, const SpectrumTypeKey& key)
{
    const std::array<uint8_t, 4> keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, block.m_Entries.size());
    AppendDefinedTexts(block, pairs);
    block.m_Header.m_Key = keyBytes;
}

template <class THeader>
void GetDefinedValues(VarTabValueBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      IntValues& out)
{
    if (block == nullptr)
    {
        return;
    }
    SortEntries(*block);
    if (types)
    {
        MatchDefinitions(*block, *types, VarDataType::Int32, out, IntFromBytes);
    }
}

template <class THeader>
void GetDefinedValues(VarTabValueBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      DoubleValues& out)
{
    if (block == nullptr)
    {
        return;
    }
    SortEntries(*block);
    if (types)
    {
        MatchDefinitions(*block, *types, VarDataType::Real64, out, DoubleFromBytes);
    }
}

template <class THeader>
void GetDefinedValues(VarTabStringBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      StringValues& out)
{
    if (block == nullptr || !types)
    {
        return;
    }
    out.clear();
    out.reserve(block->m_Entries.size());
    for (const auto& entry : block->m_Entries)
    {
        out.emplace_back(static_cast<int32_t>(entry.m_Id), entry.m_Text);
    }
}

template void GetDefinedValues(VarTabValueBlock*, const VarTabTypeListPtr&, IntValues&);
template void GetDefinedValues(VarTabValueBlockExtended*, const VarTabTypeListPtr&, IntValues&);
template void GetDefinedValues(VarTabValueBlock*, const VarTabTypeListPtr&, DoubleValues&);
template void GetDefinedValues(VarTabValueBlockExtended*, const VarTabTypeListPtr&, DoubleValues&);
template void GetDefinedValues(VarTabStringBlock*, const VarTabTypeListPtr&, StringValues&);
template void GetDefinedValues(VarTabStringBlockExtended*, const VarTabTypeListPtr&, StringValues&);

std::array<uint8_t, 4> MakeKeyBytes(const SpectrumTypeKey& key)
{
    auto fit = [](uint32_t field, const char* name)
    {
        if (field > 0xFF)
        {
            ThrowDoesNotFit(std::string("spectrum type key ") + name + " " + std::to_string(field) +
                            " does not fit its byte");
        }
        return static_cast<uint8_t>(field);
    };
    return {fit(key.PolarityCode, "polarity code"), fit(key.AcquisitionModeCode, "acquisition-mode code"),
            fit(key.KeyValue, "value"), fit(key.FurtherModeCode, "further-mode code")};
}

SpectrumTypeKey KeyFromBytes(const std::array<uint8_t, 4>& bytes)
{
    return SpectrumTypeKey(bytes[0], bytes[1], bytes[3], bytes[2]);
}

} // namespace KORU::OMRA::QEL
