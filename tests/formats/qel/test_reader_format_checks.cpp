/*
 * Checks how the compressor for scan data is picked from an analysis's compression description,
 * and which program and version strings count as legacy acquisition. The scan tests share a
 * fixture that puts one real plugin into a scratch folder, so a lookup can end in a loaded
 * compressor, in null or in an exception. The registry variable is set before the catalogue is
 * created and put back after each test. The legacy check needs no fixture and runs over a table of
 * strings.
 */
#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/FormatChecks.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace KORU::OMRA::QEL;
using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::CompressionDataType;
using KORU::OMRA::CompressorCatalogue;
using KORU::OMRA::COMRACompressionException;
using KORU::TEST::CScratchDir;
namespace fs = std::filesystem;

namespace
{

const CGuid kInstalled(KORU_TEST_COMPRESSOR_GUID);
// No plugin file carries this id, so a lookup that really uses such an entry has to fail.
const CGuid kMissing("0f3c9a2e-7b41-4c8d-a5e6-1d2b3c4d5e6f");

CompressionEntry Entry(uint32_t type, const CGuid& guid, const std::string& name)
{
    CompressionEntry entry;
    entry.m_ResourceType = type;
    entry.m_Guid = guid;
    entry.m_Name = name;
    return entry;
}

// A catalogue over a folder that holds the test compressor, with a registry
// store of its own.
class ScanCompressorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("KORU_REGISTRY_FILE");
        // The value is copied, because the setenv below may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, which TearDown must restore by unsetting
        // it.
        m_PreviousRegistry = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("KORU_REGISTRY_FILE", m_Dir.File("registry.txt").c_str(), 1);
        fs::create_directories(m_Dir.File("bin"));
        fs::copy_file(KORU_TEST_PLUGIN_FULL,
                      m_Dir.File("bin/Compressor_" + std::string(KORU_TEST_COMPRESSOR_GUID) + ".so"));
        m_pCatalogue = std::make_unique<CompressorCatalogue>(m_Dir.File("bin"));
        // A plugin that does not load stops the test here, before its body could mistake that for
        // a wrong choice of entry.
        ASSERT_TRUE(m_pCatalogue->IsAvailable(kInstalled));
    }
    void TearDown() override
    {
        if (m_PreviousRegistry)
        {
            setenv("KORU_REGISTRY_FILE", m_PreviousRegistry->c_str(), 1);
        }
        else
        {
            unsetenv("KORU_REGISTRY_FILE");
        }
    }

    CScratchDir m_Dir{"scancomp"};
    std::unique_ptr<CompressorCatalogue> m_pCatalogue;
    std::optional<std::string> m_PreviousRegistry;
};

TEST_F(ScanCompressorTest, WithoutScanEntryNoCompressorIsTaken)
{
    CompressionDescriptionBlock description;
    EXPECT_EQ(FindScanCompressor(description, *m_pCatalogue), nullptr);
    // Entries for other blocks are not looked at, even when their compressor
    // is missing.
    description.m_Entries = {Entry(ResourceType::LineSpectrum, kMissing, "lines")};
    EXPECT_EQ(FindScanCompressor(description, *m_pCatalogue), nullptr);
}

TEST_F(ScanCompressorTest, FirstScanEntryCountsByTheLow16BitsOfItsType)
{
    CompressionDescriptionBlock description;
    // The upper half 0x00AB is ignored, so the second entry is the first scan entry. The missing
    // compressors around it would raise an exception if either were looked up.
    description.m_Entries = {Entry(ResourceType::LineSpectrum, kMissing, "lines"),
                             Entry(0x00AB0000u | ResourceType::ScanSpectrum, kInstalled, "zlib"),
                             Entry(ResourceType::ScanSpectrum, kMissing, "second")};
    const auto compressor = FindScanCompressor(description, *m_pCatalogue);
    ASSERT_NE(compressor, nullptr);
    EXPECT_TRUE(compressor->IsSupported(CompressionDataType::Real64));
}

TEST_F(ScanCompressorTest, MissingCompressorNamesItselfAndCarriesItsGuid)
{
    CompressionDescriptionBlock description;
    // The installed compressor of the later entry must not stand in for the missing one.
    description.m_Entries = {Entry(ResourceType::ScanSpectrum, kMissing, "Packer 2.0"),
                             Entry(ResourceType::ScanSpectrum, kInstalled, "zlib")};
    try
    {
        FindScanCompressor(description, *m_pCatalogue);
        FAIL() << "no exception";
    }
    catch (const COMRACompressionException& e)
    {
        EXPECT_EQ(e.GetCode(), 1798u);
        EXPECT_STREQ(e.what(), "the following compressor is missing to read scan data : Packer 2.0");
        EXPECT_EQ(e.GetCompressorId(), kMissing.ToString());
        EXPECT_EQ(e.GetCompressorId().size(), 36u);
    }
}

TEST(LegacyAcquisitionTest, OnlyTheLegacyProgramInVersions20To22)
{
    // Leading blanks and further version parts pass, while a comma, a missing minor number or a
    // prefix does not. The program name must match exactly, including case and trailing blanks.
    const struct
    {
        const char* program;
        const char* version;
        uint32_t legacy;
    } cases[] = {
        {"Wexacontrol", "2.2", 1},
        {"Wexacontrol", "2.0", 1},
        {"Wexacontrol", " 2.1", 1},
        {"Wexacontrol", "2.1.5", 1},
        {"Wexacontrol", "2.3", 0},
        {"Wexacontrol", "3.0", 0},
        {"Wexacontrol", "2,1", 0},
        {"Wexacontrol", "", 0},
        {"Wexacontrol", "2.", 0},
        {"Wexacontrol", "v2.1", 0},
        {"wexacontrol", "2.1", 0},
        {"Wexacontrol ", "2.1", 0},
        {"", "2.1", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsLegacyAcquisition(c.program, c.version), c.legacy) << c.program << " / " << c.version;
    }
}

} // namespace
