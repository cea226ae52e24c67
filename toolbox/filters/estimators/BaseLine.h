// The single-spectrum baseline object: the baseline and the noise of one
// spectrum, as a cubic spline and a piecewise-linear curve over mass, from a
// percentile of the intensities per window (Compute: mass windows in two
// passes, the second over the residuals) or per index segment
// (ComputeSegments: one pass). Windows that mostly sit at the spectrum's
// minimum (zero-filled or sparse data) are treated through their local
// maxima; in Compute only when that minimum is 0, the floor such a window
// is given.
//
// All index and mass conversions go through the object's calibration
// transformator. The window tables and the work buffer are members, reused
// by every call, so one object runs one computation at a time.
//
// Beside the object: the clipped median with its spread
// (RobustLevelAndSpread) and the selection of values in a range that it
// uses.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/core/Distributions.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/CalibrationSetting.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Statuses of the baseline object beside 1.
// A work table did not take its size.
inline constexpr uint32_t kBaseLineNoMemory = 2;
// Indexes or lengths that do not fit, no transformator, a window width or a
// mass range that is not positive.
inline constexpr uint32_t kBaseLineBadRange = 701;
// The first index of the range lies beyond the data.
inline constexpr uint32_t kBaseLineRangeOutside = 1904;

class CBaseLine
{
public:
    explicit CBaseLine(TransformatorPtr transformator);
    // Through the transformator made from the calibrator.
    explicit CBaseLine(const CCalibrator& calibrator);
    virtual ~CBaseLine();
    CBaseLine(const CBaseLine&) = delete;
    CBaseLine& operator=(const CBaseLine&) = delete;

    // Baseline (cubic spline, kind 3) and noise (piecewise linear, kind 2;
    // not in noise modes 4 and 5) of x and y over the index range first ..
    // last, in windows of `width` mass units (widened to about 20 points
    // each), with the `fraction` percentile as level. Noise modes: 0 three
    // times the mean absolute difference of neighbours, 1 the same at three
    // distances that follow the points per mass unit, 2 the deviation about
    // the level times 1.5 sqrt(pi), 3 as 2 with the deviation at most the
    // level over the window's minimum; 4 and 5 no noise function. The mean
    // noise is the mean of the window noise values, 1.0 when not above 0.
    // 1; 701 (nothing changed) for last not below the count of y, x not as
    // long as y, first negative, no transformator, or a window width or mass
    // range that is not positive; 1904 when the range starts beyond the data;
    // 2 when a work table did not take its size; the status of a function
    // that does not build.
    uint32_t Compute(const std::vector<double>& x, const std::vector<double>& y, CFunction& baseline,
                     CFunction& noise, uint32_t noiseMode, double width, int32_t first, int32_t last,
                     double* meanNoise, double fraction);

    // Baseline and noise in `segments` equally long index segments of
    // first .. last (0 taken as 1; the last segment runs up to, not
    // including, the last index), knots at the segment middles and at both
    // range ends; noise modes 0 to 3 as in Compute (another mode takes the
    // level with noise 0). Only the first n values of y count. 1; 701
    // (nothing changed) for n below last, y shorter than n, a negative
    // segment count, first negative or beyond last, segments shorter than 2
    // points, or no transformator.
    uint32_t ComputeSegments(const std::vector<double>& y, CFunction& baseline, CFunction& noise, int32_t noiseMode,
                             int32_t n, int32_t segments, int32_t first, int32_t last, double* meanNoise,
                             double fraction);

private:
    // The windows from lo to hi of width w from index i0 on; none beyond
    // the data.
    void LayOutWindows(int32_t n, double lo, double hi, double w, int32_t i0);
    // Noise of mode 0 or 1 of the first len residuals, the points per mass
    // unit taken at the mass.
    double DifferenceNoise(const std::vector<double>& residuals, uint32_t mode, size_t len, double mass);

    CCentralService m_CentralService;
    TransformatorPtr m_Transformator;
    CDistributions m_Distributions;
    std::vector<bool> m_vSparse;
    std::vector<int64_t> m_vStart;
    std::vector<int64_t> m_vEnd;
    std::vector<double> m_vCentre;
    std::vector<double> m_vLevel;
    std::vector<double> m_vMaxMean;
    std::vector<double> m_vMaxPercentile;
    std::vector<double> m_vMinimum;
    std::vector<double> m_vNoise;
    std::vector<double> m_vWork;
};

// Writes each of the first n values v with lo <= v <= hi to out, in order,
// from position 0, and their number to count; out grows to n values when
// shorter and keeps its size otherwise. Returns 1.
uint32_t SelectValuesInRange(const std::vector<double>& values, int32_t n, std::vector<double>& out,
                             uint32_t& count, double lo, double hi);

// A clipped median of the first n values and its spread: the median and the
// mean absolute deviation about it, then the median of the values from four
// spreads below to one spread above it, then six passes over the values
// within four spreads on either side of the last level, each selecting from
// all the values. The spread is turned into a standard deviation for normal
// values (times sqrt(pi / 2)). 1; 701 without values (outputs untouched).
uint32_t RobustLevelAndSpread(const std::vector<double>& values, int32_t n, double& level, double& spread);

} // namespace KORU::QOR
