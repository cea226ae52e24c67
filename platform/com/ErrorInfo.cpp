#include "platform/com/ErrorInfo.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>

namespace KORU::PLATFORM
{

namespace
{

// One error object with both faces. The fields are guarded by a mutex
// because an error object may be read on another thread than the one that
// filled it.
class CErrorObject final : public IErrorInfo, public ICreateErrorInfo
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetGUID(GUID* pGUID) override
    {
        if (pGUID == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return Read(m_source, p); }
    HRESULT GetDescription(BSTR* p) override { return Read(m_description, p); }
    HRESULT GetHelpFile(BSTR* p) override { return Read(m_helpFile, p); }
    HRESULT GetHelpContext(DWORD* p) override
    {
        if (p == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *p = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID rguid) override
    {
        std::lock_guard lock(m_mutex);
        m_guid = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR text) override { return Write(m_source, text); }
    HRESULT SetDescription(LPOLESTR text) override { return Write(m_description, text); }
    HRESULT SetHelpFile(LPOLESTR text) override { return Write(m_helpFile, text); }
    HRESULT SetHelpContext(DWORD value) override
    {
        std::lock_guard lock(m_mutex);
        m_helpContext = value;
        return S_OK;
    }

private:
    // A text that was never set reads as a null BSTR.
    struct Text
    {
        bool set = false;
        std::u16string value;
    };

    HRESULT Read(const Text& field, BSTR* out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *out = nullptr;
        if (!field.set)
            return S_OK;
        *out = BstrFromUtf16(field.value);
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }

    HRESULT Write(Text& field, LPCOLESTR text)
    {
        try
        {
            std::lock_guard lock(m_mutex);
            field.set = text != nullptr;
            field.value = text != nullptr ? std::u16string(text) : std::u16string();
            return S_OK;
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

    ~CErrorObject() = default;

    std::atomic<ULONG> m_refs{1};
    std::mutex m_mutex;
    GUID m_guid{};
    Text m_source;
    Text m_description;
    Text m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's slot; the reference it holds is released when the thread
// ends.
CComPtr<IErrorInfo>& ThreadSlot()
{
    thread_local CComPtr<IErrorInfo> slot;
    return slot;
}

} // namespace

extern "C"
{

    HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo)
    {
        if (dwReserved != 0)
            return E_INVALIDARG;
        ThreadSlot() = CComPtr<IErrorInfo>(perrinfo);
        return S_OK;
    }

    HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo)
    {
        if (dwReserved != 0 || pperrinfo == nullptr)
            return E_INVALIDARG;
        *pperrinfo = ThreadSlot().Detach();
        return *pperrinfo == nullptr ? S_FALSE : S_OK;
    }

    HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
    {
        if (pperrinfo == nullptr)
            return E_INVALIDARG;
        auto* object = new (std::nothrow) CErrorObject;
        *pperrinfo = object;
        return object == nullptr ? E_OUTOFMEMORY : S_OK;
    }

} // extern "C"

} // namespace KORU::PLATFORM
