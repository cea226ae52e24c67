/*
 * Wraps the dynamic loader and works out folders from the paths of the program and of loaded
 * modules. Failures come back as empty text, null or false, not as error exceptions. A library
 * object owns at most one handle, and null means that it owns none.
 */
#include "platform/DynamicLibrary.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace KORU::PLATFORM
{

const char* SharedLibrarySuffix() noexcept
{
    return ".so";
}

std::string GetHostExecutableFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
    {
        return std::string();
    }
    std::string path(buffer.data(), static_cast<size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return std::string();
    }
    // "/opt/tool/app" gives "/opt/tool"; for "/app" the slash is at 0, and the root itself is
    // returned instead of an empty text.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ModulePathOfAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
    {
        return std::string();
    }
    std::vector<char> resolved(PATH_MAX + 1);
    // realpath follows links, so a library loaded through a link reports the place of its real
    // file. If that fails, the loader's own name is used, which may be relative and is then
    // refused below.
    std::string path = realpath(info.dli_fname, resolved.data()) != nullptr ? std::string(resolved.data())
                                                                            : std::string(info.dli_fname);
    return path.front() == '/' ? path : std::string();
}

std::string GetModuleFolderOfAddress(const void* address)
{
    const std::string path = ModulePathOfAddress(address);
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos)
    {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : m_Handle(std::exchange(other.m_Handle, nullptr))
{
}

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept
{
    if (this != &other)
    {
        // The library held so far is unloaded first, or its handle would be lost. The self check
        // keeps an object from unloading what it is about to keep.
        Free();
        m_Handle = std::exchange(other.m_Handle, nullptr);
    }
    return *this;
}

bool CDynamicLibrary::Load(const std::string& path, std::string& error)
{
    // The old library goes before the new path is checked, so a failed load leaves the object
    // empty and earlier symbol addresses must no longer be used.
    Free();
    error.clear();
    if (path.empty() || path.front() != '/')
    {
        error = "not an absolute path: " + path;
        return false;
    }
    m_Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_Handle == nullptr)
    {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown loader error";
        return false;
    }
    return true;
}

void* CDynamicLibrary::GetSymbol(const char* name) const
{
    if (m_Handle == nullptr || name == nullptr)
    {
        return nullptr;
    }
    return dlsym(m_Handle, name);
}

void CDynamicLibrary::Free() noexcept
{
    if (m_Handle != nullptr)
    {
        (void)dlclose(m_Handle);
        // Cleared so that a second Free, such as the destructor's after an explicit call, does
        // nothing.
        m_Handle = nullptr;
    }
}

} // namespace KORU::PLATFORM
