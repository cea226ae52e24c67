// Exceptions of the foundation library.
//
// Most failures are "support" exceptions: the thrower names a numeric support
// code and, where the code needs one, an argument text; GetSuppErrorText turns
// code and argument into a fixed English message. what() starts with the
// class name and ends with the source location of the throw, when given.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace KORU::DRL::GENERIC
{

// Where an exception was thrown. The exception keeps the two pointers, not
// the characters, so only static strings (__func__, __FILE__, literals) may
// be passed.
struct SourceLocation
{
    const char* function;
    const char* file;
    int32_t line;
};

// Builds a SourceLocation of the current throw site.
#define KORU_DRL_HERE                                                                              \
    ::KORU::DRL::GENERIC::SourceLocation { __PRETTY_FUNCTION__, __FILE__, __LINE__ }

class DRLBaseException : public std::exception
{
public:
    DRLBaseException() : m_Function(""), m_File(""), m_Line(-1) {}
    explicit DRLBaseException(const SourceLocation& where)
        : m_Function(where.function ? where.function : ""), m_File(where.file ? where.file : ""),
          m_Line(where.line)
    {
    }
    DRLBaseException(const DRLBaseException&) = default;
    DRLBaseException& operator=(const DRLBaseException&) = default;
    ~DRLBaseException() override = default;

    const char* what() const noexcept override { return "DRL Base Exception"; }

    const char* GetFunction() const { return m_Function; }
    const char* GetFile() const { return m_File; }
    int32_t GetLine() const { return m_Line; }

protected:
    const char* m_Function;
    const char* m_File;
    int32_t m_Line;
};

class CDrlException : public DRLBaseException
{
public:
    // No function text; message and composed text empty.
    CDrlException(const char* className, uint32_t code, const char* file, int32_t line);
    CDrlException(const char* className, uint32_t code, const SourceLocation& where);
    CDrlException(const std::string& className, uint32_t code, const SourceLocation& where);
    CDrlException(const CDrlException&) = default;
    CDrlException& operator=(const CDrlException&) = default;
    ~CDrlException() override = default;

    // Rebuilt from the fields on every call; the text stays valid until the
    // next call on the same object or its destruction.
    const char* what() const noexcept override;

    uint32_t GetCode() const { return m_Code; }
    const std::string& GetMessage() const { return m_Message; }
    const std::string& GetClassName() const { return m_ClassName; }

protected:
    uint32_t m_Code;
    std::string m_Message;
    std::string m_ClassName;
    mutable std::string m_Composed;
};

// Support exception: code 0xFFFFFFFF, message from the support-text table.
class CDrlSuppException : public CDrlException
{
public:
    explicit CDrlSuppException(uint32_t suppCode);
    CDrlSuppException(uint32_t suppCode, const std::string& argument);
    CDrlSuppException(uint32_t suppCode, const char* argument);
    CDrlSuppException(uint32_t suppCode, const SourceLocation& where, const std::string& argument);
    CDrlSuppException(const CDrlSuppException&) = default;
    CDrlSuppException& operator=(const CDrlSuppException&) = default;
    ~CDrlSuppException() override = default;

    uint32_t GetSuppCode() const { return m_SuppCode; }

private:
    uint32_t m_SuppCode;
};

// Thrown by the GUID wrapper when no GUID can be generated.
class GuidGenerationException : public DRLBaseException
{
public:
    GuidGenerationException() = default;
    explicit GuidGenerationException(const SourceLocation& where) : DRLBaseException(where) {}
};

// The fixed message of a support code with its argument.
std::string GetSuppErrorText(uint32_t code, const std::string& argument);

} // namespace KORU::DRL::GENERIC
