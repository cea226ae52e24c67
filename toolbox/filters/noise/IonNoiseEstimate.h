// The single-ion noise estimation: one noise value per point of a profile
// spectrum, the larger of the single-ion floor a + b * t (t the block index)
// and k times the mean absolute deviation of the in-band samples around a
// running median, over a window whose length follows the calibration.
//
// Quantiles come from a histogram of intensity bins and three rank cursors
// that walk through it as samples enter and leave the window (centre, lower
// and upper rank); a quantile is the centre of the bin that holds the
// element of the wanted rank. Each step costs a few counter updates and
// short searches over empty bins, so the estimation is linear in n.
//
// Inputs the passes cannot work with (no points, no transformator, a block
// length of 0, a non-finite intensity or bin width, fewer than 3h + 1 whole
// blocks, a histogram beyond the bin budget) end with their own status and
// the floor a + b * t as the result; nothing past the data is read.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/core/parameters/NoiseEstimation.h"
#include "toolbox/filters/noise/NoiseResults.h"
#include "toolbox/filters/noise/SingleIonProperties.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

using IonNoiseTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// Statuses of the estimation beside 1 (computed).
inline constexpr uint32_t kIonNoiseUnknownVariant = 4;
// No points, a block length of 0, a non-finite intensity or bin width, or
// too few whole blocks for the window (K < 3h + 1).
inline constexpr uint32_t kIonNoiseDataUnusable = 2406;
inline constexpr uint32_t kIonNoiseNoTransformator = 2407;
// The histogram would need more than kIonNoiseMaxBins bins.
inline constexpr uint32_t kIonNoiseHistogramTooLarge = 2408;

// 2^24 bins (128 MiB of counts): far above what a spectrum of real
// intensities needs with a sensible bin width.
inline constexpr uint64_t kIonNoiseMaxBins = uint64_t{1} << 24;

// Fills the result with the noise (variants 1 and 2) or the running maximum
// (variant 0), its mean and its smallest element. On any status but 1 the
// result holds the floor a + b * t of every point instead. Returns the
// status of the core; callers may ignore it.
uint32_t IonNoiseEstimate(SingleIonNoiseEstimator& work, const std::vector<double>& y,
                          const IonNoiseTransformatorPtr& transformator, const CIonNoiseParameter& parameter,
                          CNoiseResultByVector& result);

// 1 after a computed variant, with noise and centre set to n values; any
// other status leaves both as they were.
uint32_t IonNoiseEstimateCore(SingleIonNoiseEstimator& work, const std::vector<double>& y,
                              const IonNoiseTransformatorPtr& transformator, const CIonNoiseParameter& parameter,
                              std::vector<double>& noise, std::vector<double>& centre);

// The window length in points: the points between M / F and M * F with
// M = x(0) + 0.5 * x(n - 1) and F = 1.15^max(log10(M) - 2, 1); at least 11
// and at most n.
uint64_t IonNoiseWindowLength(const Koru::WUN::ICalibrationTransformator& transformator,
                              const std::vector<double>& y);

// max(trunc(max(y) / w) / 100, 1000); a non-positive maximum counts as 0.
uint64_t IonNoiseHistogramBinCount(const std::vector<double>& y, const CIonNoiseParameter& parameter);

} // namespace KORU::QOR
