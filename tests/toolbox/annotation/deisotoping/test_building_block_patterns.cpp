// The building-block isotope patterns: the strings and their defaults, the
// cache in the pattern container, the failures and retries, the periodic
// table a computation gets, and the least series length. Counting doubles
// stand in for the representative pattern's steps and for the container.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/annotation/deisotoping/PatternWorkspace.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

using Generator = CBuildingBlockIsotopePatternGenerator<double, double>;
// Compared character by character, both with the strings the generator hands back and with what
// the steps receive, so a change of spacing or of one digit in the generator's default breaks
// these tests.
const std::string kDefault = "C 4.96188 N 1.35703 O 1.58853 S 0.0394741 H 8.1741";

class BuildingBlockPatterns : public ::testing::Test
{
protected:
    // Runs before each test, and AnExternalContainerIsUsedAndAnEmptyHolderReceivesTheNewOne calls
    // it a second time for counters that start at zero. It replaces the steps but leaves the list,
    // the generator's cache and m_nTables as they were.
    void SetUp() override
    {
        m_pSteps = std::make_shared<CCountingSteps>();
        m_Generator.SetSteps(m_pSteps);
    }

    // Passes the flag for an external container exactly when a holder is given. The table callback
    // counts its calls and answers a null table, so m_nTables tells how often a computation asked
    // for one; the run with the real steps succeeds with that null table too.
    bool Generate(std::vector<std::string>& strings, IsotopePatternsContainerPtr* external = nullptr)
    {
        return m_Generator.Generate(external, external != nullptr, m_pPatterns,
                                    [this] {
                                        ++m_nTables;
                                        return std::shared_ptr<CPerioTab>();
                                    },
                                    strings);
    }

    Generator m_Generator;
    std::shared_ptr<CCountingSteps> m_pSteps;
    std::shared_ptr<IsotopePatternList> m_pPatterns;
    int m_nTables = 0;
};

} // namespace

TEST_F(BuildingBlockPatterns, NoStringsGiveTheDefaultsAndASecondCallComputesNothing)
{
    std::vector<std::string> strings;
    ASSERT_TRUE(Generate(strings));
    EXPECT_EQ(strings, (std::vector<std::string>{kDefault, ""}));
    EXPECT_EQ(m_pSteps->setUps, 1);
    EXPECT_EQ(m_pSteps->distributions, 1);
    EXPECT_EQ(m_pSteps->lookupTables, 1);
    EXPECT_EQ(m_pSteps->seenFirst, kDefault);
    EXPECT_EQ(m_pSteps->seenSecond, "");
    EXPECT_EQ(m_pSteps->range, (std::vector<double>{0.0, 250000.0, 100.0, 0.0025}));
    EXPECT_EQ(m_pSteps->seenBinWidth, 1.0);
    ASSERT_TRUE(m_pPatterns);
    ASSERT_EQ(m_pPatterns->size(), 1u);
    EXPECT_NE(dynamic_cast<CRepresentativeIsotopePattern*>(m_pPatterns->front().get()), nullptr);

    // The list is the container's own object.
    std::shared_ptr<IsotopePatternList> stored;
    ASSERT_TRUE(m_Generator.GetOwnContainer()->GetIsotopePatterns(stored));
    EXPECT_EQ(stored, m_pPatterns);

    std::vector<std::string> again;
    // The list object stays the same across recomputations, so its address proves nothing here;
    // the address of its element and the set-up count together show that the second call reused
    // the pattern.
    const auto* before = m_pPatterns->front().get();
    ASSERT_TRUE(Generate(again));
    EXPECT_EQ(m_pSteps->setUps, 1);
    EXPECT_EQ(m_pPatterns->front().get(), before);
    // A cache hit builds no periodic table.
    EXPECT_EQ(m_nTables, 1);
}

TEST_F(BuildingBlockPatterns, OneEntryHasNoFixedPartAndAChangedEntryRecomputes)
{
    std::vector<std::string> strings = {"C 5 H 8"};
    ASSERT_TRUE(Generate(strings));
    // A list with one entry comes back as it was given. Only an empty list is filled with the
    // defaults.
    EXPECT_EQ(strings, std::vector<std::string>{"C 5 H 8"});
    EXPECT_EQ(m_pSteps->seenFirst, "C 5 H 8");
    EXPECT_EQ(m_pSteps->seenSecond, "");
    ASSERT_TRUE(Generate(strings));
    EXPECT_EQ(m_pSteps->setUps, 1);

    strings = {"C 6 H 8"};
    ASSERT_TRUE(Generate(strings));
    EXPECT_EQ(m_pSteps->setUps, 2);
    EXPECT_EQ(m_pSteps->seenFirst, "C 6 H 8");

    // Two entries: the second is the fixed part.
    strings = {"C 6 H 8", "Na 1"};
    // The first entry is the one used just before, so this third set-up shows that the second
    // entry belongs to the cache key as well.
    ASSERT_TRUE(Generate(strings));
    EXPECT_EQ(m_pSteps->setUps, 3);
    EXPECT_EQ(m_pSteps->seenSecond, "Na 1");
}

TEST_F(BuildingBlockPatterns, ThreeEntriesComputeTheDefaultsAndAreTheKey)
{
    std::vector<std::string> strings = {"C 5 H 8", "Na 1", "K 1"};
    ASSERT_TRUE(Generate(strings));
    // The steps compute from the defaults, yet the caller's three strings are not overwritten.
    // They stay the key, which is why the repeated call below finds the cache although its strings
    // were never computed from.
    EXPECT_EQ(strings.size(), 3u);
    EXPECT_EQ(m_pSteps->seenFirst, kDefault);
    EXPECT_EQ(m_pSteps->seenSecond, "");
    ASSERT_TRUE(Generate(strings));
    EXPECT_EQ(m_pSteps->setUps, 1);
    // The defaults spelled out are another key.
    std::vector<std::string> defaults;
    ASSERT_TRUE(Generate(defaults));
    // The steps get the same input as for the three strings, but the key differs, so the result is
    // computed a second time.
    EXPECT_EQ(m_pSteps->setUps, 2);
}

TEST_F(BuildingBlockPatterns, FailingStepsGiveFalseKeepTheCacheAndTheNextCallRetries)
{
    struct SCase
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each one sets a single fault on the steps it is handed.
        void (*fail)(CCountingSteps&);
    };
    const SCase cases[] = {
        {"set-up status", [](CCountingSteps& s) { s.setUpStatus = 3; }},
        {"set-up throws", [](CCountingSteps& s) { s.throwInSetUp = true; }},
        {"distributions status", [](CCountingSteps& s) { s.distributionStatus = 6; }},
        {"distributions throw", [](CCountingSteps& s) { s.throwInDistributions = true; }},
        {"lookup tables", [](CCountingSteps& s) { s.lookupStatus = 3; }},
    };
    for (const SCase& c : cases)
    {
        // A generator of its own for each case keeps the cache and the counters of one fault from
        // reaching the next.
        Generator generator;
        auto steps = std::make_shared<CCountingSteps>();
        generator.SetSteps(steps);
        std::shared_ptr<IsotopePatternList> patterns;
        std::vector<std::string> first = {"C 5 H 8"};
        ASSERT_TRUE(generator.Generate(nullptr, false, patterns, nullptr, first)) << c.name;
        const auto* kept = patterns->front().get();

        // The generator shares ownership of this object, so the fault takes effect without another
        // SetSteps. It is set only after a successful call, as there must be a cached pattern that
        // the failure could damage.
        c.fail(*steps);
        // The strings must differ from the first call's. With equal strings the cache would answer
        // and the failing step would not run.
        std::vector<std::string> second = {"C 7 H 9"};
        EXPECT_FALSE(generator.Generate(nullptr, false, patterns, nullptr, second)) << c.name;
        ASSERT_EQ(patterns->size(), 1u) << c.name;
        EXPECT_EQ(patterns->front().get(), kept) << c.name;

        // The strings of the failed call are not the key: it computes again.
        *steps = CCountingSteps();
        // Assigning a new value clears the fault and the counters in the object the generator
        // already holds, so the single set-up expected below belongs to this retry alone.
        ASSERT_TRUE(generator.Generate(nullptr, false, patterns, nullptr, second)) << c.name;
        EXPECT_EQ(steps->setUps, 1) << c.name;
        EXPECT_NE(patterns->front().get(), kept) << c.name;
    }
}

TEST_F(BuildingBlockPatterns, AnExternalContainerIsUsedAndAnEmptyHolderReceivesTheNewOne)
{
    auto counting = std::make_shared<CCountingContainer>();
    // The holder and `counting` point to one container, which lets the test read the counters
    // after the generator has worked through the holder.
    IsotopePatternsContainerPtr holder = counting;
    std::vector<std::string> strings;
    ASSERT_TRUE(Generate(strings, &holder));
    ASSERT_TRUE(Generate(strings, &holder));
    // Both calls ask the container, but only the first stores: the second is answered from the
    // cache.
    EXPECT_EQ(counting->cacheTests, 2);
    EXPECT_EQ(counting->stores, 1);
    EXPECT_EQ(m_pSteps->setUps, 1);
    EXPECT_FALSE(m_Generator.GetOwnContainer());

    // An empty external holder: the generator makes its own container and
    // hands it over.
    SetUp();
    Generator fresh;
    fresh.SetSteps(m_pSteps);
    IsotopePatternsContainerPtr empty;
    std::vector<std::string> more;
    // The null table callback is accepted here, as in the failure cases above.
    ASSERT_TRUE(fresh.Generate(&empty, true, m_pPatterns, nullptr, more));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty, fresh.GetOwnContainer());
}

TEST_F(BuildingBlockPatterns, AStoredEmptyListPointerIsReplacedByANewList)
{
    auto container = std::make_shared<CIsotopePatternsContainer>();
    // The container exists but its list pointer is null, a different case from the empty holder
    // above. The generator has to make the list and store it back, or the container and the caller
    // would not share one.
    container->SetIsotopePatterns(nullptr);
    IsotopePatternsContainerPtr holder = container;
    std::vector<std::string> strings;
    ASSERT_TRUE(Generate(strings, &holder));
    ASSERT_TRUE(m_pPatterns);
    std::shared_ptr<IsotopePatternList> stored;
    ASSERT_TRUE(container->GetIsotopePatterns(stored));
    EXPECT_EQ(stored, m_pPatterns);
    EXPECT_EQ(m_pPatterns->size(), 1u);
}

TEST_F(BuildingBlockPatterns, EngineComputesWithACopyOfTheTableItIsGiven)
{
    DeisotopingEngine engine;
    auto steps = std::make_shared<CCountingSteps>();
    // The steps must be in place before the first set-up, otherwise the engine would compute with
    // other steps and the counters would stay at zero.
    engine.GetPatternGenerator().SetSteps(steps);

    // Without a table in the block: a copy of the built-in table.
    CWisp2Parameter parameter;
    ASSERT_EQ(engine.SetUpBuildingBlockPatterns(parameter), 0u);
    ASSERT_TRUE(steps->table);
    EXPECT_EQ(steps->table, engine.GetPeriodicTable());
    EXPECT_NE(steps->table.get(), CPerioTab::GetBuiltInTable().get());
    EXPECT_TRUE(steps->table->FindConstAtom("C"));

    // A cached run makes no table.
    const auto* table = engine.GetPeriodicTable().get();
    ASSERT_EQ(engine.SetUpBuildingBlockPatterns(parameter), 0u);
    EXPECT_EQ(engine.GetPeriodicTable().get(), table);
    EXPECT_EQ(steps->setUps, 1);

    // The block's own table: a copy of it, which the block never sees
    // change.
    auto own = std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
    // The extra element works as a marker: the built-in table was copied before it was added, so
    // finding "Xx" in the steps' table shows that the block's table was the source.
    ASSERT_EQ(own->SetAtom("Xx", "test element", 200, {300.0}, {1.0}, 1), 1);
    parameter.SetPeriodicTable(own);
    // New strings force a cache miss. With the old ones the run would make no table and the
    // block's own would go unread.
    parameter.SetBuildingBlockStrings({"C 5 H 8"});
    ASSERT_EQ(engine.SetUpBuildingBlockPatterns(parameter), 0u);
    EXPECT_EQ(steps->setUps, 2);
    EXPECT_NE(steps->table, own);
    EXPECT_TRUE(steps->table->FindConstAtom("Xx"));
    EXPECT_EQ(engine.GetBuildingBlockPatterns()->size(), 1u);

    // A failing computation gives 2.
    steps->distributionStatus = 6;
    parameter.SetBuildingBlockStrings({"C 6 H 8"});
    EXPECT_EQ(engine.SetUpBuildingBlockPatterns(parameter), 2u);
    // The next run tries again.
    steps->distributionStatus = 0;
    // Counted relative to this point, so the check does not depend on how many set-ups the failed
    // run used.
    const int before = steps->setUps;
    EXPECT_EQ(engine.SetUpBuildingBlockPatterns(parameter), 0u);
    EXPECT_EQ(steps->setUps, before + 1);
}

TEST_F(BuildingBlockPatterns, RealStepsGiveAPatternAtTheQueriedMass)
{
    // One computation with the real representative pattern.
    m_Generator.SetSteps(nullptr);
    // With null steps the generator falls back to the real computation.
    std::vector<std::string> strings;
    ASSERT_TRUE(Generate(strings));
    ASSERT_EQ(m_pPatterns->size(), 1u);
    CIsotopePatternAttributes pattern;
    ASSERT_EQ(m_pPatterns->front()->GetIsotopePattern(1500.0, 3, 1, pattern), 0u);
    ASSERT_GE(pattern.MassesRef().size(), 2u);
    const std::vector<double>& intensities = pattern.IntensitiesRef();
    // The largest peak is searched for in the intensities rather than read from the pattern's own
    // index, so the check on its mass does not rely on that index.
    const auto largest = std::max_element(intensities.begin(), intensities.end());
    EXPECT_DOUBLE_EQ(*largest, 1.0);
    EXPECT_NEAR(pattern.MassesRef()[static_cast<size_t>(largest - intensities.begin())], 1500.0, 1e-9);
}

TEST(PatternWorkspace, MinimumSeriesLengthFollowsTheEmpiricalCurveAndNeverGoesBelow30)
{
    struct SCase
    {
        double mass;
        uint64_t length;
    };
    // Ten times the mass gives about 3.1 times the length (41 to 127), close to a square-root
    // growth. Zero, negative, NaN and infinite masses all end at the floor of 30.
    const SCase cases[] = {{1000.0, 41},
                           {10000.0, 127},
                           {300.0, 30},
                           {0.0, 30},
                           {-5.0, 30},
                           {std::numeric_limits<double>::quiet_NaN(), 30},
                           {std::numeric_limits<double>::infinity(), 30}};
    for (const SCase& c : cases)
    {
        EXPECT_EQ(CPatternWorkspace::MinimumSeriesLength(c.mass), c.length) << c.mass;
    }
    // Two constants that differ in the fifth decimal. They are pinned separately so that neither
    // gets replaced by the other.
    EXPECT_EQ(CPatternWorkspace::kIsotopeSpacing, 1.00235);
    EXPECT_EQ(CPatternWorkspace::kChargeGridSpacing, 1.0023);
    EXPECT_EQ(CPatternWorkspace().m_dIsotopeSpacing, 1.00235);
}
