// One optional value of a parameter class: the value and its has-value flag.
// Getters of the parameter family return the flag and write the value only
// when it is set, so that a default the caller put in the out argument
// survives an unset value.
#pragma once

#include <utility>

namespace KORU::QOR
{

template <class T> class COptionalValue
{
public:
    COptionalValue() = default;

    // Writes the value to `out` only when it is set; returns the flag.
    bool Get(T& out) const
    {
        if (m_bSet)
        {
            out = m_Value;
        }
        return m_bSet;
    }
    void Set(T value)
    {
        m_Value = std::move(value);
        m_bSet = true;
    }
    // Stores a value and leaves it unset: a reset value that getters do not
    // report.
    void Store(T value)
    {
        m_Value = std::move(value);
        m_bSet = false;
    }
    // Sets the value only when none is set yet (presets).
    void Fill(T value)
    {
        if (!m_bSet)
        {
            Set(std::move(value));
        }
    }
    void Clear() { m_bSet = false; }
    // Moves the value to `out` when it is set and leaves it unset; returns
    // the flag. For a caller that needs the value only once.
    bool Take(T& out)
    {
        if (!m_bSet)
        {
            return false;
        }
        out = std::move(m_Value);
        m_Value = T{};
        m_bSet = false;
        return true;
    }
    bool IsSet() const { return m_bSet; }
    const T& Value() const { return m_Value; }

    // Copies the flag in any case and the value only when the source has
    // one.
    void CopySetFrom(const COptionalValue& other)
    {
        if (other.m_bSet)
        {
            m_Value = other.m_Value;
        }
        m_bSet = other.m_bSet;
    }

private:
    T m_Value{};
    bool m_bSet = false;
};

} // namespace KORU::QOR
