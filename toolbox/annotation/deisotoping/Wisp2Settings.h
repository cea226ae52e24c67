// The values of the WISP-2 parameter block under the names the deisotoping
// gives them. The block stores several of them under numbered names; the
// engine reads them only through these functions, so that the meaning of
// each number is written down once. Each returns the has-value flag and
// writes `out` only when the value is set.
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include <cstdint>

namespace KORU::QOR::WISP2
{

// The width model (option 17); unset: the calibration mode decides.
inline bool GetWidthModel(const CWisp2Parameter& p, uint32_t& out)
{
    return p.GetOption17(out);
}

// The caller's holder of a pattern container (option 1).
inline bool GetPatternContainerHolder(const CWisp2Parameter& p, IsotopePatternsContainerPtr*& out)
{
    return p.GetOption1(out);
}

// The continuation callback of the main loop (option 2).
inline bool GetContinuationCallback(const CWisp2Parameter& p, IRequest*& out)
{
    return p.GetOption2(out);
}

// The largest charge (the charge limit).
inline bool GetMaxCharge(const CWisp2Parameter& p, uint32_t& out)
{
    return p.GetChargeLimit(out);
}

// The mode of the deconvolution fit (option 25, the block's unsigned mode
// value; 0 evaluates without fitting).
inline bool GetDeconvolutionMode(const CWisp2Parameter& p, uint32_t& out)
{
    return p.GetOption25(out);
}

} // namespace KORU::QOR::WISP2
