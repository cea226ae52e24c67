/*
 * Checks how one periodic table is shared across the process through CPerioTab::GetInstance, and
 * how SetPerioTabPath changes what later calls return. The path is process-wide state, so a test
 * sets it before asking for the table and the fixture clears it afterwards. User tables reach the
 * loader as real files written by a small helper. The last two tests run threads against the
 * shared table, first while it is being fetched and then while user atoms are being entered.
 */
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Writes the content under the given name, replacing an earlier file of that name, and returns its
// path. The unnamed stream is destroyed at the end of its statement, which flushes and closes the
// file before a table is loaded from it.
std::string ScratchFile(const std::string& name, const std::string& content)
{
    const char* root = std::getenv("KORU_TEST_TMP");
    const std::filesystem::path dir = root != nullptr ? root : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << content;
    return path.string();
}

class PerioTabInstance : public testing::Test
{
protected:
    // Without this reset a path to a scratch table would stay in force for whichever test runs
    // next in the process.
    void TearDown() override { SetPerioTabPath(""); }
};

} // namespace

TEST_F(PerioTabInstance, TwoCallsGiveOneLoadedBuiltInTable)
{
    SetPerioTabPath("");
    const auto first = CPerioTab::GetInstance();
    const auto second = CPerioTab::GetInstance();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(IsPerioTabLoaded(first));
    EXPECT_EQ(first->GetSize(), 3302u);
    EXPECT_EQ(first->shared_from_this(), first);
    EXPECT_FALSE(IsPerioTabLoaded(nullptr));
    EXPECT_FALSE(IsPerioTabLoaded(std::make_shared<CPerioTab>()));
}

TEST_F(PerioTabInstance, ANewPathGivesANewTableWhileOldOnesStayValid)
{
    // Holding this pointer keeps the earlier table alive after the path change, so its lookups can
    // be compared with those of the new one.
    const auto old = CPerioTab::GetInstance();
    SetPerioTabPath(ScratchFile("user.periotab", "*Q\t1\t150\t$Quux\n300Q\t300.5\t1\t2\n"));
    const auto fresh = CPerioTab::GetInstance();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(IsPerioTabLoaded(fresh));
    ASSERT_TRUE(fresh->FindConstAtom("Q"));
    EXPECT_TRUE(fresh->FindConstAtom("Q")->IsUserDefined());
    EXPECT_EQ(fresh->FindConstAtom("Q")->GetName(), "Quux");
    EXPECT_FALSE(old->FindConstAtom("Q"));
    EXPECT_TRUE(old->FindConstAtom("C"));
    // A path that does not open leaves the built-in data.
    SetPerioTabPath(ScratchFile("missing-dir-marker", "") + ".absent");
    EXPECT_FALSE(CPerioTab::GetInstance()->FindConstAtom("Q"));
    EXPECT_TRUE(IsPerioTabLoaded(CPerioTab::GetInstance()));
}

TEST_F(PerioTabInstance, AUserTableWithAnErrorRaisesAndLeavesTheBuiltInTable)
{
    // This file opens but has no lines, which is an error, unlike a path that does not open.
    SetPerioTabPath(ScratchFile("empty.periotab", ""));
    testing::internal::CaptureStderr();
    EXPECT_THROW(CPerioTab::GetInstance(), PeriotabInitException);
    testing::internal::GetCapturedStderr();
    const auto table = CPerioTab::GetInstance();
    EXPECT_TRUE(IsPerioTabLoaded(table));
    EXPECT_EQ(table->GetSize(), 3302u);
    EXPECT_EQ(CPerioTab::GetInstance(), table);
}

TEST_F(PerioTabInstance, TwoThreadsOnFirstUseGetOneTable)
{
    SetPerioTabPath("");
    // The slots are sized before any thread starts, so the captured references stay valid, and
    // each thread writes its own slot without a lock.
    std::vector<std::shared_ptr<CPerioTab>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
    {
        threads.emplace_back([&slot] { slot = CPerioTab::GetInstance(); });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    for (const auto& table : seen)
    {
        EXPECT_EQ(table, seen[0]);
    }
}

TEST_F(PerioTabInstance, ThreadsEnteringUserAtomsShareOneAtomPerToken)
{
    SetPerioTabPath("");
    const auto table = CPerioTab::GetInstance();
    const std::vector<std::string> tokens = {"C{13,1}", "N{15,1}", "O{18,1}", "H{2,1}"};
    std::vector<std::vector<std::shared_ptr<const CAtoms>>> seen(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
            {
                for (std::size_t k = 0; k < tokens.size(); ++k)
                {
                    AtomComposition_t composition;
                    // Adding t rotates the token order, so threads enter different atoms at the
                    // same time: with k = 0, thread 0 parses S6C{13,1}2 while thread 1 parses
                    // S6N{15,1}2.
                    ParseAtomComposition(composition, table, "S6" + tokens[(k + t) % tokens.size()] + "2", 1);
                    if (round == 19)
                    {
                        // The token looked up need not be the one just parsed, but by round 19
                        // this thread has already entered all four.
                        seen[t].push_back(table->FindConstAtom(tokens[k]));
                    }
                    EXPECT_TRUE(table->FindConstAtom("C"));
                }
            }
        });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    for (const auto& atoms : seen)
    {
        ASSERT_EQ(atoms.size(), tokens.size());
        for (std::size_t k = 0; k < tokens.size(); ++k)
        {
            EXPECT_TRUE(atoms[k]);
            EXPECT_EQ(atoms[k], seen[0][k]);
        }
    }
}
