#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

namespace KORU::PLATFORM
{

namespace
{

constexpr size_t kPrefixBytes = sizeof(uint32_t);
constexpr size_t kTerminatorBytes = sizeof(OLECHAR);
// The largest byte length the 32-bit prefix can hold with room for the
// prefix and terminator in one allocation.
constexpr size_t kMaxByteLength = 0xFFFFFFFFu - kPrefixBytes - kTerminatorBytes;

// Allocates the block of a BSTR of byteLength bytes; the text is zero-filled
// and terminated. Null when the length is too large or memory runs out.
BSTR AllocateBytes(size_t byteLength)
{
    if (byteLength > kMaxByteLength)
        return nullptr;
    // One extra byte so that an odd byte length still ends in a whole zero
    // code unit.
    void* block = std::calloc(1, kPrefixBytes + byteLength + kTerminatorBytes + 1);
    if (block == nullptr)
        return nullptr;
    uint32_t length = static_cast<uint32_t>(byteLength);
    std::memcpy(block, &length, sizeof length);
    return reinterpret_cast<BSTR>(static_cast<char*>(block) + kPrefixBytes);
}

uint32_t StoredByteLength(BSTR bstr)
{
    uint32_t length = 0;
    std::memcpy(&length, reinterpret_cast<const char*>(bstr) - kPrefixBytes, sizeof length);
    return length;
}

size_t TextLength(const OLECHAR* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

extern "C"
{

    BSTR SysAllocString(const OLECHAR* psz)
    {
        if (psz == nullptr)
            return nullptr;
        size_t length = TextLength(psz);
        if (length > kMaxByteLength / sizeof(OLECHAR))
            return nullptr;
        return SysAllocStringLen(psz, static_cast<UINT>(length));
    }

    BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
    {
        size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
        BSTR result = AllocateBytes(bytes);
        if (result != nullptr && strIn != nullptr && bytes != 0)
            std::memcpy(result, strIn, bytes);
        return result;
    }

    BSTR SysAllocStringByteLen(const char* psz, UINT len)
    {
        BSTR result = AllocateBytes(len);
        if (result != nullptr && psz != nullptr && len != 0)
            std::memcpy(result, psz, len);
        return result;
    }

    INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
    {
        if (pbstr == nullptr)
            return 0;
        if (psz == nullptr)
        {
            SysFreeString(*pbstr);
            *pbstr = nullptr;
            return 1;
        }
        size_t length = TextLength(psz);
        if (length > kMaxByteLength / sizeof(OLECHAR))
            return 0;
        return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(length));
    }

    INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
    {
        if (pbstr == nullptr)
            return 0;
        // The source may lie inside the old string: copy before freeing.
        BSTR fresh = SysAllocStringLen(psz, len);
        if (fresh == nullptr)
            return 0;
        SysFreeString(*pbstr);
        *pbstr = fresh;
        return 1;
    }

    void SysFreeString(BSTR bstrString)
    {
        if (bstrString != nullptr)
            std::free(reinterpret_cast<char*>(bstrString) - kPrefixBytes);
    }

    UINT SysStringLen(BSTR pbstr)
    {
        return pbstr == nullptr ? 0 : static_cast<UINT>(StoredByteLength(pbstr) / sizeof(OLECHAR));
    }

    UINT SysStringByteLen(BSTR bstr)
    {
        return bstr == nullptr ? 0 : StoredByteLength(bstr);
    }

} // extern "C"

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
        {
            out += static_cast<char16_t>(byte);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if ((byte & 0xE0) == 0xC0)
        {
            extra = 1;
            code = byte & 0x1F;
            minimum = 0x80;
        }
        else if ((byte & 0xF0) == 0xE0)
        {
            extra = 2;
            code = byte & 0x0F;
            minimum = 0x800;
        }
        else if ((byte & 0xF8) == 0xF0)
        {
            extra = 3;
            code = byte & 0x07;
            minimum = 0x10000;
        }
        else
        {
            // A continuation byte without a lead, or a lead byte no valid
            // sequence uses.
            out += kReplacement;
            ++i;
            continue;
        }
        size_t taken = 1;
        bool complete = true;
        for (size_t k = 0; k < extra; ++k)
        {
            if (i + taken >= n || (static_cast<unsigned char>(text[i + taken]) & 0xC0) != 0x80)
            {
                complete = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        i += taken;
        if (!complete || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            out += kReplacement;
            continue;
        }
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
            out += static_cast<char16_t>(code);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

BSTR BstrFromUtf16(std::u16string_view text)
{
    if (text.size() > kMaxByteLength / sizeof(OLECHAR))
        return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR BstrFromUtf8(std::string_view text)
{
    return BstrFromUtf16(Utf8ToUtf16(text));
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace KORU::PLATFORM
