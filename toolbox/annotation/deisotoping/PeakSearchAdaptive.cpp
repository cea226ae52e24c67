// The peak search of ion-trap and temperature-compensated TOF spectra:
// low intensities zeroed, the top-hat baseline subtracted, and the noise
// level of the folder-format finder chosen by the character of the
// spectrum.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PeakSearchSteps.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The level of sparse counting data: 100/3.
constexpr double kCountingNoiseLevel = 100.0 / 3.0;
// Points within this fraction of the largest intensity count as zero.
constexpr double kLowIntensityFraction = 0.0001;

// The heights of the strict interior local maxima of y.
std::vector<double> LocalMaximumHeights(const std::vector<double>& y)
{
    std::vector<double> heights;
    for (size_t i = 1; i + 1 < y.size(); ++i)
    {
        if (y[i] > y[i - 1] && y[i] > y[i + 1])
        {
            heights.push_back(y[i]);
        }
    }
    return heights;
}

} // namespace

using namespace PEAKSEARCH;

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksAdaptiveNoise(const TMass* masses, TIntensity* intensities,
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
    SetUpIonTrapTopHat(topHat, *calibrator, 25);

    const std::vector<double> x(masses, masses + count);
    std::vector<double> y(intensities, intensities + count);
    const double maxY = y.empty() ? 0.0 : *std::max_element(y.begin(), y.end());
    const double thr = maxY * kLowIntensityFraction;
    topHat.CHistogramNoiseParameter::SetOption3(thr);

    // Below the magnitude of a negative minimum (or below thr) is zero.
    const double minY = y.empty() ? 0.0 : *std::min_element(y.begin(), y.end());
    const double floor = minY < 0.0 ? std::fabs(minY) : thr;
    for (double& v : y)
    {
        if (v < floor)
        {
            v = 0.0;
        }
    }

    CFunction noise;
    SubtractBaseLine(topHat, &x, y, noise);
    std::copy(y.begin(), y.end(), intensities);

    std::vector<double> noiseValues;
    noise.GetValues(x, noiseValues);

    size_t nearZero = 0;
    for (const double v : y)
    {
        if (v > -thr && v < thr)
        {
            ++nearZero;
        }
    }
    const bool sparse = 2 * nearZero > y.size();
    // NaN is not integral: it never equals its ceiling.
    const bool integral = std::all_of(y.begin(), y.end(), [](double v) { return v == std::ceil(v); });

    CTorvePeakFinderParameter finderParameter;
    if (!sparse)
    {
        finderParameter.SetOption5Function(noise);
    }
    else if (integral)
    {
        finderParameter.CBaseFinderParameter::SetOption5(kCountingNoiseLevel);
    }
    else
    {
        // The median height of the local maxima (the upper middle one of
        // an even count) against the noise function's range. Without a
        // local maximum there is no such height: the noise function, as
        // for other data.
        std::vector<double> heights = LocalMaximumHeights(y);
        bool constant = false;
        double m = 0.0;
        if (!heights.empty() && !noiseValues.empty())
        {
            const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
            std::nth_element(heights.begin(), middle, heights.end());
            m = *middle;
            const auto [smallest, largest] = std::minmax_element(noiseValues.begin(), noiseValues.end());
            constant = 0.1 * m > *smallest || 2.5 * m > *largest;
        }
        if (constant)
        {
            finderParameter.CBaseFinderParameter::SetOption5(m);
        }
        else
        {
            finderParameter.SetOption5Function(noise);
        }
    }
    // The noise floor of the folder-format finder.
    finderParameter.SetOption7(thr);
    tagIntensityCorrection correction;
    if (parameter.GetOption10(correction))
    {
        finderParameter.SetOption10(correction);
    }
    SetUpIonTrapFinder(finderParameter, parameter, *calibrator, 40.0);
    return RunFolderFinderByMass(finderParameter, y, result);
}

template bool CDeisotoping<double, double>::FindPeaksAdaptiveNoise(const double*, double*, uint32_t, PeakHolder&,
                                                                   const CWisp2Parameter&);

} // namespace KORU::QOR
