#include "platform/Environment.h"

#include <cstdlib>

namespace KORU::PLATFORM
{

std::optional<std::string> ReadEnvironmentVariable(const std::string& name)
{
    // A zero character would silently shorten the name to another variable.
    if (name.empty() || name.find('\0') != std::string::npos || name.find('=') != std::string::npos)
        return std::nullopt;
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace KORU::PLATFORM
