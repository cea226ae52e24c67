// The nodes of the isotope cluster tree and the operations on lists of them.
// One node type serves four kinds: a combination leaf (one isotopic
// combination of one element, with the element's isotopes and the atom count
// per isotope), a merged element combination (the leaves merged by
// resolution, as children), a molecule (one component per element, as
// children) and a merged peak (the molecules merged by resolution). A node
// given directly as a peak has neither isotopes nor children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR::ISOCLUSTERTREE
{

// One isotope of a cluster element, shared by the element and its leaves.
struct CIsotope
{
    CIsotope(uint64_t index, double mass, double abundance, uint64_t nominalMass, std::string symbol);

    // "^", the nominal mass and the symbol: ^13C.
    std::string GetLabel() const;

    double m_dMass = 0.0;
    double m_dAbundance = 0.0;
    uint64_t m_nIndex = 0;
    uint64_t m_nNominalMass = 0;
    std::string m_strSymbol;
};

class CTreeComponent;
using ComponentPtr = std::shared_ptr<CTreeComponent>;
using ComponentList = std::vector<ComponentPtr>;
using IsotopeList = std::vector<std::shared_ptr<const CIsotope>>;

class CTreeComponent
{
public:
    CTreeComponent() = default;
    // Throws std::runtime_error for a negative mass or probability.
    CTreeComponent(double mass, double probability, double factor);
    // A combination leaf: mass 0, probability 0, factor 1, weight 0.
    CTreeComponent(IsotopeList isotopes, std::vector<uint64_t> counts);
    CTreeComponent(const CTreeComponent& other) = default;
    CTreeComponent& operator=(const CTreeComponent& other) = default;
    virtual ~CTreeComponent();

    // Replaces the three values (weight = probability x factor); a negative
    // mass or probability throws and changes nothing.
    void setValues(double mass, double probability, double factor);
    // Adds an element component to this element-level node without keeping
    // it as a child: masses add, weights multiply, counts add where both
    // nodes hold one. A null pointer does nothing; peak nodes throw.
    void joinWithElement(const std::shared_ptr<const CTreeComponent>& element);
    // The same update (counts only when this node has a count list) with the
    // element kept as the last child. A null pointer does nothing.
    void attachElement(const ComponentPtr& element);
    // A leaf's mass and probability from its counts, with table[c][i] the
    // abundance of isotope i to the power c (a power function when the table
    // is empty).
    void computeMassAndProbability(const std::vector<std::vector<double>>& powers);
    void divideWeight(double d) { m_dWeight = m_dWeight / d; }
    void setPeak(bool peak) { m_bPeak = peak; }

    double GetMass() const { return m_dMass; }
    double GetProbability() const { return m_dProbability; }
    double GetFactor() const { return m_dFactor; }
    double GetWeight() const { return m_dWeight; }
    bool IsPeak() const { return m_bPeak; }
    // A peak node whose first child is not a peak node.
    bool IsMolecule() const { return m_bPeak && !m_dqChildren.empty() && !m_dqChildren.front()->IsPeak(); }
    const ComponentList& GetChildren() const { return m_dqChildren; }
    const IsotopeList& GetIsotopes() const { return m_vIsotopes; }
    const std::vector<uint64_t>& GetCounts() const { return m_vCounts; }

    // Mass shift for the tree's charge step.
    void setMass(double mass) { m_dMass = mass; }
    void appendChild(const ComponentPtr& child) { m_dqChildren.push_back(child); }

private:
    // The children are only ever appended (a new merged node receives its
    // first child at once), so a vector serves: a double-ended queue would
    // allocate a block for every one of the many leaves and molecules.
    ComponentList m_dqChildren;
    IsotopeList m_vIsotopes;
    std::vector<uint64_t> m_vCounts;
    double m_dMass = 0.0;
    double m_dProbability = 1.0;
    double m_dFactor = 1.0;
    double m_dWeight = 1.0;
    bool m_bPeak = false;
};

// The node that stands for both: a merged node that stays flat (a merged
// element combination holds leaves, a merged peak holds molecules). Null
// when either is null.
ComponentPtr joinComponents(const ComponentPtr& existing, const ComponentPtr& incoming);
// Components closer than mass / R (of the incoming one) joined, in mass
// order; weight 0 or less dropped; the input order decides who opens a peak.
ComponentList mergeByResolution(const ComponentList& input, double resolution, bool peak);
// Appends a copy of every source component, then divides every destination
// weight by the largest source weight.
void normaliseCopies(const ComponentList& source, ComponentList& destination);
// Sorts both lists by descending peak weight and removes from both every
// entry from the first peak whose weight is not above the threshold.
void pruneByThreshold(ComponentList& peaks, ComponentList& molecules, double threshold);

} // namespace KORU::QOR::ISOCLUSTERTREE
