#include "toolbox/numerics/RunningPercentile.h"

#include "toolbox/core/LargeVector.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/ToolboxCodes.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

namespace KORU::QOR
{

namespace
{

// The sorted window: a linked list over the w nodes, the rank index of
// every r-th rank plus the target rank, and the rank to report.
class CSortedWindow
{
public:
    CSortedWindow(SPercentileNode* nodes, uint64_t* rankIndex, uint64_t w, double p)
        : m_pNodes(nodes), m_pIndex(rankIndex), m_nWindow(w)
    {
        const uint64_t even = w % 2 == 0 ? w : w + 1;
        uint64_t q = static_cast<uint64_t>(std::floor(static_cast<double>(even) * p + 0.5));
        if (q > 0)
        {
            --q;
        }
        if (q >= w)
        {
            --q;
        }
        m_nRank = q;
        m_nStride = static_cast<uint64_t>(std::sqrt(static_cast<double>(w)));
        m_nRankPosition = (q + m_nStride - 1) / m_nStride;
        m_bExtraEntry = q % m_nStride != 0;
        m_nEntries = (w + m_nStride - 1) / m_nStride + (m_bExtraEntry ? 1 : 0);
        m_bAverage = w % 2 == 0 && p != 0.0 && q + 1 < w;
    }

    // Links the nodes in the order of the sorted pairs of the first window
    // and fills the rank index.
    void Build(const SValueIndexPair* sorted)
    {
        const uint64_t w = m_nWindow;
        for (uint64_t rank = 0; rank < w; ++rank)
        {
            SPercentileNode& node = m_pNodes[sorted[rank].position];
            node.value = sorted[rank].value;
            node.previous = rank == 0 ? w : sorted[rank - 1].position;
            node.next = rank + 1 == w ? w : sorted[rank + 1].position;
        }
        m_nHead = sorted[0].position;
        for (uint64_t pos = 0; pos < m_nEntries; ++pos)
        {
            uint64_t rank = pos * m_nStride;
            if (pos == m_nRankPosition)
            {
                rank = m_nRank;
            }
            else if (pos > m_nRankPosition && m_bExtraEntry)
            {
                rank = (pos - 1) * m_nStride;
            }
            m_pIndex[pos] = sorted[rank].position;
        }
    }

    double Result() const
    {
        const SPercentileNode& node = m_pNodes[m_pIndex[m_nRankPosition]];
        // The rank's node has a successor unless a NaN has spoilt the order
        // and the entry has come to the last node; the average then has no
        // second value and the node's own is reported (there is no node
        // past the w nodes to read).
        if (m_bAverage && node.next != m_nWindow)
        {
            return (node.value + m_pNodes[node.next].value) / 2.0;
        }
        return node.value;
    }

    // Node o leaves the window and takes the incoming value v.
    void Replace(uint64_t o, double v)
    {
        const uint64_t w = m_nWindow;
        SPercentileNode* nodes = m_pNodes;
        const double u = nodes[o].value;

        // The insertion gap: before the first node whose value is not below
        // v, so that the new sample comes first among its equals.
        uint64_t lo = 0;
        uint64_t hi = m_nEntries;
        while (lo < hi)
        {
            const uint64_t mid = lo + (hi - lo) / 2;
            if (nodes[m_pIndex[mid]].value >= v)
            {
                hi = mid;
            }
            else
            {
                lo = mid + 1;
            }
        }
        const uint64_t j = lo;
        uint64_t predecessor = w;
        uint64_t successor = m_nHead;
        if (j > 0)
        {
            predecessor = m_pIndex[j - 1];
            successor = nodes[predecessor].next;
            while (successor != w && nodes[successor].value < v)
            {
                predecessor = successor;
                successor = nodes[successor].next;
            }
        }
        if (o == predecessor || o == successor)
        {
            nodes[o].value = v;
            return;
        }

        const uint64_t oldPrevious = nodes[o].previous;
        const uint64_t oldNext = nodes[o].next;
        if (oldPrevious != w)
        {
            nodes[oldPrevious].next = oldNext;
        }
        else
        {
            m_nHead = oldNext;
            m_pIndex[0] = oldNext;
        }
        if (oldNext != w)
        {
            nodes[oldNext].previous = oldPrevious;
        }
        nodes[o].previous = predecessor;
        nodes[o].next = successor;
        if (predecessor != w)
        {
            nodes[predecessor].next = o;
        }
        else
        {
            m_nHead = o;
        }
        if (successor != w)
        {
            nodes[successor].previous = o;
        }

        // The ranks between the old and the new place of o shift by one.
        // The outgoing sample is the last of its equal values, so the
        // entries to move are told apart by value alone. A move never goes
        // past the list's ends, even where a NaN has spoilt the order.
        const auto moveTo = [&](uint64_t pos, uint64_t target) {
            if (target != w)
            {
                m_pIndex[pos] = target;
            }
        };
        if (v <= u)
        {
            for (uint64_t pos = j; pos < m_nEntries && nodes[m_pIndex[pos]].value <= u; ++pos)
            {
                const uint64_t node = m_pIndex[pos];
                moveTo(pos, node == o ? oldPrevious : nodes[node].previous);
            }
        }
        else if (v > u)
        {
            for (uint64_t pos = j; pos-- > 1;)
            {
                const uint64_t node = m_pIndex[pos];
                const double value = nodes[node].value;
                if (value < u)
                {
                    break;
                }
                if (value == u)
                {
                    if (node == o)
                    {
                        moveTo(pos, oldNext);
                    }
                }
                else
                {
                    moveTo(pos, nodes[node].next);
                }
            }
        }
        nodes[o].value = v;
    }

private:
    SPercentileNode* m_pNodes;
    uint64_t* m_pIndex;
    uint64_t m_nWindow;
    uint64_t m_nHead = 0;
    uint64_t m_nRank = 0;
    uint64_t m_nStride = 1;
    uint64_t m_nRankPosition = 0;
    uint64_t m_nEntries = 0;
    bool m_bExtraEntry = false;
    bool m_bAverage = false;
};

template <class T>
T* DataOrNull(std::vector<T>& v)
{
    return v.empty() ? nullptr : v.data();
}

template <class T>
const T* DataOrNull(const std::vector<T>& v)
{
    return v.empty() ? nullptr : v.data();
}

// Below this many results per stretch, or below kWindowsPerStretch windows,
// a signal is not split: a stretch starts with a sort of one window, and a
// parallel region waits for each of its threads to arrive, which on a loaded
// machine costs more than a short signal gains.
constexpr uint64_t kMinimumStretch = 131072;
constexpr uint64_t kWindowsPerStretch = 4;
// Stretches per thread: more stretches than threads, handed out one by one,
// so that a thread that the system keeps waiting holds up only the stretch
// it has while the others take the rest.
constexpr uint64_t kStretchesPerThread = 4;

// Whether every sample is a number and none is -0.0. The sorted window then
// holds the samples ordered by value and, among equal values, newest first,
// whatever came before: a window built afresh at any step reports what the
// sliding one reports there, bit for bit, so that stretches of the output
// can be computed apart. A NaN spoils the order (the result then depends
// on the history), and a -0.0 that leaves while a 0.0 enters keeps the
// previous result by the equality shortcut where a fresh window might
// report the other zero.
bool Splittable(const double* input, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
    {
        const double v = input[i];
        if (v != v || (v == 0.0 && std::signbit(v)))
        {
            return false;
        }
    }
    return true;
}

// The results t = from .. to - 1 (to > from) of the windows of w samples,
// with a window sorted afresh at `from`. The node of the sample at position
// p is p % w, so that the sample leaving at step t is node (t - 1) % w as
// in a run from the start.
void SlideStretch(const double* input, uint64_t w, double p, double* results, uint64_t from, uint64_t to,
                  SPercentileNode* nodes, SValueIndexPair* pairs, uint64_t* rankIndex)
{
    for (uint64_t i = 0; i < w; ++i)
    {
        pairs[i] = SValueIndexPair{input[from + i], from + i};
    }
    std::qsort(pairs, w, sizeof(SValueIndexPair), CompareValueIndexPairs);
    for (uint64_t i = 0; i < w; ++i)
    {
        pairs[i].position %= w;
    }
    CSortedWindow window(nodes, rankIndex, w, p);
    window.Build(pairs);
    results[from] = window.Result();
    for (uint64_t t = from + 1; t < to; ++t)
    {
        const uint64_t o = (t - 1) % w;
        const double u = nodes[o].value;
        const double v = input[t + w - 1];
        window.Replace(o, v);
        results[t] = v == u ? results[t - 1] : window.Result();
    }
}

// Sizes the filter's work vectors; false when one cannot be given its size.
bool SizeWork(std::vector<double>& output, uint64_t outputSize, std::vector<double>& centring,
              uint64_t centringSize, std::vector<SPercentileNode>& nodes, std::vector<SValueIndexPair>& pairs,
              std::vector<uint64_t>& index, uint64_t w)
{
    try
    {
        output.resize(outputSize);
        // A work array of the signal's length: taken in large pages where
        // the system offers them.
        LARGEVECTOR::Reserve(centring, centringSize);
        centring.resize(centringSize);
        nodes.resize(w);
        pairs.resize(w);
        index.resize(w);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    return true;
}

} // namespace

int CompareValueIndexPairs(const void* a, const void* b)
{
    const auto* pa = static_cast<const SValueIndexPair*>(a);
    const auto* pb = static_cast<const SValueIndexPair*>(b);
    if (pa->value < pb->value)
    {
        return -1;
    }
    if (pa->value > pb->value)
    {
        return 1;
    }
    return pa->position > pb->position ? -1 : 1;
}

uint32_t RunningPercentile(const double* input, uint64_t N, uint64_t w, double p, double* output,
                           SPercentileNode* nodes, SValueIndexPair* pairs, uint64_t* rankIndex, bool centred,
                           double* centringWork)
{
    if (input == nullptr || output == nullptr || nodes == nullptr || pairs == nullptr || rankIndex == nullptr ||
        (centred && centringWork == nullptr))
    {
        return 1810;
    }
    if (!(p >= 0.0 && p <= 1.0))
    {
        return 1801;
    }
    if (N < w || w < 2)
    {
        return 1811;
    }

    double* results = centred ? centringWork : output;
    const uint64_t count = N - w + 1;
    // A long signal of numbers is split into stretches, each slid from a
    // window of its own on a thread of the caller's count; the results are
    // those of one run from the start (see Splittable).
    const auto threads = static_cast<uint64_t>(std::max(1, omp_get_max_threads()));
    const uint64_t shortest = std::max(kMinimumStretch, kWindowsPerStretch * w);
    const uint64_t stretches = threads > 1 ? std::min(threads * kStretchesPerThread, count / shortest) : 1;
    if (stretches > 1 && !omp_in_parallel() && Splittable(input, N))
    {
        bool failed = false;
        // No more threads than stretches (and never more than the caller's):
        // a thread without a stretch would only be waited for.
        const int team = static_cast<int>(std::min(threads, stretches));
#pragma omp parallel for schedule(dynamic, 1) reduction(|| : failed) num_threads(team)
        for (int64_t k = 0; k < static_cast<int64_t>(stretches); ++k)
        {
            const auto s = static_cast<uint64_t>(k);
            const uint64_t from = count * s / stretches;
            const uint64_t to = count * (s + 1) / stretches;
            try
            {
                // The first stretch works in the caller's arrays.
                std::vector<SPercentileNode> ownNodes(s == 0 ? 0 : w);
                std::vector<SValueIndexPair> ownPairs(s == 0 ? 0 : w);
                std::vector<uint64_t> ownIndex(s == 0 ? 0 : w);
                SlideStretch(input, w, p, results, from, to, s == 0 ? nodes : ownNodes.data(),
                             s == 0 ? pairs : ownPairs.data(), s == 0 ? rankIndex : ownIndex.data());
            }
            catch (...)
            {
                failed = true;
            }
        }
        if (failed)
        {
            // A thread's work arrays could not be had: one run from the start.
            SlideStretch(input, w, p, results, 0, count, nodes, pairs, rankIndex);
        }
    }
    else
    {
        SlideStretch(input, w, p, results, 0, count, nodes, pairs, rankIndex);
    }

    if (centred)
    {
        const uint64_t h = w % 2 == 1 ? (w - 1) / 2 : w / 2;
        if (w % 2 == 1)
        {
            for (uint64_t t = 0; t < count; ++t)
            {
                output[h + t] = results[t];
            }
        }
        else
        {
            for (uint64_t t = 0; t + 1 < count; ++t)
            {
                output[h + t] = (results[t] + results[t + 1]) / 2.0;
            }
        }
        for (uint64_t i = 0; i < h; ++i)
        {
            output[i] = results[0];
            output[N - h + i] = results[count - 1];
        }
    }
    return 1;
}

uint32_t RunningPercentileFilter(const std::vector<double>& input, uint64_t w, double p, std::vector<double>& output,
                                 bool centred, bool skipNearZero)
{
    const uint64_t n = input.size();
    if (w > n)
    {
        return 1811;
    }
    std::vector<double> centring;
    std::vector<SPercentileNode> nodes;
    std::vector<SValueIndexPair> pairs;
    std::vector<uint64_t> index;
    if (!skipNearZero)
    {
        if (!SizeWork(output, centred ? n : n - w + 1, centring, centred ? n - w + 1 : 0, nodes, pairs, index, w))
        {
            return CODES::kOutputNotSized;
        }
        return RunningPercentile(DataOrNull(input), n, w, p, DataOrNull(output), DataOrNull(nodes),
                                 DataOrNull(pairs), DataOrNull(index), centred, DataOrNull(centring));
    }

    // Near-zero samples are dropped, the window shrinks with the share of
    // kept samples, and the reduced signal is always filtered centred.
    std::vector<double> kept;
    std::vector<uint64_t> positions;
    const uint32_t status = DropSamplesInBand(input, kept, positions, -0.5, 0.5);
    if (status != CODES::kSuccess)
    {
        return status;
    }
    if (kept.empty() || positions.empty())
    {
        output.clear();
        return CODES::kSuccess;
    }
    const uint64_t m = kept.size();
    const auto scaled = static_cast<uint64_t>(static_cast<double>(m) * static_cast<double>(w) / static_cast<double>(n));
    std::vector<double> reduced;
    try
    {
        reduced.resize(m);
    }
    catch (const std::bad_alloc&)
    {
        return CODES::kOutputNotSized;
    }
    // m >= w' since w <= n, so the work vector's size does not wrap.
    if (!SizeWork(output, n, centring, m - scaled + 1, nodes, pairs, index, scaled))
    {
        return CODES::kOutputNotSized;
    }
    const uint32_t engine = RunningPercentile(kept.data(), m, scaled, p, reduced.data(), DataOrNull(nodes),
                                              DataOrNull(pairs), DataOrNull(index), true, DataOrNull(centring));
    if (engine != CODES::kSuccess)
    {
        return engine;
    }
    for (uint64_t i = 0; i < n; ++i)
    {
        output[i] = reduced[positions[i]];
    }
    return CODES::kSuccess;
}

} // namespace KORU::QOR
