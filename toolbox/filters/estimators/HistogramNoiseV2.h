// Version 2 of the histogram noise estimator, the one the filters choose by
// default. Like version 1 it reads each segment's level off the curve of its
// sorted peak values, but it finds peaks at both ends and on plateaus, can
// use peak heights over their feet and drop peaks one isotope spacing from
// another, reads the level where a watershed over the maxima of the slope
// curve puts the flat part, fills segments without a usable level from their
// neighbours, and has a quantile mode that re-reads every segment at the
// same relative position. Around the segment analysis the estimate can
// remove a baseline first, compare the levels with the noise of the residual
// after smoothing, and smooth, raise, envelope or flatten the levels.
#pragma once

#include "toolbox/core/Function.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The spacing of isotope peaks of singly charged ions, in x units.
inline constexpr double kIsotopeSpacing = 1.00235;

class CHistogramNoiseV2
{
public:
    CHistogramNoiseV2() = default;
    CHistogramNoiseV2(const CHistogramNoiseV2&) = default;
    CHistogramNoiseV2& operator=(const CHistogramNoiseV2&) = default;
    virtual ~CHistogramNoiseV2() = default;

    // The whole estimate. quantileMode 1 selects the quantile mode (divisors
    // 250 and 350; residualCorrection, unimodal and the outlier smoothing
    // off), any other value the standard mode (divisors 50 and 150). Returns
    // 1, or the first failing status: 1120 for an x shorter than y (nothing
    // written), the smoothing filter's status, 1900 from the baseline
    // removal, the residual function's status (those three before the level
    // is written), 1121 after the single-node fall-back (level written,
    // function untouched), or the noise function's construction status.
    uint32_t Estimate(const std::vector<double>& x, const std::vector<double>& y, double start, double end,
                      bool logarithmic, bool usePeakHeights, uint64_t maxSegments, double floor,
                      const std::vector<double>& floorRamp, double& level, CFunction& function,
                      uint32_t quantileMode, bool removeBaseline, bool residualCorrection, bool unimodal,
                      bool dropIsotopeNeighbours, bool flatten, int32_t presetMode) const;

    // The segment analysis; 1, or 1121 when it fell back to a single node.
    static uint32_t EstimateSegmentLevels(const std::vector<double>& x, const std::vector<double>& y, double start,
                                          double end, bool quantileMode, bool logarithmic, bool usePeakHeights,
                                          bool dropIsotopeNeighbours, uint64_t maxSegments, double floor,
                                          std::vector<double>& positions, std::vector<double>& levels,
                                          uint64_t smallDivisor, uint64_t largeDivisor);

    // Each failed segment, in the order given, takes the level of the
    // nearest usable segment on its one side, or the interpolation by segment
    // number between the nearest usable ones on both sides; without any
    // usable segment the filling stops.
    static void FillFailedSegments(std::vector<double>& levels, const std::vector<bool>& failed,
                                   const std::vector<uint64_t>& order);

    // Peaks in [start, end] (no range test for an empty x): the first point
    // when above the second, rising points that fall after them or after a
    // plateau (at the plateau's middle), the last point when not below the
    // one before; each at least minHeight high. With withHeights one height
    // per peak: its value over the mean of its two feet.
    static void FindPeaks(const std::vector<double>& x, const std::vector<double>& y, bool withHeights,
                          double start, double end, double minHeight, std::vector<uint64_t>& indices,
                          std::vector<double>& heights, bool dropIsotopeNeighbours);

    // Drops every peak that has another peak one isotope spacing away (within
    // the tolerance), both of such a pair.
    static void RemoveIsotopePeaks(const std::vector<double>& x, const std::vector<double>& y,
                                   std::vector<uint64_t>& indices, std::vector<double>& heights, double tolerance);

    // The copy of the sorted values run through the sliding-sum derivative
    // with window max(10, n / 20); the filter's status.
    static uint32_t SortedValueSlopes(const std::vector<double>& values, std::vector<double>& slopes);

    // The level of one segment's sorted values, the index of the flat part
    // and the walked span around it (rc and re indices, which may lie one
    // outside the values). 1; 1121 for fewer than 3 values; 1120 for lengths
    // that differ.
    static uint32_t TwoLineLevel(const std::vector<double>& values, const std::vector<double>& slopes,
                                 int64_t& index, double& level, int64_t& rcIndex, int64_t& reIndex);

    // The deepest watershed region between the maxima of the slope curve:
    // its rounded centre, ends and walked span; all 0 for fewer than two
    // maxima.
    static void FindSlopeRegion(const std::vector<double>& slopes, int64_t& index, int64_t& left, int64_t& right,
                                int64_t& walkedStart, int64_t& walkedEnd);

    // Baseline removal: y minus its opening (running minimum, then maximum)
    // of the width. 1, or 1900 when the running extremum refuses.
    static uint32_t RemoveBaseline(const std::vector<double>& y, std::vector<double>& copy, int32_t width);

    // Root mean square of the residual in segments of equal point count.
    static uint32_t ResidualSegmentLevels(const std::vector<double>& x, const std::vector<double>& residual,
                                          double start, double end, uint64_t maxSegments,
                                          std::vector<double>& positions, std::vector<double>& levels,
                                          uint64_t smallDivisor, uint64_t largeDivisor);

    // Fills single dips and spikes (a third of, or three times, both
    // neighbours) by the mean of the neighbours; the first level survives
    // only when above three times one of the next three.
    static void SmoothLevelOutliers(std::vector<double>& levels);

    // Levels made non-increasing away from the first largest level.
    static void UnimodalEnvelope(std::vector<double>& levels);

    // Levels before the first position above 200 that are less than a third
    // of the reference level are raised to it.
    static void RaiseLowMassLevels(const std::vector<double>& positions, std::vector<double>& levels);

    static void NeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing);
};

} // namespace KORU::QOR
