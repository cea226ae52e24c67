#include "toolbox/chemistry/isotopes/ElementalIsotopomer.h"

#include "toolbox/chemistry/isotopes/ClusterElement.h"
#include "toolbox/chemistry/isotopes/MassMerge.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace KORU::QOR
{

CElementalIsotopomer::CElementalIsotopomer(std::string symbol, uint64_t atoms, std::vector<uint64_t> nominalMasses,
                                           std::vector<double> isotopeMasses, std::vector<double> abundances,
                                           double resolution)
    : m_strSymbol(std::move(symbol)), m_nAtoms(atoms), m_vNominalMasses(std::move(nominalMasses)),
      m_vIsotopeMasses(std::move(isotopeMasses)), m_vAbundances(std::move(abundances)),
      m_Combinations(m_vNominalMasses.size(), atoms), m_dResolution(resolution)
{
}

CElementalIsotopomer::~CElementalIsotopomer() = default;

void CElementalIsotopomer::Calculate(double threshold)
{
    CalculateIsotopomers();
    MergeAndPrune(threshold);
}

void CElementalIsotopomer::CalculateIsotopomers()
{
    m_Combinations.Enumerate();
    const auto& rows = m_Combinations.m_vCombinations;
    const size_t k = m_vNominalMasses.size();
    if (m_vIsotopeMasses.size() < k || m_vAbundances.size() < k)
    {
        throw std::invalid_argument("CElementalIsotopomer: fewer isotope masses or abundances than nominal masses");
    }
    m_vProbabilities.assign(rows.size(), 0.0);
    m_vMasses.assign(rows.size(), 0.0);
    std::vector<std::vector<double>> powers;
    if (k >= 3 && !rows.empty())
    {
        // Rows exist only for counts the row bound admits, so n stays small
        // enough for a table here.
        powers = AbundancePowers(m_vAbundances, m_nAtoms);
    }
    for (size_t r = 0; r < rows.size(); ++r)
    {
        double p = m_Combinations.m_vCoefficients[r];
        double m = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            const uint64_t c = rows[r][i];
            p *= powers.empty() ? std::pow(m_vAbundances[i], static_cast<double>(c)) : powers[c][i];
            m += static_cast<double>(c) * m_vIsotopeMasses[i];
        }
        m_vProbabilities[r] = p;
        m_vMasses[r] = m;
    }
}

void CElementalIsotopomer::MergeAndPrune(double threshold)
{
    if (m_vProbabilities.empty())
    {
        return;
    }
    if (!(m_dResolution > 0.0))
    {
        throw std::runtime_error(ISOCLUSTERTREE::ResolutionErrorText(m_dResolution));
    }
    MergeWithinResolution(m_dResolution, m_vMasses, m_vProbabilities);
    std::vector<size_t> order;
    SortIndicesDescending(order, m_vProbabilities.begin(), m_vProbabilities.end());
    SortSameOrder(order, m_vProbabilities.begin(), m_vProbabilities.end());
    SortSameOrder(order, m_vMasses.begin(), m_vMasses.end());
    if (m_vProbabilities.empty())
    {
        return;
    }
    const double cut = threshold * m_vProbabilities.front();
    const auto keep = static_cast<size_t>(
        std::partition_point(m_vProbabilities.begin(), m_vProbabilities.end(), [cut](double p) { return !(p < cut); }) -
        m_vProbabilities.begin());
    m_vProbabilities.resize(keep);
    m_vMasses.resize(keep);
}

double CElementalIsotopomer::GetCoefficient(size_t i) const
{
    return m_Combinations.m_vCoefficients.at(i);
}

std::string CElementalIsotopomer::GetLabel(size_t i) const
{
    const std::vector<uint64_t>& row = m_Combinations.m_vCombinations.at(i);
    std::string text;
    for (size_t j = 0; j < row.size() && j < m_vNominalMasses.size(); ++j)
    {
        if (row[j] == 0)
        {
            continue;
        }
        text += "^" + std::to_string(m_vNominalMasses[j]) + m_strSymbol;
        if (row[j] != 1)
        {
            text += std::to_string(row[j]);
        }
    }
    return text;
}

void MergeWithinResolution(double resolution, std::vector<double>& masses, std::vector<double>& intensities)
{
    if (masses.empty() || masses.size() != intensities.size())
    {
        masses.clear();
        intensities.clear();
        return;
    }
    std::multimap<double, double> byMass;
    for (size_t i = 0; i < masses.size(); ++i)
    {
        const double m = masses[i];
        const double p = intensities[i];
        const double w = std::min(m / resolution, 0.25);
        // Candidates lie within R of m (R read as a mass); only those closer
        // than w can qualify, so the scan covers the narrower of the two.
        const double reach = std::min(resolution, w);
        auto candidate = NearestWithin(byMass, m - reach, m + reach, m, w);
        if (candidate != byMass.end())
        {
            const double pj = candidate->second;
            const double merged = (pj * candidate->first + p * m) / (pj + p);
            // The merged mass lies between the two, with no entry between
            // them, so the peak keeps its place.
            auto next = byMass.erase(candidate);
            byMass.emplace_hint(next, merged, pj + p);
        }
        else
        {
            byMass.emplace_hint(byMass.lower_bound(m), m, p);
        }
    }
    masses.clear();
    intensities.clear();
    masses.reserve(byMass.size());
    intensities.reserve(byMass.size());
    for (const auto& [m, p] : byMass)
    {
        masses.push_back(m);
        intensities.push_back(p);
    }
}

} // namespace KORU::QOR
