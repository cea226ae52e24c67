// Fourier smoothing (type id 9): a low-pass filter over overlapping blocks
// of the intensities. Each block is detrended by the straight line through
// its end points, transformed, cleared of the frequency bins CutOff ..
// B/2, transformed back, given its line back and blended into the output
// with linear cross-fades over the overlaps of a quarter block, so that the
// weights of every point sum to 1. Only the bins K .. B/2 are cleared, not
// their mirrors B - B/2 .. B - K: the band is halved rather than removed,
// which is the filter's established output. x is not read.
// 1902 (y unchanged) for Cycles < 1, fewer than two points, CutOff < 0,
// BlockSize < 2 or CutOff above half the block.
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CFourierSmoothImp : public CSmoothingFilterImp
{
public:
    CFourierSmoothImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
