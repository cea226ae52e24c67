// The two values of the WISP-2 parameter block that only the main pass
// reads. The block does not carry them yet: both answer "unset", so the
// pass takes their defaults (least pattern goodness 0.0, noise
// re-estimation on). When the block gains the fields, these are the two
// places to read them.
#pragma once

#include "toolbox/core/parameters/Wisp2Parameter.h"

namespace KORU::QOR::WISP2
{

// The least goodness of a deisotoping result.
inline bool GetMinPatternQuality(const CWisp2Parameter&, double&)
{
    return false;
}

// Whether the main pass re-estimates the signal-to-noise values.
inline bool GetReestimateNoise(const CWisp2Parameter&, bool&)
{
    return false;
}

} // namespace KORU::QOR::WISP2
