// The writer with a compressor configured: the q-information says so, the
// compression description names the compressor, scans are stored packed,
// and the reader expands them to the values that were written.
#include "QelObjectTestSupport.h"
#include "WriterTestSupport.h"
#include "dataaccess/CompressorCatalogue.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "foundation/RegistryHelper.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

// The process-wide compressor catalogue is built on first use: a registry
// store of this program names the test compressor as the standard one
// before any test runs.
class CCompressorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("KORU_REGISTRY_FILE", m_Dir.File("registry.txt").c_str(), 1);
        const std::string key = "SOFTWARE\\Vantor Selvane\\OMRA\\Compression";
        KORU::DRL::GENERIC::CRegistryHelper::SetString(
            0, key, "Location_x64", std::filesystem::path(KORU_TEST_PLUGIN_FULL).parent_path().string());
        KORU::DRL::GENERIC::CRegistryHelper::SetString(0, key, "Standard", KORU_TEST_COMPRESSOR_GUID);
    }

private:
    KORU::TEST::CScratchDir m_Dir{"qelwritercompression"};
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CCompressorEnvironment);

TEST(CompressedWriterTest, ScansAreStoredPackedAndReadBackUnchanged)
{
    auto factory = RegisterTestFactory();
    KORU::TEST::CScratchDir dir;
    const std::vector<float> values = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    uint64_t scanOffset = 0;
    {
        WRITE::CAnalysisWriteImpl writer(0, dir.Str(), "analysis");
        writer.WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
        auto condition = NewCondition();
        condition->SetCalibrationTransformator(MakeTestTransformator(0.0, 1.0));
        auto scan = NewScan(values);
        uint32_t spectrum = 0;
        uint32_t scanNumber = 0;
        writer.AddSpectrum(spectrum, scanNumber, 0, condition, scan);
        EXPECT_EQ(scan->GetRecord().m_DataType, 9u) << "the object keeps its values";
    }
    const auto qel = ReadAll(dir.File("analysis.qel"));
    ASSERT_GT(qel.size(), 124u);
    EXPECT_EQ(At<uint8_t>(qel, 36 + 74), 2u) << "compression flag";
    EXPECT_EQ(At<uint8_t>(qel, 112 + 10), 1u) << "one compression entry";
    EXPECT_EQ(At<uint32_t>(qel, 112 + 12 + 4), 0x1001u) << "for scan spectra";
    for (const auto& entry : ReadIndexRecords(dir.File("analysis.qel_idx")))
    {
        if (entry.m_Type == 0x1001)
        {
            scanOffset = entry.m_Offset;
        }
    }
    ASSERT_NE(scanOffset, 0u);
    EXPECT_EQ(At<uint8_t>(qel, scanOffset + 20), 2u) << "stored compressed";
    EXPECT_EQ(At<uint8_t>(qel, scanOffset + 21), 1u);
    EXPECT_EQ(At<uint8_t>(qel, scanOffset + 22), 9u);

    uint32_t metaNumber = 0;
    CAnalysisReadImpl reader(dir.Str(), metaNumber);
    READ::ScanSpectrumPtr scan;
    uint32_t own = 0;
    reader.GetSpectrum(scan, own, 0);
    std::vector<float> read;
    scan->GetIntensities(read);
    EXPECT_EQ(read, values);
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
