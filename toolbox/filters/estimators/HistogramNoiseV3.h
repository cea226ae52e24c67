// Version 3 of the histogram noise estimator: the noise from the intensities
// themselves rather than from maxima. The flanks of wide peaks are removed
// from a copy of the spectrum, the x range is cut into equally wide
// segments, and twice the median intensity of each segment is its level.
#pragma once

#include "toolbox/core/Function.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CHistogramNoiseV3
{
public:
    CHistogramNoiseV3() = default;
    CHistogramNoiseV3(const CHistogramNoiseV3&) = default;
    CHistogramNoiseV3& operator=(const CHistogramNoiseV3&) = default;
    virtual ~CHistogramNoiseV3() = default;

    // Returns the construction status of the noise function (kind 11, the
    // floor appended), the status of the node slopes when they are refused
    // (end not above start), or 1120 for an x shorter than y (nothing
    // written).
    uint32_t Estimate(const std::vector<double>& x, const std::vector<double>& y, double start, double end,
                      uint64_t maxSegments, double floor, const std::vector<double>& floorRamp, double flankFactor,
                      uint32_t minRunLength, double& level, CFunction& function) const;

    // Marks the flanks of every strict local maximum, as far as each next
    // point stays below flankFactor times the point before it, and removes
    // the points of runs of at least minRunLength marked points; the last
    // surviving point is dropped too. Nothing happens unless both copies are
    // equally long and hold more than 2 points, or when no point survives.
    static void RemovePeakRuns(std::vector<double>& x, std::vector<double>& y, double flankFactor,
                               uint32_t minRunLength);

    // s + 1 equally spaced edges from start to end, s from the point count:
    // 1 for maxSegments <= 1; else q = count / divisor, maxSegments when q is
    // larger, q when at least 4, else max(4, 3 count / divisor).
    static void SegmentEdges(uint64_t count, std::vector<double>& edges, double start, double end,
                             uint64_t maxSegments, uint64_t divisor);

    // Twice the lower median of the points of each segment (points left of
    // the first edge count in the first segment, right of the last in the
    // last); a segment without points gets max(floor, 0). Reorders y within
    // each segment.
    static void SegmentMedians(const std::vector<double>& x, std::vector<double>& y, const std::vector<double>& edges,
                               std::vector<double>& positions, std::vector<double>& levels, double floor);
};

} // namespace KORU::QOR
