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

void CheckEntryCount(size_t present, size_t added)
{
    CheckU16Field(static_cast<uint64_t>(present) + added, "number of value entries");
}

// Every pair is checked before the block changes, so a refused list leaves
// the block (or its absence) as it was.
template <typename V> void CheckTypedPairs(const ParameterValueList<V>& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& [key, value] : pairs)
    {
        CheckParameterId(key);
        if constexpr (std::is_same_v<V, int> || std::is_same_v<V, double> || std::is_same_v<V, std::string>)
        {
            CheckValue(value);
            CheckU16Field(8 + StoredValueSize(value), "value entry size");
        }
        else
        {
            CheckU16Field(8 + StoredValuesSize(value), "value entry size");
        }
    }
}

template <class TBlock> size_t EntriesOf(const std::shared_ptr<TBlock>& block)
{
    return block ? block->m_Entries.size() : 0;
}

template <class TBlock> void EnsureBlock(std::shared_ptr<TBlock>& block)
{
    if (!block)
    {
        block = std::make_shared<TBlock>();
    }
}

template <class TBlock, typename T> void AppendTyped(TBlock& block, const ParameterValueList<T>& pairs)
{
    block.m_Entries.reserve(block.m_Entries.size() + pairs.size());
    for (const auto& [key, value] : pairs)
    {
        auto& entry = block.m_Entries.emplace_back();
        entry.m_ParameterId = static_cast<uint16_t>(key);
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
        entry.m_ParameterId = static_cast<uint16_t>(key);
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
        entry.m_ParameterId = static_cast<uint16_t>(pairs[i].first);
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
        entry.m_ParameterId = static_cast<uint16_t>(pairs[i].first);
        entry.m_Text = pairs[i].second;
    }
}

void CheckDefinedPairs(const IntValues& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& pair : pairs)
    {
        CheckParameterId(pair.first);
    }
}

void CheckDefinedPairs(const DoubleValues& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& pair : pairs)
    {
        CheckParameterId(pair.first);
    }
}

void CheckDefinedPairs(const StringValues& pairs, size_t present)
{
    CheckEntryCount(present, pairs.size());
    for (const auto& [key, text] : pairs)
    {
        CheckParameterId(key);
        CheckStoredText(text, "parameter text");
        VarTabStringEntry probe;
        probe.m_Text = text;
        CheckU16Field(StoredEntrySize(probe), "text entry size");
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
        if (entry->m_ParameterId == definition->first)
        {
            if (definition->second == wanted)
            {
                out.emplace_back(static_cast<int32_t>(entry->m_ParameterId), convert(entry->m_Value));
            }
            ++entry;
            ++definition;
        }
        else if (entry->m_ParameterId < definition->first)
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
              [](const VarTabValueEntry& a, const VarTabValueEntry& b)
              { return a.m_ParameterId < b.m_ParameterId; });
}

} // namespace

template <typename T> uint64_t StoredEntrySize(const TypedVarTabEntry<T>& entry)
{
    uint64_t size = 8;
    for (const T& value : entry.m_Values)
    {
        size += StoredValueSize(value);
    }
    return size;
}

template uint64_t StoredEntrySize(const TypedVarTabEntry<int>&);
template uint64_t StoredEntrySize(const TypedVarTabEntry<double>&);
template uint64_t StoredEntrySize(const TypedVarTabEntry<std::string>&);

uint64_t StoredEntrySize(const VarTabStringEntry& entry)
{
    return 8 + (entry.m_Text.empty() ? 0 : entry.m_Text.size() + 1);
}

template <typename T> void AddSingleValues(TypedBlockPtr<T>& block, const ParameterValueList<T>& pairs)
{
    CheckTypedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendTyped(*block, pairs);
}

template <typename T>
void AddVectorValues(TypedBlockPtr<T>& block, const ParameterValueList<std::vector<T>>& pairs)
{
    CheckTypedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendTypedVectors(*block, pairs);
}

template <typename T>
void AddVectorValues(TypedBlockExtendedPtr<T>& block, const ParameterValueList<std::vector<T>>& pairs,
                     const SpectrumTypeKey& key)
{
    const VarTabKeyBytes keyBytes = MakeKeyBytes(key);
    CheckTypedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendTypedVectors(*block, pairs);
    block->m_Header.m_Key = keyBytes.m_Key;
}

template <class THeader, typename T>
void GetSingleValues(const std::shared_ptr<TypedVarTabValueBlock_Generic<THeader, T>>& block,
                     ParameterValueList<T>& out)
{
    if (!block)
    {
        return;
    }
    out.clear();
    out.reserve(block->m_Entries.size());
    for (const auto& entry : block->m_Entries)
    {
        if (entry.m_ArrayFlag == 0 && entry.m_Values.size() == 1)
        {
            out.emplace_back(static_cast<int32_t>(entry.m_ParameterId), entry.m_Values.front());
        }
    }
}

template <class THeader, typename T>
void GetVectorValues(const std::shared_ptr<TypedVarTabValueBlock_Generic<THeader, T>>& block,
                     ParameterValueList<std::vector<T>>& out)
{
    if (!block)
    {
        return;
    }
    out.clear();
    for (const auto& entry : block->m_Entries)
    {
        if (entry.m_ArrayFlag == 1)
        {
            out.emplace_back(static_cast<int32_t>(entry.m_ParameterId), entry.m_Values);
        }
    }
}

#define KORU_QEL_TYPED_OPERATIONS(T)                                                                         \
    template void AddSingleValues(TypedBlockPtr<T>&, const ParameterValueList<T>&);                          \
    template void AddVectorValues(TypedBlockPtr<T>&, const ParameterValueList<std::vector<T>>&);             \
    template void AddVectorValues(TypedBlockExtendedPtr<T>&, const ParameterValueList<std::vector<T>>&,      \
                                  const SpectrumTypeKey&);                                                   \
    template void GetSingleValues(const std::shared_ptr<TypedBlock<T>>&, ParameterValueList<T>&);            \
    template void GetSingleValues(const std::shared_ptr<TypedBlockExtended<T>>&, ParameterValueList<T>&);    \
    template void GetVectorValues(const std::shared_ptr<TypedBlock<T>>&,                                     \
                                  ParameterValueList<std::vector<T>>&);                                      \
    template void GetVectorValues(const std::shared_ptr<TypedBlockExtended<T>>&,                             \
                                  ParameterValueList<std::vector<T>>&);

KORU_QEL_TYPED_OPERATIONS(int)
KORU_QEL_TYPED_OPERATIONS(double)
KORU_QEL_TYPED_OPERATIONS(std::string)
#undef KORU_QEL_TYPED_OPERATIONS

void AddDefinedValues(ValueBlockPtr& block, const IntValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefined(*block, pairs);
}

void AddDefinedValues(ValueBlockPtr& block, const DoubleValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefined(*block, pairs);
}

void AddDefinedValues(StringBlockPtr& block, const StringValues& pairs)
{
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefinedTexts(*block, pairs);
}

void AddDefinedValues(ValueBlockExtendedPtr& block, const IntValues& pairs, const SpectrumTypeKey& key)
{
    const VarTabKeyBytes keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefined(*block, pairs);
    block->m_Header.m_Key = keyBytes.m_Key;
}

void AddDefinedValues(ValueBlockExtendedPtr& block, const DoubleValues& pairs, const SpectrumTypeKey& key)
{
    const VarTabKeyBytes keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefined(*block, pairs);
    block->m_Header.m_Key = keyBytes.m_Key;
}

void AddDefinedValues(StringBlockExtendedPtr& block, const StringValues& pairs, const SpectrumTypeKey& key)
{
    const VarTabKeyBytes keyBytes = MakeKeyBytes(key);
    CheckDefinedPairs(pairs, EntriesOf(block));
    EnsureBlock(block);
    AppendDefinedTexts(*block, pairs);
    block->m_Header.m_Key = keyBytes.m_Key;
}

template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabValueBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, IntValues& out)
{
    if (!block)
    {
        return;
    }
    SortEntries(*block);
    if (types)
    {
        MatchDefinitions(*block, *types, VAR_DATA_TYPE_INT32, out, IntFromBytes);
    }
}

template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabValueBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, DoubleValues& out)
{
    if (!block)
    {
        return;
    }
    SortEntries(*block);
    if (types)
    {
        MatchDefinitions(*block, *types, VAR_DATA_TYPE_REAL64, out, DoubleFromBytes);
    }
}

template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabStringBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, StringValues& out)
{
    if (!block || !types)
    {
        return;
    }
    out.clear();
    out.reserve(block->m_Entries.size());
    for (const auto& entry : block->m_Entries)
    {
        out.emplace_back(static_cast<int32_t>(entry.m_ParameterId), entry.m_Text);
    }
}

template void GetDefinedValues(const ValueBlockPtr&, const VarTabTypeListPtr&, IntValues&);
template void GetDefinedValues(const ValueBlockExtendedPtr&, const VarTabTypeListPtr&, IntValues&);
template void GetDefinedValues(const ValueBlockPtr&, const VarTabTypeListPtr&, DoubleValues&);
template void GetDefinedValues(const ValueBlockExtendedPtr&, const VarTabTypeListPtr&, DoubleValues&);
template void GetDefinedValues(const StringBlockPtr&, const VarTabTypeListPtr&, StringValues&);
template void GetDefinedValues(const StringBlockExtendedPtr&, const VarTabTypeListPtr&, StringValues&);

VarTabKeyBytes MakeKeyBytes(const SpectrumTypeKey& key)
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
    VarTabKeyBytes bytes;
    bytes.m_Key[0] = fit(key.PolarityCode, "polarity code");
    bytes.m_Key[1] = fit(key.AcquisitionModeCode, "acquisition-mode code");
    bytes.m_Key[2] = fit(key.KeyValue, "value");
    bytes.m_Key[3] = fit(key.FurtherModeCode, "further-mode code");
    return bytes;
}

SpectrumTypeKey KeyFromBytes(const VarTabKeyBytes& bytes)
{
    return SpectrumTypeKey(bytes.m_Key[0], bytes.m_Key[1], bytes.m_Key[3], bytes.m_Key[2]);
}

} // namespace KORU::OMRA::QEL
