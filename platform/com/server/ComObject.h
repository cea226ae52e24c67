// COM objects of a server: reference counting, interface maps, creation
// (plain and aggregated) and the creator that a class factory calls.
//
// A class T derives from CComObjectRootBase and from the interfaces it
// implements (usually through IDispatchImpl and ISupportErrorInfoImpl), and
// lists its interfaces in a static GetInterfaceMap:
//
//   static const CInterfaceEntry* GetInterfaceMap()
//   {
//       static const CInterfaceEntry map[] = {
//           InterfaceEntry<CThing, IThing2>(IID_IThing2),
//           InterfaceEntry<CThing, IThing2>(IID_IThing),
//           InterfaceEntry<CThing, IThing2>(IID_IDispatch),
//           InterfaceEntry<CThing, ISupportErrorInfo>(IID_ISupportErrorInfo),
//           {}};
//       return map;
//   }
//
// The first entry is the object's identity (IID_IUnknown). T stays
// abstract: CComObject<T> (or, when aggregated, CComAggObject<T>) adds
// QueryInterface, AddRef and Release and is the type that is allocated.
// T may define FinalConstruct (run once the object is complete; a failure
// destroys it) and FinalRelease (run before the last reference deletes it).
// Each live object locks the server's module.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/server/ComModule.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

namespace KORU::PLATFORM
{

struct CInterfaceEntry
{
    const IID* iid = nullptr;
    IUnknown* (*cast)(void* object) = nullptr;
};

// An entry answering iid with the interface Itf of the class T.
template <class T, class Itf> constexpr CInterfaceEntry InterfaceEntry(const IID& iid)
{
    return {&iid, [](void* object) -> IUnknown* { return static_cast<Itf*>(static_cast<T*>(object)); }};
}

class CComObjectRootBase
{
public:
    // Whether a class factory may create the class as part of an
    // aggregate; a class shadows this to refuse.
    static constexpr bool kAggregatable = true;

    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    // The controlling unknown of an aggregated object, else null.
    IUnknown* OuterUnknown() const { return m_outer; }

    ULONG InternalAddRef() { return ++m_refs; }
    ULONG InternalRelease() { return --m_refs; }

    // QueryInterface over an interface map; object is the T* as void*.
    static HRESULT InternalQueryInterface(void* object, const CInterfaceEntry* map, REFIID riid, void** ppv)
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (map == nullptr || map[0].iid == nullptr)
            return E_NOINTERFACE;
        if (riid == IID_IUnknown)
        {
            IUnknown* identity = map[0].cast(object);
            identity->AddRef();
            *ppv = identity;
            return S_OK;
        }
        for (const CInterfaceEntry* entry = map; entry->iid != nullptr; ++entry)
        {
            if (*entry->iid == riid)
            {
                IUnknown* itf = entry->cast(object);
                itf->AddRef();
                *ppv = itf;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

protected:
    CComObjectRootBase() = default;
    ~CComObjectRootBase() = default;

    std::atomic<ULONG> m_refs{0};
    IUnknown* m_outer = nullptr;
};

namespace detail
{
// Creation and destruction of objects lock the module.
struct CModuleLock
{
    CModuleLock()
    {
        CComModule::Instance().Lock();
        CComModule::Instance().ObjectCreated();
    }
    ~CModuleLock()
    {
        CComModule::Instance().ObjectDestroyed();
        CComModule::Instance().Unlock();
    }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;
};
} // namespace detail

// A stand-alone object of class T.
template <class T> class CComObject final : private detail::CModuleLock, public T
{
public:
    CComObject() = default;

    // A new object after FinalConstruct, with reference count 0: the caller
    // queries it (which adds the first reference) or deletes it.
    static HRESULT CreateInstance(CComObject** pp)
    {
        if (pp == nullptr)
            return E_POINTER;
        *pp = nullptr;
        CComObject* object = nullptr;
        try
        {
            object = new CComObject;
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        catch (...)
        {
            return E_UNEXPECTED;
        }
        // The object holds a reference while it finishes construction, so
        // that interfaces handed out inside FinalConstruct cannot delete it.
        object->InternalAddRef();
        HRESULT hr = object->FinalConstruct();
        object->InternalRelease();
        if (FAILED(hr))
        {
            delete object;
            return hr;
        }
        *pp = object;
        return S_OK;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return T::InternalQueryInterface(static_cast<T*>(this), T::GetInterfaceMap(), riid, ppv);
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG left = this->InternalRelease();
        if (left == 0)
        {
            // Held again while FinalRelease runs, so that a reference taken
            // and dropped there does not delete the object twice.
            this->InternalAddRef();
            this->FinalRelease();
            delete this;
        }
        return left;
    }
};

// The inner object of an aggregate: its IUnknown members delegate to the
// controlling unknown.
template <class T> class CComContainedObject final : public T
{
public:
    explicit CComContainedObject(IUnknown* outer) { this->m_outer = outer; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return this->m_outer->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return this->m_outer->AddRef(); }
    ULONG Release() override { return this->m_outer->Release(); }
};

// An object of class T aggregated into a controlling object: it answers
// the controlling object's queries through its own, non-delegating
// IUnknown, which only the controlling object holds.
template <class T> class CComAggObject final : private detail::CModuleLock, public IUnknown
{
public:
    explicit CComAggObject(IUnknown* outer) : m_contained(outer) {}

    static HRESULT CreateInstance(IUnknown* outer, CComAggObject** pp)
    {
        if (pp == nullptr)
            return E_POINTER;
        *pp = nullptr;
        if (outer == nullptr)
            return E_INVALIDARG;
        CComAggObject* object = nullptr;
        try
        {
            object = new CComAggObject(outer);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        catch (...)
        {
            return E_UNEXPECTED;
        }
        object->m_refs = 1;
        HRESULT hr = object->m_contained.FinalConstruct();
        object->m_refs = 0;
        if (FAILED(hr))
        {
            delete object;
            return hr;
        }
        *pp = object;
        return S_OK;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown)
        {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return T::InternalQueryInterface(static_cast<T*>(&m_contained), T::GetInterfaceMap(), riid, ppv);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
        {
            m_refs = 1;
            m_contained.FinalRelease();
            delete this;
        }
        return left;
    }

private:
    ~CComAggObject() = default;

    std::atomic<ULONG> m_refs{0};
    CComContainedObject<T> m_contained;
};

// The creator of class T for a class factory (ComCreatorFunction). With a
// controlling unknown the object is aggregated: that requires an
// aggregatable class and a request for IID_IUnknown, else
// CLASS_E_NOAGGREGATION.
template <class T> HRESULT CreateComInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter != nullptr)
    {
        if (!T::kAggregatable || riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        CComAggObject<T>* object = nullptr;
        HRESULT hr = CComAggObject<T>::CreateInstance(pUnkOuter, &object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    CComObject<T>* object = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    object->AddRef();
    hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

} // namespace KORU::PLATFORM
