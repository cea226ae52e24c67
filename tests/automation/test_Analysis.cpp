// The generic analysis: opening through the reader registry, meta
// information, spectrum lists, retention-time order and calibration states.
#include "automation/generic/Analysis.h"
#include "automation/generic/PeloException.h"
#include "dataaccess/CreatorRegistry.h"
#include "tests/automation/FakeReader.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using namespace KORU::TEST;
namespace OMRA = KORU::OMRA;

// The reader that the creator registered under the QEL kind hands out.
std::shared_ptr<CFakeReader> g_pNextReader;
// The paths given to the creator, in order. A test reads it to see whether opening got as far as
// the creator and how often.
std::vector<std::string> g_Opened;
// How the creator behaves on its next calls: hand out the reader, throw a standard exception, or
// raise a content failure of the core.
enum class CreatorFailure
{
    None,
    Standard,
    Content
};
// Global like the reader and the path list, because the creator is registered as a plain function
// and cannot see the fixture. SetUp resets it.
CreatorFailure g_Failure = CreatorFailure::None;

// Notes the path before it acts on the failure mode, so a failing call is recorded too. When
// g_pNextReader is empty it returns null, which one test uses as a failure of its own.
std::shared_ptr<OMRA::READ::IAcquiredData> TestCreator(const std::string& path)
{
    g_Opened.push_back(path);
    switch (g_Failure)
    {
    case CreatorFailure::Standard:
        throw std::runtime_error("creator failed");
    case CreatorFailure::Content:
        ThrowContent(133);
    case CreatorFailure::None:
        break;
    }
    return g_pNextReader;
}

// The test and the opened analysis share one fake reader. A test can therefore fill the reader
// before opening, or change it afterwards to see what the analysis asks for again and what it has
// kept.
class AnalysisTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once for each suite, and the parameterised fixtures below are suites of
    // their own that inherit it. The same creator is therefore registered more than once in a full
    // run.
    static void SetUpTestSuite()
    {
        OMRA::RegisterAcquiredDataCreator(OMRA::READ::CreatorRegistry::Instance(), &TestCreator,
                                          OMRA::AnalysisTypeQel);
    }
    void SetUp() override
    {
        // The globals outlive a single test, so they are set anew here; otherwise a failure mode
        // or a path from the test before would leak in.
        g_pNextReader = m_pReader;
        g_Opened.clear();
        g_Failure = CreatorFailure::None;
        // The file analysis.qel is what marks the folder as one of the QEL kind. Its content does
        // not matter to these tests, because the fake reader supplies the data.
        m_Dir.Write("run/analysis.qel", "x");
        m_Folder = m_Dir.File("run");
    }
    // Drops the global's share of the reader, so that it does not live on after the test that owns
    // it.
    void TearDown() override { g_pNextReader.reset(); }

    // A spectrum whose parameters report the retention time.
    std::shared_ptr<CFakeSpectrum> AddSpectrum(double retentionTime, uint32_t status = 2)
    {
        // The reader keeps the same object that is returned, so the caller can go on to change it,
        // as the recalibration test does with its transformator. Status 2 stands for a known time;
        // with 0 the time counts as missing, whatever number was set.
        auto spectrum = std::make_shared<CFakeSpectrum>();
        spectrum->m_pParameter->m_RetentionTime = retentionTime;
        spectrum->m_pParameter->m_RetentionTimeStatus = status;
        m_pReader->m_Spectra.push_back(spectrum);
        return spectrum;
    }

    // The retention times of the spectra in map order, as their parameters
    // report them.
    static std::vector<double> ReportedTimes(const PELO::SpectraByRetentionTime& spectra)
    {
        std::vector<double> times;
        for (const auto& [key, spectrum] : spectra)
        {
            // The value -1.0 is one that no test expects, so a call that leaves the variable
            // untouched shows up in the result.
            double time = -1.0;
            spectrum->GetSpectrumParameter()->GetRetentionTime(time);
            times.push_back(time);
        }
        return times;
    }

    // Opens the path and returns the code of the exception that comes out. An exception of an
    // unrelated class is not caught here and fails the test in GoogleTest.
    template <typename TException> static int32_t OpenFailure(const std::string& path)
    {
        try
        {
            PELO::OpenAnalysis(path);
        }
        catch (const TException& e)
        {
            // The catch clause would also take a class derived from TException. Comparing the
            // dynamic type makes the check exact, so a more special exception does not pass as the
            // base class.
            EXPECT_EQ(typeid(e), typeid(TException));
            return e.GetCode();
        }
        // FAIL() returns without a value and cannot be used in a function that returns a code, so
        // the failure is recorded and -1 is returned.
        ADD_FAILURE() << "no exception of the expected class";
        return -1;
    }

    std::shared_ptr<CFakeReader> m_pReader = std::make_shared<CFakeReader>();
    CScratchDir m_Dir{"analysis"};
    std::string m_Folder;
};

TEST_F(AnalysisTest, OpensFolderThroughRegisteredReader)
{
    m_pReader->m_pQuickInfo = std::make_shared<CFakeQuickInfo>();
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    ASSERT_TRUE(analysis);
    // The creator gets the folder, not the file inside it, and is called exactly once.
    EXPECT_EQ(g_Opened, std::vector<std::string>{m_Folder});
    EXPECT_EQ(analysis->GetQuickInfo(), m_pReader->m_pQuickInfo);
}

TEST_F(AnalysisTest, PathThatIsNoFolderFailsBeforeTheCoreIsAsked)
{
    // An existing file and a missing path fail alike with 257, and the empty list shows that the
    // creator was not reached for either.
    EXPECT_EQ(OpenFailure<PELO::PELOFileException>(m_Dir.File("run/analysis.qel")), 257);
    EXPECT_EQ(OpenFailure<PELO::PELOFileException>(m_Dir.File("missing")), 257);
    EXPECT_TRUE(g_Opened.empty());
}

// Goes through the ways opening can fail. The global settings carry over from one step to the
// next, so the order matters.
TEST_F(AnalysisTest, OpenFailuresArriveWithTheLayersCodes)
{
    m_Dir.Write("ser/data.ser", "x");
    m_Dir.Write("unknown/notes.txt", "x");
    EXPECT_EQ(OpenFailure<PELO::PELOBaseException>(m_Dir.File("ser")), 2);
    // A folder of no known kind has a code of its own, so that the adapter
    // can say so.
    EXPECT_EQ(OpenFailure<PELO::PELOBaseException>(m_Dir.File("unknown")), PELO::CodeUnknownKind);

    g_pNextReader.reset();
    // A creator that returns no reader is reported as code 1.
    EXPECT_EQ(OpenFailure<PELO::PELOBaseException>(m_Folder), 1);

    g_Failure = CreatorFailure::Content;
    // The reader is still empty here, but the creator throws before it would return it. The core's
    // content failure 133 arrives as 17 in the contents class, while the standard exception below
    // becomes the general code 2.
    EXPECT_EQ(OpenFailure<PELO::PELOContentsException>(m_Folder), 17);
    g_Failure = CreatorFailure::Standard;
    EXPECT_EQ(OpenFailure<PELO::PELOBaseException>(m_Folder), 2);

    // Both settings must be put back first: with the old failure mode or an empty reader, opening
    // would fail before the fake reader's own foreign failure came into play.
    g_Failure = CreatorFailure::None;
    g_pNextReader = m_pReader;
    m_pReader->m_ForeignFailure = true;
    EXPECT_EQ(OpenFailure<PELO::PELOBaseException>(m_Folder), 2);
}

TEST_F(AnalysisTest, FolderWithoutCalibrationFileOpensWithoutRecalibration)
{
    // The spectrum does have a transformator, yet the folder holds no calibration file, so the
    // analysis must open normally and report no recalibration.
    AddSpectrum(1.0)->m_pParameter->m_Transformator = MakeLinear(10.0, 0.0);
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    PELO::SpectrumVector spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 1u);
    EXPECT_FALSE(spectra[0]->HasRecalibration());
}

TEST_F(AnalysisTest, MetaInformationTextsAndFailures)
{
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    const auto meta = analysis->GetMetaInfo();
    ASSERT_TRUE(meta);
    std::string text = "old";
    // The getters return a status next to the text. With status 0 the earlier content "old" must
    // not survive, so a caller can reuse one variable.
    EXPECT_EQ(meta->GetAnalysisName(text), 2u);
    EXPECT_EQ(text, "analysis");
    text = "old";
    EXPECT_EQ(meta->GetAnalysisDateTimeIsoString(text), 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(meta->GetDescription(text), 2u);
    EXPECT_EQ(text, "description");

    // Removed after opening and after one successful request: the null answer that follows shows
    // that the analysis asks the reader again instead of keeping the first result.
    m_pReader->m_pMetaInfo.reset();
    EXPECT_FALSE(analysis->GetMetaInfo());
    EXPECT_THROW(PELO::COMRAAnalysisMeta(nullptr), PELO::PELOBaseException);
}

TEST_F(AnalysisTest, ReaderFailuresOfTranslatingOperationsArriveTranslated)
{
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    // Set after opening, so that the failure comes from IsAcquiring and not from OpenAnalysis. The
    // reader's code 304 must arrive as 21 in the contents class.
    m_pReader->m_FailCode = 304;
    try
    {
        analysis->IsAcquiring();
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOContentsException& e)
    {
        EXPECT_EQ(e.GetCode(), 21);
    }
}

// One row of the mapping: the code that the reader reports and the family that the generic layer
// must return for it.
struct FamilyCase
{
    uint32_t readerCode;
    uint32_t family;
};

class InstrumentFamilyTest : public AnalysisTest, public ::testing::WithParamInterface<FamilyCase>
{
};

// Only the low half of the code counts: 0x70001 keeps 1 after the upper bits are dropped and gives
// family 17, the same as plain 1.
TEST_P(InstrumentFamilyTest, MapsLow16BitsOfReaderCode)
{
    m_pReader->m_pMetaInfo->m_Family.m_First = GetParam().readerCode;
    uint32_t family = 0;
    PELO::OpenAnalysis(m_Folder)->GetMetaInfo()->GetInstrumentFamily(family);
    EXPECT_EQ(family, GetParam().family) << GetParam().readerCode;
}

// Codes without a family, such as 0 and 8, give 255. Code 263 does so too, although its neighbours
// 262 and 264 both give 49, so the mapping cannot be shortened to a range.
INSTANTIATE_TEST_SUITE_P(Codes, InstrumentFamilyTest,
                         ::testing::Values(FamilyCase{1, 17}, FamilyCase{3, 17}, FamilyCase{2, 18},
                                           FamilyCase{4, 33}, FamilyCase{5, 34}, FamilyCase{6, 19},
                                           FamilyCase{7, 19}, FamilyCase{256, 49}, FamilyCase{262, 49},
                                           FamilyCase{263, 255}, FamilyCase{264, 49}, FamilyCase{265, 49},
                                           FamilyCase{512, 65}, FamilyCase{513, 65}, FamilyCase{528, 65},
                                           FamilyCase{768, 1}, FamilyCase{769, 1}, FamilyCase{0, 255},
                                           FamilyCase{8, 255}, FamilyCase{0x70001, 17}));

// The constructor arguments after the name are group, enumeration and format. Of the five
// definitions 1, 4 and 5 remain, each for a different one of these. Definition 3 is left out in
// spite of its group, because the format MS excludes it.
TEST_F(AnalysisTest, DefinitionsNeedGroupEnumerationOrFormatOtherThanMS)
{
    auto& definitions = m_pReader->m_pMetaInfo->m_Definitions;
    definitions[1] = std::make_shared<CFakeDefinition>(1, "grouped", "Group", "", "");
    definitions[2] = std::make_shared<CFakeDefinition>(2, "bare", "", "", "");
    definitions[3] = std::make_shared<CFakeDefinition>(3, "ms", "Group", "", "MS");
    definitions[4] = std::make_shared<CFakeDefinition>(4, "enumerated", "", "0:off;1:on", "");
    definitions[5] = std::make_shared<CFakeDefinition>(5, "formatted", "", "", "%.2f");
    const auto meta = PELO::OpenAnalysis(m_Folder)->GetMetaInfo();

    PELO::DoubleParameterDefinitions doubles;
    meta->GetDoubleParameterDefinitions(doubles);
    ASSERT_EQ(doubles.size(), 3u);
    // The map is keyed by the definition's identifier and not by position, which is why 4 and 5
    // are valid keys in a map of three.
    const auto& grouped = *doubles.at(1);
    EXPECT_EQ(grouped.GetName(), "grouped");
    EXPECT_EQ(grouped.GetDisplayName(), "Display grouped");
    EXPECT_EQ(grouped.GetGroup(), "Group");
    EXPECT_EQ(grouped.GetUnit(), "Da");
    EXPECT_EQ(grouped.GetDefaultValue(), 2.5);
    EXPECT_EQ(doubles.at(4)->GetEnumeration(), "0:off;1:on");
    EXPECT_EQ(doubles.at(5)->GetFormat(), "%.2f");

    // A default of another value type leaves the zero value.
    PELO::IntParameterDefinitions ints;
    meta->GetIntParameterDefinitions(ints);
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints.at(1)->GetDefaultValue(), 0);

    // The caller's entry 9 is gone afterwards, so this getter empties the map. The string getter
    // in the next test behaves differently and keeps what the caller had.
    PELO::OtherParameterDefinitions others{{9, nullptr}};
    meta->GetOtherParameterDefinitions(others);
    EXPECT_TRUE(others.empty());
}

// The caller's map already holds keys 2 and 7. Definition 1 goes in, then definition 2 meets the
// existing key and the call fails with code 20, which leaves keys 1, 2 and 7.
TEST_F(AnalysisTest, DefinitionKeyPresentInTheCallersMapFails)
{
    m_pReader->m_pMetaInfo->m_Definitions[1] = std::make_shared<CFakeDefinition>(1, "a", "Group", "", "");
    m_pReader->m_pMetaInfo->m_Definitions[2] = std::make_shared<CFakeDefinition>(2, "b", "Group", "", "");
    const auto meta = PELO::OpenAnalysis(m_Folder)->GetMetaInfo();
    PELO::StringParameterDefinitions strings;
    strings[2] = nullptr;
    strings[7] = nullptr;
    try
    {
        meta->GetStringParameterDefinitions(strings);
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOContentsException& e)
    {
        EXPECT_EQ(e.GetCode(), 20);
    }
    // The records inserted before the failure, and the caller's entries, stay.
    EXPECT_EQ(strings.size(), 3u);
    ASSERT_TRUE(strings.at(1));
    EXPECT_EQ(strings.at(1)->GetName(), "a");
}

TEST_F(AnalysisTest, SpectraInReaderOrderWithTheirPositions)
{
    AddSpectrum(5.0);
    AddSpectrum(3.0);
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    // The vector starts with one empty entry. A size of 2 afterwards shows that the list replaces
    // the old content and is not appended to it.
    PELO::SpectrumVector spectra{nullptr};
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 2u);
    double time = 0.0;
    spectra[1]->GetSpectrumParameter()->GetRetentionTime(time);
    // Position 1 holds the time 3.0 because the reader's order 5.0, 3.0 is kept; sorting by time
    // is the work of GetSpectraByRetentionTime.
    EXPECT_EQ(time, 3.0);
    EXPECT_EQ(m_pReader->m_Refreshes, 1);
    EXPECT_TRUE(analysis->IsRetentionTimeSeries());
    // Listing the spectra and asking about the series share a single read of the reader's list.
    EXPECT_EQ(m_pReader->m_SpectrumListReads, 1);
}

// The generic spectra are made when asked for, over the reader's list; a
// list with an empty spectrum fails when it is listed, not on first use.
TEST_F(AnalysisTest, GenericSpectraAreMadeOnRequestAndAnEmptyReaderSpectrumFailsTheList)
{
    AddSpectrum(5.0);
    AddSpectrum(3.0);
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    PELO::SpectrumVector spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 2u);
    EXPECT_TRUE(spectra.IsMadeOnRequest(0));
    EXPECT_EQ(spectra[0], spectra[0]) << "a place made by indexing is kept";
    // Peek makes a spectrum without storing it, so two calls give two objects. Both are alive
    // during the comparison, so different addresses really mean different objects.
    EXPECT_NE(spectra.Peek(1), spectra.Peek(1));

    // Added after a successful listing, so the second GetSpectra has to notice the change in the
    // reader's list. The failure is expected from the call itself, before any place is indexed.
    m_pReader->m_Spectra.push_back(nullptr);
    try
    {
        analysis->GetSpectra(spectra);
        ADD_FAILURE() << "an empty reader spectrum was listed";
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

// Asks twice and counts one read, so the negative answer is kept as well and does not cause
// another read.
TEST_F(AnalysisTest, RetentionTimeSeriesQuestionReadsTheListOnce)
{
    m_pReader->m_SeriesKind = OMRA::READ::SeriesWithoutRetentionTimes;
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    EXPECT_FALSE(analysis->IsRetentionTimeSeries());
    EXPECT_FALSE(analysis->IsRetentionTimeSeries());
    EXPECT_EQ(m_pReader->m_SpectrumListReads, 1);
}

TEST_F(AnalysisTest, CalibrationStateSelectsItsSpectra)
{
    const auto analysis = PELO::OpenAnalysis(m_Folder);
    PELO::SpectrumVector spectra{nullptr};
    analysis->GetSpectraForCalibrationState(spectra);
    // Without a calibration state the caller's vector is left as it was, with its one empty entry.
    EXPECT_EQ(spectra.size(), 1u);
    EXPECT_FALSE(analysis->HasCalibrationState());

    // Two states follow, and the identifier of the first is remembered, because the analysis must
    // ask the reader for the spectra of that one.
    const KORU::DRL::GENERIC::CGuid first = KORU::DRL::GENERIC::CGuid::Generate();
    m_pReader->m_States = {
        std::make_shared<OMRA::READ::CalibrationStateMetaInfo>(OMRA::CreateCalibrationInformationCommon(),
                                                               first),
        std::make_shared<OMRA::READ::CalibrationStateMetaInfo>(OMRA::CreateCalibrationInformationCommon(),
                                                               KORU::DRL::GENERIC::CGuid::Generate())};
    m_pReader->m_StateSpectra = {std::make_shared<CFakeSpectrum>(), std::make_shared<CFakeSpectrum>()};
    // The earlier answer was no, and it is yes now that the reader has states. A negative answer
    // is therefore not kept, in contrast to the positive one checked at the end.
    EXPECT_TRUE(analysis->HasCalibrationState());
    analysis->GetSpectraForCalibrationState(spectra);
    EXPECT_EQ(spectra.size(), 2u);
    EXPECT_EQ(m_pReader->m_AskedState, first);

    // Once known, the state is kept.
    m_pReader->m_States.clear();
    EXPECT_TRUE(analysis->HasCalibrationState());
}

TEST_F(AnalysisTest, CompleteIndexOrdersSpectraAndNumbersThemInThatOrder)
{
    AddSpectrum(30.0);
    AddSpectrum(10.0);
    AddSpectrum(20.0);
    // Each entry pairs a time with a position in the reader's list, and status 2 marks the index
    // as complete. It has as many entries as there are spectra, so it can be used for the order.
    m_pReader->m_Index = {{30.0, 0}, {10.0, 1}, {20.0, 2}};
    m_pReader->m_IndexStatus = 2;
    // The spectrum index selects the quick-information entry: entry n holds
    // the isolation mass n.
    m_pReader->m_pQuickInfo = std::make_shared<CFakeQuickInfo>();
    for (uint32_t n = 0; n < 3; ++n)
    {
        m_pReader->m_pQuickInfo->m_Precursors[n] = {{1}, {{static_cast<float>(n)}}, {1}, {{1.0f}}};
    }
    PELO::SpectraByRetentionTime spectra;
    PELO::OpenAnalysis(m_Folder)->GetSpectraByRetentionTime(spectra);
    EXPECT_EQ(ReportedTimes(spectra), (std::vector<double>{10.0, 20.0, 30.0}));
    // In time order the masses must be 0, 1 and 2. If the spectra were numbered by their place in
    // the reader's list, the times 10, 20 and 30 would give 1, 2 and 0 instead.
    double expectedIndex = 0.0;
    for (const auto& [time, spectrum] : spectra)
    {
        std::vector<uint32_t> modes;
        PELO::PrecursorMasses masses;
        spectrum->GetSpectrumParameter()->GetIsolationData(modes, masses);
        ASSERT_EQ(masses.size(), 1u);
        EXPECT_EQ(masses[0], std::vector<double>{expectedIndex}) << "spectrum at " << time;
        expectedIndex += 1.0;
    }
}

// The container must allow equal keys; with unique keys one of the two spectra would be lost
// without an error.
TEST_F(AnalysisTest, EqualRetentionTimesKeepEverySpectrum)
{
    AddSpectrum(10.0);
    AddSpectrum(10.0);
    m_pReader->m_Index = {{10.0, 0}, {10.0, 1}};
    m_pReader->m_IndexStatus = 2;
    PELO::SpectraByRetentionTime spectra;
    PELO::OpenAnalysis(m_Folder)->GetSpectraByRetentionTime(spectra);
    EXPECT_EQ(spectra.size(), 2u);
}

// An index that cannot be relied on, described by its status and entries. The label becomes part
// of the test name, so it must be unique and made of letters, digits or underscores.
struct IncompleteIndexCase
{
    const char* label;
    uint32_t status;
    OMRA::READ::RetentionTimeIndex index;
};

class IncompleteIndexTest : public AnalysisTest, public ::testing::WithParamInterface<IncompleteIndexCase>
{
};

// When the index is not usable, the times come from the spectra themselves. The same three spectra
// must give the same result for each shape of index.
TEST_P(IncompleteIndexTest, KeysEverySpectrumByItsOwnRetentionTime)
{
    AddSpectrum(5.0);
    AddSpectrum(3.0);
    AddSpectrum(9.0, 0);
    m_pReader->m_IndexStatus = GetParam().status;
    m_pReader->m_Index = GetParam().index;
    // The entry under 1.0 must be gone afterwards, so the map is emptied before it is filled.
    PELO::SpectraByRetentionTime spectra{{1.0, nullptr}};
    PELO::OpenAnalysis(m_Folder)->GetSpectraByRetentionTime(spectra);
    std::vector<double> keys;
    for (const auto& entry : spectra)
    {
        keys.push_back(entry.first);
    }
    // The spectrum without a retention time goes under 0.0.
    EXPECT_EQ(keys, (std::vector<double>{0.0, 3.0, 5.0}));
    EXPECT_EQ(ReportedTimes(spectra), (std::vector<double>{0.0, 3.0, 5.0}));
}

// Each shape misses completeness in its own way: no index at all, status 2 with two entries for
// three spectra, or three entries with status 1. In the last one the entry 9.0 must not be used
// for the spectrum without a time.
INSTANTIATE_TEST_SUITE_P(
    Shapes, IncompleteIndexTest,
    ::testing::Values(IncompleteIndexCase{"NoIndex", 0, {}},
                      IncompleteIndexCase{"IndexShorterThanList", 2, {{5.0, 0}, {3.0, 1}}},
                      IncompleteIndexCase{"IndexNotComplete", 1, {{5.0, 0}, {3.0, 1}, {9.0, 2}}}),
    [](const ::testing::TestParamInfo<IncompleteIndexCase>& caseInfo)
    { return std::string(caseInfo.param.label); });

TEST_F(AnalysisTest, IndexEntryOutsideTheListIsRejected)
{
    AddSpectrum(1.0);
    AddSpectrum(2.0);
    AddSpectrum(3.0);
    // Three entries and status 2 pass as complete, so the position itself has to be checked: 7
    // lies outside a list of three. Without that check the lookup would read past the end.
    m_pReader->m_Index = {{1.0, 0}, {2.0, 7}, {3.0, 1}};
    m_pReader->m_IndexStatus = 2;
    PELO::SpectraByRetentionTime spectra;
    EXPECT_THROW(PELO::OpenAnalysis(m_Folder)->GetSpectraByRetentionTime(spectra),
                 PELO::PELOContentsException);
}

} // namespace
