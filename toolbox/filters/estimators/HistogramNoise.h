// What the three histogram noise estimators share: their statuses, the
// noise floor ramp, the mean level and the noise function built from the
// segment levels, and the standard mapping through which a filter chooses
// and feeds an estimator from its histogram-noise settings.
//
// Every estimate ends with one noise level per segment at the segment's
// centre position. The mean level is their arithmetic mean; the noise
// function is the Akima interpolant through (position, level) with its node
// slopes and the floor appended, so that it never falls below the floor and
// is constant beyond the outer nodes.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/HistogramNoiseParameter.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// A segment-level construction failed: two vectors of different length, or
// an x shorter than y (refused before anything is written).
inline constexpr uint32_t kNoiseSegmentsFailed = 1120;
// Too few values for a segment level; for the segment analysis of version 2,
// the fall-back to a single node.
inline constexpr uint32_t kNoiseSingleNode = 1121;

// Function kinds of the noise functions: the Akima interpolant (version 1)
// and the Akima interpolant that does not undershoot the lower of its two
// neighbouring nodes (versions 2 and 3).
inline constexpr uint32_t kNoiseFunctionAkima = 10;
inline constexpr uint32_t kNoiseFunctionAkimaNoUndershoot = 11;

// Raises every level to the ramp's bound at its position. The ramp acts only
// with exactly four elements, the first 0.0: [0, L, F, Z] gives L beyond F
// and a linear rise from Z to F (falling when Z > F), nothing beyond Z.
void ApplyNoiseFloorRamp(const std::vector<double>& ramp, const std::vector<double>& positions,
                         std::vector<double>& levels);

// Sum of the levels divided by their count; 0.0 for none.
double MeanNoiseLevel(const std::vector<double>& levels);

// Node slopes of (positions, levels), the data vector [levels, slopes,
// floor] and a function of the kind over it, assigned to `function`. Returns
// the construction status, or the status of the node slopes when those are
// refused (positions not strictly ascending); `function` is then untouched.
// A failing construction raises the function object's exception.
uint32_t BuildNoiseFunction(uint32_t kind, const std::vector<double>& positions, const std::vector<double>& levels,
                            double floor, CFunction& function);

// The number of segments for `count` entries: 1 when maxSegments <= 1; else
// with q = count / largeDivisor: maxSegments when q exceeds it, count /
// smallDivisor (at least 1) when q < 4, q otherwise.
uint64_t NoiseSegmentCount(uint64_t count, uint64_t maxSegments, uint64_t smallDivisor, uint64_t largeDivisor);

// The single node of a spectrum with too few points in range: with at least
// two entries the level max(smallestStep, floor) at (x[0] + x[n - 1]) / 2,
// else the floor at x[0] (0.0 for an empty x).
void NoiseSingleNode(const std::vector<double>& x, size_t n, size_t entries, double smallestStep, double floor,
                     std::vector<double>& positions, std::vector<double>& levels);

// The indices of the first n points with start < x < end (both strict).
void NoiseEntriesInRange(const std::vector<double>& x, size_t n, double start, double end,
                         std::vector<uint64_t>& entries);

// The segments of the c entries: bound i = (i + 1) c / s for i < s - 1 and
// lastBound for the last; segment k holds the entries from bound k - 1 (0
// for k = 0) up to, not including, bound k. Position of a segment: the middle
// of its ends along x, which are start, end, and between segments the middle
// of the x of the entries at and after the bound.
void NoiseSegmentLayout(const std::vector<double>& x, const std::vector<uint64_t>& entries, uint64_t s,
                        uint64_t lastBound, double start, double end, std::vector<uint64_t>& bounds,
                        std::vector<double>& positions);

// Replaces the values by their slopes from the sliding-sum derivative of the
// window (at least 10); the filter's status.
uint32_t SlidingSumSlopes(std::vector<double>& values, size_t window);

// The estimator a filter runs and every argument it passes, as the standard
// mapping reads them from the histogram-noise settings.
struct SHistogramNoiseChoice
{
    uint32_t version = 2;
    bool logarithmic = false;
    uint64_t maxSegments = 20;
    double floor = 0.0;
    // Versions 2 and 3.
    std::vector<double> floorRamp;
    // Version 2.
    bool usePeakHeights = true;
    uint32_t quantileMode = 0;
    bool removeBaseline = false;
    bool residualCorrection = false;
    bool unimodal = false;
    bool dropIsotopeNeighbours = true;
    bool flatten = false;
    int32_t presetMode = 0;
    // Version 3.
    double flankFactor = 1.1;
    uint32_t minRunLength = 10;
};

// The standard mapping: Option4 chooses version 1, else Option11 version 3,
// else version 2; unset options take their defaults (floor 0.0, not
// logarithmic, 20 segments, flank factor 1.1, run length 10, quantile mode
// 0); removeBaseline is the negation of Option5 and presetMode the stored
// preset mode.
SHistogramNoiseChoice ChooseHistogramNoise(const CHistogramNoiseParameter& parameter);

// Runs the chosen estimator on (x, y) over [start, end] and returns its
// status; level and function as the estimator writes them.
uint32_t EstimateHistogramNoise(const SHistogramNoiseChoice& choice, const std::vector<double>& x,
                                const std::vector<double>& y, double start, double end, double& level,
                                CFunction& function);

// Puts the smoothing filters and the function objects that the estimators
// create through handles in their factory tables; idempotent, and called by
// every estimate, so that the estimators work without the library's
// load-time registration.
void RegisterNoiseEstimatorServices();

// Spacing of each sorted index to its nearer neighbour: empty for no
// indices, [0] for one, the one-sided gaps at both ends.
void NoiseNeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing);

} // namespace KORU::QOR
