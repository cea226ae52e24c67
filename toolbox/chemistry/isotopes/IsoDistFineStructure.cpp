// Method 7: the isotopologues above the squared threshold, enumerated
// directly. Per element, the subconfigurations (how many atoms of each
// isotope) whose multinomial probability reaches the floor are found by a
// walk from the most probable one over single-atom moves (the set above a
// floor is connected for a multinomial); the elements are then joined by a
// threshold walk that only extends a partial product that can still reach
// the floor. Isotopologues within 1e-6 u of each other merge.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace KORU::QOR
{

namespace
{

constexpr double kMergeTolerance = 1e-6;

// The subconfigurations of one element at or above a floor: mass and
// probability, most probable first.
struct CSubconfigurations
{
    std::vector<double> masses;
    std::vector<double> probabilities;
};

CSubconfigurations ElementSubconfigurations(const CAtoms& atom, uint64_t atoms, double logFloor)
{
    std::vector<double> isotopeMasses;
    std::vector<double> logAbundances;
    std::vector<double> abundances;
    for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex(); ++i)
    {
        const double abundance = atom.GetIsotopeAbundance(i);
        if (abundance > 0.0)
        {
            isotopeMasses.push_back(atom.GetIsotopeMass(i));
            abundances.push_back(abundance);
            logAbundances.push_back(std::log(abundance));
        }
    }
    CSubconfigurations out;
    const size_t k = abundances.size();
    if (k == 0)
    {
        return out;
    }
    const auto n = static_cast<double>(atoms);
    const double logFactorialN = std::lgamma(n + 1.0);
    const auto logProbability = [&](const std::vector<double>& c) {
        double value = logFactorialN;
        for (size_t i = 0; i < k; ++i)
        {
            value += c[i] * logAbundances[i] - std::lgamma(c[i] + 1.0);
        }
        return value;
    };
    // The mode: the expected counts rounded down, the rest of the atoms to
    // the most abundant isotope, then single-atom moves while one gains.
    std::vector<double> mode(k);
    double placed = 0.0;
    for (size_t i = 0; i < k; ++i)
    {
        mode[i] = std::floor(n * abundances[i]);
        placed += mode[i];
    }
    const size_t top = static_cast<size_t>(std::max_element(abundances.begin(), abundances.end()) - abundances.begin());
    mode[top] += n - placed;
    double logMode = logProbability(mode);
    for (bool moved = true; moved;)
    {
        moved = false;
        for (size_t i = 0; i < k; ++i)
        {
            for (size_t j = 0; j < k; ++j)
            {
                if (i == j || mode[i] < 1.0)
                {
                    continue;
                }
                const double gain = std::log(mode[i]) - std::log(mode[j] + 1.0) + logAbundances[j] - logAbundances[i];
                if (gain > 1e-12)
                {
                    mode[i] -= 1.0;
                    mode[j] += 1.0;
                    logMode = logProbability(mode);
                    moved = true;
                }
            }
        }
    }
    if (logMode < logFloor)
    {
        return out;
    }
    // The walk over single-atom moves; each configuration is visited once.
    std::map<std::vector<double>, double> visited;
    std::vector<std::vector<double>> pending{mode};
    visited.emplace(mode, logMode);
    std::vector<std::pair<double, double>> found;
    while (!pending.empty())
    {
        const std::vector<double> c = std::move(pending.back());
        pending.pop_back();
        const double logP = visited[c];
        double mass = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            mass += c[i] * isotopeMasses[i];
        }
        found.emplace_back(std::exp(logP), mass);
        for (size_t i = 0; i < k; ++i)
        {
            if (c[i] < 1.0)
            {
                continue;
            }
            for (size_t j = 0; j < k; ++j)
            {
                if (i == j)
                {
                    continue;
                }
                // One atom from isotope i to isotope j changes the log
                // probability by ln(c_i / (c_j + 1)) + ln(a_j / a_i).
                const double logNext = logP + std::log(c[i] / (c[j] + 1.0)) + logAbundances[j] - logAbundances[i];
                if (logNext < logFloor - 1e-9)
                {
                    continue;
                }
                std::vector<double> next = c;
                next[i] -= 1.0;
                next[j] += 1.0;
                if (visited.count(next) != 0)
                {
                    continue;
                }
                if (logNext >= logFloor)
                {
                    visited.emplace(next, logNext);
                    pending.push_back(std::move(next));
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [p, m] : found)
    {
        out.probabilities.push_back(p);
        out.masses.push_back(m);
    }
    return out;
}

// Every product of one subconfiguration per element at or above the floor.
void JoinElements(const std::vector<CSubconfigurations>& elements, const std::vector<double>& bestOfRest, size_t e,
                  double mass, double probability, double floor, std::vector<std::pair<double, double>>& out)
{
    if (e == elements.size())
    {
        out.emplace_back(mass, probability);
        return;
    }
    const CSubconfigurations& element = elements[e];
    for (size_t i = 0; i < element.probabilities.size(); ++i)
    {
        const double p = probability * element.probabilities[i];
        // Most probable first: once the best completion misses the floor,
        // every later subconfiguration does too.
        if (p * bestOfRest[e + 1] < floor)
        {
            break;
        }
        JoinElements(elements, bestOfRest, e + 1, mass + element.masses[i], p, floor, out);
    }
}

// Sorts (mass, probability) pairs as std::sort would, in close to linear
// time: the masses are scattered into about four buckets per entry by a
// counting pass, and each (small) bucket is then sorted on its own. The
// buckets are ordered by mass, so the result is the fully sorted list.
void SortByMass(std::vector<std::pair<double, double>>& entries)
{
    const size_t n = entries.size();
    if (n < 64)
    {
        std::sort(entries.begin(), entries.end());
        return;
    }
    double low = entries[0].first;
    double high = low;
    for (const auto& e : entries)
    {
        low = std::min(low, e.first);
        high = std::max(high, e.first);
    }
    const size_t buckets = 4 * n;
    const double scale = high > low ? static_cast<double>(buckets - 1) / (high - low) : 0.0;
    const auto bucketOf = [&](double m) {
        return std::min(buckets - 1, static_cast<size_t>((m - low) * scale));
    };
    std::vector<uint32_t> start(buckets + 1, 0);
    for (const auto& e : entries)
    {
        ++start[bucketOf(e.first) + 1];
    }
    for (size_t b = 0; b < buckets; ++b)
    {
        start[b + 1] += start[b];
    }
    std::vector<std::pair<double, double>> sorted(n);
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const auto& e : entries)
    {
        sorted[next[bucketOf(e.first)]++] = e;
    }
    for (size_t b = 0; b < buckets; ++b)
    {
        if (start[b + 1] - start[b] > 1)
        {
            std::sort(sorted.begin() + start[b], sorted.begin() + start[b + 1]);
        }
    }
    entries.swap(sorted);
}

} // namespace

void CIsoDist::CalcPeaksFineStructure(double threshold)
{
    m_method = 0;
    const double t = std::max(threshold, 0.001);
    // Method 1 first: it checks the composition (and refuses one beyond the
    // transform's bounds) and tells whether there is a pattern at all.
    CalcPeaksCore(t);
    m_method = 0;
    if (m_masses.empty())
    {
        m_method = 7;
        return;
    }
    const double floor = t * t;
    const double logFloor = std::log(floor);
    // Whole atoms only (1.9 is one atom, 0.4 none). Saturating: a count of
    // 1e20 or infinity stays a (huge) number of atoms instead of an
    // undefined conversion. The smallest counts go first, so that an element
    // none of whose subconfigurations reaches the floor ends the work before
    // the large counts are walked.
    std::vector<std::pair<uint64_t, const CAtoms*>> counts;
    for (const auto& [atom, count] : *m_composition)
    {
        if (count > 0.5)
        {
            counts.emplace_back(TruncateToUInt64(count), atom.get());
        }
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CSubconfigurations> elements;
    for (const auto& [atoms, atom] : counts)
    {
        elements.push_back(ElementSubconfigurations(*atom, atoms, logFloor));
        if (elements.back().probabilities.empty())
        {
            // No subconfiguration of this element reaches the floor, so no
            // isotopologue does.
            StorePeaks({}, {}, 7);
            return;
        }
    }
    std::vector<double> bestOfRest(elements.size() + 1, 1.0);
    for (size_t e = elements.size(); e-- > 0;)
    {
        bestOfRest[e] = bestOfRest[e + 1] * elements[e].probabilities.front();
    }
    std::vector<std::pair<double, double>> isotopologues;
    JoinElements(elements, bestOfRest, 0, 0.0, 1.0, floor, isotopologues);
    SortByMass(isotopologues);
    std::vector<double> masses;
    std::vector<double> intensities;
    for (size_t i = 0; i < isotopologues.size();)
    {
        // A group: the isotopologues within the tolerance of its lightest.
        const double groupMass = isotopologues[i].first;
        double sum = 0.0;
        for (; i < isotopologues.size() && isotopologues[i].first - groupMass < kMergeTolerance; ++i)
        {
            sum += isotopologues[i].second;
        }
        if (sum > floor)
        {
            masses.push_back(groupMass);
            intensities.push_back(sum);
        }
    }
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 7);
}

} // namespace KORU::QOR
