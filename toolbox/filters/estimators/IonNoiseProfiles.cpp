/*
 * Turns the single-ion noise profiles of a spectrum into noise and baseline functions of mass,
 * each with a mean level. The first overload does the work; the one with a transformator and
 * baseline outputs builds a calibrator for it, and the two without baseline outputs pass throwaway
 * ones. The position of a profile carries its meaning: the noise is read from the end, the
 * baseline from the place before it.
 */
#include "toolbox/filters/estimators/IonNoiseProfiles.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/ToolboxCodes.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include <utility>

namespace KORU::QOR
{

namespace
{

// Linear interpolation between the support points.
constexpr uint32_t kLinearFunction = 2;

} // namespace

uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, CCalibrator& calibrator, CFunction& noiseFunction,
                                  double& noiseLevel, bool withBaseline, CFunction& baselineFunction,
                                  double& baselineLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles)
{
    RegisterNoiseEstimatorServices();
    // profiles and noiseLevel are overwritten before the return for an empty y, so no values of an
    // earlier call remain in them.
    profiles = SingleIonNoiseProfiles(y, calibrator, withBaseline, false, thresholdOn, threshold);
    noiseLevel = 0.0;
    // The mass of each index as DIndexToMass gives it, with the constants
    // of the conversion formed once.
    std::vector<double> masses;
    calibrator.LeadingIndicesToMasses(y.size(), masses);
    // Stands until an Init call replaces it, so it is also the result when the model gives no
    // profile.
    uint32_t status = CODES::kFunctionConditionFailed;
    if (y.empty())
    {
        // The profiles of a spectrum without points hold no points either:
        // there is nothing to interpolate, as without a profile.
        return status;
    }
    if (!profiles.empty())
    {
        const std::vector<double>& noise = profiles.back();
        noiseLevel = MeanNoiseLevel(noise);
        noiseFunction.Init(kLinearFunction, masses, noise, &status);
    }
    // The number of profiles decides here, not withBaseline. With two profiles, index 2 - 2 = 0 is
    // the baseline and index 1 the noise.
    if (profiles.size() >= 2)
    {
        const std::vector<double>& baseline = profiles[profiles.size() - 2];
        baselineLevel = MeanNoiseLevel(baseline);
        baselineFunction.Init(kLinearFunction, masses, baseline, &status);
    }
    return status;
}

uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, TransformatorPtr transformator,
                                  CFunction& noiseFunction, double& noiseLevel, bool withBaseline,
                                  CFunction& baselineFunction, double& baselineLevel, bool thresholdOn,
                                  double threshold, std::vector<std::vector<double>>& profiles)
{
    // The calibrator lives only for this call, so changes made to it while the profiles are formed
    // do not reach the caller.
    CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(std::move(transformator));
    return EstimateIonNoiseProfiles(y, calibrator, noiseFunction, noiseLevel, withBaseline, baselineFunction,
                                    baselineLevel, thresholdOn, threshold, profiles);
}

uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, CCalibrator& calibrator, CFunction& noiseFunction,
                                  double& noiseLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles)
{
    // The full overload needs somewhere to put a baseline even when none is requested; both locals
    // are discarded on return.
    CFunction baseline;
    double baselineLevel = 0.0;
    return EstimateIonNoiseProfiles(y, calibrator, noiseFunction, noiseLevel, false, baseline, baselineLevel,
                                    thresholdOn, threshold, profiles);
}

uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, TransformatorPtr transformator,
                                  CFunction& noiseFunction, double& noiseLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles)
{
    CFunction baseline;
    double baselineLevel = 0.0;
    return EstimateIonNoiseProfiles(y, std::move(transformator), noiseFunction, noiseLevel, false, baseline,
                                    baselineLevel, thresholdOn, threshold, profiles);
}

} // namespace KORU::QOR
