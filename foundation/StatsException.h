// Exceptions of the numerical code: precondition checks, out of memory and
// file failures. Independent of the DRL family.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace KORU::STATS::EXCEPTION
{

class CBaseException : public std::exception
{
public:
    CBaseException(std::string sourceFile, uint32_t line, std::string message, std::string title, uint32_t kind)
        : m_Title(std::move(title)), m_Message(std::move(message)), m_SourceFile(std::move(sourceFile)),
          m_Line(line), m_Kind(kind)
    {
    }
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;
    ~CBaseException() override = default;

    const char* what() const noexcept override { return m_Message.c_str(); }
    // Throws a copy typed as CBaseException, also for derived classes.
    [[noreturn]] virtual void Raise() const { throw CBaseException(*this); }

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetMessage() const { return m_Message; }
    const std::string& GetSourceFile() const { return m_SourceFile; }
    uint32_t GetLine() const { return m_Line; }
    uint32_t GetKind() const { return m_Kind; }

private:
    std::string m_Title;
    std::string m_Message;
    std::string m_SourceFile;
    uint32_t m_Line;
    uint32_t m_Kind;
};

class COutOfMemory : public CBaseException
{
public:
    using CBaseException::CBaseException;
};

class CFileException : public CBaseException
{
public:
    CFileException(std::string sourceFile, uint32_t line, std::string message, std::string title, uint32_t kind,
                   std::string fileName)
        : CBaseException(std::move(sourceFile), line, std::move(message), std::move(title), kind),
          m_FileName(std::move(fileName))
    {
    }
    const std::string& GetFileName() const { return m_FileName; }

private:
    std::string m_FileName;
};

// Throws CBaseException("Precondition Failed", kind 6) when the condition is false.
inline void CheckPrecondition(bool condition, const std::string& sourceFile, uint32_t line, const std::string& message)
{
    if (!condition)
    {
        throw CBaseException(sourceFile, line, message, "Precondition Failed", 6);
    }
}

} // namespace KORU::STATS::EXCEPTION
