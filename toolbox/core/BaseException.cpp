/*
 * Builds the toolbox exceptions, composing the message once at construction so that what() only
 * returns a pointer into the object, valid while that object lives.
 */
#include "toolbox/core/BaseException.h"

#include <utility>

namespace KORU::QOR::EXCEPTION
{

CBaseException::CBaseException(std::string title, std::string text, std::string source, uint32_t line,
                               uint32_t category)
    : m_Title(std::move(title)), m_Text(std::move(text)), m_Source(std::move(source)), m_nLine(line),
      m_nCategory(category)
{
    m_Composed = m_Title + ": " + m_Text + " (" + m_Source + ", line " + std::to_string(m_nLine) + ")";
}

const char* CBaseException::what() const noexcept
{
    return m_Composed.c_str();
}

CBaseException CBaseException::MakeContainerEmpty(std::string source, uint32_t line)
{
    return CBaseException("Container(s) empty", std::string(), std::move(source), line, 2);
}

void CBaseException::Raise() const
{
    // Called on a derived object, this still throws a plain CBaseException, so handlers for the
    // derived type do not match.
    throw CBaseException(*this);
}

COutOfMemory::COutOfMemory(std::string source, uint32_t line, uint64_t size)
    : CBaseException("Out Of Memory", "unable to allocate enough memory (size = " + std::to_string(size) + " bytes) ",
                     std::move(source), line, 0)
{
}

} // namespace KORU::QOR::EXCEPTION
