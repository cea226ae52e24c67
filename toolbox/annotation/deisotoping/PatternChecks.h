// Small judgements of the main pass that need no engine state: the
// signal-to-noise levels and the cluster test of a seed's window, the
// goodness of a candidate pattern and whether it repeats an earlier one.
// The engine's members of the same names call these.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace KORU::QOR
{

// The count level and the strong level of the cluster test for the
// finder's signal-to-noise threshold s (a NaN threshold takes the last row).
void GetWindowThresholds(double threshold, double& countLevel, double& strongLevel);

// Whether the peaks first..last look like an isotope cluster: the window
// lies at or below the low-mass limit, or holds two significant peaks of
// which one is strong, or its neighbour spacings (between peaks that kept
// half their initial intensity) repeat. False for a range outside the lists.
bool CheckIsotopeWindow(const std::vector<double>& masses, const std::vector<double>& intensities,
                        const std::vector<double>& initialIntensities,
                        const std::vector<double>& signalToNoise, double countLevel, double strongLevel,
                        uint32_t first, uint32_t last, double lowMassLimit);

// atan(fit score) x exp(-4 a^2) x atan(signal-to-noise) x (2 / pi)^2 with
// a = spread / width. NaN for spread and width both 0.
double ComputeGoodness(double fitScore, double deviationSpread, double width, double signalToNoise);

// What the novelty check reads of a record.
struct SPatternSummary
{
    uint32_t charge = 0;
    double mass = 0.0;
    double signalToNoise = 0.0;
};

// Whether `candidate` is new among the earlier records (a bidirectional
// range; `summary` reads a record): no record of its charge within 0.01 of
// its mass, and, with `checkShifted`, none of its charge above it or less
// than 0.3 below it, on its isotope grid, with more than 1 / 0.15 times its
// signal-to-noise.
template <class Range, class Summary>
bool IsNewPatternAmong(const Range& records, Summary summary, const SPatternSummary& candidate,
                       bool checkShifted)
{
    const auto begin = std::begin(records);
    const auto end = std::end(records);
    if (begin == end)
    {
        return true;
    }
    const uint32_t z = candidate.charge;
    const double m = candidate.mass;
    bool isNew = true;
    for (auto it = end; it != begin;)
    {
        const SPatternSummary q = summary(*--it);
        if (q.charge == z && std::fabs(q.mass - m) < 0.01)
        {
            isNew = false;
            break;
        }
    }
    if (checkShifted)
    {
        for (auto it = end; it != begin;)
        {
            const SPatternSummary q = summary(*--it);
            if (q.charge != z)
            {
                continue;
            }
            const double d = m - q.mass;
            const double x = z * d;
            if (d < 0.3 && std::fabs(x - std::floor(x + 0.5)) * z < 0.2 &&
                q.signalToNoise * 0.15 > candidate.signalToNoise)
            {
                return false;
            }
        }
    }
    return isNew;
}

} // namespace KORU::QOR
