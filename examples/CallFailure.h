// The text of a failed call of the NUVO server for the examples' messages:
// the member, the error description that the server left for the calling
// thread (GetErrorInfo) and the HRESULT.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <cstdio>
#include <string>

inline std::string CallFailure(KORU::PLATFORM::HRESULT hr, const char* what)
{
    using namespace KORU::PLATFORM;
    std::string text = std::string(what) + " failed";
    CComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.Receive()) == S_OK && error)
    {
        CComBSTR description;
        if (SUCCEEDED(error->GetDescription(description.Receive())) && description.Get() != nullptr)
            text += ": " + Utf8FromBstr(description.Get());
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return text + " (" + code + ")";
}
