// Load-time initialisation of the format libraries: order, failure lines,
// and the choice of the TORVE initialisation by the registry value.
#include "automation/adapter/FormatLibraries.h"
#include "foundation/RegistryHelper.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace KORU::HALBERDACCESS;

// What a fake initialiser does when called: return true, return false or throw. The last two must
// lead to the same message.
enum class Outcome
{
    Succeed,
    Fail,
    Throw
};

// What each fake initialiser does and what was called, in order.
struct Calls
{
    // A fresh object means that everything succeeds, so a test sets just the outcomes it wants to
    // differ.
    Outcome qel = Outcome::Succeed;
    Outcome kez = Outcome::Succeed;
    Outcome torve = Outcome::Succeed;
    std::vector<std::string> log;
};

// The initialisers are plain functions without a context argument, so their settings and the call
// log are kept globally and SetUp replaces them before each test.
Calls g_Calls;

bool Act(Outcome outcome)
{
    if (outcome == Outcome::Throw)
    {
        throw std::runtime_error("initialisation failed");
    }
    return outcome == Outcome::Succeed;
}

// Logs before acting, as the other fakes do, so that a call which fails or throws still appears in
// the order.
bool Qel()
{
    g_Calls.log.push_back("QEL");
    return Act(g_Calls.qel);
}
bool Kez()
{
    g_Calls.log.push_back("KEZ");
    return Act(g_Calls.kez);
}
bool Torve()
{
    g_Calls.log.push_back("TORVE");
    return Act(g_Calls.torve);
}
// Shares its outcome with Torve but logs the folder as well, so the log tells which of the two ran
// and with what argument.
bool TorveWithFolder(const std::string& folder)
{
    g_Calls.log.push_back("TORVE " + folder);
    return Act(g_Calls.torve);
}

const FormatInitialisers AllFormats{&Qel, &Kez, &Torve, &TorveWithFolder};

class FormatLibrariesTest : public ::testing::Test
{
protected:
    // Points the registry at a file in the scratch directory, so the tests neither read nor change
    // real settings, and redirects std::cerr into a string to compare the messages.
    void SetUp() override
    {
        g_Calls = Calls();
        ::setenv("KORU_REGISTRY_FILE", m_Scratch.File("registry.txt").c_str(), 1);
        m_OldErr = std::cerr.rdbuf(m_Err.rdbuf());
    }
    // The old buffer must go back before m_Err is destroyed; otherwise std::cerr would keep
    // writing through a dangling pointer.
    void TearDown() override
    {
        std::cerr.rdbuf(m_OldErr);
        ::unsetenv("KORU_REGISTRY_FILE");
    }
    // Writes the value under the same key suffix and name constants that the library exports, so a
    // test cannot drift away from the place that is read.
    void SetDefinitionFolder(const std::string& folder)
    {
        using KORU::DRL::GENERIC::CRegistryHelper;
        CRegistryHelper::SetString(0, CRegistryHelper::GetBaseKey() + TorveDefinitionKeySuffix,
                                   TorveDefinitionValueName, folder);
    }
    std::string Err() const { return m_Err.str(); }

    KORU::TEST::CScratchDir m_Scratch{"formatinit"};
    std::ostringstream m_Err;
    std::streambuf* m_OldErr = nullptr;
};

TEST_F(FormatLibrariesTest, RunsInOrderAndWritesNothingOnSuccess)
{
    InitialiseFormatLibraries(AllFormats);
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"QEL", "KEZ", "TORVE"}));
    EXPECT_EQ(Err(), "");
}

// The outcome of each initialiser and the complete text expected on std::cerr, with one line per
// failure in call order.
struct FailureCase
{
    const char* label;
    Outcome qel;
    Outcome kez;
    Outcome torve;
    const char* lines;
};

class FormatFailureTest : public FormatLibrariesTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FormatFailureTest, WritesOneLinePerFailureAndGoesOn)
{
    const FailureCase& c = GetParam();
    g_Calls.qel = c.qel;
    g_Calls.kez = c.kez;
    g_Calls.torve = c.torve;
    InitialiseFormatLibraries(AllFormats);
    // The log is the same in every case: a failure in one library must not keep the later ones
    // from being initialised.
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"QEL", "KEZ", "TORVE"}));
    EXPECT_EQ(Err(), c.lines);
}

// QEL appears once with false and once with an exception, and both give the same line. The last
// case mixes the two and checks the order of the lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFailureTest,
    ::testing::Values(FailureCase{"QelFalse", Outcome::Fail, Outcome::Succeed, Outcome::Succeed,
                                  "library initialisation QEL: unexpected error\n"},
                      FailureCase{"QelThrows", Outcome::Throw, Outcome::Succeed, Outcome::Succeed,
                                  "library initialisation QEL: unexpected error\n"},
                      FailureCase{"KezThrows", Outcome::Succeed, Outcome::Throw, Outcome::Succeed,
                                  "library initialisation KEZ: unexpected error\n"},
                      FailureCase{"TorveFalse", Outcome::Succeed, Outcome::Succeed, Outcome::Fail,
                                  "library initialisation Torve: unexpected error\n"},
                      FailureCase{"AllFail", Outcome::Fail, Outcome::Throw, Outcome::Throw,
                                  "library initialisation QEL: unexpected error\n"
                                  "library initialisation KEZ: unexpected error\n"
                                  "library initialisation Torve: unexpected error\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(FormatLibrariesTest, UnregisteredFormatsAreSkippedSilently)
{
    InitialiseFormatLibraries(FormatInitialisers{});
    EXPECT_TRUE(g_Calls.log.empty());
    EXPECT_EQ(Err(), "");

    // Empty slots are passed over one by one, so KEZ still runs between two missing neighbours and
    // nothing is reported for them.
    InitialiseFormatLibraries(FormatInitialisers{nullptr, &Kez, nullptr, nullptr});
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"KEZ"}));
    EXPECT_EQ(Err(), "");
}

TEST_F(FormatLibrariesTest, ExistingDefinitionFolderRunsCustomisedTorve)
{
    const std::string folder = m_Scratch.Str() + "/definitions";
    // The folder has to exist on disk, since a value that names a missing folder leads to the
    // default initialisation.
    std::filesystem::create_directories(folder);
    SetDefinitionFolder(folder);
    EXPECT_EQ(ReadTorveDefinitionFolder(), folder);

    InitialiseFormatLibraries(AllFormats);
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"QEL", "KEZ", "TORVE " + folder}));

    g_Calls.log.clear();
    g_Calls.torve = Outcome::Throw;
    InitialiseFormatLibraries(AllFormats);
    // The captured text is not cleared between the two runs, so this also shows that the first run
    // wrote nothing. The message starts with "customized", which tells it from a failure of the
    // default initialisation.
    EXPECT_EQ(Err(), "customized library initialisation Torve: unexpected error\n");
}

TEST_F(FormatLibrariesTest, MissingValueOrFolderRunsDefaultTorve)
{
    EXPECT_EQ(ReadTorveDefinitionFolder(), "");
    InitialiseFormatLibraries(AllFormats);
    // Torve comes last in the order, so the final log entry tells which of its two initialisers
    // was chosen.
    EXPECT_EQ(g_Calls.log.back(), "TORVE");

    g_Calls.log.clear();
    SetDefinitionFolder(m_Scratch.Str() + "/no such folder");
    InitialiseFormatLibraries(AllFormats);
    EXPECT_EQ(g_Calls.log.back(), "TORVE");

    g_Calls.log.clear();
    SetDefinitionFolder("");
    InitialiseFormatLibraries(AllFormats);
    EXPECT_EQ(g_Calls.log.back(), "TORVE");
    EXPECT_EQ(Err(), "");
}

// The folder exists and is registered, but the table has no initialiser that takes a folder, so
// the default one runs and Torve is not skipped.
TEST_F(FormatLibrariesTest, CustomisedSlotMissingFallsBackOnDefault)
{
    const std::string folder = m_Scratch.Str();
    SetDefinitionFolder(folder);
    InitialiseFormatLibraries(FormatInitialisers{nullptr, nullptr, &Torve, nullptr});
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"TORVE"}));
}

TEST_F(FormatLibrariesTest, RegisteredTableIsUsed)
{
    RegisterQelInitialiser(&Qel);
    RegisterKezInitialiser(&Kez);
    RegisterTorveInitialisers(&Torve, &TorveWithFolder);
    InitialiseFormatLibraries();
    EXPECT_EQ(g_Calls.log, (std::vector<std::string>{"QEL", "KEZ", "TORVE"}));

    // The registered table lasts for the whole process. Setting the slots to null keeps the fakes
    // from being called later, and the run that follows shows that null really removes an entry.
    RegisterQelInitialiser(nullptr);
    RegisterKezInitialiser(nullptr);
    RegisterTorveInitialisers(nullptr, nullptr);
    g_Calls.log.clear();
    InitialiseFormatLibraries();
    EXPECT_TRUE(g_Calls.log.empty());
}

} // namespace
