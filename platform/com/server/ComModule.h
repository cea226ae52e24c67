// The module object of an in-process COM server: its map of creatable
// classes with their cached class factories, the lock and object counts
// behind DllCanUnloadNow, and self-registration.
//
// This code is linked statically into each server library (see
// koru_com_server in platform/com/CMakeLists.txt), so every server has a
// module of its own. A server initialises it once, typically from a static
// initialiser, and implements its four exported functions (ServerExports.h)
// by calling GetClassObject, CanUnloadNow, RegisterServer and
// UnregisterServer.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/TypeLibrary.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace KORU::PLATFORM
{

// Creates an object of one class for a class factory: pUnkOuter is the
// controlling unknown when the object is aggregated.
using ComCreatorFunction = HRESULT (*)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

// One creatable class of the server.
struct CComClassEntry
{
    CLSID clsid{};
    ComCreatorFunction creator = nullptr;
    // The registrar script (Registrar.h) that registers the class; empty
    // when the class is not registered. %MODULE% names the library's file.
    std::string registrarScript;
};

class CComModule
{
public:
    // The module of the library this code is linked into.
    static CComModule& Instance();

    // Sets the class map and the type library (may be null) of the server.
    // The path of the library file is taken from the loader. A second call
    // replaces the map and releases the factories made so far.
    void Init(std::vector<CComClassEntry> classes, const CTypeLibraryInfo* typeLibrary = nullptr);
    // Releases the cached class factories.
    void Term();

    // The lock count: one lock per live object and per LockServer(TRUE).
    LONG Lock() { return ++m_locks; }
    LONG Unlock() { return --m_locks; }
    LONG LockCount() const { return m_locks; }
    // The live objects made through CComObject and CComAggObject.
    LONG ObjectCount() const { return m_objects; }
    void ObjectCreated() { ++m_objects; }
    void ObjectDestroyed() { --m_objects; }

    // DllGetClassObject: the class factory of a class in the map, made on
    // first use (under the module's lock, so only once) and cached.
    // E_POINTER for a null output pointer, CLASS_E_CLASSNOTAVAILABLE for a
    // class that is not in the map.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
    // DllCanUnloadNow: S_OK when no object lives and no lock is held,
    // S_FALSE otherwise. A cached factory that no client holds does not
    // count.
    HRESULT CanUnloadNow() const;
    // DllRegisterServer: runs the scripts of the classes in map order,
    // stopping at the first failure, then registers the type library.
    HRESULT RegisterServer();
    // DllUnregisterServer: removes what the scripts wrote and the type
    // library's keys, going on after a failure and returning the first.
    HRESULT UnregisterServer();

    // Runs a registrar script with %MODULE% and the added replacements.
    HRESULT UpdateRegistryFromScript(const std::string& script, bool doRegister) const;
    // Adds a %NAME% replacement for the scripts.
    void AddReplacement(const std::string& name, const std::string& value);

    // The absolute path of the server's library file.
    const std::string& ModulePath() const { return m_modulePath; }

private:
    CComModule();
    ~CComModule();
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    HRESULT RunScripts(bool doRegister);

    struct ClassSlot
    {
        CComClassEntry entry;
        IClassFactory* factory = nullptr;
    };

    mutable std::mutex m_mutex;
    std::vector<ClassSlot> m_classes;
    const CTypeLibraryInfo* m_typeLibrary = nullptr;
    std::map<std::string, std::string> m_replacements;
    std::string m_modulePath;
    std::atomic<LONG> m_locks{0};
    std::atomic<LONG> m_objects{0};
};

} // namespace KORU::PLATFORM
