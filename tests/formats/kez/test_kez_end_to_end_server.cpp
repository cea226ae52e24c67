// A KEZ analysis through the product server: the example client, spawned
// as a script host would run it, opens a fixture folder and prints its
// properties and spectra; a client reading every spectrum of an analysis
// with one damaged data block gets every spectrum's summary and all data
// but the damaged block's.
#include "KezTestSupport.h"
#include "tests/automation/com/ServerReadSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace KORU::NUVOTEST
{
namespace
{

using namespace KORU::OMRA::KEZ::TEST;

using KezThroughTheServer = CProductServer;

TEST_F(KezThroughTheServer, ExampleClientPrintsTheAnalysis)
{
    const CKezFixture fixture = StandardKez();
    fixture.Write(m_Dir, "sample.d");
    WriteMsMsExtension(m_Dir.File("sample.d"), {2});
    const std::string output = m_Dir.File("client.txt");
    ASSERT_EQ(RunProgram(KORU_NUVO_CLIENT, {m_Dir.File("sample.d"), "10"}, output), 0);
    const std::string printed = ReadFile(output);
    EXPECT_NE(printed.find("AnalysisName: sample.d"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OperatorName: Operator One"), std::string::npos) << printed;
    EXPECT_NE(printed.find("spectra: 3"), std::string::npos) << printed;
    // Spectrum 1's line data, spectrum 2's profile (it has no lines).
    EXPECT_NE(printed.find("masses:      1000 1002\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("intensities: 50 20\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("intensities: 1 2 3\n"), std::string::npos) << printed;
}

TEST_F(KezThroughTheServer, MissingFolderIsAnError)
{
    const std::string output = m_Dir.File("client.txt");
    EXPECT_EQ(RunProgram(KORU_NUVO_CLIENT, {m_Dir.File("missing.d"), "10"}, output), 1);
}

// The fixture with the content of one data block changed by damage (its
// digest made over the changed content, so that the container hands it
// out and the reader meets the damage).
void WriteWithDamagedBlock(const CScratchDir& dir, const std::string& folder, uint32_t spectrumNumber,
                           uint32_t kind, const std::function<void(Bytes&)>& damage)
{
    CFixtureWriter writer = StandardKez().Container();
    auto& blocks = writer.sessions[0].blocks;
    const auto block =
        std::find_if(blocks.begin(), blocks.end(),
                     [&](const FixtureBlock& b) {
                         return b.type == 315 && b.keys[2].value == spectrumNumber && b.keys[3].value == kind;
                     });
    ASSERT_NE(block, blocks.end());
    damage(block->content);
    Tamrin::TEST::WriteFileBytes(dir, folder + "/analysis.kez", writer.Build());
}

struct KezDamage
{
    const char* name;
    uint32_t spectrumNumber;
    uint32_t kind;
    std::function<void(Bytes&)> damage;
    bool profileLost;
    bool lineLost;
};

TEST_F(KezThroughTheServer, ADamagedDataBlockCostsOnlyItsOwnData)
{
    StandardKez().Write(m_Dir, "intact.d");
    const ServerRead intact = ReadThroughTheServer(m_Dir.File("intact.d"));
    ASSERT_EQ(intact.open, S_OK) << intact.openError;
    EXPECT_FALSE(intact.errorAfterOpen) << intact.errorTextAfterOpen;
    ASSERT_EQ(intact.count, 3);
    const KezDamage damages[] = {
        // The peak count of spectrum 1's line block reaches far behind it.
        {"line block", 1, 2000, [](Bytes& b) { Tamrin::TEST::SetU32(b, 56, 0x01000000u); }, false, true},
        // Spectrum 2's plain profile claims more points than it holds.
        {"profile block", 2, 2010, [](Bytes& b) { Tamrin::TEST::SetU32(b, 84, 5000u); }, true, false},
    };
    for (const KezDamage& d : damages)
    {
        SCOPED_TRACE(d.name);
        const std::string folder = std::string("damaged ") + d.name + ".d";
        WriteWithDamagedBlock(m_Dir, folder, d.spectrumNumber, d.kind, d.damage);
        const ServerRead damaged = ReadThroughTheServer(m_Dir.File(folder));
        ASSERT_EQ(damaged.open, S_OK) << damaged.openError;
        EXPECT_FALSE(damaged.errorAfterOpen) << damaged.errorTextAfterOpen;
        ASSERT_EQ(damaged.count, 3);
        ASSERT_EQ(damaged.spectra.size(), 3u);
        EXPECT_EQ(damaged.analysisRetentionTimes, intact.analysisRetentionTimes);
        ExpectRetentionTimesOfTheAnalysisData(damaged);
        for (size_t s = 0; s < damaged.spectra.size(); ++s)
        {
            SCOPED_TRACE(s);
            const ServerSpectrum& actual = damaged.spectra[s];
            const ServerSpectrum& expected = intact.spectra[s];
            ExpectTheSummaryOfTheIntactSpectrum(actual, expected);
            const bool hit = s + 1 == d.spectrumNumber;
            ExpectLostOrAsIntact(actual.profile, expected.profile, hit && d.profileLost);
            ExpectLostOrAsIntact(actual.line, expected.line, hit && d.lineLost);
        }
    }
}

} // namespace
} // namespace KORU::NUVOTEST
