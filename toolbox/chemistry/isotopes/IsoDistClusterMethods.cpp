// The method table of the calculator and the methods that hand the work to
// the isotope cluster (method 4) and the isotope cluster tree (methods 5 and
// 6), with their fallback to the convolution distribution (method 8).
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace KORU::QOR
{

void CIsoDist::CalcPeaks(int method, double threshold, double resolution, bool keepCache)
{
    switch (method)
    {
    case 1: CalcPeaksCore(threshold); break;
    case 2: CalcPeaksByElementRuns(threshold, resolution); break;
    case 3: CalcPeaksNewVersion(threshold); break;
    case 4: CalcPeaksIsotopeCluster(threshold, resolution, keepCache); break;
    // With the largest uint64_t as limit, the size test cannot fail, so only IsComputable can send
    // method 5 to the convolution.
    case 5: CalcPeaksClusterTree(threshold, resolution, keepCache, std::numeric_limits<uint64_t>::max()); break;
    case 6: CalcPeaksClusterTree(threshold, resolution, keepCache, kClusterTreeSizeLimit); break;
    case 7: CalcPeaksFineStructure(threshold); break;
    case 8: CalcPeaksConvolution(threshold); break;
    default: m_method = 0; break;
    }
}

void CIsoDist::CalcPeaksIsotopeCluster(double threshold, double resolution, bool keepCache)
{
    m_method = 0;
    CIsotopeCluster cluster(AtomComposition_t(*m_composition), resolution, threshold, keepCache);
    // The limit is tested before CalculatePeaks, so an oversized composition never starts the
    // cluster calculation; the fallback takes the threshold but neither resolution nor keepCache.
    if (cluster.m_nMaxAtomCount > CIsotopeCluster::kMaxAtomCount)
    {
        CalcPeaksConvolution(threshold);
        return;
    }
    cluster.CalculatePeaks();
    std::vector<double> masses = std::move(cluster.m_vPeakMasses);
    std::vector<double> intensities = std::move(cluster.m_vPeakIntensities);
    // Converts the local list, so m_masses stays untouched until StorePeaks. With charge 2, a mass
    // of 1000 becomes (1000 - 2 x 0.000548579911) / 2, about 499.99945.
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 4);
}

void CIsoDist::CalcPeaksClusterTree(double threshold, double resolution, bool keepCache, uint64_t sizeLimit)
{
    m_method = 0;
    auto tree =
        std::make_shared<ISOCLUSTERTREE::CIsotopeClusterTree>(*m_composition, resolution, threshold, m_charge, keepCache);
    m_clusterTree = tree;
    // The limit itself still passes: under method 6 a count of 200000 is computed by the tree and
    // 200001 goes to the convolution.
    if (ISOCLUSTERTREE::CIsotopeClusterTree::IsComputable(*m_composition) && tree->m_nMaxCombinationCount <= sizeLimit)
    {
        tree->Compute();
        std::vector<double> masses;
        std::vector<double> intensities;
        tree->GetMasses(masses);
        tree->GetProbabilities(intensities);
        // The results are already copied into the local lists here. ClearCache is static, so it
        // acts on the class and not on this one tree.
        if (!keepCache)
        {
            ISOCLUSTERTREE::CIsotopeClusterTree::ClearCache();
        }
        // The tree delivers m/z values itself.
        StorePeaks(std::move(masses), std::move(intensities), 5);
        return;
    }
    CalcPeaksConvolution(threshold);
    // Must follow the convolution: before it, the member lists still hold the peaks of the
    // previous run.
    tree->SetPeaks(m_masses, m_intensities);
}

void CIsoDist::GetFormulaStrings(std::vector<std::string>& formulas) const
{
    if (!m_clusterTree)
    {
        throw std::runtime_error("CIsoDist::GetFormulaStrings: No formula strings have been calculated.");
    }
    // The formulas come from the tree and not from m_masses, so they belong to the run that built
    // the tree.
    m_clusterTree->GetFormulaStrings(formulas);
}

} // namespace KORU::QOR
