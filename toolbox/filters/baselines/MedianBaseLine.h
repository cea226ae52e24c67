// The median baseline (filter type 5): windows of a chosen mass width over
// the spectrum's mass range, the two-pass windowed estimate of the
// single-spectrum baseline object with a percentile of the window
// intensities as level (by default the median), the baseline subtracted
// from y over the estimated index range, and the baseline function, a noise
// function and the mean noise in the result. The noise comes from the
// baseline object (noise modes 0 to 3), from the version-3 histogram noise
// estimator (mode 4) or from the ion-noise profiles (mode 5).
//
// The caller's x is read only: the masses of a linear calibration that the
// filter builds for itself go into a vector of its own.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// y missing.
inline constexpr uint32_t kMedianMissingY = 1903;
// Fewer than two points, an x of another length than y, or an axis without
// a linear calibration.
inline constexpr uint32_t kMedianBadSpectrum = 1904;

class CMedianBaseLineImp : public CBaseLineFilterImp
{
public:
    CMedianBaseLineImp();
    // 1; the status of the baseline object when it fails (y unchanged, the
    // result with empty functions); the version-3 estimate's status in
    // noise mode 4; 1903 without y; 1904 (nothing changed) for fewer than two
    // points, an x of another length or an axis without linear calibration.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
