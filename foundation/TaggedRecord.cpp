/*
 * Converts tags, versions, lengths, texts, byte blocks and text arrays to their stream bytes and
 * back, and keeps the name table that mismatch messages draw on. Writers of counted forms check
 * the length before the first byte goes out, then write the tag, where the form has one, the
 * length and the payload. Readers take the same path: the tag is compared, the length read and
 * checked against the bytes left, and the payload gathered in a local that replaces the caller's
 * object last. Both sides need the same Length64 flag, since the field width is not itself
 * recorded in the data.
 */
#include "foundation/TaggedRecord.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace KORU::DRL::GENERIC
{

namespace
{

// The process-wide map from tag value to name. It is only used to make
// mismatch messages readable; every registration and lookup holds the mutex.
struct MagicRegistry
{
    std::mutex mutex;
    std::unordered_map<uint32_t, std::string> names;
};

// Built on the first call, so a tag constructed while other static objects are still being
// initialized already finds a usable map.
MagicRegistry& Registry()
{
    static MagicRegistry registry;
    return registry;
}

std::string Hex(uint32_t value)
{
    // The longest result, "0x" with eight digits and the closing zero, takes 11 characters.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(value));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// CMagicNumber
// ---------------------------------------------------------------------------

CMagicNumber::CMagicNumber(const char* name)
    : m_Value(Hash(name ? std::string_view(name) : std::string_view()))
{
    // A null name is entered as the empty name, whose hash is 0xBFA00000: no bytes and length 0
    // leave only the shifted constant.
    Register(m_Value, name ? name : "");
}

CMagicNumber::CMagicNumber(uint32_t value, const char* name) : m_Value(value)
{
    Register(m_Value, name ? name : "");
}

void CMagicNumber::Register(uint32_t value, const std::string& name)
{
    MagicRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.names[value] = name;
}

std::string CMagicNumber::GetName(uint32_t value)
{
    MagicRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.names.find(value);
    // The name is copied while the lock is held; a reference could change under the caller when
    // another thread registers the same value.
    return found == registry.names.end() ? std::string("<unknown number>") : found->second;
}

void CMagicNumber::AssertMagicIs(const CMagicNumber& found) const
{
    if (found.m_Value == m_Value)
    {
        return;
    }
    // Names are looked up only on a mismatch, so matching tags cost no lock. GetName takes the
    // registry mutex on each call, and that mutex is not recursive, so this must not run with it
    // held.
    const std::string argument = "Found " + Hex(found.m_Value) + " (" + GetName(found.m_Value) +
                                 ") but expected " + Hex(m_Value) + " (" + GetName(m_Value) + ")";
    throw CDrlSuppException(25, SourceLocation{__PRETTY_FUNCTION__, "Magic", 243}, argument);
}

const CMagicNumber& TextMagic()
{
    static const CMagicNumber tag("CString-ASCII");
    return tag;
}

const CMagicNumber& LegacyTextMagic()
{
    static const CMagicNumber tag("std_string_ascii");
    return tag;
}

const CMagicNumber& ArrayMagic()
{
    static const CMagicNumber tag(0xBFA00001u, "CArray");
    return tag;
}

const CMagicNumber& TextArrayMagic()
{
    static const CMagicNumber tag(0xBFA00003u, "CStringArray");
    return tag;
}

const CMagicNumber& MapMagic()
{
    static const CMagicNumber tag(0xBFA00004u, "CMap");
    return tag;
}

const CMagicNumber& PairMagic()
{
    static const CMagicNumber tag("Tuple_2");
    return tag;
}

const CMagicNumber& OptionalMagic()
{
    static const CMagicNumber tag("Optional");
    return tag;
}

namespace
{
// The foundation's tags are named in the registry from load time on, so that
// a mismatch message names them even before their form was first used.
const bool g_FoundationTagsRegistered = []
{
    TextMagic();
    LegacyTextMagic();
    ArrayMagic();
    TextArrayMagic();
    MapMagic();
    PairMagic();
    OptionalMagic();
    return true;
}();
} // namespace

// ---------------------------------------------------------------------------
// CVersionNumber
// ---------------------------------------------------------------------------

uint32_t CVersionNumber::AsLong() const
{
    if (!m_IsSet)
    {
        throw CDrlSuppException(27);
    }
    // Major fills the upper 16 bits and minor the lower, so integer order is version order: 2.3
    // gives 131075, above 1.65535 with 131071. The largest version still fits 32 bits.
    return uint32_t{m_Major} * 65536u + m_Minor;
}

uint16_t CVersionNumber::GetMajorNumber() const
{
    if (!m_IsSet)
    {
        throw CDrlSuppException(28);
    }
    return m_Major;
}

uint16_t CVersionNumber::GetMinorNumber() const
{
    if (!m_IsSet)
    {
        throw CDrlSuppException(29);
    }
    return m_Minor;
}

bool CVersionNumber::operator==(const CVersionNumber& other) const
{
    // Tested before AsLong is called, which would otherwise report an unset operand with code 27
    // instead of 30.
    if (!m_IsSet || !other.m_IsSet)
    {
        throw CDrlSuppException(30);
    }
    return AsLong() == other.AsLong();
}

// ---------------------------------------------------------------------------
// Length and count fields
// ---------------------------------------------------------------------------

bool HasLength64(const BinaryBase& stream) noexcept
{
    return (stream.GetStorageFlags() & StorageFlags::Length64) != 0;
}

uint64_t LengthFieldSize(const BinaryBase& stream) noexcept
{
    return HasLength64(stream) ? 8 : 4;
}

void CheckLengthWritable(const BinaryBase& stream, uint64_t n)
{
    if (!HasLength64(stream))
    {
        // The cast is made only for its exception: 4294967295 passes, 4294967296 throws.
        static_cast<void>(boost::numeric_cast<uint32_t>(n));
    }
}

void WriteLength(OBinaryBase& stream, uint64_t n)
{
    if (HasLength64(stream))
    {
        Write(stream, n);
    }
    else
    {
        Write(stream, boost::numeric_cast<uint32_t>(n));
    }
}

uint64_t ReadLength(IBinaryBase& stream)
{
    if (HasLength64(stream))
    {
        uint64_t n = 0;
        Read(stream, n);
        // The result is dropped and only the range check counts: 0x8000000000000000 is the first
        // value to throw. The field has been consumed by then.
        static_cast<void>(boost::numeric_cast<int64_t>(n));
        return n;
    }
    uint32_t n = 0;
    Read(stream, n);
    return n;
}

void WriteCollectionHead(OBinaryBase& stream, const CMagicNumber& tag, uint64_t count)
{
    // Has to come before the tag, or a count that is too large would leave a tag without its count
    // in the output.
    CheckLengthWritable(stream, count);
    Write(stream, tag);
    WriteLength(stream, count);
}

uint64_t ReadCollectionHead(IBinaryBase& stream, const CMagicNumber& tag, uint64_t minElementSize)
{
    Read(stream, tag);
    const uint64_t count = ReadLength(stream);
    // The number of elements that may be allocated at once is dropped here, so callers must bound
    // their own first allocation.
    CheckCountFits(stream, count, minElementSize);
    return count;
}

// ---------------------------------------------------------------------------
// Tags and versions
// ---------------------------------------------------------------------------

void Write(OBinaryBase& stream, const CMagicNumber& tag)
{
    Write(stream, tag.GetValue());
}

void Read(IBinaryBase& stream, CMagicNumber& tag)
{
    uint32_t value = 0;
    Read(stream, value);
    // An unset tag adopts whatever arrives; a 0 leaves it unset, so the next read into it adopts
    // again.
    if (!tag.IsSet())
    {
        tag = CMagicNumber::FromValue(value);
        return;
    }
    tag.AssertMagicIs(CMagicNumber::FromValue(value));
}

void Read(IBinaryBase& stream, const CMagicNumber& expected)
{
    uint32_t value = 0;
    Read(stream, value);
    // Nothing is adopted here: an unset expected tag matches only a stored 0.
    expected.AssertMagicIs(CMagicNumber::FromValue(value));
}

size_t ReadMagicOneOf(IBinaryBase& stream, const CMagicNumber& first, const CMagicNumber& second)
{
    uint32_t value = 0;
    Read(stream, value);
    const CMagicNumber found = CMagicNumber::FromValue(value);
    if (found == first)
    {
        return 0;
    }
    if (found == second)
    {
        return 1;
    }
    // Found differs from both tags at this point, so this call throws; its message names only
    // first as the expected tag.
    first.AssertMagicIs(found);
    return 0; // not reached: the assertion throws
}

void Write(OBinaryBase& stream, const CVersionNumber& version)
{
    if (!version.IsSet())
    {
        throw CDrlSuppException(31);
    }
    // Two separate 16-bit fields, major first: 2.3 is stored as 02 00 03 00. Writing AsLong as one
    // 32-bit value would give 03 00 02 00.
    Write(stream, version.GetMajorNumber());
    Write(stream, version.GetMinorNumber());
}

namespace
{
CVersionNumber ReadVersionValues(IBinaryBase& stream)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    Read(stream, major);
    Read(stream, minor);
    return CVersionNumber(major, minor);
}

// Demands exact equality, so 1.2 fails against 1.3 in either direction. Both arguments must be
// set, which the callers ensure; otherwise the comparison throws code 30.
void CheckVersion(const CVersionNumber& found, const CVersionNumber& expected)
{
    if (found == expected)
    {
        return;
    }
    throw CDrlSuppException(32, "Found V" + std::to_string(found.GetMajorNumber()) + "." +
                                    std::to_string(found.GetMinorNumber()) + " but expecting V" +
                                    std::to_string(expected.GetMajorNumber()) + "." +
                                    std::to_string(expected.GetMinorNumber()));
}
} // namespace

void Read(IBinaryBase& stream, CVersionNumber& version)
{
    const CVersionNumber found = ReadVersionValues(stream);
    if (!version.IsSet())
    {
        version = found;
        return;
    }
    CheckVersion(found, version);
}

void Read(IBinaryBase& stream, const CVersionNumber& expected)
{
    // Checked before reading, so an unset expectation consumes nothing from the stream.
    if (!expected.IsSet())
    {
        throw CDrlSuppException(31);
    }
    CheckVersion(ReadVersionValues(stream), expected);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

void Write(OBinaryBase& stream, std::string_view text)
{
    // The closing zero is counted: "abc" has length 4 and, with a 32-bit length field, takes 12
    // bytes in all.
    const uint64_t length = uint64_t{text.size()} + 1;
    CheckLengthWritable(stream, length);
    Write(stream, TextMagic());
    WriteLength(stream, length);
    // An empty view may hold a null pointer, as it does when the const char* overload is given
    // null, so no write is made for it.
    if (!text.empty())
    {
        stream.Write(text.data(), text.size());
    }
    const uint8_t zero = 0;
    stream.Write(&zero, 1);
}

void Write(OBinaryBase& stream, const std::string& text)
{
    Write(stream, std::string_view(text));
}

void Write(OBinaryBase& stream, const char* text)
{
    Write(stream, text ? std::string_view(text) : std::string_view());
}

void Read(IBinaryBase& stream, std::string& text)
{
    if (ReadMagicOneOf(stream, TextMagic(), LegacyTextMagic()) == 0)
    {
        const uint64_t length = ReadLength(stream);
        // Must be ruled out before length - 1 below, which would wrap around to the largest 64-bit
        // value.
        if (length == 0)
        {
            throw std::length_error("CString-ASCII text with length 0");
        }
        // Covers the closing zero too, whereas ReadRawBlock checks only the characters: length 4
        // with 3 bytes known to be left fails here.
        CheckCountFits(stream, length, 1);
        std::string result;
        ReadRawBlock(stream, result, length - 1);
        uint8_t terminator = 0;
        // Consumes the closing byte, so that the stream stands at the next value. The caller's
        // text is replaced only after this read has succeeded.
        Read(stream, terminator);
        text = std::move(result);
        return;
    }
    // The older form has a fixed 32-bit length, so it is refused on streams with 64-bit lengths.
    if (HasLength64(stream))
    {
        throw CDrlSuppException(22, "std_string_ascii text on a stream with 64-bit lengths");
    }
    uint32_t length = 0;
    Read(stream, length);
    ReadRawBlock(stream, text, length);
}

void ReadCString(IBinaryBase& stream, std::string& text)
{
    Read(stream, TextMagic());
    const uint64_t length = ReadLength(stream);
    std::string result;
    // The whole declared length, closing zero included, is read before the text is cut, so the
    // stream ends up at the next value wherever the first zero lies. The four bytes "a", zero,
    // "b", "c" give "a"; a block without a zero is kept whole.
    ReadRawBlock(stream, result, length);
    const size_t zero = result.find('\0');
    if (zero != std::string::npos)
    {
        result.resize(zero);
    }
    text = std::move(result);
}

// ---------------------------------------------------------------------------
// Byte blocks and text arrays
// ---------------------------------------------------------------------------

void Write(OBinaryBase& stream, const CBinary& block)
{
    const uint64_t length = block.GetCount();
    CheckLengthWritable(stream, length);
    // No tag precedes the length, so a reader has to know that a byte block comes next.
    WriteLength(stream, length);
    if (length > 0)
    {
        stream.Write(block.Data(), length);
    }
}

void Read(IBinaryBase& stream, CBinary& block)
{
    const uint64_t length = ReadLength(stream);
    // With a known stream size the step is the full length and one pass suffices. Otherwise
    // storage grows step by step: 150000 bytes at a step of 65536 arrive as 65536, 65536 and
    // 18928. The step is at least 1 for a non-zero length, so the loop advances.
    const uint64_t step = CheckCountFits(stream, length, 1);
    CBinary result;
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t n = std::min(step, length - done);
        result.Resize(done + n);
        stream.Read(result.Data() + done, n);
        done += n;
    }
    result.Seek(SeekOrigin::End, 0);
    // The flags belong to the target and not to the data read, so they are saved across the
    // assignment and put back.
    const uint32_t flags = block.GetStorageFlags();
    block = std::move(result);
    block.SetStorageFlags(flags);
}

void WriteTextArray(OBinaryBase& stream, const std::vector<std::string>& texts)
{
    WriteCollectionHead(stream, TextArrayMagic(), texts.size());
    for (const std::string& text : texts)
    {
        Write(stream, text);
    }
}

void ReadTextArray(IBinaryBase& stream, std::vector<std::string>& texts)
{
    // The smallest text is a tag and a length field of 0, which ReadCString accepts: 8 bytes, or
    // 12 with 64-bit lengths. A count of 1000 therefore needs at least 8000 bytes.
    const uint64_t count = ReadCollectionHead(stream, TextArrayMagic(), 4 + LengthFieldSize(stream));
    std::vector<std::string> result;
    // A string object can be larger in memory than its smallest stored form, so even a count that
    // passed the check is not reserved in full; where a string takes 32 bytes, at most 2048 are
    // reserved.
    result.reserve(detail::UpFrontElements<std::string>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        std::string text;
        ReadCString(stream, text);
        result.push_back(std::move(text));
    }
    // Reached only when all texts were read; a failure on the way leaves the caller's vector as it
    // was.
    texts = std::move(result);
}

} // namespace KORU::DRL::GENERIC
