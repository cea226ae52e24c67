// Charge votes of the WISP peak stage's workers: a peak at mass m0 of charge
// z has its species at charge j near z (m0 - c) / j + c (c the charge
// carrier's mass), so the other charge states found in the peak list vote
// for z. VoteCharge (the mono-search workers) counts consecutive supporting
// states under intensity conditions; ScoreChargeStates (the pattern-match
// worker) counts them with bonuses for isotope peaks at 1/j beside them and
// reports the best and the second charge.
//
// Both look the peaks up with FindNearestPeak in a mass-sorted list, and
// write into the limit the highest charge the spectrum can show at all
// (the largest abscissa's multiple of m0 - c, at least 1). The callers
// bound the limit (a charge limit above 1000 is refused before).
#pragma once

#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Score and vote: the largest vote count and the charge that has it (later
// charges win ties), score = best - 0.5 x second. Score 0 and vote 1 for an
// empty list or no votes.
void VoteCharge(const std::vector<tagWispPeakPoint>& peaks, double mass, uint32_t* limit, double carrier,
                double tolerance, double lowest, double highest, double& score, uint32_t& vote);

// The best and the second charge with their counts, and one count per
// charge 1..limit in scores. All 0 (charges 1) for an empty list.
void ScoreChargeStates(const std::vector<tagWispPeakPoint>& peaks, double mass, uint32_t* limit, double carrier,
                       double tolerance, double lowest, double highest, double& bestScore, uint32_t& bestCharge,
                       double& secondScore, uint32_t& secondCharge, std::vector<double>& scores);

} // namespace KORU::QOR
