// The intensity-dependent corrections of peak positions and intensities,
// from the intensity correction record a finder parameter carries (Option10):
//
// - a relative shift of each position that grows with the natural logarithm
//   of the peak's intensity per scan: with I the intensity, s the scan
//   count and k = offsetNumerator / offsetDivisor, a position p of a peak
//   with I > s c2 becomes p - (p + k) d, d = (c1 ln(I / s) + c0) 1e-6
//   (c0 and c1 in parts per million, c2 the per-scan intensity above which
//   the shift applies, 0 when only two coefficients are given);
// - a factor per intensity from the linear intensity-response coefficient
//   c3: the measured over the corrected intensity, 1 / (1 + c3 I / s) where
//   that is positive.
//
// Statuses: 1 success (also for empty vectors); 1462 too few coefficients
// (fewer than 2 for positions, 4 for factors), a scan count of 0, or fewer
// intensities than positions; 1463 an offset that is no finite number (a
// divisor of 0), or an offset to be taken from a transformator that is
// missing or whose physical constants are not of the time-of-flight form.
// Positions change only with status 1.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/core/parameters/FinderParameter.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kCorrectionRecordUnusable = 1462;
inline constexpr uint32_t kCorrectionNoOffset = 1463;

// positions[i] is corrected with intensities[i].
uint32_t CorrectPositionsByIntensity(const tagIntensityCorrection& correction, double offsetDivisor,
                                     double offsetNumerator, const std::vector<double>& intensities,
                                     std::vector<double>& positions);

// The record's offset; when both its numerator and divisor are 0.0, the
// time-of-flight data window of the transformator: the delay as numerator,
// the time base as divisor.
uint32_t CorrectPositionsByIntensity(const tagIntensityCorrection& correction,
                                     Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                     const std::vector<double>& intensities, std::vector<double>& positions);

// One position with its intensity, as the vector form.
uint32_t CorrectPositionByIntensity(const tagIntensityCorrection& correction,
                                    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                    double intensity, double& position);

// factors gets one value per intensity; on 1462 it is emptied.
uint32_t IntensityCorrectionFactors(const tagIntensityCorrection& correction,
                                    const std::vector<double>& intensities, std::vector<double>& factors);

} // namespace KORU::QOR
