// The enumerator shared by both collections: IEnumVARIANT for For Each,
// and the same four operations through a dual interface of its own.
//
// It holds a counted reference to its collection and a position (the count
// of items handed out); each item is asked of the collection by its 1-based
// number. Next writes the fetched count (0 at the end), delivers what
// remains of the list and returns S_FALSE when it delivered fewer items than
// asked for. Clone makes a new enumerator over the same collection at the
// same position.
//
// Traits give the collection and item interfaces, the enumerator's dual
// interface and table, its class, how an item is asked for, and the texts
// of its errors.
#pragma once

#include "automation/com/ComErrors.h"
#include "automation/com/NuvoInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace KORU::NUVO
{

template <class Derived, class Traits>
class CEnumeratorBase : public CComObjectRootBase,
                        public IEnumVARIANT,
                        public ISupportErrorInfoImpl<Traits::kEnumeratorIid>,
                        public IDispatchImpl<typename Traits::DispatchInterface, Traits::kTable>
{
public:
    using Collection = typename Traits::Collection;
    using DispatchInterface = typename Traits::DispatchInterface;

    // Created only by a collection: not creatable, not aggregatable.
    static constexpr bool kAggregatable = false;

    static const CInterfaceEntry* GetInterfaceMap()
    {
        // The dual interface is reached as IDispatch only.
        static const CInterfaceEntry map[] = {
            InterfaceEntry<Derived, IEnumVARIANT>(IID_IEnumVARIANT),
            InterfaceEntry<Derived, DispatchInterface>(IID_IDispatch),
            InterfaceEntry<Derived, ISupportErrorInfo>(IID_ISupportErrorInfo),
            {}};
        return map;
    }

    // Takes a reference to the collection (dropping a previous one) and
    // starts at the beginning.
    HRESULT Init(Collection* collection)
    {
        if (collection == nullptr)
            return SetComErrorText(*Traits::kClsid, Traits::kInitText, 0, nullptr, *Traits::kEnumeratorIid,
                                   E_UNEXPECTED);
        m_Collection = CComPtr<Collection>(collection);
        m_Position = 0;
        return S_OK;
    }

    HRESULT Next(ULONG celt, VARIANT* rgelt, ULONG* pceltFetched) override
    {
        const CErrorOrigin origin{*Traits::kClsid, *Traits::kEnumeratorIid};
        if (celt > 0 && rgelt == nullptr)
            return ReportError(origin, IDS_ERROR_POINTER, E_POINTER);
        if (pceltFetched != nullptr)
            *pceltFetched = 0;
        else if (celt >= 2)
            return ReportErrorText(origin, Traits::kMultipleText, E_INVALIDARG);
        if (!m_Collection)
            return ReportErrorText(origin, Traits::kInitText, E_UNEXPECTED);
        if (celt == 0)
            return S_OK;

        LONG count = 0;
        HRESULT hr = m_Collection->get_Count(&count);
        if (FAILED(hr))
            return hr;
        for (ULONG i = 0; i < celt; ++i)
            VariantInit(&rgelt[i]);
        const uint64_t remaining = count > 0 && static_cast<uint64_t>(count) > m_Position
                                       ? static_cast<uint64_t>(count) - m_Position
                                       : 0;
        if (remaining == 0)
        {
            rgelt[0].vt = VT_ERROR;
            return EndOfList();
        }
        const ULONG wanted = static_cast<ULONG>(std::min<uint64_t>(celt, remaining));
        for (ULONG i = 0; i < wanted; ++i)
        {
            ++m_Position;
            CComPtr<typename Traits::Item> item;
            hr = Traits::GetItem(m_Collection.Get(), static_cast<LONG>(m_Position), item.Receive());
            if (FAILED(hr))
                return ReportErrorText(origin, Traits::kItemFailedText, hr);
            rgelt[i].vt = VT_DISPATCH;
            rgelt[i].pdispVal = item.Detach();
            if (pceltFetched != nullptr)
                ++*pceltFetched;
        }
        return wanted < celt ? EndOfList() : S_OK;
    }

    // Moves on without a bound check; the position stops at its largest
    // value instead of wrapping round to the start.
    HRESULT Skip(ULONG celt) override
    {
        m_Position = static_cast<ULONG>(
            std::min<uint64_t>(static_cast<uint64_t>(m_Position) + celt, std::numeric_limits<ULONG>::max()));
        return S_OK;
    }

    HRESULT Reset() override
    {
        m_Position = 0;
        return S_OK;
    }

    HRESULT Clone(IEnumVARIANT** ppEnum) override { return CloneAs(ppEnum); }

    HRESULT Clone(DispatchInterface** ppEnum) override { return CloneAs(ppEnum); }

protected:
    CEnumeratorBase() = default;
    ~CEnumeratorBase() = default;

private:
    HRESULT EndOfList()
    {
        return SetComErrorText(*Traits::kClsid, Traits::kEndText, 0, nullptr, *Traits::kEndIid, S_FALSE);
    }

    // Both forms of Clone: the copy handed out through the interface asked
    // for, with one reference.
    template <class TInterface> HRESULT CloneAs(TInterface** ppEnum)
    {
        if (ppEnum == nullptr)
            return ReportError({*Traits::kClsid, *Traits::kEnumeratorIid}, IDS_ERROR_POINTER, E_POINTER);
        *ppEnum = nullptr;
        CComObject<Derived>* copy = nullptr;
        const HRESULT hr = MakeClone(copy);
        // MakeClone hands out an object whenever it succeeds; the test of
        // the pointer also lets g++ at -O3 see that (it warns otherwise of
        // a write to a null object, -Wstringop-overflow).
        if (SUCCEEDED(hr) && copy != nullptr)
        {
            copy->AddRef();
            *ppEnum = copy;
        }
        return hr;
    }

    // A new enumerator over the same collection at the same position, with
    // no reference yet.
    HRESULT MakeClone(CComObject<Derived>*& copy)
    {
        const CErrorOrigin origin{*Traits::kClsid, *Traits::kEnumeratorIid};
        CComObject<Derived>* object = nullptr;
        HRESULT hr = CComObject<Derived>::CreateInstance(&object);
        if (FAILED(hr))
            return ReportError(origin, IDS_ERROR_CREATE_ENUMERATOR, hr);
        hr = object->Init(m_Collection.Get());
        if (FAILED(hr))
        {
            delete object;
            return hr;
        }
        object->m_Position = m_Position;
        copy = object;
        return S_OK;
    }

    CComPtr<Collection> m_Collection;
    ULONG m_Position = 0;
};

// The _NewEnum of a collection: a new enumerator of class TEnumerator over
// the collection, handed out as IUnknown. A failure to make or start it is
// reported as IDS_ERROR_CREATE_ENUMERATOR with E_FAIL under the collection's
// origin, and leaves *pVal null.
template <class TEnumerator, class TCollection>
HRESULT NewCollectionEnumerator(TCollection* collection, const CErrorOrigin& origin, IUnknown** pVal)
{
    if (pVal == nullptr)
        return ReportError(origin, IDS_ERROR_POINTER, E_POINTER);
    *pVal = nullptr;
    CComObject<TEnumerator>* enumerator = nullptr;
    if (FAILED(CComObject<TEnumerator>::CreateInstance(&enumerator)))
        return ReportError(origin, IDS_ERROR_CREATE_ENUMERATOR, E_FAIL);
    enumerator->AddRef();
    HRESULT hr = enumerator->Init(collection);
    if (SUCCEEDED(hr))
        hr = enumerator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    enumerator->Release();
    if (FAILED(hr))
    {
        *pVal = nullptr;
        return ReportError(origin, IDS_ERROR_CREATE_ENUMERATOR, E_FAIL);
    }
    return S_OK;
}

} // namespace KORU::NUVO
