// The isotope cluster: the isotopic fine structure of a molecule from its
// atom composition. Every element and atom count has its isotopomer list
// (merged and pruned per element); every combination of one isotopomer per
// element is a candidate (probability the product, mass the sum); the
// improbable ones are pruned while each nominal mass keeps its probability;
// the rest are merged within the resolution and normalised to the largest.
//
// Isotopomer lists are shared between clusters through one process-wide
// cache keyed by symbol, atom count, every isotope's nominal mass, mass and
// abundance, resolution and threshold, guarded by a mutex, holding entries
// that never change and at most 512 of them (SharedCache.h). Every cluster
// looks there first; only a cluster with the keep-cache flag publishes its
// lists there (one without it would empty the cache at its end anyway).
// Each cluster keeps its own references, so emptying the cache never takes a
// list from a cluster that uses it. Computed lists are also kept in a store
// of the same key (ComputedStore.h) that emptying the cache leaves alone.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/isotopes/ElementalIsotopomer.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CIsotopeCluster
{
public:
    // Elements of more atoms than this are refused (the build status).
    static constexpr uint64_t kMaxAtomCount = 1000;
    // The most combinations (the product of the isotopomer list lengths) a
    // calculation may form, 24 bytes each; a larger product is refused with
    // std::length_error before anything is sized.
    static constexpr double kMaxCombinationCount = 1.0e7;

    explicit CIsotopeCluster(const AtomComposition_t& composition);
    CIsotopeCluster(AtomComposition_t composition, double resolution, double threshold, bool keepCache);
    CIsotopeCluster(const CIsotopeCluster&) = delete;
    CIsotopeCluster& operator=(const CIsotopeCluster&) = delete;
    virtual ~CIsotopeCluster();

    // 0, or the largest atom count when it exceeds 1000. An entry without an
    // element throws std::runtime_error.
    uint64_t BuildElementalIsotopomers(const AtomComposition_t& composition);
    // Only when the build status is 0. The combinations above the cut are
    // found directly (CalculateAboveCut) unless the elements' offsets from
    // whole masses could add up to move a combination's nominal mass; then
    // every combination is formed, sorted and pruned.
    void Calculate();
    // The kept combinations (most probable first, rescaled to their nominal
    // masses' sums), the normalised and the merged peaks, and the
    // combinations in mass order, as the steps below give them; false (and
    // nothing changed) where the direct route does not apply.
    bool CalculateAboveCut();
    // Only when the build status is 0: the peak lists of Calculate (the same
    // peaks within rounding), without the combination lists where the
    // direct route applies and every nominal mass makes one peak of its own;
    // otherwise Calculate itself. For callers that read only the peaks.
    void CalculatePeaks();
    // The product of the isotopomer list lengths; 0 without keys.
    double GetCombinationCount() const;

    void BuildIndexTable();
    void CalculateCombinations();
    void PostProcess();
    void SortCombinationsByProbability();
    void PruneCombinations(double threshold);
    void NormalizeCombinations();
    void SortCombinationsByMass();
    void NormalizePeaks();

    // The isotopomer index of every key for combination i (walked from its
    // row number by the strides; no row is stored).
    std::vector<uint64_t> GetIndexRow(size_t combination) const;

    std::ostream& WriteCombinations(std::ostream& out) const;
    // Recomputes the peaks from the combinations in their current order
    // (replacing the peak lists), then lists them.
    std::ostream& WritePeaks(std::ostream& out);

    static void ClearIsotopomerCache();
    static size_t GetIsotopomerCacheSize();

    std::vector<std::string> m_vElementKeys;
    std::vector<double> m_vProbabilities;
    std::vector<double> m_vRelativeProbabilities;
    std::vector<double> m_vMasses;
    // The row number of every combination, parallel to the lists above.
    std::vector<uint64_t> m_vCombinationRows;
    std::vector<double> m_vPeakMasses;
    std::vector<double> m_vPeakProbabilities;
    std::vector<double> m_vPeakIntensities;
    double m_dResolution = 30000.0;
    double m_dThreshold = 0.001;
    uint64_t m_nMaxAtomCount = 0;
    bool m_bKeepCache = false;

private:
    void ApplyOrder(const std::vector<size_t>& order);
    // Keeps the combinations listed (in that order), each scaled by its
    // nominal mass's sum over all combinations / the sum over the kept.
    void RescaleToNominalSums(const std::vector<size_t>& kept);

    std::vector<std::shared_ptr<const CElementalIsotopomer>> m_vIsotopomers;
    std::vector<uint64_t> m_vStrides;
};

} // namespace KORU::QOR
