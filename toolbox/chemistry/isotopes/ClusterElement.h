// A cluster element: n atoms of one element with its k isotopes, as every
// isotopic combination with its exact mass and probability, merged where the
// masses lie closer than mass / resolution and pruned below a probability
// threshold. The isotope cluster tree builds every molecule from one
// component of each of its elements.
#pragma once

#include "toolbox/chemistry/isotopes/PascalTriangle.h"
#include "toolbox/chemistry/isotopes/TreeComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR::ISOCLUSTERTREE
{

class CClusterElement
{
public:
    CClusterElement(std::string symbol, uint64_t atomCount);
    CClusterElement(const CClusterElement& other) = default;
    CClusterElement& operator=(const CClusterElement& other) = default;
    virtual ~CClusterElement();

    void AddIsotope(int32_t nominalMass, double mass, double abundance, const std::string& symbol);
    // C(n + k - 1, n), the number of isotopic combinations.
    double CombinationCount() const;
    // The stored threshold lies within 2.220446049250313e-16 of this one.
    bool IsComputedFor(double threshold) const;
    // Expands, weighs, merges and prunes the combinations (at
    // min(threshold, 0.0001)). Throws std::runtime_error for a resolution
    // not above 0 and std::length_error for more combinations than can be
    // listed (kMaxCombinationRows).
    void Compute(double threshold, double resolution);
    // Throws std::runtime_error for an index out of range.
    ComponentPtr componentAt(uint64_t index) const;

    uint64_t GetComponentCount() const { return m_vComponents.size(); }
    uint64_t GetAtomCount() const { return m_nAtomCount; }
    const std::string& GetSymbol() const { return m_strSymbol; }
    double GetThreshold() const { return m_dThreshold; }
    double GetResolution() const { return m_dResolution; }
    bool IsComputed() const { return m_bComputed; }
    const IsotopeList& GetIsotopes() const { return m_vIsotopes; }
    const ComponentList& GetComponents() const { return m_vComponents; }

    void ExpandCombinations();
    void ComputeProbabilities();
    void PruneComponents(double threshold);

private:
    bool m_bComputed = false;
    std::string m_strSymbol;
    uint64_t m_nAtomCount = 0;
    double m_dThreshold = -1.0;
    double m_dResolution = -1.0;
    IsotopeList m_vIsotopes;
    ComponentList m_vComponents;
    std::shared_ptr<const CPascalTriangle> m_pPascalTriangle;
};

// "Resolution can not be <= 0.0, but is " and the resolution with 17
// significant digits, the text both fine-structure classes refuse it with.
std::string ResolutionErrorText(double resolution);

} // namespace KORU::QOR::ISOCLUSTERTREE
