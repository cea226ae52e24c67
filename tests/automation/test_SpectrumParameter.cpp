// Spectrum parameters of the generic layer: precursor assembly from the
// quick information and its fallback, code mappings and keyed values.
#include "automation/generic/PeloException.h"
#include "automation/generic/SpectrumParameter.h"
#include "tests/automation/FakeReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace KORU::TEST;
using PELO::COMRASpectrumParameter;
using PELO::CQuickInfoCache;
using PELO::PrecursorMasses;

// One precursor entry as the parameter object reports it.
struct Entry
{
    uint32_t isolationMode;
    std::vector<double> isolationMasses;
    uint32_t fragmentationMode;
    std::vector<double> fragmentationMasses;
    // Masses are compared exactly, without a tolerance. This works because the test masses are
    // whole numbers that survive the step from float to double unchanged.
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints readable entries when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    out << "(" << e.isolationMode << ", [";
    for (double m : e.isolationMasses)
    {
        out << m << " ";
    }
    out << "], " << e.fragmentationMode << ", [";
    for (double m : e.fragmentationMasses)
    {
        out << m << " ";
    }
    return out << "])";
}

// Joins the four parallel lists of the two getters into one entry per index, so the tests can
// compare whole entries. An exception from either getter passes through to the caller, which the
// failure tests rely on.
std::vector<Entry> Entries(COMRASpectrumParameter& parameter)
{
    std::vector<uint32_t> isolationModes;
    PrecursorMasses isolationMasses;
    std::vector<uint32_t> fragmentationModes;
    PrecursorMasses fragmentationMasses;
    parameter.GetIsolationData(isolationModes, isolationMasses);
    parameter.GetFragmentationData(fragmentationModes, fragmentationMasses);
    // The lists must stay parallel, one element per entry in each. EXPECT is used because the
    // ASSERT forms need a function returning void.
    EXPECT_EQ(isolationModes.size(), isolationMasses.size());
    EXPECT_EQ(isolationModes.size(), fragmentationModes.size());
    EXPECT_EQ(isolationModes.size(), fragmentationMasses.size());
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < isolationModes.size(); ++i)
    {
        entries.push_back(
            {isolationModes[i], isolationMasses[i], fragmentationModes[i], fragmentationMasses[i]});
    }
    return entries;
}

class ParameterTest : public ::testing::Test
{
protected:
    // A parameter object for spectrum index 3 over the reader.
    std::unique_ptr<COMRASpectrumParameter> Make(std::shared_ptr<CFakeSegment> segment = nullptr)
    {
        return std::make_unique<COMRASpectrumParameter>(m_pParameters, std::move(segment), m_pCache, 3);
    }
    void SetQuickInfo(CFakeQuickInfo::CPrecursors precursors)
    {
        // Only index 3 is filled, the index that Make uses. Call this before the precursor data is
        // first requested, because the cache fetches the quick information from the reader once
        // and keeps it.
        m_pReader->m_pQuickInfo = std::make_shared<CFakeQuickInfo>();
        m_pReader->m_pQuickInfo->m_Precursors[3] = std::move(precursors);
    }

    // The reader must stay declared before the cache, since members are initialized in declaration
    // order and the cache is built from the reader. GoogleTest creates a new fixture for each
    // test, so request counters start afresh.
    std::shared_ptr<CFakeReader> m_pReader = std::make_shared<CFakeReader>();
    std::shared_ptr<CQuickInfoCache> m_pCache = std::make_shared<CQuickInfoCache>(m_pReader);
    std::shared_ptr<CFakeParameter> m_pParameters = std::make_shared<CFakeParameter>();
};

struct PrecursorCase
{
    const char* label;
    // The braces hold, in order, isolation modes, isolation mass lists, fragmentation modes and
    // fragmentation mass lists, with one element per reader entry.
    CFakeQuickInfo::CPrecursors quickInfo;
    // A mass of -1.0 means that there is no mass. The number of entries can exceed that of the
    // quick information, because fragmentation mode 3 is split in two.
    std::vector<Entry> expected;
};

class PrecursorAssemblyTest : public ParameterTest, public ::testing::WithParamInterface<PrecursorCase>
{
};

TEST_P(PrecursorAssemblyTest, BuildsEntriesFromQuickInformation)
{
    SetQuickInfo(GetParam().quickInfo);
    // This is the fallback's input. No expected entry contains 999.0, so a case that wrongly left
    // the quick information would show it.
    m_pParameters->m_Precursors = {999.0};
    auto parameter = Make();
    EXPECT_EQ(Entries(*parameter), GetParam().expected);
}

// Reader fragmentation mode 3 yields two entries, with modes 3 and 4, and each takes one
// fragmentation mass; a missing second one becomes 0.0. Their isolation mode follows from the
// masses, not from the reader's mode: no mass or a negative one gives mode 0 and -1.0, otherwise
// mode 1. A single isolation mass belongs to the second entry. For example, isolation {-1, 500}
// with fragments {300, 400} gives (0, -1, 3, 300) and (1, 500, 4, 400). Outside this split, codes
// without a mapping, such as isolation 7 or fragmentation 16, become 255.
INSTANTIATE_TEST_SUITE_P(
    Rules, PrecursorAssemblyTest,
    ::testing::Values(
        PrecursorCase{"GeneralCID", {{1}, {{500.0f}}, {1}, {{500.0f}}}, {{1, {500.0}, 1, {500.0}}}},
        PrecursorCase{"EmptyMassListsBecomeNoMass", {{0}, {{}}, {0}, {{}}}, {{0, {-1.0}, 0, {-1.0}}}},
        PrecursorCase{
            "EtdDropsFragmentationMasses", {{1}, {{600.0f}}, {2}, {{1.0f, 2.0f}}}, {{1, {600.0}, 2, {0.0}}}},
        PrecursorCase{"CombinedWithoutIsolationTwoFragments",
                      {{0}, {{}}, {3}, {{300.0f, 400.0f}}},
                      {{0, {-1.0}, 3, {300.0}}, {0, {-1.0}, 4, {400.0}}}},
        PrecursorCase{"CombinedTwoAndTwoNegativeIsolationIsOff",
                      {{1}, {{-1.0f, 500.0f}}, {3}, {{300.0f, 400.0f}}},
                      {{0, {-1.0}, 3, {300.0}}, {1, {500.0}, 4, {400.0}}}},
        PrecursorCase{"CombinedOneFragmentNoIsolation",
                      {{1}, {{}}, {3}, {{300.0f}}},
                      {{0, {-1.0}, 3, {300.0}}, {0, {-1.0}, 4, {0.0}}}},
        PrecursorCase{"CombinedOneFragmentOneIsolation",
                      {{1}, {{500.0f}}, {3}, {{300.0f}}},
                      {{0, {-1.0}, 3, {300.0}}, {1, {500.0}, 4, {0.0}}}},
        PrecursorCase{"CombinedOneFragmentTwoIsolations",
                      {{0}, {{500.0f, 600.0f}}, {3}, {{300.0f}}},
                      {{1, {500.0}, 3, {300.0}}, {1, {600.0}, 4, {0.0}}}},
        PrecursorCase{
            "CodeMappings",
            {{0, 1, 7, 1, 1, 1}, {{}, {}, {}, {}, {}, {}}, {4, 8, 128, 256, 16, 1}, {{}, {}, {}, {}, {}, {}}},
            {{0, {-1.0}, 5, {-1.0}},
             {1, {-1.0}, 8, {-1.0}},
             {255, {-1.0}, 6, {-1.0}},
             {1, {-1.0}, 7, {-1.0}},
             {1, {-1.0}, 255, {-1.0}},
             {1, {-1.0}, 1, {-1.0}}}},
        PrecursorCase{"StopsAtTheShortestList",
                      {{1, 1}, {{500.0f}}, {1, 1}, {{500.0f}, {600.0f}}},
                      {{1, {500.0}, 1, {500.0}}}},
        PrecursorCase{
            "CombinedBetweenOthersKeepsOrder",
            {{1, 0, 1}, {{500.0f}, {}, {700.0f}}, {1, 3, 1}, {{500.0f}, {300.0f, 400.0f}, {700.0f}}},
            {{1, {500.0}, 1, {500.0}},
             {0, {-1.0}, 3, {300.0}},
             {0, {-1.0}, 4, {400.0}},
             {1, {700.0}, 1, {700.0}}}}),
    [](const ::testing::TestParamInfo<PrecursorCase>& caseInfo)
    { return std::string(caseInfo.param.label); });

struct CombinedFailureCase
{
    const char* label;
    CFakeQuickInfo::CPrecursors quickInfo;
};

class CombinedFailureTest : public ParameterTest, public ::testing::WithParamInterface<CombinedFailureCase>
{
};

TEST_P(CombinedFailureTest, UnexpectedShapeFailsEveryTime)
{
    SetQuickInfo(GetParam().quickInfo);
    auto parameter = Make();
    // The second round checks that a failed assembly is not remembered as loaded; otherwise it
    // would return empty or partial lists instead of throwing again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            Entries(*parameter);
            FAIL() << "nothing thrown";
        }
        catch (const PELO::PELOContentsException& e)
        {
            EXPECT_EQ(e.GetCode(), 23);
        }
    }
}

// Each row contains a mode 3 entry that cannot be split: too many masses on one side, isolation
// mode 2 beside a single fragment, or no fragmentation mass. The last row puts a valid entry
// first, so the failure comes after one entry could already have been built.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CombinedFailureTest,
    ::testing::Values(CombinedFailureCase{"ThreeFragmentationMasses", {{1}, {{}}, {3}, {{1.0f, 2.0f, 3.0f}}}},
                      CombinedFailureCase{"UnknownIsolationWithOneFragment", {{2}, {{}}, {3}, {{1.0f}}}},
                      CombinedFailureCase{"ThreeIsolationMasses", {{1}, {{1.0f, 2.0f, 3.0f}}, {3}, {{1.0f}}}},
                      CombinedFailureCase{"AfterAGoodEntry",
                                          {{1, 1}, {{500.0f}, {}}, {1, 3}, {{500.0f}, {}}}}),
    [](const ::testing::TestParamInfo<CombinedFailureCase>& caseInfo)
    { return std::string(caseInfo.param.label); });

TEST_F(ParameterTest, FailedAssemblyLeavesNoPartialEntries)
{
    // The first entry is valid and the second, with mode 3, has no fragmentation mass, so the
    // assembly fails halfway through.
    SetQuickInfo({{1, 1}, {{500.0f}, {}}, {1, 3}, {{500.0f}, {}}});
    auto parameter = Make();
    EXPECT_THROW(Entries(*parameter), PELO::PELOContentsException);

    // Once the quick information is complete, the entries are exactly its
    // entries: nothing of the failed attempt stays behind.
    m_pReader->m_pQuickInfo->m_Precursors[3].m_FragmentationMasses = {{500.0f}, {300.0f, 400.0f}};
    // The same parameter object is asked again. A leftover from the first attempt would show as a
    // second (1, 500, 1, 500) entry and make four instead of three.
    EXPECT_EQ(
        Entries(*parameter),
        (std::vector<Entry>{{1, {500.0}, 1, {500.0}}, {0, {-1.0}, 3, {300.0}}, {0, {-1.0}, 4, {400.0}}}));
}

TEST_F(ParameterTest, FallbackWithoutQuickInformation)
{
    // No quick information is set, so the entries come from this list. Its order is kept, and each
    // mass serves for both isolation and fragmentation. The stage is one more than the number of
    // precursors: two give 3.
    m_pParameters->m_Precursors = {400.0, 200.0};
    m_pParameters->m_ScanMode = 1;
    auto parameter = Make();
    EXPECT_EQ(Entries(*parameter), (std::vector<Entry>{{1, {400.0}, 1, {400.0}}, {1, {200.0}, 1, {200.0}}}));
    uint32_t stage = 0;
    parameter->GetMSMSStage(stage);
    EXPECT_EQ(stage, 3u);
}

TEST_F(ParameterTest, FallbackInSourceCid)
{
    m_pParameters->m_Precursors = {400.0};
    // With scan mode 4 the precursor mass 400.0 is dropped on both sides: isolation is 0,
    // fragmentation is 5 and both masses are -1.0.
    m_pParameters->m_ScanMode = 4;
    EXPECT_EQ(Entries(*Make()), (std::vector<Entry>{{0, {-1.0}, 5, {-1.0}}}));
}

TEST_F(ParameterTest, NoPrecursorsGiveStageOneAndNoEntries)
{
    m_pParameters->m_ScanMode = 0;
    auto parameter = Make();
    EXPECT_TRUE(Entries(*parameter).empty());
    uint32_t stage = 0;
    parameter->GetMSMSStage(stage);
    EXPECT_EQ(stage, 1u);
}

TEST_F(ParameterTest, IncompleteQuickInformationFallsBack)
{
    SetQuickInfo({{1}, {{500.0f}}, {1}, {{500.0f}}});
    // One missing list discards the quick information as a whole. The entry then has 123.0 on both
    // sides, not the 500.0 isolation mass that is still present.
    m_pReader->m_pQuickInfo->m_WithoutFragmentationMasses = true;
    m_pParameters->m_Precursors = {123.0};
    EXPECT_EQ(Entries(*Make()), (std::vector<Entry>{{1, {123.0}, 1, {123.0}}}));

    // No entry for the spectrum's index.
    m_pReader->m_pQuickInfo->m_WithoutFragmentationMasses = false;
    // A new object is needed because the first one was built for index 3. It shares the cache, so
    // the quick information exists but has nothing for index 4.
    auto other = std::make_unique<COMRASpectrumParameter>(m_pParameters, nullptr, m_pCache, 4);
    EXPECT_EQ(Entries(*other), (std::vector<Entry>{{1, {123.0}, 1, {123.0}}}));
}

TEST_F(ParameterTest, PrecursorDataIsLoadedOnce)
{
    SetQuickInfo({{1}, {{500.0f}}, {1}, {{500.0f}}});
    auto parameter = Make();
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    PrecursorMasses masses;
    parameter->GetIsolationData(first, masses);
    // Repeating one getter and then calling the other must not reach the quick information again,
    // since both are served by a single load.
    parameter->GetIsolationData(second, masses);
    parameter->GetFragmentationData(second, masses);
    EXPECT_EQ(first, (std::vector<uint32_t>{1}));
    EXPECT_EQ(m_pReader->m_pQuickInfo->m_PrecursorRequests, 1);
}

TEST_F(ParameterTest, QuickInformationIsFetchedOncePerCache)
{
    SetQuickInfo({{1}, {{500.0f}}, {1}, {{500.0f}}});
    // Two separate parameter objects share the fixture's cache, so the second one must find the
    // quick information there without asking the reader.
    Entries(*Make());
    Entries(*Make());
    EXPECT_EQ(m_pReader->m_QuickInfoRequests, 1);
}

TEST_F(ParameterTest, RetentionTimeOnlyWhenComplete)
{
    auto parameter = Make();
    double time = -1.0;
    m_pParameters->m_RetentionTime = 12.5;
    EXPECT_EQ(parameter->GetRetentionTime(time), 2u);
    EXPECT_EQ(time, 12.5);
    // Status 1 is passed on to the caller, but the time is set to 0.0 although the reader still
    // holds 12.5. Only status 2 delivers the value.
    m_pParameters->m_RetentionTimeStatus = 1;
    EXPECT_EQ(parameter->GetRetentionTime(time), 1u);
    EXPECT_EQ(time, 0.0);
    m_pParameters->m_RetentionTimeStatus = 0;
    // The previous call left 0.0 here; the marker makes sure that the next zero is written by the
    // call itself.
    time = -1.0;
    EXPECT_EQ(parameter->GetRetentionTime(time), 0u);
    EXPECT_EQ(time, 0.0);
}

TEST_F(ParameterTest, PolarityAndIsolationModeMappings)
{
    auto parameter = Make();
    // Pairs of reader code and expected code. Anything other than 0 and 1 becomes 255.
    const std::vector<std::pair<uint32_t, uint32_t>> polarities{{0, 0}, {1, 1}, {2, 255}, {255, 255}};
    for (const auto& [reader, expected] : polarities)
    {
        m_pParameters->m_Polarity = reader;
        // 7 is not an expected result, so an output that was never written is noticed.
        uint32_t code = 7;
        parameter->GetPolarity(code);
        EXPECT_EQ(code, expected) << "polarity " << reader;
    }
    // Scan modes 0, 2 and 4 map to 0, modes 1 and 3 map to 1, and the rest to 255.
    const std::vector<std::pair<uint32_t, uint32_t>> scanModes{{0, 0}, {1, 1},   {2, 0},    {3, 1},
                                                               {4, 0}, {5, 255}, {255, 255}};
    for (const auto& [reader, expected] : scanModes)
    {
        // The parameter object is reused across the loop, so the mode has to be read from the
        // reader on every call and must not be kept.
        m_pParameters->m_ScanMode = reader;
        uint32_t code = 7;
        parameter->GetIsolationMode(code);
        EXPECT_EQ(code, expected) << "scan mode " << reader;
    }
}

TEST_F(ParameterTest, ValuesAppendReaderThenSegmentForTheSpectrumType)
{
    auto segment = std::make_shared<CFakeSegment>();
    segment->m_Doubles = {{20, 2.0}};
    m_pParameters->m_Doubles = {{10, 1.0}};
    m_pParameters->m_Key = KORU::OMRA::SpectrumTypeKey(1, 0, 0, 2);
    auto parameter = Make(segment);
    // The value already present must survive: these getters append, unlike the mass and intensity
    // getters of the spectrum data, which replace. The reader's value 10 comes before the
    // segment's value 20.
    KORU::OMRA::DoubleValues values{{1, 0.5}};
    parameter->GetDoubleValues(values);
    EXPECT_EQ(values, (KORU::OMRA::DoubleValues{{1, 0.5}, {10, 1.0}, {20, 2.0}}));
    // ASSERT stops the test here if the segment was not asked, as the next line would otherwise
    // read element 0 of an empty list.
    ASSERT_EQ(segment->m_AskedKeys.size(), 1u);
    EXPECT_EQ(segment->m_AskedKeys[0], m_pParameters->m_Key);
}

TEST_F(ParameterTest, InvalidTypeKeyLeavesSegmentOut)
{
    auto segment = std::make_shared<CFakeSegment>();
    segment->m_Strings = {{20, "segment"}};
    m_pParameters->m_Strings = {{10, "reader"}};
    // The 255 in the second position makes the key invalid. The other parts equal those of the
    // previous test, where the segment was asked.
    m_pParameters->m_Key = KORU::OMRA::SpectrumTypeKey(1, 255, 0, 2);
    KORU::OMRA::StringValues values;
    // Make takes its own shared reference, so the segment can still be inspected after the
    // temporary parameter object is gone.
    Make(segment)->GetStringValues(values);
    EXPECT_EQ(values, (KORU::OMRA::StringValues{{10, "reader"}}));
    EXPECT_TRUE(segment->m_AskedKeys.empty());
}

TEST_F(ParameterTest, ReaderFailureOfValuesIsTranslated)
{
    auto parameter = Make();
    // The failure is switched on after construction, so it can only come from the value request.
    // Reader code 133 is expected as code 17.
    m_pParameters->m_FailCode = 133;
    KORU::OMRA::IntValues values;
    try
    {
        parameter->GetIntValues(values);
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOContentsException& e)
    {
        EXPECT_EQ(e.GetCode(), 17);
    }
}

TEST_F(ParameterTest, MissingParametersOrCacheAreRefused)
{
    // The two constructions leave out one required argument each, first the parameters and then
    // the cache. The segment is null in both, which is allowed, as Make does the same by default.
    EXPECT_THROW(COMRASpectrumParameter(nullptr, nullptr, m_pCache, 0), PELO::PELOBaseException);
    try
    {
        COMRASpectrumParameter(m_pParameters, nullptr, nullptr, 0);
        FAIL() << "constructed";
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

} // namespace
