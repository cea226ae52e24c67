/*
 * Builds the object model's exceptions and throws them. Filled-in details are wrapped in a
 * reference-counted object, which is thrown as a pointer, so a caught exception lives as long as
 * some handler holds a reference. Bad creation arguments and access through an empty pointer are
 * reported by the same route, with texts looked up by constant key.
 */
#include "objectmodel/ZopException.h"

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopValues.h"

#include <utility>

namespace Koru::ZOP
{
namespace
{

class CException final : public CObjectBase, public IException
{
public:
    // The details are set once here; the class has no setter, so holders of the same exception can
    // share it.
    explicit CException(ExceptionInfo info) : m_Info(std::move(info)) {}

    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CException>(m_Info); }
    void GetText(std::string& text) const override { text = m_Info.message; }
    std::string GetComponent() const override { return m_Info.component; }
    std::string GetSourceFile() const override { return m_Info.sourceFile; }
    int32_t GetLine() const override { return m_Info.line; }
    std::string GetFunction() const override { return m_Info.function; }
    std::string GetArgumentName() const override { return m_Info.argumentName; }

private:
    ExceptionInfo m_Info;
};

// File and line recorded are those of this helper; the argument name tells the failing cases
// apart.
[[noreturn]] void ThrowArgumentInvalid(const std::string& argumentName)
{
    ThrowZOPException({"ZOP", __FILE__, __LINE__, "Koru::ZOP::CreateZOPObjectWithArgs",
                       GetZOPConstant("Koru.ZOP.Exception.ArgumentInvalid"), argumentName});
}

// An empty pointer gives an empty view as well, so a missing argument fails just like one of the
// wrong type.
std::string StringArgument(const CZOPPtr<IObject>& argument, const char* name)
{
    CZOPDynPtr<IString> text(argument);
    if (!text)
    {
        ThrowArgumentInvalid(name);
    }
    return text->GetValue();
}

} // namespace

CZOPPtr<IException> CreateZOPException(ExceptionInfo info)
{
    return NewZOPObject<CException>(std::move(info));
}

void ThrowZOPException(ExceptionInfo info)
{
    // The thrown type is CZOPPtr<IException>. A handler for CZOPPtr<IObject> does not catch it,
    // since the pointer classes are unrelated types.
    throw CreateZOPException(std::move(info));
}

std::string GetExceptionText(const CZOPPtr<IException>& exception)
{
    std::string text;
    // Without this test, operator-> on an empty pointer would itself throw.
    if (exception)
    {
        exception->GetText(text);
    }
    return text;
}

void ThrowEmptyPointerAccess()
{
    ThrowZOPException({"ZOP", __FILE__, __LINE__, "Koru::ZOP::CZOPPtr::operator->",
                       GetZOPConstant("Koru.ZOP.Exception.ObjectInvalid1"), "CZOPPtr"});
}

namespace detail
{

// Creator of the built-in exception class: component, source file, line,
// function, message and argument name, any leading part of them.
CZOPPtr<IObject> CreateExceptionFromArguments(const std::vector<CZOPPtr<IObject>>& arguments)
{
    if (arguments.size() > 6)
    {
        ThrowArgumentInvalid("arguments");
    }
    ExceptionInfo info;
    // Both tables follow the argument order and must stay aligned; the null entry marks the line,
    // the one argument that is not a string.
    std::string* texts[] = {&info.component, &info.sourceFile, nullptr,
                            &info.function,  &info.message,    &info.argumentName};
    static const char* const names[] = {"component", "sourceFile", "line",
                                        "function",  "message",    "argumentName"};
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        if (texts[i] != nullptr)
        {
            *texts[i] = StringArgument(arguments[i], names[i]);
            continue;
        }
        CZOPDynPtr<IInt32> line(arguments[i]);
        if (!line)
        {
            ThrowArgumentInvalid(names[i]);
        }
        info.line = line->GetValue();
    }
    return NewZOPObject<CException>(std::move(info));
}

} // namespace detail

} // namespace Koru::ZOP
