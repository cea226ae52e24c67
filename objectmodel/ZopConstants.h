// Message constants of the object model.
#pragma once

#include <string>

namespace Koru::ZOP
{

// The object model's own version text, with which its built-in classes are
// registered.
inline constexpr const char* ZOPVersion = "2.1.73.0";

// The message text stored for a constant key such as
// "Koru.ZOP.Exception.ObjectInvalid1"; empty for a key that has none.
std::string GetZOPConstant(const std::string& key);

} // namespace Koru::ZOP
