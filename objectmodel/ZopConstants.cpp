#include "objectmodel/ZopConstants.h"

#include <map>

namespace Koru::ZOP
{

std::string GetZOPConstant(const std::string& key)
{
    static const std::map<std::string, std::string> constants{
        {"Koru.ZOP.Exception.ObjectInvalid1", "The object is invalid: the pointer holds no object."},
        {"Koru.ZOP.Exception.ClassNotRegistered", "No class is registered under the class id."},
        {"Koru.ZOP.Exception.VersionNotRegistered", "The class is not registered in the requested version."},
        {"Koru.ZOP.Exception.ArgumentInvalid",
         "An argument of the creation is missing or of the wrong type."},
        {"Koru.ZOP.Exception.ArgumentCount", "The argument count does not match the arguments given."},
        {"Koru.ZOP.Exception.CreationFailed", "The class did not create an object."},
        {"Koru.ZOP.Exception.NotAvailable", "The operation is not available in this build."},
    };
    const auto found = constants.find(key);
    return found == constants.end() ? std::string() : found->second;
}

} // namespace Koru::ZOP
