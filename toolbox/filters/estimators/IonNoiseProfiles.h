// The ion-noise profile functions: the noise (and on request the baseline)
// of a spectrum from the single-ion noise model instead of histogram
// statistics. The model's profile routine works along the mass axis through
// the spectrum's calibration; its last profile becomes the noise function of
// mass (linear interpolation) and its mean the noise level, the profile
// before it, when asked for, the baseline function and level.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/CalibrationSetting.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// profiles gets the model's profiles, each as long as y (with withBaseline
// the baseline profile, then the noise profile). The noise level is set to 0
// first. Returns the status of building the last function, or 2101 when the
// model gave no profile or y holds no points (both functions and the
// baseline level untouched).
// The baseline outputs are written only when a baseline profile exists.
uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, CCalibrator& calibrator, CFunction& noiseFunction,
                                  double& noiseLevel, bool withBaseline, CFunction& baselineFunction,
                                  double& baselineLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles);

// The same through a calibrator made from the transformator.
uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, TransformatorPtr transformator,
                                  CFunction& noiseFunction, double& noiseLevel, bool withBaseline,
                                  CFunction& baselineFunction, double& baselineLevel, bool thresholdOn,
                                  double threshold, std::vector<std::vector<double>>& profiles);

// The noise alone (withBaseline false).
uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, CCalibrator& calibrator, CFunction& noiseFunction,
                                  double& noiseLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles);
uint32_t EstimateIonNoiseProfiles(const std::vector<double>& y, TransformatorPtr transformator,
                                  CFunction& noiseFunction, double& noiseLevel, bool thresholdOn, double threshold,
                                  std::vector<std::vector<double>>& profiles);

} // namespace KORU::QOR
