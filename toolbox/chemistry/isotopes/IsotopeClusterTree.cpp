#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/isotopes/SharedCache.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace KORU::QOR::ISOCLUSTERTREE
{

namespace
{

// Keyed by element key, the threshold the element was computed with (the
// tree's threshold / 10) and the resolution. Never destroyed: a tree that
// outlives static destruction can still empty it.
CSharedCache<CClusterElement>& Cache()
{
    static auto* cache = new CSharedCache<CClusterElement>;
    return *cache;
}

} // namespace

CIsotopeClusterTree::CIsotopeClusterTree(const AtomComposition_t& composition, double resolution, double threshold,
                                         int32_t charge, bool keepCache)
    : m_bKeepCache(keepCache), m_dResolution(resolution), m_dThreshold(threshold), m_nCharge(charge)
{
    Init(composition);
}

CIsotopeClusterTree::CIsotopeClusterTree(const AtomComposition_t& composition)
    : CIsotopeClusterTree(composition, 30000.0, 0.001, 1, false)
{
}

CIsotopeClusterTree::~CIsotopeClusterTree()
{
    if (!m_bKeepCache)
    {
        ClearCache();
    }
}

void CIsotopeClusterTree::Init(const AtomComposition_t& composition)
{
    m_nMaxAtomCount = TruncateToUInt64(static_cast<double>(GetMaxAtomCount(composition)));
    if (m_nMaxAtomCount <= kSplitAtomCount)
    {
        initClusterElements(composition);
    }
    else if (m_nMaxAtomCount < kMaxAtomCount)
    {
        SplitComposition(composition);
    }
}

void CIsotopeClusterTree::SplitComposition(const AtomComposition_t& composition)
{
    AtomComposition_t split;
    split.reserve(composition.size() * 2);
    for (const AtomCompositionEntry& entry : composition)
    {
        if (entry.second > static_cast<double>(kSplitAtomCount))
        {
            const int32_t count = TruncateToInt32(entry.second);
            const int32_t half = count / 2;
            split.emplace_back(entry.first, half);
            split.emplace_back(entry.first, count % 2 == 0 ? half : half + 1);
        }
        else
        {
            split.push_back(entry);
        }
    }
    m_vElementKeys.clear();
    m_vElements.clear();
    m_vPending.clear();
    initClusterElements(split);
}

void CIsotopeClusterTree::initClusterElements(const AtomComposition_t& composition)
{
    m_nMaxCombinationCount = 0;
    const double elementThreshold = m_dThreshold / 10.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        if (!entry.first)
        {
            throw std::runtime_error(
                "CIsotopeClusterTree::initClusterElements: CAtom in AtomComposition_t is a null pointer!");
        }
        const float count = static_cast<float>(entry.second);
        if (!(count > 0.5f))
        {
            continue;
        }
        const uint64_t n = TruncateToUInt64(static_cast<double>(count));
        const CAtoms& atom = *entry.first;
        const std::string key = atom.GetSymbol() + std::to_string(n);
        // A key already in this tree (the equal halves of a split element)
        // uses the same element.
        const auto at = static_cast<size_t>(std::find(m_vElementKeys.begin(), m_vElementKeys.end(), key) -
                                            m_vElementKeys.begin());
        m_vElementKeys.push_back(key);
        if (at + 1 < m_vElementKeys.size())
        {
            m_vElements.push_back(m_vElements[at]);
            m_vPending.push_back(m_vPending[at]);
            continue;
        }
        if (auto cached = Cache().Find({key, elementThreshold, m_dResolution}))
        {
            m_vElements.push_back(std::move(cached));
            m_vPending.push_back(nullptr);
            continue;
        }
        auto element = std::make_shared<CClusterElement>(atom.GetSymbol(), n);
        for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex() && i < atom.GetIsotopeCount();
             ++i)
        {
            const double abundance = atom.GetIsotopeAbundance(i);
            if (abundance == 0.0)
            {
                continue;
            }
            element->AddIsotope(atom.GetIsotopeNominalMass(i), atom.GetIsotopeMass(i), abundance, atom.GetSymbol());
        }
        m_vElements.push_back(element);
        m_vPending.push_back(std::move(element));
    }
    // Over this tree's own elements: elements other formulas left in the
    // cache say nothing about this one.
    double largest = 0.0;
    for (const auto& element : m_vElements)
    {
        largest = std::max(largest, element->CombinationCount());
    }
    m_nMaxCombinationCount = TruncateToUInt64(largest);
}

void CIsotopeClusterTree::RefreshClusterElements()
{
    const double elementThreshold = m_dThreshold / 10.0;
    for (size_t i = 0; i < m_vPending.size(); ++i)
    {
        const std::shared_ptr<CClusterElement> pending = m_vPending[i];
        if (!pending)
        {
            continue;
        }
        const CSharedCache<CClusterElement>::Key key{m_vElementKeys[i], elementThreshold, m_dResolution};
        std::shared_ptr<const CClusterElement> computed = Cache().Find(key);
        if (!computed)
        {
            pending->Compute(elementThreshold, m_dResolution);
            computed = Cache().Publish(key, pending);
        }
        for (size_t j = i; j < m_vPending.size(); ++j)
        {
            if (m_vPending[j] == pending)
            {
                m_vElements[j] = computed;
                m_vPending[j] = nullptr;
            }
        }
    }
}

void CIsotopeClusterTree::ClearCache()
{
    Cache().Clear();
}

size_t CIsotopeClusterTree::GetCacheSize()
{
    return Cache().Size();
}

double CIsotopeClusterTree::MoleculeCount() const
{
    if (m_vElements.empty())
    {
        return 0.0;
    }
    double count = 1.0;
    for (const auto& element : m_vElements)
    {
        count *= static_cast<double>(element->GetComponentCount());
    }
    return count;
}

void CIsotopeClusterTree::Compute()
{
    m_vMolecules.clear();
    m_vPeaks.clear();
    m_vFormulaStrings.clear();
    // A threshold that is not a number would prune every peak and report
    // the empty list as a result.
    if (std::isnan(m_dThreshold))
    {
        throw std::runtime_error("Threshold can not be NaN");
    }
    if (m_nMaxAtomCount > kMaxAtomCount)
    {
        return;
    }
    RefreshClusterElements();
    assembleMolecules();
    m_vMolecules = mergeByResolution(m_vMolecules, m_dResolution, true);
    normaliseCopies(m_vMolecules, m_vPeaks);
    pruneByThreshold(m_vPeaks, m_vMolecules, m_dThreshold);
    SortByMass();
    ConvertPeaksToMz();
}

void CIsotopeClusterTree::assembleMolecules()
{
    const size_t keys = m_vElementKeys.size();
    std::vector<uint64_t> sizes(keys);
    for (size_t i = 0; i < keys; ++i)
    {
        if (!m_vElements[i] || m_vPending[i])
        {
            throw std::runtime_error("CIsotopeClusterTree::assembleMolecules: Cluster element not found.");
        }
        sizes[i] = m_vElements[i]->GetComponentCount();
    }
    const double count = MoleculeCount();
    if (count > kMaxMoleculeCount)
    {
        std::ostringstream text;
        text.precision(17);
        text << "CIsotopeClusterTree::assembleMolecules: " << count << " molecules, more than the "
             << kMaxMoleculeCount << " a tree can hold; raise the threshold or lower the resolution";
        throw std::length_error(text.str());
    }
    const auto n = static_cast<size_t>(count);
    m_vMolecules.assign(n, nullptr);
    // The digits of molecule m in the mixed radix of the sizes, the first
    // element's digit changing at every step.
    std::vector<uint64_t> digit(keys, 0);
    const bool split = m_nMaxAtomCount > kSplitAtomCount;
    for (size_t m = 0; m < n; ++m)
    {
        auto molecule = std::make_shared<CTreeComponent>();
        for (size_t i = 0; i < keys;)
        {
            const ComponentPtr& a = m_vElements[i]->GetComponents()[digit[i]];
            if (split && i + 1 < keys && m_vElements[i] == m_vElements[i + 1])
            {
                const ComponentPtr& b = m_vElements[i + 1]->GetComponents()[digit[i + 1]];
                // Two leaves of the equal halves become one leaf with both
                // halves' counts. A merged half has no counts of its own, so
                // both halves are then attached as they are (as the halves
                // of an odd split always are) and the walk sees every atom.
                if (a->GetChildren().empty() && b->GetChildren().empty())
                {
                    auto joined = std::make_shared<CTreeComponent>(*a);
                    joined->joinWithElement(b);
                    molecule->attachElement(joined);
                }
                else
                {
                    molecule->attachElement(a);
                    molecule->attachElement(b);
                }
                i += 2;
            }
            else
            {
                molecule->attachElement(a);
                i += 1;
            }
        }
        molecule->setPeak(true);
        m_vMolecules[m] = std::move(molecule);
        for (size_t i = 0; i < keys; ++i)
        {
            if (++digit[i] < sizes[i])
            {
                break;
            }
            digit[i] = 0;
        }
    }
}

void CIsotopeClusterTree::SortByMass()
{
    std::vector<double> masses(m_vMolecules.size());
    for (size_t i = 0; i < m_vMolecules.size(); ++i)
    {
        masses[i] = m_vMolecules[i]->GetMass();
    }
    std::vector<size_t> order;
    SortIndicesAscending(order, masses.begin(), masses.end());
    SortSameOrder(order, m_vPeaks.begin(), m_vPeaks.end());
    SortSameOrder(order, m_vMolecules.begin(), m_vMolecules.end());
}

void CIsotopeClusterTree::ConvertPeaksToMz()
{
    if (m_nCharge == 0)
    {
        return;
    }
    for (const ComponentPtr& peak : m_vPeaks)
    {
        peak->setMass(MassToMz(peak->GetMass(), m_nCharge));
    }
}

void CIsotopeClusterTree::ConvertToMz(std::vector<double>& masses) const
{
    if (m_nCharge == 0)
    {
        return;
    }
    for (double& m : masses)
    {
        m = MassToMz(m, m_nCharge);
    }
}

bool CIsotopeClusterTree::IsComputable(const AtomComposition_t& composition)
{
    return GetMaxAtomCount(composition) < 2024.0f;
}

double CIsotopeClusterTree::GetFirstPeakMass() const
{
    return m_vPeaks.empty() ? std::numeric_limits<double>::quiet_NaN() : m_vPeaks.front()->GetMass();
}

void CIsotopeClusterTree::GetMasses(std::vector<double>& masses) const
{
    masses.clear();
    masses.reserve(m_vPeaks.size());
    for (const ComponentPtr& peak : m_vPeaks)
    {
        masses.push_back(peak->GetMass());
    }
}

void CIsotopeClusterTree::GetProbabilities(std::vector<double>& intensities) const
{
    intensities.clear();
    intensities.reserve(m_vPeaks.size());
    for (const ComponentPtr& peak : m_vPeaks)
    {
        intensities.push_back(peak->GetWeight());
    }
}

void CIsotopeClusterTree::GetPeaks(std::vector<double>& masses, std::vector<double>& intensities) const
{
    GetMasses(masses);
    GetProbabilities(intensities);
}

void CIsotopeClusterTree::GetPeaks(std::vector<double>& masses, std::vector<double>& intensities,
                                   std::vector<std::string>& formulas) const
{
    GetPeaks(masses, intensities);
    formulas.clear();
    if (m_nMaxAtomCount > kMaxAtomCount)
    {
        return;
    }
    formulas.reserve(m_vPeaks.size());
    for (const ComponentPtr& peak : m_vPeaks)
    {
        formulas.push_back(mostProbableFormula(*peak));
    }
}

void CIsotopeClusterTree::SetPeaks(const std::vector<double>& masses, const std::vector<double>& intensities)
{
    m_vMolecules.clear();
    m_vPeaks.clear();
    m_vFormulaStrings.clear();
    for (size_t i = 0; i < masses.size(); ++i)
    {
        m_vMolecules.push_back(std::make_shared<CTreeComponent>(masses[i], intensities.at(i), 1.0));
    }
    normaliseCopies(m_vMolecules, m_vPeaks);
}

} // namespace KORU::QOR::ISOCLUSTERTREE
