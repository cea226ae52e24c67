// The result hand-out of the two WISP finders (types 2 and 9).
#pragma once

#include "toolbox/peaks/results/BasePeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

namespace KORU::QOR
{

// A peak list (type id 1) receives the WISP records as plain peak records,
// a WISP result (type id 2) the whole result; false, with `result`
// unchanged, for any other result.
bool HandOutWispResult(const CWispResult& wisp, CBasePeakFinderResult& result);
// Whether HandOutWispResult fills `result`.
bool TakesWispResult(CBasePeakFinderResult& result);
// What a failed search hands out: no records. A peak list is emptied; a
// WISP result receives only the stage vectors of `wisp` (the baseline,
// noise and detection vectors that the search keeps whatever its outcome);
// false, with `result` unchanged, for any other result.
bool HandOutFailedWispSearch(const CWispResult& wisp, CBasePeakFinderResult& result);

} // namespace KORU::QOR
