#include "toolbox/filters/baselines/ConvexHull.h"

#include "toolbox/numerics/IndexSort.h"
#include "toolbox/numerics/PointThreads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include <omp.h>

namespace KORU::QOR
{

namespace
{

constexpr int32_t kPadding = 100;
// The slope a walk step must lie below to move.
constexpr double kSlopeCeiling = 3.4028234663852886e38;
// Start values of the search for the largest distance below the arch.
constexpr double kSimpleSearchStart = -1.1754943508222875e-38;
constexpr double kExtendedSearchStart = -1e100;
// c of an edge between two zeros in the extended form.
constexpr double kZeroEdgeCurvature = 100000.0;
// The stacked thinning's factor: a pair must beat the closest so far by it.
constexpr double kStackedThinningFactor = 0.99999999;
// A segment of at least this many positions refines its two parts as tasks
// of their own; a shorter one runs the refinement's own loop.
constexpr int32_t kTaskSegment = 32768;

size_t At(int32_t i)
{
    return static_cast<size_t>(i);
}

double Slope(const std::vector<double>& ye, int32_t from, int32_t to)
{
    return (ye[At(to)] - ye[At(from)]) / static_cast<double>(to - from);
}

// The arch over l..r with the middle m, curvature c and width w.
struct SArch
{
    double slope;
    double base;
    double middle;
    double bend; // c / (2w)

    double At(int32_t k) const
    {
        const double d = static_cast<double>(k) - middle;
        return static_cast<double>(k) * slope + base - d * d * bend;
    }
};

SArch MakeArch(const std::vector<double>& ye, int32_t l, int32_t r, double middle, double divisor, int32_t w,
               bool extended)
{
    double c = (ye[At(l)] + ye[At(r)]) / divisor;
    if (extended && c == 0.0)
    {
        c = kZeroEdgeCurvature;
    }
    const double slope = Slope(ye, l, r);
    const double bend = c / (2.0 * static_cast<double>(w));
    const double dl = static_cast<double>(l) - middle;
    return SArch{slope, ye[At(l)] - static_cast<double>(l) * slope + dl * dl * bend, middle, bend};
}

// Four doubles, and the comparison masks of four, side by side.
typedef double VQuad __attribute__((vector_size(32)));
typedef int64_t VMask __attribute__((vector_size(32)));

// The scan for the largest distance below the arch, arch(k) - ye[k], over
// from .. to - 1: distance and best take the first position whose distance
// beats every one before it and the starting distance (NaN beats nothing).
// Four lanes each keep the first of their own largest distances; the first
// of the lanes' equal largest ones is the first along the whole range, so
// the answer is the one-by-one scan's, bit for bit (each distance is the
// same sequence of operations). Built twice: for processors with AVX2 (four
// lanes an instruction) and for every other (two).
__attribute__((target_clones("avx2", "default"))) void FarthestBelowArch(const SArch& arch, const double* ye,
                                                                          int32_t from, int32_t to, double& distance,
                                                                          int32_t& best)
{
    int32_t k = from;
    if (to - from >= 8)
    {
        const double start = distance;
        const VQuad slope = {arch.slope, arch.slope, arch.slope, arch.slope};
        const VQuad base = {arch.base, arch.base, arch.base, arch.base};
        const VQuad middle = {arch.middle, arch.middle, arch.middle, arch.middle};
        const VQuad bend = {arch.bend, arch.bend, arch.bend, arch.bend};
        const VQuad step = {4.0, 4.0, 4.0, 4.0};
        const auto first = static_cast<double>(from);
        VQuad position = {first, first + 1.0, first + 2.0, first + 3.0};
        VQuad most = {start, start, start, start};
        VQuad where = {0.0, 0.0, 0.0, 0.0};
        for (; k + 4 <= to; k += 4)
        {
            VQuad values;
            std::memcpy(&values, ye + k, sizeof values);
            const VQuad d = position - middle;
            const VQuad v = position * slope + base - d * d * bend - values;
            const VMask better = v > most;
            most = better ? v : most;
            where = better ? position : where;
            position += step;
        }
        for (int32_t t = 0; t < 4; ++t)
        {
            const double m = most[t];
            const auto w = static_cast<int32_t>(where[t]);
            if (m > distance || (m == distance && m > start && w < best))
            {
                distance = m;
                best = w;
            }
        }
    }
    for (; k < to; ++k)
    {
        const double d = arch.At(k) - ye[At(k)];
        if (d > distance)
        {
            distance = d;
            best = k;
        }
    }
}

} // namespace

int32_t HullArchWidth(double stiffness)
{
    return static_cast<int32_t>(1200.0 * std::pow(stiffness, 7.0) + 3.5);
}

double ExtendedSequenceX(const std::vector<double>& x, int32_t first, int32_t last, EHullForm form, int32_t i)
{
    const int32_t count = last - first + 1;
    const double dx = x[1] - x[0];
    if (i < kPadding)
    {
        return x[At(first)] - static_cast<double>(kPadding - i) * dx;
    }
    if (i < count + kPadding)
    {
        return x[At(first + i - kPadding)];
    }
    // The extended forms continue from the point before the interval's last
    // one; an interval of one point has none and continues from itself.
    const int32_t from = form == EHullForm::Simple ? last : std::max(first, last - 1);
    return x[At(from)] + static_cast<double>(i - (count + kPadding - 1)) * dx;
}

void BuildExtendedSequenceY(const std::vector<double>& y, int32_t first, int32_t last, EHullForm form,
                            std::vector<double>& ye)
{
    const int32_t from = form == EHullForm::Simple ? last : std::max(first, last - 1);
    const size_t count = At(last - first + 1);
    ye.resize(count + 2 * At(kPadding));
    std::fill(ye.begin(), ye.begin() + kPadding, y[At(first)]);
    CopyOnThreads(y.data() + first, count, ye.data() + kPadding);
    std::fill(ye.end() - kPadding, ye.end(), y[At(from)]);
}

void BuildExtendedSequence(const std::vector<double>& x, const std::vector<double>& y, int32_t first, int32_t last,
                           EHullForm form, std::vector<double>& xe, std::vector<double>& ye)
{
    BuildExtendedSequenceY(y, first, last, form, ye);
    xe.resize(ye.size());
    for (size_t i = 0; i < xe.size(); ++i)
    {
        xe[i] = ExtendedSequenceX(x, first, last, form, static_cast<int32_t>(i));
    }
}

int32_t SkipZeroRun(const std::vector<double>& ye, int32_t i, int32_t limit)
{
    if (i + 1 >= limit || ye[At(i)] != 0.0)
    {
        return i;
    }
    int32_t j = i;
    while (j + 1 < limit && ye[At(j + 1)] == 0.0)
    {
        ++j;
    }
    return j;
}

namespace
{

// Whether the walk from v drops the nearest vertex b of the hull for the
// one beneath it, a: the slope to a lies below the slope to b (or equals it
// when the farthest of equal slopes is to win).
bool DropsNearer(double farther, double nearer, bool farthestOfEqual)
{
    return farther < nearer || (farthestOfEqual && farther == nearer);
}

// The right-to-left pass over from .. to - 1 with an empty hull at its
// start: next[v] for every v, and in depth[v] (with kWithDepth) the size of the
// hull after v's drops, before v joins it (-1 for a point that is not
// finite, which never joins).
template <bool kWithDepth>
void SuccessorPass(const std::vector<double>& ye, bool farthestOfEqual, int32_t from, int32_t to,
                   std::vector<int32_t>& next, int32_t* depth)
{
    // Plain pointers and a chain of fixed room: no store of the pass can
    // move an array it reads, so nothing is loaded again after a push.
    const double* values = ye.data();
    int32_t* successor = next.data();
    const auto slope = [values](int32_t v, int32_t w)
    { return (values[w] - values[v]) / static_cast<double>(w - v); };
    // The lower hull of the positions after v, nearest last: chain[0 ..
    // size - 1].
    const auto room = std::make_unique_for_overwrite<int32_t[]>(At(std::max(to - from, 1)));
    int32_t* chain = room.get();
    int32_t size = 0;
    for (int32_t v = to - 1; v >= from; --v)
    {
        successor[v] = v;
        if (!std::isfinite(values[v]))
        {
            if constexpr (kWithDepth)
            {
                depth[v - from] = -1; // never on the hull
            }
            continue;
        }
        // The slopes from v along a lower hull fall to their least and rise
        // again: drop the near vertices until the next one is not better
        // (strictly better when the nearest of equal slopes is to stay).
        // The slope to the nearest vertex is carried along: after a drop the
        // farther vertex is the nearest one.
        double nearer = size == 0 ? 0.0 : slope(v, chain[size - 1]);
        while (size >= 2)
        {
            const double farther = slope(v, chain[size - 2]);
            if (!DropsNearer(farther, nearer, farthestOfEqual))
            {
                break;
            }
            --size;
            nearer = farther;
        }
        if (size > 0 && nearer < kSlopeCeiling)
        {
            successor[v] = chain[size - 1];
        }
        if constexpr (kWithDepth)
        {
            depth[v - from] = size;
        }
        chain[size++] = v;
    }
}

// LowerHullSuccessorsInBlocks into the caller's arrays (every entry of next
// is written; depth is work space).
void SuccessorsInBlocks(const std::vector<double>& ye, bool farthestOfEqual, int32_t blocks,
                        std::vector<int32_t>& next, std::vector<int32_t>& depth)
{
    const auto n = static_cast<int32_t>(ye.size());
    next.resize(ye.size());
    blocks = std::clamp(blocks, 1, std::max(n, 1));
    if (blocks == 1)
    {
        SuccessorPass<false>(ye, farthestOfEqual, 0, n, next, nullptr);
        return;
    }
    // Each block first runs the pass alone, as if nothing lay to its right.
    // The whole pass keeps, within a block, the block's own hull less some
    // of its bottom vertices (the first k of that hull's array) on top of
    // the hull `below` of the positions right of the block; while its drops
    // stop at least two vertices above the bottom ones, it compares exactly
    // the vertices the block's pass compares and ends with its answer. Only
    // where the block's pass dropped that far is the step run again on the
    // whole hull; the block's array is replayed from the depths alone.
    depth.resize(ye.size());
    const auto bound = [n, blocks](int32_t b) { return static_cast<int32_t>(int64_t{n} * b / blocks); };
#pragma omp parallel for schedule(static) num_threads(std::min(blocks, omp_get_max_threads()))
    for (int32_t b = 0; b < blocks; ++b)
    {
        SuccessorPass<true>(ye, farthestOfEqual, bound(b), bound(b + 1), next, depth.data() + bound(b));
    }
    std::vector<int32_t> below;
    // The block's hull array needs no clearing between blocks: an entry is
    // read only below the block's hull size, and every such entry has been
    // written in this block.
    std::vector<int32_t> local;
    for (int32_t b = blocks - 1; b >= 0; --b)
    {
        const int32_t from = bound(b);
        const int32_t to = bound(b + 1);
        if (local.size() < At(to - from))
        {
            local.resize(At(to - from));
        }
        // Plain pointers: a step on the whole hull grows `below` alone, so
        // the replay needs to load none of them again after one.
        const int32_t* depths = depth.data();
        int32_t* own = local.data();
        int32_t k = 0;    // the block's bottom vertices the whole hull has dropped
        int32_t size = 0; // the block's own hull
        for (int32_t v = to - 1; v >= from; --v)
        {
            const int32_t d = depths[v];
            if (d < 0)
            {
                continue;
            }
            if (d < k + 2)
            {
                // The whole hull: below, then the block's vertices k .. size -
                // 1; the block's pass dropped down to one of them, as the
                // whole pass does, and from there the whole pass goes on.
                if (size > k)
                {
                    below.push_back(own[k]);
                }
                double nearer = below.empty() ? 0.0 : Slope(ye, v, below.back());
                while (below.size() >= 2)
                {
                    const double farther = Slope(ye, v, below[below.size() - 2]);
                    if (!DropsNearer(farther, nearer, farthestOfEqual))
                    {
                        break;
                    }
                    below.pop_back();
                    nearer = farther;
                }
                next[At(v)] = !below.empty() && nearer < kSlopeCeiling ? below.back() : v;
                // v joins at d; the whole hull's vertices under it that are
                // the block's own next ones go back to the block's array.
                k = d;
                while (k > 0 && !below.empty() && below.back() == own[k - 1])
                {
                    below.pop_back();
                    --k;
                }
            }
            own[d] = v;
            size = d + 1;
        }
        below.insert(below.end(), local.begin() + k, local.begin() + std::max(k, size));
    }
}

// As many blocks as the caller has threads, each of at least 2^17
// positions: below that the replay's share outweighs what the threads save.
int32_t SuccessorBlocks(size_t size)
{
    return ThreadsForPoints(static_cast<int64_t>(size));
}

} // namespace

std::vector<int32_t> LowerHullSuccessorsInBlocks(const std::vector<double>& ye, bool farthestOfEqual,
                                                 int32_t blocks)
{
    std::vector<int32_t> next;
    std::vector<int32_t> depth;
    SuccessorsInBlocks(ye, farthestOfEqual, blocks, next, depth);
    return next;
}

std::vector<int32_t> LowerHullSuccessors(const std::vector<double>& ye, bool farthestOfEqual)
{
    return LowerHullSuccessorsInBlocks(ye, farthestOfEqual, SuccessorBlocks(ye.size()));
}

void CConvexHullConstruction::Append(int32_t position)
{
    m_pHullX->push_back(ExtendedSequenceX(*m_pX, m_nFirst, m_nLast, m_Form, position));
    m_pHullY->push_back(m_pWork->ye[At(position)]);
}

CConvexHullConstruction::SSegmentChoice CConvexHullConstruction::ChooseSplit(int32_t left, int32_t right,
                                                                             int32_t archWidth,
                                                                             EHullForm form) const
{
    const std::vector<double>& ye = m_pWork->ye;
    SSegmentChoice choice;
    const int32_t l = SkipZeroRun(ye, left, right);
    choice.left = l;
    const bool extended = form != EHullForm::Simple;
    const double middle = static_cast<double>(l + right) * 0.5;
    const SArch arch = MakeArch(ye, l, right, middle, m_dCurvatureDivisor, archWidth, extended);
    int32_t best = l + 1;
    double distance = extended ? kExtendedSearchStart : kSimpleSearchStart;
    FarthestBelowArch(arch, ye.data(), l + 1, right, distance, best);
    if (!extended)
    {
        choice.best = best;
        choice.split = l + 1 < right && !(distance < 0.0);
        return choice;
    }
    if (best == l + 1)
    {
        // A best point at the left edge moves on to the first point that is
        // no farther below the arch than its left neighbour.
        double previous = distance;
        for (int32_t k = l + 2; k < right; ++k)
        {
            const double d = arch.At(k) - ye[At(k)];
            if (d >= previous)
            {
                best = k;
                distance = d;
                break;
            }
            previous = d;
        }
    }
    else if (best == right - 1)
    {
        // At the right edge each candidate is judged by the arch of an edge
        // that ends at it.
        double previous = distance;
        for (int32_t k = right - 2; k > l; --k)
        {
            const SArch shorter = MakeArch(ye, l, k, middle, m_dCurvatureDivisor, archWidth, true);
            const double v = shorter.At(k) - ye[At(k)];
            if (v >= previous)
            {
                best = k;
                distance = v;
                break;
            }
            previous = v;
        }
    }
    choice.best = best;
    choice.split = !(distance < 0.0) || m_nLongSegmentLimit < right - l;
    return choice;
}

void CConvexHullConstruction::Refine(int32_t left, int32_t right, int32_t archWidth, EHullForm form,
                                     std::vector<int32_t>& positions) const
{
    // The recursion "left part, best point, right part" unrolled: a task is
    // a segment to refine or (left = -1) a position to append. The stacked
    // form appends the best point at once, before its parts, and leaves the
    // order to the sort by x.
    const bool stacked = form == EHullForm::Stacked;
    std::vector<std::pair<int32_t, int32_t>> tasks;
    tasks.emplace_back(left, right);
    while (!tasks.empty())
    {
        const auto [l, r] = tasks.back();
        tasks.pop_back();
        if (l < 0)
        {
            positions.push_back(r);
            continue;
        }
        const SSegmentChoice choice = ChooseSplit(l, r, archWidth, form);
        if (!choice.split)
        {
            continue;
        }
        if (r - choice.best > 1)
        {
            tasks.emplace_back(choice.best, r);
        }
        if (stacked)
        {
            positions.push_back(choice.best);
        }
        else
        {
            tasks.emplace_back(-1, choice.best);
        }
        if (choice.best - choice.left > 1)
        {
            tasks.emplace_back(choice.left, choice.best);
        }
    }
}

void CConvexHullConstruction::RefineInTasks(int32_t left, int32_t right, int32_t archWidth, EHullForm form,
                                            std::vector<int32_t>& positions) const
{
    if (right - left < kTaskSegment)
    {
        Refine(left, right, archWidth, form, positions);
        return;
    }
    // Refine's order, built from the parts: the left part's positions, the
    // best point, the right part's (the stacked form puts the best point
    // first). The parts read only the sequence, so the left one runs as a
    // task beside the right one.
    const SSegmentChoice choice = ChooseSplit(left, right, archWidth, form);
    if (!choice.split)
    {
        return;
    }
    std::vector<int32_t> leftPart;
    std::vector<int32_t> rightPart;
    if (choice.best - choice.left > 1)
    {
#pragma omp task default(shared)
        RefineInTasks(choice.left, choice.best, archWidth, form, leftPart);
    }
    if (right - choice.best > 1)
    {
        RefineInTasks(choice.best, right, archWidth, form, rightPart);
    }
#pragma omp taskwait
    const bool stacked = form == EHullForm::Stacked;
    if (stacked)
    {
        positions.push_back(choice.best);
    }
    positions.insert(positions.end(), leftPart.begin(), leftPart.end());
    if (!stacked)
    {
        positions.push_back(choice.best);
    }
    positions.insert(positions.end(), rightPart.begin(), rightPart.end());
}

void CConvexHullConstruction::BuildHullPoints(const std::vector<double>& x, const std::vector<double>& y,
                                              int32_t first, int32_t last, int32_t archWidth, EHullForm form,
                                              std::vector<double>& hx, std::vector<double>& hy)
{
    // The x of the extended sequence are read at the hull points alone.
    std::vector<double>& ye = m_pWork->ye;
    BuildExtendedSequenceY(y, first, last, form, ye);
    m_pX = &x;
    m_nFirst = first;
    m_nLast = last;
    m_Form = form;
    m_pHullX = &hx;
    m_pHullY = &hy;
    const size_t before = hx.size();
    std::vector<int32_t>& next = m_pWork->next;
    SuccessorsInBlocks(ye, false, SuccessorBlocks(ye.size()), next, m_pWork->depth);
    const auto end = static_cast<int32_t>(ye.size()) - 1;
    // The walk's edges first; each edge is refined on its own (on the
    // caller's threads, the refinement reads only the sequence), and the
    // points are then appended in the walk's order.
    struct SEdge
    {
        int32_t from; // where the step started
        int32_t start; // after the zero-run skip
        int32_t to;
    };
    std::vector<SEdge> edges;
    for (int32_t i = 0; i < end;)
    {
        const int32_t s = SkipZeroRun(ye, i, end);
        const int32_t j = next[At(s)];
        edges.push_back({i, s, j});
        i = j == s ? j + 1 : j;
    }
    // Each edge's refined positions and their points, read in the tasks:
    // the points lie far apart in the arrays, and their reads are spread
    // over the threads too.
    struct SRefined
    {
        std::vector<int32_t> positions;
        std::vector<double> x;
        std::vector<double> y;
    };
    std::vector<SRefined> refined(edges.size());
#pragma omp parallel if (end >= 131072) num_threads(ThreadsForPoints(end))
#pragma omp single
    for (size_t k = 0; k < edges.size(); ++k)
    {
#pragma omp task default(shared) firstprivate(k)
        {
            SRefined& points = refined[k];
            RefineInTasks(edges[k].start, edges[k].to, archWidth, form, points.positions);
            points.x.resize(points.positions.size());
            points.y.resize(points.positions.size());
            for (size_t p = 0; p < points.positions.size(); ++p)
            {
                points.x[p] = ExtendedSequenceX(x, first, last, form, points.positions[p]);
                points.y[p] = ye[At(points.positions[p])];
            }
        }
    }
    bool firstStep = true;
    for (size_t k = 0; k < edges.size(); ++k)
    {
        const SEdge& edge = edges[k];
        if (hx.size() == before && edge.to > 10)
        {
            Append(0);
        }
        hx.insert(hx.end(), refined[k].x.begin(), refined[k].x.end());
        hy.insert(hy.end(), refined[k].y.begin(), refined[k].y.end());
        // The last padding point counts only at the end of a long edge that
        // is not the walk's first.
        if (edge.to < end || (!firstStep && edge.to - edge.from > 10))
        {
            Append(edge.to);
        }
        firstStep = false;
    }
    if (form == EHullForm::Stacked && hx.size() > before)
    {
        // The stack appends out of x order: a stable sort by x restores it.
        std::vector<uint32_t> order(hx.size() - before);
        std::iota(order.begin(), order.end(), static_cast<uint32_t>(before));
        SortIndexSubsetByValue(order, hx, static_cast<uint32_t>(order.size()), 0, true);
        std::vector<double> sx(order.size());
        std::vector<double> sy(order.size());
        for (size_t k = 0; k < order.size(); ++k)
        {
            sx[k] = hx[order[k]];
            sy[k] = hy[order[k]];
        }
        std::copy(sx.begin(), sx.end(), hx.begin() + static_cast<std::ptrdiff_t>(before));
        std::copy(sy.begin(), sy.end(), hy.begin() + static_cast<std::ptrdiff_t>(before));
    }
    m_pX = nullptr;
    m_pHullX = nullptr;
    m_pHullY = nullptr;
}

void CConvexHullConstruction::BuildAnchors(const std::vector<double>& hx, const std::vector<double>& hy,
                                           const SHullAnchorBounds& bounds, std::vector<double>& bx,
                                           std::vector<double>& by)
{
    const size_t nh = hx.size();
    if (nh != 1)
    {
        for (size_t k = 0; k + 1 < nh; ++k)
        {
            if (hx[k] >= bounds.first)
            {
                bx.push_back(bounds.first);
                by.push_back(hy[k]);
                break;
            }
        }
        if (!bx.empty())
        {
            const double start = bx.front();
            for (size_t k = 0; k + 1 < nh; ++k)
            {
                if (hx[k] <= bounds.high && hx[k] > start)
                {
                    bx.push_back(hx[k]);
                    by.push_back(hy[k]);
                }
            }
        }
    }
    for (size_t k = nh; k-- > 0;)
    {
        if (bounds.low <= hx[k] && hx[k] <= bounds.high)
        {
            if (!bx.empty())
            {
                const double lastY = by.back();
                bx.push_back(bounds.end);
                by.push_back(lastY);
            }
            break;
        }
    }
}

namespace
{

// The gaps between adjacent live anchors, by the position of the left one,
// in a tree that answers the smallest gap (the leftmost of equal ones) and
// the positions whose gap lies at or below a bound. A gap that can never
// qualify (a removed pair, NaN) is stored as +inf. The gaps lie in one
// array and every inner node holds the position of its subtree's smallest
// gap, so that the tree is a quarter of an array of value and position
// pairs and stays in the cache.
class CGapTree
{
public:
    // The gaps bx[k + 1] - bx[k] of the anchors (the last one's slot holds
    // none), with the nodes built from the leaves up.
    explicit CGapTree(const std::vector<double>& bx) : m_nSize(1)
    {
        const size_t count = bx.size();
        while (m_nSize < std::max<size_t>(count, 1))
        {
            m_nSize *= 2;
        }
        m_vGaps.assign(m_nSize, kNone);
        for (size_t k = 0; k + 1 < count; ++k)
        {
            m_vGaps[k] = Stored(bx[k + 1] - bx[k]);
        }
        m_vBest.resize(m_nSize);
        for (size_t i = m_nSize; i-- > 1;)
        {
            m_vBest[i] = Better(Child(2 * i), Child(2 * i + 1));
        }
    }

    // The gaps of three positions in ascending order (a position may repeat,
    // with the same gap), then the nodes above them, each once.
    void Set(const size_t (&positions)[3], const double (&gaps)[3])
    {
        size_t nodes[3];
        for (size_t k = 0; k < 3; ++k)
        {
            m_vGaps[positions[k]] = Stored(gaps[k]);
            nodes[k] = m_nSize + positions[k];
        }
        while (nodes[0] > 1)
        {
            for (size_t k = 0; k < 3; ++k)
            {
                nodes[k] /= 2;
                if (k == 0 || nodes[k] != nodes[k - 1])
                {
                    m_vBest[nodes[k]] = Better(Child(2 * nodes[k]), Child(2 * nodes[k] + 1));
                }
            }
        }
    }

    std::pair<double, size_t> Smallest() const
    {
        const uint32_t best = m_vBest[1];
        return {m_vGaps[best], best};
    }

    double Gap(size_t position) const { return m_vGaps[position]; }

    // The first position at or after `from` whose gap lies below `bound`.
    bool FirstBelow(size_t from, double bound, size_t& position) const
    {
        return FirstBelow(1, 0, m_nSize, from, bound, position);
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    static double Stored(double gap) { return std::isnan(gap) ? kNone : gap; }

    // The position of a node's smallest gap: a leaf's own position.
    uint32_t Child(size_t node) const
    {
        return node >= m_nSize ? static_cast<uint32_t>(node - m_nSize) : m_vBest[node];
    }

    // The right one only when its gap is smaller: the leftmost of equal ones.
    uint32_t Better(uint32_t a, uint32_t b) const { return m_vGaps[b] < m_vGaps[a] ? b : a; }

    bool FirstBelow(size_t node, size_t lo, size_t hi, size_t from, double bound, size_t& position) const
    {
        if (hi <= from || !(m_vGaps[Child(node)] < bound))
        {
            return false;
        }
        if (node >= m_nSize)
        {
            position = lo;
            return true;
        }
        const size_t mid = (lo + hi) / 2;
        return FirstBelow(2 * node, lo, mid, from, bound, position) ||
               FirstBelow(2 * node + 1, mid, hi, from, bound, position);
    }

    size_t m_nSize;
    std::vector<double> m_vGaps;
    std::vector<uint32_t> m_vBest; // the inner nodes 1 .. m_nSize - 1
};

} // namespace

void CConvexHullConstruction::ThinAnchors(std::vector<double>& bx, std::vector<double>& by, double minGap,
                                          EHullForm form)
{
    const size_t count = bx.size();
    if (count < 2)
    {
        return;
    }
    // A doubly linked list of the live anchors; a merge keeps the left one.
    std::vector<size_t> next(count);
    std::vector<size_t> prev(count);
    std::vector<bool> alive(count, true);
    for (size_t k = 0; k < count; ++k)
    {
        next[k] = k + 1;
        prev[k] = k == 0 ? count : k - 1;
    }
    CGapTree gaps(bx); // a slot per anchor: the last one never holds a pair
    const bool stacked = form == EHullForm::Stacked;
    const double factor = stacked ? kStackedThinningFactor : 1.0;
    for (size_t live = count; live >= 2; --live)
    {
        const auto [smallest, position] = gaps.Smallest();
        if (!(smallest < factor * minGap))
        {
            break;
        }
        size_t chosen = position;
        if (stacked)
        {
            // The scan in x order keeps the last pair that beat the closest
            // one before it by the factor: follow that chain of records from
            // the left, each the first pair below the factor times the last.
            // No record can follow once the smallest gap is not below the
            // next bound.
            double running = minGap;
            size_t from = 0;
            size_t record = 0;
            while (gaps.FirstBelow(from, factor * running, record))
            {
                chosen = record;
                running = gaps.Gap(record);
                from = record + 1;
                if (!(smallest < factor * running))
                {
                    break;
                }
            }
        }
        const size_t right = next[chosen];
        bx[chosen] = (bx[chosen] + bx[right]) / 2.0;
        by[chosen] = (by[chosen] + by[right]) / 2.0;
        alive[right] = false;
        next[chosen] = next[right];
        // The three gaps the merge changes, left to right: the one before
        // the kept anchor (when it has a left neighbour), its own, and the
        // removed one's.
        constexpr double kRemoved = std::numeric_limits<double>::infinity();
        double own = kRemoved;
        if (next[right] < count)
        {
            prev[next[right]] = chosen;
            own = bx[next[right]] - bx[chosen];
        }
        const size_t before = prev[chosen] < count ? prev[chosen] : chosen;
        const double beforeGap = prev[chosen] < count ? bx[chosen] - bx[prev[chosen]] : own;
        gaps.Set({before, chosen, right}, {beforeGap, own, kRemoved});
    }
    size_t out = 0;
    for (size_t k = 0; k < count; ++k)
    {
        if (alive[k])
        {
            bx[out] = bx[k];
            by[out] = by[k];
            ++out;
        }
    }
    bx.resize(out);
    by.resize(out);
}

} // namespace KORU::QOR
