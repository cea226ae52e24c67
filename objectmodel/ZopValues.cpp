/*
 * Creates, clones and prints the boxed values. Create hands a new box out through its interface,
 * and Clone builds a separate box from the stored value, with its own reference count.
 */
#include "objectmodel/ZopValues.h"

#include <charconv>

namespace Koru::ZOP
{
namespace
{

void AppendReal(std::string& text, double value)
{
    // The shortest form of a double needs at most 24 characters. to_chars writes no terminator,
    // hence the append up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

} // namespace

CZOPPtr<IInt32> Int32::Create(int32_t value)
{
    return NewZOPObject<Int32>(value);
}
CZOPPtr<IObject> Int32::Clone() const
{
    return NewZOPObject<Int32>(m_Value);
}
void Int32::GetText(std::string& text) const
{
    text = std::to_string(m_Value);
}

CZOPPtr<IReal64> Real64::Create(double value)
{
    return NewZOPObject<Real64>(value);
}
CZOPPtr<IObject> Real64::Clone() const
{
    return NewZOPObject<Real64>(m_Value);
}
void Real64::GetText(std::string& text) const
{
    text.clear();
    AppendReal(text, m_Value);
}

CZOPPtr<IReal64Array> Real64Array::Create(const std::vector<double>& values)
{
    return NewZOPObject<Real64Array>(values);
}
CZOPPtr<IObject> Real64Array::Clone() const
{
    return NewZOPObject<Real64Array>(m_Values);
}
void Real64Array::GetText(std::string& text) const
{
    text.clear();
    for (std::size_t i = 0; i < m_Values.size(); ++i)
    {
        // The blank goes before each element but the first: 1 and 2.5 give "1 2.5", and an empty
        // array gives empty text.
        if (i != 0)
        {
            text.push_back(' ');
        }
        AppendReal(text, m_Values[i]);
    }
}

CZOPPtr<IString> String::Create(const std::string& value)
{
    return NewZOPObject<String>(value);
}
CZOPPtr<IObject> String::Clone() const
{
    return NewZOPObject<String>(m_Value);
}

} // namespace Koru::ZOP
