// The isotope cluster tree: the isotopic fine structure of a formula atom
// composition as a spectrometer of resolving power R would see it. Every
// element's isotopic combinations come from a cluster element (merged by
// resolution and pruned); every molecule is one component of each element;
// the molecules are merged by resolution into peaks, normalised to the
// largest and pruned below the threshold. A peak keeps the molecules merged
// into it as children, a molecule its element components, so the formula of
// a peak's most probable isotopologue can be read back.
//
// Cluster elements are shared between trees through one process-wide cache
// keyed by everything that decides them: element symbol, atom count, every
// isotope's nominal mass, mass and abundance, element threshold and
// resolution; it holds at most 512 entries and starts over beyond them
// (SharedCache.h). Every tree looks there first; only a tree with the
// keep-cache flag publishes its elements there (one without it would empty
// the cache at its end anyway). A cached element is computed once and never
// changed again; each tree holds its own references to its elements, so
// emptying the cache (ClearCache, or a tree destroyed without the keep-cache
// flag) never takes an element from a tree that uses it. The cache is
// guarded by a mutex, so trees of different formulas can be built and
// computed on different threads; one tree is used by one thread at a time. Computed elements are also kept in a store keyed by their isotope
// data (ComputedStore.h) that emptying the cache leaves alone, so repeated
// calculations compute each element once.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/isotopes/ClusterElement.h"
#include "toolbox/chemistry/isotopes/ComputedStore.h"
#include "toolbox/chemistry/isotopes/TreeComponent.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR::ISOCLUSTERTREE
{

class CIsotopeClusterTree
{
public:
    // Elements of more atoms than this are split into two halves, so that
    // every binomial coefficient stays inside the shared Pascal triangle.
    static constexpr uint64_t kSplitAtomCount = 1012;
    // From this largest atom count on, the tree builds no element.
    static constexpr uint64_t kMaxAtomCount = 2024;
    // The most molecules (the product of the elements' component counts) a
    // computation may assemble, about 250 bytes each. A larger formula at a
    // low threshold (C1300H2020N350O400S10 at R = 30000 and 0.001 makes
    // 5.4e6) is refused with std::length_error before anything is sized.
    static constexpr double kMaxMoleculeCount = 2.0e6;

    CIsotopeClusterTree(const AtomComposition_t& composition, double resolution, double threshold, int32_t charge,
                        bool keepCache);
    // Resolution 30000, threshold 0.001, charge 1, cache emptied at the end.
    explicit CIsotopeClusterTree(const AtomComposition_t& composition);
    CIsotopeClusterTree(const CIsotopeClusterTree&) = delete;
    CIsotopeClusterTree& operator=(const CIsotopeClusterTree&) = delete;
    virtual ~CIsotopeClusterTree();

    // Fills the molecules and the peaks, from empty lists each time.
    void Compute();

    void GetMasses(std::vector<double>& masses) const;
    void GetProbabilities(std::vector<double>& intensities) const;
    void GetPeaks(std::vector<double>& masses, std::vector<double>& intensities) const;
    // With the most probable formula of every peak (none above 2024 atoms).
    void GetPeaks(std::vector<double>& masses, std::vector<double>& intensities,
                  std::vector<std::string>& formulas) const;
    // The peaks given elsewhere, one component each, normalised to the
    // largest; no merging, pruning, sorting or charge step. Replaces what
    // the tree held.
    void SetPeaks(const std::vector<double>& masses, const std::vector<double>& intensities);

    // The most probable formula of every peak, computed once and kept.
    void GetFormulaStrings(std::vector<std::string>& formulas);
    std::string GetFormulaString();
    // Every peak with its constituent isotopologues (formula, absolute
    // probability, m/z), most probable first; none above 1012 atoms.
    void GetPeaksWithConstituents(std::vector<double>& masses, std::vector<double>& intensities,
                                  std::vector<std::vector<double>>& constituentMasses,
                                  std::vector<std::vector<double>>& constituentProbabilities,
                                  std::vector<std::vector<std::string>>& constituentFormulas) const;
    // The peaks within 0.5 / |z| of k / |z| above the first peak.
    void GetPeaksAtNominalShift(std::vector<double>& masses, std::vector<double>& intensities, uint64_t shift) const;
    std::ostream& Dump(std::ostream& out) const;

    static void ClearCache();
    // The number of elements in the process-wide cache.
    static size_t GetCacheSize();

    // True when the largest count, as a 32-bit float, is below 2024.
    static bool IsComputable(const AtomComposition_t& composition);
    // The first peak's mass, NaN without peaks.
    double GetFirstPeakMass() const;
    void ConvertPeaksToMz();
    void ConvertToMz(std::vector<double>& masses) const;
    // Computes the tree's own elements that are not computed yet (taking a
    // computed one from the cache where another tree made it).
    void RefreshClusterElements();

    // The product of the elements' component counts, as a double (it is
    // compared with kMaxMoleculeCount before anything is sized).
    double MoleculeCount() const;

    uint64_t m_nMaxAtomCount = 0;
    uint64_t m_nMaxCombinationCount = 0;

    const std::vector<std::string>& GetElementKeys() const { return m_vElementKeys; }
    const ComponentList& GetMolecules() const
    {
        EnsureNodes();
        return m_vMolecules;
    }
    const ComponentList& GetPeakComponents() const
    {
        EnsureNodes();
        return m_vPeaks;
    }
    const std::vector<std::shared_ptr<const CClusterElement>>& GetElements() const { return m_vElements; }
    double GetResolution() const { return m_dResolution; }
    double GetThreshold() const { return m_dThreshold; }
    int32_t GetCharge() const { return m_nCharge; }

private:
    void Init(const AtomComposition_t& composition);
    void SplitComposition(const AtomComposition_t& composition);
    void initClusterElements(const AtomComposition_t& composition);
    // Merges the molecules by resolution into the peaks, normalises them and
    // keeps those above the threshold, without building a node: from the
    // elements' nominal-mass sums where the masses of every nominal mass lie
    // closer together than the resolution joins and farther from the next
    // than it reaches (then the merge joins exactly the molecules of each
    // nominal mass), otherwise molecule by molecule. The kept peaks are
    // recorded flat; their nodes are built on first use.
    void assembleMolecules();
    // Builds the node lists from the flat result the first time a caller
    // needs nodes (formulas, constituents, dumps, the node lists).
    void EnsureNodes() const;
    // Molecule number index of the mixed-radix enumeration as a node: one
    // component of every element, as the molecule assembly always built it.
    ComponentPtr BuildMolecule(uint64_t index) const;

    // The computed peaks before their nodes are built: per kept peak in
    // ascending mass order the merged neutral mass and absolute weight, the
    // reported mass (m/z) and relative weight, its nominal mass (offset from
    // the lightest) and the molecule numbers merged into it
    // (members[first[p]] up to members[first[p + 1]]; found by the molecule
    // by molecule merge when the nodes are built, if not yet known).
    struct CFlatPeaks
    {
        std::vector<double> mass;
        std::vector<double> weight;
        std::vector<double> peakMass;
        std::vector<double> peakWeight;
        std::vector<int64_t> bins;
        std::vector<size_t> first;
        std::vector<uint64_t> members;
        std::vector<uint64_t> sizes;
        double top = 1.0;
        bool membersPending = false;
    };

    std::vector<std::string> m_vElementKeys;
    // Parallel to the keys: what the shared cache and the store know each
    // element by (its isotope data and the settings); a pending element's
    // key is handed to the shared cache when the element is resolved.
    std::vector<ElementDataKey> m_vDataKeys;
    // Parallel to the keys: the tree's own cluster elements (the two equal
    // halves of a split element share one), and those not computed yet.
    std::vector<std::shared_ptr<const CClusterElement>> m_vElements;
    std::vector<std::shared_ptr<CClusterElement>> m_vPending;
    // Built from m_Flat on first use while m_bNodesPending is set.
    mutable ComponentList m_vMolecules;
    mutable ComponentList m_vPeaks;
    mutable bool m_bNodesPending = false;
    mutable CFlatPeaks m_Flat;
    std::vector<std::string> m_vFormulaStrings;
    bool m_bKeepCache = false;
    double m_dResolution = 30000.0;
    double m_dThreshold = 0.001;
    int32_t m_nCharge = 1;
};

// The constituent walk: extends the three parallel lists by the node's
// constituent isotopologues (formula, probability, mass). Within one
// formula the counts of one isotope are added up, so the halves of a split
// element give one element in the formula.
void collectConstituents(const CTreeComponent& component, std::vector<std::string>& formulas,
                         std::vector<double>& probabilities, std::vector<double>& masses);
// Adds up the entries of equal formula (at the first one's place): the
// halves of a split element give one isotopologue on several paths.
void SumSameFormulas(std::vector<std::string>& formulas, std::vector<double>& probabilities,
                     std::vector<double>& masses);
// The formula of the first most probable constituent; exceptions of the
// walk are swallowed (the empty string, or what was gathered).
std::string mostProbableFormula(const CTreeComponent& component);

} // namespace KORU::QOR::ISOCLUSTERTREE
