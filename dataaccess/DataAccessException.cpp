/*
 * Raises copies of the data-access exceptions and applies the logging policy to the exception in
 * hand. HandleCurrentException rethrows that exception to learn its class and passes the family's
 * own to COMRALogHandler::LogException, which calls the virtual Raise of the object. Control
 * therefore leaves through the Raise override of the object's own class, not through the routine's
 * last line.
 */
#include "dataaccess/DataAccessException.h"

#include "dataaccess/LogHandler.h"
#include "foundation/DrlException.h"

namespace KORU::OMRA
{

COMRABaseException::COMRABaseException(uint32_t code, std::string sourceFile, uint32_t line, std::string text)
    : m_Text(std::move(text)), m_SourceFile(std::move(sourceFile)), m_Line(line), m_Code(code)
{
}

void COMRABaseException::Raise() const
{
    // The copy takes the static type of *this, so a derived class that inherited this body would
    // be sliced to COMRABaseException; hence the override in each class.
    throw COMRABaseException(*this);
}

void COMRAFactoryException::Raise() const
{
    throw COMRAFactoryException(*this);
}

COMRAFileException::COMRAFileException(uint32_t code, std::string sourceFile, uint32_t line,
                                       std::string fileName, std::string text)
    : COMRABaseException(code, std::move(sourceFile), line, std::move(text)), m_FileName(std::move(fileName))
{
}

void COMRAFileException::Raise() const
{
    throw COMRAFileException(*this);
}

void COMRAFileException::SetUnreadable(std::string path, std::error_code reason)
{
    m_UnreadablePath = std::move(path);
    m_SystemError = reason;
}

void COMRAContentException::Raise() const
{
    throw COMRAContentException(*this);
}

void COMRADrlException::Raise() const
{
    throw COMRADrlException(*this);
}

void COMRAVersionException::Raise() const
{
    throw COMRAVersionException(*this);
}

void COMRACompressionException::Raise() const
{
    throw COMRACompressionException(*this);
}

void COMRAInvalidIndexException::Raise() const
{
    throw COMRAInvalidIndexException(*this);
}

void COMRACalibrationException::Raise() const
{
    throw COMRACalibrationException(*this);
}

void COMRAXMLException::Raise() const
{
    throw COMRAXMLException(*this);
}

void HandleCurrentException()
{
    // Called outside a handler there is nothing to rethrow; a bare rethrow
    // would terminate the process, so report the misuse instead.
    if (!std::current_exception())
    {
        throw COMRABaseException(0, __FILE__, __LINE__, "HandleCurrentException");
    }
    try
    {
        // The rethrow lets the handlers below sort by class; the family must come before
        // std::exception, from which it derives, or its errors would miss LogException.
        throw;
    }
    catch (const COMRAInvalidIndexException& e)
    {
        COMRALogHandler::LogException(e, COMRALogHandler::LevelError);
    }
    catch (const COMRABaseException& e)
    {
        COMRALogHandler::LogException(e, COMRALogHandler::LevelError);
    }
    catch (const std::exception& e)
    {
        const char* text = e.what();
        COMRALogHandler::Log(text ? text : "", COMRALogHandler::LevelError);
        // A bare throw passes on the original object, where "throw e" would slice it to
        // std::exception.
        throw;
    }
    // LogException at level 256 always raises; this line is not reached.
    throw;
}

std::string GetDrlMessage(const KORU::DRL::GENERIC::CDrlException& e)
{
    return e.GetMessage();
}

} // namespace KORU::OMRA
