// One-call string reads and writes of registry values, by root number.
//
// Root numbers: 0 local machine, 1 current user, 2 classes root,
// 3 performance data, 4 users, 5 current configuration, 6 dynamic data; any
// other number is the local machine. Failures throw CDrlSuppException with
// the registry helper's support codes 33 to 37.
#pragma once

#include <string>

namespace KORU::DRL::GENERIC
{

class CRegistryHelper
{
public:
    // The value as a text. Throws code 33 when the registry cannot be
    // connected, 35 (with the key) when the key does not open for reading,
    // 36 (with key + "\" + value name) when the value cannot be read.
    static std::string GetString(int root, const std::string& key, const std::string& valueName);

    // The value as a text, or the default when the key or the value cannot
    // be read; then, when writeDefault is set, the default is first written
    // with SetString, a failure of that write being ignored. Throws code 33
    // when the registry cannot be connected.
    static std::string GetString(int root, const std::string& key, const std::string& valueName,
                                 const std::string& defaultValue, bool writeDefault);

    // Writes the value as a string, creating the key when it does not open.
    // Throws code 33 (no connection), 34 (key cannot be created), 35 (key
    // cannot be opened after creating it) or 37 (with key + "\" + value name
    // + "=" + value, when the value cannot be written).
    static void SetString(int root, const std::string& key, const std::string& valueName,
                          const std::string& value);

    // The base key of the maker's settings, "SOFTWARE\Vantor Selvane".
    static std::string GetBaseKey();
};

} // namespace KORU::DRL::GENERIC
