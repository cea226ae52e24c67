// The isotope cluster's combinations above the cut found directly: a walk
// over the elements' isotopomer lists in descending probability that leaves
// a branch as soon as even its best completion falls below the cut, and the
// nominal-mass sums of all combinations as the convolution of the elements'
// sums. The result is that of forming, sorting and pruning every
// combination.
//
// The kept combinations are grouped by nominal mass in one counting pass and
// ordered by mass within each group. Where the groups are narrower than the
// resolution window and farther apart than it, the merge by resolution
// yields exactly one peak per group (whatever the order of the merge), so
// the peaks are summed per group instead; otherwise the combinations are
// merged in descending probability as the steps give them. The working
// lists are kept per thread and reused from one calculation to the next.
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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
// The relative rounding allowed for a merged mass beyond its group's range
// when the groups are checked against the resolution window.
constexpr double kMergeMargin = 1e-9;

// One element's isotopomers in descending probability, with their places
// in the element's list and their rounded offsets from its lightest one.
struct CWalkElement
{
    std::vector<double> probabilities;
    std::vector<double> masses;
    std::vector<size_t> indices;
    std::vector<size_t> offsets;
    uint64_t stride = 1;
    // The product of the best probabilities of this element and all after it.
    double bestRest = 1.0;
};

// A kept combination as the walk finds it: probability, mass, row number
// and nominal mass (the sum of its elements' rounded offsets).
struct CKept
{
    double probability;
    double mass;
    uint64_t row;
    size_t bin;
};

struct CWalkScratch
{
    std::vector<CWalkElement> elements;
    std::vector<CKept> kept;
    std::vector<size_t> order;
    std::vector<size_t> groupStart;
    std::vector<double> total;
    std::vector<double> next;
    std::vector<double> element;
    std::vector<double> scale;
    std::vector<double> groupTop;
    std::vector<std::pair<double, size_t>> byProbability;
};

// Out of line: a thread-local's address inlined into the loops below would
// be looked up again at every use.
[[gnu::noinline]] CWalkScratch& Scratch()
{
    thread_local CWalkScratch scratch;
    return scratch;
}

struct CWalk
{
    const CWalkElement* elements = nullptr;
    size_t last = 0;
    double cut = 0.0;
    double walkCut = 0.0;
    std::vector<CKept>* out = nullptr;

    // The last element after the others' probability product, mass sum, row
    // and nominal mass. Descending probabilities: the first product below
    // the cut ends the list.
    void Leaves(double partial, double mass, uint64_t row, size_t bin) const
    {
        const CWalkElement& e = elements[last];
        const size_t count = e.probabilities.size();
        // Room for the whole list, so that the entries go in unchecked.
        if (out->capacity() - out->size() < count)
        {
            out->reserve(std::max(2 * out->capacity(), out->size() + count));
        }
        for (size_t c = 0; c < count; ++c)
        {
            const double product = partial * e.probabilities[c];
            if (product < cut)
            {
                break;
            }
            out->push_back({product, mass + e.masses[c], row + e.indices[c] * e.stride, bin + e.offsets[c]});
        }
    }

    // From element j (not the last) on, with the probability product and
    // mass sum of the elements before it: formed in element order, as the
    // enumeration forms them, so a kept combination has the enumeration's
    // very values.
    void Walk(size_t j, double partial, double mass, uint64_t row, size_t bin) const
    {
        const CWalkElement& e = elements[j];
        const size_t count = e.probabilities.size();
        const double rest = elements[j + 1].bestRest;
        for (size_t c = 0; c < count; ++c)
        {
            const double product = partial * e.probabilities[c];
            if (product * rest < walkCut)
            {
                break;
            }
            if (j + 1 == last)
            {
                Leaves(product, mass + e.masses[c], row + e.indices[c] * e.stride, bin + e.offsets[c]);
            }
            else
            {
                Walk(j + 1, product, mass + e.masses[c], row + e.indices[c] * e.stride, bin + e.offsets[c]);
            }
        }
    }
};

// The merge window of a combination of mass m: merged into a peak closer
// than min(m / R, 0.25) that lies within R of it.
double MergeWindow(double mass, double resolution)
{
    return std::min(std::min(mass / resolution, 0.25), resolution);
}

} // namespace

bool CIsotopeCluster::CalculateAboveCut()
{
    const size_t keys = m_vIsotopomers.size();
    if (keys == 0 || GetCombinationCount() > kMaxCombinationCount || GetCombinationCount() < 1.0)
    {
        return false;
    }
    CWalkScratch& s = Scratch();
    // Per element, in descending probability (as the isotopomers keep them,
    // sorted only where they are not), the rounded offsets from its
    // lightest isotopomer. The route needs the offsets' distances from whole
    // masses to stay small in sum, so that rounding the sum (a combination's
    // nominal mass) equals summing the rounded offsets. The summed
    // probability of every nominal mass over all combinations is the
    // convolution of the elements' sums.
    double summedDefect = 0.0;
    s.elements.resize(keys);
    s.total.assign(1, 1.0);
    m_vStrides.assign(keys, 1);
    for (size_t j = 0; j < keys; ++j)
    {
        const std::vector<double>& p = m_vIsotopomers[j]->GetProbabilities();
        const std::vector<double>& masses = m_vIsotopomers[j]->GetMasses();
        if (j > 0)
        {
            m_vStrides[j] = m_vStrides[j - 1] * m_vIsotopomers[j - 1]->GetProbabilities().size();
        }
        CWalkElement& e = s.elements[j];
        e.stride = m_vStrides[j];
        e.indices.resize(p.size());
        for (size_t c = 0; c < p.size(); ++c)
        {
            e.indices[c] = c;
        }
        if (!std::is_sorted(p.begin(), p.end(), std::greater<>()))
        {
            std::stable_sort(e.indices.begin(), e.indices.end(), [&p](size_t x, size_t y) { return p[x] > p[y]; });
        }
        const double low = *std::min_element(masses.begin(), masses.end());
        double defect = 0.0;
        size_t span = 1;
        e.probabilities.resize(p.size());
        e.masses.resize(p.size());
        e.offsets.resize(p.size());
        for (size_t c = 0; c < p.size(); ++c)
        {
            const size_t i = e.indices[c];
            const double offset = masses[i] - low;
            if (!(offset >= 0.0 && offset < kMaxElementSpan))
            {
                return false;
            }
            const double rounded = std::floor(offset + 0.5);
            defect = std::max(defect, std::fabs(offset - rounded));
            e.probabilities[c] = p[i];
            e.masses[c] = masses[i];
            e.offsets[c] = static_cast<size_t>(rounded);
            span = std::max(span, e.offsets[c] + 1);
        }
        summedDefect += defect;
        if (!(summedDefect < kMaxSummedDefect))
        {
            return false;
        }
        s.element.assign(span, 0.0);
        for (size_t c = 0; c < p.size(); ++c)
        {
            s.element[e.offsets[c]] += e.probabilities[c];
        }
        s.next.assign(s.total.size() + span - 1, 0.0);
        for (size_t a = 0; a < s.total.size(); ++a)
        {
            for (size_t b = 0; b < span; ++b)
            {
                s.next[a + b] += s.total[a] * s.element[b];
            }
        }
        std::swap(s.total, s.next);
    }
    // The most probable combination, its probability formed in element
    // order as the enumeration forms it.
    double top = 1.0;
    for (size_t j = 0; j < keys; ++j)
    {
        top *= s.elements[j].probabilities.front();
    }
    for (size_t j = keys; j-- > 0;)
    {
        s.elements[j].bestRest =
            s.elements[j].probabilities.front() * (j + 1 < keys ? s.elements[j + 1].bestRest : 1.0);
    }
    CWalk walk;
    walk.elements = s.elements.data();
    walk.last = keys - 1;
    walk.cut = top * m_dThreshold;
    // The walk's own bound keeps a margin below the cut for the rounding of
    // its products; the exact test is the enumeration's.
    walk.walkCut = walk.cut > 0.0 ? walk.cut * (1.0 - 1e-12) : walk.cut;
    walk.out = &s.kept;
    s.kept.clear();
    if (keys == 1)
    {
        walk.Leaves(1.0, 0.0, 0, 0);
    }
    else
    {
        walk.Walk(0, 1.0, 0.0, 0, 0);
    }
    const size_t n = s.kept.size();

    // The kept combinations grouped by nominal mass (a counting pass), each
    // scaled by its nominal mass's sum over all combinations / the sum over
    // the kept ones; the largest scaled probability is the largest of the
    // groups' largest, scaled.
    const size_t binCount = s.total.size();
    s.scale.assign(binCount, 0.0);
    s.groupTop.assign(binCount, 0.0);
    s.groupStart.assign(binCount + 1, 0);
    for (const CKept& k : s.kept)
    {
        s.scale[k.bin] += k.probability;
        s.groupTop[k.bin] = std::max(s.groupTop[k.bin], k.probability);
        ++s.groupStart[k.bin + 1];
    }
    double topScaled = 0.0;
    for (size_t b = 0; b < binCount; ++b)
    {
        s.groupStart[b + 1] += s.groupStart[b];
        // Only bins with a positive kept sum are scaled.
        s.scale[b] = s.scale[b] > 0.0 ? s.total[b] / s.scale[b] : 1.0;
        topScaled = std::max(topScaled, s.groupTop[b] * s.scale[b]);
    }
    // Each group filled from its start; groupStart[b] ends at the start of
    // group b + 1 and is moved back afterwards.
    s.order.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        s.order[s.groupStart[s.kept[i].bin]++] = i;
    }
    for (size_t b = binCount; b > 0; --b)
    {
        s.groupStart[b] = s.groupStart[b - 1];
    }
    s.groupStart[0] = 0;
    // Ascending mass within each nominal mass gives ascending mass overall.
    for (size_t b = 0; b < binCount; ++b)
    {
        std::sort(s.order.begin() + static_cast<std::ptrdiff_t>(s.groupStart[b]),
                  s.order.begin() + static_cast<std::ptrdiff_t>(s.groupStart[b + 1]),
                  [&s](size_t x, size_t y) { return s.kept[x].mass < s.kept[y].mass; });
    }
    m_vProbabilities.clear();
    m_vMasses.clear();
    m_vCombinationRows.clear();
    m_vRelativeProbabilities.clear();
    m_vProbabilities.reserve(n);
    m_vMasses.reserve(n);
    m_vCombinationRows.reserve(n);
    m_vRelativeProbabilities.reserve(n);
    for (const size_t i : s.order)
    {
        const CKept& k = s.kept[i];
        const double p = k.probability * s.scale[k.bin];
        m_vProbabilities.push_back(p);
        m_vMasses.push_back(k.mass);
        m_vCombinationRows.push_back(k.row);
        m_vRelativeProbabilities.push_back(p / topScaled);
    }

    // One peak per nominal mass where no merge can reach across two of them
    // nor fail to join one: the group's range stays inside the window of its
    // lightest member, the gap to the group before is wider than the window
    // of its heaviest member, and the group has a positive probability.
    bool grouped = true;
    double previousHigh = 0.0;
    bool havePrevious = false;
    for (size_t b = 0; b < binCount && grouped; ++b)
    {
        if (s.groupStart[b] == s.groupStart[b + 1])
        {
            continue;
        }
        const double low = m_vMasses[s.groupStart[b]];
        const double high = m_vMasses[s.groupStart[b + 1] - 1];
        const double margin = kMergeMargin * std::fabs(high);
        grouped = high - low + margin < MergeWindow(low, m_dResolution) &&
                  (!havePrevious || low - previousHigh - margin > MergeWindow(high, m_dResolution));
        previousHigh = high;
        havePrevious = true;
    }
    m_vPeakMasses.clear();
    m_vPeakProbabilities.clear();
    for (size_t b = 0; b < binCount && grouped; ++b)
    {
        const size_t first = s.groupStart[b];
        const size_t end = s.groupStart[b + 1];
        if (first == end)
        {
            continue;
        }
        // The probability-weighted mean, as an offset from the group's
        // lightest mass (a single member keeps its mass exactly).
        const double reference = m_vMasses[first];
        double sum = 0.0;
        double moment = 0.0;
        for (size_t k = first; k < end; ++k)
        {
            sum += m_vProbabilities[k];
            moment += m_vProbabilities[k] * (m_vMasses[k] - reference);
        }
        grouped = sum > 0.0;
        m_vPeakMasses.push_back(reference + moment / sum);
        m_vPeakProbabilities.push_back(sum);
    }
    if (!grouped)
    {
        // The merge in descending probability of the combinations as found.
        s.byProbability.resize(n);
        for (size_t k = 0; k < n; ++k)
        {
            s.byProbability[k] = {s.kept[s.order[k]].probability, k};
        }
        std::sort(s.byProbability.begin(), s.byProbability.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        m_vPeakMasses.resize(n);
        m_vPeakProbabilities.resize(n);
        for (size_t t = 0; t < n; ++t)
        {
            m_vPeakMasses[t] = m_vMasses[s.byProbability[t].second];
            m_vPeakProbabilities[t] = m_vProbabilities[s.byProbability[t].second];
        }
        MergeWithinResolution(m_dResolution, m_vPeakMasses, m_vPeakProbabilities);
    }
    return true;
}

} // namespace KORU::QOR
