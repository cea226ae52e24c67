// Runs the reader's fuzz entry point over a seed corpus: the analysis
// fixtures, whole folders with their companions (the writer's analysis with
// every payload kind, plain, compressed and taken while being written, and
// the fixture with its index companion), and deterministic mutations of
// them (cut at every length, every byte inverted, 32-bit fields replaced by
// edge values, and seeded random mutations). Under the sanitizers of the test build any out-of-bounds read,
// overflow or leak fails the program; the entry itself must return for
// every input.
#include "ReaderAnalysisFixture.h"
#include "ReaderTestEnvironment.h"
#include "fuzz/QelFolderSeeds.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/reader/QuickInfoCollection.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace KORU::OMRA::QEL::TEST;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

void RunEntry(const Bytes& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

std::vector<Bytes> Seeds()
{
    FixtureOptions compressed;
    compressed.compressed = true;
    FixtureOptions legacy;
    legacy.software = "other";
    return {CAnalysisFixture().m_File.Get(), CAnalysisFixture(compressed).m_File.Get(),
            CAnalysisFixture(legacy).m_File.Get()};
}

TEST(ReaderFuzzCorpusTest, SeedsAndEmptyInputs)
{
    RunEntry({});
    RunEntry(Bytes(7, 0));
    RunEntry(FileHeaderBytes(0, 0, 0));
    for (const Bytes& seed : Seeds())
    {
        RunEntry(seed);
    }
    const std::vector<Bytes> folders = QelFolderSeeds();
    ASSERT_EQ(folders.size(), 5u) << "the compressed writer's folder is missing";
    for (const Bytes& folder : folders)
    {
        RunEntry(folder);
    }
    // The starting corpus of a campaign of the libFuzzer program.
    KORU::TEST::KeepFuzzSeeds("seed", Seeds());
    KORU::TEST::KeepFuzzSeeds("folder", folders);
}

// The folder seeds hold what the entry is to reach: read back from the
// unpacked compressed folder, the analysis has its instrument information,
// analysis condition and reference calibration state, the integer scans
// come back expanded, and the MS/MS spectra have their precursors and
// quick-information records.
TEST(ReaderFuzzCorpusTest, FolderSeedsHoldEveryPayloadKind)
{
    const std::vector<Bytes> folders = QelFolderSeeds();
    ASSERT_EQ(folders.size(), 5u);
    KORU::TEST::CScratchDir dir("qelfolderseed");
    const auto files = KORU::TEST::UnpackFuzzFolder(folders[2].data(), folders[2].size());
    std::vector<std::string> names;
    for (const auto& file : files)
    {
        names.push_back(file.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"analysis.qel", "analysis.qel_idx", "analysis.qel_xtr", "calib.bin"}));
    KORU::TEST::WriteFuzzFolder(dir.Path(), files);
    const auto qel = ReadAll(dir.File("analysis.qel"));
    ASSERT_GT(qel.size(), 124u);
    EXPECT_EQ(qel[36 + 74], 2u) << "compression flag";

    uint32_t metaNumber = 0;
    KORU::OMRA::QEL::CAnalysisReadImpl reader(dir.Str(), metaNumber);
    KORU::OMRA::QEL::READ::InstrumentInfoPtr info;
    reader.GetInstrumentInfo(info);
    ASSERT_TRUE(info);
    std::string text;
    info->GetText2(text);
    EXPECT_EQ(text, "model X");
    KORU::OMRA::QEL::READ::AnalysisConditionPtr condition;
    reader.GetAnalysisCondition(condition);
    ASSERT_TRUE(condition);
    KORU::OMRA::IntValues integers;
    condition->GetIntValues(integers);
    EXPECT_EQ(integers, (KORU::OMRA::IntValues{{1, 10}}));
    KORU::OMRA::QEL::READ::AnalysisMetaInfoPtr meta;
    reader.GetAnalysisMetaInfo(meta);
    ASSERT_TRUE(meta);
    KORU::OMRA::CalibrationInformationMap states;
    meta->GetCalibrationStates(states);
    EXPECT_EQ(states.size(), 1u);

    KORU::OMRA::QEL::READ::ScanSpectrumPtr scan;
    uint32_t number = 0;
    reader.GetSpectrum(scan, number, 2);
    ASSERT_TRUE(scan);
    std::vector<int32_t> values;
    scan->GetIntensities(values);
    EXPECT_EQ(values, (std::vector<int32_t>{-3, 0, 7, 1000000}));
    reader.GetSpectrum(scan, number, 3);
    ASSERT_TRUE(scan);
    std::vector<uint32_t> unsignedValues;
    scan->GetIntensities(unsignedValues);
    EXPECT_EQ(unsignedValues, (std::vector<uint32_t>{1, 2, 4000000000u}));

    KORU::OMRA::QEL::READ::SpectrumConditionPtr spectrum;
    reader.GetSpectrum(spectrum, number, number, 3);
    ASSERT_TRUE(spectrum);
    std::vector<float> precursors;
    spectrum->GetPrecursorMasses(precursors);
    EXPECT_EQ(precursors, (std::vector<float>{609.28f, 397.21f}));
    KORU::OMRA::QEL::READ::QuickInfoCollectionPtr quickInfo;
    reader.GetQuickInfoCollection(quickInfo);
    ASSERT_TRUE(quickInfo);
    EXPECT_EQ(quickInfo->GetNumberOfEntries(), 5u);
    EXPECT_TRUE(quickInfo->HasMsMsRecords());
    std::vector<int32_t> modes;
    EXPECT_TRUE(quickInfo->GetMsMsList1(modes, 2));
    EXPECT_EQ(modes, std::vector<int32_t>{1});
}

TEST(ReaderFuzzCorpusTest, EveryCutOfTheFixture)
{
    const Bytes seed = CAnalysisFixture().m_File.Get();
    for (size_t length = 0; length < seed.size(); ++length)
    {
        RunEntry(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
    }
}

TEST(ReaderFuzzCorpusTest, SingleBytesAndFieldsReplacedByEdgeValues)
{
    const Bytes seed = CAnalysisFixture().m_File.Get();
    for (size_t at = 0; at < seed.size(); ++at)
    {
        Bytes mutated = seed;
        mutated[at] ^= 0xFF;
        RunEntry(mutated);
    }
    for (size_t at = 0; at + 4 <= seed.size(); at += 4)
    {
        for (const uint32_t value : {0u, 0xFFFFFFFFu, static_cast<uint32_t>(seed.size())})
        {
            Bytes mutated = seed;
            for (size_t i = 0; i < 4; ++i)
            {
                mutated[at + i] = static_cast<uint8_t>(value >> (8 * i));
            }
            RunEntry(mutated);
        }
    }
}

TEST(ReaderFuzzCorpusTest, SeededRandomMutations)
{
    std::mt19937 random(20240611);
    std::vector<Bytes> seeds = Seeds();
    for (const Bytes& folder : QelFolderSeeds())
    {
        seeds.push_back(folder);
    }
    for (const Bytes& seed : seeds)
    {
        for (int round = 0; round < 300; ++round)
        {
            Bytes mutated = seed;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int c = 0; c < changes; ++c)
            {
                mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
            }
            if (random() % 4 == 0)
            {
                mutated.resize(random() % mutated.size());
            }
            RunEntry(mutated);
        }
    }
}

} // namespace
