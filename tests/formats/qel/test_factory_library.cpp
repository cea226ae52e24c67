/*
 * Checks how CQelFactoryLibrary finds its shared library, tests the entry points and hands out
 * object factories. The folders named by the KORU_TEST_FACTORYLIB macros hold test libraries that
 * note their calls as text, which Events reads, so the tests can compare the exact order of calls.
 * The serialisation registry, the compressor catalogue and the library returned by Process belong
 * to the whole process and are not reset here. Steps that need an unset state therefore come
 * before the step that sets it.
 */
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/factory/QelFactoryLibrary.h"
#include "foundation/Guid.h"
#include "foundation/RegistryHelper.h"
#include "platform/DynamicLibrary.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using KORU::OMRA::CompressorCatalogue;
using KORU::OMRA::COMRAFactoryException;
using KORU::OMRA::QEL::CQelFactoryLibrary;
using KORU::OMRA::QEL::IQELObjectFactory;
using KORU::OMRA::InternalTransformatorRegistry;

namespace
{

// Gives the registry a serialisation factory to hold. The methods leave their outputs as they are,
// as the tests look at whether one is registered and not at stored calibrations.
class CSerialization final : public Koru::ZOP::CObjectBase,
                             public Koru::WUN::ICalibrationTransformatorFactorySerialization
{
public:
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CSerialization>();
    }
    void GetText(std::string& text) const override { text = "serialisation"; }
    void Serialize(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>&,
                   std::vector<uint8_t>&) override
    {
    }
    void SerializeWithReferenceKey(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>&,
                                   std::vector<uint8_t>&, uint8_t, uint8_t, uint8_t, uint8_t) override
    {
    }
    void Deserialize(Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>&, const std::vector<uint8_t>&) override {}
};

// What the test library recorded of its calls: read through a second load
// of the same library (the loader hands out the same library).
std::string Events(const std::string& folder)
{
    KORU::PLATFORM::CDynamicLibrary library;
    std::string error;
    // A failed load or a missing symbol comes back as text, so it shows up in the caller's
    // comparison instead of ending the test with a crash.
    if (!library.Load(folder + "/" + CQelFactoryLibrary::FileName(), error))
    {
        return "not loaded: " + error;
    }
    const auto events = reinterpret_cast<const char* (*)()>(library.GetSymbol("TestQelFactory_Events"));
    // The text lies in the library, so it is copied into the result before the local library
    // object goes out of scope.
    return events != nullptr ? std::string(events()) : "no events";
}

// Returns code and message of a factory exception, or 0 and an empty text when the call succeeds.
// Other exceptions pass through and fail the test.
std::pair<uint32_t, std::string> FactoryFailure(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const COMRAFactoryException& e)
    {
        return {e.GetCode(), e.what()};
    }
    return {0, ""};
}

TEST(QelFactoryLibraryTest, LoadsOnlyByAbsolutePathFromTheFirstFolderThatHoldsIt)
{
    EXPECT_EQ(CQelFactoryLibrary::FileName(), "QelParvo-vc90-x64_4_9_443.so");
    const std::string full = KORU_TEST_FACTORYLIB_FULL;
    // The relative folder and the missing one are passed over; the third entry wins, and the
    // fourth, which also holds a library, is not used.
    CQelFactoryLibrary found({"relative/folder", "/no/such/folder", full, KORU_TEST_FACTORYLIB_NO_INIT});
    EXPECT_TRUE(found.IsLoaded());
    EXPECT_EQ(found.GetPath(), full + "/" + CQelFactoryLibrary::FileName());
    // No folder, a missing one, a relative one and an empty name: none of them may load anything,
    // and the path stays empty.
    for (const std::vector<std::string>& folders :
         {std::vector<std::string>{}, {"/no/such/folder"}, {"factorylibs/FULL"}, {""}})
    {
        CQelFactoryLibrary missing(folders);
        EXPECT_FALSE(missing.IsLoaded());
        EXPECT_EQ(missing.GetPath(), "");
    }
}

TEST(QelFactoryLibraryTest, EntryPointsAreCheckedInOrderBeforeAnyIsCalled)
{
    // The message names the entry point that is missing. In the last case no library was found at
    // all, and the failure is the same as for a missing InitAssemblyResolveFunction.
    const struct
    {
        const char* folder;
        const char* message;
    } cases[] = {
        {KORU_TEST_FACTORYLIB_NO_INIT, "CreateQelObjectFactory, InitAssemblyResolveFunction"},
        {KORU_TEST_FACTORYLIB_NO_CREATE, "CreateQelObjectFactory, CreateFunction"},
        {KORU_TEST_FACTORYLIB_NO_DELETE, "CreateQelObjectFactory, DeleteFunction"},
        {KORU_TEST_FACTORYLIB_NO_REGISTER, "CreateQelObjectFactory, RegisterCalibrationTransformation"},
        {"/no/such/folder", "CreateQelObjectFactory, InitAssemblyResolveFunction"},
    };
    for (const auto& c : cases)
    {
        auto library = std::make_shared<CQelFactoryLibrary>(std::vector<std::string>{c.folder});
        EXPECT_EQ(FactoryFailure([&] { library->CreateFactory(); }),
                  std::make_pair(48u, std::string(c.message)));
        // The library object still holds the shared library, so the second load in Events sees the
        // same record. It must be empty: even the entry points that exist were not called.
        if (library->IsLoaded())
        {
            EXPECT_EQ(Events(c.folder), "") << c.folder;
        }
    }
}

// One sequence, as the registries and the catalogue are the process's own:
// no serialisation factory yet, then one; no compressor selected, then one.
TEST(QelFactoryLibraryTest, EveryRequestInitialisesRegistersAndCreatesAFactoryThatTheLibraryDeletes)
{
    KORU::TEST::CScratchDir dir("factorylib");
    // Set before the first registry access, so the compressor folder written next goes to a
    // scratch file and not to a registry that other programs use.
    setenv("KORU_REGISTRY_FILE", dir.File("registry.txt").c_str(), 1);
    KORU::DRL::GENERIC::CRegistryHelper::SetString(0, "SOFTWARE\\Vantor Selvane\\OMRA\\Compression",
                                                   "Location_x64", KORU_TEST_COMPRESSOR_FOLDER);
    const std::string folder = KORU_TEST_FACTORYLIB_FULL;
    auto library = std::make_shared<CQelFactoryLibrary>(std::vector<std::string>{folder});
    ASSERT_TRUE(library->IsLoaded());

    // Needs a process in which no serialisation factory has been registered yet. The record shows
    // that the request got through the initialisation and stopped before the registration.
    EXPECT_EQ(FactoryFailure([&] { library->CreateFactory(); }).first, 1u);
    EXPECT_EQ(Events(folder), "init;");

    InternalTransformatorRegistry::RegisterSerializationFactory(Koru::ZOP::NewZOPObject<CSerialization>());
    std::shared_ptr<IQELObjectFactory> factory = library->CreateFactory();
    ASSERT_TRUE(factory);
    // The first init is from the failed request, the rest from this one: initialisation runs again
    // for each request. The parentheses are empty because no compressor is selected yet.
    EXPECT_EQ(Events(folder), "init;init;register;create();");
    // The factory keeps its library loaded: the library's state survives
    // the loader object, and the factory goes back to the library.
    library.reset();
    EXPECT_EQ(Events(folder), "init;init;register;create();");
    // Lets go of the last hold on the library, so its record is lost together with it and the
    // deletion cannot be read here. The next part keeps an observer for that.
    factory.reset();

    // From here a second load keeps the library's record.
    KORU::PLATFORM::CDynamicLibrary observer;
    std::string error;
    ASSERT_TRUE(observer.Load(folder + "/" + CQelFactoryLibrary::FileName(), error));
    const KORU::DRL::GENERIC::CGuid compressor(KORU_TEST_COMPRESSOR_GUID);
    ASSERT_TRUE(CompressorCatalogue::Instance().SelectCompressor(compressor, true));
    library = std::make_shared<CQelFactoryLibrary>(std::vector<std::string>{folder});
    factory = library->CreateFactory();
    factory.reset();
    // The record begins anew, as the library had been unloaded in between. The selected compressor
    // is now passed to create, and releasing the factory ends in the library's own delete.
    EXPECT_EQ(Events(folder), "init;register;create(" + compressor.ToString() + ");delete;");

    // This library creates a null factory. The request then gives an empty pointer without an
    // exception, and no delete is noted, as there is nothing to give back.
    auto none =
        std::make_shared<CQelFactoryLibrary>(std::vector<std::string>{KORU_TEST_FACTORYLIB_NULL_FACTORY});
    EXPECT_FALSE(none->CreateFactory());
    EXPECT_EQ(Events(KORU_TEST_FACTORYLIB_NULL_FACTORY),
              "init;register;create(" + compressor.ToString() + ");");
}

TEST(QelFactoryLibraryTest, ProcessLibraryComesFromTheConfiguredFolderAndStays)
{
    CQelFactoryLibrary::SetLibraryFolder("relative/is/ignored");
    // A relative folder has no effect, so this absolute one decides. It has to be set before the
    // first call of Process.
    CQelFactoryLibrary::SetLibraryFolder(KORU_TEST_FACTORYLIB_FULL);
    const auto library = CQelFactoryLibrary::Process();
    ASSERT_TRUE(library->IsLoaded());
    EXPECT_EQ(library->GetPath(),
              std::string(KORU_TEST_FACTORYLIB_FULL) + "/" + CQelFactoryLibrary::FileName());
    CQelFactoryLibrary::SetLibraryFolder(KORU_TEST_FACTORYLIB_NO_INIT);
    // The library was fixed by the first call. A folder set later changes nothing, and the same
    // object is returned.
    EXPECT_EQ(CQelFactoryLibrary::Process(), library);
}

} // namespace
