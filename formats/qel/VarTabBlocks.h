// The sub-blocks of the QEL condition and meta-information blocks that hold
// values: the variable tables (fixed-size value entries, text entries and
// typed value lists, each in a basic and an extended, keyed form), the
// MS/MS parameter block with the precursor masses and the calibration block
// with a serialised calibration.
//
// Every block lays out as: u32 total size, u16 type, u16 version 0xBFA0,
// then its own fields. The size, offset and count fields are computed by
// Prepare (which refuses values that do not fit their fields before
// anything is written) and written by Write; Read takes a block from the
// reader's position, checking every offset, count and length against the
// block's bytes, and leaves the reader after the block.
#pragma once

#include "formats/qel/BlockSink.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/QELRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace KORU::OMRA::QEL
{

// Value-type codes of stored parameter values.
struct VarDataType
{
    static constexpr uint8_t Int32 = 5;
    static constexpr uint8_t Real64 = 10;
    static constexpr uint8_t Text = 11;
    static constexpr uint8_t None = 255;
};

// The header kinds of the tables: basic (16-byte head) and extended
// (20-byte head with the table's key).
struct _VAR_TAB_HEADER
{
    static constexpr uint16_t kType = ResourceType::ValueTable;
    static constexpr bool kExtended = false;
};
struct _VAR_TAB_HEADER_EXTENDED
{
    static constexpr uint16_t kType = ResourceType::ValueTableExtended;
    static constexpr bool kExtended = true;
};
struct _STRING_TAB_HEADER
{
    static constexpr uint16_t kType = ResourceType::StringTable;
    static constexpr bool kExtended = false;
};
struct _STRING_TAB_HEADER_EXTENDED
{
    static constexpr uint16_t kType = ResourceType::StringTableExtended;
    static constexpr bool kExtended = true;
};
// Typed tables: type 0x11, 0x12, 0x13 (basic) or 0x21, 0x22, 0x23
// (extended) for integers, reals and texts.
struct _TYPED_VAR_TAB_HEADER
{
    static constexpr uint16_t kTypeBase = 0x10;
    static constexpr bool kExtended = false;
};
struct _TYPED_VAR_TAB_HEADER_EXTENDED
{
    static constexpr uint16_t kTypeBase = 0x20;
    static constexpr bool kExtended = true;
};

// The head shared by all tables.
struct VarTabHead
{
    BlockHead m_Head;
    // Offset of the first entry from the block start: the head size.
    uint32_t m_FirstEntryOffset = 0;
    uint16_t m_EntryCount = 0;
    // VarDataType of typed tables; 0 in the others.
    uint8_t m_ValueType = 0;
    uint8_t m_Reserved = 0;
    // Extended forms only: the low bytes of the key's f0, f1, value and f2,
    // in this order, as the owning object sets them.
    std::array<uint8_t, 4> m_Key{};
};

// One entry of a value table (10 bytes): the parameter identifier and eight
// value bytes as the owning object holds them.
struct VarTabValueEntry
{
    uint16_t m_Id = 0;
    std::array<uint8_t, 8> m_Value{};

    bool operator==(const VarTabValueEntry&) const = default;
};

// One entry of a text table: an 8-byte head and the text.
struct VarTabStringEntry
{
    // Set when written: 8 + the stored text length.
    uint16_t m_EntrySize = 0;
    // The parameter identifier.
    uint16_t m_Id = 0;
    // Set when written: characters + 1, or 0 for an empty text.
    uint16_t m_TextLength = 0;
    uint16_t m_Extra = 0;
    std::string m_Text;

    bool operator==(const VarTabStringEntry&) const = default;
};

// One entry of a typed table: an 8-byte head and the values.
template <class T> struct TypedVarTabEntry
{
    // Set when written: 8 + the stored size of the values.
    uint16_t m_EntrySize = 0;
    uint16_t m_Id = 0;
    // Set when written: the number of values.
    uint16_t m_Count = 0;
    // 0 a single value, 1 a vector.
    uint8_t m_ArrayFlag = 0;
    uint8_t m_Reserved = 0;
    std::vector<T> m_Values;

    bool operator==(const TypedVarTabEntry&) const = default;
};

// Tables of 10-byte value entries (types 1 and 13).
template <class Header> class VarTabValueBlock_Generic
{
public:
    static constexpr uint16_t kType = Header::kType;
    static constexpr uint32_t kHeadSize = Header::kExtended ? 20 : 16;

    VarTabValueBlock_Generic() { m_Header.m_Head = BlockHead(kType); }

    VarTabHead m_Header;
    std::vector<VarTabValueEntry> m_Entries;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// Tables of text entries (types 2 and 14).
template <class Header> class VarTabStringBlock_Generic
{
public:
    static constexpr uint16_t kType = Header::kType;
    static constexpr uint32_t kHeadSize = Header::kExtended ? 20 : 16;

    VarTabStringBlock_Generic() { m_Header.m_Head = BlockHead(kType); }

    VarTabHead m_Header;
    std::vector<VarTabStringEntry> m_Entries;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// Typed tables of 32-bit integers, 64-bit reals or texts.
template <class Header, class T> class TypedVarTabValueBlock_Generic
{
public:
    static constexpr uint16_t kType = Header::kTypeBase + (std::is_same_v<T, int>      ? 1
                                                           : std::is_same_v<T, double> ? 2
                                                                                       : 3);
    static constexpr uint32_t kHeadSize = Header::kExtended ? 20 : 16;
    static constexpr uint8_t kValueType = std::is_same_v<T, int>      ? VarDataType::Int32
                                          : std::is_same_v<T, double> ? VarDataType::Real64
                                                                      : VarDataType::Text;

    TypedVarTabValueBlock_Generic() { m_Header.m_Head = BlockHead(kType); }

    VarTabHead m_Header;
    std::vector<TypedVarTabEntry<T>> m_Entries;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    // A text entry whose payload does not split into its declared number of
    // texts keeps an empty list.
    void Read(CBlockReader& in);
};

using VarTabValueBlock = VarTabValueBlock_Generic<_VAR_TAB_HEADER>;
using VarTabValueBlockExtended = VarTabValueBlock_Generic<_VAR_TAB_HEADER_EXTENDED>;
using VarTabStringBlock = VarTabStringBlock_Generic<_STRING_TAB_HEADER>;
using VarTabStringBlockExtended = VarTabStringBlock_Generic<_STRING_TAB_HEADER_EXTENDED>;
using TypedIntBlock = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, int>;
using TypedDoubleBlock = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, double>;
using TypedStringBlock = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, std::string>;
using TypedIntBlockExtended = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, int>;
using TypedDoubleBlockExtended = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, double>;
using TypedStringBlockExtended = TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, std::string>;

// The precursor masses of a spectrum (type 5); at most 255.
class MSMSParameterBlock
{
public:
    static constexpr uint16_t kType = ResourceType::MSMSParameters;
    static constexpr uint32_t kHeadSize = 16;

    BlockHead m_Head{kType};
    // Offset of the values: 16.
    uint32_t m_ValuesOffset = 0;
    uint8_t m_Count = 0;
    std::array<uint8_t, 3> m_Reserved{};
    std::vector<float> m_Masses;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    // The head is taken without a type check.
    void Read(CBlockReader& in);
};

// One serialised calibration (type 6).
class CalibrationBlock
{
public:
    static constexpr uint16_t kType = ResourceType::Calibration;
    static constexpr uint32_t kHeadSize = 12;

    BlockHead m_Head{kType};
    uint16_t m_FormatWord = 16;
    uint16_t m_Reserved = 0;
    BinaryBlock m_Payload;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
