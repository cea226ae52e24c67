// Version 1 of the histogram noise estimator: the noise of a spectrum from
// the intensities of its local maxima. The maxima inside [start, end] are cut
// into segments of equal count; in each segment the sorted maximum
// intensities form a curve whose flat lower part is the noise and whose
// steep upper part is signal, and the level is read where a line along the
// flattest part meets a line along the steepest part.
//
// Too few maxima (below 30) make the analysis take every point in range as
// one segment; too few points make a single node at the middle of x with
// the smallest intensity step (at least the floor) as its level.
#pragma once

#include "toolbox/core/Function.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CHistogramNoise
{
public:
    CHistogramNoise() = default;
    CHistogramNoise(const CHistogramNoise&) = default;
    CHistogramNoise& operator=(const CHistogramNoise&) = default;
    virtual ~CHistogramNoise() = default;

    // Segment levels, the mean level and a noise function of kind 10 with
    // the floor appended. Returns the construction status (1), the status of
    // the node slopes when they are refused, or 1120 for an x shorter than y
    // (then neither level nor function is written).
    uint32_t Estimate(const std::vector<double>& x, const std::vector<double>& y, double start, double end,
                      bool logarithmic, uint64_t maxSegments, double floor, double& level,
                      CFunction& function) const;

    // One position and one level per segment (at least one of each).
    static void EstimateSegmentLevels(const std::vector<double>& x, const std::vector<double>& y, double start,
                                      double end, bool logarithmic, uint64_t maxSegments, double floor,
                                      std::vector<double>& positions, std::vector<double>& levels);

    // Indices 1 .. n - 3 with x in [start, end] that rise above the point
    // before and fall after (a two-point plateau counts at its first point).
    static void FindLocalMaxima(const std::vector<double>& x, const std::vector<double>& y, double start,
                                double end, std::vector<uint64_t>& indices);

    // The ascending copy of the values run through the sliding-sum
    // derivative with window max(10, n / 10); the filter's status.
    static uint32_t SortedValueSlopes(const std::vector<double>& values, std::vector<double>& slopes);

    // The value where the line along the flattest slope meets the line along
    // the steepest one. 1; 1121 for fewer than 3 values; 1120 for lengths
    // that differ. The level may be infinite or not a number.
    static uint32_t TwoLineLevel(const std::vector<double>& values, const std::vector<double>& slopes,
                                 double& level);

    static void NeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing);
};

} // namespace KORU::QOR
