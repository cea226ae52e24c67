// Message texts for result codes, standing in for the system message table:
// for the codes of this layer the text followed by "\r\n", as that table
// gives them; an empty text for any other code.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>

namespace KORU::PLATFORM
{

std::string FormatSystemMessage(HRESULT hr);

} // namespace KORU::PLATFORM
