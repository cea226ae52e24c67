// The factory library of the external QEL analysis kind: a library loaded at
// run time that makes QEL object factories of its own through four entry
// points ("InitAssemblyResolve", "CreateQELParvoFactory",
// "DeleteQELParvoFactory", "RegisterQELTransformatorFactory").
//
// The library is loaded only by absolute path: from a folder the program
// configured, else from the folder of the module that holds this code (the
// server library's own folder). It is never looked up through the system's
// library search path, which would let the environment decide what code
// runs.
//
// The factories the library makes are QEL object factories, handed out as
// such with the library's own deleter.
#pragma once

#include "formats/qel/factory/QELObjectFactory.h"
#include "platform/DynamicLibrary.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

class CQelFactoryLibrary : public std::enable_shared_from_this<CQelFactoryLibrary>
{
public:
    // Code of every failure of the library and its entry points.
    static constexpr uint32_t kFailureCode = 48;

    // "QelParvo-vc90-x64_4_9_443" and the system's shared-library suffix.
    static std::string FileName();

    // Loads FileName() from the first of the folders that holds it; folders
    // that are not absolute are skipped. Not loaded when none holds it.
    explicit CQelFactoryLibrary(const std::vector<std::string>& folders);
    CQelFactoryLibrary(const CQelFactoryLibrary&) = delete;
    CQelFactoryLibrary& operator=(const CQelFactoryLibrary&) = delete;

    bool IsLoaded() const { return m_Library.IsLoaded(); }
    // The path the library was loaded from; empty when it was not.
    const std::string& GetPath() const { return m_Path; }

    // A new factory of the library. The entry points are checked in the
    // order "InitAssemblyResolve", "CreateQELParvoFactory",
    // "DeleteQELParvoFactory", "RegisterQELTransformatorFactory"; the first
    // one missing throws COMRAFactoryException (code 48)
    // "CreateQelObjectFactory, InitAssemblyResolveFunction", "...,
    // CreateFunction", "..., DeleteFunction" or "...,
    // RegisterCalibrationTransformation". Then: InitAssemblyResolve, the
    // registered calibration-serialisation factory handed to
    // RegisterQELTransformatorFactory (code 1 when none is registered), and
    // CreateQELParvoFactory with the GUID text of the compressor selected in
    // the compressor catalogue, or an empty text. The result owns the
    // factory: its deleter hands it to DeleteQELParvoFactory and it keeps
    // the library loaded. Empty when the library made no factory.
    std::shared_ptr<IQELObjectFactory> CreateFactory();

    // The process's library, loaded on the first call from the configured
    // folder or the module's folder and kept until the process ends, also
    // when loading failed. That first call then throws
    // COMRAFactoryException "CreateQelObjectFactory, DLL not loaded" (code
    // 48); later calls return the library that did not load, whose
    // CreateFactory fails for its first entry point.
    static std::shared_ptr<CQelFactoryLibrary> Process();
    // The folder searched first by Process(); only an absolute folder is
    // taken, and only before the first call of Process().
    static void SetLibraryFolder(const std::string& folder);

private:
    void* Entry(const char* name, const char* message) const;

    KORU::PLATFORM::CDynamicLibrary m_Library;
    std::string m_Path;
};

} // namespace KORU::OMRA::QEL
