// The KEZ exception translation and the bounded view over the bytes of one
// stored block that every KEZ decoder reads through.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace KORU::OMRA::KEZ
{

// Called only from inside a catch handler: rethrows the current exception
// as a data-access exception. Foundation support exceptions with code 25
// become COMRAContentException code 7, other foundation exceptions
// COMRADrlException code 6; container exceptions 0xC4000040 become
// COMRAContentException 133, other container exceptions COMRADrlException
// 6; the instrument-information exception COMRAContentException 304;
// anything else passes unchanged.
[[noreturn]] void TranslateCurrentException();

// Runs body; any exception leaves through TranslateCurrentException.
template <typename Body> auto Translated(Body&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        TranslateCurrentException();
    }
}

// The exception of an inconsistent block: COMRAContentException code 100
// "reading incomplete", naming the block.
[[noreturn]] void ThrowIncomplete(const std::string& block);

// The bytes of one stored block, read at offsets that are checked against
// its size: nothing is ever read outside them.
class CKezBlock
{
public:
    CKezBlock(const uint8_t* data, uint64_t size, const char* name) : m_pData(data), m_Size(size), m_Name(name) {}

    uint64_t Size() const { return m_Size; }
    const char* Name() const { return m_Name; }
    // True when [offset, offset + count) lies inside the block.
    bool Holds(uint64_t offset, uint64_t count) const { return offset <= m_Size && count <= m_Size - offset; }
    // The count bytes from offset, checked.
    const uint8_t* At(uint64_t offset, uint64_t count) const
    {
        if (!Holds(offset, count))
        {
            ThrowIncomplete(m_Name);
        }
        return m_pData + offset;
    }
    template <typename T> T Get(uint64_t offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "plain values");
        T value;
        std::memcpy(&value, At(offset, sizeof(T)), sizeof(T));
        return value;
    }
    int32_t I32(uint64_t offset) const { return Get<int32_t>(offset); }
    uint32_t U32(uint64_t offset) const { return Get<uint32_t>(offset); }
    uint16_t U16(uint64_t offset) const { return Get<uint16_t>(offset); }
    float F32(uint64_t offset) const { return Get<float>(offset); }
    // The part [offset, offset + count), checked.
    CKezBlock Sub(uint64_t offset, uint64_t count) const { return CKezBlock(At(offset, count), count, m_Name); }

private:
    const uint8_t* m_pData;
    uint64_t m_Size;
    const char* m_Name;
};

} // namespace KORU::OMRA::KEZ
