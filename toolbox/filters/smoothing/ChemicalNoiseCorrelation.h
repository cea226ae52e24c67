// Chemical-noise smoothing by model correlation (filter type 23). The
// spectrum, resampled on a uniform mass grid, is cross-correlated in the
// Fourier domain with three model patterns of narrow Gaussian peaks one mass
// unit apart: a pair (W1), a comb of ten (W2) and two up, two down (W3). A
// point is chemical noise where the comb correlates clearly better than the
// pair and the step pattern. In segments of 10 mass units the median ratio
// of intensity to comb correlation over those points, times the comb
// correlation, is subtracted wherever that correlation is positive, clipped
// at 0.
//
// Statuses: 1902 without calibration or intensities, or for x of another
// length than y; a range below 12 mass units changes nothing (1). A run
// reports the first failure of its correlation routines (2003 for a zero
// spectrum, which then changes nothing) and still goes on with the others.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/numerics/Fft.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// An output missing.
inline constexpr uint32_t kCorrelationNoOutput = 2001;
// Fewer than two intensities, no transformator, or model vectors of
// different lengths.
inline constexpr uint32_t kCorrelationBadInput = 2002;
// A zero spectrum or model energy.
inline constexpr uint32_t kCorrelationZeroEnergy = 2003;

// The autocorrelation of y resampled on the uniform mass grid from the first
// to the last mass and padded in front with zeros to N, the smallest power
// of two above 2n (the data less sum / N at the end): lags i * dm, the raw
// values B[0 .. n - 1] and B / B[0].
void ComputeMassAutocorrelation(CFFT<double, double>& fft, const std::vector<double>& y,
                                TransformatorPtr transformator, std::vector<double>* lags,
                                std::vector<double>* autocorrelation, std::vector<double>* normalised,
                                uint32_t* status);

// The cross-correlation of the padded spectrum with the padded model (the
// Gaussian peaks of the given positions, heights and full widths at half
// maximum on the same grid) for the lags -n .. n - 1 (times dm); normalised
// by sqrt(energy * model energy) when asked for beside the raw values.
void ComputeModelCrossCorrelation(CFFT<double, double>& fft, const std::vector<double>& y,
                                  TransformatorPtr transformator, const std::vector<double>& positions,
                                  const std::vector<double>& heights, const std::vector<double>& widths,
                                  double energy, std::vector<double>* lags, std::vector<double>* raw,
                                  std::vector<double>* normalised, uint32_t* status);

class CChemicalNoiseSmoothV2Imp : public CSmoothingFilterImp
{
public:
    CChemicalNoiseSmoothV2Imp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
