// The isotopomers of one element occurring n times in a molecule: every
// distribution of the n atoms over the element's isotopes as one peak with
// a probability and a mass, merged within the resolution, ordered by
// decreasing probability and pruned below a relative threshold.
#pragma once

#include "toolbox/chemistry/isotopes/Combinations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CElementalIsotopomer
{
public:
    CElementalIsotopomer() = default;
    CElementalIsotopomer(std::string symbol, uint64_t atoms, std::vector<uint64_t> nominalMasses,
                         std::vector<double> isotopeMasses, std::vector<double> abundances, double resolution);
    CElementalIsotopomer(const CElementalIsotopomer& other) = default;
    CElementalIsotopomer& operator=(const CElementalIsotopomer& other) = default;
    virtual ~CElementalIsotopomer();

    void Calculate(double threshold);
    void CalculateIsotopomers();
    // Throws std::runtime_error for a resolution not above 0 when there is
    // an isotopomer.
    void MergeAndPrune(double threshold);

    // The coefficient and the label ("^12C98^13C2") of enumeration row i;
    // std::out_of_range for a row that does not exist.
    double GetCoefficient(size_t i) const;
    std::string GetLabel(size_t i) const;

    const std::vector<double>& GetProbabilities() const { return m_vProbabilities; }
    const std::vector<double>& GetMasses() const { return m_vMasses; }
    const CCombinations& GetCombinations() const { return m_Combinations; }
    const std::string& GetSymbol() const { return m_strSymbol; }
    double GetResolution() const { return m_dResolution; }

private:
    std::string m_strSymbol;
    uint64_t m_nAtoms = 0;
    std::vector<uint64_t> m_vNominalMasses;
    std::vector<double> m_vIsotopeMasses;
    std::vector<double> m_vAbundances;
    CCombinations m_Combinations;
    std::vector<double> m_vProbabilities;
    std::vector<double> m_vMasses;
    double m_dResolution = 0.0;
};

// Merges peaks closer than min(m / R, 0.25) of the incoming one into the
// nearest (first in mass order on ties), in input order; the result is in
// ascending mass order and replaces both lists (both empty when they differ
// in length).
void MergeWithinResolution(double resolution, std::vector<double>& masses, std::vector<double>& intensities);

} // namespace KORU::QOR
