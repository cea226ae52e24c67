#include "platform/com/GuidText.h"

#include <cstdio>

namespace KORU::PLATFORM
{

std::string GuidToString(const GUID& guid)
{
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

extern "C"
{

    int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
    {
        if (lpsz == nullptr || cchMax < 39)
            return 0;
        std::string text = GuidToString(rguid);
        for (size_t i = 0; i < text.size(); ++i)
            lpsz[i] = static_cast<OLECHAR>(text[i]);
        lpsz[text.size()] = 0;
        return static_cast<int>(text.size() + 1);
    }

    HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid)
    {
        if (pclsid == nullptr)
            return E_POINTER;
        if (lpsz == nullptr)
            return CO_E_CLASSSTRING;
        // Only ASCII can form a GUID text; read at most one character past
        // its length.
        char text[40];
        size_t n = 0;
        for (; n < sizeof text - 1 && lpsz[n] != 0; ++n)
        {
            if (lpsz[n] > 0x7F)
                return CO_E_CLASSSTRING;
            text[n] = static_cast<char>(lpsz[n]);
        }
        std::optional<GUID> guid = ParseGuid(std::string_view(text, n));
        if (!guid || lpsz[n] != 0)
            return CO_E_CLASSSTRING;
        *pclsid = *guid;
        return S_OK;
    }

    HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid)
    {
        return CLSIDFromString(lpsz, lpiid);
    }

} // extern "C"

} // namespace KORU::PLATFORM
