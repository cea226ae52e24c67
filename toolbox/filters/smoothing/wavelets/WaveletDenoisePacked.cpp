// The packed denoising of the wavelet bank: the thresholding of the
// decimated pyramid laid out in one vector, level l of N coefficients in
// [N / 2^l, N / 2^(l-1)) and the approximation in [0, N / 2^L). Each level's
// estimate and thresholds are those of the coefficient structure, taken
// over the level's range.
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <algorithm>
#include <numeric>

namespace KORU::QOR
{
namespace
{

// The coefficients of level l (from 1) of a packed vector of length n; empty
// when the range lies outside it.
std::vector<double> LevelRange(const std::vector<double>& packed, int32_t l, size_t n)
{
    if (l < 1 || l > 62 || n > packed.size())
        return {};
    const size_t lo = n >> l;
    const size_t hi = n >> (l - 1);
    return std::vector<double>(packed.begin() + static_cast<std::ptrdiff_t>(lo),
                               packed.begin() + static_cast<std::ptrdiff_t>(hi));
}

// Writes level l's values back; nothing when there are none (a level
// outside 1..62 or beyond the vector) or when the level's range does not fit
// into `packed`.
void StoreLevel(std::vector<double>& packed, int32_t l, size_t n, const std::vector<double>& values)
{
    if (values.empty() || (n >> l) + values.size() > packed.size())
        return;
    std::copy(values.begin(), values.end(), packed.begin() + static_cast<std::ptrdiff_t>(n >> l));
}

} // namespace

double CWavelet::LevelMeanAbsPlusDeviation(const std::vector<double>& packed, int32_t level, size_t n)
{
    return MeanAbsPlusDeviation(LevelRange(packed, level, n));
}

double CWavelet::LevelPercentileOfMagnitudes(const std::vector<double>& packed, int32_t level, size_t n,
                                             double percent)
{
    return PercentileOfMagnitudes(LevelRange(packed, level, n), percent);
}

double CWavelet::LevelMedianAbsoluteDeviation(const std::vector<double>& packed, int32_t level, size_t n)
{
    const std::vector<double> range = LevelRange(packed, level, n);
    return MedianAbsoluteDeviation(range, PercentileOfMagnitudes(range, 50.0));
}

void CWavelet::ShapeLevelThresholds(const std::vector<double>& guide, int32_t level, size_t n,
                                    std::vector<double>& out, double t)
{
    std::vector<double> shaped;
    ShapeThresholds(LevelRange(guide, level, n), shaped, t);
    StoreLevel(out, level, n, shaped);
}

void CWavelet::LevelMeanFill(const std::vector<double>& guide, int32_t level, size_t n, std::vector<double>& out)
{
    std::vector<double> range = LevelRange(guide, level, n);
    FillMean(std::vector<double>(range), range);
    StoreLevel(out, level, n, range);
}

void CWavelet::BuildPackedGuidePyramid(const std::vector<double>& guide, std::vector<double>& out, int32_t levels)
{
    const size_t n = guide.size();
    out.assign(n, 0.0);
    for (int32_t l = 1; l <= levels && l < 63; ++l)
    {
        const size_t block = size_t{1} << l;
        const size_t start = n >> l;
        for (size_t m = 0; m < start && (m + 1) * block <= n; ++m)
        {
            const auto first = guide.begin() + static_cast<std::ptrdiff_t>(m * block);
            out[start + m] = std::accumulate(first, first + static_cast<std::ptrdiff_t>(block), 0.0) /
                             static_cast<double>(block);
        }
    }
}

int32_t CWavelet::DenoisePackedCoefficients(std::vector<double>& packed, const std::vector<double>& guide,
                                            int32_t levels, uint32_t shrinkage, uint32_t estimator,
                                            int32_t guidance, double factor)
{
    const int32_t status = ValidateDenoising(shrinkage, estimator, guidance);
    if (status != 1)
        return status;
    const size_t n = packed.size();
    if (guidance != -1 && guide.size() != n)
        return 9;
    const int32_t l = std::min(std::max(levels, 0), MaxLevels(n));
    std::vector<double> thresholds(n, 0.0);
    std::vector<double> estimates(static_cast<size_t>(l), 0.0);
    for (int32_t level = 1; level <= l; ++level)
    {
        const double t = EstimateLevel(LevelRange(packed, level, n), estimator) * factor;
        estimates[static_cast<size_t>(level - 1)] = t;
        if (guidance == 2)
            LevelMeanFill(guide, level, n, thresholds);
        else if (guidance >= 0)
            ShapeLevelThresholds(guide, level, n, thresholds, t);
    }
    const auto shrink = [shrinkage](double c, double t)
    {
        // A threshold below zero (estimator 1 on a single coefficient) would
        // shift coefficients instead of shrinking them: they stay.
        if (!(t >= 0.0))
            return c;
        return shrinkage == 0 ? SoftThreshold(c, t) : HardThreshold(c, t);
    };
    for (int32_t level = l; level >= 1; --level)
    {
        const double t = estimates[static_cast<size_t>(level - 1)];
        // Guidance 0 and 1 shape a level whose estimate has a meaning only.
        const bool keep = (guidance == 0 || guidance == 1) && !(t >= 0.0);
        for (size_t j = n >> level; j < n >> (level - 1); ++j)
            if (!keep)
                packed[j] = shrink(packed[j], guidance == -1 ? t : thresholds[j]);
    }
    return 1;
}

int32_t CWavelet::DenoisePacked(std::vector<double>& x, std::vector<double> guide, int32_t levels,
                                uint32_t shrinkage, uint32_t estimator, int32_t guidance, int32_t mode,
                                double factor) const
{
    int32_t status = PrepareDenoising(x, guide, shrinkage, estimator, guidance, mode);
    if (status != 1)
        return status;
    std::vector<double> packed;
    if ((status = PadAndTransformPacked(x, packed, levels, mode)) != 1)
        return status;
    // The levels the transform ran: at least one, at most log2 N.
    const int32_t l = std::max(std::min(levels, MaxLevels(x.size())), 1);
    std::vector<double> guideCoefficients, work;
    if (guidance == 0)
    {
        if ((status = TransformPacked(guide, guideCoefficients, work, true, l)) != 1)
            return status;
    }
    else if (guidance > 0)
        BuildPackedGuidePyramid(guide, guideCoefficients, l);
    status = DenoisePackedCoefficients(packed, guideCoefficients, l, shrinkage, estimator, guidance, factor);
    return status != 1 ? status : TransformPacked(packed, x, work, false, l);
}

} // namespace KORU::QOR
