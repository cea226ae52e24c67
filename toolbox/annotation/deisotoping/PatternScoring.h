// Scoring of candidate isotope patterns against an observed peak list: the
// nearest-peak search, the match score of a pattern placed at one position,
// and the fit that tries a set of shifts around an anchor peak and keeps the
// best one together with the observed peaks that match it.
//
// A pattern arrives as two arrays of equal length in the midpoint layout:
// isotope peaks at the even positions, between each two of them their
// midpoint with intensity 0. Its isotope spacing is masses[2] - masses[0].
#pragma once

#include "toolbox/annotation/deisotoping/PatternWorkspace.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;
class CIsotopePatternAttributes;

// What the match score delivers beside its result code. A field a call does
// not reach keeps the value it had; only a positive score makes the others
// meaningful.
struct SPeakMatch
{
    double score = 0.0;
    double alternativeScore = 0.0;
    double fittedScale = 0.0;
    double intensityRatio = 0.0;
    // Pattern intensity per unit of observed intensity.
    double leastSquaresScale = 0.0;
    double meanDeviation = 0.0;
    double deviationSpread = 0.0;
    double lowPeakFraction = 0.0;
    uint32_t topPeakCount = 0;
};

// The best position of a pattern fit: the match of that position, the total
// shift applied to the pattern and the intensity-weighted mean width of the
// matched peaks.
struct SPatternFit
{
    SPeakMatch match;
    double shift = 0.0;
    double meanWidth = 0.0;
};

template <class TMass, class TIntensity> class CPatternScoring
{
public:
    // The index FindNearestPeak reports when no peak is near enough.
    static constexpr uint32_t kNoPeak = 0xFFFFFFFFu;

    CPatternScoring() = default;
    CPatternScoring(const CPatternScoring&) = delete;
    CPatternScoring& operator=(const CPatternScoring&) = delete;
    virtual ~CPatternScoring() = default;

    // The intensity of the peak start..end (inclusive) nearest to the target
    // and strictly closer than the tolerance (of two equally close the lower
    // index), with its index and signed deviation; 0.0 with index kNoPeak
    // and deviation 0 when there is none. An empty range (start > end, or
    // arrays without entries) reads nothing.
    double FindNearestPeak(const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
                           uint32_t start, uint32_t end, double target, double tolerance, uint32_t& index,
                           double& deviation) const;

    // How well the positioned pattern explains the observed peaks: run check,
    // observed intensity per position, two noise levels from the
    // neighbourhood and a regularised least-squares scale. `order` lists the
    // pattern positions by descending intensity. 0, or 3 when the pattern's
    // two arrays (or `order`) differ in length from the pattern masses.
    uint32_t ScorePeakMatch(const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
                            const std::vector<TIntensity>& initial, double rangeLow, double rangeHigh,
                            uint32_t start, uint32_t scanEnd, uint32_t count,
                            const std::vector<double>& patternMasses,
                            const std::vector<double>& patternIntensities, const std::vector<uint32_t>& order,
                            bool checkBelow, double tolerance, double noise, SPeakMatch& out);

    // Places the pattern on the peak list around the anchor peak: every
    // candidate shift is scored, refined by its mean deviation, and the best
    // scoring position is kept with its matched pattern. Areas and widths may
    // be absent (null). 0; 3 when the pattern's arrays differ in length or
    // the anchor does not name a peak below `count`.
    uint32_t FitPatternToPeaks(const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
                               const std::vector<TIntensity>& initial, const std::vector<double>* areas,
                               const std::vector<double>* widths, uint32_t count, double rangeLow,
                               double rangeHigh, uint32_t start, uint32_t scanEnd, int32_t anchor,
                               const std::vector<double>& patternMasses,
                               const std::vector<double>& patternIntensities, bool checkBelow, double noise,
                               double tolerance, double spacingsBelow, double spacingsAbove, SPatternFit& out,
                               CIsotopePatternAttributes& matched);

    // The shifts the fit tries: the offsets of the window peaks lo..hi - 1
    // from the anchor, then (n >= 3) multiples of the isotope spacing not
    // within a tenth of a spacing of an offset, all sorted ascending.
    void CollectCandidateShifts(const std::vector<TMass>& masses, const std::vector<double>& patternMasses,
                                uint32_t iMax, int32_t anchor, uint32_t lo, uint32_t hi,
                                std::vector<double>& shifts) const;

    // The observed peaks lo..hi that match the isotope peaks of the
    // positioned pattern within the tolerance (the pattern's own mass and
    // intensity 0 where none does), with area shares when areas are given,
    // into `matched`; the intensity-weighted mean width of the matches.
    void ReadOutMatchedPattern(const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
                               const std::vector<double>* areas, const std::vector<double>* widths,
                               uint32_t lo, uint32_t hi, const std::vector<double>& patternMasses,
                               const std::vector<double>& patternIntensities, double tolerance,
                               double& meanWidth, CIsotopePatternAttributes& matched) const;

    // The charge a midpoint-layout pattern stands for:
    // trunc(spacing / (masses[2] - masses[0]) + 0.5), saturating; 1 for
    // fewer than three entries and for a spacing of 0.
    static uint32_t PatternCharge(const std::vector<double>& patternMasses);

    // Slides the pattern over the profile itself on a grid of shifts from
    // -spacingsBelow / z to spacingsAbove / z in steps of a quarter sampling
    // interval; at each shift a tenth of the strongest profile signal
    // between the isotope positions (from a running maximum of the section)
    // is the noise floor of ScoreProfileMatch. `score` is only raised, and at
    // the end lowered by the smallest positive score of the grid. 0; 4 when
    // the calibrator converts nothing or gives no grid step that advances
    // (a mass step not above 0 or not finite, a width loop whose mass does
    // not grow); else the first non-zero result of ScoreProfileMatch.
    uint32_t FitPatternToProfile(const std::vector<TIntensity>& profile, CCalibrator& calibrator, uint32_t indexLow,
                                 uint32_t indexHigh, const std::vector<double>& patternMasses,
                                 const std::vector<double>& patternIntensities, uint32_t charge,
                                 double spacingsBelow, double spacingsAbove, double& score, double& fittedScale,
                                 double& intensityRatio, double& leastSquaresScale, double& shift);

    // The pattern against the profile interpolated at its masses (indices
    // outside indexLow..indexHigh read nothing): a scale regularised by the
    // noise floor and score n / chi-square. `order` lists the positions by
    // descending intensity. 0, or 3 when the pattern arrays (or `order`)
    // are shorter than the pattern masses or differ from them.
    uint32_t ScoreProfileMatch(const std::vector<TIntensity>& profile, CCalibrator& calibrator, uint32_t indexLow,
                               uint32_t indexHigh, const std::vector<double>& patternMasses,
                               const std::vector<double>& patternIntensities, const std::vector<uint32_t>& order,
                               double noiseFloor, double& score, double& fittedScale, double& intensityRatio,
                               double& leastSquaresScale) const;

    CPatternWorkspace& Workspace() { return m_Workspace; }

private:
    // Scratch of the profile fit; only grown.
    std::vector<double> m_vWorkBuffer;
    CPatternWorkspace m_Workspace;
};

extern template class CPatternScoring<double, double>;

} // namespace KORU::QOR
