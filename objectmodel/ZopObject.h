// The object model's base interface and its reference-counted pointers.
//
// Every interface of the object model reaches IObject as a virtual base, so
// one object offers several interfaces and all of them share one reference
// count. CZOPPtr<T> holds one reference through interface T; CZOPDynPtr<T>
// is the view of an object through another interface, empty when the object
// does not offer it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Koru::ZOP
{

template <class T> class CZOPPtr;

// Thrown (as CZOPPtr<IException>) when an empty pointer is dereferenced.
[[noreturn]] void ThrowEmptyPointerAccess();

class IObject
{
public:
    // A new, independent copy of the object.
    virtual CZOPPtr<IObject> Clone() const = 0;
    // The object's text; for an exception its message.
    virtual void GetText(std::string& text) const = 0;
    // Reference counting; Release destroys the object with its last reference.
    virtual uint32_t AddRef() const noexcept = 0;
    virtual uint32_t Release() const noexcept = 0;
    // The address of the complete object: the same for every interface view.
    virtual const void* GetImplementation() const noexcept = 0;

protected:
    IObject() = default;
    IObject(const IObject&) = default;
    IObject& operator=(const IObject&) = default;
    virtual ~IObject() = default;
};

template <class T> class CZOPPtr
{
    static_assert(std::is_base_of_v<IObject, T>, "an object-model pointer holds an IObject interface");

public:
    using element_type = T;

    CZOPPtr() noexcept = default;
    CZOPPtr(std::nullptr_t) noexcept {}

    // Takes a new reference to the object behind the raw interface pointer.
    explicit CZOPPtr(T* pointer) noexcept : m_pInterface(pointer), m_pObject(pointer) { Acquire(); }

    CZOPPtr(const CZOPPtr& other) noexcept : m_pInterface(other.m_pInterface), m_pObject(other.m_pObject)
    {
        Acquire();
    }

    CZOPPtr(CZOPPtr&& other) noexcept
        : m_pInterface(std::exchange(other.m_pInterface, nullptr)),
          m_pObject(std::exchange(other.m_pObject, nullptr))
    {
    }

    // Upcast: a pointer to a derived interface converts to one of its bases.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CZOPPtr(const CZOPPtr<U>& other) noexcept : m_pInterface(other.get()), m_pObject(other.GetObject())
    {
        Acquire();
    }

    ~CZOPPtr() { Drop(); }

    CZOPPtr& operator=(CZOPPtr other) noexcept
    {
        swap(other);
        return *this;
    }

    void swap(CZOPPtr& other) noexcept
    {
        std::swap(m_pInterface, other.m_pInterface);
        std::swap(m_pObject, other.m_pObject);
    }

    // Releases the held reference; the pointer becomes empty.
    void reset() noexcept
    {
        Drop();
        m_pInterface = nullptr;
        m_pObject = nullptr;
    }

    T* get() const noexcept { return m_pInterface; }

    T* operator->() const
    {
        if (m_pInterface == nullptr)
        {
            ThrowEmptyPointerAccess();
        }
        return m_pInterface;
    }

    T& operator*() const { return *operator->(); }

    explicit operator bool() const noexcept { return m_pInterface != nullptr; }

    // The cached pointer through which references are added and released.
    const IObject* GetObject() const noexcept { return m_pObject; }

    // Two pointers are equal when they hold the same object, whatever the
    // interface they view it through.
    template <class U> bool operator==(const CZOPPtr<U>& other) const noexcept
    {
        return Identity() == other.Identity();
    }
    bool operator==(std::nullptr_t) const noexcept { return m_pInterface == nullptr; }

    const void* Identity() const noexcept { return m_pObject ? m_pObject->GetImplementation() : nullptr; }

private:
    void Acquire() noexcept
    {
        if (m_pObject != nullptr)
        {
            m_pObject->AddRef();
        }
    }
    void Drop() noexcept
    {
        if (m_pObject != nullptr)
        {
            m_pObject->Release();
        }
    }

    T* m_pInterface = nullptr;
    const IObject* m_pObject = nullptr;
};

// The object held by another pointer, viewed through interface T; empty when
// the object does not offer T. The view holds a reference of its own.
template <class T> class CZOPDynPtr : public CZOPPtr<T>
{
public:
    CZOPDynPtr() noexcept = default;

    template <class U>
    CZOPDynPtr(const CZOPPtr<U>& other) noexcept : CZOPPtr<T>(other ? dynamic_cast<T*>(other.get()) : nullptr)
    {
    }

    template <class U>
    explicit CZOPDynPtr(U* pointer) noexcept : CZOPPtr<T>(pointer ? dynamic_cast<T*>(pointer) : nullptr)
    {
    }
};

// Reference counting shared by every object implementation. An object starts
// without references; the first CZOPPtr takes one, the last one destroys it.
class CObjectBase : public virtual IObject
{
public:
    uint32_t AddRef() const noexcept override
    {
        return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    uint32_t Release() const noexcept override
    {
        const uint32_t remaining = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0)
        {
            delete this;
        }
        return remaining;
    }

    const void* GetImplementation() const noexcept override { return dynamic_cast<const void*>(this); }

protected:
    CObjectBase() = default;
    // A copy is a new object: it starts without references.
    CObjectBase(const CObjectBase&) : IObject() {}
    CObjectBase& operator=(const CObjectBase&) = delete;
    ~CObjectBase() override = default;

private:
    mutable std::atomic<uint32_t> m_RefCount{0};
};

// Creates an object of implementation class TImpl and hands out its first
// reference.
template <class TImpl, class... TArgs> CZOPPtr<TImpl> NewZOPObject(TArgs&&... arguments)
{
    return CZOPPtr<TImpl>(new TImpl(std::forward<TArgs>(arguments)...));
}

} // namespace Koru::ZOP
