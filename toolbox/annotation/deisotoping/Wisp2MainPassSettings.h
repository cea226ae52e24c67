// The two values of the WISP-2 parameter block that only the main pass
// and the pattern fit read, under the names the deisotoping gives them.
#pragma once

#include "toolbox/core/parameters/Wisp2Parameter.h"

namespace KORU::QOR::WISP2
{

// The least goodness of a deisotoping result.
inline bool GetMinPatternQuality(const CWisp2Parameter& p, double& out)
{
    return p.GetMinPatternQuality(out);
}

// Whether the main pass re-estimates the signal-to-noise values.
inline bool GetReestimateNoise(const CWisp2Parameter& p, bool& out)
{
    return p.GetReestimateNoise(out);
}

} // namespace KORU::QOR::WISP2
