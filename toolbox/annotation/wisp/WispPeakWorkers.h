// The annotation workers of the WISP peak stage. Each takes the stage and
// the run context, works on the context's workspace (the patterns the stage
// built, one per charge), and returns 1 when it has chosen the
// monoisotopic peak and the charge and aligned the patterns (patterns,
// m_nPatternIndex, m_nPeakIndex and m_nClickIndex set); any other status
// means the candidate has no acceptable pattern.
//
// The mono-search workers (kind 6 and every kind without its own worker;
// kind 10) walk down the work peak list to the monoisotopic peak, decide the
// charge by the spacing of the next peaks and the pattern's intensities,
// place the click index and refine it by correlation on request. The
// pattern-match worker (kinds 5, 7 and 8) finds every pattern's
// monoisotopic peak, scores the charge states, assigns the observed peaks
// to each pattern and keeps the best-matching one.
//
// All three answer 432 without a pattern or with a candidate index off the
// work lists, 417 without a workspace or transformator, and 413 for a
// charge limit whose magnitude is above 1000.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class CWispP_WispPeak;
class CWispRunContext;
class CWispParameter;

// The largest magnitude of the charge limit the stage and its workers take.
inline constexpr int64_t kWispMaxChargeLimit = 1000;

// |ChargeLimit| in 64 bits (the fallback when unset); false above 1000.
bool ReadChargeLimit(const CWispParameter& parameter, int64_t fallback, uint32_t& limit);

uint32_t Do_WispPeakMonoSearch(CWispP_WispPeak& stage, CWispRunContext& finder);
uint32_t Do_WispPeakMonoSearchKind10(CWispP_WispPeak& stage, CWispRunContext& finder);
uint32_t Do_WispPeakPatternMatch(CWispP_WispPeak& stage, CWispRunContext& finder);

// The worker for the kind of spectrum: 5, 7 and 8 the pattern match, 10 the
// kind-10 mono search, every other kind and an unset one the general mono
// search.
uint32_t SelectWispPeakWorker(CWispP_WispPeak& stage, CWispRunContext& finder);

} // namespace KORU::QOR
