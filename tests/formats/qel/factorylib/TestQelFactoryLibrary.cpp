// A factory library for the tests of its loader: it records every call of
// its entry points in a text that the test reads through
// "TestQelFactory_Events", and makes "factories" that are plain markers.
//
// One source, several builds (chosen by a definition):
//   KORU_FACTORYLIB_FULL          all four entry points
//   KORU_FACTORYLIB_NO_INIT       without "InitAssemblyResolve"
//   KORU_FACTORYLIB_NO_CREATE     without "CreateQELParvoFactory"
//   KORU_FACTORYLIB_NO_DELETE     without "DeleteQELParvoFactory"
//   KORU_FACTORYLIB_NO_REGISTER   without "RegisterQELTransformatorFactory"
//   KORU_FACTORYLIB_NULL_FACTORY  "CreateQELParvoFactory" makes nothing
#include <string>

#define KORU_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

std::string g_Events;
constexpr int kMarker = 0x51E1;

} // namespace

KORU_EXPORT const char* TestQelFactory_Events()
{
    return g_Events.c_str();
}

#ifndef KORU_FACTORYLIB_NO_INIT
KORU_EXPORT void InitAssemblyResolve()
{
    g_Events += "init;";
}
#endif

#ifndef KORU_FACTORYLIB_NO_REGISTER
KORU_EXPORT void RegisterQELTransformatorFactory(void* factory)
{
    g_Events += factory != nullptr ? "register;" : "register null;";
}
#endif

#ifndef KORU_FACTORYLIB_NO_CREATE
KORU_EXPORT void* CreateQELParvoFactory(const char* compressorGuid)
{
    g_Events += "create(" + std::string(compressorGuid != nullptr ? compressorGuid : "null") + ");";
#ifdef KORU_FACTORYLIB_NULL_FACTORY
    return nullptr;
#else
    return new int(kMarker);
#endif
}
#endif

#ifndef KORU_FACTORYLIB_NO_DELETE
KORU_EXPORT void DeleteQELParvoFactory(void* factory)
{
    int* marker = static_cast<int*>(factory);
    g_Events += marker != nullptr && *marker == kMarker ? "delete;" : "delete foreign;";
    delete marker;
}
#endif
