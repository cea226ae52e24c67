// The half-height points and the full width at half maximum of the width
// calculators. The widths read the neighbour of each half-height point
// towards the top (y[l + 1] on the left, y[r - 1] on the right): a point at
// the far end of the data has none, and that side then counts as failed.
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace AREA_CODES;

namespace
{

// Version 2 extrapolates a side from a Gaussian only up to this multiple of
// the distance between the top and the half-height point.
constexpr double kMaxExtrapolation = 5.0;

// There is no bounds check, and a negative i would become a huge size_t, so the walks and width
// routines test an index before they step to its neighbour.
double At(const std::vector<double>& v, int32_t i)
{
    return v[static_cast<size_t>(i)];
}

// The factor by which the distance from the top to a point of height yp
// grows to the half-height distance of a Gaussian of height A through it.
double GaussianHalfHeightRatio(double yp, double A)
{
    // On a Gaussian the squared distance from the top is proportional to -log(y / A), so the ratio
    // of the two distances is the root of the ratio of the logs. At yp = 0.75 A it is sqrt(0.693 /
    // 0.288), about 1.55. Callers pass H < yp < A with A = 2 H, which keeps the log negative and
    // the result above 1; it grows without bound as yp nears A.
    return std::sqrt(std::log(0.5) / std::log(yp / A));
}

// The mass span of one data point ending at the position p.
double OnePointWidth(const AreaWidthTransformatorPtr& t, double p)
{
    return t->DIndexToMass(p) - t->DIndexToMass(p - 1.0);
}

} // namespace

// --- Half heights.

double CAreaWidthV1Imp::HalfHeight(const tagPeakFinderResult&, const std::vector<double>& y, int32_t a) const
{
    return At(y, a) * 0.5;
}

double CAreaWidthV2Imp::HalfHeight(const tagPeakFinderResult& record, const std::vector<double>&,
                                   int32_t) const
{
    // This height need not equal y at the top index, so 2 H can differ from the highest point in
    // y. The width code therefore compares its points with 2 H before it takes a logarithm.
    return record.m_dAbsIntensity * 0.5;
}

// --- Half-height points.

void CAreaWidthV1Imp::FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r,
                                           const double& H, const int32_t&, const int32_t& lb,
                                           const int32_t& rb)
{
    if (lb < l)
    {
        int32_t j = l;
        // The border is set first as the result for a walk that finds nothing. The loop need not
        // test the border itself, since it is the answer either way.
        l = lb;
        for (; j != lb; --j)
        {
            if (At(y, j) <= H)
            {
                l = j;
                break;
            }
        }
    }
    if (r < rb)
    {
        int32_t j = r;
        r = rb;
        for (; j != rb; ++j)
        {
            if (At(y, j) <= H)
            {
                r = j;
                break;
            }
        }
    }
}

void CAreaWidthV2Imp::FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r,
                                           const double& H, const int32_t&, const int32_t& lb,
                                           const int32_t& rb)
{
    // The walk reads the stored derivative, so it must already have been computed for this same y.
    const std::vector<double>& D = m_Derivative;
    const auto n = static_cast<int32_t>(y.size());
    if (l > lb)
    {
        bool monotone = true;
        bool pastInflection = false;
        for (;;)
        {
            // The start point itself is tested before any step. On a flank that has only fallen so
            // far, the first point below H ends the walk. Once a rise has been met, dropping below
            // H is not enough: with H = 50 the walk goes on at 45 until the inflection is passed
            // or the intensity is under 25.
            if ((monotone && At(y, l) < H) || At(y, l) < H * 0.5 || (!monotone && pastInflection))
            {
                break;
            }
            // Going outwards on the left flank, the derivative climbs to its maximum at the
            // inflection and then falls. A smaller value one point further out means the steepest
            // place is behind. The flag is never reset during the walk.
            if (At(D, l - 1) < At(D, l))
            {
                pastInflection = true;
            }
            --l;
            // The test for 0 must come before the reads of l - 1 below and in the next pass.
            if (l == lb || l == 0)
            {
                break;
            }
            // The next point outwards is higher, so this is a shoulder or a dip and the plain
            // half-height test no longer applies.
            if (At(y, l) < At(y, l - 1))
            {
                monotone = false;
            }
        }
    }
    if (r < rb)
    {
        bool monotone = true;
        bool pastInflection = false;
        for (;;)
        {
            if ((monotone && At(y, r) < H) || At(y, r) < H * 0.5 || (!monotone && pastInflection))
            {
                break;
            }
            // On the right flank the derivative is negative, with its minimum at the inflection,
            // so here a rise towards larger indexes marks the point as passed.
            if (At(D, r) < At(D, r + 1))
            {
                pastInflection = true;
            }
            ++r;
            if (r == rb || r == n - 1)
            {
                break;
            }
            if (At(y, r) < At(y, r + 1))
            {
                monotone = false;
            }
        }
    }
}

void CAreaWidthV2_StartEnd_Level5_Imp::FindHalfHeightPoints(const std::vector<double>& y, int32_t& l,
                                                            int32_t& r, const double& H, const int32_t& a,
                                                            const int32_t& lb, const int32_t& rb)
{
    l = lb;
    // The incoming start point is discarded. With H = 50 and 10, 30, 45, 70 from the border
    // inwards, l stops at 45, leaving the crossing between l and l + 1. A border already at or
    // above H stays as it is, and l + 1 < a keeps l short of the top.
    while (At(y, l) < H && l + 1 < a && At(y, l + 1) < H)
    {
        ++l;
    }
    r = rb;
    while (At(y, r) < H && a < r - 1 && At(y, r - 1) < H)
    {
        --r;
    }
}

// --- Widths.

uint32_t CAreaWidthV1Imp::HalfHeightWidth(const AreaWidthTransformatorPtr& t, const std::vector<double>& y,
                                          double x, double H, int32_t l, int32_t r, double* width,
                                          bool identity) const
{
    const auto n = static_cast<int32_t>(y.size());
    const double A = 2.0 * H;

    bool leftFound = false;
    double pl = l;
    const double yl = At(y, l);
    if (yl == H)
    {
        leftFound = true;
    }
    else if (yl < H)
    {
        if (l + 1 < n)
        {
            const double up = At(y, l + 1);
            // Two equal heights would divide by zero, so the middle between the points is taken.
            // Otherwise H = 50 between 40 and 80 gives l + 0.25.
            pl = l + (up == yl ? 0.5 : (H - yl) / (up - yl));
            leftFound = true;
        }
    }
    else if (yl < A)
    {
        // The point is still above H, so the crossing lies further out. With x = 10, l = 8 and yl
        // = 0.75 A, pl becomes about 6.9.
        pl = x - (x - l) * GaussianHalfHeightRatio(yl, A);
        leftFound = true;
    }

    bool rightFound = false;
    double pr = r;
    const double yr = At(y, r);
    if (yr == H)
    {
        rightFound = true;
    }
    else if (yr < H)
    {
        if (r > 0)
        {
            const double up = At(y, r - 1);
            pr = r - (up == yr ? 0.5 : (H - yr) / (up - yr));
            rightFound = true;
        }
    }
    else if (yr < A)
    {
        pr = x + (r - x) * GaussianHalfHeightRatio(yr, A);
        rightFound = true;
    }
    if (!rightFound)
    {
        pr = r;
    }

    double w = 0.0;
    if (identity)
    {
        // With one side found, the peak is taken as symmetric and that half is doubled. If neither
        // was found, the value computed here is replaced below.
        w = leftFound && rightFound ? pr - pl : leftFound ? 2.0 * (x - pl) : 2.0 * (pr - x);
    }
    else
    {
        // Both ends are converted before subtracting, because the mass axis need not be linear in
        // the index.
        w = leftFound && rightFound ? t->DIndexToMass(pr) - t->DIndexToMass(pl)
            : leftFound             ? 2.0 * (t->DIndexToMass(x) - t->DIndexToMass(pl))
                                    : 2.0 * (t->DIndexToMass(pr) - t->DIndexToMass(x));
    }
    if ((!leftFound && !rightFound) || w < 0.0)
    {
        // This fallback uses the transformator even when identity is set.
        w = OnePointWidth(t, pr);
    }
    *width = w;
    return kSuccess;
}

uint32_t CAreaWidthV1Imp::Width(const AreaWidthTransformatorPtr& t, const std::vector<double>& y, double x,
                                double H, int32_t l, int32_t r, int32_t, int32_t, double* width,
                                bool identity)
{
    return HalfHeightWidth(t, y, x, H, l, r, width, identity);
}

uint32_t CAreaWidthV2Imp::HalfHeightWidth(const AreaWidthTransformatorPtr& t, const std::vector<double>& y,
                                          double x, double H, int32_t l, int32_t r, int32_t lb, int32_t rb,
                                          double* width, bool identity) const
{
    const auto n = static_cast<int32_t>(y.size());
    const double A = 2.0 * H;
    const int32_t mid = (l + r) / 2;
    // A crossing may lie outside the border by a third of the distance from the border to the
    // middle. With lb = 90, l = 96 and r = 104, mid is 100 and the limit is 87.
    int32_t leftLimit = lb - (mid - lb) / 3;
    if (leftLimit <= 0)
    {
        leftLimit = 0;
    }
    const int32_t rightLimit = std::min(rb + (rb - mid) / 3, n);

    // Left crossing: interpolated towards the first point at least as high
    // as y[l] (over a dip), or extrapolated from a Gaussian through the top.
    bool leftFound = false;
    double pl = l;
    if (l + 1 < n)
    {
        const double yl = At(y, l);
        int32_t k = l + 1;
        if (At(y, l + 1) < yl)
        {
            // The search ends at r, where y may still be below yl; the comparison before the
            // interpolation then rejects the side.
            while (k < r && At(y, k) < yl)
            {
                ++k;
            }
        }
        const double g = k - l;
        if (yl == H)
        {
            leftFound = true;
        }
        else if (yl < H && At(y, k) > yl)
        {
            const double f = (H - yl) * g / (At(y, k) - yl);
            // f is the offset from l in points. Across a dip with yl = 40, H = 50, y[k] = 60 and g
            // = 3 it is 1.5, more than one point, so the crossing stays at l.
            pl = f <= 1.0 ? l + f : l;
            leftFound = true;
        }
        else if (yl > H && yl < A)
        {
            const double ratio = GaussianHalfHeightRatio(yl, A);
            // The factor reaches 5 at about 97.3 % of A; for points nearer the top the side counts
            // as not found.
            if (ratio < kMaxExtrapolation)
            {
                pl = x - (x - l) * ratio;
                leftFound = true;
            }
        }
    }

    bool rightFound = false;
    double pr = r;
    if (r > 0)
    {
        const double yr = At(y, r);
        int32_t k = r - 1;
        if (At(y, r - 1) < yr)
        {
            while (k > l && At(y, k) < yr)
            {
                --k;
            }
        }
        const double g = r - k;
        if (yr == H)
        {
            rightFound = true;
        }
        else if (yr < H && At(y, k) > yr)
        {
            // Mirror of the left side: the offset is measured from r back towards the top.
            const double f = (H - yr) * g / (At(y, k) - yr);
            pr = f <= 1.0 ? r - f : r;
            rightFound = true;
        }
        else if (yr > H && yr < A)
        {
            const double ratio = GaussianHalfHeightRatio(yr, A);
            if (ratio < kMaxExtrapolation)
            {
                pr = x + (r - x) * ratio;
                rightFound = true;
            }
        }
    }
    // The limits are applied before any width is formed, so they hold for interpolated and
    // extrapolated positions alike.
    pr = std::min(pr, static_cast<double>(rightLimit));
    pl = std::max(pl, static_cast<double>(leftLimit));

    double w = 0.0;
    if (identity)
    {
        if (leftFound && rightFound)
        {
            w = pr - pl;
        }
        else if (leftFound)
        {
            w = 2.0 * (x - pl);
        }
        else if (rightFound)
        {
            w = 2.0 * (pr - x);
        }
        if (w < 1.0 || (!leftFound && !rightFound))
        {
            w = 1.0;
        }
        *width = w;
        return kSuccess;
    }
    if (leftFound && rightFound)
    {
        // Spans of one point or less are replaced by the mass span of one point. The one-sided
        // cases test against 0.5 because their half is doubled.
        w = pr - pl > 1.0 ? t->DIndexToMass(pr) - t->DIndexToMass(pl) : OnePointWidth(t, pr);
    }
    else if (leftFound)
    {
        w = x - pl > 0.5 ? 2.0 * (t->DIndexToMass(x) - t->DIndexToMass(pl)) : OnePointWidth(t, x);
    }
    else if (rightFound)
    {
        w = pr - x > 0.5 ? 2.0 * (t->DIndexToMass(pr) - t->DIndexToMass(x)) : OnePointWidth(t, pr);
    }
    else
    {
        w = OnePointWidth(t, pr);
    }
    // Written as a negation so that NaN is caught along with zero and negative widths.
    if (!(w > 0.0))
    {
        w = OnePointWidth(t, pr);
    }
    *width = w;
    return kSuccess;
}

uint32_t CAreaWidthV2Imp::HalfHeightWidth(const CCalibrator& calibrator, const std::vector<double>& y,
                                          double x, double H, int32_t l, int32_t r, int32_t lb, int32_t rb,
                                          double* width, bool identity) const
{
    const AreaWidthTransformatorPtr transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    if (!transformator)
    {
        return kNoTransformator;
    }
    return HalfHeightWidth(transformator, y, x, H, l, r, lb, rb, width, identity);
}

uint32_t CAreaWidthV2Imp::Width(const AreaWidthTransformatorPtr& t, const std::vector<double>& y, double x,
                                double H, int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                                bool identity)
{
    return HalfHeightWidth(t, y, x, H, l, r, lb, rb, width, identity);
}

} // namespace KORU::QOR
