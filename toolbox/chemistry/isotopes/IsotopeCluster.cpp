/*
 * Computes isotope peaks by combining one list of isotopomers per element. The constructor
 * collects these lists, looking first in a shared cache, then in a store of earlier results, and
 * calculating those found in neither. Calculate goes through CalculateAboveCut or else numbers
 * every combination, multiplies probabilities and adds masses, then prunes, rescales and merges
 * the result into peaks. Probabilities, masses and row numbers are parallel vectors, so whatever
 * reorders or shortens one must do the same to the others. A row number still tells which
 * isotopomers formed a combination after sorting, because the strides decode it.
 */
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"

#include "toolbox/chemistry/isotopes/ComputedStore.h"
#include "toolbox/chemistry/isotopes/SharedCache.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace KORU::QOR
{

namespace
{

// Keyed by the element's isotope data, atom count, resolution and threshold
// (ElementDataKey). Never destroyed, so a cluster destroyed during static
// destruction can still empty it.
CSharedCache<CElementalIsotopomer>& IsotopomerCache()
{
    // A local static is initialised on first use, and once even if several threads arrive
    // together, so a cluster built during static initialisation finds it ready.
    static auto* cache = new CSharedCache<CElementalIsotopomer>;
    return *cache;
}

// The computed lists kept across clusters (emptying the shared cache does
// not empty it), keyed by everything a list depends on.
CComputedStore<CElementalIsotopomer>& ComputedIsotopomers()
{
    static auto* store = new CComputedStore<CElementalIsotopomer>;
    return *store;
}

} // namespace

// Uses a resolution of 30000 and a threshold of 0.001. As keepCache is false, the end of such a
// cluster empties the cache that all clusters share.
CIsotopeCluster::CIsotopeCluster(const AtomComposition_t& composition)
    : CIsotopeCluster(composition, 30000.0, 0.001, false)
{
}

CIsotopeCluster::CIsotopeCluster(AtomComposition_t composition, double resolution, double threshold, bool keepCache)
    : m_dResolution(resolution), m_dThreshold(threshold), m_bKeepCache(keepCache)
{
    // The return value replaces what the call itself stored in this member: 0 after a complete
    // build, or the largest atom count when that is over the limit.
    m_nMaxAtomCount = BuildElementalIsotopomers(composition);
}

CIsotopeCluster::~CIsotopeCluster()
{
    if (!m_bKeepCache)
    {
        // Removes the entries of other clusters too, not just this one's. Lists already held
        // through a shared_ptr stay alive.
        ClearIsotopomerCache();
    }
}

// Goes over the composition twice: the first pass checks all atoms and finds the largest count, so
// that a missing atom or an excessive count stops the build before any list is calculated. Counts
// of 0.5 or less are left out and larger ones are truncated, so 2.9 gives 2 atoms.
uint64_t CIsotopeCluster::BuildElementalIsotopomers(const AtomComposition_t& composition)
{
    uint64_t largest = 0;
    for (const AtomCompositionEntry& entry : composition)
    {
        // A missing element used to end the build with status 0 and empty
        // peaks, a failure reported as success.
        if (!entry.first)
        {
            throw std::runtime_error(
                "CIsotopeCluster::BuildElementalIsotopomers: CAtom in AtomComposition_t is a null pointer!");
        }
        if (entry.second > 0.5)
        {
            largest = std::max<uint64_t>(largest, TruncateToUInt32(entry.second));
        }
    }
    m_nMaxAtomCount = largest;
    if (largest > kMaxAtomCount)
    {
        // No list has been added at this point, so GetCombinationCount gives 0 and the combination
        // tables come out empty.
        return largest;
    }
    // A threshold that is not a number would keep every combination and
    // report them as pruned. A resolution that is not a number makes a key
    // the cache does not share.
    if (std::isnan(m_dThreshold))
    {
        throw std::runtime_error("Threshold can not be NaN");
    }
    CSharedCache<CElementalIsotopomer>& cache = IsotopomerCache();
    for (const AtomCompositionEntry& entry : composition)
    {
        if (!(entry.second > 0.5))
        {
            continue;
        }
        const uint64_t n = TruncateToUInt32(entry.second);
        const CAtoms& atom = *entry.first;
        // One key for the cache and the store: the settings and every
        // isotope's nominal mass, mass and abundance, so that an atom of
        // another table that shares the symbol has entries of its own.
        ElementDataKey storeKey = MakeElementDataKey(atom, n, m_dResolution, m_dThreshold);
        // Added for cache hits and misses alike, to stay index for index with m_vIsotopomers, and
        // taken here because storeKey may be moved away below.
        m_vElementKeys.push_back(storeKey.first + std::to_string(n));
        if (auto cached = cache.Find(storeKey))
        {
            m_vIsotopomers.push_back(std::move(cached));
            continue;
        }
        const uint64_t first = atom.GetLightestIndex();
        // The end is one past the last isotope of positive abundance, clipped to the isotope
        // count: a last index of 2 among 3 isotopes gives 3.
        const uint64_t end = atom.GetLastPositiveIndex() < atom.GetIsotopeCount() ? atom.GetLastPositiveIndex() + 1
                                                                                  : atom.GetIsotopeCount();
        std::shared_ptr<const CElementalIsotopomer> computed = ComputedIsotopomers().Find(storeKey);
        if (!computed)
        {
            std::vector<uint64_t> nominal;
            std::vector<double> masses;
            std::vector<double> abundances;
            for (uint64_t i = first; i < end; ++i)
            {
                const double a = atom.GetIsotopeAbundance(i);
                // A gap inside the range would only add isotopomers of probability 0 and so
                // multiply the combinations for nothing.
                if (a == 0.0)
                {
                    continue;
                }
                nominal.push_back(static_cast<uint64_t>(atom.GetIsotopeNominalMass(i)));
                masses.push_back(atom.GetIsotopeMass(i));
                abundances.push_back(a);
            }
            auto isotopomer = std::make_shared<CElementalIsotopomer>(atom.GetSymbol(), n, std::move(nominal),
                                                                     std::move(masses), std::move(abundances),
                                                                     m_dResolution);
            // The list must be complete before Keep, because from then on it is shared and held as
            // const.
            isotopomer->Calculate(m_dThreshold);
            ComputedIsotopomers().Keep(storeKey, isotopomer);
            computed = std::move(isotopomer);
        }
        // A cluster that empties the cache when it ends publishes nothing:
        // the store already holds the list for every later calculation.
        m_vIsotopomers.push_back(m_bKeepCache ? cache.Publish(std::move(storeKey), std::move(computed))
                                              : std::move(computed));
    }
    return 0;
}

void CIsotopeCluster::ClearIsotopomerCache()
{
    IsotopomerCache().Clear();
}

size_t CIsotopeCluster::GetIsotopomerCacheSize()
{
    return IsotopomerCache().Size();
}

// The product is formed in double so that a huge count grows large instead of wrapping around,
// which lets BuildIndexTable compare it with the limit. No lists at all count as 0 combinations,
// not as the empty product 1.
double CIsotopeCluster::GetCombinationCount() const
{
    if (m_vIsotopomers.empty())
    {
        return 0.0;
    }
    double count = 1.0;
    for (const auto& isotopomer : m_vIsotopomers)
    {
        count *= static_cast<double>(isotopomer->GetProbabilities().size());
    }
    return count;
}

// The three inner steps depend on their order: the table fixes the row count, the combinations
// fill it and the post-processing reduces it to peaks. They are skipped when CalculateAboveCut
// returns true; the peaks are normalised either way.
void CIsotopeCluster::Calculate()
{
    if (!CalculateAboveCut())
    {
        BuildIndexTable();
        CalculateCombinations();
        PostProcess();
    }
    NormalizePeaks();
}

void CIsotopeCluster::BuildIndexTable()
{
    const double count = GetCombinationCount();
    // Checked before the strides and the cast to size_t, so neither is computed from a count above
    // the limit.
    if (count > kMaxCombinationCount)
    {
        std::ostringstream text;
        text.precision(17);
        text << "CIsotopeCluster::BuildIndexTable: " << count << " combinations, more than the "
             << kMaxCombinationCount << " a cluster can hold; raise the threshold or lower the resolution";
        throw std::length_error(text.str());
    }
    m_vStrides.assign(m_vIsotopomers.size(), 1);
    for (size_t j = 1; j < m_vIsotopomers.size(); ++j)
    {
        // The strides are the place values of a number system with one digit per element. Lists of
        // 10, 4 and 3 entries give strides of 1, 10 and 40 for 120 rows.
        m_vStrides[j] = m_vStrides[j - 1] * m_vIsotopomers[j - 1]->GetProbabilities().size();
    }
    m_vCombinationRows.resize(static_cast<size_t>(count));
    for (size_t r = 0; r < m_vCombinationRows.size(); ++r)
    {
        // Rows start in counting order. Sorting later moves these numbers together with the
        // masses, so each combination keeps its identity.
        m_vCombinationRows[r] = r;
    }
}

// Takes a position in the current order, not a row number; a position past the end throws through
// at().
std::vector<uint64_t> CIsotopeCluster::GetIndexRow(size_t combination) const
{
    const uint64_t r = m_vCombinationRows.at(combination);
    std::vector<uint64_t> row(m_vIsotopomers.size());
    for (size_t j = 0; j < row.size(); ++j)
    {
        // With lists of 10, 4 and 3 entries, row 57 gives 57 % 10 = 7, 5 % 4 = 1 and 1 % 3 = 1,
        // and indeed 7 + 10 + 40 = 57.
        row[j] = (r / m_vStrides[j]) % m_vIsotopomers[j]->GetProbabilities().size();
    }
    return row;
}

// Fills position r with the values of row r, so it must run while the rows are still in the
// counting order of BuildIndexTable.
void CIsotopeCluster::CalculateCombinations()
{
    const size_t n = m_vCombinationRows.size();
    const size_t keys = m_vIsotopomers.size();
    m_vProbabilities.assign(n, 1.0);
    m_vMasses.assign(n, 0.0);
    // Relative values of an earlier list would no longer match the new combinations in number or
    // order.
    m_vRelativeProbabilities.clear();
    // The digits of row r, the first key's changing at every step.
    std::vector<size_t> digit(keys, 0);
    for (size_t r = 0; r < n; ++r)
    {
        double p = 1.0;
        double m = 0.0;
        for (size_t j = 0; j < keys; ++j)
        {
            p *= m_vIsotopomers[j]->GetProbabilities()[digit[j]];
            m += m_vIsotopomers[j]->GetMasses()[digit[j]];
        }
        m_vProbabilities[r] = p;
        m_vMasses[r] = m;
        for (size_t j = 0; j < keys; ++j)
        {
            // Counts like an odometer, which avoids a division per digit. With lists of 10, 4 and
            // 3 entries, digits 9, 3, 0 (row 39) wrap to 0, 0, 1 (row 40). The first digit must be
            // the fastest, to agree with its stride of 1.
            if (++digit[j] < m_vIsotopomers[j]->GetProbabilities().size())
            {
                break;
            }
            digit[j] = 0;
        }
    }
}

// Applies one permutation to all parallel vectors, so the order must cover the full list. Relative
// probabilities may not have been computed yet, and an empty vector cannot be permuted with the
// others.
void CIsotopeCluster::ApplyOrder(const std::vector<size_t>& order)
{
    SortSameOrder(order, m_vProbabilities.begin(), m_vProbabilities.end());
    SortSameOrder(order, m_vMasses.begin(), m_vMasses.end());
    SortSameOrder(order, m_vCombinationRows.begin(), m_vCombinationRows.end());
    if (!m_vRelativeProbabilities.empty())
    {
        SortSameOrder(order, m_vRelativeProbabilities.begin(), m_vRelativeProbabilities.end());
    }
}

void CIsotopeCluster::SortCombinationsByProbability()
{
    std::vector<size_t> order;
    SortIndicesDescending(order, m_vProbabilities.begin(), m_vProbabilities.end());
    ApplyOrder(order);
}

void CIsotopeCluster::SortCombinationsByMass()
{
    std::vector<size_t> order;
    SortIndicesAscending(order, m_vMasses.begin(), m_vMasses.end());
    ApplyOrder(order);
}

void CIsotopeCluster::PostProcess()
{
    if (m_vProbabilities.empty())
    {
        return;
    }
    // As SortCombinationsByProbability and PruneCombinations, with only the
    // kept combinations sorted: the pruned ones add to their nominal mass's
    // sum in any order.
    const size_t n = m_vProbabilities.size();
    const double top = *std::max_element(m_vProbabilities.begin(), m_vProbabilities.end());
    // The cut is relative to the most probable combination: with a top of 0.5 and a threshold of
    // 0.001, combinations below 0.0005 are pruned and one of exactly 0.0005 stays.
    const double cut = top * m_dThreshold;
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
    {
        if (!(m_vProbabilities[i] < cut))
        {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return m_vProbabilities[a] > m_vProbabilities[b]; });
    // Needs the complete list, since the pruned combinations still contribute their probability
    // here; afterwards only the kept ones remain.
    RescaleToNominalSums(order);
    NormalizeCombinations();
    // Merging works on copies, so the combinations stay separate and can still be traced back to
    // their rows.
    m_vPeakMasses = m_vMasses;
    m_vPeakProbabilities = m_vProbabilities;
    MergeWithinResolution(m_dResolution, m_vPeakMasses, m_vPeakProbabilities);
    // Comes after the peaks have been copied and moves the relative probabilities along, so it
    // changes the combination list but not the peaks.
    SortCombinationsByMass();
}

void CIsotopeCluster::RescaleToNominalSums(const std::vector<size_t>& kept)
{
    const size_t n = m_vProbabilities.size();
    const auto [low, high] = std::minmax_element(m_vMasses.begin(), m_vMasses.end());
    const double mMin = *low;
    // Bins are rounded distances from the lightest combination, so 0.998 and 1.003 both fall into
    // bin 1. The extra 1 makes room for bin 0.
    const uint64_t bins = TruncateToUInt64(*high - mMin + 0.5) + 1;
    // One bin per nominal mass: the sum of all combinations and of the kept
    // ones; a table when the span is of the size of the list (always, for
    // real elements), a hash map otherwise.
    std::unordered_map<uint64_t, std::pair<double, double>> sparse;
    std::vector<std::pair<double, double>> dense;
    // For 1000 combinations the table is used up to 5024 bins, which keeps its memory in
    // proportion to the list even when the masses lie far apart.
    const bool useDense = bins <= 4 * uint64_t{n} + 1024;
    if (useDense)
    {
        dense.assign(static_cast<size_t>(bins), {0.0, 0.0});
    }
    auto binOf = [&](double mass) -> std::pair<double, double>& {
        const uint64_t b = TruncateToUInt64(mass - mMin + 0.5);
        return useDense ? dense[std::min<uint64_t>(b, bins - 1)] : sparse[b];
    };
    for (size_t i = 0; i < n; ++i)
    {
        binOf(m_vMasses[i]).first += m_vProbabilities[i];
    }
    std::vector<double> probabilities(kept.size());
    std::vector<double> masses(kept.size());
    std::vector<uint64_t> rows(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
    {
        masses[k] = m_vMasses[kept[k]];
        rows[k] = m_vCombinationRows[kept[k]];
        probabilities[k] = m_vProbabilities[kept[k]];
        binOf(masses[k]).second += probabilities[k];
    }
    // A separate pass, because a bin's kept sum is final only once all kept combinations have been
    // added.
    for (size_t k = 0; k < kept.size(); ++k)
    {
        const auto& bin = binOf(masses[k]);
        // Kept combinations whose probabilities are all zero would otherwise lead to a division by
        // zero.
        if (bin.second > 0.0)
        {
            probabilities[k] *= bin.first / bin.second;
        }
    }
    // The members are replaced only now, because the loops above still read the full list through
    // the indices in kept.
    m_vProbabilities = std::move(probabilities);
    m_vMasses = std::move(masses);
    m_vCombinationRows = std::move(rows);
    m_vRelativeProbabilities.clear();
}

// Needs the combinations sorted by descending probability, as SortCombinationsByProbability leaves
// them: the first entry is taken as the largest, and the kept ones are a prefix of the list.
void CIsotopeCluster::PruneCombinations(double threshold)
{
    const size_t n = m_vProbabilities.size();
    if (n == 0)
    {
        return;
    }
    const double top = m_vProbabilities.front();
    const auto [low, high] = std::minmax_element(m_vMasses.begin(), m_vMasses.end());
    const double mMin = *low;
    const uint64_t bins = TruncateToUInt64(*high - mMin + 0.5) + 1;
    const double cut = top * threshold;
    size_t kept = 0;
    // The negated test keeps entries equal to the cut. The scan stops at the first smaller one,
    // which is why an unsorted list would lose larger entries further back.
    while (kept < n && !(m_vProbabilities[kept] < cut))
    {
        ++kept;
    }
    // One bin per nominal mass; a table when the span is of the size of the
    // list (always, for real elements), a hash map otherwise.
    std::unordered_map<uint64_t, std::pair<double, double>> sparse;
    std::vector<std::pair<double, double>> dense;
    const bool useDense = bins <= 4 * uint64_t{n} + 1024;
    if (useDense)
    {
        dense.assign(static_cast<size_t>(bins), {0.0, 0.0});
    }
    auto binOf = [&](size_t i) -> std::pair<double, double>& {
        const uint64_t b = TruncateToUInt64(m_vMasses[i] - mMin + 0.5);
        return useDense ? dense[std::min<uint64_t>(b, bins - 1)] : sparse[b];
    };
    for (size_t i = 0; i < n; ++i)
    {
        auto& bin = binOf(i);
        bin.first += m_vProbabilities[i];
        // Both sums are gathered before any probability is changed, so the ratios below come from
        // the original values.
        if (i < kept)
        {
            bin.second += m_vProbabilities[i];
        }
    }
    for (size_t i = 0; i < kept; ++i)
    {
        const auto& bin = binOf(i);
        if (bin.second > 0.0)
        {
            m_vProbabilities[i] *= bin.first / bin.second;
        }
    }
    m_vProbabilities.resize(kept);
    m_vMasses.resize(kept);
    m_vCombinationRows.resize(kept);
    if (!m_vRelativeProbabilities.empty())
    {
        // This only shortens the vector. The relative values are not recomputed after the
        // rescaling; NormalizeCombinations does that.
        m_vRelativeProbabilities.resize(std::min(kept, m_vRelativeProbabilities.size()));
    }
}

void CIsotopeCluster::NormalizeCombinations()
{
    m_vRelativeProbabilities.clear();
    if (m_vProbabilities.empty())
    {
        return;
    }
    // Searched for, not read from the front, because rescaling can upset the order: 0.50 with a
    // factor of 1 falls behind 0.49 with a factor of 1.05, which becomes 0.5145.
    const double top = *std::max_element(m_vProbabilities.begin(), m_vProbabilities.end());
    m_vRelativeProbabilities.reserve(m_vProbabilities.size());
    for (const double p : m_vProbabilities)
    {
        m_vRelativeProbabilities.push_back(p / top);
    }
}

// Sets the largest intensity to 1 and leaves the peak probabilities unchanged. Has to be called
// again whenever the peaks are rebuilt, as Calculate and WritePeaks do.
void CIsotopeCluster::NormalizePeaks()
{
    m_vPeakIntensities.clear();
    if (m_vPeakProbabilities.empty())
    {
        return;
    }
    const double top = *std::max_element(m_vPeakProbabilities.begin(), m_vPeakProbabilities.end());
    m_vPeakIntensities.reserve(m_vPeakProbabilities.size());
    for (const double p : m_vPeakProbabilities)
    {
        m_vPeakIntensities.push_back(p / top);
    }
}

std::ostream& CIsotopeCluster::WriteCombinations(std::ostream& out) const
{
    for (size_t r = 0; r < m_vCombinationRows.size(); ++r)
    {
        // Decoding through the current order makes the labels belong to the mass printed on the
        // same line, even after sorting or pruning.
        const std::vector<uint64_t> row = GetIndexRow(r);
        double c = 1.0;
        std::string text;
        for (size_t j = 0; j < row.size(); ++j)
        {
            // The index is read as an enumeration row of the element, as the
            // listing always did (the final list is a merged, pruned view).
            c *= m_vIsotopomers[j]->GetCoefficient(static_cast<size_t>(row[j]));
            text.append(1, '(').append(m_vIsotopomers[j]->GetLabel(static_cast<size_t>(row[j]))).append(1, ')');
        }
        out << std::setw(5) << c << ": " << std::setw(5) << m_vMasses[r] << "\t"
            << (r < m_vRelativeProbabilities.size() ? m_vRelativeProbabilities[r] : 0.0) << "\t" << text
            << std::endl;
    }
    return out;
}

// Rebuilds the stored peaks from the present combinations before writing, so it replaces earlier
// peaks and cannot be const. The fixed notation and the precision of 9 remain set on the stream
// afterwards.
std::ostream& CIsotopeCluster::WritePeaks(std::ostream& out)
{
    m_vPeakMasses = m_vMasses;
    m_vPeakProbabilities = m_vProbabilities;
    MergeWithinResolution(m_dResolution, m_vPeakMasses, m_vPeakProbabilities);
    NormalizePeaks();
    out << std::fixed;
    for (size_t i = 0; i < m_vPeakMasses.size(); ++i)
    {
        out << std::setw(9) << std::setprecision(4) << m_vPeakMasses[i] << "; " << std::setprecision(9)
            << m_vPeakProbabilities[i] << " " << std::setprecision(9) << m_vPeakIntensities[i] << " " << std::endl;
    }
    return out;
}

} // namespace KORU::QOR
