// Tagged binary records: type tags (CMagicNumber) with their process-wide
// name registry, version records (CVersionNumber) and the wire forms of
// primitives, texts, byte blocks, text arrays, arrays, pairs, optional values
// and maps.
//
// Every value is written little-endian with its natural width and no padding.
// Length and count fields are 32-bit, or 64-bit when the stream's flags word
// has StorageFlags::Length64; a writer refuses a count that does not fit its
// field before it writes anything of the value (boost::numeric::bad_numeric_cast).
//
// Usage: Write(stream, value) / Read(stream, value), or the operators
// `stream << value` / `stream >> value`, for
//   - arithmetic types (bool as one byte; any non-zero byte reads as true),
//   - CMagicNumber, CVersionNumber (reading into a set or const value checks),
//   - std::string and const char* (the "CString-ASCII" text form; reading
//     also accepts the legacy "std_string_ascii" form),
//   - CBinary (the byte block form),
//   - std::vector<T> (the "CArray" form; arithmetic elements as one raw block),
//   - std::pair<A, B>, std::optional<T>, std::map<K, V> (the "CMap" form).
// Named forms: ReadCString (the strict "CString-ASCII" reader whose text ends
// at its first zero byte), WriteTextArray / ReadTextArray (the "CStringArray"
// form), WriteArray / ReadArray and WriteMap / ReadMap with element functions,
// and WriteCollectionHead / ReadCollectionHead for records that walk their
// own elements. Record types of other libraries plug in by declaring
// Write(OBinaryBase&, const T&) and Read(IBinaryBase&, T&) in their own
// namespace (found by argument-dependent lookup).
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"
#include "foundation/StreamChecks.h"

#include <algorithm>
#include <bit>
#include <boost/numeric/conversion/cast.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace KORU::DRL::GENERIC
{

static_assert(std::endian::native == std::endian::little,
              "the wire forms are the machine's little-endian order");

// ---------------------------------------------------------------------------
// Type tags
// ---------------------------------------------------------------------------

// A 32-bit type tag; 0 means "not set". A tag object is made once per kind
// (a function-local static) and lives for the whole process.
class CMagicNumber
{
public:
    constexpr CMagicNumber() noexcept : m_Value(0) {}
    // The hash of the name, entered with the name in the registry. A null
    // name hashes as the empty name.
    explicit CMagicNumber(const char* name);
    // An explicit value, entered with the name in the registry.
    CMagicNumber(uint32_t value, const char* name);

    // A tag holding a value read or computed elsewhere, not registered.
    static constexpr CMagicNumber FromValue(uint32_t value) noexcept
    {
        CMagicNumber tag;
        tag.m_Value = value;
        return tag;
    }

    // The tag value of a name: a 16-bit rotating XOR over the bytes, widened
    // with 0xFBFA, shifted left by 4 and XORed with the name's length.
    static constexpr uint32_t Hash(std::string_view name) noexcept
    {
        uint16_t v = 0;
        for (const char c : name)
        {
            v = static_cast<uint16_t>(v ^ static_cast<unsigned char>(c));
            v = static_cast<uint16_t>((v << 1) | (v >> 15));
        }
        return static_cast<uint32_t>((uint32_t{v} | 0xFBFA0000u) << 4) ^ static_cast<uint32_t>(name.size());
    }

    uint32_t GetValue() const noexcept { return m_Value; }
    bool IsSet() const noexcept { return m_Value != 0; }
    bool operator==(const CMagicNumber& other) const noexcept = default;

    // Nothing when found equals this tag; otherwise throws code 25 naming
    // both values and their registry names.
    void AssertMagicIs(const CMagicNumber& found) const;

    // Enters (value, name) in the registry; a second registration of a value
    // replaces its name.
    static void Register(uint32_t value, const std::string& name);
    // The registered name of a value, or "<unknown number>".
    static std::string GetName(uint32_t value);
    std::string GetName() const { return GetName(m_Value); }

private:
    uint32_t m_Value;
};

// The tags of the foundation's own forms.
const CMagicNumber& TextMagic();       // "CString-ASCII"
const CMagicNumber& LegacyTextMagic(); // "std_string_ascii"
const CMagicNumber& ArrayMagic();      // "CArray", 0xBFA00001
const CMagicNumber& TextArrayMagic();  // "CStringArray", 0xBFA00003
const CMagicNumber& MapMagic();        // "CMap", 0xBFA00004
const CMagicNumber& PairMagic();       // "Tuple_2"
const CMagicNumber& OptionalMagic();   // "Optional"

// ---------------------------------------------------------------------------
// Version records
// ---------------------------------------------------------------------------

class CVersionNumber
{
public:
    constexpr CVersionNumber() noexcept : m_Major(0), m_Minor(0), m_IsSet(false) {}
    constexpr CVersionNumber(uint16_t major, uint16_t minor) noexcept
        : m_Major(major), m_Minor(minor), m_IsSet(true)
    {
    }

    bool IsSet() const noexcept { return m_IsSet; }
    // major * 65536 + minor; a version that is not set throws code 27.
    uint32_t AsLong() const;
    uint16_t GetMajorNumber() const; // code 28 when not set
    uint16_t GetMinorNumber() const; // code 29 when not set

    // Both must be set (code 30 otherwise).
    bool operator==(const CVersionNumber& other) const;
    // Compare AsLong (code 27 for an unset operand).
    bool operator>(const CVersionNumber& other) const { return AsLong() > other.AsLong(); }
    bool operator<(const CVersionNumber& other) const { return AsLong() < other.AsLong(); }

private:
    uint16_t m_Major;
    uint16_t m_Minor;
    bool m_IsSet;
};

// ---------------------------------------------------------------------------
// Length and count fields
// ---------------------------------------------------------------------------

bool HasLength64(const BinaryBase& stream) noexcept;
// 4 or 8.
uint64_t LengthFieldSize(const BinaryBase& stream) noexcept;
// Throws boost::numeric::positive_overflow when the stream uses 32-bit fields
// and n does not fit 32 bits.
void CheckLengthWritable(const BinaryBase& stream, uint64_t n);
void WriteLength(OBinaryBase& stream, uint64_t n);
// A 64-bit field beyond the signed 64-bit range throws
// boost::numeric::positive_overflow.
uint64_t ReadLength(IBinaryBase& stream);

// Writes tag and count after checking that the count fits its field.
void WriteCollectionHead(OBinaryBase& stream, const CMagicNumber& tag, uint64_t count);
// Reads and checks the tag, reads the count and checks count elements of at
// least minElementSize bytes against the bytes left (CheckCountFits).
uint64_t ReadCollectionHead(IBinaryBase& stream, const CMagicNumber& tag, uint64_t minElementSize);

// ---------------------------------------------------------------------------
// Declarations of the wire forms
// ---------------------------------------------------------------------------

template <class T>
concept WirePrimitive = std::is_arithmetic_v<T>;

template <WirePrimitive T> void Write(OBinaryBase& stream, T value);
template <WirePrimitive T> void Read(IBinaryBase& stream, T& value);

void Write(OBinaryBase& stream, const CMagicNumber& tag);
// An unset tag takes the value read; a set tag checks it (AssertMagicIs).
void Read(IBinaryBase& stream, CMagicNumber& tag);
// Always checks.
void Read(IBinaryBase& stream, const CMagicNumber& expected);
// Reads a tag and returns 0 when it equals first, 1 when it equals second;
// anything else fails through first.AssertMagicIs.
size_t ReadMagicOneOf(IBinaryBase& stream, const CMagicNumber& first, const CMagicNumber& second);

// A version that is not set throws code 31.
void Write(OBinaryBase& stream, const CVersionNumber& version);
// An unset version takes the values read; a set one requires equality
// (code 32 otherwise).
void Read(IBinaryBase& stream, CVersionNumber& version);
// An expected version that is not set throws code 31; otherwise as above.
void Read(IBinaryBase& stream, const CVersionNumber& expected);

// The text form: tag "CString-ASCII", length = characters + 1, the
// characters, one zero byte.
void Write(OBinaryBase& stream, std::string_view text);
void Write(OBinaryBase& stream, const std::string& text);
void Write(OBinaryBase& stream, const char* text);
// Accepts "CString-ASCII" (a length of 0 throws std::length_error) and the
// legacy "std_string_ascii" form (32-bit length, no zero byte; code 22 when
// the stream uses 64-bit lengths).
void Read(IBinaryBase& stream, std::string& text);
// Requires "CString-ASCII"; the text ends at its first zero byte; a length of
// 0 gives the empty text.
void ReadCString(IBinaryBase& stream, std::string& text);

// The byte block form: length, then the bytes. Reading replaces the target's
// bytes and leaves its write position after the last byte.
void Write(OBinaryBase& stream, const CBinary& block);
void Read(IBinaryBase& stream, CBinary& block);

// The text array form: tag "CStringArray", count, the texts.
void WriteTextArray(OBinaryBase& stream, const std::vector<std::string>& texts);
void ReadTextArray(IBinaryBase& stream, std::vector<std::string>& texts);

// The array form: tag "CArray", count, the elements.
template <class T> void Write(OBinaryBase& stream, const std::vector<T>& values);
template <class T> void Read(IBinaryBase& stream, std::vector<T>& values);
template <class T> void WriteArray(OBinaryBase& stream, const std::vector<T>& values);
template <class T> void ReadArray(IBinaryBase& stream, std::vector<T>& values);
// writeElement(OBinaryBase&, const T&) / readElement(IBinaryBase&, T&); the
// count is checked against minElementSize bytes per element.
template <class T, class WriteElement>
void WriteArray(OBinaryBase& stream, const std::vector<T>& values, WriteElement writeElement);
template <class T, class ReadElement>
void ReadArray(IBinaryBase& stream, std::vector<T>& values, ReadElement readElement,
               uint64_t minElementSize = 1);

// The pair form: tag "Tuple_2" when the flags word has StorageFlags::TupleTag,
// then the first and the second value.
template <class A, class B> void Write(OBinaryBase& stream, const std::pair<A, B>& value);
template <class A, class B> void Read(IBinaryBase& stream, std::pair<A, B>& value);

// The optional form: tag "Optional" when the flags word has
// StorageFlags::OptionalTag, a bool (present), the value when present.
template <class T> void Write(OBinaryBase& stream, const std::optional<T>& value);
template <class T> void Read(IBinaryBase& stream, std::optional<T>& value);

// The map form: tag "CMap", count, each entry as key then value. A key read
// twice throws code 23.
template <class K, class V, class C, class A>
void Write(OBinaryBase& stream, const std::map<K, V, C, A>& values);
template <class K, class V, class C, class A> void Read(IBinaryBase& stream, std::map<K, V, C, A>& values);
template <class K, class V, class C, class A>
void WriteMap(OBinaryBase& stream, const std::map<K, V, C, A>& values);
template <class K, class V, class C, class A> void ReadMap(IBinaryBase& stream, std::map<K, V, C, A>& values);

// The smallest number of bytes the wire form of a T can take; used to check
// element counts against the bytes left. Record types of other libraries
// count as 1 byte unless they declare a WireMinSize of their own.
template <class T> struct WireMinSize
{
    static constexpr uint64_t value = 1;
};
template <WirePrimitive T> struct WireMinSize<T>
{
    static constexpr uint64_t value = sizeof(T);
};
template <> struct WireMinSize<std::string>
{
    static constexpr uint64_t value = 8; // tag and a 32-bit length
};
template <> struct WireMinSize<CMagicNumber>
{
    static constexpr uint64_t value = 4;
};
template <> struct WireMinSize<CVersionNumber>
{
    static constexpr uint64_t value = 4;
};
template <> struct WireMinSize<CBinary>
{
    static constexpr uint64_t value = 4;
};
template <class T> struct WireMinSize<std::vector<T>>
{
    static constexpr uint64_t value = 8; // tag and a 32-bit count
};
template <class K, class V, class C, class A> struct WireMinSize<std::map<K, V, C, A>>
{
    static constexpr uint64_t value = 8;
};
template <class A, class B> struct WireMinSize<std::pair<A, B>>
{
    static constexpr uint64_t value = WireMinSize<A>::value + WireMinSize<B>::value;
};
template <class T> struct WireMinSize<std::optional<T>>
{
    static constexpr uint64_t value = 1;
};

// Stream operators: `stream << value` is Write(stream, value), `stream >>
// value` is Read(stream, value).
template <class T>
requires requires(OBinaryBase& s, const T& v)
{
    Write(s, v);
}
OBinaryBase& operator<<(OBinaryBase& stream, const T& value)
{
    Write(stream, value);
    return stream;
}

template <class T>
requires requires(IBinaryBase& s, T& v)
{
    Read(s, v);
}
IBinaryBase& operator>>(IBinaryBase& stream, T& value)
{
    Read(stream, value);
    return stream;
}

// Reading against a constant tag or version, also a temporary one.
inline IBinaryBase& operator>>(IBinaryBase& stream, const CMagicNumber& expected)
{
    Read(stream, expected);
    return stream;
}

inline IBinaryBase& operator>>(IBinaryBase& stream, const CVersionNumber& expected)
{
    Read(stream, expected);
    return stream;
}

// ---------------------------------------------------------------------------
// Definitions of the templates
// ---------------------------------------------------------------------------

namespace detail
{
// Arithmetic elements other than bool are stored as one raw block.
template <class T> inline constexpr bool IsRawElement = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Elements reserved at once for an element-wise array: at most
// UncheckedChunkBytes worth; storage grows beyond this only with elements
// that were actually read.
template <class T> size_t UpFrontElements(uint64_t count)
{
    return static_cast<size_t>(
        std::min<uint64_t>(count, std::max<uint64_t>(1, UncheckedChunkBytes / sizeof(T))));
}
} // namespace detail

template <WirePrimitive T> void Write(OBinaryBase& stream, T value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        const uint8_t byte = value ? 1 : 0;
        stream.Write(&byte, 1);
    }
    else
    {
        stream.Write(&value, sizeof(T));
    }
}

template <WirePrimitive T> void Read(IBinaryBase& stream, T& value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        uint8_t byte = 0;
        stream.Read(&byte, 1);
        value = byte != 0;
    }
    else
    {
        T read{};
        stream.Read(&read, sizeof(T));
        value = read;
    }
}

template <class T, class WriteElement>
void WriteArray(OBinaryBase& stream, const std::vector<T>& values, WriteElement writeElement)
{
    WriteCollectionHead(stream, ArrayMagic(), values.size());
    for (const T& value : values)
    {
        writeElement(stream, value);
    }
}

template <class T> void WriteArray(OBinaryBase& stream, const std::vector<T>& values)
{
    if constexpr (detail::IsRawElement<T>)
    {
        WriteCollectionHead(stream, ArrayMagic(), values.size());
        if (!values.empty())
        {
            stream.Write(values.data(), values.size() * sizeof(T));
        }
    }
    else
    {
        WriteArray(stream, values, [](OBinaryBase& s, const T& v) { Write(s, v); });
    }
}

template <class T, class ReadElement>
void ReadArray(IBinaryBase& stream, std::vector<T>& values, ReadElement readElement, uint64_t minElementSize)
{
    const uint64_t count = ReadCollectionHead(stream, ArrayMagic(), minElementSize);
    std::vector<T> result;
    result.reserve(detail::UpFrontElements<T>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        T value{};
        readElement(stream, value);
        result.push_back(std::move(value));
    }
    values = std::move(result);
}

template <class T> void ReadArray(IBinaryBase& stream, std::vector<T>& values)
{
    if constexpr (detail::IsRawElement<T>)
    {
        const uint64_t count = ReadCollectionHead(stream, ArrayMagic(), sizeof(T));
        ReadRawBlock(stream, values, count);
    }
    else
    {
        ReadArray(
            stream, values, [](IBinaryBase& s, T& v) { Read(s, v); }, WireMinSize<T>::value);
    }
}

template <class T> void Write(OBinaryBase& stream, const std::vector<T>& values)
{
    WriteArray(stream, values);
}

template <class T> void Read(IBinaryBase& stream, std::vector<T>& values)
{
    ReadArray(stream, values);
}

template <class A, class B> void Write(OBinaryBase& stream, const std::pair<A, B>& value)
{
    if (stream.GetStorageFlags() & StorageFlags::TupleTag)
    {
        Write(stream, PairMagic());
    }
    Write(stream, value.first);
    Write(stream, value.second);
}

template <class A, class B> void Read(IBinaryBase& stream, std::pair<A, B>& value)
{
    if (stream.GetStorageFlags() & StorageFlags::TupleTag)
    {
        Read(stream, PairMagic());
    }
    Read(stream, value.first);
    Read(stream, value.second);
}

template <class T> void Write(OBinaryBase& stream, const std::optional<T>& value)
{
    if (stream.GetStorageFlags() & StorageFlags::OptionalTag)
    {
        Write(stream, OptionalMagic());
    }
    Write(stream, value.has_value());
    if (value)
    {
        Write(stream, *value);
    }
}

template <class T> void Read(IBinaryBase& stream, std::optional<T>& value)
{
    if (stream.GetStorageFlags() & StorageFlags::OptionalTag)
    {
        Read(stream, OptionalMagic());
    }
    bool present = false;
    Read(stream, present);
    if (!present)
    {
        value.reset();
        return;
    }
    T read{};
    Read(stream, read);
    value = std::move(read);
}

template <class K, class V, class C, class A>
void WriteMap(OBinaryBase& stream, const std::map<K, V, C, A>& values)
{
    WriteCollectionHead(stream, MapMagic(), values.size());
    for (const auto& [key, value] : values)
    {
        Write(stream, key);
        Write(stream, value);
    }
}

template <class K, class V, class C, class A> void ReadMap(IBinaryBase& stream, std::map<K, V, C, A>& values)
{
    const uint64_t count =
        ReadCollectionHead(stream, MapMagic(), WireMinSize<K>::value + WireMinSize<V>::value);
    std::map<K, V, C, A> result;
    for (uint64_t i = 0; i < count; ++i)
    {
        K key{};
        V value{};
        Read(stream, key);
        Read(stream, value);
        if (!result.emplace(std::move(key), std::move(value)).second)
        {
            throw CDrlSuppException(23, "key of entry " + std::to_string(i) + " of a CMap read twice");
        }
    }
    values = std::move(result);
}

template <class K, class V, class C, class A>
void Write(OBinaryBase& stream, const std::map<K, V, C, A>& values)
{
    WriteMap(stream, values);
}

template <class K, class V, class C, class A> void Read(IBinaryBase& stream, std::map<K, V, C, A>& values)
{
    ReadMap(stream, values);
}

} // namespace KORU::DRL::GENERIC
