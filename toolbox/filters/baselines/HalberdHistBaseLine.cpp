/*
 * Derives one noise level from a working copy of y in two stages. HistogramNoise first finds an
 * amplitude that separates the bulk of small values from the large ones; Filter then takes the
 * root mean square of the values within it, scales that and raises it to the optional floors.
 * HistogramNoise keeps no state, and its result is in the units of the values passed in, so Filter
 * can compare the two directly.
 */
#include "toolbox/filters/baselines/HalberdHistBaseLine.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSGDerivativeFilter = 17;
constexpr size_t kBins = 40;
constexpr double kSmallest = 2.220446049250313e-16;
constexpr double kLevelFactor = 5.0;

} // namespace

CHalberdHistBaseLineImp::CHalberdHistBaseLineImp()
{
    m_pParameter = std::make_unique<CHalberdHistBaseLineParameter>();
}

void CHalberdHistBaseLineImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    AcceptParameter(parameter, status, kBaseLineParameterRefused, true);
}

double CHalberdHistBaseLineImp::HistogramNoise(const std::vector<double>& values, double factor, bool limitSearch)
{
    std::array<uint32_t, kBins> counts{};
    for (const double v : values)
    {
        const double magnitude = std::abs(factor * v);
        // The negated test also skips NaN, which would otherwise reach the cast to an index.
        if (!(magnitude > kSmallest))
        {
            continue;
        }
        // Magnitude 200 gives 3 * 2.30 = 6.9, so bin 6; magnitudes below 1 share bin 0 and those
        // from 1e13 up share bin 39.
        const double bin = std::min(39.0, std::max(0.0, 3.0 * std::log10(magnitude)));
        ++counts[static_cast<size_t>(bin)];
    }
    std::array<uint32_t, kBins> smoothed{};
    // The two outermost bins stay 0 here and count only through their neighbours. The division is
    // integral: neighbours 2 and 3 around 4 give 1 + 4 = 5.
    for (size_t k = 1; k + 1 < kBins; ++k)
    {
        smoothed[k] = (counts[k - 1] + counts[k + 1]) / 3U + counts[k];
    }
    size_t mode = 0;
    for (size_t k = 1; k < kBins; ++k)
    {
        // Strictly greater, so the lowest of several equal bins is the mode; with no counts it
        // stays 0.
        if (smoothed[k] > smoothed[mode])
        {
            mode = k;
        }
    }
    // Truncated for the walk, while the interpolation below uses the exact half: a mode of 5
    // followed by 2 stops at once and adds (5 - 2.5) / (5 - 2) = 0.83 bins.
    const auto half = static_cast<uint32_t>(static_cast<double>(smoothed[mode]) * 0.5);
    size_t k = mode;
    while (k + 1 < kBins && smoothed[k + 1] > half)
    {
        ++k;
    }
    if (limitSearch)
    {
        k = std::min(k, mode + 2);
    }
    double t = static_cast<double>(k);
    // The interpolation between bin k and the next one that fell below half
    // the mode; a next bin at least as high (the search limit stopped the
    // walk) keeps bin k.
    if (k + 1 < kBins && smoothed[k] > smoothed[k + 1])
    {
        const double above = static_cast<double>(smoothed[k]);
        t += (above - static_cast<double>(smoothed[mode]) * 0.5) / (above - static_cast<double>(smoothed[k + 1]));
    }
    // Undoes the binning and the scaling: t = 6 stands for a scaled magnitude of 100.
    return std::pow(10.0, t / 3.0) / factor;
}

void CHalberdHistBaseLineImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kHalberdMissingY);
        return;
    }
    const auto& parameter = dynamic_cast<const CHalberdHistBaseLineParameter&>(*m_pParameter);
    int32_t start = 0;
    int32_t order = 2;
    uint32_t width = 1;
    parameter.GetStartDerivative(start);
    parameter.GetDerivative(order);
    parameter.GetDerivativeWidth(width);
    // A width of 0 would make the scale 0 and the amplitude 1 / 0: it counts
    // as unset.
    width = std::max(width, 1U);
    std::vector<double> work = *y;
    // Keeps the pass count from going negative: start 1 and order 2 make one pass, start 3 and
    // order 2 none.
    start = std::min(start, order);
    if (order > start)
    {
        CSGDerivativeParameter derivative;
        // Capped first, because a larger unsigned width would not fit the signed argument.
        derivative.SetWidth(static_cast<int32_t>(std::min<uint32_t>(width, std::numeric_limits<int32_t>::max())));
        CFilter filter(kSGDerivativeFilter, derivative, status);
        for (int32_t pass = start; pass < order; ++pass)
        {
            filter.Filter(nullptr, &work, status);
        }
    }
    // width^order by repeated squaring.
    double factor = 1.0;
    double base = static_cast<double>(width);
    // The exponent is the order itself, not the number of passes run; a negative order counts as 0
    // and leaves the factor at 1.
    for (auto e = static_cast<uint32_t>(std::max(order, 0)); e != 0; e >>= 1)
    {
        if ((e & 1U) != 0)
        {
            factor *= base;
        }
        base *= base;
    }
    const double amplitude = HistogramNoise(work, factor, parameter.GetLimitHalfHeightSearch());
    double sum = 0.0;
    size_t inside = 0;
    for (const double v : work)
    {
        if (-amplitude <= v && v <= amplitude)
        {
            sum += v * v;
            ++inside;
        }
    }
    // With nothing inside the amplitude the rms is 0 instead of 0 / 0.
    const double rms = inside == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(inside));
    double level = rms * factor * kLevelFactor;
    double floor = 0.0;
    // Floors only raise the level: 45 with floors 30 and 60 ends at 60.
    if (parameter.GetLevelFloorA(floor) && floor > level)
    {
        level = floor;
    }
    if (parameter.GetLevelFloorB(floor) && floor > level)
    {
        level = floor;
    }
    static_cast<CBaseLineResult&>(*m_pResult).SetLevel(level);
}

} // namespace KORU::QOR
