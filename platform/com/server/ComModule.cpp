#include "platform/com/server/ComModule.h"

#include "platform/DynamicLibrary.h"
#include "platform/com/Registrar.h"

#include <new>

namespace KORU::PLATFORM
{

namespace
{

// The class factory of one class. The module holds one reference to keep
// it cached; only references beyond that one lock the module, so a cached
// factory alone does not keep the library loaded.
class CCachedClassFactory final : public IClassFactory
{
public:
    CCachedClassFactory(CComModule& module, ComCreatorFunction creator) : m_module(module), m_creator(creator)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        ULONG count = ++m_refs;
        if (count == 2)
            m_module.Lock();
        return count;
    }
    ULONG Release() override
    {
        ULONG count = --m_refs;
        if (count == 1)
            m_module.Unlock();
        else if (count == 0)
            delete this;
        return count;
    }

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        return m_creator(pUnkOuter, riid, ppv);
    }
    HRESULT LockServer(BOOL fLock) override
    {
        if (fLock)
            m_module.Lock();
        else
            m_module.Unlock();
        return S_OK;
    }

private:
    ~CCachedClassFactory() = default;

    CComModule& m_module;
    ComCreatorFunction m_creator;
    std::atomic<ULONG> m_refs{1};
};

} // namespace

CComModule& CComModule::Instance()
{
    static CComModule module;
    return module;
}

CComModule::CComModule()
    : m_modulePath(ModulePathOfAddress(reinterpret_cast<const void*>(&CComModule::Instance)))
{
    m_replacements["MODULE"] = m_modulePath;
}

CComModule::~CComModule()
{
    Term();
}

void CComModule::Init(std::vector<CComClassEntry> classes, const CTypeLibraryInfo* typeLibrary)
{
    Term();
    std::lock_guard lock(m_mutex);
    m_classes.clear();
    for (CComClassEntry& entry : classes)
        m_classes.push_back({std::move(entry), nullptr});
    m_typeLibrary = typeLibrary;
}

void CComModule::Term()
{
    std::vector<IClassFactory*> factories;
    {
        std::lock_guard lock(m_mutex);
        for (ClassSlot& slot : m_classes)
        {
            if (slot.factory != nullptr)
                factories.push_back(slot.factory);
            slot.factory = nullptr;
        }
    }
    for (IClassFactory* factory : factories)
        factory->Release();
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    {
        std::lock_guard lock(m_mutex);
        ClassSlot* found = nullptr;
        for (ClassSlot& slot : m_classes)
            if (slot.entry.clsid == rclsid)
                found = &slot;
        if (found == nullptr || found->entry.creator == nullptr)
            return CLASS_E_CLASSNOTAVAILABLE;
        if (found->factory == nullptr)
        {
            found->factory = new (std::nothrow) CCachedClassFactory(*this, found->entry.creator);
            if (found->factory == nullptr)
                return E_OUTOFMEMORY;
        }
        factory = found->factory;
        // Held across the query so that Term on another thread cannot free
        // it meanwhile.
        factory->AddRef();
    }
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CComModule::CanUnloadNow() const
{
    return m_locks == 0 && m_objects == 0 ? S_OK : S_FALSE;
}

HRESULT CComModule::UpdateRegistryFromScript(const std::string& script, bool doRegister) const
{
    try
    {
        std::map<std::string, std::string> replacements;
        {
            std::lock_guard lock(m_mutex);
            replacements = m_replacements;
        }
        return RunRegistrarScript(script, replacements, doRegister);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

void CComModule::AddReplacement(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_replacements[name] = value;
}

HRESULT CComModule::RegisterServer()
{
    if (m_modulePath.empty())
        return SELFREG_E_CLASS;
    try
    {
        return RunScripts(true);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT CComModule::UnregisterServer()
{
    try
    {
        return RunScripts(false);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT CComModule::RunScripts(bool doRegister)
{
    std::vector<std::string> scripts;
    const CTypeLibraryInfo* typeLibrary = nullptr;
    {
        std::lock_guard lock(m_mutex);
        for (const ClassSlot& slot : m_classes)
            scripts.push_back(slot.entry.registrarScript);
        typeLibrary = m_typeLibrary;
    }
    if (doRegister)
    {
        for (const std::string& script : scripts)
        {
            if (script.empty())
                continue;
            HRESULT hr = UpdateRegistryFromScript(script, true);
            if (FAILED(hr))
                return hr;
        }
        if (typeLibrary != nullptr)
            return RegisterTypeLibrary(*typeLibrary, m_modulePath);
        return S_OK;
    }
    HRESULT first = S_OK;
    for (const std::string& script : scripts)
    {
        if (script.empty())
            continue;
        HRESULT hr = UpdateRegistryFromScript(script, false);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    if (typeLibrary != nullptr)
    {
        HRESULT hr = UnregisterTypeLibrary(*typeLibrary);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}

} // namespace KORU::PLATFORM
