// A counted interface pointer: holds one reference and releases it.
#pragma once

#include "platform/com/Interfaces.h"

#include <utility>

namespace KORU::PLATFORM
{

template <class T> class CComPtr
{
public:
    CComPtr() = default;
    // Adds a reference to p.
    CComPtr(T* p) : m_p(p)
    {
        if (m_p != nullptr)
            m_p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.m_p) {}
    CComPtr(CComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CComPtr() { Release(); }

    // Takes over a reference the caller already holds.
    void Attach(T* p)
    {
        Release();
        m_p = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Release()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Releases what is held and hands out the slot, for an [out] T**.
    T** Receive()
    {
        Release();
        return &m_p;
    }
    // Releases what is held and hands out the slot as void**, for
    // QueryInterface-like calls.
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // Queries the held object for another interface.
    template <class Q> HRESULT QueryInterface(REFIID iid, CComPtr<Q>& out) const
    {
        if (m_p == nullptr)
            return E_POINTER;
        return m_p->QueryInterface(iid, out.ReceiveVoid());
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace KORU::PLATFORM
