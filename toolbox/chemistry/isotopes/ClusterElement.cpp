/*
 * Builds the components of one element: one for each isotopic combination at first, then fewer
 * after merging and pruning. Isotopes are added before Compute, which rebuilds m_vComponents from
 * nothing and passes it through expansion, weighing, merging and pruning. These steps share that
 * list and depend on their order, since each works on what the one before left there.
 */
#include "toolbox/chemistry/isotopes/ClusterElement.h"

#include "toolbox/chemistry/isotopes/Combinations.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace KORU::QOR::ISOCLUSTERTREE
{

// With 17 significant digits the text identifies the exact double refused, so -0.1 reads as
// -0.10000000000000001.
std::string ResolutionErrorText(double resolution)
{
    std::ostringstream text;
    text.precision(17);
    text << "Resolution can not be <= 0.0, but is " << resolution;
    return text.str();
}

CClusterElement::CClusterElement(std::string symbol, uint64_t atomCount)
    : m_strSymbol(std::move(symbol)), m_nAtomCount(atomCount),
      m_pPascalTriangle(CPascalTriangle::GetSharedInstance())
{
}

CClusterElement::~CClusterElement() = default;

// Leaves components that are already computed as they are; they take in the new isotope only when
// Compute runs again.
void CClusterElement::AddIsotope(int32_t nominalMass, double mass, double abundance, const std::string& symbol)
{
    m_vIsotopes.push_back(std::make_shared<const CIsotope>(m_vIsotopes.size(), mass, abundance,
                                                           static_cast<uint64_t>(nominalMass), symbol));
}

double CClusterElement::CombinationCount() const
{
    const uint64_t k = m_vIsotopes.size();
    // C(n + k - 1, n) with k = 0 is C(n - 1, n) = 0 (and 1 for n = 0).
    if (k == 0)
    {
        // Handled apart because the unsigned n + k - 1 would wrap around for n = 0 and k = 0.
        return m_nAtomCount == 0 ? 1.0 : 0.0;
    }
    // Two atoms over three isotopes give C(4, 2) = 6.
    return m_pPascalTriangle->Binomial(m_nAtomCount + k - 1, m_nAtomCount);
}

bool CClusterElement::IsComputedFor(double threshold) const
{
    // The stored value is the threshold as passed to Compute, before its cap. Until the first call
    // it is -1.0, which matches no threshold of 0 or more.
    return std::fabs(m_dThreshold - threshold) <= 2.220446049250313e-16;
}

void CClusterElement::Compute(double threshold, double resolution)
{
    m_dThreshold = threshold;
    m_dResolution = resolution;
    // Without isotopes the call ends before the resolution is checked, and m_bComputed is not set.
    if (m_vIsotopes.empty())
    {
        return;
    }
    // A threshold of 0.01 prunes at 0.0001, while 0.000001 is used unchanged.
    const double t = threshold > 0.0001 ? 0.0001 : threshold;
    // Written as a negated comparison so that a NaN resolution is refused too.
    if (!(resolution > 0.0))
    {
        throw std::runtime_error(ResolutionErrorText(resolution));
    }
    ExpandCombinations();
    ComputeProbabilities();
    // Merging runs before pruning, so that components below the threshold still take part in the
    // merge.
    m_vComponents = mergeByResolution(m_vComponents, resolution, false);
    PruneComponents(t);
    m_bComputed = true;
}

ComponentPtr CClusterElement::componentAt(uint64_t index) const
{
    if (index >= m_vComponents.size())
    {
        throw std::runtime_error("CClusterElement::componentAt(...): Index out of range: " + std::to_string(index));
    }
    return m_vComponents[index];
}

void CClusterElement::ExpandCombinations()
{
    // The rows and their multinomial factors are those of the isotopomer
    // combinations (same order, same coefficients, 0 where not finite).
    CCombinations combinations(m_vIsotopes.size(), m_nAtomCount);
    // May throw std::length_error; m_vComponents is replaced only at the end, so it then still
    // holds its previous list.
    combinations.Enumerate();
    ComponentList components;
    components.reserve(combinations.m_vCombinations.size());
    for (size_t r = 0; r < combinations.m_vCombinations.size(); ++r)
    {
        auto leaf = std::make_shared<CTreeComponent>(m_vIsotopes, std::move(combinations.m_vCombinations[r]));
        leaf->setValues(0.0, 0.0, combinations.m_vCoefficients[r]);
        components.push_back(std::move(leaf));
    }
    m_vComponents = std::move(components);
}

void CClusterElement::ComputeProbabilities()
{
    // The table has n + 1 rows; for an element of more atoms than any
    // formula holds (only one combination can then be listed) the power
    // function serves instead of a table that would not fit in memory.
    constexpr uint64_t kMaxTableAtoms = 100000;
    std::vector<std::vector<double>> powers;
    if (m_nAtomCount <= kMaxTableAtoms)
    {
        std::vector<double> abundances;
        abundances.reserve(m_vIsotopes.size());
        for (const auto& isotope : m_vIsotopes)
        {
            // Column i of the table belongs to isotope i, so this order must stay that of
            // m_vIsotopes.
            abundances.push_back(isotope->m_dAbundance);
        }
        powers = AbundancePowers(abundances, m_nAtomCount);
    }
    for (const ComponentPtr& c : m_vComponents)
    {
        c->computeMassAndProbability(powers);
    }
}

void CClusterElement::PruneComponents(double threshold)
{
    std::vector<double> weights(m_vComponents.size());
    for (size_t i = 0; i < m_vComponents.size(); ++i)
    {
        weights[i] = m_vComponents[i]->GetWeight();
    }
    std::vector<size_t> order;
    SortIndicesDescending(order, weights.begin(), weights.end());
    SortSameOrder(order, m_vComponents.begin(), m_vComponents.end());
    // The binary search needs the descending order made above. A component whose weight equals the
    // threshold is dropped.
    const auto cut = std::partition_point(m_vComponents.begin(), m_vComponents.end(),
                                          [threshold](const ComponentPtr& c) { return c->GetWeight() > threshold; });
    m_vComponents.erase(cut, m_vComponents.end());
}

} // namespace KORU::QOR::ISOCLUSTERTREE
