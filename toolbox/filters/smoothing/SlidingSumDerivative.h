// The sliding-sum derivative (type id 16): every point becomes the sum of
// the h points to its right minus the sum of the h points to its left,
// divided by h(h + 1), with indices clamped to the data, so that a line
// rising by s per point gives s. One half-width for the whole spectrum, or
// one per segment; the first and last h points take the value of the
// nearest point with a full window. A segment start beyond the data is
// clipped to it: nothing is written past the n points.
//
// ZeroRun scans: FindZeroRunEnd and SkipZerosToMaximum step over runs of
// exact zeros (0.0 and -0.0; NaN is not zero).
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CSlidingSumDerivativeImp : public CSmoothingFilterImp
{
public:
    CSlidingSumDerivativeImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    const std::vector<double>& Differences() const { return m_vD; }

private:
    void SingleWidth(std::vector<double>& y, int32_t width);
    void Segmented(std::vector<double>& y, std::vector<uint32_t> starts, std::vector<uint32_t> widths);

    std::vector<double> m_vD;
};

// The index of the last zero of the run that starts at `start`, searching
// below `end`; `start` itself when it is not zero or start + 1 >= end.
int32_t FindZeroRunEnd(const std::vector<double>& y, int32_t start, int32_t end);

// From a zero at `position`, walks by `step` (+1 or -1) towards `limit`
// (clamped into the data) over the zeros and one isolated non-zero value,
// then climbs to the first point higher than its next neighbour; the
// position ends there or at the limit. A non-zero start, or a position
// outside the data, stays as it is.
void SkipZerosToMaximum(const std::vector<double>& y, int32_t& position, int32_t limit, int32_t step);

} // namespace KORU::QOR
