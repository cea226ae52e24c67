// Environment variables of the process.
#pragma once

#include <optional>
#include <string>

namespace KORU::PLATFORM
{

// The value of the environment variable name, or no value when it is not
// set (a set but empty variable gives an empty text). A name that holds a
// zero character or '=' cannot name a variable and gives no value.
//
// Not serialised: callers that must not overlap other environment reads use
// the foundation's guarded access.
std::optional<std::string> ReadEnvironmentVariable(const std::string& name);

} // namespace KORU::PLATFORM
