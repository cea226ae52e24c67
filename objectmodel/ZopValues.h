// Value objects of the object model: boxes for the arguments of a creation
// with arguments, and the boxed boolean.
#pragma once

#include "objectmodel/ZopObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Koru
{

// Boxed boolean of one byte.
struct _Bool
{
    // The constructors store 0 or 1, but the field is public, and any non-zero byte reads as true.
    uint8_t m_Value = 0;

    constexpr _Bool() = default;
    // Not explicit, so a plain bool can be passed or assigned where a _Bool is expected.
    constexpr _Bool(bool value) : m_Value(value ? 1 : 0) {}
    constexpr operator bool() const { return m_Value != 0; }
    _Bool& operator=(const _Bool&) = default;
};

} // namespace Koru

namespace Koru::ZOP
{

class IInt32 : public virtual IObject
{
public:
    virtual int32_t GetValue() const = 0;
};

class IReal64 : public virtual IObject
{
public:
    virtual double GetValue() const = 0;
};

// Returns a reference into the object rather than a copy; it is valid only while some pointer
// keeps the array alive.
class IReal64Array : public virtual IObject
{
public:
    virtual const std::vector<double>& GetValue() const = 0;
};

// The same lifetime rule holds for the string: copy it before the last reference goes.
class IString : public virtual IObject
{
public:
    virtual const std::string& GetValue() const = 0;
};

// Both bases reach one shared IObject through virtual inheritance, so the counting in CObjectBase
// also serves callers that hold only IInt32. The other boxes are built the same way.
class Int32 final : public CObjectBase, public IInt32
{
public:
    static CZOPPtr<IInt32> Create(int32_t value);

    // A directly constructed box has no references yet; Create or NewZOPObject gives it the first,
    // and the last Release deletes it. It must therefore live on the heap.
    explicit Int32(int32_t value) : m_Value(value) {}
    int32_t GetValue() const override { return m_Value; }
    CZOPPtr<IObject> Clone() const override;
    void GetText(std::string& text) const override;

private:
    int32_t m_Value;
};

class Real64 final : public CObjectBase, public IReal64
{
public:
    static CZOPPtr<IReal64> Create(double value);

    explicit Real64(double value) : m_Value(value) {}
    double GetValue() const override { return m_Value; }
    CZOPPtr<IObject> Clone() const override;
    // Shortest text that reads back as the same double.
    void GetText(std::string& text) const override;

private:
    double m_Value;
};

class Real64Array final : public CObjectBase, public IReal64Array
{
public:
    // The values are copied.
    static CZOPPtr<IReal64Array> Create(const std::vector<double>& values);

    // Taken by value and moved, so a temporary vector is not copied and an lvalue is copied once.
    explicit Real64Array(std::vector<double> values) : m_Values(std::move(values)) {}
    const std::vector<double>& GetValue() const override { return m_Values; }
    CZOPPtr<IObject> Clone() const override;
    // The values separated by single blanks.
    void GetText(std::string& text) const override;

private:
    std::vector<double> m_Values;
};

class String final : public CObjectBase, public IString
{
public:
    static CZOPPtr<IString> Create(const std::string& value);

    explicit String(std::string value) : m_Value(std::move(value)) {}
    const std::string& GetValue() const override { return m_Value; }
    CZOPPtr<IObject> Clone() const override;
    // Replaces whatever the caller's string held, as the other boxes do.
    void GetText(std::string& text) const override { text = m_Value; }

private:
    std::string m_Value;
};

// The Make functions give a box already viewed through its value interface, which converts to
// CZOPPtr<IObject> for an argument list.
inline CZOPPtr<IInt32> MakeInt32(int32_t value)
{
    return Int32::Create(value);
}
inline CZOPPtr<IReal64> MakeReal64(double value)
{
    return Real64::Create(value);
}
inline CZOPPtr<IReal64Array> MakeReal64Array(const std::vector<double>& values)
{
    return Real64Array::Create(values);
}
inline CZOPPtr<IString> MakeString(const std::string& value)
{
    return String::Create(value);
}

} // namespace Koru::ZOP
