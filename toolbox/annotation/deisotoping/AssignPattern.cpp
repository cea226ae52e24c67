// One attempt of the main pass: the charge of the seed's window, the fit of
// the building-block patterns at the base peak of that charge (or, failing
// a good fit, at the seed for every ranked charge), the judgement and the
// record. Also the engine's forms of the window test and the goodness.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PatternChecks.h"
#include "toolbox/annotation/deisotoping/Wisp2MainPassSettings.h"
#include "toolbox/annotation/deisotoping/Wisp2Settings.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr double kDefaultCarrierMass = 1.0072764521889999;
// Pattern reference kind of the fits: the largest peak lies at the mass.
constexpr uint32_t kLargestPeakKind = 3;

// The midpoint-layout lists of a computed pattern, thinned by the mass of
// the charge state: 20 % of the largest peak above 2000, 10 % above 1000.
void FitLists(const CIsotopePatternAttributes& computed, bool ok, double chargeMass,
              std::vector<double>& masses, std::vector<double>& intensities)
{
    // The caller reuses the same two lists for every fit, so they are emptied first; a failed
    // pattern then gives empty lists and not those of the fit before.
    masses.clear();
    intensities.clear();
    if (!ok)
    {
        return;
    }
    // The thinning works on a copy because WriteFit and the reference mass need the computed
    // pattern whole.
    CIsotopePatternAttributes p = computed;
    // Both limits are strict and the larger is tested first: 2500 thins at 20 %, 2000 and 1500 at
    // 10 %, and 1000 or less not at all.
    if (chargeMass > 2000.0)
    {
        p.ApplyRelativeThreshold(0.2);
    }
    else if (chargeMass > 1000.0)
    {
        p.ApplyRelativeThreshold(0.1);
    }
    // The zero points are inserted after the thinning, so they are laid out for the peaks that
    // remain.
    p.InsertZeroPoints();
    masses = p.MassesRef();
    intensities = p.IntensitiesRef();
}

// Writes the fit's values into the record: the pattern as computed (every
// isotope, also those the thinning removed) scaled to the observed peaks
// and shifted onto them, and the matched peaks with their area shares.
void WriteFit(const SPatternFit& fit, const CIsotopePatternAttributes& computed,
              const CIsotopePatternAttributes& matched, double signalToNoise, CInternalResults& record)
{
    record.SetFitScore(fit.match.alternativeScore);
    record.SetMeanDeviation(fit.match.meanDeviation);
    record.SetDeviationSpread(fit.match.deviationSpread);
    record.SetWidth(fit.meanWidth);
    record.SetSignalToNoise(signalToNoise);
    const double scale = fit.match.leastSquaresScale;
    CIsotopePatternAttributes pattern = computed;
    CIsotopePatternAttributes measured = matched;
    // The scale leads from observed to computed heights, hence the division: with a scale of 0.01
    // the pattern grows by 100. A scale of 0 has no inverse, and the values then stay as they are.
    if (scale != 0.0)
    {
        pattern.ScaleIntensities(1.0 / scale);
        measured.ScaleExtraValues(1.0 / scale);
    }
    // Only the computed pattern is moved; the matched peaks are stored without the shift.
    pattern.ShiftMasses(fit.shift);
    record.SetPattern(pattern);
    record.SetMeasuredPattern(measured);
}

} // namespace

template <class TMass, class TIntensity>
void CDeisotoping<TMass, TIntensity>::GetWindowThresholds(double threshold, double& countLevel,
                                                          double& strongLevel)
{
    // The full qualification is needed: inside the class the plain name finds this member first,
    // and the call would recurse without end.
    KORU::QOR::GetWindowThresholds(threshold, countLevel, strongLevel);
}

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::CheckIsotopeWindow(const std::vector<double>& masses,
                                                         const std::vector<double>& intensities,
                                                         const std::vector<double>& initialIntensities,
                                                         const std::vector<double>& signalToNoise,
                                                         double countLevel, double strongLevel,
                                                         uint32_t first, uint32_t last, double lowMassLimit)
{
    return KORU::QOR::CheckIsotopeWindow(masses, intensities, initialIntensities, signalToNoise, countLevel,
                                         strongLevel, first, last, lowMassLimit);
}

template <class TMass, class TIntensity>
void CDeisotoping<TMass, TIntensity>::ComputeGoodness(CInternalResults& record)
{
    // All four inputs are read from the record, so the fit must have been written into it before
    // this call; later changes to them do not update the goodness.
    record.SetGoodness(KORU::QOR::ComputeGoodness(record.GetFitScore(), record.GetDeviationSpread(),
                                                  record.GetWidth(), record.GetSignalToNoise()));
}

template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::IsNewPattern(const CInternalResults& record) const
{
    const auto summary = [](const CInternalResults& r) {
        return SPatternSummary{r.GetCharge(), r.GetMass(), r.GetSignalToNoise()};
    };
    // The comparison runs over everything in m_vResults, including patterns stored as not
    // accepted, because the summary carries no accepted flag. The record must not be in the list
    // yet, or it would be compared with itself.
    return IsNewPatternAmong(m_vResults, summary, summary(record),
                             m_InternalParameters.GetCheckShiftedDuplicates() == 1);
}

// The return value reports the technical outcome, while changed tells whether a new pattern was
// accepted and recorded whether the fitted record R was appended. Both flags are false on every
// early return. The charge grid lists and their count are members that each call overwrites, so
// calls on one object must not overlap.
template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::AssignPattern(
    double basePeakIntensity, double windowLow, double windowHigh, const std::vector<double>& masses,
    const std::vector<double>& intensities, const std::vector<double>& initialIntensities,
    const std::vector<double>& areas, const std::vector<double>& widths,
    const std::vector<double>& signalToNoise, const std::vector<double>& initialNoise, uint32_t first,
    uint32_t last, uint32_t seed, const CWisp2Parameter& parameter, bool checkBelow, bool& changed,
    bool& recorded)
{
    changed = false;
    recorded = false;
    const CInternalParameters& ip = m_InternalParameters;
    double T = 3.0;
    parameter.GetThreshSN(T);
    double Imin = 0.0;
    parameter.GetMinimumIntensity(Imin);
    double relative = 0.0;
    parameter.GetRelativeThresholdBasePeak(relative);
    // The relative threshold is in percent and can only raise the absolute one: 1 % of a base peak
    // of 50000 makes 500 out of a minimum of 100, but leaves a minimum of 800 alone.
    if (relative * 0.01 * basePeakIntensity > Imin)
    {
        Imin = relative * 0.01 * basePeakIntensity;
    }
    CInternalResults R;
    uint32_t Zmax = 30;
    WISP2::GetMaxCharge(parameter, Zmax);
    // The relative width is in parts per million of the window's lower mass: 10 at mass 1000 gives
    // 0.01, which wins over an absolute width of 0.005.
    const double relativeTolerance = ip.GetRelativeWidth() * windowLow * 1e-6;
    const double w = ip.GetAbsoluteWidth() > relativeTolerance ? ip.GetAbsoluteWidth() : relativeTolerance;
    // In unsigned arithmetic this catches the empty window with first one above last, for example
    // first 5 and last 4.
    if (last - first + 1 == 0)
    {
        return DEISOTOPING::kAssignDone;
    }
    // The shortest column sets the usable peak count, which makes every index below n valid in all
    // six. The areas are left out because they are optional and get their own check further down.
    const size_t n = std::min({masses.size(), intensities.size(), initialIntensities.size(), widths.size(),
                               signalToNoise.size(), initialNoise.size()});
    if (first > last || last >= n || seed >= n)
    {
        return DEISOTOPING::kAssignDone;
    }
    double carrierMass = kDefaultCarrierMass;
    parameter.GetChargeCarrierMass(carrierMass);

    // The grid lists grow to the grid of this largest charge and never
    // shrink, so that a later, larger charge finds room.
    const uint64_t gridSize = 3 * static_cast<uint64_t>(Zmax) + 1;
    if (gridSize > kMaxChargeGridSize)
    {
        return DEISOTOPING::kAssignChargeFailed;
    }
    if (m_vChargeGrid.size() < gridSize)
    {
        m_vChargeGrid.resize(gridSize, 0.0);
    }
    if (m_vChargeGridScores.size() < gridSize)
    {
        m_vChargeGridScores.resize(gridSize, 0.0);
    }
    // The lists may be longer than this call's grid, so the number of entries in use travels
    // separately in m_nChargeGridCount.
    const uint32_t capacity =
        static_cast<uint32_t>(std::min(m_vChargeGrid.size(), m_vChargeGridScores.size()));
    if (m_ChargeDetermination.ScoreChargeGrid(masses, intensities, first, last, w, Zmax, m_vChargeGrid,
                                              m_vChargeGridScores, capacity, m_nChargeGridCount) != 0)
    {
        return DEISOTOPING::kAssignChargeFailed;
    }
    SChargeDecision decision;
    m_ChargeDetermination.DetermineCharge(m_vChargeGrid, m_vChargeGridScores, m_nChargeGridCount, masses,
                                          intensities, initialIntensities, m_MassIndex, first, last, w,
                                          carrierMass, windowHigh - windowLow, ip.GetMinRemainingFraction(),
                                          decision);
    // When both leading charges are above 2, the scoring is repeated close to the seed. Isotope
    // peaks lie about 1/z apart, so with 0.45 to each side the neighbours of charge 3 (0.33) are
    // inside and those of charge 2 (0.5) outside.
    if (decision.bestCharge > 2 && decision.secondCharge > 2 && decision.rankedCharges.size() > 1)
    {
        uint32_t narrowFirst = kNoIndex;
        uint32_t narrowLast = kNoIndex;
        FindIndexRange(masses.data(), static_cast<uint32_t>(masses.size()), masses[seed] - 0.45,
                       masses[seed] + 0.45, static_cast<int32_t>(std::min<uint32_t>(seed, 0x7FFFFFFF)),
                       narrowFirst, narrowLast);
        // Without a range the whole window is used again; kNoIndex must not reach the accesses to
        // masses below.
        if (narrowFirst == kNoIndex)
        {
            narrowFirst = first;
            narrowLast = last;
        }
        // This overwrites the scores of the first pass, and the next call replaces its decision,
        // so everything below works with the narrow result.
        if (m_ChargeDetermination.ScoreChargeGrid(masses, intensities, narrowFirst, narrowLast, w, Zmax,
                                                  m_vChargeGrid, m_vChargeGridScores, capacity,
                                                  m_nChargeGridCount) != 0)
        {
            return DEISOTOPING::kAssignChargeFailed;
        }
        // The chains are searched over the whole window, with the narrow
        // range's span as window width.
        m_ChargeDetermination.DetermineCharge(m_vChargeGrid, m_vChargeGridScores, m_nChargeGridCount, masses,
                                              intensities, initialIntensities, m_MassIndex, first, last, w,
                                              carrierMass, masses[narrowLast] - masses[narrowFirst],
                                              ip.GetMinRemainingFraction(), decision);
    }
    // Without a clear charge R keeps its initial one and the fit at the base peak is skipped; the
    // fallback can still set a charge from the ranked list.
    const bool chargeTaken = decision.contrast > ip.GetMinChargeContrast() && decision.bestCharge != 0;
    if (chargeTaken)
    {
        R.SetCharge(decision.bestCharge);
    }

    // Areas that do not cover all n peaks are dropped as a whole, and a null column is passed on.
    const std::vector<double>* areaColumn = areas.size() >= n ? &areas : nullptr;
    // Two noise values are in play: this one, derived from the seed's current columns (500 at a
    // ratio of 10 gives 50), goes into the fit, while seedNoise from the initial noise is used to
    // judge its result.
    const double noise = intensities[seed] / signalToNoise[seed];
    const double seedNoise = initialNoise[seed];
    // The named empty list lets the reference bind without a copy and stay valid to the end. With
    // no building blocks loaded both loops below do nothing, and R reaches the judgement without a
    // fit.
    const IsotopePatternList empty;
    const IsotopePatternList& patterns = m_pBuildingBlockPatterns ? *m_pBuildingBlockPatterns : empty;
    uint32_t status = DEISOTOPING::kAssignDone;
    const uint32_t peakCount = static_cast<uint32_t>(n);
    std::vector<double> patternMasses;
    std::vector<double> patternIntensities;
    // Shared by both fitting passes. The thinned lists go into the comparison with the peaks,
    // while computed returns the whole pattern for the record. The window is given twice, as mass
    // limits low and high and as index range first to last.
    const auto fit = [&](const IIsotopePattern& source, double mass, uint32_t charge, int32_t anchor,
                         double low, double high, CIsotopePatternAttributes& computed, SPatternFit& result,
                         CIsotopePatternAttributes& matched)
    {
        const bool ok = source.GetIsotopePattern(mass, kLargestPeakKind,
                                                 static_cast<int32_t>(std::min<uint32_t>(charge, 0x7FFFFFFF)),
                                                 computed) == 0;
        // Each fit overwrites the status, so the function returns that of the last pattern
        // computed.
        status = ok ? DEISOTOPING::kAssignDone : DEISOTOPING::kAssignPatternFailed;
        // Charge times mass selects the thinning: charge 3 at mass 700 gives 2100 and therefore
        // the 20 % level.
        FitLists(computed, ok, charge * mass, patternMasses, patternIntensities);
        return m_PatternScoring.FitPatternToPeaks(
            masses, intensities, initialIntensities, areaColumn, &widths, peakCount, low, high, first, last,
            anchor, patternMasses, patternIntensities, checkBelow, noise, w, ip.GetSpacingsBelow(),
            ip.GetSpacingsAbove(), result, matched);
    };
    const auto signalToNoiseOf = [seedNoise](double scale)
    {
        // The inverse of the scale is the fitted height, so this is height over noise: scale 0.01
        // and noise 20 give 1 / 0.2 = 5. Multiplying by the noise again, as the intensity tests
        // below do, returns the height of 100. A zero product gives 0 instead of a division by
        // zero.
        const double product = scale * seedNoise;
        return product == 0.0 ? 0.0 : 1.0 / product;
    };

    bool good = false;
    if (chargeTaken && !decision.rankedBasePeaks.empty() && decision.rankedBasePeaks[0] < n)
    {
        const uint32_t b = decision.rankedBasePeaks[0];
        const double m0 = masses[b];
        double best = 0.0;
        for (const std::shared_ptr<IIsotopePattern>& source : patterns)
        {
            if (!source)
            {
                continue;
            }
            CIsotopePatternAttributes computed;
            CIsotopePatternAttributes matched;
            SPatternFit result;
            const uint32_t code =
                fit(*source, m0, R.GetCharge(), static_cast<int32_t>(b), m0 - ip.GetWindowBelow(),
                    m0 + ip.GetWindowAbove(), computed, result, matched);
            // The best score starts at 0 and the test is strict, so a fit that scores 0 is not
            // written and on equal scores the earlier building block stays.
            if (code == 0 && result.match.score > best)
            {
                best = result.match.score;
                const double sn = signalToNoiseOf(result.match.leastSquaresScale);
                // The fit is written before it is tested against the limits, so R can hold a weak
                // fit when the fallback starts.
                WriteFit(result, computed, matched, sn, R);
                // WriteFit shifts its own copy, so computed is still unshifted here and the shift
                // has to be added once.
                R.SetMass(computed.GetReferenceMass1() + result.shift);
                if (result.match.score > ip.GetMinPeakFitScore() && sn > T && sn * seedNoise > Imin)
                {
                    good = true;
                }
            }
        }
    }

    bool fallbackAccepted = false;
    if (!good)
    {
        // The patterns are now placed at the seed's mass, while the base peak of each ranked
        // charge still serves as the anchor.
        const double m = masses[seed];
        for (const std::shared_ptr<IIsotopePattern>& source : patterns)
        {
            if (!source)
            {
                continue;
            }
            // Starting at -1 lets even a fit with score 0 set the best charge and mass; the test
            // for a nonzero score further down keeps such a fit out of the record.
            double best = -1.0;
            uint32_t bestCharge = 0;
            double bestMass = 0.0;
            for (size_t j = 0; j < decision.rankedCharges.size() && j < decision.rankedBasePeaks.size(); ++j)
            {
                const uint32_t zj = decision.rankedCharges[j];
                const uint32_t bj = decision.rankedBasePeaks[j];
                if (bj >= n)
                {
                    continue;
                }
                CIsotopePatternAttributes computed;
                CIsotopePatternAttributes matched;
                SPatternFit result;
                fit(*source, m, zj, static_cast<int32_t>(bj), m - ip.GetWindowBelow(),
                    m + ip.GetWindowAbove(), computed, result, matched);
                const double score = result.match.score;
                if (score > best)
                {
                    best = score;
                    bestCharge = zj;
                    bestMass = computed.GetReferenceMass1() + result.shift;
                }
                const double s = signalToNoiseOf(result.match.leastSquaresScale);
                if (score == best && score != 0.0 && s > T && s * seedNoise > Imin)
                {
                    WriteFit(result, computed, matched, s, R);
                    R.SetMass(bestMass);
                    R.SetCharge(bestCharge);
                    // A fit at or below this score is still written to R but does not count as
                    // accepted, so R may end up stored as a rejected pattern.
                    if (score > ip.GetMinFallbackScore())
                    {
                        fallbackAccepted = true;
                    }
                }
            }
        }
    }

    // This has to follow both passes, since either may have rewritten the values it reads.
    ComputeGoodness(R);
    double minQuality = 0.0;
    WISP2::GetMinPatternQuality(parameter, minQuality);
    if (R.GetGoodness() > minQuality)
    {
        // The search for duplicates comes last and runs only for a pattern that has passed the
        // score and quality limits.
        changed = ((chargeTaken && good) || fallbackAccepted) && IsNewPattern(R);
    }
    // A light seed that stands out from the noise but got no accepted pattern is kept as a single
    // peak, and R is discarded. Here changed and recorded both stay false although m_vResults and
    // the accepted count have grown, so a caller cannot tell the list's size from the flags.
    if (!changed && masses[seed] < ip.GetMinClusterTestMass() && signalToNoise[seed] > 5.0)
    {
        CInternalResults single(masses[seed], intensities[seed], widths[seed], signalToNoise[seed],
                                areaColumn != nullptr ? areas[seed]
                                                      : std::numeric_limits<double>::quiet_NaN());
        single.SetAccepted(true);
        ++m_nAcceptedPatterns;
        m_vResults.push_back(std::move(single));
        return status;
    }
    // A rejected pattern is stored too, marked as not accepted, and so takes part in later
    // duplicate checks.
    R.SetAccepted(changed);
    if (changed)
    {
        ++m_nAcceptedPatterns;
    }
    recorded = true;
    m_vResults.push_back(std::move(R));
    return status;
}

// The member templates are defined in this source file, so other translation units can link only
// to the instantiations listed here; another pair of types needs its own lines.
template void CDeisotoping<double, double>::GetWindowThresholds(double, double&, double&);
template bool CDeisotoping<double, double>::CheckIsotopeWindow(const std::vector<double>&,
                                                               const std::vector<double>&,
                                                               const std::vector<double>&,
                                                               const std::vector<double>&, double, double,
                                                               uint32_t, uint32_t, double);
template void CDeisotoping<double, double>::ComputeGoodness(CInternalResults&);
template bool CDeisotoping<double, double>::IsNewPattern(const CInternalResults&) const;
template uint32_t
CDeisotoping<double, double>::AssignPattern(double, double, double, const std::vector<double>&,
                                            const std::vector<double>&, const std::vector<double>&,
                                            const std::vector<double>&, const std::vector<double>&,
                                            const std::vector<double>&, const std::vector<double>&, uint32_t,
                                            uint32_t, uint32_t, const CWisp2Parameter&, bool, bool&, bool&);

} // namespace KORU::QOR
