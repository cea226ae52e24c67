// The parameter value blocks that the QEL condition objects embed in their
// own blocks, and the free operations through which the conditions add
// values to them and read values back.
//
// Two families exist: typed value blocks, whose entries carry their own
// value type (single values and vectors of int, double or text), and
// definition-typed blocks, whose numeric entries carry only a parameter
// identifier and eight raw value bytes and get their type from the
// analysis' parameter definitions (the definition type list). Each family
// has a plain header and an extended header that also carries a spectrum
// type key, so that one condition can hold one block per spectrum type.
//
// The blocks are held as they are stored, field for field; the sizes,
// offsets and counts are filled when a block is written. Values are refused
// when they are added if a field of the stored form could not hold them:
// parameter identifiers above 0xFFFE, entries of 65536 bytes or more, more
// than 65535 entries in one block, and key fields that do not fit their
// byte (the wildcard 254 and the invalid marker 255 of the coded fields do).
#pragma once

#include "dataaccess/SpectrumTypeKey.h"
#include "dataaccess/read/ParameterValues.h"
#include "formats/qel/QELBlockHead.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

// Value types of stored parameter values.
enum _VAR_DATA_TYPE : uint8_t
{
    VAR_DATA_TYPE_INT32 = 5,
    VAR_DATA_TYPE_REAL64 = 10,
    VAR_DATA_TYPE_STRING = 11,
    VAR_DATA_TYPE_NONE = 255
};

// The analysis' (parameter identifier, value type) pairs in ascending
// identifier order, shared read-only by the meta information and every
// segment and spectrum condition.
using VarTabTypeList = std::vector<std::pair<uint16_t, _VAR_DATA_TYPE>>;
using VarTabTypeListPtr = std::shared_ptr<const VarTabTypeList>;

// Fields that every value-block header holds after the block head. The value
// type byte is used by the typed blocks only (0 in the others).
struct VarTabHeaderFields
{
    BlockHead m_Head;
    // Offset of the first entry from the start of the block.
    uint32_t m_EntryOffset = 0;
    uint16_t m_EntryCount = 0;
    uint8_t m_ValueType = 0;
    uint8_t m_Reserved = 0;
};

// The four key bytes of an extended header, in stored order: the low bytes
// of the polarity code, the acquisition-mode code, the key value and the
// further-mode code (the value comes before the third code).
struct VarTabKeyBytes
{
    std::array<uint8_t, 4> m_Key{};
};

struct _TYPED_VAR_TAB_HEADER : VarTabHeaderFields
{
    static constexpr uint32_t kSize = 16;
    static constexpr bool kExtended = false;
};
struct _TYPED_VAR_TAB_HEADER_EXTENDED : VarTabHeaderFields, VarTabKeyBytes
{
    static constexpr uint32_t kSize = 20;
    static constexpr bool kExtended = true;
};
struct _VAR_TAB_HEADER : VarTabHeaderFields
{
    static constexpr uint32_t kSize = 16;
    static constexpr bool kExtended = false;
};
struct _VAR_TAB_HEADER_EXTENDED : VarTabHeaderFields, VarTabKeyBytes
{
    static constexpr uint32_t kSize = 20;
    static constexpr bool kExtended = true;
};
struct _STRING_TAB_HEADER : VarTabHeaderFields
{
    static constexpr uint32_t kSize = 16;
    static constexpr bool kExtended = false;
};
struct _STRING_TAB_HEADER_EXTENDED : VarTabHeaderFields, VarTabKeyBytes
{
    static constexpr uint32_t kSize = 20;
    static constexpr bool kExtended = true;
};

// One entry of a typed block.
template <typename T> struct TypedVarTabEntry
{
    // Filled when the entry is written.
    uint16_t m_EntrySize = 0;
    uint16_t m_ParameterId = 0;
    // Filled when the entry is written.
    uint16_t m_ValueCount = 0;
    // 0 single value, 1 vector of values.
    uint8_t m_ArrayFlag = 0;
    uint8_t m_Reserved = 0;
    std::vector<T> m_Values;
};

// One numeric entry of a definition-typed block: a 32-bit integer occupies
// the first four value bytes (the others 0), a double all eight.
struct VarTabValueEntry
{
    static constexpr uint32_t kSize = 10;

    uint16_t m_ParameterId = 0;
    std::array<uint8_t, 8> m_Value{};
};

// One entry of a definition-typed text block.
struct VarTabStringEntry
{
    // Filled with the entry size when the entry is written.
    uint16_t m_Reserved = 0;
    uint16_t m_ParameterId = 0;
    std::string m_Text;
};

namespace DETAIL
{
template <class THeader, typename T> struct TypedBlockType;
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER, int>
{
    static constexpr uint16_t value = ResourceType::TypedIntTable;
};
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER, double>
{
    static constexpr uint16_t value = ResourceType::TypedDoubleTable;
};
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER, std::string>
{
    static constexpr uint16_t value = ResourceType::TypedStringTable;
};
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER_EXTENDED, int>
{
    static constexpr uint16_t value = ResourceType::TypedIntTableExtended;
};
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER_EXTENDED, double>
{
    static constexpr uint16_t value = ResourceType::TypedDoubleTableExtended;
};
template <> struct TypedBlockType<_TYPED_VAR_TAB_HEADER_EXTENDED, std::string>
{
    static constexpr uint16_t value = ResourceType::TypedStringTableExtended;
};

template <typename T> struct TypedValueType;
template <> struct TypedValueType<int>
{
    static constexpr _VAR_DATA_TYPE value = VAR_DATA_TYPE_INT32;
};
template <> struct TypedValueType<double>
{
    static constexpr _VAR_DATA_TYPE value = VAR_DATA_TYPE_REAL64;
};
template <> struct TypedValueType<std::string>
{
    static constexpr _VAR_DATA_TYPE value = VAR_DATA_TYPE_STRING;
};
} // namespace DETAIL

// A typed value block: type 17, 18, 19 (plain) or 33, 34, 35 (extended).
template <class THeader, typename T> struct TypedVarTabValueBlock_Generic
{
    using Header = THeader;
    using Value = T;
    using Entry = TypedVarTabEntry<T>;
    static constexpr uint16_t kType = DETAIL::TypedBlockType<THeader, T>::value;
    static constexpr _VAR_DATA_TYPE kValueType = DETAIL::TypedValueType<T>::value;

    TypedVarTabValueBlock_Generic() { m_Header.m_Head = BlockHead(kType); }
    // Head rewritten, the header fields after it and the key 0, no entries.
    void Reset()
    {
        m_Header = THeader{};
        m_Header.m_Head = BlockHead(kType);
        m_Entries.clear();
    }

    THeader m_Header;
    std::vector<Entry> m_Entries;
};

// A definition-typed numeric block: type 1 (plain) or 13 (extended).
template <class THeader> struct VarTabValueBlock_Generic
{
    using Header = THeader;
    using Entry = VarTabValueEntry;
    static constexpr uint16_t kType =
        THeader::kExtended ? ResourceType::ValueTableExtended : ResourceType::ValueTable;

    VarTabValueBlock_Generic() { m_Header.m_Head = BlockHead(kType); }
    void Reset()
    {
        m_Header = THeader{};
        m_Header.m_Head = BlockHead(kType);
        m_Entries.clear();
    }

    THeader m_Header;
    std::vector<Entry> m_Entries;
};

// A definition-typed text block: type 2 (plain) or 14 (extended).
template <class THeader> struct VarTabStringBlock_Generic
{
    using Header = THeader;
    using Entry = VarTabStringEntry;
    static constexpr uint16_t kType =
        THeader::kExtended ? ResourceType::StringTableExtended : ResourceType::StringTable;

    VarTabStringBlock_Generic() { m_Header.m_Head = BlockHead(kType); }
    void Reset()
    {
        m_Header = THeader{};
        m_Header.m_Head = BlockHead(kType);
        m_Entries.clear();
    }

    THeader m_Header;
    std::vector<Entry> m_Entries;
};

template <typename T> using TypedBlock = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, T>;
template <typename T>
using TypedBlockExtended = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, T>;
using ValueBlock = VarTabValueBlock_Generic<_VAR_TAB_HEADER>;
using ValueBlockExtended = VarTabValueBlock_Generic<_VAR_TAB_HEADER_EXTENDED>;
using StringBlock = VarTabStringBlock_Generic<_STRING_TAB_HEADER>;
using StringBlockExtended = VarTabStringBlock_Generic<_STRING_TAB_HEADER_EXTENDED>;

template <typename T> using TypedBlockPtr = std::shared_ptr<TypedBlock<T>>;
template <typename T> using TypedBlockExtendedPtr = std::shared_ptr<TypedBlockExtended<T>>;
using ValueBlockPtr = std::shared_ptr<ValueBlock>;
using ValueBlockExtendedPtr = std::shared_ptr<ValueBlockExtended>;
using StringBlockPtr = std::shared_ptr<StringBlock>;
using StringBlockExtendedPtr = std::shared_ptr<StringBlockExtended>;

// Bytes a typed entry takes when written: 8 + the values (texts with their
// zero byte each).
template <typename T> uint64_t StoredEntrySize(const TypedVarTabEntry<T>& entry);
// Bytes a text entry takes when written: 8 + the text and its zero byte (8
// for an empty text).
uint64_t StoredEntrySize(const VarTabStringEntry& entry);

// ---------------------------------------------------------------------------
// Typed blocks (T = int, double or std::string)
// ---------------------------------------------------------------------------

// Creates the plain block when the pointer is empty and appends one entry
// per pair (array flag 0, one value). Repeated identifiers are kept.
template <typename T> void AddSingleValues(TypedBlockPtr<T>& block, const ParameterValueList<T>& pairs);
// The same with array flag 1 and a copy of each vector (an empty vector
// gives an entry without values).
template <typename T>
void AddVectorValues(TypedBlockPtr<T>& block, const ParameterValueList<std::vector<T>>& pairs);
// Keyed form: creates an extended block when empty, appends as above and
// writes the key into the header (also when the block existed).
template <typename T>
void AddVectorValues(TypedBlockExtendedPtr<T>& block, const ParameterValueList<std::vector<T>>& pairs,
                     const SpectrumTypeKey& key);

// With a block: out is cleared and receives (identifier, value) of every
// entry with array flag 0 and exactly one value. Without one out is left.
template <class THeader, typename T>
void GetSingleValues(const std::shared_ptr<TypedVarTabValueBlock_Generic<THeader, T>>& block,
                     ParameterValueList<T>& out);
// With a block: out is cleared and receives (identifier, values) of every
// entry with array flag 1. Without one out is left.
template <class THeader, typename T>
void GetVectorValues(const std::shared_ptr<TypedVarTabValueBlock_Generic<THeader, T>>& block,
                     ParameterValueList<std::vector<T>>& out);

// ---------------------------------------------------------------------------
// Definition-typed blocks
// ---------------------------------------------------------------------------

void AddDefinedValues(ValueBlockPtr& block, const IntValues& pairs);
void AddDefinedValues(ValueBlockPtr& block, const DoubleValues& pairs);
void AddDefinedValues(StringBlockPtr& block, const StringValues& pairs);
void AddDefinedValues(ValueBlockExtendedPtr& block, const IntValues& pairs, const SpectrumTypeKey& key);
void AddDefinedValues(ValueBlockExtendedPtr& block, const DoubleValues& pairs, const SpectrumTypeKey& key);
void AddDefinedValues(StringBlockExtendedPtr& block, const StringValues& pairs, const SpectrumTypeKey& key);

// Numeric getters: sort the block's entries in place by identifier, then,
// when block and type list exist, clear out and append (identifier, value)
// for every entry whose identifier a definition of the requested type
// (5 for int, 10 for double) carries. Without block or list out is left.
template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabValueBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, IntValues& out);
template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabValueBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, DoubleValues& out);
// Text getter: when block and type list exist, out is cleared and receives
// every entry in stored order, unmatched.
template <class THeader>
void GetDefinedValues(const std::shared_ptr<VarTabStringBlock_Generic<THeader>>& block,
                      const VarTabTypeListPtr& types, StringValues& out);

// ---------------------------------------------------------------------------
// Keys of extended blocks
// ---------------------------------------------------------------------------

// With a block: the key's four fields from the header's key bytes, each
// widened to 32 bits. Without one the key is left.
template <class TBlock> void ReadBlockTypeKey(const std::shared_ptr<TBlock>& block, SpectrumTypeKey& key);
// The stored key bytes of a key; refuses a field that does not fit a byte.
VarTabKeyBytes MakeKeyBytes(const SpectrumTypeKey& key);
SpectrumTypeKey KeyFromBytes(const VarTabKeyBytes& bytes);

} // namespace KORU::OMRA::QEL

template <class TBlock>
void KORU::OMRA::QEL::ReadBlockTypeKey(const std::shared_ptr<TBlock>& block, SpectrumTypeKey& key)
{
    static_assert(TBlock::Header::kExtended, "only extended headers carry a key");
    if (block)
    {
        key = KeyFromBytes(block->m_Header);
    }
}
