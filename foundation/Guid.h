// The GUID value type of the foundation: the nil value, generation, the
// 36-character text form, parsing, equality and ordering.
#pragma once

#include "foundation/TaggedRecord.h"
#include "platform/Guid.h"

#include <string>

namespace KORU::DRL::GENERIC
{

using GUID = KORU::PLATFORM::GUID;

class CGuid
{
public:
    // The nil GUID (all bits zero).
    CGuid();
    CGuid(const GUID& guid);
    CGuid(const CGuid& other);
    CGuid& operator=(const CGuid& other);
    // Parses the text as TryParse does; a text that is no GUID throws
    // GuidGenerationException.
    explicit CGuid(const std::string& text);
    explicit CGuid(const char* text);

    // Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hexadecimal digits of
    // either case), bare or enclosed in "{...}" or "(...)". Sets ok and
    // returns the GUID; the nil GUID when ok is false.
    static CGuid TryParse(const std::string& text, bool& ok);

    // A new random GUID; throws GuidGenerationException when the random
    // source fails.
    static CGuid Generate();

    // Lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by
    // "-", without braces.
    std::string ToString() const;

    void GetGuid(GUID& out) const;

    bool IsNil() const;
    bool IsEmpty() const { return IsNil(); }
    explicit operator bool() const { return !IsNil(); }

    // Data1, then Data2, then Data3 as unsigned numbers, then the Data4 bytes
    // in order.
    friend bool operator==(const CGuid& a, const CGuid& b) { return a.m_Guid == b.m_Guid; }
    friend bool operator<(const CGuid& a, const CGuid& b) { return a.m_Guid < b.m_Guid; }

private:
    GUID m_Guid;
};

// The wire form: 16 bytes in storage order, Data1, Data2 and Data3
// little-endian, then the eight Data4 bytes. A read that fails leaves the
// target unchanged.
void Write(OBinaryBase& stream, const CGuid& guid);
void Read(IBinaryBase& stream, CGuid& guid);

template <> struct WireMinSize<CGuid>
{
    static constexpr uint64_t value = 16;
};

} // namespace KORU::DRL::GENERIC
