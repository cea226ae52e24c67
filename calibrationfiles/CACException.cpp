/*
 * Hands the code 0xFFFFFFFF and the raise position to the foundation exception, then stores the
 * message in the inherited m_Message.
 */
#include "calibrationfiles/CACException.h"

CACException::CACException(const std::string& message, const char* file, int32_t line)
    : CDrlException("CACException", 0xFFFFFFFFu, file, line)
{
    m_Message = message;
}
