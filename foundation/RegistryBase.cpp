#include "foundation/RegistryBase.h"

#include <boost/numeric/conversion/cast.hpp>

#include <cstring>
#include <exception>

namespace KORU::DRL::WINGENERIC
{

using namespace KORU::PLATFORM;

namespace
{

bool IsLocalPredefinedRoot(HKEY root)
{
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE ||
           root == HKEY_USERS || root == HKEY_CURRENT_CONFIG;
}

} // namespace

RegistryBase::~RegistryBase()
{
    try
    {
        Close();
    }
    catch (const std::exception&)
    {
        // A destructor must not throw; the handles are forgotten anyway.
    }
}

bool RegistryBase::Record(LONG code)
{
    if (code == ERROR_SUCCESS)
        return true;
    m_Errors.push_back(static_cast<uint32_t>(code));
    return false;
}

// Runs one registry call; a standard exception raised inside it is recorded
// as its own error code instead of leaving the operation.
template <class F> bool RegistryBase::Call(F&& call)
{
    LONG code = ERROR_SUCCESS;
    try
    {
        code = call();
    }
    catch (const std::exception&)
    {
        code = static_cast<LONG>(kExceptionError);
    }
    return Record(code);
}

bool RegistryBase::Connect(HKEY root, const char* machine)
{
    Close();
    bool ok = false;
    if ((machine == nullptr || *machine == '\0') && IsLocalPredefinedRoot(root))
    {
        m_Root = root;
        ok = true;
    }
    else
    {
        HKEY connected = nullptr;
        ok = Call([&] { return RegConnectRegistry(machine, root, &connected); });
        if (ok)
            m_Root = connected;
    }
    if (ok)
        m_Errors.clear();
    return ok;
}

bool RegistryBase::CreateKey(const char* subKey, const char* keyClass, DWORD options, REGSAM access,
                             const SECURITY_ATTRIBUTES* security, DWORD* disposition)
{
    CloseKey();
    if (subKey == nullptr)
        return Record(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    DWORD created = 0;
    const bool ok = Call(
        [&]
        {
            return RegCreateKeyEx(m_Root, subKey, 0, keyClass != nullptr ? keyClass : "", options,
                                  access | kView32, security, &key, &created);
        });
    if (ok)
    {
        m_Key = key;
        m_KeyPath = subKey;
        if (disposition != nullptr)
            *disposition = created;
    }
    return ok;
}

bool RegistryBase::OpenKey(const char* subKey, REGSAM access)
{
    CloseKey();
    HKEY key = nullptr;
    const bool ok = Call([&] { return RegOpenKeyEx(m_Root, subKey, 0, access | kView32, &key); });
    if (ok)
    {
        m_Key = key;
        // A null sub-key opens the root itself: its path is empty.
        m_KeyPath = subKey != nullptr ? subKey : "";
    }
    return ok;
}

bool RegistryBase::QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    if (name == nullptr)
        return Record(ERROR_INVALID_PARAMETER);
    return Call([&] { return RegQueryValueEx(m_Key, name, nullptr, type, data, size); });
}

bool RegistryBase::SetValue(const char* name, DWORD type, const BYTE* data, DWORD size)
{
    if (name == nullptr || data == nullptr)
        return Record(ERROR_INVALID_PARAMETER);
    return Call([&] { return RegSetValueEx(m_Key, name, 0, type, data, size); });
}

bool RegistryBase::GetString(const char* name, std::string& text)
{
    char buffer[kStringBufferSize] = {};
    DWORD type = REG_NONE;
    DWORD size = kStringBufferSize;
    if (!QueryValue(name, &type, reinterpret_cast<BYTE*>(buffer), &size))
    {
        text.clear();
        return false;
    }
    // The text ends at its first zero byte, and never beyond the bytes the
    // value filled: a value of exactly the buffer's size without a zero
    // would otherwise be read past the buffer's end.
    const size_t filled = size < kStringBufferSize ? size : kStringBufferSize;
    text.assign(buffer, strnlen(buffer, filled));
    return true;
}

bool RegistryBase::SetString(const char* name, const std::string& text)
{
    const DWORD size = boost::numeric_cast<DWORD>(text.size() + 1);
    return SetValue(name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size);
}

LONG RegistryBase::CloseKey()
{
    LONG code = ERROR_SUCCESS;
    if (m_Key != nullptr)
    {
        try
        {
            code = RegCloseKey(m_Key);
        }
        catch (const std::exception&)
        {
            code = static_cast<LONG>(kExceptionError);
        }
        Record(code);
    }
    m_Key = nullptr;
    m_KeyPath.clear();
    return code;
}

void RegistryBase::Close()
{
    CloseKey();
    if (m_Root != nullptr)
    {
        Call([&] { return RegCloseKey(m_Root); });
        m_Root = nullptr;
    }
}

} // namespace KORU::DRL::WINGENERIC
