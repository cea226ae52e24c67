// The total intensity of a spectrum: the plain sum, the sum after a median
// baseline, or the summed intensity of the peaks a sum peak search finds.
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

using namespace CALIBRATION_TOOLS;

namespace
{

// These are the mode values GetTotalIntensity takes. Its final choice treats whatever is not the
// baseline mode as the peak sum, so a new mode needs its own branch ahead of that.
constexpr uint32_t kBaselineFilteredSum = 0;
constexpr uint32_t kFoundPeakSum = 1;
constexpr uint32_t kPlainSum = 2;

// Identifiers given to the CFilter and CFinder constructors; they are not modes and are numbered
// independently of them.
constexpr uint32_t kMedianBaseLineFilter = 5;
constexpr uint32_t kSumPeakFinder = 4;

// The sum peak search's settings, and the ratio a peak's signal to noise
// must exceed to count.
constexpr double kFinderThresholdSN = 1.0;
constexpr uint32_t kFinderPeakWidthPoints = 2;
constexpr double kCountedSignalToNoise = 1.3;

// An empty vector gives 0.0.
double Sum(const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double v : values)
    {
        sum += v;
    }
    return sum;
}

// Writes a step's status to the caller's when it is not 1.
void Report(uint32_t* status, uint32_t step)
{
    // A step that succeeds writes nothing, so it cannot hide an earlier failure; of several
    // failures the last one stays. The caller's status must therefore be preset to kDone before
    // the first step.
    if (status != nullptr && step != kDone)
    {
        *status = step;
    }
}

// Runs one filter or finder step with a status of its own, preset to 1, and
// reports it; returns it.
template <class Step> uint32_t RunStep(uint32_t* status, Step step)
{
    // The separate status lets the outcome be returned even when the caller passed no status
    // pointer.
    uint32_t own = kDone;
    step(&own);
    Report(status, own);
    return own;
}

// The filter works in place on the intensities, so the caller hands in a copy. Only the outcome of
// the filtering decides between the sum and 0.0; a status from setting the parameter is just
// reported.
double BaselineFilteredSum(const CCalibrator& calibrator, const std::vector<double>& masses,
                           std::vector<double>& intensities, uint32_t* status)
{
    CMedianBaseLineParameter parameter;
    parameter.SetCalibrator(calibrator);
    CFilter filter(kMedianBaseLineFilter);
    RunStep(status, [&](uint32_t* s) { filter.SetParameter(parameter, s); });
    const uint32_t filtered = RunStep(status, [&](uint32_t* s) { filter.Filter(&masses, &intensities, s); });
    return filtered == kDone ? Sum(intensities) : 0.0;
}

// Sums the absolute intensities of the peaks found, not the data points. No peaks, or none that
// qualify, gives 0.0.
double FoundPeakSum(const CCalibrator& calibrator, const std::vector<double>& masses,
                    std::vector<double>& intensities, uint32_t* status)
{
    CSumPeakFinderParameter parameter;
    parameter.SetCalibrator(calibrator);
    parameter.SetThreshSN(kFinderThresholdSN);
    parameter.SetPeakWidthPoints(kFinderPeakWidthPoints);
    CMedianBaseLineParameter baseline;
    baseline.SetCalibrator(calibrator);
    // Handed over by address, so the baseline parameter is kept in scope until the peaks have been
    // read.
    parameter.SetBaseLineParameter(&baseline);

    // Every step runs whatever the one before gave.
    CFinder finder(kSumPeakFinder);
    CPeakFinderResult result;
    RunStep(status, [&](uint32_t* s) { finder.SetParameter(parameter, s); });
    RunStep(status, [&](uint32_t* s) { finder.Find(&masses, &intensities, s); });
    RunStep(status, [&](uint32_t* s) { finder.GetResult(result, s); });

    double sum = 0.0;
    for (const tagPeakFinderResult& peak : result.GetPeakList())
    {
        // The search threshold of 1.0 is looser than this one, and the comparison is strict: peaks
        // with ratios 1.2, 1.3 and 2.0 and intensities 10, 20 and 30 sum to 30.
        if (peak.m_bHasSignalToNoise && peak.m_dSignalToNoise > kCountedSignalToNoise &&
            peak.m_bHasAbsIntensity)
        {
            sum += peak.m_dAbsIntensity;
        }
    }
    return sum;
}

} // namespace

double CCalibrationTools::GetTotalIntensity(uint32_t mode, CalibrationTransformatorPtr transformator,
                                            const std::vector<double>* masses,
                                            const std::vector<double>* intensities, uint32_t* status) const
{
    if (intensities == nullptr)
    {
        Report(status, kNoIntensities);
        return 0.0;
    }
    // Needed because Report writes failures only; without it a successful call would leave the
    // caller's old value standing.
    if (status != nullptr)
    {
        *status = kDone;
    }
    // Answered before the transformator is looked at, so a plain sum needs neither masses nor a
    // calibration.
    if (mode == kPlainSum)
    {
        return Sum(*intensities);
    }
    // An unknown mode yields 0.0 with the status left at kDone.
    if (mode != kBaselineFilteredSum && mode != kFoundPeakSum)
    {
        return 0.0;
    }
    // The filter and the finder take non-const pointers, while the caller's vectors are const, so
    // both work on copies.
    std::vector<double> y = *intensities;
    std::vector<double> x;
    if (masses != nullptr)
    {
        x = *masses;
    }
    else
    {
        if (!transformator)
        {
            Report(status, kEmptyTransformator);
            return 0.0;
        }
        // Without masses each point's position stands in for them: three intensities give the
        // indices 0.0, 1.0 and 2.0, which the transformator turns into masses.
        std::vector<double> indexes(y.size());
        for (size_t i = 0; i < indexes.size(); ++i)
        {
            indexes[i] = static_cast<double>(i);
        }
        transformator->DIndicesToMasses(indexes, x);
    }
    const CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    return mode == kBaselineFilteredSum ? BaselineFilteredSum(calibrator, x, y, status)
                                        : FoundPeakSum(calibrator, x, y, status);
}

double CCalibrationTools::GetTotalIntensity(uint32_t mode, const CCalibrator& calibrator,
                                            const std::vector<double>* masses,
                                            const std::vector<double>* intensities, uint32_t* status) const
{
    return GetTotalIntensity(mode, Koru::WUN::Transformation::ToTransformator(calibrator), masses,
                             intensities, status);
}

} // namespace KORU::QOR
