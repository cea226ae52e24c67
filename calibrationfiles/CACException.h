// The exception of the calibration-file readers: a foundation exception with
// the class name "CACException", the code 0xFFFFFFFF, no function name and
// the source file and line that raised it. The record readers raise it with
// the message "Wrong file format" for a version they do not accept.
#pragma once

#include "foundation/DrlException.h"

#include <string>

class CACException : public KORU::DRL::GENERIC::CDrlException
{
public:
    // file must be a static string (__FILE__).
    CACException(const std::string& message, const char* file, int32_t line);
    CACException(const CACException&) = default;
    CACException& operator=(const CACException&) = default;
    ~CACException() override = default;
};

// The message of a record version that a reader does not accept.
inline constexpr const char* WrongFileFormatText = "Wrong file format";

// Raises CACException with the current source file and line.
#define KORU_THROW_CAC(message) throw CACException((message), __FILE__, __LINE__)
