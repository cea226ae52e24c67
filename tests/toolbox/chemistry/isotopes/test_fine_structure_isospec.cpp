// The cluster tree and the isotope cluster against IsoSpec's isotopologues,
// computed on the same isotope data (the fixture script feeds IsoSpec this
// library's built-in table).
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace KORU::QOR;
using namespace KORU::QOR::ISOCLUSTERTREE;
using namespace KORU::TEST;

namespace
{

const std::vector<std::string>& RelativeFormulas()
{
    static const std::vector<std::string> formulas{"H2O",  "C6H12O6", "C8H10N4O2",
                                                   "CCl4", "C4H12Sn", "C43H66N12O12S2"};
    return formulas;
}

struct SReference
{
    double threshold = 0.0;
    std::vector<double> masses;
    std::vector<double> intensities;
};

SReference Relative(const std::string& formula)
{
    SReference ref;
    for (const auto& row : FixtureRows("relative", formula))
    {
        ref.threshold = row[0];
        ref.masses.push_back(row[1]);
        ref.intensities.push_back(row[2]);
    }
    return ref;
}

} // namespace

// At a resolution that merges nothing, the tree lists exactly IsoSpec's
// isotopologues above the threshold.
TEST(FineStructureIsoSpec, TreeListsTheIsotopologuesAboveTheThreshold)
{
    for (const std::string& formula : RelativeFormulas())
    {
        SCOPED_TRACE(formula);
        const SReference ref = Relative(formula);
        ASSERT_FALSE(ref.masses.empty());
        CIsotopeClusterTree tree(Formula(formula), 1e9, ref.threshold, 0, false);
        tree.Compute();
        std::vector<double> masses;
        std::vector<double> intensities;
        tree.GetPeaks(masses, intensities);
        ASSERT_EQ(masses.size(), ref.masses.size());
        for (size_t i = 0; i < masses.size(); ++i)
        {
            EXPECT_NEAR(masses[i], ref.masses[i], 1e-6);
            EXPECT_NEAR(intensities[i], ref.intensities[i], 1e-6 * ref.intensities[i]);
        }
    }
}

// The cluster's pruning hands the dropped probability of a nominal mass to
// its kept peaks, so they only gain: by at most twice the threshold (1.9e-3
// is the largest gain, on C43H66N12O12S2, whose heavier nominal masses drop
// many isotopologues of about 1e-3 each). Normalised to a largest peak that
// gained too, a peak may lose up to the threshold times its own height.
TEST(FineStructureIsoSpec, ClusterPeaksSitAtTheIsotopologuesWithinTheThreshold)
{
    for (const std::string& formula : RelativeFormulas())
    {
        SCOPED_TRACE(formula);
        const SReference ref = Relative(formula);
        CIsotopeCluster cluster(Formula(formula), 1e9, ref.threshold, false);
        cluster.Calculate();
        ASSERT_EQ(cluster.m_vPeakMasses.size(), ref.masses.size());
        for (size_t i = 0; i < ref.masses.size(); ++i)
        {
            EXPECT_NEAR(cluster.m_vPeakMasses[i], ref.masses[i], 1e-6);
            EXPECT_LE(cluster.m_vPeakIntensities[i], ref.intensities[i] + 2 * ref.threshold);
            EXPECT_GE(cluster.m_vPeakIntensities[i], ref.intensities[i] * (1.0 - ref.threshold));
        }
    }
}

// At R = 30000 the 5 kDa formula's peaks merge within each nominal cluster.
// Summed per nominal shift and normalised to the largest sum, the heights
// match IsoSpec's binned distribution within 3e-3 (the threshold of 1e-3
// drops up to a few of its peaks per cluster). The tree's weighted mean
// masses lie within 2e-3 u from 0.003 of the largest height up. The cluster
// prunes its combinations at 1e-3 of the largest single combination, far
// below a whole nominal cluster, so it is compared from 0.01 up, its mean
// masses within 5e-3 u.
TEST(FineStructureIsoSpec, NominalClustersOfTheFiveKiloDaltonFormulaMatchTheBinnedDistribution)
{
    const std::string formula = "C222H349N61O66S2";
    const auto rows = FixtureRows("binned", formula);
    ASSERT_FALSE(rows.empty());
    std::vector<double> treeMasses;
    std::vector<double> treeIntensities;
    CIsotopeClusterTree tree(Formula(formula), 30000.0, 0.001, 0, false);
    tree.Compute();
    tree.GetPeaks(treeMasses, treeIntensities);
    CIsotopeCluster cluster(Formula(formula), 30000.0, 0.001, false);
    cluster.Calculate();
    const double m0 = rows.front()[2];
    struct SSource
    {
        const char* name;
        const std::vector<double>& masses;
        const std::vector<double>& intensities;
        double lowest;
        double massTolerance;
    };
    for (const SSource& source : {SSource{"tree", treeMasses, treeIntensities, 0.003, 2e-3},
                                  SSource{"cluster", cluster.m_vPeakMasses, cluster.m_vPeakIntensities, 0.01, 5e-3}})
    {
        SCOPED_TRACE(source.name);
        std::map<long, std::pair<double, double>> bins;
        for (size_t i = 0; i < source.masses.size(); ++i)
        {
            auto& bin = bins[std::lround(source.masses[i] - m0)];
            bin.first += source.intensities[i];
            bin.second += source.intensities[i] * source.masses[i];
        }
        double top = 0.0;
        for (const auto& [shift, bin] : bins)
        {
            top = std::max(top, bin.first);
        }
        size_t compared = 0;
        for (const auto& row : rows)
        {
            const long shift = std::lround(row[0]);
            const double height = row[1];
            const auto it = bins.find(shift);
            if (height < source.lowest)
            {
                continue;
            }
            ASSERT_NE(it, bins.end()) << shift;
            EXPECT_NEAR(it->second.first / top, height, 3e-3) << shift;
            EXPECT_NEAR(it->second.second / it->second.first, row[2], source.massTolerance) << shift;
            ++compared;
        }
        EXPECT_GE(compared, 10U);
    }
}
