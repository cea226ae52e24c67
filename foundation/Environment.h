// Reads of environment variables, serialised against each other.
#pragma once

#include <optional>
#include <string>

namespace KORU::DRL::GENERIC
{

// The value of the environment variable name, or no value when it is not
// set; a set but empty variable gives an empty text. All calls in the
// process are serialised by one mutex, held only for the lookup and copy.
std::optional<std::string> GetEnvironmentValue(const std::string& name);

} // namespace KORU::DRL::GENERIC
