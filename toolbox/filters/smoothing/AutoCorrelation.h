// The autocorrelation filters: they sharpen peaks against noise by
// multiplying every intensity with a sum over its own neighbourhood.
//
// Both take a CAutoCorrParameter (Cycles, 1 when unset; Width, the window
// half-width, 10 when unset without a calibration; PeakWidth, 0.35 when
// unset; DynamicRange) and replace y in place; x is not read. The data are
// first made non-negative by subtracting s = min - |min| (0 for a
// non-negative minimum). With a calibration and no Width every point gets
// its own half-width: the integer part of 2 PeakWidth over the mass span of
// its two neighbours (5 where that span is not above 1e-18), at least 1.
// 1902 (y unchanged) for fewer than 3 points or no width at all.
//
// CAutoCorrImp (type id 14): each pass replaces a value by the value times
// the mean of the window around it, so a pass roughly squares the intensity
// scale; an eighth root after every third pass that another pass follows,
// and a square or fourth root after the last pass, bring the values back,
// and the offset s is added back with its sign. Needs at least 2 hw[0] + 1
// points (1902 otherwise). With Cycles 0 no pass and no root run: the data
// stay raised by the offset.
//
// CAutoCorrImpRev2 (type id 15): each pass multiplies a value by the mean of
// the square roots of the pair sums of its window; the first hw[0] points
// and the points after the last full window keep their values. No root is
// taken. With DynamicRange v set, a final power (y + 2)^(ln v / ln(M / mp))
// over the largest value M and the smallest positive one mp maps the output
// approximately onto the ratio v; it is skipped when no value is positive
// or M / mp is not above 1. The offset is not added back.
//
// WispAutoCorrelation deconvolves a spectrum by a synthetic isotope pattern
// (Gaussians of width sigma at 20 + (masses[j] - masses[0]) s points),
// runs a type-14 filter over the result, cleans negative dips and shifts
// the result back by the pattern's 20 points, so that out[j] belongs to
// data[j].
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/numerics/Fft.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CAutoCorrImp : public CSmoothingFilterImp
{
public:
    CAutoCorrImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

class CAutoCorrImpRev2 : public CSmoothingFilterImp
{
public:
    CAutoCorrImpRev2();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

// The grid of WispAutoCorrelation for n data points: the smallest power of
// two above 2n.
size_t WispGridLength(size_t n);

// out gets |data| values. s: points per mass unit (its nearest integer w is
// the half-width of the clean-up window, w / 8 but at least 3 that of the
// filter); z: the charge (the pattern keeps only the peaks k with k s / z +
// 20 <= |data|; no peak for z = 0); sigma: the pattern peaks' width in
// points; cycles: the filter's passes; iterations: the clean-up rounds. The
// status of the deconvolution or of the filter calls; the first that is not
// 1 ends the run. Empty data return at once, status untouched.
void WispAutoCorrelation(CFFT<double, double>& fft, const std::vector<double>& data, const std::vector<double>& masses,
                         const std::vector<double>& heights, std::vector<double>& out, double s, uint32_t z,
                         uint32_t* status, double sigma, int32_t cycles, int32_t iterations);

} // namespace KORU::QOR
