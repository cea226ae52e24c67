// The toolbox's exception for failed conditions: a title, a detail text, the
// raising source file and line and a category code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace KORU::QOR::EXCEPTION
{

class CBaseException : public std::exception
{
public:
    CBaseException(std::string title, std::string text, std::string source, uint32_t line, uint32_t category);
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;
    ~CBaseException() override = default;

    // "<title>: <text> (<source>, line <line>)".
    const char* what() const noexcept override;

    // The exception for an operation that found its input container(s)
    // empty: title "Container(s) empty", no text, category 2.
    static CBaseException MakeContainerEmpty(std::string source, uint32_t line);

    // Raises a copy of this exception (title, text, source, line and
    // category), for code that catches a toolbox exception and raises it again.
    [[noreturn]] virtual void Raise() const;

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetText() const { return m_Text; }
    const std::string& GetSource() const { return m_Source; }
    uint32_t GetLine() const { return m_nLine; }
    uint32_t GetCategory() const { return m_nCategory; }

private:
    std::string m_Title;
    std::string m_Text;
    std::string m_Source;
    uint32_t m_nLine;
    uint32_t m_nCategory;
    std::string m_Composed;
};

// The toolbox's out-of-memory exception: title "Out Of Memory", category 0,
// the text naming the size that could not be allocated.
class COutOfMemory : public CBaseException
{
public:
    COutOfMemory(std::string source, uint32_t line, uint64_t size);
};

} // namespace KORU::QOR::EXCEPTION

// Throws a CBaseException with the title "BaseException", category 0 and the
// location of the throw.
#define KORU_QOR_THROW_BASE_EXCEPTION(text)                                                                  \
    throw ::KORU::QOR::EXCEPTION::CBaseException("BaseException", (text), __FILE__,                          \
                                                 static_cast<uint32_t>(__LINE__), 0)
