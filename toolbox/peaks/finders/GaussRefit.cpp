#include "toolbox/peaks/finders/GaussRefit.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

// Full width at half maximum to standard deviation, and back.
constexpr double kFwhmToSigma = 0.424661;
constexpr double kSigmaToFwhm = 2.35482;
// A window is moved by this many points until it brackets its peak.
constexpr int64_t kShiftStep = 10;
// Neighbours closer than this (mass units) join a group, which holds at
// most kMaxJoined peaks after its first.
constexpr double kGroupDistance = 1.5;
constexpr size_t kMaxJoined = 100;
// The run-end search looks this far beyond the group's first peak.
constexpr size_t kRunStart = 4;
constexpr size_t kRunLength = 100;
// Peaks up to this height are not fitted.
constexpr double kMinFitHeight = 1.0;
// The fit: relative tolerance, evaluation limit and the fitter's scaling
// mode; the functor: a sum of Gaussians with every centre, width and
// height free.
constexpr double kFitTolerance = 1e-8;
constexpr uint32_t kMaxEvaluations = 175;
constexpr uint32_t kFitMode = 0;
constexpr uint32_t kAllParametersFree = 1;
// A fit needs this many window points per fitted peak.
constexpr int64_t kPointsPerPeak = 3;
// The acceptance limits of a fitted peak against its start values.
constexpr double kMinWidthRatio = 0.5;
constexpr double kMaxWidthRatio = 2.0;
constexpr double kMaxHeightRatio = 4.0;
// Sort key 0: descending mass.
constexpr uint32_t kDescendingMass = 0;

struct PeakWork
{
    double mass = 0.0;
    double sigma = 0.0;
    double height = 0.0;
    int64_t left = 0;
    int64_t right = 0;
};

// Moves the window by whole steps until it brackets the mass, stopping at
// either end of the data.
void BracketPeak(const std::vector<double>& x, int64_t last, PeakWork& peak)
{
    peak.left = std::clamp<int64_t>(peak.left, 0, last);
    peak.right = std::clamp<int64_t>(peak.right, 0, last);
    while (peak.left > 0 && x[static_cast<size_t>(peak.left)] > peak.mass)
    {
        const int64_t step = std::min(kShiftStep, peak.left);
        peak.left -= step;
        peak.right = std::max<int64_t>(peak.right - step, 0);
    }
    while (peak.right < last && peak.mass > x[static_cast<size_t>(peak.right)])
    {
        const int64_t step = std::min(kShiftStep, last - peak.right);
        peak.right += step;
        peak.left = std::min(peak.left + step, last);
    }
}

// The number of peaks after g that form its group.
size_t GroupExtent(const std::vector<PeakWork>& peaks, size_t g)
{
    const size_t n = peaks.size();
    // The run of falling heights from the fifth peak on bounds how far a
    // group may reach beyond its first five.
    double lowest = peaks[std::min(g + kRunStart, n - 1)].height;
    size_t runEnd = g + kRunStart;
    const size_t stop = std::min(g + kRunLength, n - 1);
    for (size_t j = std::min(g + kRunStart + 1, n - 1); j < stop; ++j)
    {
        if (!(peaks[j].height < lowest))
        {
            break;
        }
        lowest = peaks[j].height;
        runEnd = j;
    }
    if (runEnd + 1 > n)
    {
        runEnd = n - 1;
    }
    const size_t limit = runEnd > g ? runEnd - g : 0;
    size_t c = 0;
    while (g + c + 1 < n && c < kMaxJoined && peaks[g + c + 1].mass - peaks[g + c].mass < kGroupDistance &&
           (c < kRunStart || c < limit))
    {
        ++c;
    }
    return c;
}

} // namespace

void RefinePeaksByGaussFit(CFinderBaseImp& finder, const std::vector<double>& x, const std::vector<double>& y,
                           std::vector<double>& masses, std::vector<double>& widths,
                           std::vector<double>& heights, uint32_t* status)
{
    uint32_t local = 1;
    CPeakFinderResult result;
    finder.GetResult(result, status != nullptr ? status : &local);
    result.SortByKey(kDescendingMass);
    const std::vector<tagPeakFinderResult>& records = result.GetPeaks();
    const size_t n = records.size();
    masses.assign(n, 0.0);
    widths.assign(n, 0.0);
    heights.assign(n, 0.0);
    if (n == 0)
    {
        return;
    }

    // Ascending mass order: the last record of the descending list first.
    std::vector<PeakWork> peaks(n);
    for (size_t i = 0; i < n; ++i)
    {
        const tagPeakFinderResult& record = records[i];
        PeakWork& peak = peaks[n - 1 - i];
        peak.mass = record.m_dMass;
        peak.height = record.m_dAbsIntensity;
        peak.sigma = record.m_dFwhm * kFwhmToSigma;
        peak.left = TruncateToInt32(record.m_dLeftIndex);
        peak.right = TruncateToInt32(record.m_dRightIndex);
    }

    const size_t points = std::min(x.size(), y.size());
    if (points > 0)
    {
        const auto last = static_cast<int64_t>(points) - 1;
        for (PeakWork& peak : peaks)
        {
            BracketPeak(x, last, peak);
        }

        std::unique_ptr<CParameterFunctor> functor;
        CLevenbergMarquardt fitter;
        std::vector<size_t> fitted;
        std::vector<double> parameters;
        std::vector<double> windowX;
        std::vector<double> windowY;
        for (size_t g = 0; g < n;)
        {
            const size_t c = GroupExtent(peaks, g);
            int64_t lo = peaks[g].left;
            int64_t hi = peaks[g].right;
            fitted.clear();
            parameters.clear();
            bool widthsUsable = true;
            for (size_t k = g; k <= g + c; ++k)
            {
                lo = std::min(lo, peaks[k].left);
                hi = std::max(hi, peaks[k].right);
                if (peaks[k].height > kMinFitHeight)
                {
                    fitted.push_back(k);
                    parameters.insert(parameters.end(), {peaks[k].mass, peaks[k].sigma, peaks[k].height});
                    widthsUsable = widthsUsable && peaks[k].sigma != 0.0 && std::isfinite(peaks[k].sigma);
                }
            }
            const auto p = static_cast<int64_t>(fitted.size());
            // The window holds x[lo] .. x[hi - 1].
            if (p >= 1 && widthsUsable && hi - lo >= kPointsPerPeak * p)
            {
                if (!functor || functor->GetFirstInteger() != static_cast<uint32_t>(p))
                {
                    functor = std::make_unique<CParameterFunctor>(
                        CParameterFunctor::kMultipleGauss, static_cast<uint32_t>(p), kAllParametersFree);
                }
                functor->SetParameters(parameters);
                windowX.assign(x.begin() + lo, x.begin() + hi);
                windowY.assign(y.begin() + lo, y.begin() + hi);
                uint32_t info = 0;
                uint32_t evaluations = 0;
                fitter.Fit(windowX, windowY, *functor, kFitTolerance, kMaxEvaluations, kFitMode, &info,
                           &evaluations);
                functor->GetParameters(parameters);
                const double first = windowX.front();
                const double end = windowX.back();
                for (size_t q = 0; q < fitted.size() && 3 * q + 2 < parameters.size(); ++q)
                {
                    PeakWork& peak = peaks[fitted[q]];
                    const double m = parameters[3 * q];
                    const double s = parameters[3 * q + 1];
                    const double h = parameters[3 * q + 2];
                    const double ratio = std::fabs(s / peak.sigma);
                    if (first <= m && m <= end && kMinWidthRatio <= ratio && ratio <= kMaxWidthRatio &&
                        h <= kMaxHeightRatio * peak.height && h >= 0.0)
                    {
                        peak.mass = m;
                        peak.sigma = std::fabs(s);
                        peak.height = h;
                    }
                    else
                    {
                        peak.height = 0.0;
                    }
                }
            }
            g += c + 1;
        }
    }

    for (size_t k = 0; k < n; ++k)
    {
        masses[k] = peaks[k].mass;
        widths[k] = peaks[k].sigma * kSigmaToFwhm;
        heights[k] = peaks[k].height;
    }
}

} // namespace KORU::QOR
