// The charge of the peaks of a mass window: a score over a grid of charge
// values (1/3, 2/3, 1, ... in thirds) from the window's self-correlation at
// the isotope spacing and its periodicity power, then the maxima of that
// score as candidates, checked against isotope chains of peaks in the
// window, screened and ranked.
//
// The object holds no FFT front and no transform buffers: no operation of
// the charge determination reads them, so only the work record, the sorter
// and the chain of the last evaluation are kept.
#pragma once

#include "toolbox/annotation/deisotoping/PatternWorkspace.h"
#include "toolbox/core/Distributions.h"
#include "toolbox/numerics/IndexSort.h"

#include <cstdint>
#include <map>
#include <vector>

namespace KORU::QOR
{

// The largest grid the charge-grid scoring fills (3 x largest charge + 1
// values): a larger largest charge is refused before the main pass starts.
inline constexpr uint64_t kMaxChargeGridSize = 1000;

// What the chain evaluation of one charge candidate delivers.
struct SChainEvaluation
{
    uint32_t length = 0;         // members of the trimmed chain
    uint32_t requiredLength = 0; // members a pattern of this charge must show (2 to 4)
    uint32_t lowestCharge = 0;
    uint32_t estimatedCharge = 0;
    uint32_t highestCharge = 0;
    int32_t basePeak = -1; // most intense chain member, -1 for none
    double deviation = 0.0;
    double spread = 0.0;
    double intensity = 0.0;
};

// The outcome of a charge determination. `bestDeviation` and
// `rankedBasePeaks` are written only when a charge is ranked.
struct SChargeDecision
{
    uint32_t bestCharge = 0;
    uint32_t secondCharge = 0;
    double contrast = 0.0;
    std::vector<uint32_t> rankedCharges;
    std::vector<double> rankedScores;
    double bestDeviation = 0.0;
    std::vector<uint32_t> rankedBasePeaks;
};

template <class TMass, class TIntensity> class CChargeDetermination
{
public:
    // The isotope spacing of the charge grid, the expected peak count and
    // the resolvable charge; isotope chains use CPatternWorkspace's spacing.
    static constexpr double kGridSpacing = CPatternWorkspace::kChargeGridSpacing;

    CChargeDetermination() = default;
    CChargeDetermination(const CChargeDetermination&) = delete;
    CChargeDetermination& operator=(const CChargeDetermination&) = delete;
    ~CChargeDetermination() = default;

    // Fills grid[k] = (k + 1) / 3 for k < 3 Zmax + 1 and its scores over the
    // peaks first..last (inclusive) with peak width w. 0; 9, with nothing
    // changed, when `capacity` (cut to the two lists) is below 3 Zmax + 1.
    int ScoreChargeGrid(const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
                        uint32_t first, uint32_t last, double w, uint32_t maxCharge,
                        std::vector<double>& grid, std::vector<double>& scores, uint32_t capacity,
                        uint32_t& count);
    // score[j] = sum over p, q of I[p] I[q] / ((m[p] - S / grid[j] - m[q])^2 + w^2 / 4).
    int ScoreSpacingCorrelation(const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
                                uint32_t first, uint32_t last, double w, const std::vector<double>& grid,
                                std::vector<double>& scores, uint32_t n);
    // score[j] = |sum over p of I[p] exp(i 2 pi grid[j] m[p] / S)|^2, times
    // the score there when `multiply`.
    int ScoreSpacingPeriodicity(const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
                                uint32_t first, uint32_t last, const std::vector<double>& grid,
                                std::vector<double>& scores, uint32_t n, bool multiply);

    // Reads the grid score: candidates at its maxima, screened by dominance,
    // median, isotope chain and resolution, then ranked. Always 0.
    int DetermineCharge(const std::vector<double>& grid, const std::vector<double>& gridScores,
                        uint32_t gridSize, const std::vector<TMass>& masses,
                        const std::vector<TIntensity>& intensities,
                        const std::vector<TIntensity>& initialIntensities,
                        const std::map<double, uint32_t>& massIndex, uint32_t first, uint32_t last,
                        double massTolerance, double carrierMass, double windowWidth,
                        double depletionFraction, SChargeDecision& decision);

    // Linear interpolation of the values over the equidistant grid at t;
    // 0.0 outside the grid (or for t NaN) and for fewer than two values.
    static double InterpolateGrid(const std::vector<double>& grid, const std::vector<double>& values,
                                  uint32_t n, double t);

    // The isotope chain of charge z among the peaks first..last (kept in
    // the chain list) with the charges its spacing indicates.
    void EvaluateChargeCandidate(const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
                                 const std::vector<TIntensity>& initialIntensities, uint32_t first,
                                 uint32_t last, double tolerance, double windowWidth,
                                 double depletionFraction, uint32_t z, SChainEvaluation& out);

    // How many isotope peaks a pattern of molecular mass M shows within a
    // span W: min(max(1, trunc(|W / 1.0023 - 0.5|)), cap of M).
    static uint32_t ExpectedPeakCount(double mass, double span);

    const std::vector<uint32_t>& Chain() const { return m_vChain; }

private:
    CPatternWorkspace m_Workspace;
    CIndexSorter m_Sorter;
    CDistributions m_Distributions;
    std::vector<uint32_t> m_vChain;
    double m_dGridSpacing = kGridSpacing;
    // Work lists of the grid scoring, only grown: the intensity products of
    // every pair of window peaks; per grid entry the spacing over the
    // charge, one peak's mass shifted by it, and the running sum.
    std::vector<double> m_vPairProducts;
    std::vector<double> m_vShiftedMasses;
    std::vector<double> m_vGridShifts;
    std::vector<double> m_vGridSums;
};

extern template class CChargeDetermination<double, double>;

} // namespace KORU::QOR
