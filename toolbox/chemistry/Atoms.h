// Elements as values: CAtomsCore (symbol and atomic number) and CAtoms (the
// isotopes with exact masses, abundances and nominal masses, and the
// statistics derived from them).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CPerioTab;
struct ElementDefinitionRecord;

class CAtomsCore
{
public:
    CAtomsCore() = default;
    CAtomsCore(std::string symbol, uint64_t atomicNumber) : m_Symbol(std::move(symbol)), m_nAtomicNumber(atomicNumber)
    {
    }
    CAtomsCore(const CAtomsCore&) = default;
    CAtomsCore& operator=(const CAtomsCore&) = default;
    virtual ~CAtomsCore();

    std::string GetSymbol() const { return m_Symbol; }
    const std::string& Symbol() const { return m_Symbol; }
    uint64_t GetAtomicNumber() const { return m_nAtomicNumber; }

    // Same atomic number, and the same symbol or at least one symbol empty:
    // an empty symbol stands for "any isotope form of the element".
    bool operator==(const CAtomsCore& other) const
    {
        return m_nAtomicNumber == other.m_nAtomicNumber &&
               (m_Symbol == other.m_Symbol || m_Symbol.empty() || other.m_Symbol.empty());
    }

protected:
    std::string m_Symbol;
    uint64_t m_nAtomicNumber = 0;
};

// The element equality under the name the isotope code uses.
inline bool IsSameElement(const CAtomsCore& a, const CAtomsCore& b)
{
    return a == b;
}

class CAtoms : public CAtomsCore
{
public:
    static constexpr uint64_t kInitialCapacity = 10;

    CAtoms();
    explicit CAtoms(const std::string& symbol, uint64_t atomicNumber = 0);
    CAtoms(const CAtoms&) = default;
    CAtoms& operator=(const CAtoms&) = default;
    ~CAtoms() override;

    // Isotopes: 0 for an index at or above the array length (the slots
    // from the count up to the capacity hold 0 as well).
    double GetIsotopeMass(uint64_t i) const;
    double GetIsotopeAbundance(uint64_t i) const;
    int32_t GetIsotopeNominalMass(uint64_t i) const;
    double GetMassByNominalMass(int32_t nominalMass) const;
    double GetAbundanceByNominalMass(int32_t nominalMass) const;
    bool HasNominalMass(int32_t nominalMass) const;

    // Mass of the last positive isotope minus that of the lightest positive
    // one; 0.0 when both indices are 0.
    double GetMassRange() const;
    double GetIsotopeMassSpan() const { return GetMassRange(); }

    // Offsets of the isotope masses from the average mass, divided by the
    // charge (0 counts as 1), folded onto the cyclic grid [0, period).
    // Throws std::invalid_argument for a period of 0 or less.
    void GetRelativeIsotopeMasses(int32_t charge, int32_t period, std::vector<double>& out) const;
    void GetFoldedMassOffsets(int32_t divisor, int32_t length, std::vector<double>& out) const
    {
        GetRelativeIsotopeMasses(divisor, length, out);
    }

    // An isotope of an already present nominal mass replaces the old one in
    // place; the valency is always that of the last call.
    void AddIsotope(double exactMass, double abundance, int32_t valency);
    void NormalizeAbundances();
    void ReduceToIsotope(uint32_t i);
    void ClearIsotopes();
    void SetCapacity(uint64_t n);
    void ClearIsotopeArrays(uint64_t n);
    void UpdateStatistics();
    void UpdateSymbolFlags();

    // Fills an atom without isotopes as the weighted mixture of the
    // components' isotopes; returns 1 or a failure status (607 to 615, see
    // UserAtoms.cpp). Throws std::runtime_error when an explicit isotope list
    // sums below 1.
    int32_t SetUserDefinedAtom(const std::vector<ElementDefinitionRecord>& components,
                               const std::shared_ptr<CPerioTab>& table);

    // The atom block of the periodic-table text format.
    void WriteText(std::ostream& out) const;

    int32_t GetValency() const { return m_nValency; }
    uint64_t GetIsotopeCount() const { return m_nIsotopeCount; }
    uint64_t GetCapacity() const { return m_nCapacity; }
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    bool IsUserDefined() const { return m_bUserDefined; }
    void SetUserDefined(bool value) { m_bUserDefined = value; }
    bool IsIsotopeSpecific() const { return m_bIsotopeSpecific; }
    bool IsLabelled() const { return m_bLabelled; }
    bool IsMixture() const { return m_bMixture; }
    void SetMixture(bool value) { m_bMixture = value; }

    double GetLightestMass() const { return m_dLightestMass; }
    double GetAverageMass() const { return m_dAverageMass; }
    double GetAverageNominalMass() const { return m_dAverageNominalMass; }
    double GetMostAbundantMass() const { return m_dMostAbundantMass; }
    uint64_t GetLightestIndex() const { return m_nLightestIndex; }
    uint64_t GetLastPositiveIndex() const { return m_nLastPositiveIndex; }
    double GetMassVariance() const { return m_dMassVariance; }
    double GetNominalMassVariance() const { return m_dNominalMassVariance; }

    const std::vector<double>& GetAbundances() const { return m_vAbundances; }
    const std::vector<double>& GetExactMasses() const { return m_vExactMasses; }
    const std::vector<int32_t>& GetNominalMasses() const { return m_vNominalMasses; }

    // The nominal mass of an exact mass: mass + 0.5 truncated toward zero,
    // saturating at the ends of the 32-bit range (NaN gives 0).
    static int32_t NominalMassOf(double exactMass);

private:
    // Index of the first isotope of that nominal mass; the count when none.
    uint64_t FindNominalMass(int32_t nominalMass) const;

    bool m_bUserDefined = false;
    bool m_bIsotopeSpecific = false;
    bool m_bLabelled = false;
    bool m_bMixture = false;
    std::string m_Name;
    double m_dLightestMass = 0.0;
    double m_dAverageMass = 0.0;
    double m_dAverageNominalMass = 0.0;
    double m_dMostAbundantMass = 0.0;
    int32_t m_nValency = 0;
    std::vector<double> m_vAbundances;
    std::vector<double> m_vExactMasses;
    std::vector<int32_t> m_vNominalMasses;
    uint64_t m_nIsotopeCount = 0;
    uint64_t m_nLightestIndex = 0;
    uint64_t m_nLastPositiveIndex = 0;
    uint64_t m_nCapacity = kInitialCapacity;
    double m_dMassVariance = 0.0;
    double m_dNominalMassVariance = 0.0;
};

} // namespace KORU::QOR
