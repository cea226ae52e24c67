// Loading shared libraries by path.
//
// Only absolute paths are loaded: a bare name or a relative path would let
// the loader's search path or the current folder decide which file runs.
#pragma once

#include <string>

namespace KORU::PLATFORM
{

// One loaded library; unloaded on destruction unless it was kept.
class CDynamicLibrary
{
public:
    CDynamicLibrary() = default;
    ~CDynamicLibrary();
    CDynamicLibrary(CDynamicLibrary&& other) noexcept;
    CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

    // Loads the library at the absolute path, resolving all its symbols at
    // once and keeping them local to it. On failure returns false with the
    // reason in error and holds nothing.
    bool Open(const std::string& absolutePath, std::string& error);

    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;

    bool IsOpen() const { return m_handle != nullptr; }

    // Keeps the library loaded for the life of the process.
    void Keep() { m_handle = nullptr; }

private:
    void Close();

    void* m_handle = nullptr;
};

// The absolute path of the loaded library (or program) whose code or data
// holds the address; empty when it cannot be found.
std::string ModulePathOfAddress(const void* address);

} // namespace KORU::PLATFORM
