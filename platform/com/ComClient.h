// The client side of in-process COM: finding a class in the registry store
// and creating its objects.
//
// A class is found under HKEY_CLASSES_ROOT: "<ProgID>\CLSID" names its
// class identifier, "CLSID\{class identifier}\InprocServer32" the absolute
// path of the shared library that serves it. The library is loaded once
// and stays loaded for the life of the process; its exported
// DllGetClassObject hands out the class factory. A path that is not
// absolute is refused (CO_E_DLLNOTFOUND), so that no search path decides
// which library runs.
#pragma once

#include "platform/com/Interfaces.h"

#include <cstddef>
#include <string_view>

namespace KORU::PLATFORM
{

// Class contexts; only in-process servers exist here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// The entry points of an in-process server library.
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();

extern "C"
{
    // Memory that one side allocates and the other frees (ProgIDFromCLSID).
    void* CoTaskMemAlloc(size_t cb);
    void CoTaskMemFree(void* pv);

    // The class identifier registered for the ProgID: CO_E_CLASSSTRING when
    // the ProgID is not registered or names no valid identifier.
    HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);

    // The ProgID registered for the class ("CLSID\{...}\ProgID"), allocated
    // with CoTaskMemAlloc; REGDB_E_CLASSNOTREG when there is none.
    HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

    // The class object of a registered class, queried for riid:
    // REGDB_E_CLASSNOTREG when the class or its InprocServer32 entry is
    // missing or the context has no in-process server, CO_E_DLLNOTFOUND when
    // the library cannot be loaded, CO_E_ERRORINDLL when it does not export
    // DllGetClassObject; otherwise what DllGetClassObject returns.
    HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);

    // Creates an object through the class factory of the class.
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                             void** ppv);
}

// Creates an object of the class registered under the ProgID (UTF-8).
HRESULT CreateInstanceByProgID(std::string_view progId, REFIID riid, void** ppv);

} // namespace KORU::PLATFORM
