// The load-time set-up as a whole: formats, calibration factories, the
// silent log handler with threshold 1 and the data-access record tags.
#include "automation/LibraryInit.h"
#include "automation/adapter/FormatLibraries.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/LogHandler.h"
#include "foundation/TaggedRecord.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/recalibration/FragmentMassRecalibration.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/wisp/WispReferenceSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace KORU::HALBERDACCESS;
using KORU::DRL::GENERIC::CMagicNumber;
using KORU::OMRA::COMRALogHandler;

// Runs the library set-up twice in SetUpTestSuite, with a counting callback registered beforehand
// and both output streams captured, then checks the state it leaves behind. The tests look at
// process-wide registries and slots, not at objects of their own, so they depend on that one suite
// set-up having run. A test that swaps something in this shared state, such as the log handler,
// has to run the matching set-up again before it ends.
int g_QelRuns = 0;

bool CountingQel()
{
    ++g_QelRuns;
    return true;
}

class CCapturingLogHandler : public COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        m_Lines.emplace_back(line, level);
    }
    std::vector<std::pair<std::string, uint32_t>> m_Lines;
};

// One process-wide run for the whole program, as when the library loads.
class LibraryInitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registered before the first InitialiseLibrary call, because the counter can see a run
        // only if the callback is known by then.
        RegisterQelInitialiser(&CountingQel);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        InitialiseLibrary();
        // The second call gives the count its meaning: g_QelRuns must still be 1 after two calls,
        // where a repeated set-up would make it 2.
        InitialiseLibrary();
        // Fetching the text also ends the capture. gtest allows one capture per stream at a time,
        // so both must end here before a test starts its own.
        s_Stdout = testing::internal::GetCapturedStdout();
        s_Stderr = testing::internal::GetCapturedStderr();
    }
    static std::string s_Stdout;
    static std::string s_Stderr;
};

std::string LibraryInitTest::s_Stdout;
std::string LibraryInitTest::s_Stderr;

TEST_F(LibraryInitTest, RunsOnceAndQuietly)
{
    EXPECT_EQ(g_QelRuns, 1);
    EXPECT_EQ(s_Stdout, "");
    EXPECT_EQ(s_Stderr, "");
}

TEST_F(LibraryInitTest, RegistersBothCalibrationFactories)
{
    EXPECT_TRUE(KORU::OMRA::InternalTransformatorRegistry::GetSerializationFactory());
    EXPECT_TRUE(KORU::OMRA::InternalTransformatorRegistry::GetCompatibilityFactory());
}

TEST_F(LibraryInitTest, LogLinesOfEveryLevelAreDiscarded)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    COMRALogHandler::Log("a message", COMRALogHandler::LevelMessage);
    COMRALogHandler::Log("a warning", COMRALogHandler::LevelWarning);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LibraryInitTest, ThresholdIsOne)
{
    // Replacing the handler keeps the threshold: a level-1 line reaches it.
    auto capture = std::make_shared<CCapturingLogHandler>();
    COMRALogHandler::SetLogHandler(capture);
    COMRALogHandler::Log("reaches the handler", COMRALogHandler::LevelMessage);
    // Stops the test if nothing arrived, since the checks below index element 0.
    ASSERT_EQ(capture->m_Lines.size(), 1u);
    EXPECT_EQ(capture->m_Lines[0].second, COMRALogHandler::LevelMessage);
    // Searches for the text instead of comparing the whole line, which leaves room for anything
    // the log puts around it.
    EXPECT_NE(capture->m_Lines[0].first.find("reaches the handler"), std::string::npos);
    // The handler is shared by the whole process, so the data-access set-up runs again to take the
    // place of the capturing one.
    InitialiseDataAccessCore();
}

TEST_F(LibraryInitTest, RecordTagsAreNamed)
{
    for (const char* name :
         {"CDateTime", "CDateTimeTZI", "EnhancedMSMSDataEx", "EnhancedMSMSDataNode", "EnhancedMSMS",
          "SpectrumTypeKey", "ParameterValueCollectionExInt32", "ParameterValueCollectionExReal64",
          "ParameterValueCollectionExString", "ParameterValueCollectionExVecInt32",
          "ParameterValueCollectionExVecReal64", "ParameterValueCollectionExVecString"})
    {
        // GetName has just the number to work from, so the text comes back only when the name is
        // known for that hash.
        EXPECT_EQ(CMagicNumber::GetName(CMagicNumber::Hash(name)), name);
    }
}

} // namespace

TEST_F(LibraryInitTest, EveryParameterBlockSharesTheBuiltInPeriodicTable)
{
    const auto builtIn = KORU::QOR::CPerioTab::GetBuiltInTable();
    // Ends the test on null: two null pointers compare equal, so the identity checks below would
    // pass without any table.
    ASSERT_NE(builtIn, nullptr);
    const KORU::QOR::CWispParameter first;
    const KORU::QOR::CWispParameter second;
    // Compares pointers, not contents: an equal but separate table would fail here.
    EXPECT_EQ(first.GetPerioTab(), builtIn);
    EXPECT_EQ(second.GetPerioTab(), builtIn);
    EXPECT_TRUE(KORU::QOR::IsPerioTabLoaded(first.GetPerioTab()));

    // A second registration keeps the one table; copies share it too.
    KORU::QOR::RegisterPerioTabSource();
    KORU::QOR::CWispParameter third;
    EXPECT_EQ(third.GetPerioTab(), builtIn);
    third.CopyFrom(first);
    EXPECT_EQ(third.GetPerioTab(), builtIn);
    const auto clone = first.Clone();
    // The reference form of dynamic_cast throws std::bad_cast if the clone has another type, so a
    // wrong type fails the test too.
    EXPECT_EQ(dynamic_cast<const KORU::QOR::CWispParameter&>(*clone).GetPerioTab(), builtIn);
}

TEST_F(LibraryInitTest, FragmentRecalibrationSlotHoldsTheEngine)
{
    EXPECT_EQ(KORU::QOR::GetStatisticalMassRecalibration(), &KORU::QOR::RecalibrateFragmentMasses);
}

TEST_F(LibraryInitTest, WispFindersHaveTheirRowsAndTheReferenceSearchIsTheirs)
{
    for (const uint32_t type : {2u, 9u})
    {
        EXPECT_NE(KORU::QOR::CreateFinderImplementation(type), nullptr) << type;
    }
    EXPECT_EQ(KORU::QOR::GetReferencePeakSearchOpener(), &KORU::QOR::OpenWispReferencePeakSearch);
}
