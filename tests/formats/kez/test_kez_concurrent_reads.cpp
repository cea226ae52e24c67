// Sixteen threads, each with analysis objects of its own (as the apartment
// model allows), read KEZ analyses through the product server at once: one
// folder that most threads share, a link to it, a copy, and two copies
// damaged in different spectra. Every read is what one thread reads alone,
// the failures of the damaged spectra with the same errors, and every
// analysis keeps the name of the folder it was opened by, although the
// folder and its link share one container.
#include "KezTestSupport.h"
#include "tests/automation/com/ServerReadSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace KORU::NUVOTEST
{
namespace
{

using namespace KORU::OMRA::KEZ::TEST;

constexpr size_t kThreads = 16;

using KezConcurrentReads = CProductServer;

// The fixture with the digest of the block of that type and spectrum
// number wrong, or its content cut to half.
void WriteDamaged(const KORU::TEST::CScratchDir& dir, const std::string& folder,
                  const std::vector<std::pair<uint32_t, uint32_t>>& wrongDigests, uint32_t cutLineOf)
{
    CFixtureWriter writer = StandardKez().Container();
    for (FixtureBlock& block : writer.sessions[0].blocks)
    {
        const uint32_t kind = block.keys[3].value;
        const uint32_t number = block.keys[2].value;
        for (const auto& [type, spectrum] : wrongDigests)
        {
            block.wrongDigest = block.wrongDigest ||
                                (block.type == type && number == spectrum && (type != 315 || kind == 2010));
        }
        if (block.type == 315 && kind == 2000 && number == cutLineOf)
        {
            block.content.resize(block.content.size() / 2);
        }
    }
    Tamrin::TEST::WriteFileBytes(dir, folder + "/analysis.kez", writer.Build());
}

TEST_F(KezConcurrentReads, IntactSharedLinkedCopiedAndDamagedAnalysesOnSixteenThreads)
{
    StandardKez().Write(m_Dir, "intact.d");
    std::filesystem::create_directory_symlink(m_Dir.File("intact.d"), m_Dir.File("link.d"));
    std::filesystem::copy(m_Dir.File("intact.d"), m_Dir.File("copy.d"));
    // The profile block of spectrum 2 fails its digest check.
    WriteDamaged(m_Dir, "profile.d", {{315, 2}}, 0);
    // The record of spectrum 3 fails its digest check (the spectrum is left
    // out) and the line block of spectrum 1 is cut short.
    WriteDamaged(m_Dir, "record.d", {{316, 3}}, 1);
    const std::vector<std::string> folders = {m_Dir.File("intact.d"),  m_Dir.File("intact.d"),
                                              m_Dir.File("link.d"),    m_Dir.File("copy.d"),
                                              m_Dir.File("profile.d"), m_Dir.File("record.d")};
    const std::vector<ServerRead> alone = ExpectThreadsReadWhatOneThreadReads(folders, kThreads, 3);
    const char* const names[] = {"intact.d", "intact.d", "link.d", "copy.d", "profile.d", "record.d"};
    for (size_t f = 0; f < folders.size(); ++f)
    {
        ASSERT_EQ(alone[f].open, S_OK) << alone[f].openError;
        EXPECT_EQ(alone[f].name.text, names[f]);
    }
    ASSERT_EQ(alone[0].count, 3);
    EXPECT_EQ(alone[0].spectra[1].profile.hr, S_OK);
    ASSERT_EQ(alone[4].count, 3);
    EXPECT_TRUE(FAILED(alone[4].spectra[1].profile.hr));
    EXPECT_EQ(alone[4].spectra[0].line.hr, S_OK);
    ASSERT_EQ(alone[5].count, 2);
    EXPECT_TRUE(FAILED(alone[5].spectra[0].line.hr));
    EXPECT_EQ(alone[5].spectra[1].profile.hr, S_OK);
}

} // namespace
} // namespace KORU::NUVOTEST
