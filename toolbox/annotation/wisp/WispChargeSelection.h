// The charge selections of the peak fit stage for the kinds of spectrum 5,
// 7 and 8: after every pattern of a candidate (one per tried charge state)
// has been fitted, one pattern is chosen and the record learns whether its
// charge is unambiguous. The fuzzy selection rates each pattern by four
// memberships (mass shift, chi-square, match score, charge score); the
// rule-based selections follow a chain of chi-square and score rules, the
// kind-8 form with its own candidate set and high-mass rules.
//
// Each takes the run context (workspace patterns and transformator, the
// current record, the fit record) and the fits, one per pattern in the
// order of the workspace's patterns. The charge verdict is the record's
// m_bChargeCertain with its flag.
#pragma once

#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CWispRunContext;

// The chi-square a pattern's fit stands for: the Gaussian fit's, or the EMG
// fit's when that fit has a decay constant.
double PatternChiSquare(const tagWispFitRecord& fit);

// Chooses the pattern of the best fuzzy score (the first on ties, pattern 0
// when none is above 0), writes it to the workspace's m_nPatternIndex and
// its fit to the context's m_FitRecord, and sets the charge verdict: true
// when the best score is above 0.1 and no other pattern scores above 0.7
// of it. Returns 1; 432 with nothing changed when there is no pattern or
// no fit for one.
uint32_t SelectChargeFuzzy(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits);

// The rule-based choice of the kinds 5 and 7: patterns within a mass-shift
// window take part, the lowest chi-square is the reference, the match score
// moves the provisional choice, a clearly larger charge score among the
// plausible patterns makes the final choice; the charge is determined when
// at most one pattern is plausible. Returns 1 (432 as above).
uint32_t SelectChargeByRules(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits);

// The same chain for kind 8: every pattern takes part, and above a charge
// times mass of 4000.0 (of the pattern with the largest charge score) only
// the two high-mass plausibility rules apply. Returns 1 (432 as above).
uint32_t SelectChargeByRulesKind8(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits);

} // namespace KORU::QOR
