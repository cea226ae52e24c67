// The isotope cluster's combinations above the cut found directly: a walk
// over the elements' isotopomer lists in descending probability that leaves
// a branch as soon as even its best completion falls below the cut, and the
// nominal-mass sums of all combinations as the convolution of the elements'
// sums. The result is that of forming, sorting and pruning every
// combination.
//
// The walk takes the elements from the shortest list to the longest, so
// that the innermost loop runs over the longest list and few branches are
// opened for nothing; a kept combination's mass (and, for the combination
// lists, its probability) is then formed again in element order, as the
// enumeration forms it. The kept combinations are grouped by nominal mass in
// one counting pass. Where the groups are narrower than the resolution
// window and farther apart than it, the merge by resolution yields exactly
// one peak per group (whatever the order of the merge), so the peaks are
// summed per group; otherwise the combinations are merged in descending
// probability as the steps give them.
//
// For the peaks alone (CalculatePeaks) nothing is stored: where the nominal
// masses provably merge apart (checked before the walk from the least and
// greatest defect any combination can have), each kept combination is
// added straight to its nominal mass's probability and weighted defect.
// The working lists are kept per thread and reused from one calculation to
// the next.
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
// The relative band around the cut inside which a product formed in walk
// order is decided again in element order (the two differ by a few units
// in the last place).
constexpr double kCutBand = 1e-12;
// The relative rounding allowed for a merged mass beyond its group's range
// when the groups are checked against the resolution window.
constexpr double kMergeMargin = 1e-9;

// Two doubles in one register: a nominal mass's kept probability and its
// probability-weighted defect are summed together.
using CPair = double __attribute__((vector_size(16)));

// One isotopomer of an element: its probability, mass, rounded offset from
// the element's lightest one and place in the element's list.
struct CWalkEntry
{
    // {1, defect}, the defect being the distance from the whole offset:
    // mass - lightest - offset.
    CPair unitDefect;
    double probability;
    double mass;
    size_t offset;
    size_t index;
};

// One element's isotopomers in descending probability.
struct CWalkElement
{
    std::vector<CWalkEntry> entries;
    // The number of nominal masses the entries span.
    size_t span = 1;
    // The least and greatest defect of the entries.
    double lowDefect = 0.0;
    double highDefect = 0.0;
    uint64_t stride = 1;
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

// Per nominal mass: the kept combinations' count, probability sum,
// lightest mass, probability-weighted offset from it, and mass range.
struct CGroup
{
    size_t count;
    double sum;
    double reference;
    double moment;
    double low;
    double high;
};

struct CWalkScratch
{
    std::vector<CWalkElement> elements;
    // The elements in walk order, and per walk level the product of the best
    // probabilities of that level and all after it.
    std::vector<size_t> walkOrder;
    std::vector<size_t> spanOrder;
    std::vector<double> bestRest;
    std::vector<size_t> chosen;
    // Storage of the kept combinations (grown, never shrunk); the first
    // keptCount are this calculation's.
    std::vector<CKept> kept;
    size_t keptCount = 0;
    std::vector<std::pair<double, size_t>> byMass;
    std::vector<size_t> groupStart;
    std::vector<CGroup> groups;
    std::vector<double> total;
    // Per nominal mass: {kept probability, its weighted summed defect}.
    std::vector<CPair> peakSums;
    std::vector<double> next;
    std::vector<double> element;
    std::vector<double> scale;
    std::vector<double> groupTop;
    std::vector<std::pair<double, size_t>> byProbability;
    double lightest = 0.0;
    // The least and greatest summed defect of any combination.
    double lowDefect = 0.0;
    double highDefect = 0.0;
    double cut = 0.0;
};

// Out of line: a thread-local's address inlined into the loops below would
// be looked up again at every use.
[[gnu::noinline]] CWalkScratch& Scratch()
{
    thread_local CWalkScratch scratch;
    return scratch;
}

// The per-combination lists of a calculation that kept more than this many
// combinations are given back afterwards rather than held by the thread.
constexpr size_t kHeldCombinations = 1 << 16;

void ReleaseLargeLists(CWalkScratch& s)
{
    if (s.kept.size() > kHeldCombinations)
    {
        std::vector<CKept>().swap(s.kept);
        std::vector<std::pair<double, size_t>>().swap(s.byMass);
        std::vector<std::pair<double, size_t>>().swap(s.byProbability);
    }
}

// The probability product and mass sum of the chosen isotopomers, formed in
// element order.
std::pair<double, double> InElementOrder(const CWalkScratch& s)
{
    double p = 1.0;
    double m = 0.0;
    for (size_t j = 0; j < s.elements.size(); ++j)
    {
        const CWalkEntry& entry = s.elements[j].entries[s.chosen[j]];
        p *= entry.probability;
        m += entry.mass;
    }
    return {p, m};
}

// The walk in one of two modes: every kept combination stored with its
// element-order values (the combination lists), or each added straight to
// its nominal mass's sums with the values as the walk forms them (the
// peaks; only a product near the cut is decided again in element order).
// In the second mode the walk carries the summed defect in place of the
// mass: a combination's mass is the lightest mass plus its nominal offset
// plus its summed defect.
template <bool kStore>
struct CWalk
{
    CWalkScratch* s = nullptr;
    size_t last = 0;
    double walkCut = 0.0;
    double bandTop = 0.0;

    // The innermost element after the others' probability product, mass
    // sum, row and nominal mass. Descending probabilities: the first product
    // below the walk's bound ends the list.
    void Leaves(double partial, double mass, uint64_t row, size_t bin) const
    {
        const size_t w = s->walkOrder[last];
        const CWalkElement& e = s->elements[w];
        const CWalkEntry* const entries = e.entries.data();
        const size_t count = e.entries.size();
        // Locals, so that the stores below need not reload them.
        const double lowest = walkCut;
        const double band = bandTop;
        if constexpr (kStore)
        {
            // Room for the whole list, so that the entries go in unchecked.
            if (s->kept.size() - s->keptCount < count)
            {
                s->kept.resize(std::max(2 * s->kept.size(), s->keptCount + count));
            }
            CKept* out = s->kept.data() + s->keptCount;
            for (size_t c = 0; c < count; ++c)
            {
                if (partial * entries[c].probability < lowest)
                {
                    break;
                }
                s->chosen[w] = c;
                const auto [p, m] = InElementOrder(*s);
                if (!(p < s->cut))
                {
                    *out++ = {p, m, row + entries[c].index * e.stride, bin + entries[c].offset};
                }
            }
            s->keptCount = static_cast<size_t>(out - s->kept.data());
        }
        else
        {
            CPair* const sums = s->peakSums.data() + bin;
            // {0, summed defect}: added to an entry's {1, defect} and scaled
            // by the product, the entry's two contributions.
            const CPair shift = {0.0, mass};
            size_t c = 0;
            // Clear of the cut: kept as they come, two at a time while the
            // second of them is (descending probabilities: so is the first).
            for (; c + 1 < count; c += 2)
            {
                const CWalkEntry& first = entries[c];
                const CWalkEntry& second = entries[c + 1];
                const double secondProduct = partial * second.probability;
                if (secondProduct < band)
                {
                    break;
                }
                sums[first.offset] += partial * first.probability * (shift + first.unitDefect);
                sums[second.offset] += secondProduct * (shift + second.unitDefect);
            }
            for (; c < count; ++c)
            {
                const CWalkEntry& entry = entries[c];
                const double product = partial * entry.probability;
                if (product < band)
                {
                    break;
                }
                sums[entry.offset] += product * (shift + entry.unitDefect);
            }
            // Near the cut: decided in element order.
            for (; c < count; ++c)
            {
                const CWalkEntry& entry = entries[c];
                const double product = partial * entry.probability;
                if (product < lowest)
                {
                    break;
                }
                s->chosen[w] = c;
                if (!(InElementOrder(*s).first < s->cut))
                {
                    sums[entry.offset] += product * (shift + entry.unitDefect);
                }
            }
        }
    }

    // From walk level t (not the last) on.
    void Walk(size_t t, double partial, double mass, uint64_t row, size_t bin) const
    {
        const size_t j = s->walkOrder[t];
        const CWalkElement& e = s->elements[j];
        const size_t count = e.entries.size();
        const double rest = s->bestRest[t + 1];
        for (size_t c = 0; c < count; ++c)
        {
            const CWalkEntry& entry = e.entries[c];
            const double product = partial * entry.probability;
            if (product * rest < walkCut)
            {
                break;
            }
            s->chosen[j] = c;
            const double next = mass + (kStore ? entry.mass : entry.unitDefect[1]);
            const uint64_t at = row + entry.index * e.stride;
            if (t + 1 == last)
            {
                Leaves(product, next, at, bin + entry.offset);
            }
            else
            {
                Walk(t + 1, product, next, at, bin + entry.offset);
            }
        }
    }

    void Run()
    {
        last = s->elements.size() - 1;
        // The walk's own bound keeps a margin below the cut for the rounding
        // of its products; the exact test is the enumeration's.
        walkCut = s->cut > 0.0 ? s->cut * (1.0 - kCutBand) : s->cut;
        bandTop = s->cut > 0.0 ? s->cut * (1.0 + kCutBand) : s->cut;
        s->keptCount = 0;
        if constexpr (!kStore)
        {
            s->peakSums.assign(s->total.size(), CPair{0.0, 0.0});
        }
        if (last == 0)
        {
            Leaves(1.0, 0.0, 0, 0);
        }
        else
        {
            Walk(0, 1.0, 0.0, 0, 0);
        }
    }
};

// The merge window of a combination of mass m: merged into a peak closer
// than min(m / R, 0.25) that lies within R of it.
double MergeWindow(double mass, double resolution)
{
    return std::min(std::min(mass / resolution, 0.25), resolution);
}

// Whether every nominal mass's kept combinations form one merged peak of
// their own: the group's range stays inside the window of its lightest
// member, the gap to the group before is wider than the window of its
// heaviest member, and the group has a positive probability.
bool OnePeakPerNominalMass(const std::vector<CGroup>& groups, double resolution)
{
    bool havePrevious = false;
    double previousHigh = 0.0;
    for (const CGroup& g : groups)
    {
        if (g.count == 0)
        {
            continue;
        }
        const double margin = kMergeMargin * std::fabs(g.high);
        if (!(g.sum > 0.0 && g.high - g.low + margin < MergeWindow(g.low, resolution) &&
              (!havePrevious || g.low - previousHigh - margin > MergeWindow(g.high, resolution))))
        {
            return false;
        }
        previousHigh = g.high;
        havePrevious = true;
    }
    return true;
}

// As OnePeakPerNominalMass for every nominal mass at once, before the walk,
// from the least and greatest summed defect any combination can have:
// every nominal mass's range inside the window of its lightest possible
// member, every gap between neighbours wider than the window of the
// heaviest possible member.
bool NominalMassesMergeApart(const CWalkScratch& s, double resolution)
{
    const double lightest = s.lightest + s.lowDefect;
    const double heaviest = s.lightest + static_cast<double>(s.total.size() - 1) + s.highDefect;
    const double margin = kMergeMargin * std::fabs(heaviest);
    const double spread = s.highDefect - s.lowDefect;
    return spread + margin < MergeWindow(lightest, resolution) &&
           (s.total.size() == 1 || 1.0 - spread - margin > MergeWindow(heaviest, resolution));
}

// The indices 0 to n - 1 by ascending key, in index order on equal keys (an
// insertion sort: a handful of elements).
template <typename Key>
void InsertionOrder(std::vector<size_t>& order, size_t n, const Key& key)
{
    order.resize(n);
    for (size_t j = 0; j < n; ++j)
    {
        size_t t = j;
        for (; t > 0 && key(order[t - 1]) > key(j); --t)
        {
            order[t] = order[t - 1];
        }
        order[t] = j;
    }
}

// Per element, in descending probability (as the isotopomers keep them,
// sorted only where they are not), the rounded offsets from its lightest
// isotopomer; the strides of the row numbers; the summed probability of
// every nominal mass over all combinations (the convolution of the
// elements' sums); the walk order and its bounds; the cut. False where the
// offsets' distances from whole masses could add up to move a
// combination's nominal mass away from the sum of its elements' rounded
// offsets.
bool PrepareWalk(const std::vector<std::shared_ptr<const CElementalIsotopomer>>& isotopomers, double threshold,
                 std::vector<uint64_t>& strides, CWalkScratch& s)
{
    const size_t keys = isotopomers.size();
    double summedDefect = 0.0;
    s.elements.resize(keys);
    s.total.assign(1, 1.0);
    s.lightest = 0.0;
    s.lowDefect = 0.0;
    s.highDefect = 0.0;
    strides.assign(keys, 1);
    for (size_t j = 0; j < keys; ++j)
    {
        const std::vector<double>& p = isotopomers[j]->GetProbabilities();
        const std::vector<double>& masses = isotopomers[j]->GetMasses();
        if (j > 0)
        {
            strides[j] = strides[j - 1] * isotopomers[j - 1]->GetProbabilities().size();
        }
        CWalkElement& e = s.elements[j];
        e.stride = strides[j];
        e.entries.resize(p.size());
        for (size_t c = 0; c < p.size(); ++c)
        {
            e.entries[c].index = c;
        }
        if (!std::is_sorted(p.begin(), p.end(), std::greater<>()))
        {
            std::stable_sort(e.entries.begin(), e.entries.end(),
                             [&p](const CWalkEntry& x, const CWalkEntry& y) { return p[x.index] > p[y.index]; });
        }
        const double low = *std::min_element(masses.begin(), masses.end());
        s.lightest += low;
        double defect = 0.0;
        size_t span = 1;
        e.lowDefect = 0.0;
        e.highDefect = 0.0;
        for (CWalkEntry& entry : e.entries)
        {
            const size_t i = entry.index;
            const double offset = masses[i] - low;
            if (!(offset >= 0.0 && offset < kMaxElementSpan))
            {
                return false;
            }
            // Truncation rounds here: the offset is not negative.
            const double rounded = static_cast<double>(static_cast<uint64_t>(offset + 0.5));
            defect = std::max(defect, std::fabs(offset - rounded));
            entry.probability = p[i];
            entry.mass = masses[i];
            entry.offset = static_cast<size_t>(rounded);
            entry.unitDefect = CPair{1.0, offset - rounded};
            e.lowDefect = std::min(e.lowDefect, entry.unitDefect[1]);
            e.highDefect = std::max(e.highDefect, entry.unitDefect[1]);
            span = std::max(span, entry.offset + 1);
        }
        s.lowDefect += e.lowDefect;
        s.highDefect += e.highDefect;
        summedDefect += defect;
        if (!(summedDefect < kMaxSummedDefect))
        {
            return false;
        }
        e.span = span;
    }
    // The nominal sums of all combinations, convolved from the narrowest
    // element to the widest (the fewest operations).
    InsertionOrder(s.spanOrder, keys, [&s](size_t j) { return s.elements[j].span; });
    for (const size_t j : s.spanOrder)
    {
        const CWalkElement& e = s.elements[j];
        s.element.assign(e.span, 0.0);
        for (const CWalkEntry& entry : e.entries)
        {
            s.element[entry.offset] += entry.probability;
        }
        const size_t size = s.total.size();
        s.next.assign(size + e.span - 1, 0.0);
        const double* const total = s.total.data();
        for (size_t b = 0; b < e.span; ++b)
        {
            const double weight = s.element[b];
            if (weight == 0.0)
            {
                continue;
            }
            double* const next = s.next.data() + b;
            for (size_t a = 0; a < size; ++a)
            {
                next[a] += total[a] * weight;
            }
        }
        std::swap(s.total, s.next);
    }
    InsertionOrder(s.walkOrder, keys, [&s](size_t j) { return s.elements[j].entries.size(); });
    s.bestRest.assign(keys + 1, 1.0);
    for (size_t t = keys; t-- > 0;)
    {
        s.bestRest[t] = s.bestRest[t + 1] * s.elements[s.walkOrder[t]].entries.front().probability;
    }
    // The most probable combination, its probability formed in element
    // order as the enumeration forms it.
    double top = 1.0;
    for (size_t j = 0; j < keys; ++j)
    {
        top *= s.elements[j].entries.front().probability;
    }
    s.cut = top * threshold;
    s.chosen.assign(keys, 0);
    return true;
}

// The scale of every nominal mass: its sum over all combinations / its sum
// over the kept ones (1 where that is not positive).
void ScaleGroups(CWalkScratch& s)
{
    const size_t binCount = s.total.size();
    s.scale.assign(binCount, 0.0);
    for (size_t i = 0; i < s.keptCount; ++i)
    {
        s.scale[s.kept[i].bin] += s.kept[i].probability;
    }
    for (size_t b = 0; b < binCount; ++b)
    {
        s.scale[b] = s.scale[b] > 0.0 ? s.total[b] / s.scale[b] : 1.0;
    }
}

bool WalkApplies(const std::vector<std::shared_ptr<const CElementalIsotopomer>>& isotopomers, double count)
{
    return !isotopomers.empty() && !(count > CIsotopeCluster::kMaxCombinationCount) && !(count < 1.0);
}

} // namespace

bool CIsotopeCluster::CalculateAboveCut()
{
    if (!WalkApplies(m_vIsotopomers, GetCombinationCount()))
    {
        return false;
    }
    CWalkScratch& s = Scratch();
    if (!PrepareWalk(m_vIsotopomers, m_dThreshold, m_vStrides, s))
    {
        return false;
    }
    CWalk<true> walk;
    walk.s = &s;
    walk.Run();
    const size_t n = s.keptCount;

    // The kept combinations grouped by nominal mass (a counting pass), each
    // scaled by its nominal mass's sum over all combinations / the sum over
    // the kept ones; the largest scaled probability is the largest of the
    // groups' largest, scaled.
    ScaleGroups(s);
    const size_t binCount = s.total.size();
    s.groupTop.assign(binCount, 0.0);
    s.groupStart.assign(binCount + 1, 0);
    for (size_t i = 0; i < n; ++i)
    {
        const CKept& k = s.kept[i];
        s.groupTop[k.bin] = std::max(s.groupTop[k.bin], k.probability);
        ++s.groupStart[k.bin + 1];
    }
    double topScaled = 0.0;
    for (size_t b = 0; b < binCount; ++b)
    {
        s.groupStart[b + 1] += s.groupStart[b];
        topScaled = std::max(topScaled, s.groupTop[b] * s.scale[b]);
    }
    // Each group filled from its start (groupStart[b] ends at the start of
    // group b + 1 and is moved back afterwards), then ordered by mass:
    // ascending mass within each nominal mass is ascending mass overall.
    s.byMass.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        s.byMass[s.groupStart[s.kept[i].bin]++] = {s.kept[i].mass, i};
    }
    for (size_t b = binCount; b > 0; --b)
    {
        s.groupStart[b] = s.groupStart[b - 1];
    }
    s.groupStart[0] = 0;
    for (size_t b = 0; b < binCount; ++b)
    {
        std::sort(s.byMass.begin() + static_cast<std::ptrdiff_t>(s.groupStart[b]),
                  s.byMass.begin() + static_cast<std::ptrdiff_t>(s.groupStart[b + 1]));
    }
    m_vProbabilities.resize(n);
    m_vMasses.resize(n);
    m_vCombinationRows.resize(n);
    m_vRelativeProbabilities.resize(n);
    for (size_t k = 0; k < n; ++k)
    {
        const CKept& c = s.kept[s.byMass[k].second];
        const double p = c.probability * s.scale[c.bin];
        m_vProbabilities[k] = p;
        m_vMasses[k] = c.mass;
        m_vCombinationRows[k] = c.row;
        m_vRelativeProbabilities[k] = p / topScaled;
    }

    s.groups.assign(binCount, CGroup{});
    for (size_t b = 0; b < binCount; ++b)
    {
        const size_t first = s.groupStart[b];
        const size_t end = s.groupStart[b + 1];
        if (first == end)
        {
            continue;
        }
        // The probability-weighted mean, as an offset from the group's
        // lightest mass (a single member keeps its mass exactly).
        CGroup& g = s.groups[b];
        g = {end - first, 0.0, m_vMasses[first], 0.0, m_vMasses[first], m_vMasses[end - 1]};
        for (size_t k = first; k < end; ++k)
        {
            g.sum += m_vProbabilities[k];
            g.moment += m_vProbabilities[k] * (m_vMasses[k] - g.reference);
        }
    }
    m_vPeakMasses.clear();
    m_vPeakProbabilities.clear();
    if (OnePeakPerNominalMass(s.groups, m_dResolution))
    {
        for (const CGroup& g : s.groups)
        {
            if (g.count > 0)
            {
                m_vPeakMasses.push_back(g.reference + g.moment / g.sum);
                m_vPeakProbabilities.push_back(g.sum);
            }
        }
        ReleaseLargeLists(s);
        return true;
    }
    // The merge in descending probability of the combinations as found.
    s.byProbability.resize(n);
    for (size_t k = 0; k < n; ++k)
    {
        s.byProbability[k] = {s.kept[s.byMass[k].second].probability, k};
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
    ReleaseLargeLists(s);
    return true;
}

void CIsotopeCluster::CalculatePeaks()
{
    m_vPeakMasses.clear();
    m_vPeakProbabilities.clear();
    CWalkScratch& s = Scratch();
    if (!WalkApplies(m_vIsotopomers, GetCombinationCount()) ||
        !PrepareWalk(m_vIsotopomers, m_dThreshold, m_vStrides, s) || !(s.cut > 0.0) ||
        !NominalMassesMergeApart(s, m_dResolution))
    {
        Calculate();
        return;
    }
    // Each kept combination goes to its nominal mass's sum and weighted
    // defect. The scale of a nominal mass cancels from its weighted mean and
    // makes its peak's probability the nominal mass's sum over all
    // combinations. Above a positive cut, a nominal mass keeps a combination
    // exactly when its kept sum is positive.
    CWalk<false> walk;
    walk.s = &s;
    walk.Run();
    m_vPeakMasses.reserve(s.total.size());
    m_vPeakProbabilities.reserve(s.total.size());
    for (size_t b = 0; b < s.total.size(); ++b)
    {
        if (s.peakSums[b][0] > 0.0)
        {
            m_vPeakMasses.push_back(s.lightest + static_cast<double>(b) + s.peakSums[b][1] / s.peakSums[b][0]);
            m_vPeakProbabilities.push_back(s.total[b]);
        }
    }
    NormalizePeaks();
}

} // namespace KORU::QOR
