/*
 * Picks one pattern out of a run's workspace by comparing the patterns' fits and scores, and
 * records whether the pick was clear-cut. Index i means the same pattern in the patterns and in
 * the fits, and Workspace turns a selection away before anything is written when the two do not
 * pair. SelectChargeFuzzy first gathers a minimum and averages over all patterns, then builds one
 * combined score per pattern from them. The two rule selections share SelectByRules, whose steps
 * must run in order because later thresholds come from the reference pattern found earlier. The
 * rules write the chosen index but leave m_FitRecord alone.
 */
#include "toolbox/annotation/wisp/WispChargeSelection.h"

#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/numerics/FuzzyMembership.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The patterns and fits of one selection, or null when they do not pair.
CWispWorkspace* Workspace(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits)
{
    CWispWorkspace* ws = context.m_pWorkspace.get();
    // Surplus fits are accepted and ignored; too few are refused, because the selections index the
    // fits by pattern number.
    if (ws == nullptr || ws->patterns.empty() || fits.size() < ws->patterns.size())
    {
        return nullptr;
    }
    return ws;
}

void SetChargeDetermined(CWispRunContext& context, bool determined)
{
    // The second field marks that a verdict exists, so it is set to true for an ambiguous charge
    // as well.
    context.m_CurrentPeak.m_bChargeCertain = determined;
    context.m_CurrentPeak.m_bHasChargeCertain = true;
}

// The logistic membership of a score against the scores' mean and root
// mean square. A root mean square of 0 means every score is 0, and the
// logistic would divide 0 by 0: the membership is its value at the mean.
double ScoreMembership(double mean, double rms, double x)
{
    if (rms == 0.0)
    {
        return 0.5;
    }
    return CFuzzyMembership::Logistic(mean, mean - 2.0 * rms, x);
}

// The rule chain of both rule-based selections.
uint32_t SelectByRules(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits, bool kind8)
{
    CWispWorkspace* ws = Workspace(context, fits);
    if (ws == nullptr)
    {
        return kWispPatternIndexOutOfRange;
    }
    const std::vector<tagWispInputPattern>& patterns = ws->patterns;
    const size_t n = patterns.size();
    const auto chi = [&fits](size_t i) { return PatternChiSquare(fits[i]); };
    const auto match = [&patterns](size_t i) { return patterns[i].m_dMatchScore; };
    const auto chargeScore = [&patterns](size_t i) { return patterns[i].m_dChargeScore; };

    // 1. The candidate set.
    std::vector<bool> taking(n, true);
    if (!kind8)
    {
        const auto window = [&](double low, double high)
        {
            bool any = false;
            for (size_t i = 0; i < n; ++i)
            {
                const double shift = fits[i].m_dMassShift;
                // Only a shift below or above the window leaves it: NaN stays.
                taking[i] = !(shift < low) && !(shift > high);
                any = any || taking[i];
            }
            return any;
        };
        // The wide window is tried only when the narrow one took nothing, and it refills the whole
        // set. With shifts -0.15 and 0.4 the first call takes none and the second takes only
        // -0.15; with 0.4 alone both fail and every pattern takes part.
        if (!window(-0.12, 0.25) && !window(-0.2, 0.3))
        {
            taking.assign(n, true);
        }
    }

    // 2. The reference pattern: the smallest chi-square, the first on ties.
    size_t reference = 0;
    double chiMin = kWispHalfMaxDouble;
    for (size_t i = 0; i < n; ++i)
    {
        // A NaN chi-square fails this comparison, so it can't become the reference. If no
        // candidate passes, the reference stays pattern 0.
        if (taking[i] && chi(i) < chiMin)
        {
            chiMin = chi(i);
            reference = i;
        }
    }
    const double a0 = match(reference);
    const double b0 = chargeScore(reference);

    // 3. The provisional choice by the match score.
    size_t selected = reference;
    double running = a0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!taking[i])
        {
            continue;
        }
        const double c = chi(i);
        const double a = match(i);
        // The allowed chi-square grows only with a much better match score. With chiMin 1 and a0
        // 2, a chi-square of 1.1 needs a score at least equal to the running one, 1.2 needs more
        // than 6, and 1.4 more than 20. Equal scores pass only this first test, so there the later
        // pattern wins. Once a pattern is taken, running equals a and the next two tests can't
        // take it again.
        if (c < 1.15 * chiMin && a >= running)
        {
            selected = i;
            running = a;
        }
        if (c < 1.25 * chiMin && a > 3.0 * a0 && a > running)
        {
            selected = i;
            running = a;
        }
        if (c < 1.5 * chiMin && a > 10.0 * a0 && a > running)
        {
            selected = i;
            running = a;
        }
    }

    // 4. Kind 8: the mass switch by the pattern of the largest charge score.
    bool highMass = false;
    if (kind8)
    {
        size_t strongest = 0;
        for (size_t i = 1; i < n; ++i)
        {
            if (chargeScore(i) > chargeScore(strongest))
            {
                strongest = i;
            }
        }
        // Without a transformator the mass stays NaN, the comparison with 4000.0 is false, and the
        // low-mass rules apply.
        double mass = std::numeric_limits<double>::quiet_NaN();
        if (ws->m_Transformator)
        {
            mass = ws->m_Transformator->DIndexToMass(fits[strongest].m_dPosition) *
                   static_cast<double>(patterns[strongest].charge);
        }
        highMass = mass > 4000.0;
    }

    // 5. The plausible set.
    std::vector<bool> plausible(n, false);
    size_t plausibleCount = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!taking[i])
        {
            continue;
        }
        const double c = chi(i);
        const double a = match(i);
        const double b = chargeScore(i);
        bool ok = false;
        if (highMass)
        {
            // The match score plays no part at high mass. With chiMin 2 and b0 4, a chi-square of
            // 4.5 is plausible only with a charge score above 10; with b0 2 the fixed floor of 8.0
            // decides instead of 5.
            ok = c < 1.25 * chiMin || (c < 2.5 * chiMin && b > 2.5 * b0 && b > 8.0);
        }
        else
        {
            ok = (c < 1.15 * chiMin && a >= 0.8 * a0) || (c < 1.25 * chiMin && a > 3.0 * a0) ||
                 (c < 1.5 * chiMin && a > 10.0 * a0) ||
                 (c < 2.5 * chiMin && a > 3.0 * a0 && b > 2.5 * b0 && b > 8.0);
        }
        plausible[i] = ok;
        plausibleCount += ok ? 1u : 0u;
    }

    // 6. The verdict.
    SetChargeDetermined(context, plausibleCount <= 1);

    // 7. The final choice by a clearly larger charge score.
    const double bSelected = chargeScore(selected);
    double bRunning = bSelected;
    size_t chosen = selected;
    for (size_t i = 0; i < n; ++i)
    {
        const double b = chargeScore(i);
        // The factor 3 refers to the provisional choice throughout, while bRunning only ranks
        // those that pass. With bSelected 2, scores 5, 7 and 9 lead to 7 and then 9, as 5 is not
        // above 6.
        if (plausible[i] && b > 3.0 * bSelected && b > bRunning && b > 1.0)
        {
            chosen = i;
            bRunning = b;
        }
    }
    ws->m_nPatternIndex = static_cast<uint32_t>(chosen);
    return kWispSuccess;
}

} // namespace

double PatternChiSquare(const tagWispFitRecord& fit)
{
    // A decay constant of exactly 0.0 is the mark that the Gaussian value counts.
    return fit.m_dEmgTau == 0.0 ? fit.m_dChiSquare : fit.m_dEmgChiSquare;
}

uint32_t SelectChargeFuzzy(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits)
{
    CWispWorkspace* ws = Workspace(context, fits);
    if (ws == nullptr)
    {
        return kWispPatternIndexOutOfRange;
    }
    const std::vector<tagWispInputPattern>& patterns = ws->patterns;
    const size_t n = patterns.size();
    const double count = static_cast<double>(n);

    // This pass must finish before any score is computed, because each membership below except the
    // mass shift's is relative to a figure taken over all patterns.
    double chiMin = kWispHalfMaxDouble;
    double sumA = 0.0;
    double sumA2 = 0.0;
    double sumB = 0.0;
    double sumB2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double chi = PatternChiSquare(fits[i]);
        if (chi < chiMin)
        {
            chiMin = chi;
        }
        const double a = patterns[i].m_dMatchScore;
        const double b = patterns[i].m_dChargeScore;
        sumA += a;
        sumA2 += a * a;
        sumB += b;
        sumB2 += b * b;
    }
    const double meanA = sumA / count;
    const double rmsA = std::sqrt(sumA2 / count);
    const double meanB = sumB / count;
    const double rmsB = std::sqrt(sumB2 / count);

    std::vector<double> scores(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        const double mu1 = CFuzzyMembership::GaussPlateau(-0.085, -0.05, 0.2, 0.225, fits[i].m_dMassShift);
        // The argument is the relative excess over the best chi-square: 0 for the best pattern,
        // 0.2 for one that is 1.2 times as large.
        const double mu2 = CFuzzyMembership::GaussShoulder(0.205, 0.0, PatternChiSquare(fits[i]) / chiMin - 1.0);
        const double mu3 = ScoreMembership(meanA, rmsA, patterns[i].m_dMatchScore);
        const double mu4 = ScoreMembership(meanB, rmsB, patterns[i].m_dChargeScore);
        scores[i] = CFuzzyMembership::CompensatoryAnd(mu1, mu2, mu3, mu4, 0.8);
    }

    size_t chosen = 0;
    double best = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The strict comparison keeps the first of equal scores and never takes a NaN score.
        if (scores[i] > best)
        {
            best = scores[i];
            chosen = i;
        }
    }
    ws->m_nPatternIndex = static_cast<uint32_t>(chosen);
    // Always the chosen pattern's fit, also when no score is above 0, so that
    // no earlier candidate's fit stays behind.
    context.m_FitRecord = fits[chosen];

    // With a best score of 0.5, a rival at 0.36 makes the charge ambiguous because it exceeds
    // 0.35, while one at 0.34 doesn't. The loop stops at the first such rival.
    bool determined = best > 0.1;
    for (size_t i = 0; determined && i < n; ++i)
    {
        if (i != chosen && scores[i] > 0.7 * best)
        {
            determined = false;
        }
    }
    SetChargeDetermined(context, determined);
    return kWispSuccess;
}

uint32_t SelectChargeByRules(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits)
{
    return SelectByRules(context, fits, false);
}

uint32_t SelectChargeByRulesKind8(CWispRunContext& context, const std::vector<tagWispFitRecord>& fits)
{
    return SelectByRules(context, fits, true);
}

} // namespace KORU::QOR
