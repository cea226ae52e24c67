// Small pieces the baseline filters share: the calibration a run works
// with and the status without one, and the conversions of computed counts
// and indexes to integers.
#pragma once

#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/filters/LinearCalibration.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// A calibration-based estimate asked for without a calibration.
inline constexpr uint32_t kNoCalibration = 1300;

// The parameter's calibration when it holds one; otherwise a linear one
// built from the first n points of x (from the indexes without x), which
// the caller drops at the end of its run. Empty when neither exists. `own`,
// when given, tells whether the calibration is the run's own linear one.
TransformatorPtr RunTransformator(const CBaseFilterParameter& parameter, const std::vector<double>* x, size_t n,
                                  bool* own = nullptr);

// trunc(value) as a signed 32-bit number, saturating at the ends of the
// range; NaN gives `nan`.
int32_t TruncToInt32(double value, int32_t nan = 0);

} // namespace KORU::QOR
