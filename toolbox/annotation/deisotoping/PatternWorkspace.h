// The work record of the deisotoping: growable scratch arrays and the isotope
// spacing of neighbouring isotope peaks at charge 1. The pattern scorers, the
// charge determination and the main pass each hold one; it carries no result
// from one use to the next. Its operations walk peak lists for isotope runs,
// isotope chains, charge-state series and long isotope series.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace KORU::QOR
{

class CIsotopeSeriesList;

class CPatternWorkspace
{
public:
    // The two isotope spacings of the deisotoping, deliberately distinct:
    // the chains, series, patterns and the pattern fit's suppression use
    // the first; the charge grid, the expected peak count and the
    // resolvable charge the second.
    static constexpr double kIsotopeSpacing = 1.00235;
    static constexpr double kChargeGridSpacing = 1.0023;

    CPatternWorkspace() = default;
    CPatternWorkspace(const CPatternWorkspace&) = default;
    CPatternWorkspace& operator=(const CPatternWorkspace&) = default;
    virtual ~CPatternWorkspace() = default;

    double GetIsotopeSpacing() const { return m_dIsotopeSpacing; }

    // Walks the isotope peaks (even positions) of a positioned pattern of n
    // entries beside the observed peaks start..end (inclusive, cut to the
    // arrays), marks the isotope peaks with an observed partner within the
    // tolerance and delivers `run`, the longest stretch of consecutive
    // matched isotope peaks, and `expected`, the number of isotope peaks that
    // should stand above `level`. Always 0.
    int CheckIsotopeRun(const std::vector<double>& masses, const std::vector<double>& intensities,
                        uint32_t start, uint32_t end, const std::vector<double>& patternMasses,
                        const std::vector<double>& patternIntensities, uint32_t n, double level,
                        double tolerance, uint32_t& run, uint32_t& expected);

    // The best chain of peaks first..last (inclusive) spaced by
    // spacing / z within the open tolerance, trimmed around its most intense
    // member, with its spacing statistics. `spread` and `chainIntensity`
    // keep what the caller put there when the search does not reach them.
    // Always 0.
    int FindIsotopeChain(const std::vector<double>& masses, const std::vector<double>& intensities,
                         const std::vector<double>& initialIntensities, uint32_t first, uint32_t last,
                         double tolerance, double depletionFraction, uint32_t z, std::vector<uint32_t>& chain,
                         double& deviation, double& meanSpacing, double& spread, double& chainIntensity);

    // Whether a peak of the base peak's species shows up at charge c (more
    // than a tenth of the reference intensity, which then becomes that
    // peak's initial intensity).
    bool FindChargeStatePeak(double carrierMass, double tolerance, bool relative, int32_t basePeak,
                             uint32_t z, uint32_t c, double& reference,
                             const std::map<double, uint32_t>& massIndex, const std::vector<double>& masses,
                             const std::vector<double>& initialIntensities);

    // The number of consecutive neighbouring charge states below and above z
    // at which the base peak's species shows up. The result is whether the
    // last look-up found a peak (true when none was made).
    bool CountChargeStateSeries(double carrierMass, double tolerance, bool relative, int32_t basePeak,
                                uint32_t z, int32_t maxCharge, const std::map<double, uint32_t>& massIndex,
                                const std::vector<double>& masses,
                                const std::vector<double>& initialIntensities, uint32_t& count);

    // Three times the trimmed spread of the deviations of clean isotope pairs
    // of charges 1..maxCharge from the ideal spacing (an absolute mass, or
    // ppm in relative mode). 0; 2 with tolerance 0.0 when fewer than 30
    // pairs remain.
    int EstimateSpacingTolerance(const std::vector<double>& masses, const std::vector<double>& intensities,
                                 const std::vector<double>& signalToNoise, int32_t first, int32_t last,
                                 bool relative, uint32_t maxCharge, double& tolerance);

    // Every isotope series of at least the minimal length among the peaks
    // first..last - 1, charge by charge, appended to `series`. 0; 3 when
    // first > last or minCharge > maxCharge.
    int FindIsotopeSeries(const std::vector<double>& masses, uint32_t first, uint32_t last, double tolerance,
                          bool relative, uint32_t minCharge, uint32_t maxCharge, uint32_t minLength,
                          bool massDependentLength, CIsotopeSeriesList& series);

    // Rewrites the signal-to-noise values of the peaks of long isotope series
    // as intensity over the lower-third percentile of the series'
    // intensities. 0, or 3 from the series finder.
    int ReestimateSeriesNoise(const std::vector<double>& masses, const std::vector<double>& intensities,
                              std::vector<double>& signalToNoise, uint32_t first, uint32_t last,
                              double tolerance, bool relative, uint32_t minCharge, uint32_t maxCharge);

    // The least length of a building-block isotope series at mass M: 8.0 x
    // (2.2787 ln M - 11.142 + 0.00063716 M - 2.52365e-9 M^2), at least
    // 30.0 (also for NaN), truncated toward zero.
    static uint64_t MinimumSeriesLength(double mass);

    // The spacing this record's operations use.
    double m_dIsotopeSpacing = kIsotopeSpacing;

private:
    // Scratch arrays; only grown, their contents meaningless between calls.
    std::vector<double> m_vWorkValues;
    std::vector<double> m_vWorkSums;
    std::vector<uint8_t> m_vFlags;
    std::vector<uint32_t> m_vWorkIndices;
};

} // namespace KORU::QOR
