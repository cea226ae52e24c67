// Grouping, distances, the ROC curve and the confidence ellipse of
// CStatisticsHelper.
#include "toolbox/numerics/RankAndSort.h"
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticsHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace KORU::QOR
{

void CStatisticsHelper::GroupByThreshold(const std::vector<Vector>& matrix, double threshold,
                                         std::vector<Group>& groups) const
{
    const auto n = static_cast<uint32_t>(matrix.size());
    Group remaining;
    for (uint32_t i = 0; i < n; ++i)
    {
        remaining.insert(i);
    }
    groups.clear();
    while (!remaining.empty())
    {
        Group frontier{*remaining.begin()};
        remaining.erase(remaining.begin());
        Group group;
        while (!frontier.empty())
        {
            const uint32_t i = *frontier.begin();
            frontier.erase(frontier.begin());
            const Vector& row = matrix[i];
            for (uint32_t j = 0; j < n && j < row.size(); ++j)
            {
                // An index leaves remaining as soon as it joins, so it enters the frontier once
                // and the loop ends. The start index has already left, so the diagonal never links
                // an item to itself, and an item without partners leaves group empty.
                if (remaining.count(j) != 0 && std::fabs(row[j]) >= threshold)
                {
                    group.insert(i);
                    group.insert(j);
                    remaining.erase(i);
                    remaining.erase(j);
                    frontier.insert(j);
                }
            }
        }
        if (!group.empty())
        {
            groups.push_back(group);
        }
    }
}

// std::set keeps its members sorted, as set_intersection requires. {0, 1, 2, 3} and {1, 3, 5} add
// {1, 3}, while a single shared member adds nothing. The same intersection can be appended more
// than once. out must not be a or b, because push_back could invalidate the groups being looped
// over.
void CStatisticsHelper::IntersectGroups(const std::vector<Group>& a, const std::vector<Group>& b,
                                        std::vector<Group>& out) const
{
    for (const Group& ga : a)
    {
        for (const Group& gb : b)
        {
            Group common;
            std::set_intersection(ga.begin(), ga.end(), gb.begin(), gb.end(), std::inserter(common, common.end()));
            if (common.size() > 1)
            {
                out.push_back(common);
            }
        }
    }
}

// The first point sets the dimension. Each unordered pair is measured once, and the centroid is
// summed in the same outer loop. With fewer than two points no pair exists, so the maximum and
// minimum keep their starting values.
void CStatisticsHelper::PairwiseDistances(const std::vector<Vector>& points, Vector& centroid, double& meanDistance,
                                          double& maxDistance, double& minDistance) const
{
    const size_t n = points.size();
    const size_t d = n > 0 ? points[0].size() : 0;
    meanDistance = 0.0;
    maxDistance = 5.562684646268e-309;
    minDistance = 8.98846567431158e+307;
    centroid.assign(d, 0.0);
    Vector work(d);
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = i + 1; j < n; ++j)
        {
            // SquaredDifferences leaves elements past a shorter point untouched, so without this
            // reset they would carry over from the previous pair.
            std::fill(work.begin(), work.end(), 0.0);
            SquaredDifferences(points[i], points[j], work);
            double sum = 0.0;
            for (double v : work)
            {
                sum += v;
            }
            const double distance = std::sqrt(sum);
            if (!(distance >= minDistance))
            {
                minDistance = distance;
            }
            if (distance > maxDistance)
            {
                maxDistance = distance;
            }
            meanDistance += distance;
        }
        const size_t width = std::min(d, points[i].size());
        for (size_t k = 0; k < width; ++k)
        {
            centroid[k] += points[i][k];
        }
    }
    const double nd = static_cast<double>(n);
    // Divides by the number of pairs, for example 4 * 3 / 2 = 6 for four points.
    meanDistance /= nd * (nd - 1.0) / 2.0;
    for (double& c : centroid)
    {
        c /= nd;
    }
}

// For sorted labels 1, 1, 0, 1, 0 and cut 2, tp = 2, fp = 1, fn = 1 and tn = 1, giving (2/3, 1/2).
// An empty list or a cut past the end leaves point unchanged.
void CStatisticsHelper::RatesAtCut(const std::vector<LabelledScore>& sorted, uint32_t cut, Point& point) const
{
    if (sorted.empty() || cut >= sorted.size())
    {
        return;
    }
    double tp = 0.0;
    double fp = 0.0;
    double fn = 0.0;
    double tn = 0.0;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const bool positive = sorted[i].second != 0;
        if (i <= cut)
        {
            (positive ? tp : fp) += 1.0;
        }
        else
        {
            (positive ? fn : tn) += 1.0;
        }
    }
    point.first = tp / (tp + fn);
    point.second = fp / (fp + tn);
}

void CStatisticsHelper::RocCurve(const Vector& scores, const std::vector<int32_t>& labels, std::vector<Point>& curve,
                                 double& area) const
{
    curve.clear();
    area = 0.0;
    // No curve without scores, nor for labels that do not pair up with them.
    if (scores.empty() || scores.size() != labels.size())
    {
        return;
    }
    const size_t n = scores.size();
    // The extra first element stays at the origin, so the point for cut i is stored at i + 1.
    curve.assign(n + 1, Point(0.0, 0.0));
    std::vector<LabelledScore> pairs;
    SortLabelledValues(labels, scores, pairs, static_cast<uint32_t>(n), 0, false);
    // The rates of RatesAtCut at every cut, from running counts: the same
    // integer counts and divisions, in one pass instead of one per cut.
    double positives = 0.0;
    for (const LabelledScore& s : pairs)
    {
        positives += s.second != 0 ? 1.0 : 0.0;
    }
    const double negatives = static_cast<double>(n) - positives;
    double tp = 0.0;
    double fp = 0.0;
    double prev = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        (pairs[i].second != 0 ? tp : fp) += 1.0;
        curve[i + 1] = Point(tp / positives, fp / negatives);
        const double first = curve[i + 1].first;
        // Adds a strip whose width is the step in the first coordinate and whose height is the
        // current second one; moves in the second alone add nothing. Sorted labels 0, 1, 0, 1 add
        // 0.5 * 0.5 and then 0.5 * 1, an area of 0.75.
        if (i == 0 || first != prev)
        {
            area += std::fabs(first - prev) * curve[i + 1].second;
            prev = first;
        }
    }
    curve.emplace_back(1.0, 1.0);
    area += std::fabs(prev - 1.0);
    // Swapping the coordinates mirrors the curve at the diagonal, so it still matches the changed
    // area: 0.3 becomes 0.7.
    if (area < 0.5)
    {
        area = 1.0 - area;
        for (Point& p : curve)
        {
            std::swap(p.first, p.second);
        }
    }
}

// On an early return for bad input no output is written, so the caller should set them beforehand.
void CStatisticsHelper::ConfidenceEllipse(const Vector& x, const Vector& y, double centre[2], double axis1[2],
                                          double axis2[2], double& factor, double level) const
{
    if (x.size() != y.size() || !(level > 0.0 && level < 1.0))
    {
        return;
    }
    double mx = 0.0;
    double vx = 0.0;
    double my = 0.0;
    double vy = 0.0;
    MeanAndVariance(x, mx, vx);
    MeanAndVariance(y, my, vy);
    double c = 0.0;
    CovarianceFromMeans(x, y, mx, my, c);
    centre[0] = mx;
    centre[1] = my;
    if (c == 0.0)
    {
        // Uncorrelated: the axes lie along x and y, the larger variance
        // first (the slopes of the general form would divide by zero).
        const bool xFirst = vx >= vy;
        axis1[0] = xFirst ? std::sqrt(vx) : 0.0;
        axis1[1] = xFirst ? 0.0 : std::sqrt(vy);
        axis2[0] = xFirst ? 0.0 : std::sqrt(vx);
        axis2[1] = xFirst ? std::sqrt(vy) : 0.0;
    }
    else
    {
        const double m = (vx + vy) / 2.0;
        // The term under the root equals ((vx - vy) / 2)^2 + c^2, so q is positive here and l1 is
        // the larger eigenvalue.
        const double q = std::sqrt(m * m - vx * vy + c * c);
        const double l1 = m + q;
        const double l2 = m - q;
        // (1, s) is the eigenvector direction; it is scaled to unit length and then by the root of
        // the eigenvalue. With vx = vy = 2 and c = 1, the eigenvalues are 3 and 1, the slopes 1
        // and -1, and the axes about (1.22, 1.22) and (0.71, -0.71).
        const double s1 = (l1 - vx) / c;
        const double s2 = (l2 - vx) / c;
        const double n1 = std::sqrt(l1) / std::sqrt(1.0 + s1 * s1);
        const double n2 = std::sqrt(l2) / std::sqrt(1.0 + s2 * s2);
        axis1[0] = n1;
        axis1[1] = n1 * s1;
        axis2[0] = n2;
        axis2[1] = n2 * s2;
    }
    const double n = static_cast<double>(x.size());
    // The F quantile has n - 2 degrees of freedom and n - 2 is also a divisor, so at least three
    // points are needed. Centre and axes are already set by then. For n = 10 the quantile is
    // multiplied by 2 * 9 / 8 = 2.25.
    if (x.size() < 3)
    {
        factor = 0.0;
        return;
    }
    CSpecialFunctions sf;
    uint32_t status = 1;
    factor = sf.FQuantile(&status, 1.0 - level, 2.0, n - 2.0, 0, 0) * 2.0 * (n - 1.0) / (n - 2.0);
}

} // namespace KORU::QOR
