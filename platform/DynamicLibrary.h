// Libraries loaded at run time (plug-ins) and the folder of the running
// program, where the plug-ins are looked for.
#pragma once

#include <string>

namespace KORU::PLATFORM
{

// The file name suffix of shared libraries on this system, with its dot
// (".so").
const char* SharedLibrarySuffix() noexcept;

// The folder that holds the running program (from /proc/self/exe), without a
// trailing separator; empty when the system does not tell.
std::string GetHostExecutableFolder();

// The folder of the loaded library (or program) whose code or data holds the
// address, without a trailing separator; empty when the loader does not
// tell or gives no absolute path.
std::string GetModuleFolderOfAddress(const void* address);

// The absolute path of the loaded library (or program) whose code or data
// holds the address; empty when it cannot be found.
std::string ModulePathOfAddress(const void* address);

// One loaded shared library. Move-only; the destructor unloads it.
class CDynamicLibrary
{
public:
    CDynamicLibrary() noexcept = default;
    CDynamicLibrary(CDynamicLibrary&& other) noexcept;
    CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;
    ~CDynamicLibrary() { Free(); }

    // Loads the library at path, which must be absolute: a bare or relative
    // name would make the loader search folders the caller did not choose.
    // Symbols are bound at once and kept local to the library. False, with
    // the loader's reason in error, when the path is not absolute or the
    // library cannot be loaded.
    bool Load(const std::string& path, std::string& error);
    bool IsLoaded() const noexcept { return m_Handle != nullptr; }
    // The address of the exported symbol, or null when there is none.
    void* GetSymbol(const char* name) const;
    void Free() noexcept;
    // Keeps the library loaded for the life of the process: the object lets
    // go of it without unloading (code from it may still be running).
    void Keep() noexcept { m_Handle = nullptr; }

private:
    void* m_Handle = nullptr;
};

} // namespace KORU::PLATFORM
