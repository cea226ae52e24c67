// The cluster tree and the isotope cluster on hostile settings and counts:
// non-finite or negative resolutions, thresholds and counts, extreme charges.
// Each is refused with an exception or gives a bounded, finite result.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace KORU::QOR;
using namespace KORU::QOR::ISOCLUSTERTREE;
using namespace KORU::TEST;

namespace
{

// Every ordered comparison with NaN is false and NaN is not equal even to itself, so a range check
// can let it pass and a lookup by key cannot order it. That is why it has rows apart from the
// infinite and negative values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row drives both table tests. The entries go through Entries(), which passes fractional,
// negative and NaN counts on exactly as listed.
struct SSettings
{
    const char* name;
    std::vector<std::pair<std::string, double>> entries;
    double resolution;
    double threshold;
    // Used by the tree test only, because the cluster's constructor takes no charge. The two
    // charge rows therefore run there as an ordinary computation.
    int32_t charge;
    // True when the run must end in a std::runtime_error, false when it must complete without any
    // exception.
    bool refused;
};

// The rows hold symbols, not atoms, so the periodic table is first consulted when a test calls
// Entries(), not while the program's globals are being initialised. Each row spoils a single value
// and keeps the others sound, so a failure points to one cause.
const SSettings kHostile[] = {
    {"NaN resolution", {{"C", 6}, {"H", 12}}, kNaN, 0.001, 1, true},
    {"negative resolution", {{"C", 6}, {"H", 12}}, -5.0, 0.001, 1, true},
    {"NaN threshold", {{"C", 6}, {"H", 12}}, 30000.0, kNaN, 1, true},
    {"infinite resolution", {{"C", 6}, {"H", 12}}, kInf, 0.001, 1, false},
    {"tiny resolution", {{"C", 6}, {"H", 12}}, 1e-300, 0.001, 1, false},
    {"negative threshold", {{"C", 6}, {"H", 12}}, 30000.0, -1.0, 1, false},
    {"threshold above 1", {{"C", 6}, {"H", 12}}, 30000.0, 2.0, 1, false},
    {"infinite threshold", {{"C", 6}, {"H", 12}}, 30000.0, kInf, 1, false},
    {"NaN count", {{"C", kNaN}, {"H", 12}}, 30000.0, 0.001, 1, false},
    {"negative count", {{"C", -6}, {"H", 12}}, 30000.0, 0.001, 1, false},
    {"infinite count", {{"C", kInf}, {"H", 12}}, 30000.0, 0.001, 1, false},
    {"lowest charge", {{"C", 6}, {"H", 12}}, 30000.0, 0.001, std::numeric_limits<int32_t>::min(), false},
    {"highest charge", {{"C", 6}, {"H", 12}}, 30000.0, 0.001, std::numeric_limits<int32_t>::max(), false},
    {"empty", {}, 30000.0, 0.001, 1, false},
};

// Two empty lists pass, which lets a threshold above every peak count as a valid outcome. The size
// check comes first because the loop indexes both lists with one counter. The range check on the
// intensities also rejects NaN and infinity, since neither satisfies both comparisons.
void ExpectFinitePeaks(const std::vector<double>& masses, const std::vector<double>& intensities)
{
    ASSERT_EQ(masses.size(), intensities.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_TRUE(std::isfinite(masses[i]));
        EXPECT_TRUE(intensities[i] >= 0.0 && intensities[i] <= 1.0) << intensities[i];
    }
}

// Each setting runs twice: on an empty cache and on a cache that already
// holds the same elements at R = 30000 and threshold 0.001, which a setting
// that is not a number must not find.
TEST(HostileFineStructure, TreesRefuseSettingsThatAreNotNumbersAndStayFiniteOnTheRest)
{
    for (const SSettings& s : kHostile)
    {
        for (bool warm : {false, true})
        {
            SCOPED_TRACE(testing::Message() << s.name << (warm ? " warm" : " cold"));
            // The cache belongs to the process, so it is emptied in each round. Otherwise the cold
            // round would find what the previous row left behind.
            CIsotopeClusterTree::ClearCache();
            if (warm)
            {
                // The temporary tree is gone after this statement; only the process-wide cache
                // carries its work over to run(). The charge is 1 here even for the rows with
                // extreme charges.
                CIsotopeClusterTree(Entries(s.entries), 30000.0, 0.001, 1, true).Compute();
            }
            auto run = [&]
            {
                // Construction stands inside the lambda together with Compute(), so the test
                // accepts a refusal from either.
                CIsotopeClusterTree tree(Entries(s.entries), s.resolution, s.threshold, s.charge, true);
                tree.Compute();
                std::vector<double> m, p;
                tree.GetPeaks(m, p);
                ExpectFinitePeaks(m, p);
                std::vector<std::string> f;
                tree.GetFormulaStrings(f);
                std::vector<double> sm, sp;
                // The output of these last calls is not compared. They are here because they too
                // must cope with an empty or unusual result without throwing.
                tree.GetPeaksAtNominalShift(sm, sp, 1);
                std::ostringstream out;
                tree.Dump(out);
            };
            if (s.refused)
            {
                EXPECT_THROW(run(), std::runtime_error);
            }
            else
            {
                EXPECT_NO_THROW(run());
            }
        }
    }
    CIsotopeClusterTree::ClearCache();
}

TEST(HostileFineStructure, ClustersRefuseSettingsThatAreNotNumbersAndStayFiniteOnTheRest)
{
    for (const SSettings& s : kHostile)
    {
        for (bool warm : {false, true})
        {
            SCOPED_TRACE(testing::Message() << s.name << (warm ? " warm" : " cold"));
            CIsotopeCluster::ClearIsotopomerCache();
            if (warm)
            {
                CIsotopeCluster(Entries(s.entries), 30000.0, 0.001, true).Calculate();
            }
            auto run = [&]
            {
                CIsotopeCluster cluster(Entries(s.entries), s.resolution, s.threshold, true);
                cluster.Calculate();
                // The cluster exposes its peaks as public members, so no getter call stands
                // between the calculation and the check.
                ExpectFinitePeaks(cluster.m_vPeakMasses, cluster.m_vPeakIntensities);
                std::ostringstream out;
                cluster.WriteCombinations(out);
                cluster.WritePeaks(out);
            };
            if (s.refused)
            {
                EXPECT_THROW(run(), std::runtime_error);
            }
            else
            {
                EXPECT_NO_THROW(run());
            }
        }
    }
    CIsotopeCluster::ClearIsotopomerCache();
}

// A refused setting that is not a number leaves nothing in either cache that
// a later computation with sound settings would be served.
TEST(HostileFineStructure, ARefusedSettingLeavesTheCachesServingTheirOwnKeys)
{
    const AtomComposition_t formula = Formula("C6H12O6");
    CIsotopeClusterTree::ClearCache();
    CIsotopeCluster::ClearIsotopomerCache();
    // Declared outside the block so that the expected peaks outlive the tree that produced them.
    std::vector<double> treeMasses, treeIntensities;
    {
        CIsotopeClusterTree tree(formula, 30000.0, 0.001, 1, true);
        tree.Compute();
        tree.GetPeaks(treeMasses, treeIntensities);
    }
    CIsotopeCluster reference(formula, 30000.0, 0.001, true);
    reference.Calculate();
    // Emptied again so that the final computations cannot simply be served the entries of the
    // reference runs.
    CIsotopeClusterTree::ClearCache();
    CIsotopeCluster::ClearIsotopomerCache();

    // Each pair spoils one setting and keeps the other at the reference value, so a refused key
    // differs from the sound one in a single part.
    for (const auto& [resolution, threshold] : {std::pair{kNaN, 0.001}, std::pair{30000.0, kNaN}})
    {
        EXPECT_THROW(CIsotopeClusterTree(formula, resolution, threshold, 1, true).Compute(), std::runtime_error);
        EXPECT_THROW(CIsotopeCluster(formula, resolution, threshold, true).Calculate(), std::runtime_error);
    }
    CIsotopeClusterTree tree(formula, 30000.0, 0.001, 1, true);
    tree.Compute();
    std::vector<double> masses, intensities;
    tree.GetPeaks(masses, intensities);
    // The comparison is exact, without a tolerance: the same input must give the same doubles, and
    // even a slight influence of the refused runs would show.
    EXPECT_EQ(masses, treeMasses);
    EXPECT_EQ(intensities, treeIntensities);
    CIsotopeCluster cluster(formula, 30000.0, 0.001, true);
    cluster.Calculate();
    EXPECT_EQ(cluster.m_vPeakMasses, reference.m_vPeakMasses);
    EXPECT_EQ(cluster.m_vPeakIntensities, reference.m_vPeakIntensities);
    CIsotopeClusterTree::ClearCache();
    CIsotopeCluster::ClearIsotopomerCache();
}

} // namespace
