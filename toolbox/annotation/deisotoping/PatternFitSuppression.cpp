#include "toolbox/annotation/deisotoping/PatternFit.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR::PatternFit
{

namespace
{

// 2, 3 and 4 isotope steps, as the products give them in doubles.
constexpr double kIsotopeSteps[] = {kIsotopeStep, 2.0047, 3.0070500000000004, 4.0094};
constexpr double kStepTolerance = 0.3;

} // namespace

void SuppressShadowCandidates(const std::vector<tagFitCandidate>& candidates, const DenseMatrix& matrix,
                              DenseVector& solution, const DenseVector& /*misfit*/)
{
    const size_t count = static_cast<size_t>(
        std::min<uint64_t>({static_cast<uint64_t>(candidates.size()), matrix.Columns(), solution.Count()}));
    std::vector<double> ref(count);
    for (size_t c = 0; c < count; ++c)
    {
        ref[c] = candidates[c].referenceMass;
    }
    auto x = [&solution](size_t i) -> double& { return solution[static_cast<uint64_t>(i)]; };
    // A candidate without a pattern has no reference mass to compare: it
    // neither suppresses nor is suppressed (its value is 0 already).
    auto placed = [&candidates](size_t i) { return IsPlaced(candidates[i]); };

    // Neighbour pass: a tenth of a close candidate outweighs it.
    for (size_t i = 0; i < count; ++i)
    {
        if (!placed(i))
        {
            continue;
        }
        for (size_t j = 0; j < count; ++j)
        {
            if (placed(j) && x(j) * 0.1 > x(i) && std::fabs(ref[i] - ref[j]) < 2.1)
            {
                x(i) = 0.0;
                break;
            }
        }
    }
    // Isotope-step pass, only at high mass: a fifth of a candidate one
    // isotope step away outweighs it (strictly: exactly five times is kept).
    for (size_t i = 0; i < count; ++i)
    {
        if (!placed(i))
        {
            continue;
        }
        for (size_t j = 0; j < count; ++j)
        {
            if (placed(j) && x(j) * 0.2 > x(i) &&
                std::fabs(std::fabs(ref[i] - ref[j]) - kIsotopeStep) < kStepTolerance && ref[i] > 1000.0)
            {
                x(i) = 0.0;
                break;
            }
        }
    }
    // Isotope-position pass, forward only: a later candidate on one of the
    // first four isotope positions of an earlier one is dropped when the
    // earlier pattern, scaled by its value and 1.2, predicts more there.
    for (size_t i = 0; i < count; ++i)
    {
        const std::vector<double>& I = candidates[i].patternIntensities;
        const size_t P = I.size();
        if (!placed(i) || P < 2 || !(ref[i] >= 400.0) || x(i) == 0.0)
        {
            continue;
        }
        const double a = x(i);
        for (size_t j = i + 1; j < count; ++j)
        {
            if (!placed(j))
            {
                continue;
            }
            const double d = std::fabs(ref[j] - ref[i]);
            for (size_t s = 0; s < 4; ++s)
            {
                // Position s + 1 exists for P > s + 1; the first step fits
                // every pattern of two or more peaks.
                if (P > s + 1 && std::fabs(d - kIsotopeSteps[s]) < kStepTolerance)
                {
                    if (a * 1.2 * I[s + 1] > x(j))
                    {
                        x(j) = 0.0;
                    }
                    break;
                }
            }
        }
    }
}

void ComputeCandidateAmplitudes(const std::vector<tagFitCandidate>& candidates, const DenseMatrix& matrix,
                                const DenseVector& solution, const std::vector<double>& observed,
                                std::vector<double>& amplitudes)
{
    const uint64_t columns = matrix.Columns();
    const uint64_t rows = matrix.Rows();
    amplitudes.assign(static_cast<size_t>(columns), 0.0);
    if (columns == 0)
    {
        return;
    }
    // Columns holding a non-zero element (NaN counts) per row: a column is
    // exclusive when each of its rows counts only itself.
    std::vector<uint64_t> users(static_cast<size_t>(rows), 0);
    for (uint64_t c = 0; c < columns; ++c)
    {
        for (uint64_t r = 0; r < rows; ++r)
        {
            if (matrix(r, c) != 0.0)
            {
                ++users[static_cast<size_t>(r)];
            }
        }
    }
    for (uint64_t c = 0; c < columns; ++c)
    {
        if (c >= candidates.size() || !IsPlaced(candidates[static_cast<size_t>(c)]))
        {
            continue;
        }
        bool exclusive = true;
        for (uint64_t r = 0; r < rows && exclusive; ++r)
        {
            exclusive = matrix(r, c) == 0.0 || users[static_cast<size_t>(r)] == 1;
        }
        if (!exclusive)
        {
            amplitudes[static_cast<size_t>(c)] = c < solution.Count() ? solution[c] : 0.0;
            continue;
        }
        double largest = 0.0;
        for (uint64_t r = 0; r < rows; ++r)
        {
            if (matrix(r, c) != 0.0 && r < observed.size() && observed[static_cast<size_t>(r)] > largest)
            {
                largest = observed[static_cast<size_t>(r)];
            }
        }
        amplitudes[static_cast<size_t>(c)] = largest;
    }
}

} // namespace KORU::QOR::PatternFit
