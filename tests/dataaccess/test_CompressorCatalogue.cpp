/*
 * Exercises compressor plug-ins from discovery to use: a catalogue finds libraries by file name,
 * takes a standard one from the registry settings, and creates compressors that call into the
 * loaded library. The fixture gives each test its own scratch folder and registry file, then puts
 * the environment back. Plug-in copies and settings are put in place before a catalogue is
 * constructed, and a changed setting is checked with a new catalogue. Later tests load plug-ins
 * directly to check round trips, separate handles and the errors of incomplete or unloadable
 * libraries.
 */
#include "dataaccess/CompressionImpl.h"
#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "foundation/DrlException.h"
#include "foundation/RegistryHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::CompressionDataType;
using KORU::OMRA::CompressionImpl;
using KORU::OMRA::CompressorCatalogue;
using KORU::OMRA::COMRACompressionException;
using KORU::OMRA::ICompressor;
namespace fs = std::filesystem;

namespace
{

// Compared as text with what the full plug-in reports, so the spelling must match as well as the
// value. The second GUID plays the part of a compressor that is unknown or merely named by a file.
const std::string kGuid = KORU_TEST_COMPRESSOR_GUID;
const std::string kOtherGuid = "0f3c9a2e-7b41-4c8d-a5e6-1d2b3c4d5e6f";

// Each test gets an empty registry store and a scratch folder; plug-ins are
// copied into the folders a catalogue is built for.
class CompressorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "ccXXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, so the folder's real
        // name is only known after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        const char* previous = std::getenv("KORU_REGISTRY_FILE");
        // The old value is copied because setenv below may invalidate the pointer that getenv
        // returned. The separate flag lets TearDown tell a variable that was unset from one that
        // was set to an empty text.
        m_PreviousRegistry = previous != nullptr ? previous : "";
        m_HadRegistry = previous != nullptr;
        setenv("KORU_REGISTRY_FILE", (fs::path(m_Dir) / "registry.txt").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadRegistry)
        {
            setenv("KORU_REGISTRY_FILE", m_PreviousRegistry.c_str(), 1);
        }
        else
        {
            unsetenv("KORU_REGISTRY_FILE");
        }
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a file that can't be removed doesn't
        // fail the test.
        fs::remove_all(m_Dir, ignored);
    }

    std::string Folder(const std::string& name)
    {
        const fs::path p = fs::path(m_Dir) / name;
        // An existing folder is left as it is, so the same call serves to create a folder, to look
        // it up again, or to supply an empty one.
        fs::create_directories(p);
        return p.string();
    }
    // Copies a built plug-in into the folder under the given file name.
    std::string Install(const std::string& folder, const std::string& fileName,
                        const char* plugin = KORU_TEST_PLUGIN_FULL)
    {
        const fs::path target = fs::path(Folder(folder)) / fileName;
        fs::copy_file(plugin, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    static std::string LibraryName(const std::string& guidText) { return "Compressor_" + guidText + ".so"; }
    static void SetSetting(const std::string& name, const std::string& value)
    {
        KORU::DRL::GENERIC::CRegistryHelper::SetString(0, "SOFTWARE\\Vantor Selvane\\OMRA\\Compression", name,
                                                       value);
    }

    std::string m_Dir;
    std::string m_PreviousRegistry;
    bool m_HadRegistry = false;
};

TEST_F(CompressorTest, LibrariesAreFoundByNameIgnoringCaseAndBraces)
{
    // Prefix, GUID in braces and extension all differ in form from what LibraryName produces, yet
    // the lookup with the plain GUID must succeed.
    Install("bin", "COMPRESSOR_{" + kGuid + "}.SO");
    Install("bin", "libother.so");
    CompressorCatalogue catalogue(Folder("bin"));
    EXPECT_TRUE(catalogue.IsAvailable(CGuid(kGuid)));
    EXPECT_FALSE(catalogue.IsAvailable(CGuid(kOtherGuid)));
}

TEST_F(CompressorTest, NamesWithAThirdPieceAreIgnored)
{
    Install("bin", "Compressor_" + kGuid + "_old.so");
    // The copied plug-in is the same file as above; the catalogue lists it under the GUID in its
    // file name, not the one the library reports.
    Install("bin", LibraryName(kOtherGuid));
    CompressorCatalogue catalogue(Folder("bin"));
    EXPECT_FALSE(catalogue.IsAvailable(CGuid(kGuid)));
    EXPECT_TRUE(catalogue.IsAvailable(CGuid(kOtherGuid)));
}

TEST_F(CompressorTest, AMalformedGuidEmptiesTheCatalogueOfThatFolder)
{
    Install("bin", LibraryName(kGuid));
    // Unlike a name with a third piece, which is skipped alone, this one costs the folder its
    // valid library too.
    Install("bin", "Compressor_not-a-guid.so");
    CompressorCatalogue catalogue(Folder("bin"));
    EXPECT_FALSE(catalogue.IsAvailable(CGuid(kGuid)));
}

TEST_F(CompressorTest, LocationFromTheRegistryIsReadOnlyWhenTheProgramFolderHasNone)
{
    Install("located", LibraryName(kOtherGuid));
    SetSetting("Location_x64", Folder("located"));
    {
        // With no library in the program folder, the registry's folder is used. Once "bin" holds
        // one, the second catalogue no longer sees the registry's library: the two folders are
        // alternatives and are not merged.
        CompressorCatalogue empty(Folder("empty"));
        EXPECT_TRUE(empty.IsAvailable(CGuid(kOtherGuid)));
    }
    Install("bin", LibraryName(kGuid));
    CompressorCatalogue catalogue(Folder("bin"));
    EXPECT_TRUE(catalogue.IsAvailable(CGuid(kGuid)));
    EXPECT_FALSE(catalogue.IsAvailable(CGuid(kOtherGuid)));
}

TEST_F(CompressorTest, RelativeLocationIsNotScanned)
{
    Install("located", LibraryName(kOtherGuid));
    const fs::path previous = fs::current_path();
    // From here "located" would resolve to the folder that holds the library, so a miss can only
    // come from the path being relative.
    fs::current_path(m_Dir);
    SetSetting("Location_x64", "located");
    const bool found = CompressorCatalogue(Folder("empty")).IsAvailable(CGuid(kOtherGuid));
    fs::current_path(previous);
    EXPECT_FALSE(found);
}

TEST_F(CompressorTest, StandardCompressorMustHaveBeenFound)
{
    Install("bin", LibraryName(kGuid));
    // Braces are accepted in the setting as they are in file names.
    SetSetting("Standard", "{" + kGuid + "}");
    CGuid standard;
    {
        CompressorCatalogue catalogue(Folder("bin"));
        EXPECT_TRUE(catalogue.GetStandardCompressor(standard));
        EXPECT_EQ(standard, CGuid(kGuid));
        // Named but not selected: the enabled flag decides, and it starts off.
        EXPECT_FALSE(catalogue.IsCompressionEnabled());
    }
    SetSetting("Standard", kOtherGuid);
    CompressorCatalogue catalogue(Folder("bin"));
    // The variable still holds the GUID found above, so a nil value afterwards proves that a
    // failed call overwrites it. GetSelectedCompressor differs: on failure it leaves its argument
    // alone.
    EXPECT_FALSE(catalogue.GetStandardCompressor(standard));
    EXPECT_TRUE(standard.IsNil());
}

TEST_F(CompressorTest, StandardThatIsNoGuidFailsTheCatalogue)
{
    SetSetting("Standard", "not a guid");
    EXPECT_THROW(CompressorCatalogue catalogue(Folder("bin")), KORU::DRL::GENERIC::GuidGenerationException);
}

TEST_F(CompressorTest, SelectionSetsTheEnabledFlagEvenWhenItFails)
{
    Install("bin", LibraryName(kGuid));
    CompressorCatalogue catalogue(Folder("bin"));
    CGuid selected(kOtherGuid);
    EXPECT_FALSE(catalogue.GetSelectedCompressor(selected));
    EXPECT_EQ(selected, CGuid(kOtherGuid)); // untouched

    EXPECT_FALSE(catalogue.SelectCompressor(CGuid(kOtherGuid), true));
    // Nothing selected and no standard: compression stays off.
    EXPECT_FALSE(catalogue.IsCompressionEnabled());
    EXPECT_FALSE(catalogue.SelectCompressor(CGuid(), true));

    EXPECT_TRUE(catalogue.SelectCompressor(CGuid(kGuid), true));
    EXPECT_TRUE(catalogue.GetSelectedCompressor(selected));
    EXPECT_EQ(selected, CGuid(kGuid));
    EXPECT_TRUE(catalogue.IsCompressionEnabled());
    // The return value speaks only for the GUID. This call fails because the GUID is unknown, yet
    // its second argument still takes effect and turns the flag from true to false.
    EXPECT_FALSE(catalogue.SelectCompressor(CGuid(kOtherGuid), false));
    EXPECT_FALSE(catalogue.IsCompressionEnabled());
}

TEST_F(CompressorTest, CreateGivesNothingForUnknownGuids)
{
    Install("bin", LibraryName(kGuid));
    CompressorCatalogue catalogue(Folder("bin"));
    // Starting with a live compressor shows that an unknown GUID clears the pointer instead of
    // leaving the old object in it.
    std::shared_ptr<ICompressor> compressor = std::make_shared<CompressionImpl>(KORU_TEST_PLUGIN_FULL);
    catalogue.CreateCompressor(compressor, CGuid(kOtherGuid));
    EXPECT_FALSE(compressor);
    catalogue.CreateCompressor(compressor, CGuid());
    EXPECT_FALSE(compressor);
    catalogue.CreateCompressor(compressor, CGuid(kGuid));
    ASSERT_TRUE(compressor);
    std::string text;
    EXPECT_TRUE(compressor->GetGuid(text));
    EXPECT_EQ(text, kGuid);
    EXPECT_TRUE(compressor->GetDescription(text));
    EXPECT_EQ(text, "zlib test compressor");
}

// Values from -20 upward; an integer type takes them through int64, so that
// an unsigned type wraps the negative ones instead of converting a negative
// double, which it cannot hold.
template <typename T> std::vector<T> Ramp(size_t n)
{
    std::vector<T> values(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The values run from -20.0 (i = 0) through -18.5 (i = 1) to 124.0 (i = 96) and start over
        // at i = 97. Steps of 1.5 are exact in float as well as double, and the repetition gives
        // the compressor something to shrink.
        const double value = static_cast<double>(i % 97) * 1.5 - 20.0;
        if constexpr (std::is_integral_v<T>)
        {
            // The conversion cuts towards zero: -18.5 becomes -18, which a uint32_t then holds as
            // 4294967278.
            values[i] = static_cast<T>(static_cast<int64_t>(value));
        }
        else
        {
            values[i] = static_cast<T>(value);
        }
    }
    return values;
}

// T is named by the caller, while C and D are deduced as pointers to ICompressor members, so one
// body covers each value type. A failed ASSERT leaves only this helper; the calling test goes on
// with its next type.
template <typename T, typename C, typename D>
void ExpectRoundTrip(ICompressor& compressor, C compress, D expand)
{
    const std::vector<T> values = Ramp<T>(1000);
    const uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
    ASSERT_TRUE(
        (compressor.*compress)(values.data(), static_cast<uint32_t>(values.size()), bytes, byteCount));
    ASSERT_NE(bytes, nullptr);
    // The packed form must be strictly smaller than the raw one, for example under 8000 bytes for
    // 1000 doubles.
    EXPECT_LT(byteCount, values.size() * sizeof(T));
    // Compression hands back a bare pointer that the test never frees. The copy provides the
    // vector that expansion takes and doesn't depend on what the compressor does with its buffer
    // next.
    const std::vector<uint8_t> packed(bytes, bytes + byteCount);
    std::vector<T> back;
    (compressor.*expand)(packed, back);
    // Exact equality is intended for the floating-point types too: the compression has to be
    // lossless.
    EXPECT_EQ(back, values);
}

TEST_F(CompressorTest, EveryTypeSurvivesARoundTrip)
{
    CompressionImpl compressor(KORU_TEST_PLUGIN_FULL);
    for (const uint32_t type :
         {CompressionDataType::Int32, CompressionDataType::UInt32, CompressionDataType::Int64,
          CompressionDataType::Real32, CompressionDataType::Real64})
    {
        EXPECT_TRUE(compressor.IsSupported(type)) << type;
    }
    EXPECT_FALSE(compressor.IsSupported(8));
    ExpectRoundTrip<double>(compressor, &ICompressor::CompressReal64, &ICompressor::DecompressReal64);
    ExpectRoundTrip<float>(compressor, &ICompressor::CompressReal32, &ICompressor::DecompressReal32);
    ExpectRoundTrip<int64_t>(compressor, &ICompressor::CompressInt64, &ICompressor::DecompressInt64);
    ExpectRoundTrip<uint32_t>(compressor, &ICompressor::CompressUInt32, &ICompressor::DecompressUInt32);
    ExpectRoundTrip<int32_t>(compressor, &ICompressor::CompressInt32, &ICompressor::DecompressInt32);
}

TEST_F(CompressorTest, EachCompressorHasItsOwnHandle)
{
    CompressionImpl first(KORU_TEST_PLUGIN_FULL);
    CompressionImpl second(KORU_TEST_PLUGIN_FULL);
    const std::vector<float> a = Ramp<float>(10);
    const std::vector<float> b = Ramp<float>(500);
    const uint8_t* bytesA = nullptr;
    const uint8_t* bytesB = nullptr;
    uint32_t countA = 0;
    uint32_t countB = 0;
    ASSERT_TRUE(first.CompressReal32(a.data(), 10, bytesA, countA));
    // This larger run falls between the first compression and the use of its bytes. If both
    // objects worked on one buffer, the first result would be overwritten and the comparison below
    // would fail.
    ASSERT_TRUE(second.CompressReal32(b.data(), 500, bytesB, countB));
    std::vector<float> back;
    first.DecompressReal32(std::vector<uint8_t>(bytesA, bytesA + countA), back);
    EXPECT_EQ(back, a);
}

TEST_F(CompressorTest, RefusedExpansionCarriesTheLibrarysReason)
{
    CompressionImpl compressor(KORU_TEST_PLUGIN_FULL);
    std::vector<double> values;
    try
    {
        compressor.DecompressReal64({1, 2, 3}, values);
        FAIL();
    }
    catch (const COMRACompressionException& e)
    {
        // A refusal by the library carries this code, the library's own text and its GUID. The
        // next test expects a different code, and the name of the operation as text, when an entry
        // point is missing.
        EXPECT_EQ(e.GetCode(), 1799u);
        EXPECT_STREQ(e.what(), "compressed data too short");
        EXPECT_EQ(e.GetCompressorId(), kGuid);
    }
}

TEST_F(CompressorTest, IncompleteLibraryReportsMissingEntryPoints)
{
    // Construction succeeds although the library lacks some functions; their absence only shows
    // when a method needs them.
    CompressionImpl compressor(KORU_TEST_PLUGIN_MINIMAL);
    EXPECT_TRUE(compressor.IsSupported(CompressionDataType::Real32));
    EXPECT_FALSE(compressor.IsSupported(CompressionDataType::Real64));
    std::string text;
    try
    {
        compressor.GetGuid(text);
        FAIL();
    }
    catch (const COMRACompressionException& e)
    {
        EXPECT_EQ(e.GetCode(), 1793u);
        EXPECT_STREQ(e.what(), "CompressionImpl::GetGuid");
        // The identifier is empty because this library offers no way to ask for its GUID.
        EXPECT_EQ(e.GetCompressorId(), "");
    }
    try
    {
        compressor.GetDescription(text);
        FAIL();
    }
    catch (const COMRACompressionException& e)
    {
        EXPECT_EQ(e.GetCode(), 1793u);
        EXPECT_STREQ(e.what(), "CompressionImpl::GetDescription");
    }
    const double value = 1.0;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    try
    {
        compressor.CompressReal64(&value, 1, bytes, count);
        FAIL();
    }
    catch (const COMRACompressionException& e)
    {
        // Without a GUID entry point there is no reason to ask for.
        EXPECT_EQ(e.GetCode(), 1793u);
        EXPECT_STREQ(e.what(), "Compress / Decompress");
        EXPECT_EQ(e.GetCompressorId(), "");
    }
    std::vector<float> floats;
    EXPECT_THROW(compressor.DecompressReal32({0, 0, 0}, floats), COMRACompressionException);
}

TEST_F(CompressorTest, LoadingFailuresGiveTheirTexts)
{
    const std::string notALibrary = (fs::path(Folder("bin")) / LibraryName(kGuid)).string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // anything tries to load the file. The name is well formed; only the content is wrong.
    std::ofstream(notALibrary) << "not a shared library";
    struct Case
    {
        std::string path;
        std::string text;
    };
    // A library that can't be loaded is reported with its path as given, while one that loads but
    // proves unusable is reported with its GUID.
    const Case cases[] = {
        {notALibrary, "could not load compression dll: " + notALibrary},
        {"relative/" + LibraryName(kGuid), "could not load compression dll: relative/" + LibraryName(kGuid)},
        {KORU_TEST_PLUGIN_NO_DELETE, "invalid compression dll (missing functions): " + kGuid},
        {KORU_TEST_PLUGIN_NULL_HANDLE, "invalid compressor handle for: " + kGuid},
    };
    for (const Case& c : cases)
    {
        try
        {
            CompressionImpl compressor(c.path);
            // FAIL returns from the whole test, so a case that loads unexpectedly also ends the
            // loop.
            FAIL() << c.path;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST_F(CompressorTest, CatalogueHandsOutLoadingFailures)
{
    Install("bin", LibraryName(kGuid), KORU_TEST_PLUGIN_NULL_HANDLE);
    // Building the catalogue succeeds even though this plug-in yields no usable handle; the
    // failure appears when a compressor is created and passes through to the caller.
    CompressorCatalogue catalogue(Folder("bin"));
    std::shared_ptr<ICompressor> compressor;
    EXPECT_THROW(catalogue.CreateCompressor(compressor, CGuid(kGuid)), std::invalid_argument);
}

// The only use of the process-wide catalogue in this program: it is built
// once, from the program's folder (which holds no plug-in) and the
// registry's folder.
TEST_F(CompressorTest, ProcessCatalogueUsesTheRegistryFolderAndStandard)
{
    // Both settings have to be written before the first call of Instance, since later changes
    // don't reach a catalogue that is built once.
    SetSetting("Location_x64", fs::path(KORU_TEST_PLUGIN_FULL).parent_path().string());
    SetSetting("Standard", kGuid);
    CompressorCatalogue& catalogue = CompressorCatalogue::Instance();
    EXPECT_EQ(&catalogue, &CompressorCatalogue::Instance());
    CGuid standard;
    EXPECT_TRUE(catalogue.GetStandardCompressor(standard));
    EXPECT_EQ(standard, CGuid(kGuid));
    std::shared_ptr<ICompressor> compressor;
    catalogue.CreateCompressor(compressor, standard);
    // The pointer is tested first, so an empty result fails the check instead of being
    // dereferenced.
    EXPECT_TRUE(compressor && compressor->IsSupported(CompressionDataType::Real64));
}

} // namespace
