// The iterative mean baseline and noise of a profile spectrum: a clipped
// running mean as the baseline and three times a clipped running standard
// deviation around it as the noise, refined in up to 20 passes. Each pass
// lets into the mean only the points at most two thirds of the previous
// noise above the previous baseline, and into the deviations only those
// that are small against the previous noise.
//
// The window spans the points between M / F and M * F around the midpoint
// mass M of the spectrum, with F = 1.15^max(log10(M) - 2, 1).
#pragma once

#include "toolbox/core/CalibInterfaces.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Values below this count as 0.0 in the estimation.
inline constexpr double kMeanBaselineZeroBelow = 2.0;
inline constexpr uint32_t kMeanBaselineMaxPasses = 20;

// Without recordPasses: [final baseline, final noise] with keepBaseline,
// else [final noise]. With recordPasses: [baseline 1, noise 1, baseline 2,
// ...], one pair per pass that ended without divergence. An empty spectrum
// gives empty series (and no pairs with recordPasses).
std::vector<std::vector<double>> MeanBaselineNoiseIterate(const std::vector<double>& y,
                                                          ICalibTransformation& calibrator, bool keepBaseline,
                                                          bool recordPasses, bool useThreshold, double threshold);

// The same routine under the name the mean-baseline filters use.
inline std::vector<std::vector<double>> SingleIonNoiseProfiles(const std::vector<double>& y,
                                                               ICalibTransformation& calibrator,
                                                               bool keepFirstProfile, bool keepHistory,
                                                               bool thresholdOn, double threshold)
{
    return MeanBaselineNoiseIterate(y, calibrator, keepFirstProfile, keepHistory, thresholdOn, threshold);
}

// The window length in points; at least 1 (a calibration that gives no
// positive length takes 1).
int32_t MeanBaselineWindowLength(const std::vector<double>& y, ICalibTransformation& calibrator);

// One pass over y with the previous baseline a and noise b (each of the
// length of y) and window w (taken as at least 1); baseline and noise get
// the length of y.
void MeanBaselineNoisePass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b,
                           int32_t w, std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold,
                           double threshold, bool absoluteDeviations);

} // namespace KORU::QOR
