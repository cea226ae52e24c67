// Exceptions of the object model. They are objects of the model themselves
// and are thrown by value as CZOPPtr<IException>.
#pragma once

#include "objectmodel/ZopGuid.h"
#include "objectmodel/ZopObject.h"

#include <cstdint>
#include <string>

namespace Koru::ZOP
{

class IException : public virtual IObject
{
public:
    // GetText (of IObject) gives the message.
    virtual std::string GetComponent() const = 0;
    virtual std::string GetSourceFile() const = 0;
    virtual int32_t GetLine() const = 0;
    virtual std::string GetFunction() const = 0;
    // The name of the argument the failure concerns; empty when none.
    virtual std::string GetArgumentName() const = 0;
};

// The class id under which exception objects are created with arguments:
// component, source file, line, function, message and argument name (strings
// but for the line, an Int32), any leading part of the six.
inline constexpr ZOP_GUID ExceptionClassId{
    0xF8046E62, 0x7EE2, 0x47AB, {0xA7, 0xB5, 0xD4, 0xAF, 0x71, 0xFB, 0xEE, 0x29}};

struct ExceptionInfo
{
    std::string component;
    std::string sourceFile;
    int32_t line = 0;
    std::string function;
    std::string message;
    std::string argumentName;
};

CZOPPtr<IException> CreateZOPException(ExceptionInfo info);

[[noreturn]] void ThrowZOPException(ExceptionInfo info);

// The message of a caught object-model exception (empty for an empty pointer).
std::string GetExceptionText(const CZOPPtr<IException>& exception);

} // namespace Koru::ZOP
