// Spectra for the noise estimator tests: an x axis, noise over it, peaks and
// spectra with a known number of local maxima.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace KORU::QOR::TEST
{

// x = first + step * i.
inline std::vector<double> Axis(size_t n, double first = 100.0, double step = 0.125)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = first + step * static_cast<double>(i);
    }
    return x;
}

// Exactly `maxima` strict local maxima of height `height` over zeros:
// y = 0, h, 0, h, ..., 0 followed by two zeros (the last two points never
// count as maxima).
inline std::vector<double> Comb(size_t maxima, double height = 10.0)
{
    std::vector<double> y(2 * maxima + 3, 0.0);
    for (size_t k = 0; k < maxima; ++k)
    {
        y[2 * k + 1] = height;
    }
    return y;
}

// |Gaussian noise| of deviation sigma plus a constant offset.
inline std::vector<double> Noise(size_t n, double sigma, uint32_t seed = 7, double offset = 0.0)
{
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, sigma);
    std::vector<double> y(n);
    for (double& v : y)
    {
        v = offset + std::fabs(normal(engine));
    }
    return y;
}

// Adds a Gaussian peak of the height and width (in points) at the centre.
inline void AddPeak(std::vector<double>& y, double centre, double height, double width)
{
    const auto lo = static_cast<int64_t>(std::max(0.0, centre - 6.0 * width));
    const auto hi = static_cast<int64_t>(std::min(static_cast<double>(y.size()) - 1.0, centre + 6.0 * width));
    for (int64_t i = lo; i <= hi; ++i)
    {
        const double d = (static_cast<double>(i) - centre) / width;
        y[static_cast<size_t>(i)] += height * std::exp(-0.5 * d * d);
    }
}

// Noise of deviation sigma with `peaks` peaks, 2 to 4 points wide, spread
// evenly, their heights log-uniform from 3 to 300 sigma, as the many small
// and the few large peaks of a real spectrum.
inline std::vector<double> NoisyPeaks(size_t n, double sigma, size_t peaks, uint32_t seed = 11)
{
    std::vector<double> y = Noise(n, sigma, seed);
    std::mt19937 engine(seed + 1);
    std::uniform_real_distribution<double> decades(std::log(3.0), std::log(300.0));
    std::uniform_real_distribution<double> width(2.0, 4.0);
    for (size_t k = 0; k < peaks; ++k)
    {
        const double centre = (static_cast<double>(k) + 0.5) * static_cast<double>(n) / static_cast<double>(peaks);
        AddPeak(y, centre, sigma * std::exp(decades(engine)), width(engine));
    }
    return y;
}

} // namespace KORU::QOR::TEST
