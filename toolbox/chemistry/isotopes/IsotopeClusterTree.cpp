/*
 * Turns an atom composition into cluster elements, gets each one computed or found ready, and
 * hands out the resulting peaks. Construction only fills the parallel lists of keys, elements and
 * pending elements; Compute then resolves what is pending through the cache and the store,
 * assembles the molecules and applies the charge. The result first lies flat in m_Flat while
 * m_bNodesPending is set, later in the node lists, so the readers and the charge step choose their
 * source by that flag.
 */
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/isotopes/ComputedStore.h"
#include "toolbox/chemistry/isotopes/SharedCache.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace KORU::QOR::ISOCLUSTERTREE
{

namespace
{

// Keyed by the element's isotope data, atom count, the threshold the element
// is computed with (the tree's threshold / 10) and the resolution
// (ElementDataKey). Never destroyed: a tree that outlives static destruction
// can still empty it.
CSharedCache<CClusterElement>& Cache()
{
    static auto* cache = new CSharedCache<CClusterElement>;
    return *cache;
}

// The computed elements kept across trees (emptying the shared cache does
// not empty it), so that repeated calculations of a formula compute each
// element once.
CComputedStore<CClusterElement>& ComputedElements()
{
    static auto* store = new CComputedStore<CClusterElement>;
    return *store;
}

} // namespace

// Init reads the threshold and the resolution for the element keys, so the settings have to be in
// place before it runs; the initialiser list sees to that.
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
            // An odd count gives unequal halves: 2023 becomes 1011 and 1012, so even the largest
            // count let in here stays within the split limit. An even one such as 1500 gives 750
            // twice, which initClusterElements turns into one shared element.
            const int32_t half = count / 2;
            split.emplace_back(entry.first, half);
            split.emplace_back(entry.first, count % 2 == 0 ? half : half + 1);
        }
        else
        {
            split.push_back(entry);
        }
    }
    // initClusterElements appends, so the parallel lists must start empty for an index to mean the
    // same element in each.
    m_vElementKeys.clear();
    m_vDataKeys.clear();
    m_vElements.clear();
    m_vPending.clear();
    initClusterElements(split);
}

void CIsotopeClusterTree::initClusterElements(const AtomComposition_t& composition)
{
    m_nMaxCombinationCount = 0;
    // Elements are pruned at a tenth of the tree's threshold, 0.0001 for 0.001. The key carries
    // this value while RefreshClusterElements divides again for the computation itself, so both
    // divisions must stay the same or an element would be filed under a threshold it was not
    // computed with.
    const double elementThreshold = m_dThreshold / 10.0;
    m_vElementKeys.reserve(composition.size());
    m_vDataKeys.reserve(composition.size());
    m_vElements.reserve(composition.size());
    m_vPending.reserve(composition.size());
    for (const AtomCompositionEntry& entry : composition)
    {
        if (!entry.first)
        {
            throw std::runtime_error(
                "CIsotopeClusterTree::initClusterElements: CAtom in AtomComposition_t is a null pointer!");
        }
        const float count = static_cast<float>(entry.second);
        // The negated test also skips a count that is not a number, for which a plain count <=
        // 0.5f would be false.
        if (!(count > 0.5f))
        {
            continue;
        }
        const uint64_t n = TruncateToUInt64(static_cast<double>(count));
        const CAtoms& atom = *entry.first;
        // The cache and the store are keyed by the isotope data too, so an
        // atom of another table that shares the symbol meets only its own
        // elements.
        ElementDataKey dataKey = MakeElementDataKey(atom, n, elementThreshold, m_dResolution);
        // An element already in this tree (the equal halves of a split
        // element) is used again.
        const auto at = static_cast<size_t>(std::find(m_vDataKeys.begin(), m_vDataKeys.end(), dataKey) -
                                            m_vDataKeys.begin());
        m_vElementKeys.push_back(dataKey.first + std::to_string(n));
        m_vDataKeys.push_back(std::move(dataKey));
        // The search ran before the new key was appended, so a miss gave the old size. With two
        // keys held before, a miss gives 2 and 2 + 1 < 3 fails; a match at 1 gives 1 + 1 < 3, and
        // the earlier element is reused.
        if (at + 1 < m_vDataKeys.size())
        {
            m_vElements.push_back(m_vElements[at]);
            m_vPending.push_back(m_vPending[at]);
            continue;
        }
        if (auto cached = Cache().Find(m_vDataKeys.back()))
        {
            m_vElements.push_back(std::move(cached));
            // A null in the pending list marks an element that needs no computation.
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

// Looks for each pending element in the cache, then in the store, and computes it only when
// neither has it. The cache is asked again although initClusterElements already did, because
// another tree may have published the element since.
void CIsotopeClusterTree::RefreshClusterElements()
{
    const double elementThreshold = m_dThreshold / 10.0;
    for (size_t i = 0; i < m_vPending.size(); ++i)
    {
        // A copy, not a reference: the loop below clears m_vPending[i] first, and a reference
        // would then be null and match later entries that are already resolved, overwriting their
        // elements.
        const std::shared_ptr<CClusterElement> pending = m_vPending[i];
        if (!pending)
        {
            continue;
        }
        ElementDataKey& key = m_vDataKeys[i];
        std::shared_ptr<const CClusterElement> computed = Cache().Find(key);
        if (!computed)
        {
            computed = ComputedElements().Find(key);
            if (!computed)
            {
                pending->Compute(elementThreshold, m_dResolution);
                // The store needs the key before Publish below moves it away.
                ComputedElements().Keep(key, pending);
                computed = pending;
            }
            // A tree that empties the cache when it ends publishes nothing:
            // the store already holds the element for every later tree. The
            // key is not needed once its element is resolved.
            if (m_bKeepCache)
            {
                computed = Cache().Publish(std::move(key), computed);
            }
        }
        // Starts at i so that the entry itself is settled, along with a second half that shares
        // it; the outer loop then skips that half.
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
        // Without this an empty tree would report 1, the empty product. Otherwise elements of 4, 3
        // and 5 components give 60.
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
    // The old result goes first, so a throw or the early return below does not leave the previous
    // peaks in place. The formula strings must go too, because GetFormulaStrings refills them only
    // when they are empty.
    m_vMolecules.clear();
    m_vPeaks.clear();
    m_vFormulaStrings.clear();
    m_Flat = CFlatPeaks();
    m_bNodesPending = false;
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
    // Set only after the assembly succeeded, and before the charge step, which would otherwise
    // walk the empty node list and leave the flat masses neutral.
    m_bNodesPending = true;
    ConvertPeaksToMz();
}

// Converts in place, so a second call on the same peaks would convert m/z values again; Compute
// already makes the one call. Charge 0 keeps the masses neutral.
void CIsotopeClusterTree::ConvertPeaksToMz()
{
    if (m_nCharge == 0)
    {
        return;
    }
    if (m_bNodesPending)
    {
        for (double& m : m_Flat.peakMass)
        {
            m = MassToMz(m, m_nCharge);
        }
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
    if (m_bNodesPending)
    {
        return m_Flat.peakMass.empty() ? std::numeric_limits<double>::quiet_NaN() : m_Flat.peakMass.front();
    }
    return m_vPeaks.empty() ? std::numeric_limits<double>::quiet_NaN() : m_vPeaks.front()->GetMass();
}

// While the result is flat it is copied as it stands, so reading masses builds no nodes.
void CIsotopeClusterTree::GetMasses(std::vector<double>& masses) const
{
    if (m_bNodesPending)
    {
        masses = m_Flat.peakMass;
        return;
    }
    masses.clear();
    masses.reserve(m_vPeaks.size());
    for (const ComponentPtr& peak : m_vPeaks)
    {
        masses.push_back(peak->GetMass());
    }
}

void CIsotopeClusterTree::GetProbabilities(std::vector<double>& intensities) const
{
    if (m_bNodesPending)
    {
        intensities = m_Flat.peakWeight;
        return;
    }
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
    EnsureNodes();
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
    m_Flat = CFlatPeaks();
    m_bNodesPending = false;
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // A shorter intensity list makes at() throw std::out_of_range, after the old result is
        // already gone; surplus intensities are ignored.
        m_vMolecules.push_back(std::make_shared<CTreeComponent>(masses[i], intensities.at(i), 1.0));
    }
    normaliseCopies(m_vMolecules, m_vPeaks);
}

} // namespace KORU::QOR::ISOCLUSTERTREE
