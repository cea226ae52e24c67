// A pointer that the caller keeps owning (a cancel request, a progress
// receiver), held with its has-value flag, and the status out-argument
// that may be null.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

template <class T> class CHeldPointer
{
public:
    // A non-null pointer is held and marked set, null clears; returns
    // whether one is held.
    bool Set(T* pointer)
    {
        m_pPointer = pointer;
        m_bSet = pointer != nullptr;
        return m_bSet;
    }
    // Copies the held pointer out when one is held; returns whether one is.
    bool Get(T** out) const
    {
        if (m_bSet && out != nullptr)
        {
            *out = m_pPointer;
        }
        return m_bSet;
    }
    // The held pointer, or null.
    T* Value() const { return m_bSet ? m_pPointer : nullptr; }

private:
    T* m_pPointer = nullptr;
    bool m_bSet = false;
};

// Writes a status to an out-argument that may be null.
inline void PutStatus(uint32_t* out, uint32_t value)
{
    if (out != nullptr)
    {
        *out = value;
    }
}

} // namespace KORU::QOR
