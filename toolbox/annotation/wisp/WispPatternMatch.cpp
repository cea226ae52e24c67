// The pattern-match worker of the WISP peak stage (kinds 5, 7 and 8), the
// stage's worker choice and the reading of the charge limit.
#include "toolbox/annotation/wisp/WispChargeVotes.h"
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

constexpr double kCarrierMass = 1.0078250321;
// The width of the Gaussian mass agreement of the assignment and the
// window of its candidates.
constexpr double kMatchSigma = 0.0849321800288019;
// The window test is strict and applies before any offset is removed: a line at 1000.0 takes
// observed peaks above 998.5 and below 1001.5, so a neighbour one unit away stays a candidate.
constexpr double kMatchWindow = 1.5;

} // namespace

// Takes the absolute value of the parameter, so -3 gives 3, or the fallback when none is set. On
// false the caller's limit stays unwritten.
bool ReadChargeLimit(const CWispParameter& parameter, int64_t fallback, uint32_t& limit)
{
    int32_t value = 0;
    int64_t n = fallback;
    if (parameter.GetChargeLimit(value))
    {
        // Widened to 64 bits first, since the absolute value of the smallest int32_t does not fit
        // in 32 bits.
        n = std::llabs(static_cast<int64_t>(value));
    }
    if (n > kWispMaxChargeLimit)
    {
        return false;
    }
    limit = static_cast<uint32_t>(n);
    return true;
}

// Runs in two halves: steps 3 to 7 align each pattern separately and leave one mass in mRef, then
// step 9 puts all patterns on the peak nearest to it. The helpers act on
// patterns[m_nPatternIndex], so that index is set before each call to them.
uint32_t Do_WispPeakPatternMatch(CWispP_WispPeak& stage, CWispRunContext& finder)
{
    if (!finder.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    CWispWorkspace& ws = *finder.m_pWorkspace;
    // Step 1.
    if (ws.patterns.empty() || ws.m_nPeakIndex < 0 ||
        static_cast<size_t>(ws.m_nPeakIndex) >= ws.m_WorkPeakList.size() ||
        ws.m_WorkPeakList.size() != ws.m_PeakListCopy.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    if (!ws.m_Transformator || ws.m_nPoints == 0)
    {
        return kWispObjectMissing;
    }
    uint32_t limit = 4;
    if (!ReadChargeLimit(finder.m_Parameter, 4, limit))
    {
        return kWispNoPatterns;
    }
    double carrier = kCarrierMass;
    if (!finder.m_Parameter.GetOption2(carrier))
    {
        carrier = kCarrierMass;
    }
    const auto mass = [&ws](int64_t j) { return ws.m_Transformator->IndexToMass(static_cast<int32_t>(j)); };

    // Step 2: the lists do not change while the worker runs.
    const std::vector<tagWispPeakPoint> P = ws.m_WorkPeakList;
    // Step 1 demanded equal list sizes, so one index is valid in both P and Q.
    const std::vector<tagWispPeakPoint> Q = ws.m_PeakListCopy;
    const int64_t i0 = ws.m_nPeakIndex;
    double mRef = P[static_cast<size_t>(i0)].mass;
    int64_t best = i0;
    // Step 3.
    for (tagWispInputPattern& p : ws.patterns)
    {
        p.m_nPeakIndex = static_cast<uint32_t>(i0);
    }
    // Step 4: the monoisotopic scan of each pattern; the reference mass
    // carries over from one pattern to the next.
    for (size_t k = 0; k < ws.patterns.size(); ++k)
    {
        ws.m_nPatternIndex = static_cast<uint32_t>(k);
        tagWispInputPattern& p = ws.patterns[k];
        // The scan restarts at i0 for each pattern, so after the loop best belongs to the last
        // pattern; steps 5 to 7 use that one for all of them.
        best = i0;
        int64_t prev = i0;
        for (int64_t j = i0 - 1; j >= 0; --j)
        {
            const size_t js = static_cast<size_t>(j);
            // Each accepted peak lowers mRef, so the scan descends as a chain: from 1000.0 a peak
            // at 998.0 ends it (999.3 < 1000.0), but once 999.0 is accepted, 998.0 is tested too.
            // This relies on masses rising with the index.
            if (P[js].mass + 1.3 < mRef)
            {
                break;
            }
            if (P[js].intensity <= 0.0 || Q[js].intensity <= 0.0)
            {
                continue;
            }
            // Must precede the alignment, which reads this index. A rejected peak leaves both
            // index and alignment in place, so the two still agree when step 7 adds its offset.
            p.m_nPeakIndex = static_cast<uint32_t>(j);
            AlignPatternToPeak(stage, ws);
            if (!CheckPatternPresence(stage, ws, true))
            {
                continue;
            }
            // Below a fifth of the last accepted peak is too weak: 150 after 1000 gives 0.15 and
            // is passed over. Patterns of one line are exempt.
            if (p.massesTheory.size() > 1 && P[js].intensity / P[static_cast<size_t>(prev)].intensity < 0.2)
            {
                continue;
            }
            mRef = P[js].mass;
            best = j;
            prev = j;
        }
        // Stands when step 7 is skipped; all scores then tie and step 11 picks the first pattern.
        p.m_dMatchScore = 1.0;
    }

    // Step 5: the charge scores.
    {
        uint32_t kmax = limit;
        double bestScore = 0.0;
        double secondScore = 0.0;
        uint32_t bestCharge = 1;
        uint32_t secondCharge = 1;
        std::vector<double> scores;
        ScoreChargeStates(ws.m_PeakList, P[static_cast<size_t>(best)].mass, &kmax, carrier, 0.7, mass(0),
                          mass(static_cast<int64_t>(ws.m_nPoints) - 1), bestScore, bestCharge, secondScore,
                          secondCharge, scores);
        for (tagWispInputPattern& p : ws.patterns)
        {
            // Scores are stored from charge 1 on, so charge 3 reads scores[2].
            p.m_dChargeScore =
                p.charge >= 1 && p.charge <= scores.size() ? scores[static_cast<size_t>(p.charge) - 1] : 0.0;
        }
    }

    // Steps 6 and 7: the assignment of the observed peaks above the
    // monoisotopic peak.
    if (best < static_cast<int64_t>(P.size()) - 2)
    {
        std::vector<double> obsMasses;
        std::vector<double> obsIntensities;
        const double top = P[static_cast<size_t>(best)].mass + 6.0;
        for (size_t k = static_cast<size_t>(best); k < P.size() && P[k].mass <= top; ++k)
        {
            if (P[k].intensity > 0.0)
            {
                // Dropping empty peaks renumbers the rest, so the matcher's gap factors do not
                // count them as skipped.
                obsMasses.push_back(P[k].mass);
                obsIntensities.push_back(P[k].intensity);
            }
        }
        if (obsMasses.size() >= 2)
        {
            double offset = 0.0;
            std::vector<uint32_t> assignment;
            for (size_t k = 0; k < ws.patterns.size(); ++k)
            {
                tagWispInputPattern& p = ws.patterns[k];
                double penalty = 0.0;
                stage.m_PatternMatcher.MatchPatternToPeaks(
                    p.massesTheory, p.intensities, obsMasses, obsIntensities, 0,
                    static_cast<uint32_t>(obsMasses.size() - 1), kMatchSigma, kMatchWindow, assignment,
                    p.m_dMatchScore, p.m_dMassScore, p.m_dIntensityScore, offset, penalty);
                // The offset is the mean of observed minus theoretical mass over the matched
                // lines. With lines at 1000.00 and 1001.00 matched to 1000.00 and 1001.02 it is
                // 0.01, and the first line moves to 1000.01.
                const double corrected =
                    offset +
                    (p.m_nPeakIndex < P.size() ? P[p.m_nPeakIndex].mass : P[static_cast<size_t>(i0)].mass);
                ws.m_nPatternIndex = static_cast<uint32_t>(k);
                AlignPatternToMass(stage, ws, corrected);
                mRef = corrected;
            }
        }
    }

    // Step 8.
    finder.m_CurrentPeak.m_bChargeCertain = true;
    finder.m_CurrentPeak.m_bHasChargeCertain = true;

    // Step 9: every pattern on one peak, refined, and removed where a record
    // covers its mass.
    uint32_t status = kWispSuccess;
    const int32_t jStar = FindNearestPeak(P, mRef);
    // A negative result falls back to peak 0, which exists because step 1 refused an empty list.
    const size_t js = static_cast<size_t>(std::max(jStar, 0));
    size_t k = 0;
    while (k < ws.patterns.size())
    {
        ws.m_nPatternIndex = static_cast<uint32_t>(k);
        ws.patterns[k].m_nPeakIndex = static_cast<uint32_t>(js);
        if (P[js].intensity != 0.0)
        {
            ws.m_nPeakIndex = static_cast<int32_t>(js);
        }
        // Rounds to the nearest point (12.5 gives 13) and clamps while still a double, because
        // converting a negative or too large value to uint32_t is undefined.
        const double click = std::floor(P[js].position + 0.5);
        ws.m_nClickIndex =
            static_cast<uint32_t>(std::clamp(click, 0.0, static_cast<double>(ws.m_nPoints - 1)));
        // Read through m_nPeakIndex, which keeps its earlier peak when the nearest one has zero
        // intensity.
        ws.m_dClickPeakValue = P[static_cast<size_t>(ws.m_nPeakIndex)].signalToNoise;
        if (ws.m_bRefineByCorrelation != 0)
        {
            status = stage.m_ClickRefiner.RefineClickByAutoCorrelation(ws, stage.m_MrqWisp, true);
            // The click index is read again here because the refinement works on it; the next turn
            // resets it from the peak.
            AlignPatternToMass(stage, ws, mass(ws.m_nClickIndex));
        }
        // Without refinement every pattern is tested at the same mass, so all stay or all go.
        if (IsMassAnnotated(stage, finder.m_Result.GetWispPeaksConst(), mass(ws.m_nClickIndex)))
        {
            // k stays put, as the next pattern moves into this slot.
            ws.patterns.erase(ws.patterns.begin() + static_cast<std::ptrdiff_t>(k));
        }
        else
        {
            ++k;
        }
    }
    // Step 10.
    if (ws.patterns.empty())
    {
        return kWispAnnotationFailed;
    }
    // Step 11: the first largest match score above 0; without one the last
    // visited pattern, or the first when that one was removed.
    double top = 0.0;
    bool found = false;
    for (size_t i = 0; i < ws.patterns.size(); ++i)
    {
        // Strict, so equal scores keep the earlier pattern: 0.4, 0.7, 0.7 selects index 1.
        if (ws.patterns[i].m_dMatchScore > top)
        {
            top = ws.patterns[i].m_dMatchScore;
            ws.m_nPatternIndex = static_cast<uint32_t>(i);
            found = true;
        }
    }
    // If the last of three patterns was removed, the index is still 2 with two left, and becomes
    // 0.
    if (!found && ws.m_nPatternIndex >= ws.patterns.size())
    {
        ws.m_nPatternIndex = 0;
    }
    return status;
}

// An unset option and any kind without its own branch both end in the plain mono search.
uint32_t SelectWispPeakWorker(CWispP_WispPeak& stage, CWispRunContext& finder)
{
    uint32_t kind = 0;
    if (!finder.m_Parameter.GetOption1(kind))
    {
        return Do_WispPeakMonoSearch(stage, finder);
    }
    if (kind == 5 || kind == 7 || kind == 8)
    {
        return Do_WispPeakPatternMatch(stage, finder);
    }
    if (kind == 10)
    {
        return Do_WispPeakMonoSearchKind10(stage, finder);
    }
    return Do_WispPeakMonoSearch(stage, finder);
}

} // namespace KORU::QOR
