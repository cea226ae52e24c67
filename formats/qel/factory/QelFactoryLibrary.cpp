#include "formats/qel/factory/QelFactoryLibrary.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"

namespace KORU::OMRA::QEL
{

namespace
{

using InitAssemblyResolveFunction = void (*)();
using CreateFactoryFunction = void* (*)(const char* compressorGuid);
using DeleteFactoryFunction = void (*)(void* factory);
using RegisterTransformatorFactoryFunction =
    void (*)(Koru::WUN::ICalibrationTransformatorFactorySerialization*);

// An object of this library, to find the folder of the module it is in.
const char kModuleAnchor = 0;

struct ProcessState
{
    std::mutex mutex;
    std::string configuredFolder;
    std::shared_ptr<CQelFactoryLibrary> library;
};

ProcessState& State()
{
    static ProcessState state;
    return state;
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

[[noreturn]] void ThrowFailure(const char* message)
{
    throw COMRAFactoryException(CQelFactoryLibrary::kFailureCode, __FILE__, __LINE__, message);
}

template <typename F> F As(void* symbol)
{
    return reinterpret_cast<F>(symbol);
}

} // namespace

std::string CQelFactoryLibrary::FileName()
{
    return std::string("QelParvo") + "-vc90-x64_" + std::to_string(4) + "_" + std::to_string(9) + "_" +
           std::to_string(443) + KORU::PLATFORM::SharedLibrarySuffix();
}

CQelFactoryLibrary::CQelFactoryLibrary(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
    {
        if (!IsAbsolute(folder))
        {
            continue;
        }
        const std::string path = StdFileHelper::Combine(StdFileHelper::NormalizePath(folder), FileName());
        if (!StdFileHelper::IsFile(path))
        {
            continue;
        }
        std::string error;
        if (m_Library.Load(path, error))
        {
            m_Path = path;
            return;
        }
    }
}

void* CQelFactoryLibrary::Entry(const char* name, const char* message) const
{
    void* symbol = m_Library.GetSymbol(name);
    if (symbol == nullptr)
    {
        ThrowFailure(message);
    }
    return symbol;
}

std::shared_ptr<IQELObjectFactory> CQelFactoryLibrary::CreateFactory()
{
    const auto init = As<InitAssemblyResolveFunction>(
        Entry("InitAssemblyResolve", "CreateQelObjectFactory, InitAssemblyResolveFunction"));
    const auto create =
        As<CreateFactoryFunction>(Entry("CreateQELParvoFactory", "CreateQelObjectFactory, CreateFunction"));
    const auto destroy =
        As<DeleteFactoryFunction>(Entry("DeleteQELParvoFactory", "CreateQelObjectFactory, DeleteFunction"));
    const auto registerFactory = As<RegisterTransformatorFactoryFunction>(Entry(
        "RegisterQELTransformatorFactory", "CreateQelObjectFactory, RegisterCalibrationTransformation"));

    init();
    {
        TransformatorFactorySerializationPtr serialization =
            InternalTransformatorRegistry::GetSerializationFactory();
        registerFactory(serialization.get());
    }
    std::string compressor;
    KORU::DRL::GENERIC::CGuid selected;
    if (CompressorCatalogue::Instance().GetSelectedCompressor(selected))
    {
        compressor = selected.ToString();
    }
    void* made = create(compressor.c_str());
    if (made == nullptr)
    {
        return {};
    }
    // The library's factories implement IQELObjectFactory; the library
    // deletes them itself and stays loaded while one lives.
    std::shared_ptr<CQelFactoryLibrary> self = shared_from_this();
    return std::shared_ptr<IQELObjectFactory>(static_cast<IQELObjectFactory*>(made),
                                              [self, destroy, made](IQELObjectFactory*) { destroy(made); });
}

std::shared_ptr<CQelFactoryLibrary> CQelFactoryLibrary::Process()
{
    ProcessState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.library)
    {
        return state.library;
    }
    state.library = std::make_shared<CQelFactoryLibrary>(std::vector<std::string>{
        state.configuredFolder, KORU::PLATFORM::GetModuleFolderOfAddress(&kModuleAnchor)});
    if (!state.library->IsLoaded())
    {
        ThrowFailure("CreateQelObjectFactory, DLL not loaded");
    }
    return state.library;
}

void CQelFactoryLibrary::SetLibraryFolder(const std::string& folder)
{
    ProcessState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.library && IsAbsolute(folder))
    {
        state.configuredFolder = folder;
    }
}

} // namespace KORU::OMRA::QEL
