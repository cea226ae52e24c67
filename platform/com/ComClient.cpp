#include "platform/com/ComClient.h"

#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/DynamicLibrary.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace KORU::PLATFORM
{

namespace
{

// The longest registry text this side reads; a longer value is not a class
// path or identifier.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// The default value of HKEY_CLASSES_ROOT\<path> as text, or no value when
// the key or value is missing or is not a string.
std::optional<std::string> ReadClassesText(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::string> result;
    if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size <= kMaxValueBytes)
    {
        std::string text(size, '\0');
        if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
                ERROR_SUCCESS &&
            size <= text.size())
        {
            text.resize(size);
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            result = std::move(text);
        }
    }
    RegCloseKey(key);
    return result;
}

// A ProgID is one key name: it may not hold the separator of key paths.
bool IsPlainKeyName(std::string_view name)
{
    return !name.empty() && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

HRESULT ClassFromProgID(std::string_view progId, CLSID& clsid)
{
    if (!IsPlainKeyName(progId))
        return CO_E_CLASSSTRING;
    std::optional<std::string> text = ReadClassesText(std::string(progId) + "\\CLSID");
    if (!text)
        return CO_E_CLASSSTRING;
    std::optional<GUID> guid = ParseGuid(*text);
    if (!guid)
        return CO_E_CLASSSTRING;
    clsid = *guid;
    return S_OK;
}

// The libraries loaded so far, by path; they stay loaded.
struct LoadedServers
{
    std::mutex mutex;
    std::map<std::string, PFN_DllGetClassObject> entries;
};

LoadedServers& Servers()
{
    static LoadedServers* servers = new LoadedServers;
    return *servers;
}

HRESULT FindClassObjectEntry(const std::string& path, PFN_DllGetClassObject& entry)
{
    LoadedServers& servers = Servers();
    std::lock_guard lock(servers.mutex);
    auto found = servers.entries.find(path);
    if (found != servers.entries.end())
    {
        entry = found->second;
        return S_OK;
    }
    CDynamicLibrary library;
    std::string error;
    if (!library.Load(path, error))
        return CO_E_DLLNOTFOUND;
    auto function = reinterpret_cast<PFN_DllGetClassObject>(library.GetSymbol("DllGetClassObject"));
    if (function == nullptr)
        return CO_E_ERRORINDLL;
    library.Keep();
    servers.entries.emplace(path, function);
    entry = function;
    return S_OK;
}

} // namespace

extern "C"
{

    void* CoTaskMemAlloc(size_t cb)
    {
        return std::malloc(cb == 0 ? 1 : cb);
    }

    void CoTaskMemFree(void* pv)
    {
        std::free(pv);
    }

    HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
    {
        if (lpszProgID == nullptr || lpclsid == nullptr)
            return E_INVALIDARG;
        try
        {
            size_t n = 0;
            while (lpszProgID[n] != 0)
                ++n;
            return ClassFromProgID(Utf16ToUtf8({lpszProgID, n}), *lpclsid);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
    {
        if (lplpszProgID == nullptr)
            return E_INVALIDARG;
        *lplpszProgID = nullptr;
        try
        {
            std::optional<std::string> text = ReadClassesText("CLSID\\" + GuidToString(clsid) + "\\ProgID");
            if (!text || text->empty())
                return REGDB_E_CLASSNOTREG;
            std::u16string wide = Utf8ToUtf16(*text);
            auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
            if (out == nullptr)
                return E_OUTOFMEMORY;
            std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
            *lplpszProgID = out;
            return S_OK;
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* /*pvReserved*/, REFIID riid,
                             void** ppv)
    {
        if (ppv == nullptr)
            return E_INVALIDARG;
        *ppv = nullptr;
        if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0)
            return REGDB_E_CLASSNOTREG;
        try
        {
            std::optional<std::string> path =
                ReadClassesText("CLSID\\" + GuidToString(rclsid) + "\\InprocServer32");
            if (!path || path->empty())
                return REGDB_E_CLASSNOTREG;
            PFN_DllGetClassObject entry = nullptr;
            HRESULT hr = FindClassObjectEntry(*path, entry);
            if (FAILED(hr))
                return hr;
            return entry(rclsid, riid, ppv);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                             void** ppv)
    {
        if (ppv == nullptr)
            return E_INVALIDARG;
        *ppv = nullptr;
        CComPtr<IClassFactory> factory;
        HRESULT hr =
            CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.ReceiveVoid());
        if (FAILED(hr))
            return hr;
        if (!factory)
            return E_UNEXPECTED;
        return factory->CreateInstance(pUnkOuter, riid, ppv);
    }

} // extern "C"

namespace
{

// Leaves error information for a ProgID that has no class registered: the
// client is told which registry store was searched and how the server gets
// registered there. Failing to make the object leaves none.
void ReportUnregisteredProgID(std::string_view progId)
{
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Receive())) || !create)
        return;
    const char* const named = std::getenv("KORU_REGISTRY_FILE");
    std::string text = "The ProgID " + std::string(progId) + " is not registered in the registry store " +
                       RegistryStorePath();
    text += (named != nullptr && *named != '\0') ? " named by KORU_REGISTRY_FILE"
                                                  : " (KORU_REGISTRY_FILE is not set)";
    text += "; koru_regsvr registers the server.";
    std::u16string description = Utf8ToUtf16(text);
    std::u16string source = Utf8ToUtf16(progId);
    create->SetSource(source.data());
    create->SetDescription(description.data());
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(IID_IErrorInfo, info)))
        SetErrorInfo(0, info.Get());
}

} // namespace

HRESULT CreateInstanceByProgID(std::string_view progId, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_INVALIDARG;
    *ppv = nullptr;
    CLSID clsid{};
    HRESULT hr = S_OK;
    try
    {
        hr = ClassFromProgID(progId, clsid);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    if (hr == CO_E_CLASSSTRING)
    {
        try
        {
            ReportUnregisteredProgID(progId);
        }
        catch (const std::bad_alloc&)
        {
            // The code alone tells the caller.
        }
        return hr;
    }
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

} // namespace KORU::PLATFORM
