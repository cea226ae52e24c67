// The four entry points that an in-process server library exports. A
// server defines them (with C linkage, usually by calling its CComModule);
// this declaration gives them default visibility, so they stay exported
// while the rest of the server is built hidden.
#pragma once

#include "platform/com/Interfaces.h"

extern "C"
{
    __attribute__((visibility("default"))) KORU::PLATFORM::HRESULT DllCanUnloadNow();
    __attribute__((visibility("default"))) KORU::PLATFORM::HRESULT
    DllGetClassObject(KORU::PLATFORM::REFCLSID rclsid, KORU::PLATFORM::REFIID riid, void** ppv);
    __attribute__((visibility("default"))) KORU::PLATFORM::HRESULT DllRegisterServer();
    __attribute__((visibility("default"))) KORU::PLATFORM::HRESULT DllUnregisterServer();
}
