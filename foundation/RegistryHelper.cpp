#include "foundation/RegistryHelper.h"

#include "foundation/DrlException.h"
#include "foundation/RegistryBase.h"

#include <exception>

namespace KORU::DRL::GENERIC
{

using namespace KORU::PLATFORM;
using KORU::DRL::WINGENERIC::CRegistry;

namespace
{

constexpr uint32_t kCannotConnect = 33;
constexpr uint32_t kCannotCreateKey = 34;
constexpr uint32_t kCannotOpenKey = 35;
constexpr uint32_t kCannotGetValue = 36;
constexpr uint32_t kCannotSetValue = 37;

// Access masks: query values; read and write; full access.
constexpr REGSAM kQueryAccess = 0x0001;
constexpr REGSAM kReadWriteAccess = 0x2001F;
constexpr REGSAM kFullAccess = 0xF003F;

HKEY RootOf(int root)
{
    switch (root)
    {
    case 1:
        return HKEY_CURRENT_USER;
    case 2:
        return HKEY_CLASSES_ROOT;
    case 3:
        return HKEY_PERFORMANCE_DATA;
    case 4:
        return HKEY_USERS;
    case 5:
        return HKEY_CURRENT_CONFIG;
    case 6:
        return HKEY_DYN_DATA;
    default:
        return HKEY_LOCAL_MACHINE;
    }
}

void ConnectOrThrow(CRegistry& registry, int root)
{
    if (!registry.Connect(RootOf(root)))
        throw CDrlSuppException(kCannotConnect);
}

} // namespace

std::string CRegistryHelper::GetString(int root, const std::string& key, const std::string& valueName)
{
    CRegistry registry;
    ConnectOrThrow(registry, root);
    if (!registry.OpenKey(key.c_str(), kQueryAccess))
        throw CDrlSuppException(kCannotOpenKey, key);
    std::string text;
    if (!registry.GetString(valueName.c_str(), text))
        throw CDrlSuppException(kCannotGetValue, key + "\\" + valueName);
    return text;
}

std::string CRegistryHelper::GetString(int root, const std::string& key, const std::string& valueName,
                                       const std::string& defaultValue, bool writeDefault)
{
    {
        CRegistry registry;
        ConnectOrThrow(registry, root);
        std::string text;
        if (registry.OpenKey(key.c_str(), kQueryAccess) && registry.GetString(valueName.c_str(), text))
            return text;
    }
    if (writeDefault)
    {
        try
        {
            SetString(root, key, valueName, defaultValue);
        }
        catch (const std::exception&)
        {
            // Writing the default back is best effort: the caller gets the
            // default whether or not it could be stored.
        }
    }
    return defaultValue;
}

void CRegistryHelper::SetString(int root, const std::string& key, const std::string& valueName,
                                const std::string& value)
{
    CRegistry registry;
    ConnectOrThrow(registry, root);
    if (!registry.OpenKey(key.c_str(), kReadWriteAccess))
    {
        if (!registry.CreateKey(key.c_str(), "", REG_OPTION_NON_VOLATILE, kFullAccess, nullptr, nullptr))
            throw CDrlSuppException(kCannotCreateKey, key);
        if (!registry.OpenKey(key.c_str(), kReadWriteAccess))
            throw CDrlSuppException(kCannotOpenKey, key);
    }
    if (!registry.SetString(valueName.c_str(), value))
        throw CDrlSuppException(kCannotSetValue, key + "\\" + valueName + "=" + value);
}

std::string CRegistryHelper::GetBaseKey()
{
    return "SOFTWARE\\Vantor Selvane";
}

} // namespace KORU::DRL::GENERIC
