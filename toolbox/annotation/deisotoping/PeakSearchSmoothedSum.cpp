// The peak search of linear, PSD and KITE spectra: the top-hat baseline,
// a running median of five points and the sum peak finder, whose peaks are
// raised to the highest raw intensity within two points, since the median
// flattens the tops.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PeakSearchSteps.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <algorithm>

namespace KORU::QOR
{

namespace
{

constexpr uint64_t kMedianWindow = 5;
// A peak's intensity is compared with the raw points this far on each side.
constexpr int64_t kRaiseReach = 2;

} // namespace

using namespace PEAKSEARCH;

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksSmoothedSum(const TMass* masses, TIntensity* intensities,
                                                           uint32_t count, PeakHolder& peaks,
                                                           const CWisp2Parameter& parameter)
{
    CBasePeakFinderResult& result = EnsureResult(peaks);
    const std::unique_ptr<CCalibrator> calibrator = TakeCalibrator(parameter);
    if (!calibrator)
    {
        return false;
    }

    CTopHatBaseLineParameter topHat;
    topHat.SetCalibrator(*calibrator);
    topHat.SetPreset(3);
    topHat.SetUseIonNoise(true);
    topHat.SetMedianOffset(false);
    topHat.SetOption5(0.0);
    topHat.SetPreFilter(true);
    topHat.SetClipNegative(false);

    // Unlike the other workers, this one fails on a refused filter step.
    uint32_t status = 1;
    CFilter filter(kTopHatFilter);
    filter.SetParameter(topHat, &status);
    if (status != 1)
    {
        return false;
    }
    const std::vector<double> x(masses, masses + count);
    std::vector<double> y(intensities, intensities + count);
    filter.Filter(&x, &y, &status);
    if (status != 1)
    {
        return false;
    }
    CBaseLineResult baseLineResult;
    filter.GetResult(baseLineResult, &status);
    if (status != 1)
    {
        return false;
    }
    CFunction noise;
    baseLineResult.GetNoiseFunction(noise);

    std::vector<double> smoothed;
    RunningPercentileFilter(y, kMedianWindow, 0.5, smoothed, true, false);
    y.swap(smoothed);

    CSumPeakFinderParameter finderParameter;
    finderParameter.SetOption5Function(noise);
    finderParameter.SetThreshSN(2.0);
    finderParameter.SetRelativeThresholdBasePeak(0.0);
    finderParameter.SetCalibrator(*calibrator);
    finderParameter.SetPeakWidthPoints(5);
    double bound = 0.0;
    if (parameter.GetMassRangeLow(bound))
    {
        finderParameter.SetMassRangeLow(bound);
    }
    if (parameter.GetMassRangeHigh(bound))
    {
        finderParameter.SetMassRangeHigh(bound);
    }

    if (!RunFinder(kSumFinder, finderParameter, y, result))
    {
        return false;
    }

    std::vector<double> peakMasses;
    std::vector<double> peakIntensities;
    result.GetMasses(peakMasses);
    result.GetAbsIntensities(peakIntensities);
    std::vector<uint32_t> indices;
    calibrator->MassToIndex(peakMasses, indices);
    // A failed conversion may leave fewer indices than peaks: the peaks
    // without an index keep their intensity.
    const size_t n = std::min(indices.size(), peakIntensities.size());
    const auto last = static_cast<int64_t>(count) - 1;
    for (size_t j = 0; j < n; ++j)
    {
        const auto i = static_cast<int64_t>(indices[j]);
        const int64_t from = std::max<int64_t>(i - kRaiseReach, 0);
        const int64_t to = std::min<int64_t>(i + kRaiseReach, last);
        if (from > to)
        {
            continue;
        }
        const double highest = *std::max_element(intensities + from, intensities + to + 1);
        if (highest > peakIntensities[j])
        {
            peakIntensities[j] = highest;
        }
    }
    result.SetAbsIntensities(peakIntensities);
    return true;
}

template bool CDeisotoping<double, double>::FindPeaksSmoothedSum(const double*, double*, uint32_t, PeakHolder&,
                                                                 const CWisp2Parameter&);

} // namespace KORU::QOR
