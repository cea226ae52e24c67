// What the correlation (type 23) and Fourier (type 24) chemical-noise filters
// share: the checks and the mass range of a run, the segments of 10 mass
// units, the linear interpolation of a run at a fractional index, the
// padded length and the first failing status.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::CHEMNOISE
{

// Masses per segment, and the smallest range worth filtering.
inline constexpr double kSegmentWidth = 10.0;
inline constexpr double kShortestRange = 12.0;

struct SRange
{
    std::unique_ptr<CCalibrator> calibrator;
    double start = 0.0;
    double end = 0.0;
    size_t segments = 0;
};

// Status 1, or 1902 without calibration or intensities or for x of another
// length than y. False when there is nothing to do: after a refusal, or for
// a range shorter than 12 mass units (status 1).
bool Prepare(const CChemNoiseParameter& parameter, const std::vector<double>* x, const std::vector<double>* y,
             SRange& range, uint32_t* status);

// The data points [first, last) of segment s; false for five or fewer.
bool Segment(const SRange& range, size_t s, size_t n, size_t& first, size_t& last);

// (1 - frac) * run[j] + frac * run[j + 1] at the fractional index, with j
// clamped to the run and its neighbour to the last point.
double InterpolateAt(const double* run, size_t n, double index);

// The smallest power of two above v.
size_t PowerOfTwoAbove(size_t v);

// first takes status when it is still 1.
inline void KeepFirstFailure(uint32_t& first, uint32_t status)
{
    if (first == 1 && status != 1)
    {
        first = status;
    }
}

} // namespace KORU::QOR::CHEMNOISE
