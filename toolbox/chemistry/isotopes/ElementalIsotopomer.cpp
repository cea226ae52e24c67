/*
 * Computes the peaks of one element as two parallel lists, probabilities and masses. Calculate
 * first makes one peak for each enumeration row, then merges close peaks, sorts by probability and
 * cuts off the weak end. After that step a peak's index no longer names an enumeration row, while
 * GetCoefficient and GetLabel still count in rows. MergeWithinResolution is a free function that
 * works on any pair of such lists.
 */
#include "toolbox/chemistry/isotopes/ElementalIsotopomer.h"

#include "toolbox/chemistry/isotopes/ClusterElement.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <stdexcept>

namespace KORU::QOR
{

// m_Combinations takes its isotope count from the member, since the parameter has been moved from
// by then. This relies on m_vNominalMasses being declared before m_Combinations.
CElementalIsotopomer::CElementalIsotopomer(std::string symbol, uint64_t atoms, std::vector<uint64_t> nominalMasses,
                                           std::vector<double> isotopeMasses, std::vector<double> abundances,
                                           double resolution)
    : m_strSymbol(std::move(symbol)), m_nAtoms(atoms), m_vNominalMasses(std::move(nominalMasses)),
      m_vIsotopeMasses(std::move(isotopeMasses)), m_vAbundances(std::move(abundances)),
      m_Combinations(m_vNominalMasses.size(), atoms), m_dResolution(resolution)
{
}

CElementalIsotopomer::~CElementalIsotopomer() = default;

// Both lists are rebuilt from the enumeration on each call, so a later call with a lower threshold
// brings back peaks that an earlier one cut.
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
    // Three isotopes admit at most 3160 atoms (4997541 rows), so the table stays short. Two
    // isotopes admit millions of atoms and one isotope any number, so these cases leave the table
    // empty and use std::pow.
    std::vector<std::vector<double>> powers;
    if (k >= 3 && !rows.empty())
    {
        // Rows exist only for counts the row bound admits, so n stays small
        // enough for a table here.
        powers = AbundancePowers(m_vAbundances, m_nAtoms);
    }
    for (size_t r = 0; r < rows.size(); ++r)
    {
        // For two atoms with abundances 0.9 and 0.1, row (1, 1) has coefficient 2 and probability
        // 2 * 0.9 * 0.1 = 0.18.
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
    // Without isotopomers the resolution is not checked, so an invalid one does not throw here.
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
    // The merge returns the peaks by ascending mass, but the cut below needs the largest
    // probability in front. One index order is applied to both lists to keep each probability with
    // its mass.
    SortIndicesDescending(order, m_vProbabilities.begin(), m_vProbabilities.end());
    SortSameOrder(order, m_vProbabilities.begin(), m_vProbabilities.end());
    SortSameOrder(order, m_vMasses.begin(), m_vMasses.end());
    if (m_vProbabilities.empty())
    {
        return;
    }
    // The threshold is relative to the largest merged peak: 0.01 with a largest probability of 0.8
    // cuts at 0.008. A peak exactly at the cut is kept.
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

// A count of 1 is left out, so 99 and 1 atoms of carbon 12 and 13 read ^12C99^13C. A row of zeros
// gives an empty text.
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
        text.append(1, '^').append(std::to_string(m_vNominalMasses[j])).append(m_strSymbol);
        if (row[j] != 1)
        {
            text += std::to_string(row[j]);
        }
    }
    return text;
}

// Each peak is compared with the merged peaks so far, whose masses shift as they absorb others, so
// the result can depend on the input order.
void MergeWithinResolution(double resolution, std::vector<double>& masses, std::vector<double>& intensities)
{
    if (masses.empty() || masses.size() != intensities.size())
    {
        masses.clear();
        intensities.clear();
        return;
    }
    // The merged peaks in ascending mass order (a peak of equal mass is
    // inserted before the earlier ones); a merged peak keeps its place.
    std::vector<std::pair<double, double>> byMass;
    // This is only a starting capacity; the list grows beyond 1024 when needed.
    byMass.reserve(std::min<size_t>(masses.size(), 1024));
    const auto below = [](const std::pair<double, double>& e, double v) { return e.first < v; };
    for (size_t i = 0; i < masses.size(); ++i)
    {
        const double m = masses[i];
        const double p = intensities[i];
        // At mass 1000 a resolution of 10000 gives a window of 0.1, while a resolution of 1000
        // would give 1 and is capped at 0.25.
        const double w = std::min(m / resolution, 0.25);
        // Candidates lie within R of m (R read as a mass); only those closer
        // than w can qualify, so the scan covers the narrower of the two.
        const double reach = std::min(resolution, w);
        auto candidate = byMass.end();
        double bestDistance = w;
        for (auto it = std::lower_bound(byMass.begin(), byMass.end(), m - reach, below);
             it != byMass.end() && it->first <= m + reach; ++it)
        {
            const double distance = std::fabs(it->first - m);
            // The strict comparison starts from w, so peaks exactly w apart stay separate, and of
            // two equally near peaks the one of lower mass wins.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                candidate = it;
            }
        }
        if (candidate != byMass.end())
        {
            // The old intensity is needed for both updates. A peak of 0.3 at 100.0 that takes in
            // 0.1 at 100.1 moves to 100.025 with intensity 0.4.
            const double pj = candidate->second;
            // The merged mass lies between the two, with no entry between
            // them, so the peak keeps its place.
            candidate->first = (pj * candidate->first + p * m) / (pj + p);
            candidate->second = pj + p;
        }
        else
        {
            // Inserting at the lower bound keeps the list ascending, which the binary searches for
            // later peaks rely on.
            byMass.emplace(std::lower_bound(byMass.begin(), byMass.end(), m, below), m, p);
        }
    }
    // There are never more merged peaks than input peaks, so both lists shrink or keep their
    // length.
    masses.resize(byMass.size());
    intensities.resize(byMass.size());
    for (size_t i = 0; i < byMass.size(); ++i)
    {
        masses[i] = byMass[i].first;
        intensities[i] = byMass[i].second;
    }
}

} // namespace KORU::QOR
