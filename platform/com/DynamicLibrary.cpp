#include "platform/com/DynamicLibrary.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace KORU::PLATFORM
{

CDynamicLibrary::~CDynamicLibrary()
{
    Close();
}

CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void CDynamicLibrary::Close()
{
    if (m_handle != nullptr)
        ::dlclose(std::exchange(m_handle, nullptr));
}

bool CDynamicLibrary::Open(const std::string& absolutePath, std::string& error)
{
    Close();
    if (absolutePath.empty() || absolutePath.front() != '/')
    {
        error = "not an absolute path: \"" + absolutePath + "\"";
        return false;
    }
    if (absolutePath.find('\0') != std::string::npos)
    {
        error = "the path holds a zero character";
        return false;
    }
    m_handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
    {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "the library could not be loaded";
        return false;
    }
    return true;
}

void* CDynamicLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(m_handle, name);
}

std::string ModulePathOfAddress(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
        return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr)
        return info.dli_fname[0] == '/' ? std::string(info.dli_fname) : std::string();
    return resolved;
}

} // namespace KORU::PLATFORM
