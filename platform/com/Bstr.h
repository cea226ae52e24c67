// BSTR, the length-prefixed UTF-16 string of OLE Automation, and the
// conversions between UTF-8 (the library's narrow texts) and UTF-16.
//
// Memory layout: a 4-byte length in bytes (not counting the terminator),
// then the UTF-16 code units, then a zero code unit. The BSTR points at the
// first code unit, so it can be read as a zero-terminated string, yet may
// itself hold zero characters. A null BSTR is the empty string.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>
#include <string_view>
#include <utility>

namespace KORU::PLATFORM
{

extern "C"
{
    // A new BSTR copying the zero-terminated text; null for a null text or
    // when memory runs out.
    BSTR SysAllocString(const OLECHAR* psz);
    // A new BSTR of ui characters copied from strIn, or zero-filled when
    // strIn is null. Null when memory runs out or the length does not fit
    // the 32-bit byte count.
    BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
    // A new BSTR of len bytes copied from psz (zero-filled when psz is null);
    // an odd length leaves half a code unit before the terminator.
    BSTR SysAllocStringByteLen(const char* psz, UINT len);
    // Replaces *pbstr by a copy of psz (which may point into *pbstr).
    // Returns TRUE on success; FALSE leaves *pbstr as it was.
    INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
    INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
    // Frees a BSTR of this layer; a null BSTR is ignored.
    void SysFreeString(BSTR bstrString);
    // Length in characters and in bytes; 0 for a null BSTR.
    UINT SysStringLen(BSTR pbstr);
    UINT SysStringByteLen(BSTR bstr);
}

// UTF-8 to UTF-16. Ill-formed sequences (stray continuation bytes,
// overlong forms, surrogate code points, values above U+10FFFF, truncated
// sequences) become U+FFFD each, so that any byte string converts.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The text of a BSTR as a view (empty for a null BSTR).
inline std::u16string_view BstrView(BSTR bstr)
{
    return {bstr, SysStringLen(bstr)};
}

// A new BSTR holding the UTF-16 form of the UTF-8 text; null when memory
// runs out.
BSTR BstrFromUtf8(std::string_view text);
BSTR BstrFromUtf16(std::u16string_view text);

// The UTF-8 form of a BSTR (empty for a null BSTR).
inline std::string Utf8FromBstr(BSTR bstr)
{
    return Utf16ToUtf8(BstrView(bstr));
}

// Equality of two UTF-16 texts with ASCII letters compared without case;
// other characters must be equal.
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

// Owns one BSTR and frees it on destruction.
class CComBSTR
{
public:
    CComBSTR() = default;
    explicit CComBSTR(std::string_view utf8) : m_str(BstrFromUtf8(utf8)) {}
    explicit CComBSTR(std::u16string_view text) : m_str(BstrFromUtf16(text)) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    CComBSTR& operator=(CComBSTR other) noexcept
    {
        std::swap(m_str, other.m_str);
        return *this;
    }
    ~CComBSTR() { SysFreeString(m_str); }

    // Takes ownership of an existing BSTR.
    static CComBSTR Attach(BSTR bstr)
    {
        CComBSTR result;
        result.m_str = bstr;
        return result;
    }
    // Gives up ownership.
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    // A new BSTR with the same bytes (null for null).
    BSTR Copy() const
    {
        return m_str == nullptr
                   ? nullptr
                   : SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
    }
    // Frees the held string and hands out the slot, for an [out] BSTR*.
    BSTR* Receive()
    {
        SysFreeString(std::exchange(m_str, nullptr));
        return &m_str;
    }

    BSTR Get() const { return m_str; }
    UINT Length() const { return SysStringLen(m_str); }
    std::u16string_view View() const { return BstrView(m_str); }
    std::string Utf8() const { return Utf8FromBstr(m_str); }

private:
    BSTR m_str = nullptr;
};

} // namespace KORU::PLATFORM
