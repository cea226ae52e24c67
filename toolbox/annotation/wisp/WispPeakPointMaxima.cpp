/*
 * Answers the strongest-peak questions of the candidate choice from a tree of point indexes. Build
 * copies the intensities and fills the tree from the leaves to the root; Update changes one leaf
 * and recomputes its ancestors. The queries read masses and point 0's intensity from the list
 * passed in, but all other strengths from the copied keys. The caller therefore has to pass the
 * list the tree was built on, with its masses in the same order.
 */
#include "toolbox/annotation/wisp/WispPeakPointMaxima.h"

#include "toolbox/annotation/wisp/WispPeakLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The lists' index type bounds the points the structure holds.
constexpr size_t kMaxPoints = static_cast<size_t>(std::numeric_limits<int32_t>::max());

} // namespace

int32_t CWispPeakPointMaxima::Better(int32_t a, int32_t b) const
{
    if (a < 0)
    {
        return b;
    }
    if (b < 0)
    {
        return a;
    }
    const double ka = m_vKeys[static_cast<size_t>(a)];
    const double kb = m_vKeys[static_cast<size_t>(b)];
    // The tie rule makes the result independent of the order of comparison, which Strongest needs
    // because it visits nodes from both ends of its range.
    if (ka > kb || (ka == kb && a < b))
    {
        return a;
    }
    return b;
}

void CWispPeakPointMaxima::Build(const std::vector<tagWispPeakPoint>& list)
{
    m_nPoints = std::min(list.size(), kMaxPoints);
    m_nLeaves = 1;
    // Rounds the leaves up to a power of two: 5 points get 8 leaves and 16 nodes, and the spare
    // leaves stay -1.
    while (m_nLeaves < m_nPoints)
    {
        m_nLeaves *= 2;
    }
    m_vKeys.assign(m_nPoints, 0.0);
    m_vActive.assign(m_nPoints, 0);
    m_vNodes.assign(2 * m_nLeaves, -1);
    for (size_t i = 0; i < m_nPoints; ++i)
    {
        const tagWispPeakPoint& p = list[i];
        m_vKeys[i] = p.intensity;
        // A key that is not a number would lose or win in Better depending on its side, so it
        // never enters the tree.
        m_vActive[i] = p.usable != 0 && !std::isnan(p.intensity) ? 1 : 0;
        m_vNodes[m_nLeaves + i] = m_vActive[i] != 0 ? static_cast<int32_t>(i) : -1;
    }
    // Children have higher numbers than their parent, so counting down finds both already filled.
    // With one leaf the root is that leaf and the loop does not run.
    for (size_t node = m_nLeaves - 1; node >= 1; --node)
    {
        m_vNodes[node] = Better(m_vNodes[2 * node], m_vNodes[2 * node + 1]);
    }
}

void CWispPeakPointMaxima::Update(size_t index, const tagWispPeakPoint& point)
{
    if (index >= m_nPoints)
    {
        return;
    }
    m_vKeys[index] = point.intensity;
    m_vActive[index] = point.usable != 0 && !std::isnan(point.intensity) ? 1 : 0;
    size_t node = m_nLeaves + index;
    m_vNodes[node] = m_vActive[index] != 0 ? static_cast<int32_t>(index) : -1;
    for (node /= 2; node >= 1; node /= 2)
    {
        m_vNodes[node] = Better(m_vNodes[2 * node], m_vNodes[2 * node + 1]);
    }
}

int32_t CWispPeakPointMaxima::Strongest(size_t first, size_t end) const
{
    int32_t best = -1;
    size_t lo = first + m_nLeaves;
    size_t hi = end + m_nLeaves;
    while (lo < hi)
    {
        // An odd lo is a right child whose parent also covers a point before the range, so it is
        // taken alone; an odd hi likewise gives up its left neighbour. With 8 leaves, first = 1
        // and end = 5 the walk takes nodes 9, 12 and 5, which are points 1, 4 and 2 to 3.
        if ((lo & 1U) != 0)
        {
            best = Better(best, m_vNodes[lo++]);
        }
        if ((hi & 1U) != 0)
        {
            best = Better(best, m_vNodes[--hi]);
        }
        lo /= 2;
        hi /= 2;
    }
    return best;
}

int32_t CWispPeakPointMaxima::Highest(const std::vector<tagWispPeakPoint>& list) const
{
    if (list.empty() || m_nPoints == 0)
    {
        // A list with points but a tree without any gives 0, the scan's fallback.
        return list.empty() ? -1 : 0;
    }
    // The scan starts at point 0's intensity and takes only a stronger
    // usable point.
    const int32_t best = m_vNodes[1];
    if (best < 0 || !(m_vKeys[static_cast<size_t>(best)] > list[0].intensity))
    {
        return 0;
    }
    return best;
}

int32_t CWispPeakPointMaxima::StrongestInRange(const std::vector<tagWispPeakPoint>& list, double low,
                                               double high) const
{
    if (std::isnan(low) || std::isnan(high))
    {
        return -1;
    }
    const size_t first = std::min(FirstPeakPointFrom(list, low), m_nPoints);
    const size_t end = std::min(FirstPeakPointAbove(list, high), m_nPoints);
    if (first >= end)
    {
        return -1;
    }
    const int32_t best = Strongest(first, end);
    // The scan starts at this level. Since best is the maximum of the window, no other point can
    // pass if it fails.
    if (best < 0 || !(m_vKeys[static_cast<size_t>(best)] > -1e20))
    {
        return -1;
    }
    return best;
}

} // namespace KORU::QOR
