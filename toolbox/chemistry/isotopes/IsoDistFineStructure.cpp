// Method 7: the isotopologues above the squared threshold, enumerated
// directly. Per element, the subconfigurations (how many atoms of each
// isotope) whose multinomial probability reaches the floor are found by a
// walk from the most probable one over single-atom moves (the set above a
// floor is connected for a multinomial). One element of two isotopes (the
// run element, carbon in organic formulas) is kept aside; the others are
// joined by a threshold walk that only extends a partial product that can
// still reach the floor. Every such partial product then takes a contiguous
// range of the run element's heavy-isotope counts.
//
// The isotopologues come out in mass order without a general sort: within
// one nominal mass, an isotopologue's mass is a constant plus its partial
// product's mass less the run element's mass step per nominal unit, so the
// partial products are ordered once by that key and swept one nominal mass
// after the other, merging as they go. Should the nominal clusters overlap
// (made-up isotopes, or a run element of nominal step 2), every
// isotopologue is sorted instead. Isotopologues within 1e-6 u of each other
// merge.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <math.h>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::QOR
{

namespace
{

constexpr double kMergeTolerance = 1e-6;

// log(x!) for a whole x >= 0. std::lgamma writes the sign of its result to
// the process-wide signgam, a data race when two threads run this method at
// once; lgamma_r hands the sign back instead and gives the same value.
double LogFactorial(double x)
{
    int sign = 0;
    return ::lgamma_r(x + 1.0, &sign);
}

// The isotopes of positive abundance of one element.
struct CIsotopes
{
    std::vector<double> masses;
    std::vector<double> abundances;
    std::vector<double> logAbundances;
    std::vector<int64_t> nominals;
};

CIsotopes PositiveIsotopes(const CAtoms& atom)
{
    CIsotopes out;
    for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex(); ++i)
    {
        const double abundance = atom.GetIsotopeAbundance(i);
        if (abundance > 0.0)
        {
            out.masses.push_back(atom.GetIsotopeMass(i));
            out.abundances.push_back(abundance);
            out.logAbundances.push_back(std::log(abundance));
            out.nominals.push_back(atom.GetIsotopeNominalMass(i));
        }
    }
    return out;
}

// The subconfigurations of one element at or above a floor, most probable
// first: mass, probability and nominal mass above the all-lightest one.
struct CSubconfigurations
{
    std::vector<double> masses;
    std::vector<double> probabilities;
    std::vector<int64_t> nominals;

    void Add(double mass, double probability, int64_t nominal)
    {
        masses.push_back(mass);
        probabilities.push_back(probability);
        nominals.push_back(nominal);
    }
};

// An element of two isotopes: the heavy-isotope counts lowest..lowest+n-1
// at or above the floor (a contiguous range, the binomial being unimodal),
// with their masses and probabilities, and the most probable count.
struct CBinomialRange
{
    uint64_t lowest = 0;
    size_t mode = 0;
    std::vector<double> masses;
    std::vector<double> probabilities;
    // The mass and nominal mass one more heavy atom adds.
    double massStep = 0.0;
    int64_t nominalStep = 0;
};

CBinomialRange BinomialSubconfigurations(const CIsotopes& isotopes, uint64_t atoms, double logFloor)
{
    CBinomialRange out;
    const auto n = static_cast<double>(atoms);
    const double la0 = isotopes.logAbundances[0];
    const double la1 = isotopes.logAbundances[1];
    const double a0 = isotopes.abundances[0];
    const double a1 = isotopes.abundances[1];
    // The change of the log probability from c to c + 1 heavy atoms.
    const auto up = [&](double c) { return std::log((n - c) / (c + 1.0)) + la1 - la0; };
    double mode = std::min(n, std::floor((n + 1.0) * a1 / (a0 + a1)));
    while (mode < n && up(mode) > 0.0)
    {
        mode += 1.0;
    }
    while (mode > 0.0 && up(mode - 1.0) < 0.0)
    {
        mode -= 1.0;
    }
    const double logMode =
        LogFactorial(n) - LogFactorial(mode) - LogFactorial(n - mode) + mode * la1 + (n - mode) * la0;
    if (logMode < logFloor)
    {
        return out;
    }
    std::vector<double> below;
    for (double c = mode, logP = logMode; c > 0.0;)
    {
        logP -= up(c - 1.0);
        c -= 1.0;
        if (logP < logFloor)
        {
            break;
        }
        below.push_back(logP);
    }
    out.lowest = static_cast<uint64_t>(mode) - below.size();
    for (size_t i = below.size(); i-- > 0;)
    {
        out.probabilities.push_back(std::exp(below[i]));
    }
    out.mode = out.probabilities.size();
    out.probabilities.push_back(std::exp(logMode));
    for (double c = mode, logP = logMode; c < n;)
    {
        logP += up(c);
        c += 1.0;
        if (logP < logFloor)
        {
            break;
        }
        out.probabilities.push_back(std::exp(logP));
    }
    for (size_t i = 0; i < out.probabilities.size(); ++i)
    {
        const auto heavy = static_cast<double>(out.lowest + i);
        out.masses.push_back((n - heavy) * isotopes.masses[0] + heavy * isotopes.masses[1]);
    }
    out.massStep = isotopes.masses[1] - isotopes.masses[0];
    out.nominalStep = isotopes.nominals[1] - isotopes.nominals[0];
    return out;
}

// The binomial range as a list, most probable first: the two sides of the
// mode are each monotone, so they merge.
CSubconfigurations BinomialList(const CBinomialRange& range)
{
    CSubconfigurations out;
    const auto add = [&](size_t i) {
        out.Add(range.masses[i], range.probabilities[i], static_cast<int64_t>(range.lowest + i) * range.nominalStep);
    };
    if (range.probabilities.empty())
    {
        return out;
    }
    add(range.mode);
    size_t left = range.mode;
    size_t right = range.mode + 1;
    while (left > 0 || right < range.probabilities.size())
    {
        if (right == range.probabilities.size() ||
            (left > 0 && range.probabilities[left - 1] >= range.probabilities[right]))
        {
            add(--left);
        }
        else
        {
            add(right++);
        }
    }
    return out;
}

// An open-addressing set of count vectors (stored flat, k per entry) that
// maps each to its index.
class CCountIndex
{
public:
    explicit CCountIndex(size_t k) : m_k(k), m_slots(64, kEmpty) {}

    const double* Counts(uint32_t index) const { return m_counts.data() + size_t{index} * m_k; }
    size_t Size() const { return m_counts.size() / m_k; }

    // Inserts the counts; false when they were there already.
    bool Insert(const double* counts)
    {
        if (2 * (Size() + 1) > m_slots.size())
        {
            Grow();
        }
        size_t slot = Hash(counts) & (m_slots.size() - 1);
        for (; m_slots[slot] != kEmpty; slot = (slot + 1) & (m_slots.size() - 1))
        {
            if (std::equal(counts, counts + m_k, Counts(m_slots[slot])))
            {
                return false;
            }
        }
        m_slots[slot] = static_cast<uint32_t>(Size());
        m_counts.insert(m_counts.end(), counts, counts + m_k);
        return true;
    }

private:
    static constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();

    size_t Hash(const double* counts) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ULL;
        for (size_t i = 0; i < m_k; ++i)
        {
            h = (h ^ static_cast<uint64_t>(counts[i])) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }

    void Grow()
    {
        std::vector<uint32_t> slots(2 * m_slots.size(), kEmpty);
        for (uint32_t index = 0; index < Size(); ++index)
        {
            size_t slot = Hash(Counts(index)) & (slots.size() - 1);
            while (slots[slot] != kEmpty)
            {
                slot = (slot + 1) & (slots.size() - 1);
            }
            slots[slot] = index;
        }
        m_slots.swap(slots);
    }

    size_t m_k;
    std::vector<double> m_counts;
    std::vector<uint32_t> m_slots;
};

CSubconfigurations MultinomialSubconfigurations(const CIsotopes& isotopes, uint64_t atoms, double logFloor)
{
    CSubconfigurations out;
    const size_t k = isotopes.abundances.size();
    const auto& logAbundances = isotopes.logAbundances;
    const auto n = static_cast<double>(atoms);
    const double logFactorialN = LogFactorial(n);
    const auto logProbability = [&](const std::vector<double>& c) {
        double value = logFactorialN;
        for (size_t i = 0; i < k; ++i)
        {
            value += c[i] * logAbundances[i] - LogFactorial(c[i]);
        }
        return value;
    };
    // The mode: the expected counts rounded down, the rest of the atoms to
    // the most abundant isotope, then single-atom moves while one gains.
    std::vector<double> mode(k);
    double placed = 0.0;
    for (size_t i = 0; i < k; ++i)
    {
        mode[i] = std::floor(n * isotopes.abundances[i]);
        placed += mode[i];
    }
    const auto top = static_cast<size_t>(
        std::max_element(isotopes.abundances.begin(), isotopes.abundances.end()) - isotopes.abundances.begin());
    mode[top] += n - placed;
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
                    moved = true;
                }
            }
        }
    }
    const double logMode = logProbability(mode);
    if (logMode < logFloor)
    {
        return out;
    }
    // The walk over single-atom moves; each configuration is visited once,
    // its log probability stepped from the configuration it was reached by.
    CCountIndex visited(k);
    std::vector<double> logProbabilities{logMode};
    visited.Insert(mode.data());
    std::vector<uint32_t> pending{0};
    std::vector<std::pair<double, uint32_t>> found;
    std::vector<double> next(k);
    while (!pending.empty())
    {
        const uint32_t index = pending.back();
        pending.pop_back();
        const double logP = logProbabilities[index];
        found.emplace_back(logP, index);
        for (size_t i = 0; i < k; ++i)
        {
            const double ci = visited.Counts(index)[i];
            if (ci < 1.0)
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
                const double* c = visited.Counts(index);
                const double logNext = logP + std::log(ci / (c[j] + 1.0)) + logAbundances[j] - logAbundances[i];
                if (logNext < logFloor)
                {
                    continue;
                }
                std::copy(c, c + k, next.begin());
                next[i] -= 1.0;
                next[j] += 1.0;
                if (visited.Insert(next.data()))
                {
                    pending.push_back(static_cast<uint32_t>(logProbabilities.size()));
                    logProbabilities.push_back(logNext);
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [logP, index] : found)
    {
        const double* c = visited.Counts(index);
        double mass = 0.0;
        int64_t nominal = 0;
        for (size_t i = 0; i < k; ++i)
        {
            mass += c[i] * isotopes.masses[i];
            nominal += static_cast<int64_t>(c[i]) * (isotopes.nominals[i] - isotopes.nominals[0]);
        }
        out.Add(mass, std::exp(logP), nominal);
    }
    return out;
}

// A product of one subconfiguration of every element but the run element,
// with the run positions [lo, hi] that keep it at the floor and its key:
// its mass less the run's mass step per nominal unit times its nominal mass
// (the order of its isotopologues within one nominal mass).
struct SPartial
{
    double key;
    double mass;
    double probability;
    int64_t nominal;
    uint32_t lo;
    uint32_t hi;
};

// A partial product in the sweep: at nominal index g it takes the run
// position g - base, up to its last position.
struct SSweepItem
{
    double mass;
    double probability;
    int64_t base;
    int64_t last;
};

struct SJoin
{
    const std::vector<CSubconfigurations>* elements;
    const std::vector<double>* bestOfRest;
    const CBinomialRange* run;
    double floor;
    double keyPerNominal;
    std::vector<SPartial>* out;
};

// The run positions [lo, hi] that keep a partial product at the floor: a
// contiguous range around the mode. The range only shrinks as the product
// falls, so the walk inward goes on from the previous product's range.
void NarrowRunRange(const SJoin& join, double probability, size_t& lo, size_t& hi)
{
    const double* p = join.run->probabilities.data();
    while (probability * p[lo] < join.floor)
    {
        ++lo;
    }
    while (probability * p[hi] < join.floor)
    {
        --hi;
    }
}

void AddPartial(const SJoin& join, double mass, double probability, int64_t nominal, size_t lo, size_t hi)
{
    join.out->push_back({mass - static_cast<double>(nominal) * join.keyPerNominal, mass, probability, nominal,
                         static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)});
}

// Every product of one subconfiguration per element (from element e on)
// whose best completion by the run reaches the floor, with its run range.
void JoinElements(const SJoin& join, size_t e, double mass, double probability, int64_t nominal)
{
    const auto& elements = *join.elements;
    const auto& run = *join.run;
    if (e == elements.size())
    {
        if (probability * run.probabilities[run.mode] >= join.floor)
        {
            size_t lo = 0;
            size_t hi = run.probabilities.size() - 1;
            NarrowRunRange(join, probability, lo, hi);
            AddPartial(join, mass, probability, nominal, lo, hi);
        }
        return;
    }
    const CSubconfigurations& element = elements[e];
    // The best completion; for the last element, the run's mode.
    const double rest = (*join.bestOfRest)[e + 1];
    const bool last = e + 1 == elements.size();
    size_t lo = 0;
    size_t hi = run.probabilities.size() - 1;
    for (size_t i = 0; i < element.probabilities.size(); ++i)
    {
        const double p = probability * element.probabilities[i];
        // Most probable first: once the best completion misses the floor,
        // every later subconfiguration does too.
        if (p * rest < join.floor)
        {
            break;
        }
        if (last)
        {
            NarrowRunRange(join, p, lo, hi);
            AddPartial(join, mass + element.masses[i], p, nominal + element.nominals[i], lo, hi);
        }
        else
        {
            JoinElements(join, e + 1, mass + element.masses[i], p, nominal + element.nominals[i]);
        }
    }
}

// The working lists of one calculation, kept per thread between calls so
// that repeated calculations neither allocate nor touch fresh pages; a
// calculation far larger than usual gives its memory back.
struct CWorkspace
{
    std::vector<SPartial> partials;
    std::vector<uint32_t> order;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> other;
    std::vector<uint32_t> carried;
    std::vector<SSweepItem> items;
    std::vector<size_t> next;
    std::vector<size_t> starts;
    std::vector<std::pair<double, double>> isotopologues;
    std::vector<std::pair<double, double>> runPairs;

    static CWorkspace& ForThisThread()
    {
        thread_local CWorkspace workspace;
        return workspace;
    }

    void Trim()
    {
        constexpr size_t kKept = size_t{1} << 20;
        if (isotopologues.capacity() > kKept || partials.capacity() > kKept || next.capacity() > kKept)
        {
            *this = CWorkspace();
        }
    }
};

// The partial products' order by key: a least-significant-digit radix sort
// over the key scaled to 32 bits (three passes of 11 bits). Keys closer than
// the scale's step (a 4e9th of their range, about 1e-11 u) may come out in
// either order; their isotopologues lie far within the merge tolerance of
// each other.
void OrderByKey(CWorkspace& w)
{
    const std::vector<SPartial>& partials = w.partials;
    std::vector<uint32_t>& order = w.order;
    const size_t n = partials.size();
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        order[i] = static_cast<uint32_t>(i);
    }
    if (n < 256)
    {
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return partials[a].key < partials[b].key; });
        return;
    }
    double low = partials[0].key;
    double high = low;
    for (const auto& p : partials)
    {
        low = std::min(low, p.key);
        high = std::max(high, p.key);
    }
    const double scale = high > low ? 4294967295.0 / (high - low) : 0.0;
    std::vector<uint32_t>& keys = w.keys;
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        keys[i] = static_cast<uint32_t>(std::min(4294967295.0, (partials[i].key - low) * scale));
    }
    std::vector<uint32_t>& other = w.other;
    other.resize(n);
    for (const int shift : {0, 11, 22})
    {
        std::array<uint32_t, 2049> start{};
        for (const uint32_t i : order)
        {
            ++start[((keys[i] >> shift) & 2047U) + 1];
        }
        for (size_t b = 0; b < 2048; ++b)
        {
            start[b + 1] += start[b];
        }
        for (const uint32_t i : order)
        {
            other[start[(keys[i] >> shift) & 2047U]++] = i;
        }
        order.swap(other);
    }
}

// Merges isotopologues sorted by mass in place: each group is the
// isotopologues within the tolerance of its lightest, kept (at the group's
// lightest mass) when its sum is above the floor. The number kept.
size_t MergeGroups(double* masses, double* probabilities, size_t n, double floor)
{
    size_t kept = 0;
    for (size_t i = 0; i < n;)
    {
        const double groupMass = masses[i];
        double sum = probabilities[i];
        for (++i; i < n && masses[i] - groupMass < kMergeTolerance; ++i)
        {
            sum += probabilities[i];
        }
        if (sum > floor)
        {
            masses[kept] = groupMass;
            probabilities[kept] = sum;
            ++kept;
        }
    }
    return kept;
}

// The nominal-mass span of the isotopologues: the partial products' first
// and last run positions, relative to the lightest.
struct SNominalSpan
{
    int64_t low = std::numeric_limits<int64_t>::max();
    int64_t high = std::numeric_limits<int64_t>::min();
    size_t isotopologues = 0;
};

int64_t RunNominal(const CBinomialRange& run, uint32_t i)
{
    return static_cast<int64_t>(run.lowest + i) * run.nominalStep;
}

SNominalSpan NominalSpan(const std::vector<SPartial>& partials, const CBinomialRange& run)
{
    SNominalSpan span;
    for (const auto& p : partials)
    {
        span.low = std::min(span.low, p.nominal + RunNominal(run, p.lo));
        span.high = std::max(span.high, p.nominal + RunNominal(run, p.hi));
        span.isotopologues += p.hi - p.lo + 1;
    }
    return span;
}

// Merges every isotopologue in ascending mass order into the peak lists,
// one nominal mass after the other (the run's nominal step must be 1), as
// MergeGroups would: the lists need room for every isotopologue. Within one
// nominal mass the isotopologues follow their partial products' keys, so a
// sweep keeps the partial products that reach the current nominal mass in
// key order (by rank), merging in those that start there. The number of
// peaks kept, or nothing when one nominal mass's isotopologues reach below
// the heaviest of the one before (nominal clusters that overlap).
std::optional<size_t> SweepInMassOrder(const std::vector<SPartial>& partials, const CBinomialRange& run,
                                       const SNominalSpan& span, double floor, CWorkspace& w, double* masses,
                                       double* probabilities)
{
    const auto nominals = static_cast<size_t>(span.high - span.low) + 1;
    // The partial products in key order, and by rank the nominal index each
    // starts at (a stable counting sort of the ranks).
    std::vector<SSweepItem>& items = w.items;
    items.resize(partials.size());
    std::vector<size_t>& next = w.next;
    next.assign(nominals + 1, 0);
    for (size_t r = 0; r < partials.size(); ++r)
    {
        const SPartial& p = partials[w.order[r]];
        const int64_t first = p.nominal + RunNominal(run, p.lo) - span.low;
        items[r] = {p.mass, p.probability, first - int64_t{p.lo}, first - int64_t{p.lo} + int64_t{p.hi}};
        ++next[static_cast<size_t>(first) + 1];
    }
    for (size_t g = 0; g < nominals; ++g)
    {
        next[g + 1] += next[g];
    }
    std::vector<uint32_t>& starting = w.keys;
    starting.resize(partials.size());
    {
        std::vector<size_t>& at = w.starts;
        at.assign(next.begin(), next.end() - 1);
        for (size_t r = 0; r < items.size(); ++r)
        {
            starting[at[static_cast<size_t>(items[r].base + int64_t{partials[w.order[r]].lo})]++] =
                static_cast<uint32_t>(r);
        }
    }
    // The ranks reaching the current nominal mass, ascending, and those of
    // them that reach the next one.
    // One place more for the end mark that the merge of the starting ranks
    // runs into.
    w.other.resize(partials.size() + 1);
    w.carried.resize(partials.size() + 1);
    uint32_t* active = w.other.data();
    uint32_t* carried = w.carried.data();
    size_t activeCount = 0;
    const SSweepItem* item = items.data();
    // The run's masses and probabilities side by side.
    std::vector<std::pair<double, double>>& runPairs = w.runPairs;
    runPairs.resize(run.masses.size());
    for (size_t i = 0; i < runPairs.size(); ++i)
    {
        runPairs[i] = {run.masses[i], run.probabilities[i]};
    }
    const std::pair<double, double>* runAt = runPairs.data();
    size_t carriedCount = 0;
    // The open group (at first an empty one that is never kept) and the
    // number of groups kept before it.
    double groupMass = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    size_t kept = 0;
    double last = groupMass;
    const auto emit = [&](uint32_t rank, int64_t g) {
        const SSweepItem& it = item[rank];
        const auto i = static_cast<size_t>(g - it.base);
        carried[carriedCount] = rank;
        carriedCount += g < it.last ? 1U : 0U;
        const double mass = it.mass + runAt[i].first;
        const double probability = it.probability * runAt[i].second;
        last = mass;
        if (mass - groupMass < kMergeTolerance)
        {
            sum += probability;
            return;
        }
        masses[kept] = groupMass;
        probabilities[kept] = sum;
        kept += sum > floor ? 1U : 0U;
        groupMass = mass;
        sum = probability;
    };
    bool sorted = true;
    for (size_t g = 0; g < nominals; ++g)
    {
        const auto nominal = static_cast<int64_t>(g);
        carriedCount = 0;
        size_t a = 0;
        size_t b = next[g];
        const size_t bEnd = next[g + 1];
        // Within one nominal mass the key order is the mass order; the
        // nominal masses follow each other unless the lightest isotopologue
        // of this one lies below the heaviest of the one before.
        if (a < activeCount || b < bEnd)
        {
            const uint32_t lightest =
                b == bEnd || (a < activeCount && active[a] < starting[b]) ? active[a] : starting[b];
            const SSweepItem& it = item[lightest];
            sorted &= !(it.mass + runAt[static_cast<size_t>(nominal - it.base)].first < last);
        }
        active[activeCount] = std::numeric_limits<uint32_t>::max();
        for (; b < bEnd; ++b)
        {
            // The active ranks before the next starting one, then that one.
            for (const uint32_t starts = starting[b]; active[a] < starts; ++a)
            {
                emit(active[a], nominal);
            }
            emit(starting[b], nominal);
        }
        for (; a < activeCount; ++a)
        {
            emit(active[a], nominal);
        }
        std::swap(active, carried);
        activeCount = carriedCount;
    }
    if (!sorted)
    {
        return std::nullopt;
    }
    masses[kept] = groupMass;
    probabilities[kept] = sum;
    return kept + (sum > floor ? 1U : 0U);
}

} // namespace

void CIsoDist::CalcPeaksFineStructure(double threshold)
{
    m_method = 0;
    const double t = std::max(threshold, 0.001);
    // A composition the transform methods refuse is refused here with method
    // 1's message. Counts below 0 or not finite go through method 1 itself,
    // which also tells whether there is a pattern at all; on every other
    // composition its largest cluster (1 after scaling) is above any
    // threshold below 1.
    bool plain = true;
    for (const auto& [atom, count] : *m_composition)
    {
        plain = plain && std::isfinite(count) && count >= 0.0;
    }
    if (!plain)
    {
        CalcPeaksCore(t);
        m_method = 0;
        if (m_masses.empty())
        {
            m_method = 7;
            return;
        }
    }
    else if (TransformLengthFor(*m_composition) == 0)
    {
        throw std::runtime_error("Error in CalcPeaksCore.");
    }
    if (!(t < 1.0))
    {
        StorePeaks({}, {}, 7);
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
    // The run element: of the elements of two isotopes, the one with the
    // most subconfigurations, preferring a nominal step of 1; without one, a
    // run of a single empty position.
    std::vector<CSubconfigurations> elements;
    std::vector<CBinomialRange> binomials;
    std::vector<size_t> binomialOf;
    for (const auto& [atoms, atom] : counts)
    {
        const CIsotopes isotopes = PositiveIsotopes(*atom);
        size_t found = 0;
        if (isotopes.masses.size() == 2 && isotopes.nominals[1] > isotopes.nominals[0])
        {
            binomials.push_back(BinomialSubconfigurations(isotopes, atoms, logFloor));
            binomialOf.push_back(elements.size());
            found = binomials.back().probabilities.size();
            elements.emplace_back();
        }
        else if (!isotopes.masses.empty())
        {
            elements.push_back(MultinomialSubconfigurations(isotopes, atoms, logFloor));
            found = elements.back().probabilities.size();
        }
        if (found == 0)
        {
            // No subconfiguration of this element reaches the floor, so no
            // isotopologue does.
            StorePeaks({}, {}, 7);
            return;
        }
    }
    // Nominal step 1 first (the sweep needs it), then the longest range.
    size_t best = binomials.size();
    const auto rank = [&](size_t b) {
        return std::make_pair(binomials[b].nominalStep == 1, binomials[b].probabilities.size());
    };
    for (size_t b = 0; b < binomials.size(); ++b)
    {
        if (best == binomials.size() || rank(b) > rank(best))
        {
            best = b;
        }
    }
    size_t runElement = elements.size();
    CBinomialRange run;
    if (best < binomials.size())
    {
        runElement = binomialOf[best];
        run = std::move(binomials[best]);
    }
    else
    {
        run.probabilities = {1.0};
        run.masses = {0.0};
    }
    for (size_t b = 0; b < binomials.size(); ++b)
    {
        if (binomialOf[b] != runElement)
        {
            elements[binomialOf[b]] = BinomialList(binomials[b]);
        }
    }
    if (runElement < elements.size())
    {
        elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(runElement));
    }
    // The thread's workspace, held in a local for the calculation (a local
    // keeps its lists' addresses in registers in the loops below).
    CWorkspace w = std::move(CWorkspace::ForThisThread());
    std::vector<double> bestOfRest(elements.size() + 1, run.probabilities[run.mode]);
    for (size_t e = elements.size(); e-- > 0;)
    {
        bestOfRest[e] = bestOfRest[e + 1] * elements[e].probabilities.front();
    }
    const double keyPerNominal = run.nominalStep > 0 ? run.massStep / static_cast<double>(run.nominalStep) : 0.0;
    w.partials.clear();
    JoinElements({&elements, &bestOfRest, &run, floor, keyPerNominal, &w.partials}, 0, 0.0, 1.0, 0);
    const SNominalSpan span = NominalSpan(w.partials, run);
    const size_t n = span.isotopologues;
    OrderByKey(w);
    const bool sweep =
        !w.partials.empty() && run.nominalStep == 1 && static_cast<uint64_t>(span.high - span.low) <= 4 * n + 1024;
    // The peak lists keep their storage from call to call. Making room here
    // (also for the sweep's and the fallback's lists) is the last step that
    // can fail, so a failure leaves the previous peaks.
    if (sweep)
    {
        const size_t nominals = static_cast<size_t>(span.high - span.low) + 2;
        w.items.reserve(w.partials.size());
        w.keys.reserve(w.partials.size());
        w.other.reserve(w.partials.size() + 1);
        w.carried.reserve(w.partials.size() + 1);
        w.next.reserve(nominals);
        w.starts.reserve(nominals);
        w.runPairs.reserve(run.masses.size());
    }
    w.isotopologues.reserve(n);
    m_masses.reserve(n);
    m_intensities.reserve(n);
    m_masses.resize(n);
    m_intensities.resize(n);
    std::optional<size_t> kept;
    if (sweep)
    {
        kept = SweepInMassOrder(w.partials, run, span, floor, w, m_masses.data(), m_intensities.data());
    }
    if (!kept)
    {
        // Every isotopologue, sorted, then merged.
        w.isotopologues.clear();
        for (const auto& p : w.partials)
        {
            for (uint32_t i = p.lo; i <= p.hi; ++i)
            {
                w.isotopologues.emplace_back(p.mass + run.masses[i], p.probability * run.probabilities[i]);
            }
        }
        std::sort(w.isotopologues.begin(), w.isotopologues.end());
        for (size_t i = 0; i < n; ++i)
        {
            m_masses[i] = w.isotopologues[i].first;
            m_intensities[i] = w.isotopologues[i].second;
        }
        kept = MergeGroups(m_masses.data(), m_intensities.data(), n, floor);
    }
    m_masses.resize(*kept);
    m_intensities.resize(*kept);
    w.Trim();
    CWorkspace::ForThisThread() = std::move(w);
    ApplyCharge(m_masses);
    m_numberOfPeaks = m_masses.size();
    m_method = 7;
}

} // namespace KORU::QOR
