// The construction behind the convex-hull baselines: the lower convex hull
// of a smoothed spectrum, each hull edge bent upwards by a parabolic arch so
// that points a little above the straight edge still become hull points,
// then reduced to the anchors of the baseline function.
//
// The hull is built on an extended sequence: the processed interval with 100
// padding points on each side. The walk's abscissa is the position in that
// sequence, not x. Three forms:
//   simple     (version 1) the plain arch, no edge rules;
//   recursive  (version 2) the arch with edge rules and a long-segment
//              limit, refined left part, best point, right part;
//   stacked    (version 3) as version 2, refined from a segment stack, the
//              hull point list then sorted by x.
// Every form refines with an explicit stack, so that a spectrum of a million
// points cannot overflow the call stack; versions 1 and 2 append in the
// order of the recursion, so their hull points come out in x order.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

enum class EHullForm
{
    Simple,
    Recursive,
    Stacked
};

// trunc(1200 s^7 + 3.5): 3 for s = 0, 255 for s = 0.8, 1203 for s = 1.
int32_t HullArchWidth(double stiffness);

// The extended sequence of the interval first..last (inclusive) of x and y:
// 100 points before it at y[first] and spacing x[1] - x[0], the interval,
// and 100 after it continuing from x[last] with y[last] (simple form) or
// from the point before the last with its y (the other forms).
void BuildExtendedSequence(const std::vector<double>& x, const std::vector<double>& y, int32_t first, int32_t last,
                           EHullForm form, std::vector<double>& xe, std::vector<double>& ye);

// Position i of the extended sequence's x, and its y alone: the same values
// as BuildExtendedSequence gives.
double ExtendedSequenceX(const std::vector<double>& x, int32_t first, int32_t last, EHullForm form, int32_t i);
void BuildExtendedSequenceY(const std::vector<double>& y, int32_t first, int32_t last, EHullForm form,
                            std::vector<double>& ye);
// The last position j < limit such that ye[i .. j] are all exactly 0.0; i
// itself when ye[i] is not 0.0 (NaN included) or i + 1 >= limit.
int32_t SkipZeroRun(const std::vector<double>& ye, int32_t i, int32_t limit);

// For every position s: the position k > s of the smallest slope
// (ye[k] - ye[s]) / (k - s), the nearest one of equal slopes (the farthest
// with farthestOfEqual); s itself when no slope lies below
// 3.4028234663852886e38 (s is the last position, or ye[s] is not finite).
// A point that is not finite is never chosen. The answer comes from one
// right-to-left pass that keeps the lower hull of the positions after s, in
// linear time.
std::vector<int32_t> LowerHullSuccessors(const std::vector<double>& ye, bool farthestOfEqual = false);
// The same successors from the pass split into the given number of blocks
// of positions, each first passed on its own (on the caller's threads),
// then joined from the right: the answer of the one pass, bit for bit.
// LowerHullSuccessors takes as many blocks as the caller has threads, each
// of at least 131,072 positions.
std::vector<int32_t> LowerHullSuccessorsInBlocks(const std::vector<double>& ye, bool farthestOfEqual,
                                                 int32_t blocks);

// The x ranges that decide the anchors (see BuildAnchors).
struct SHullAnchorBounds
{
    double first = 0.0; // the x of the first anchor
    double low = 0.0;   // a hull point in low..high ends the end search
    double high = 0.0;  // interior anchors lie at or below it
    double end = 0.0;   // the x of the end anchor
};

// The arrays of one hull construction. A caller that builds hulls again
// and again may keep them (CConvexHullConstruction::SetWork), so that their
// memory is reused instead of being allocated and faulted in anew.
struct SHullWork
{
    std::vector<double> ye;     // the extended sequence's y
    std::vector<int32_t> next;  // the lower-hull successors
    std::vector<int32_t> depth; // the block passes' hull sizes
};

class CConvexHullConstruction
{
public:
    CConvexHullConstruction() = default;
    // A copy works in arrays of its own.
    CConvexHullConstruction(const CConvexHullConstruction& other)
        : m_dCurvatureDivisor(other.m_dCurvatureDivisor), m_nLongSegmentLimit(other.m_nLongSegmentLimit)
    {
    }
    CConvexHullConstruction& operator=(const CConvexHullConstruction&) = delete;

    // The arrays to work in from now on (the construction's own with null);
    // they must outlive every later build.
    void SetWork(SHullWork* work) { m_pWork = work != nullptr ? work : &m_OwnWork; }

    void SetCurvatureDivisor(double value) { m_dCurvatureDivisor = value; }
    void SetLongSegmentLimit(int32_t value) { m_nLongSegmentLimit = value; }
    double GetCurvatureDivisor() const { return m_dCurvatureDivisor; }
    int32_t GetLongSegmentLimit() const { return m_nLongSegmentLimit; }

    // The hull points of the interval first..last of x and y (x ascending,
    // y smoothed), with the arch width w, appended to hx and hy in x order.
    void BuildHullPoints(const std::vector<double>& x, const std::vector<double>& y, int32_t first, int32_t last,
                         int32_t archWidth, EHullForm form, std::vector<double>& hx, std::vector<double>& hy);

    // The anchors of the hull points (in x order): the first at bounds.first
    // with the y of the first hull point at or after it, every hull point
    // after it up to bounds.high, and an end anchor at bounds.end that
    // repeats the last anchor's y. The last hull point takes part only in the
    // end search.
    static void BuildAnchors(const std::vector<double>& hx, const std::vector<double>& hy,
                             const SHullAnchorBounds& bounds, std::vector<double>& bx, std::vector<double>& by);

    // Merges adjacent anchors closer than minGap into their midpoint, the
    // closest pair first and the first of equal gaps first; in the stacked
    // form a pair must lie below 0.99999999 times the closest pair met so
    // far in x order to take its place. Recursive and simple forms use the
    // plain rule.
    static void ThinAnchors(std::vector<double>& bx, std::vector<double>& by, double minGap, EHullForm form);

private:
    struct SSegmentChoice
    {
        int32_t left = 0;  // the segment's start after the zero-run skip
        int32_t best = 0;  // where it is split
        bool split = false;
    };

    // Where the arch over left..right splits the segment, and whether.
    SSegmentChoice ChooseSplit(int32_t left, int32_t right, int32_t archWidth, EHullForm form) const;
    // The positions the refinement of the edge left..right adds, in the
    // order they are appended.
    void Refine(int32_t left, int32_t right, int32_t archWidth, EHullForm form,
                std::vector<int32_t>& positions) const;
    // The same positions, the parts of a long segment refined as OpenMP
    // tasks (inside a parallel region; on the encountering thread outside).
    void RefineInTasks(int32_t left, int32_t right, int32_t archWidth, EHullForm form,
                       std::vector<int32_t>& positions) const;
    void Append(int32_t position);

    double m_dCurvatureDivisor = 0.0;
    int32_t m_nLongSegmentLimit = 0;
    // Working state of one BuildHullPoints.
    SHullWork m_OwnWork;
    SHullWork* m_pWork = &m_OwnWork;
    const std::vector<double>* m_pX = nullptr;
    int32_t m_nFirst = 0;
    int32_t m_nLast = 0;
    EHullForm m_Form = EHullForm::Simple;
    std::vector<double>* m_pHullX = nullptr;
    std::vector<double>* m_pHullY = nullptr;
};

} // namespace KORU::QOR
