// The operations through which the QEL condition objects add parameter
// values to their value tables and read values back. The tables themselves
// are the variable-table blocks of the QEL block layouts (VarTabBlocks.h),
// held by the condition objects exactly as they are stored.
//
// Two families of tables exist: typed tables, whose entries carry their own
// value type (single values and vectors of int, double or text), and
// definition-typed tables, whose numeric entries carry only a parameter
// identifier and eight raw value bytes and get their type from the
// analysis' parameter definitions (the definition type list). Each family
// has a plain header and an extended header that also carries a spectrum
// type key, so that one condition can hold one table per spectrum type.
//
// A condition holds each plain table in an optional that stays empty until
// the first value of its kind is added (or the reader loads one). Values
// are refused when they are added if a field of the stored form could not
// hold them: parameter identifiers above 0xFFFE, entries of 65536 bytes or
// more, more than 65535 entries in one table, texts with a zero byte, and
// key fields that do not fit their byte (the wildcard 254 and the invalid
// marker 255 of the coded fields do). A refused list changes nothing.
#pragma once

#include "dataaccess/SpectrumTypeKey.h"
#include "dataaccess/read/ParameterValues.h"
#include "formats/qel/VarTabBlocks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

// Value type of a stored parameter (VarDataType: 5 int, 10 double, 11 text,
// 255 none).
using _VAR_DATA_TYPE = uint8_t;

// The analysis' (parameter identifier, value type) pairs in ascending
// identifier order, shared read-only by the meta information and every
// segment and spectrum condition.
using VarTabTypeList = std::vector<std::pair<uint16_t, _VAR_DATA_TYPE>>;
using VarTabTypeListPtr = std::shared_ptr<const VarTabTypeList>;

template <typename T> using TypedBlock = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, T>;
template <typename T>
using TypedBlockExtended = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, T>;

// The table in an optional, or null when it is empty.
template <class TBlock> TBlock* BlockOf(std::optional<TBlock>& block)
{
    return block ? &*block : nullptr;
}

// Head rewritten (size 0, the table's own type, version), the header fields
// after it and the key 0, no entries; the table itself stays.
template <class TBlock> void ResetValueBlock(TBlock& block)
{
    block.m_Header = VarTabHead{};
    block.m_Header.m_Head = BlockHead(TBlock::kType);
    block.m_Entries.clear();
}

// ---------------------------------------------------------------------------
// Typed tables (T = int, double or std::string)
// ---------------------------------------------------------------------------

// Creates the plain table when empty and appends one entry per pair (array
// flag 0, one value). Repeated identifiers are kept.
template <typename T>
void AddSingleValues(std::optional<TypedBlock<T>>& block, const ParameterValueList<T>& pairs);
// The same with array flag 1 and a copy of each vector (an empty vector
// gives an entry without values).
template <typename T>
void AddVectorValues(std::optional<TypedBlock<T>>& block, const ParameterValueList<std::vector<T>>& pairs);
// Keyed form on an extended table: appends as above, then writes the key
// into the header.
template <typename T>
void AddVectorValues(TypedBlockExtended<T>& block, const ParameterValueList<std::vector<T>>& pairs,
                     const SpectrumTypeKey& key);

// With a table: out is cleared and receives (identifier, value) of every
// entry with array flag 0 and exactly one value. Without one (null) out is
// left as it was.
template <class THeader, typename T>
void GetSingleValues(const TypedVarTabValueBlock_Generic<THeader, T>* block, ParameterValueList<T>& out);
// With a table: out is cleared and receives (identifier, values) of every
// entry with array flag 1. Without one out is left.
template <class THeader, typename T>
void GetVectorValues(const TypedVarTabValueBlock_Generic<THeader, T>* block,
                     ParameterValueList<std::vector<T>>& out);

// ---------------------------------------------------------------------------
// Definition-typed tables
// ---------------------------------------------------------------------------

void AddDefinedValues(std::optional<VarTabValueBlock>& block, const IntValues& pairs);
void AddDefinedValues(std::optional<VarTabValueBlock>& block, const DoubleValues& pairs);
void AddDefinedValues(std::optional<VarTabStringBlock>& block, const StringValues& pairs);
void AddDefinedValues(VarTabValueBlockExtended& block, const IntValues& pairs, const SpectrumTypeKey& key);
void AddDefinedValues(VarTabValueBlockExtended& block, const DoubleValues& pairs, const SpectrumTypeKey& key);
void AddDefinedValues(VarTabStringBlockExtended& block, const StringValues& pairs,
                      const SpectrumTypeKey& key);

// Numeric getters: sort the table's entries in place by identifier, then,
// when table and type list exist, clear out and append (identifier, value)
// for every entry that a definition of the requested type (5 for int, 10
// for double) carries. Without table or list out is left as it was.
template <class THeader>
void GetDefinedValues(VarTabValueBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      IntValues& out);
template <class THeader>
void GetDefinedValues(VarTabValueBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      DoubleValues& out);
// Text getter: when table and type list exist, out is cleared and receives
// every entry in stored order, unmatched.
template <class THeader>
void GetDefinedValues(VarTabStringBlock_Generic<THeader>* block, const VarTabTypeListPtr& types,
                      StringValues& out);

// The single values of a condition: from its definition-typed table when it
// has one, else from its typed table (out left as it was without either).
template <class TDefined, class TTyped, class Out>
void GetDefinedOrSingleValues(std::optional<TDefined>& defined, std::optional<TTyped>& typed,
                              const VarTabTypeListPtr& types, Out& out)
{
    if (defined)
    {
        GetDefinedValues(BlockOf(defined), types, out);
    }
    else
    {
        GetSingleValues(BlockOf(typed), out);
    }
}

// ---------------------------------------------------------------------------
// Keys of extended tables
// ---------------------------------------------------------------------------

// The stored key bytes (polarity, acquisition mode, value, further mode:
// the value stands before the third code); refuses a field that does not
// fit its byte.
std::array<uint8_t, 4> MakeKeyBytes(const SpectrumTypeKey& key);
// The key of stored key bytes, each field widened to 32 bits.
SpectrumTypeKey KeyFromBytes(const std::array<uint8_t, 4>& bytes);

// With a table: the key's four fields from its header. Without one (null)
// the key is left.
template <class TBlock> void ReadBlockTypeKey(const TBlock* block, SpectrumTypeKey& key)
{
    static_assert(TBlock::kHeadSize == 20, "only extended headers carry a key");
    if (block != nullptr)
    {
        key = KeyFromBytes(block->m_Header.m_Key);
    }
}

} // namespace KORU::OMRA::QEL
