// Method 7: the isotopologues one by one, built atom by atom. Equal masses
// (within 1e-6 u) merge, improbable branches are dropped, and the masses are
// bounded by the heaviest cluster that method 1 finds.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace KORU::QOR
{

namespace
{

constexpr double kMergeTolerance = 1e-6;
constexpr double kExtensionFloor = 1e-12;
constexpr double kAdmissionFloor = 1e-9;
constexpr double kElementFloor = 1e-6;

// The list being built: entries in insertion order, with an index by mass
// that finds the first entry (in list order) within the merge tolerance
// without walking the list.
class CIsotopologueList
{
public:
    void Clear()
    {
        masses.clear();
        probabilities.clear();
        m_ByMass.clear();
    }

    // Adds p to the first entry within the tolerance of m, or appends
    // (m, p) when m < bound and p > the admission floor.
    void Add(double m, double p, double bound)
    {
        size_t first = masses.size();
        for (auto it = m_ByMass.lower_bound(m - kMergeTolerance); it != m_ByMass.end() && it->first <= m + kMergeTolerance;
             ++it)
        {
            if (std::fabs(it->first - m) < kMergeTolerance)
            {
                first = std::min(first, it->second);
            }
        }
        if (first < masses.size())
        {
            probabilities[first] += p;
            return;
        }
        if (m < bound && p > kAdmissionFloor)
        {
            m_ByMass.emplace(m, masses.size());
            masses.push_back(m);
            probabilities.push_back(p);
        }
    }

    std::vector<double> masses;
    std::vector<double> probabilities;

private:
    std::multimap<double, size_t> m_ByMass;
};

} // namespace

void CIsoDist::CalcPeaksFineStructure(double threshold)
{
    m_method = 0;
    const double t = std::max(threshold, 0.001);
    CalcPeaksCore(t);
    m_method = 0;
    if (m_masses.empty())
    {
        m_method = 7;
        return;
    }
    // Method 1 reports m/z values when charged; back to a mass scale.
    const double absZ = std::fabs(static_cast<double>(m_charge));
    const double bound = (m_charge != 0 ? m_masses.back() * absZ : m_masses.back()) + 0.5;

    CIsotopologueList current;
    CIsotopologueList building;
    current.masses.push_back(0.0);
    current.probabilities.push_back(1.0);
    for (const auto& [atom, count] : *m_composition)
    {
        if (!(count > 0.5))
        {
            continue;
        }
        // Saturating: a count of 1e20 or infinity stays a (huge) number of
        // atoms instead of an undefined conversion; the loop ends as soon as
        // the list is empty, which a huge count reaches long before.
        const uint64_t atoms = TruncateToUInt64(count);
        for (uint64_t a = 0; a < atoms && !current.masses.empty(); ++a)
        {
            building.Clear();
            for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
            {
                const double abundance = atom->GetIsotopeAbundance(i);
                if (abundance == 0.0)
                {
                    continue;
                }
                const double isotopeMass = atom->GetIsotopeMass(i);
                for (size_t e = 0; e < current.masses.size(); ++e)
                {
                    const double p = current.probabilities[e];
                    if (p >= kExtensionFloor)
                    {
                        building.Add(current.masses[e] + isotopeMass, p * abundance, bound);
                    }
                }
            }
            std::swap(current, building);
        }
        for (double& p : current.probabilities)
        {
            if (p < kElementFloor)
            {
                p = 0.0;
            }
        }
    }

    std::vector<uint32_t> order(current.masses.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = static_cast<uint32_t>(i);
    }
    CIndexSorter().SortIndexByValue(order, current.masses, static_cast<uint32_t>(order.size()), 0, true);
    const double floor = t * t;
    std::vector<double> masses;
    std::vector<double> intensities;
    for (const uint32_t i : order)
    {
        if (current.probabilities[i] > floor)
        {
            masses.push_back(current.masses[i]);
            intensities.push_back(current.probabilities[i]);
        }
    }
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 7);
}

} // namespace KORU::QOR
