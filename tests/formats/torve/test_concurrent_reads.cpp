// Sixteen threads, each with analysis objects of its own (as the apartment
// model allows), read TORVE trees through the product server at once: one
// tree that most threads share, a copy, and two copies damaged in
// different spectrum folders. Every read is what one thread reads alone,
// the failures of the damaged spectra with the same errors.
#include "tests/automation/com/ClientTestSupport.h"
#include "tests/automation/com/ServerReadSupport.h"
#include "tests/formats/torve/TorveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace KORU::NUVOTEST
{
namespace
{

namespace T = KORU::TEST::TORVE;

constexpr size_t kThreads = 16;
constexpr size_t kPoints = 400;

using TorveConcurrentReads = CProductServer;

// Three raw spectrum folders with time-of-flight constants.
void WriteTree(const KORU::TEST::CScratchDir& dir, const std::string& tree)
{
    for (int32_t s = 1; s <= 3; ++s)
    {
        T::WriteRawFolder(dir, tree + "/" + std::to_string(s), T::TofAcqus(kPoints, T::TofConstants()),
                          T::Ramp(kPoints, 100 * s, s));
    }
}

TEST_F(TorveConcurrentReads, IntactSharedCopiedAndDamagedTreesOnSixteenThreads)
{
    WriteTree(m_Dir, "intact");
    WriteTree(m_Dir, "copy");
    // Spectrum 2's data file holds fewer values than its point count.
    WriteTree(m_Dir, "short");
    m_Dir.Write("short/2/fid", T::DataBytes(T::Ramp(kPoints / 4)));
    // Spectrum 3's point count lies outside the 32-bit range.
    WriteTree(m_Dir, "huge");
    m_Dir.Write("huge/3/acqus", "##$TD= 1e10\n");
    const std::vector<std::string> folders = {m_Dir.File("intact"), m_Dir.File("intact"),
                                              m_Dir.File("intact"), m_Dir.File("copy"),
                                              m_Dir.File("short"),  m_Dir.File("huge")};
    const std::vector<ServerRead> alone = ExpectThreadsReadWhatOneThreadReads(folders, kThreads, 3);
    for (const ServerRead& read : alone)
    {
        ASSERT_EQ(read.open, S_OK) << read.openError;
        ASSERT_EQ(read.count, 3);
    }
    EXPECT_EQ(alone[0].spectra[1].profile.hr, S_OK);
    // The count of the call, then the masses and the intensities.
    EXPECT_EQ(alone[0].spectra[1].profile.values.size(), 1 + 2 * kPoints);
    EXPECT_TRUE(FAILED(alone[4].spectra[1].profile.hr));
    EXPECT_EQ(alone[4].spectra[0].profile.hr, S_OK);
    EXPECT_TRUE(FAILED(alone[5].spectra[2].profile.hr));
    EXPECT_EQ(alone[5].spectra[1].profile.hr, S_OK);
}

} // namespace
} // namespace KORU::NUVOTEST
