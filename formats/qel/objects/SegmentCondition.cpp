/*
 * Keeps a segment's values in definition-typed tables and in tables typed by element, both as
 * single tables without a key and as lists of tables that each carry a spectrum type key. An index
 * for each keyed list maps keys to positions in it: adding looks for the equal key, while reading
 * takes the first entry whose key merges validly with the request. The getters of single values
 * prefer the definition-typed table and fall back to the typed one. Code that fills the lists
 * without the keyed adders must rebuild the indexes afterwards, as ReadBlock does.
 */
#include "formats/qel/objects/SegmentCondition.h"

#include <algorithm>

namespace KORU::OMRA::QEL
{

namespace
{

// Sorts entries by key and, for equal keys, by position, so the result is the same whatever order
// the entries came in. With equal keys at positions 4 and 1, the entry for 1 comes first and is
// the one a lookup meets first.
void SortIndex(CSegmentConditionImpl::KeyIndex& index)
{
    std::sort(index.begin(), index.end(),
              [](const auto& a, const auto& b)
              {
                  if (a.first < b.first)
                  {
                      return true;
                  }
                  if (b.first < a.first)
                  {
                      return false;
                  }
                  return a.second < b.second;
              });
}

// Makes the index anew from the keys the tables themselves carry. The tables stay where they are;
// only the index is sorted, so each stored position remains the table's place in the list.
template <class TBlock>
void RebuildIndex(const std::vector<TBlock>& blocks, CSegmentConditionImpl::KeyIndex& index)
{
    index.clear();
    index.reserve(blocks.size());
    for (size_t position = 0; position < blocks.size(); ++position)
    {
        SpectrumTypeKey key;
        ReadBlockTypeKey(&blocks[position], key);
        index.emplace_back(key, static_cast<uint32_t>(position));
    }
    SortIndex(index);
}

// Resets the tables in place and keeps the list's length, so positions held in an index still
// refer to existing tables.
template <class TBlock> void ResetAll(std::vector<TBlock>& blocks)
{
    for (TBlock& block : blocks)
    {
        ResetValueBlock(block);
    }
}

template <class TBlock> void ResetIfPresent(std::optional<TBlock>& block)
{
    if (block)
    {
        ResetValueBlock(*block);
    }
}

// The keyed single values: from the definition-typed table the key finds,
// else from the typed table findTyped finds (looked up only then); out is
// cleared when the key finds neither.
template <class TDefined, class FindTyped, class Out>
void GetKeyedSingleValues(TDefined* defined, FindTyped&& findTyped, const VarTabTypeListPtr& types, Out& out)
{
    // A definition-typed table that was found settles the choice, whatever it yields; values from
    // the two kinds of table are not mixed.
    if (defined)
    {
        GetDefinedValues(defined, types, out);
    }
    else if (const auto* typed = findTyped())
    {
        GetSingleValues(typed, out);
    }
    else
    {
        out.clear();
    }
}

} // namespace

// The definitions are only passed on to the getters of single values, which need them to read
// definition-typed tables. Reset keeps them.
CSegmentConditionImpl::CSegmentConditionImpl(VarTabTypeListPtr definitions)
    : m_pTypeList(std::move(definitions))
{
}

// Puts the head back to its initial state and resets the tables without removing them. The key
// indexes are left alone and still fit the lists, so a later keyed add with a known key refills
// the table it used before, and GetSpectrumTypeKeys goes on reporting the keys.
void CSegmentConditionImpl::Reset()
{
    m_Record.m_Head = BlockHead(SegmentConditionBlock::kType);
    m_Record.m_FirstSubBlockOffset = 0;
    m_Record.m_StartNumber = 0;
    m_Record.m_SegmentNumber = 0;
    ResetIfPresent(m_Record.m_ValueTable);
    ResetIfPresent(m_Record.m_StringTable);
    ResetIfPresent(m_Record.m_IntTable);
    ResetIfPresent(m_Record.m_DoubleTable);
    ResetIfPresent(m_Record.m_TextTable);
    ResetAll(m_Record.m_ValueTables);
    ResetAll(m_Record.m_StringTables);
    ResetAll(m_Record.m_IntTables);
    ResetAll(m_Record.m_DoubleTables);
    ResetAll(m_Record.m_TextTables);
}

// Runs add on the table with exactly this key, making the table first if there is none. Blocks are
// only appended, so the positions already in the index stay right; the third table, for example,
// gets position 2. The index passed in must be the one that belongs to the list.
template <class TBlock, class TAdd>
void CSegmentConditionImpl::AddKeyed(std::vector<TBlock>& blocks, KeyIndex& index, const SpectrumTypeKey& key,
                                     TAdd add)
{
    // Needs equality, unlike FindKeyed: a merely compatible key must get its own table, or its
    // values would end up under a different key.
    const auto found =
        std::find_if(index.begin(), index.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == index.end())
    {
        // Filled before it joins the list, so a refused add leaves no table.
        TBlock block;
        add(block);
        blocks.push_back(std::move(block));
        index.emplace_back(key, static_cast<uint32_t>(blocks.size() - 1));
    }
    else
    {
        add(blocks[found->second]);
    }
    // A new entry was appended at the end, but FindKeyed takes the first match and so depends on
    // the sorted order.
    SortIndex(index);
}

// Returns null when no key serves the request. The pointer goes into the vector, so a later keyed
// add to the same list, which may move the tables, makes it invalid.
template <class TBlock>
TBlock* CSegmentConditionImpl::FindKeyed(std::vector<TBlock>& blocks, const KeyIndex& index,
                                         const SpectrumTypeKey& key)
{
    // More specific keys come first in the index: the first whose merge
    // with the request is a valid key serves it.
    for (const auto& [entryKey, position] : index)
    {
        // The position test skips an entry that points past the end of the list and lets the
        // search go on to the next one.
        if (SpectrumTypeKey::Merge(entryKey, key).IsValid() && position < blocks.size())
        {
            return &blocks[position];
        }
    }
    return nullptr;
}

void CSegmentConditionImpl::AddStringVectorValues(const StringListValues& values)
{
    AddVectorValues(m_Record.m_TextTable, values);
}
void CSegmentConditionImpl::AddDoubleVectorValues(const DoubleListValues& values)
{
    AddVectorValues(m_Record.m_DoubleTable, values);
}
void CSegmentConditionImpl::AddIntVectorValues(const IntListValues& values)
{
    AddVectorValues(m_Record.m_IntTable, values);
}
void CSegmentConditionImpl::AddStringValues(const StringValues& values)
{
    AddDefinedValues(m_Record.m_StringTable, values);
}
// Doubles and integers share the one m_ValueTable; texts have a table of their own.
void CSegmentConditionImpl::AddDoubleValues(const DoubleValues& values)
{
    AddDefinedValues(m_Record.m_ValueTable, values);
}
void CSegmentConditionImpl::AddIntValues(const IntValues& values)
{
    AddDefinedValues(m_Record.m_ValueTable, values);
}

void CSegmentConditionImpl::AddKeyedStringVectorValues(const StringListValues& values,
                                                       const SpectrumTypeKey& key)
{
    // The key goes two ways: AddKeyed uses it to choose the table, and the lambda hands it on with
    // the values. The lambda may capture by reference because AddKeyed calls it before returning.
    AddKeyed(m_Record.m_TextTables, m_KeyIndexes[ListTypedTexts], key,
             [&](auto& block) { AddVectorValues(block, values, key); });
}
void CSegmentConditionImpl::AddKeyedDoubleVectorValues(const DoubleListValues& values,
                                                       const SpectrumTypeKey& key)
{
    AddKeyed(m_Record.m_DoubleTables, m_KeyIndexes[ListTypedDoubles], key,
             [&](auto& block) { AddVectorValues(block, values, key); });
}
void CSegmentConditionImpl::AddKeyedIntVectorValues(const IntListValues& values, const SpectrumTypeKey& key)
{
    AddKeyed(m_Record.m_IntTables, m_KeyIndexes[ListTypedInts], key,
             [&](auto& block) { AddVectorValues(block, values, key); });
}
void CSegmentConditionImpl::AddKeyedStringValues(const StringValues& values, const SpectrumTypeKey& key)
{
    AddKeyed(m_Record.m_StringTables, m_KeyIndexes[ListDefinedTexts], key,
             [&](auto& block) { AddDefinedValues(block, values, key); });
}
// Shares its list and index with AddKeyedIntValues, so doubles and integers added under one key go
// into the same table.
void CSegmentConditionImpl::AddKeyedDoubleValues(const DoubleValues& values, const SpectrumTypeKey& key)
{
    AddKeyed(m_Record.m_ValueTables, m_KeyIndexes[ListDefinedValues], key,
             [&](auto& block) { AddDefinedValues(block, values, key); });
}
void CSegmentConditionImpl::AddKeyedIntValues(const IntValues& values, const SpectrumTypeKey& key)
{
    AddKeyed(m_Record.m_ValueTables, m_KeyIndexes[ListDefinedValues], key,
             [&](auto& block) { AddDefinedValues(block, values, key); });
}

void CSegmentConditionImpl::Accept(CVisitor& visitor)
{
    visitor.VisitSegmentCondition(*this);
}

// The getters of value lists look in the typed tables only; there is no fall-back to the
// definition-typed ones. When no key serves the request, the null from FindKeyed is passed on.
void CSegmentConditionImpl::GetKeyedStringVectorValues(StringListValues& out, const SpectrumTypeKey& key)
{
    GetVectorValues(FindKeyed(m_Record.m_TextTables, m_KeyIndexes[ListTypedTexts], key), out);
}
void CSegmentConditionImpl::GetKeyedDoubleVectorValues(DoubleListValues& out, const SpectrumTypeKey& key)
{
    GetVectorValues(FindKeyed(m_Record.m_DoubleTables, m_KeyIndexes[ListTypedDoubles], key), out);
}
void CSegmentConditionImpl::GetKeyedIntVectorValues(IntListValues& out, const SpectrumTypeKey& key)
{
    GetVectorValues(FindKeyed(m_Record.m_IntTables, m_KeyIndexes[ListTypedInts], key), out);
}

// The text table is searched with the same key only if the string tables have no match, which is
// why the second lookup is wrapped in a lambda.
void CSegmentConditionImpl::GetKeyedStringValues(StringValues& out, const SpectrumTypeKey& key)
{
    GetKeyedSingleValues(
        FindKeyed(m_Record.m_StringTables, m_KeyIndexes[ListDefinedTexts], key),
        [&] { return FindKeyed(m_Record.m_TextTables, m_KeyIndexes[ListTypedTexts], key); }, m_pTypeList,
        out);
}

void CSegmentConditionImpl::GetKeyedDoubleValues(DoubleValues& out, const SpectrumTypeKey& key)
{
    GetKeyedSingleValues(
        FindKeyed(m_Record.m_ValueTables, m_KeyIndexes[ListDefinedValues], key),
        [&] { return FindKeyed(m_Record.m_DoubleTables, m_KeyIndexes[ListTypedDoubles], key); }, m_pTypeList,
        out);
}

// Begins with the same tables as GetKeyedDoubleValues; the two differ in the typed list they fall
// back to.
void CSegmentConditionImpl::GetKeyedIntValues(IntValues& out, const SpectrumTypeKey& key)
{
    GetKeyedSingleValues(
        FindKeyed(m_Record.m_ValueTables, m_KeyIndexes[ListDefinedValues], key),
        [&] { return FindKeyed(m_Record.m_IntTables, m_KeyIndexes[ListTypedInts], key); }, m_pTypeList, out);
}

void CSegmentConditionImpl::GetStringVectorValues(StringListValues& out)
{
    GetVectorValues(BlockOf(m_Record.m_TextTable), out);
}
void CSegmentConditionImpl::GetDoubleVectorValues(DoubleListValues& out)
{
    GetVectorValues(BlockOf(m_Record.m_DoubleTable), out);
}
void CSegmentConditionImpl::GetIntVectorValues(IntListValues& out)
{
    GetVectorValues(BlockOf(m_Record.m_IntTable), out);
}

// The getters without a key use the single tables alone and do not look into the keyed lists.
void CSegmentConditionImpl::GetStringValues(StringValues& out)
{
    GetDefinedOrSingleValues(m_Record.m_StringTable, m_Record.m_TextTable, m_pTypeList, out);
}

void CSegmentConditionImpl::GetDoubleValues(DoubleValues& out)
{
    GetDefinedOrSingleValues(m_Record.m_ValueTable, m_Record.m_DoubleTable, m_pTypeList, out);
}

void CSegmentConditionImpl::GetIntValues(IntValues& out)
{
    GetDefinedOrSingleValues(m_Record.m_ValueTable, m_Record.m_IntTable, m_pTypeList, out);
}

void CSegmentConditionImpl::GetSpectrumTypeKeys(std::vector<SpectrumTypeKey>& out)
{
    out.clear();
    const size_t defined = m_KeyIndexes[ListDefinedValues].size() + m_KeyIndexes[ListDefinedTexts].size();
    const size_t typed = m_KeyIndexes[ListTypedInts].size() + m_KeyIndexes[ListTypedDoubles].size() +
                         m_KeyIndexes[ListTypedTexts].size();
    // A first estimate, not a limit: a key often stands in several lists. With 3 definition-typed
    // and 4 typed entries it reserves 4, while up to 7 keys are appended before duplicates go, and
    // the vector grows if needed.
    out.reserve(std::max(defined, typed));
    for (const KeyIndex& index : m_KeyIndexes)
    {
        for (const auto& entry : index)
        {
            out.push_back(entry.first);
        }
    }
    if (out.size() >= 2)
    {
        // Sorting has to come first, because unique removes only equal neighbours.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

// Each list must be paired with the same index slot as in the keyed adders and getters; a mismatch
// would make lookups return tables for the wrong key.
void CSegmentConditionImpl::RebuildKeyIndex()
{
    RebuildIndex(m_Record.m_ValueTables, m_KeyIndexes[ListDefinedValues]);
    RebuildIndex(m_Record.m_StringTables, m_KeyIndexes[ListDefinedTexts]);
    RebuildIndex(m_Record.m_IntTables, m_KeyIndexes[ListTypedInts]);
    RebuildIndex(m_Record.m_DoubleTables, m_KeyIndexes[ListTypedDoubles]);
    RebuildIndex(m_Record.m_TextTables, m_KeyIndexes[ListTypedTexts]);
}

void CSegmentConditionImpl::ReadBlock(CBlockReader& in)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
    // Has to follow the read and stay under the same lock: until then the indexes describe the
    // tables held before it.
    RebuildKeyIndex();
}

} // namespace KORU::OMRA::QEL
