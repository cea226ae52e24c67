// The wavelet denoising filter (type id 26): pads the intensities to a power
// of two, decomposes them over a number of levels (the parameter's, at most
// as many as the padded length halves into), shrinks every detail
// coefficient by a per-level threshold from one of eight noise estimators,
// optionally shaped by a noise profile, and reconstructs. The noise profile
// is the parameter's noise function at x, or, when it has none, the noise
// function a convex-hull baseline (type 21) finds in the same spectrum.
// Statuses: 1990 invalid family or missing x without a calibration; 5, 6,
// 7, 8 shrinkage, estimator, guidance, padding refused; the calibrator's and
// the baseline filter's codes pass through. The intensities are unchanged on
// every failure. The caller's x vector is read only: missing x values are
// completed in a work copy from the calibration.
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kWaveletDenoisingRefused = 1990;

class CWaveletDenoisingImp : public CSmoothingFilterImp
{
public:
    CWaveletDenoisingImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
