// The shared steps of the peak search and the workers for FT-ICR and TOF
// spectra.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PeakSearchSteps.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cstdio>

namespace KORU::QOR
{

namespace PEAKSEARCH
{

CBasePeakFinderResult& EnsureResult(std::shared_ptr<CBasePeakFinderResult>& peaks)
{
    if (!peaks)
    {
        peaks = std::make_shared<CSumPeakFinderResult>();
    }
    return *peaks;
}

std::unique_ptr<CCalibrator> TakeCalibrator(const CWisp2Parameter& parameter)
{
    std::unique_ptr<CCalibrator> calibrator;
    if (!parameter.GetCalibrator(calibrator))
    {
        return nullptr;
    }
    return calibrator;
}

void SubtractBaseLine(const CTopHatBaseLineParameter& parameter, const std::vector<double>* x,
                      std::vector<double>& y, CFunction& noise)
{
    // The baseline function, which no search uses, is not built: it would
    // hold a support point per data point.
    CTopHatBaseLineParameter withoutBaseline = parameter;
    withoutBaseline.SetKeepBaselineFunction(false);
    uint32_t status = 1;
    CFilter filter(kTopHatFilter);
    filter.SetParameter(withoutBaseline, &status);
    filter.Filter(x, &y, &status);
    // The result's functions share their support points with the filter's.
    CBaseLineResult result;
    filter.GetResult(result, &status);
    // A baseline the parameter tells the filter to skip is not missing: the
    // message is for a baseline that was asked for and did not come. The
    // noise function is always reported, as every search goes on with it.
    bool skipBaseline = false;
    parameter.CBaseLineParameter::GetOption4(skipBaseline);
    if (!result.HasBaselineFunction() && !skipBaseline)
    {
        std::fputs("Can't get baselineFunction\n", stdout);
    }
    if (!result.TakeNoiseFunction(noise))
    {
        noise = CFunction();
        std::fputs("Can't get noiseFunction\n", stdout);
    }
}

namespace
{

bool SearchWith(CFinder& finder, std::vector<double>& y, CBasePeakFinderResult& result)
{
    uint32_t status = 1;
    finder.Find(nullptr, &y, &status);
    if (status != 1)
    {
        return false;
    }
    finder.GetResult(result, &status);
    return status == 1;
}

} // namespace

bool RunFinderDroppingParameter(uint32_t finderType, std::unique_ptr<CParameter> parameter, std::vector<double>& y,
                                CBasePeakFinderResult& result)
{
    CFinder finder(finderType);
    uint32_t status = 1;
    finder.SetParameter(*parameter, &status);
    parameter.reset();
    return status == 1 && SearchWith(finder, y, result);
}

bool RunFinder(uint32_t finderType, const CParameter& parameter, std::vector<double>& y,
               CBasePeakFinderResult& result)
{
    CFinder finder(finderType);
    uint32_t status = 1;
    finder.SetParameter(parameter, &status);
    return status == 1 && SearchWith(finder, y, result);
}

double CappedThreshSN(const CWisp2Parameter& parameter)
{
    constexpr double kCap = 1.5;
    double threshSN = kCap;
    parameter.GetThreshSN(threshSN);
    return std::min(threshSN, kCap);
}

void SetUpIonTrapTopHat(CTopHatBaseLineParameter& topHat, const CCalibrator& calibrator, uint64_t histogramOption2)
{
    topHat.SetCalibrator(calibrator);
    topHat.SetPreset(4);
    topHat.SetMedianOffset(false);
    topHat.SetPreFilter(false);
    topHat.CHistogramNoiseParameter::SetOption2(histogramOption2);
    topHat.SetUseIonNoise(false);
    topHat.CBaseLineParameter::SetOption4(true);
}

void SetUpIonTrapFinder(CTorvePeakFinderParameter& finderParameter, const CWisp2Parameter& parameter,
                        const CCalibrator& calibrator, double centroidLevelPercent)
{
    finderParameter.SetThreshSN(CappedThreshSN(parameter));
    finderParameter.SetRelativeThresholdBasePeak(0.0);
    finderParameter.SetCalibrator(calibrator);
    finderParameter.SetCentroidLevelPercent(centroidLevelPercent);
    finderParameter.SetFlag5(true);
    finderParameter.SetOptionalFactor(0.25);
    finderParameter.CBaseFinderParameter::SetOption9(6u);
    finderParameter.SetMaxNumberOfPeaks(20000);
}

bool RunFolderFinderByMass(const CParameter& parameter, std::vector<double>& y, CBasePeakFinderResult& result)
{
    if (!RunFinder(kFolderFormatFinder, parameter, y, result))
    {
        return false;
    }
    result.SortByKey(kMassAscending);
    return true;
}

} // namespace PEAKSEARCH

using namespace PEAKSEARCH;

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksIcr(TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                                                   const CWisp2Parameter& parameter)
{
    CBasePeakFinderResult& result = EnsureResult(peaks);
    TransformatorPtr transformator;
    if (!parameter.GetCalibrationTransformator(transformator))
    {
        return false;
    }
    bool optionalSwitch = false;
    parameter.GetOptionalSwitch(optionalSwitch);

    CTopHatBaseLineParameter topHat;
    topHat.SetCalibrationTransformator(transformator);
    topHat.SetMedianOffset(!optionalSwitch);
    if (optionalSwitch)
    {
        topHat.CHistogramNoiseParameter::SetOption9(true);
    }

    // The folder-format finder runs the top-hat baseline itself.
    CTorvePeakFinderParameter finderParameter;
    finderParameter.SetBaseLineParameter(&topHat);
    finderParameter.SetThreshSN(1.5);
    finderParameter.SetRelativeThresholdBasePeak(0.0);
    finderParameter.SetCalibrationTransformator(transformator);
    finderParameter.SetCentroidLevelPercent(80.0);
    finderParameter.SetFlag5(true);
    finderParameter.SetFlag4(true);

    std::vector<double> y(intensities, intensities + count);
    if (!RunFinder(kFolderFormatFinder, finderParameter, y, result))
    {
        return false;
    }
    // The FT-ICR side-peak clean-up with the close window 0.5, estimate 2
    // and mode 0 (its further values unset); it acts only on FT-ICR
    // calibrations, and its status is not examined.
    result.RemoveSidePeaksByMode(transformator, 0.5, 2, 0);
    return true;
}

namespace
{

// Whether more than half of the corrected intensities lie below the zero
// limit of the single-ion noise estimate, which counts them as no ion.
bool CountsTooFewIonNoisePoints(const std::vector<double>& y)
{
    const auto below = static_cast<size_t>(
        std::count_if(y.begin(), y.end(), [](double v) { return v < kMeanBaselineZeroBelow; }));
    return 2 * below > y.size();
}

// The TOF search on the masses x and the intensities y; the corrected
// intensities are also written to `writeBack` (when given) before the
// finder runs, which only reads y.
bool SearchTof(const std::vector<double>& x, std::vector<double>& y, double* writeBack, CBasePeakFinderResult& result,
               const CWisp2Parameter& parameter)
{
    const std::unique_ptr<CCalibrator> calibrator = TakeCalibrator(parameter);
    if (!calibrator)
    {
        return false;
    }
    CTopHatBaseLineParameter topHat;
    topHat.SetCalibrator(*calibrator);
    topHat.SetPreset(2);
    topHat.SetMedianOffset(false);
    topHat.CHistogramNoiseParameter::SetOption2(20);
    topHat.SetUseIonNoise(true);
    CFunction noise;
    SubtractBaseLine(topHat, &x, y, noise);
    if (CountsTooFewIonNoisePoints(y))
    {
        // The single-ion estimate counts only values from its zero limit on:
        // on a profile whose noise lies below that limit it counts no noise
        // point and measures the patterns. The noise then comes from the
        // top-hat's histogram estimate on the corrected intensities.
        CTopHatBaseLineParameter histogram = topHat;
        histogram.SetUseIonNoise(false);
        histogram.CBaseLineParameter::SetOption4(true);
        std::vector<double> corrected = y;
        SubtractBaseLine(histogram, &x, corrected, noise);
    }
    // The caller gets the baseline-subtracted intensities, whatever the
    // search below does.
    if (writeBack != nullptr)
    {
        std::copy(y.begin(), y.end(), writeBack);
    }

    auto finderParameter = std::make_unique<CTorvePeakFinderParameter>();
    finderParameter->SetOption5Function(std::move(noise));
    finderParameter->SetThreshSN(1.0);
    finderParameter->SetRelativeThresholdBasePeak(0.0);
    finderParameter->SetCalibrator(*calibrator);
    finderParameter->SetCentroidLevelPercent(80.0);
    finderParameter->SetFlag5(true);
    finderParameter->SetOptionalFactor(0.5);
    // The half window of the peak analysis, 5 points.
    finderParameter->SetOption8(5u);
    finderParameter->SetFlag1(false);

    // The finder has no baseline parameter: it reads y and leaves it as it
    // is, so that y still holds the corrected intensities afterwards.
    if (!RunFinderDroppingParameter(kFolderFormatFinder, std::move(finderParameter), y, result))
    {
        return false;
    }
    // The satellite clean-up with the mass window 1.1 to the left and to
    // the right: satellites below 10 % of a stronger peak go.
    return result.RemoveSatellitePeaks(1.1, 1.1, 10.0) == 1;
}

} // namespace

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksTof(const TMass* masses, TIntensity* intensities, uint32_t count,
                                                   PeakHolder& peaks, const CWisp2Parameter& parameter)
{
    CBasePeakFinderResult& result = EnsureResult(peaks);
    // The masses as the filter takes them, and the search's own copy of the
    // intensities.
    const std::vector<double> x(masses, masses + count);
    std::vector<double> y(intensities, intensities + count);
    return SearchTof(x, y, intensities, result, parameter);
}

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksTofInPlace(const std::vector<TMass>& masses,
                                                          std::vector<TIntensity>& intensities, PeakHolder& peaks,
                                                          const CWisp2Parameter& parameter)
{
    CBasePeakFinderResult& result = EnsureResult(peaks);
    return SearchTof(masses, intensities, nullptr, result, parameter);
}

template bool CDeisotoping<double, double>::FindPeaksIcr(double*, uint32_t, PeakHolder&, const CWisp2Parameter&);
template bool CDeisotoping<double, double>::FindPeaksTof(const double*, double*, uint32_t, PeakHolder&,
                                                         const CWisp2Parameter&);
template bool CDeisotoping<double, double>::FindPeaksTofInPlace(const std::vector<double>&, std::vector<double>&,
                                                                PeakHolder&, const CWisp2Parameter&);

} // namespace KORU::QOR
