// The monoisotopic-peak and charge workers of the WISP peak stage: the
// general one and its kind-10 twin share one flow, told apart by a flag.
#include "toolbox/annotation/wisp/WispChargeVotes.h"
#include "toolbox/annotation/wisp/WispPatternBuilder.h"
#include "toolbox/annotation/wisp/WispPatternChecks.h"
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/annotation/wisp/WispPeakWorkers.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KORU::QOR
{

namespace
{

// Default for the charge votes, used when the parameter yields no option 2.
constexpr double kCarrierMass = 1.0078250321;
constexpr double kIsotopeStep = 1.00235;

// Sets the charge of the record and of the pattern and rebuilds the pattern
// at the mass; false when the rebuild fails.
bool SetCharge(CWispP_WispPeak& stage, CWispRunContext& finder, CWispWorkspace& ws, uint32_t z, double mass)
{
    finder.m_CurrentPeak.m_nCharge = static_cast<int32_t>(z);
    finder.m_CurrentPeak.m_bHasCharge = true;
    // The charge must be in the pattern before the rebuild, which reads it from there. A failed
    // rebuild leaves the new charge in both places.
    ws.patterns[0].charge = z;
    return BuildPatternForCharge(stage, finder, ws, mass) == kWispSuccess;
}

// Walks down from the current peak to the lowest one the pattern fits, settles the charge, places
// the click index and optionally refines it by correlation. Results go into the workspace and the
// current peak of the run context, and early returns keep what was written so far.
uint32_t MonoSearch(CWispP_WispPeak& stage, CWispRunContext& finder, bool kind10)
{
    if (!finder.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    CWispWorkspace& ws = *finder.m_pWorkspace;
    const CWispParameter& par = finder.m_Parameter;
    // The two peak lists must be equally long because one index, b, later reads the same peak from
    // both.
    if (ws.patterns.empty() || ws.m_nPeakIndex < 0 ||
        static_cast<size_t>(ws.m_nPeakIndex) >= ws.m_WorkPeakList.size() ||
        ws.m_WorkPeakList.size() != ws.m_PeakList.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    if (!ws.m_Transformator || ws.m_nPoints == 0)
    {
        return kWispObjectMissing;
    }
    uint32_t voteLimit = 1;
    uint32_t zMax = 2;
    if (!ReadChargeLimit(par, 1, voteLimit) || !ReadChargeLimit(par, 2, zMax))
    {
        return kWispNoPatterns;
    }
    double carrier = kCarrierMass;
    if (!par.GetOption2(carrier))
    {
        // Restored so that the default holds whatever the failed read left in the variable.
        carrier = kCarrierMass;
    }
    const auto mass = [&ws](int64_t j) { return ws.m_Transformator->IndexToMass(static_cast<int32_t>(j)); };
    const double lowest = mass(0);
    const double highest = mass(static_cast<int64_t>(ws.m_nPoints) - 1);

    // Step 0.
    ws.patterns.resize(1);
    // The align, check and shift helpers work on the pattern at this index, so it has to name the
    // single pattern kept, the one that the reference below is bound to.
    ws.m_nPatternIndex = 0;
    if (kind10)
    {
        ws.m_bFitMode = 0;
    }
    tagWispInputPattern& pattern = ws.patterns[0];
    const std::vector<tagWispPeakPoint>& W = ws.m_WorkPeakList;
    const std::vector<tagWispPeakPoint>& P = ws.m_PeakList;
    uint32_t status = kWispSuccess;
    const int64_t c = ws.m_nPeakIndex;
    double monoMass = W[static_cast<size_t>(c)].mass;
    int64_t b = c;

    // Step 1: the downward walk.
    const double tol = W[static_cast<size_t>(c)].width;
    double window = 1.4;
    if (kind10 && !par.GetOption8(window))
    {
        window = 1.4;
    }
    if (!kind10)
    {
        // Aligned before the walk because FindPatternShift reads the pattern's masses even if the
        // walk ends at its first peak.
        pattern.m_nPeakIndex = static_cast<uint32_t>(c);
        AlignPatternToPeak(stage, ws);
    }
    for (int64_t i = c - 1; i >= 0; --i)
    {
        const tagWispPeakPoint& wi = W[static_cast<size_t>(i)];
        if (kind10)
        {
            // The window hangs on the lowest peak accepted so far and moves down with it. With 1.4
            // and a mass of 1000.0, a peak at 998.5 ends the walk; once 999.0 is accepted, it
            // reaches down to 997.6.
            if (wi.mass + window < monoMass)
            {
                break;
            }
        }
        else
        {
            // The distance after whole isotope spacings, taken from the
            // nearer spacing, so that a distance a rounding error short of a
            // whole spacing passes.
            const double r = std::fmod(std::fabs(wi.mass - W[static_cast<size_t>(c)].mass), kIsotopeStep);
            // A peak off the isotope grid ends the walk instead of being skipped. From 1000.0 with
            // 999.0 already accepted, a peak at 998.0 leaves a remainder of 0.99765, which is
            // 0.0047 from the next spacing and passes if the tolerance is at least that.
            if (std::min(r, kIsotopeStep - r) > tol || wi.mass + 1.3 < monoMass ||
                W[static_cast<size_t>(c)].mass - wi.mass > 6.0)
            {
                break;
            }
        }
        // A peak without intensity is passed over, so it does not cut the walk off from lower
        // peaks.
        if (wi.intensity <= 0.0)
        {
            continue;
        }
        pattern.m_nPeakIndex = static_cast<uint32_t>(i);
        AlignPatternToPeak(stage, ws);
        // The check reads the data under the pattern's masses, so the alignment to the candidate
        // has to come first. A rejected candidate leaves monoMass and b as they were.
        if (!CheckPatternAgainstData(stage, ws))
        {
            continue;
        }
        if (pattern.intensities.size() >= 2 && pattern.massesTheory.size() >= 2)
        {
            const double r = wi.intensity / W[static_cast<size_t>(b)].intensity;
            // Too low a peak is not taken as the first isotope. Pattern intensities of 0.6 and 1.0
            // give a limit of 0.21 times the height of peak b; with 1.0 and 0.5 the ratio limit is
            // 0.7 and the cap of 0.5 decides.
            if (r < 0.35 * pattern.intensities[0] / pattern.intensities[1] && r < 0.5)
            {
                continue;
            }
        }
        monoMass = wi.mass;
        b = i;
    }
    double shift = 0.0;
    if (!kind10)
    {
        FindPatternShift(stage, ws, static_cast<uint32_t>(b), tol, shift);
    }

    // Step 2: the charge.
    const size_t n = W.size();
    uint32_t limit = voteLimit;
    double score = 0.0;
    uint32_t vote = 1;
    // The vote reads the full peak list, not the work list. It gets the address of a copy of the
    // limit, which keeps voteLimit intact for the second vote in step 4.
    VoteCharge(P, W[static_cast<size_t>(b)].mass, &limit, carrier, 0.7, lowest, highest, score, vote);
    finder.m_CurrentPeak.m_bChargeCertain = true;
    finder.m_CurrentPeak.m_bHasChargeCertain = true;
    // A higher charge is tried only on a vote above 1 with a score above 0.5 and two more peaks
    // above b. Otherwise nothing is rebuilt and the pattern keeps the charge it came with.
    if (!(vote == 1 || limit == 1 || score <= 0.5 || b + 2 >= static_cast<int64_t>(n)))
    {
        const tagWispPeakPoint& w0 = W[static_cast<size_t>(b)];
        const tagWispPeakPoint& w1 = W[static_cast<size_t>(b + 1)];
        const tagWispPeakPoint& w2 = W[static_cast<size_t>(b + 2)];
        double d = w1.mass - w0.mass;
        if ((w2.intensity > w1.intensity || w2.intensity > w0.intensity) && w2.mass - w1.mass < 1.0)
        {
            // A high third peak close by makes the distance the geometric mean of both gaps:
            // 500.0, 500.4 and 501.0 give about 0.49 instead of 0.4.
            d = std::sqrt((w2.mass - w1.mass) * (w1.mass - w0.mass));
        }
        if (pattern.intensities.size() >= 2 && zMax >= 2)
        {
            for (uint32_t z = 2; z <= zMax; ++z)
            {
                const double zd = static_cast<double>(z);
                // The bounds are geometric means of neighbouring spacings: charge 2 takes
                // distances from 0.408 to 0.707, charge 3 from 0.289 to 0.408. The ranges do not
                // overlap, so at most one charge is tried.
                if (!(std::sqrt(1.0 / (zd * (zd + 1.0))) < d && d < std::sqrt(1.0 / (zd * (zd - 1.0)))))
                {
                    continue;
                }
                const double r1 = w1.intensity / w0.intensity;
                const double r2 = w2.intensity / w0.intensity;
                // Taken before SetCharge, which overwrites the intensities. It describes the
                // pattern at its previous charge, f below the one at charge z.
                const double e = pattern.intensities[1] / pattern.intensities[0];
                if (!SetCharge(stage, finder, ws, z, monoMass))
                {
                    return kWispAnnotationFailed;
                }
                bool keep = false;
                if (pattern.intensities.size() >= 2 && (z < limit || z == vote))
                {
                    const double f = pattern.intensities[1] / pattern.intensities[0];
                    // The old pattern is held against the peak two places up, the new one against
                    // the next peak. The logarithm weighs too high and too low alike: half or
                    // double the expected ratio both give 0.69.
                    const double misfit1 = std::fabs(std::log(std::fabs(r2 / e)));
                    const double misfitZ = std::fabs(std::log(std::fabs(r1 / f)));
                    if (!(misfitZ > misfit1 || r2 == 0.0 || r1 == 0.0))
                    {
                        keep = true;
                    }
                    else
                    {
                        // For charge 2 a deviation above 0.05 from the spacing of 0.5 rejects the
                        // charge. One up to 0.025 keeps it, unless the new pattern fits clearly
                        // worse and peak b still has its full intensity in the work list.
                        const double dev = std::fabs(d - 1.0 / zd);
                        if (dev > 0.1 / zd)
                        {
                            keep = false;
                        }
                        else if (misfitZ * 0.6 > misfit1 &&
                                 w0.intensity == P[static_cast<size_t>(b)].intensity)
                        {
                            keep = false;
                        }
                        else if (misfitZ * 0.5 <= misfit1 || dev <= 0.05 / zd ||
                                 w0.intensity <= 0.5 * P[static_cast<size_t>(b)].intensity)
                        {
                            keep = true;
                        }
                        else
                        {
                            // In the remaining cases the charge stays only if the next peak has
                            // dropped to half of its listed intensity or less.
                            keep = !(w1.intensity > 0.5 * P[static_cast<size_t>(b + 1)].intensity);
                        }
                    }
                }
                // A rejected charge has already been written to the record and the pattern, so
                // both are set back to 1 and the pattern is rebuilt.
                if (!keep && !SetCharge(stage, finder, ws, 1, monoMass))
                {
                    return kWispAnnotationFailed;
                }
            }
        }
    }

    // Step 3: the placement.
    const int32_t m = FindNearestPeak(W, monoMass);
    if (m < 0)
    {
        return kWispPatternIndexOutOfRange;
    }
    pattern.m_nPeakIndex = static_cast<uint32_t>(m);
    // A peak with no intensity left does not become the current peak, although the pattern still
    // points to it. The value and the width read below then come from the peak the search started
    // with.
    if (W[static_cast<size_t>(m)].intensity != 0.0)
    {
        ws.m_nPeakIndex = m;
    }
    ws.m_dClickPeakValue = W[static_cast<size_t>(ws.m_nPeakIndex)].signalToNoise;
    AlignPatternToPeak(stage, ws);
    if (kind10)
    {
        // FindPatternShift leaves its output alone when it finds no basis for a shift, so the zero
        // is what remains then. The general worker keeps the shift from step 1 in that case.
        shift = 0.0;
        FindPatternShift(stage, ws, static_cast<uint32_t>(m), W[static_cast<size_t>(ws.m_nPeakIndex)].width,
                         shift);
    }
    else
    {
        FindPatternShift(stage, ws, static_cast<uint32_t>(m), tol, shift);
    }
    const double mm = ws.m_Transformator->DIndexToMass(W[static_cast<size_t>(m)].position) + shift;
    int64_t j = 0;
    if (kind10)
    {
        // Kind 10 moves the shifted mass onto the nearest listed peak, the general worker uses it
        // as it is. If no peak is found, the first one serves.
        const int32_t k = FindNearestPeak(W, mm);
        j = ws.m_Transformator->MassToIndex(W[static_cast<size_t>(std::max(k, 0))].mass);
    }
    else
    {
        j = ws.m_Transformator->MassToIndex(mm);
    }
    j = std::clamp<int64_t>(j, 0, static_cast<int64_t>(ws.m_nPoints) - 1);
    ws.m_nClickIndex = static_cast<uint32_t>(j);
    if (!kind10)
    {
        AlignPatternToMass(stage, ws, mm);
    }

    // Step 4: the correlation refinement.
    if (ws.m_bRefineByCorrelation != 0)
    {
        const uint32_t saved = ws.m_nClickIndex;
        if (pattern.charge == 1)
        {
            // For kind 10 the value grows with the mass, for example to 2.1 at 2000.0.
            const double w = kind10 ? std::max(1.1, mass(saved) / 2000.0 + 1.1) : 1.1;
            status = stage.m_ClickRefiner.RefineClickByAutoCorrelationSingle(ws, stage.m_MrqWisp, true,
                                                                             ws.m_dIsotopeSpacing, w);
        }
        else
        {
            status = stage.m_ClickRefiner.RefineClickByAutoCorrelationMulti(ws, stage.m_MrqWisp, true);
        }
        // The refined position counts only within 5.0 of the old one and if the data still bear
        // out the pattern.
        if (status == kWispSuccess && std::fabs(mass(ws.m_nClickIndex) - mass(saved)) < 5.0 &&
            CheckPatternAgainstData(stage, ws))
        {
            const double mc = mass(ws.m_nClickIndex);
            if (kind10 || voteLimit > 1)
            {
                uint32_t again = voteLimit;
                VoteCharge(P, mc, &again, carrier, 0.7, lowest, highest, score, vote);
                if (vote > pattern.charge)
                {
                    const int32_t q = FindNearestPeak(P, mc);
                    const double v = static_cast<double>(vote);
                    // A higher vote is adopted only if the next peak lies within a tenth of the
                    // expected spacing, for charge 3 between 0.300 and 0.367 above the click mass.
                    if (q >= 0 && static_cast<size_t>(q) + 2 < P.size() &&
                        std::fabs((P[static_cast<size_t>(q) + 1].mass - mc) - 1.0 / v) < 0.1 / v)
                    {
                        if (!SetCharge(stage, finder, ws, vote, monoMass))
                        {
                            return kWispAnnotationFailed;
                        }
                    }
                    status =
                        stage.m_ClickRefiner.RefineClickByAutoCorrelationMulti(ws, stage.m_MrqWisp, true);
                }
            }
            // The mass is read afresh because the second refinement may have moved the click
            // index, and a rebuild puts the pattern back at monoMass.
            AlignPatternToMass(stage, ws, mass(ws.m_nClickIndex));
        }
        else
        {
            // Only the position is taken back. A failure status of the refinement stays and is
            // returned at the end.
            ws.m_nClickIndex = saved;
            if (kind10)
            {
                AlignPatternToMass(stage, ws, mass(saved));
            }
        }
    }

    // Step 5: a mass annotated before.
    if (IsMassAnnotated(stage, finder.m_Result.GetWispPeaksConst(), mass(ws.m_nClickIndex)))
    {
        return kWispAnnotationFailed;
    }
    return status;
}

} // namespace

uint32_t Do_WispPeakMonoSearch(CWispP_WispPeak& stage, CWispRunContext& finder)
{
    return MonoSearch(stage, finder, false);
}

// Compared with the general worker, this one drops the isotope grid test, takes its walk window
// from option 8 and votes again after a successful refinement whatever the vote limit.
uint32_t Do_WispPeakMonoSearchKind10(CWispP_WispPeak& stage, CWispRunContext& finder)
{
    return MonoSearch(stage, finder, true);
}

} // namespace KORU::QOR
