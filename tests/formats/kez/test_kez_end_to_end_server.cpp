// A KEZ analysis through the product server: the example client, spawned
// as a script host would run it, opens a fixture folder and prints its
// properties and spectra.
#include "KezTestSupport.h"
#include "tests/automation/com/ClientTestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace KORU::NUVOTEST
