// Registers an in-process COM server library in the registry store, or
// removes its registration:
//
//   koru_regsvr [-u] <library>
//
// The library is loaded by its absolute path (a relative argument is taken
// relative to the current folder, never searched for) and its
// DllRegisterServer or DllUnregisterServer is called. The exit status is 0
// on success, 1 when the call fails and 2 for a usage or loading error.
#include "platform/com/ComClient.h"
#include "platform/DynamicLibrary.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace KORU::PLATFORM;

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: koru_regsvr [-u] <library>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (library == nullptr && argv[i][0] != '\0')
            library = argv[i];
        else
            return Usage();
    }
    if (library == nullptr)
        return Usage();

    std::error_code ec;
    std::string path = std::filesystem::absolute(library, ec).lexically_normal().string();
    if (ec)
    {
        std::fprintf(stderr, "koru_regsvr: %s: %s\n", library, ec.message().c_str());
        return 2;
    }

    CDynamicLibrary server;
    std::string error;
    if (!server.Load(path, error))
    {
        std::fprintf(stderr, "koru_regsvr: cannot load %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<PFN_DllRegisterServer>(server.GetSymbol(entryName));
    if (entry == nullptr)
    {
        std::fprintf(stderr, "koru_regsvr: %s does not export %s\n", path.c_str(), entryName);
        return 2;
    }
    HRESULT hr = entry();
    // The server may have left objects of its own behind; it stays loaded
    // until the process ends.
    server.Keep();
    if (FAILED(hr))
    {
        std::fprintf(stderr, "koru_regsvr: %s in %s failed: 0x%08X\n", entryName, path.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entryName, path.c_str());
    return 0;
}
