// The isotope cluster's combinations above the cut found directly: a walk
// over the elements' isotopomer lists in descending probability that leaves
// a branch as soon as even its best completion falls below the cut, and the
// nominal-mass sums of all combinations as the convolution of the elements'
// sums. The result is that of forming, sorting and pruning every
// combination.
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

namespace
{

// The largest summed distance of the elements' offsets from whole nominal
// masses for which a combination's nominal mass (its offset from the
// lightest combination, rounded) is the sum of its elements' rounded
// offsets.
constexpr double kMaxSummedDefect = 0.45;
// The most nominal masses one element may span here.
constexpr double kMaxElementSpan = 4096.0;

struct CWalk
{
    // Per element: (probability, index) in descending probability, and the
    // product of the best probabilities of this element and all after it.
    std::vector<std::vector<std::pair<double, size_t>>> byProbability;
    std::vector<double> bestRest;
    std::vector<const std::vector<double>*> probabilities;
    std::vector<const std::vector<double>*> masses;
    std::vector<uint64_t> strides;
    double cut = 0.0;
    double walkCut = 0.0;
    std::vector<double>* keptProbabilities = nullptr;
    std::vector<double>* keptMasses = nullptr;
    std::vector<uint64_t>* keptRows = nullptr;

    // From element j on, with the probability product and mass sum of the
    // elements before it: formed in element order, as the enumeration forms
    // them, so a kept combination has the enumeration's very values.
    void Walk(size_t j, double partial, double mass, uint64_t row)
    {
        const std::vector<double>& p = *probabilities[j];
        const std::vector<double>& m = *masses[j];
        const bool last = j + 1 == byProbability.size();
        for (const auto& entry : byProbability[j])
        {
            const size_t c = entry.second;
            const double product = partial * p[c];
            if (product * bestRest[j + 1] < walkCut)
            {
                break;
            }
            const double sum = mass + m[c];
            const uint64_t at = row + c * strides[j];
            if (!last)
            {
                Walk(j + 1, product, sum, at);
            }
            else if (!(product < cut))
            {
                keptProbabilities->push_back(product);
                keptMasses->push_back(sum);
                keptRows->push_back(at);
            }
        }
    }
};

} // namespace

bool CIsotopeCluster::CalculateAboveCut()
{
    const size_t keys = m_vIsotopomers.size();
    if (keys == 0 || GetCombinationCount() > kMaxCombinationCount || GetCombinationCount() < 1.0)
    {
        return false;
    }
    // Per element the rounded offsets from its lightest isotopomer; the
    // route needs the offsets' distances from whole masses to stay small in
    // sum, so that rounding the sum equals summing the rounded offsets.
    std::vector<std::vector<size_t>> offsets(keys);
    double summedDefect = 0.0;
    for (size_t j = 0; j < keys; ++j)
    {
        const std::vector<double>& masses = m_vIsotopomers[j]->GetMasses();
        const double lightest = *std::min_element(masses.begin(), masses.end());
        double defect = 0.0;
        for (const double m : masses)
        {
            const double offset = m - lightest;
            if (!(offset >= 0.0 && offset < kMaxElementSpan))
            {
                return false;
            }
            const double rounded = std::floor(offset + 0.5);
            defect = std::max(defect, std::fabs(offset - rounded));
            offsets[j].push_back(static_cast<size_t>(rounded));
        }
        summedDefect += defect;
    }
    if (!(summedDefect < kMaxSummedDefect))
    {
        return false;
    }
    // The summed probability of every nominal mass over all combinations.
    std::vector<double> total{1.0};
    for (size_t j = 0; j < keys; ++j)
    {
        const std::vector<double>& p = m_vIsotopomers[j]->GetProbabilities();
        const size_t span = *std::max_element(offsets[j].begin(), offsets[j].end()) + 1;
        std::vector<double> element(span, 0.0);
        for (size_t c = 0; c < p.size(); ++c)
        {
            element[offsets[j][c]] += p[c];
        }
        std::vector<double> next(total.size() + span - 1, 0.0);
        for (size_t a = 0; a < total.size(); ++a)
        {
            for (size_t b = 0; b < span; ++b)
            {
                next[a + b] += total[a] * element[b];
            }
        }
        total = std::move(next);
    }

    CWalk walk;
    walk.byProbability.resize(keys);
    walk.bestRest.assign(keys + 1, 1.0);
    m_vStrides.assign(keys, 1);
    for (size_t j = 0; j < keys; ++j)
    {
        if (j > 0)
        {
            m_vStrides[j] = m_vStrides[j - 1] * m_vIsotopomers[j - 1]->GetProbabilities().size();
        }
        const std::vector<double>& p = m_vIsotopomers[j]->GetProbabilities();
        walk.probabilities.push_back(&p);
        walk.masses.push_back(&m_vIsotopomers[j]->GetMasses());
        for (size_t c = 0; c < p.size(); ++c)
        {
            walk.byProbability[j].emplace_back(p[c], c);
        }
        std::sort(walk.byProbability[j].begin(), walk.byProbability[j].end(),
                  [](const auto& x, const auto& y) { return x.first > y.first; });
    }
    for (size_t j = keys; j-- > 0;)
    {
        walk.bestRest[j] = walk.bestRest[j + 1] * walk.byProbability[j].front().first;
    }
    walk.strides = m_vStrides;
    // The most probable combination, its probability formed in element
    // order as the enumeration forms it.
    double top = 1.0;
    for (size_t j = 0; j < keys; ++j)
    {
        top *= walk.byProbability[j].front().first;
    }
    walk.cut = top * m_dThreshold;
    // The walk's own bound keeps a margin below the cut for the rounding of
    // its products; the exact test is the enumeration's.
    walk.walkCut = walk.cut > 0.0 ? walk.cut * (1.0 - 1e-12) : walk.cut;
    std::vector<double> probabilities;
    std::vector<double> masses;
    std::vector<uint64_t> rows;
    walk.keptProbabilities = &probabilities;
    walk.keptMasses = &masses;
    walk.keptRows = &rows;
    walk.Walk(0, 1.0, 0.0, 0);

    // Most probable first, each scaled by its nominal mass's sum over all
    // combinations / the sum over the kept ones (summed in that order).
    std::vector<std::pair<double, size_t>> sortKeys(probabilities.size());
    for (size_t i = 0; i < sortKeys.size(); ++i)
    {
        sortKeys[i] = {probabilities[i], i};
    }
    std::sort(sortKeys.begin(), sortKeys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<size_t> order(sortKeys.size());
    for (size_t i = 0; i < sortKeys.size(); ++i)
    {
        order[i] = sortKeys[i].second;
    }
    double lightest = 0.0;
    for (size_t j = 0; j < keys; ++j)
    {
        const std::vector<double>& m = m_vIsotopomers[j]->GetMasses();
        lightest += *std::min_element(m.begin(), m.end());
    }
    const auto binOf = [&](double mass) {
        const double b = std::floor(mass - lightest + 0.5);
        return b < 0.0 ? size_t{0} : std::min(static_cast<size_t>(b), total.size() - 1);
    };
    std::vector<double> keptSums(total.size(), 0.0);
    m_vProbabilities.resize(order.size());
    m_vMasses.resize(order.size());
    m_vCombinationRows.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k)
    {
        m_vProbabilities[k] = probabilities[order[k]];
        m_vMasses[k] = masses[order[k]];
        m_vCombinationRows[k] = rows[order[k]];
        keptSums[binOf(m_vMasses[k])] += m_vProbabilities[k];
    }
    std::vector<double> factor(total.size(), 1.0);
    for (size_t b = 0; b < total.size(); ++b)
    {
        if (keptSums[b] > 0.0)
        {
            factor[b] = total[b] / keptSums[b];
        }
    }
    for (size_t k = 0; k < order.size(); ++k)
    {
        const size_t b = binOf(m_vMasses[k]);
        if (keptSums[b] > 0.0)
        {
            m_vProbabilities[k] *= factor[b];
        }
    }
    m_vRelativeProbabilities.clear();
    NormalizeCombinations();
    m_vPeakMasses = m_vMasses;
    m_vPeakProbabilities = m_vProbabilities;
    MergeWithinResolution(m_dResolution, m_vPeakMasses, m_vPeakProbabilities);
    // The combinations in ascending mass order, gathered in one pass.
    for (size_t i = 0; i < sortKeys.size(); ++i)
    {
        sortKeys[i] = {m_vMasses[i], i};
    }
    std::sort(sortKeys.begin(), sortKeys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < sortKeys.size(); ++i)
    {
        order[i] = sortKeys[i].second;
    }
    auto gather = [&order](auto& list) {
        auto sorted = list;
        for (size_t k = 0; k < order.size(); ++k)
        {
            sorted[k] = list[order[k]];
        }
        list = std::move(sorted);
    };
    gather(m_vProbabilities);
    gather(m_vMasses);
    gather(m_vCombinationRows);
    gather(m_vRelativeProbabilities);
    return true;
}

} // namespace KORU::QOR
