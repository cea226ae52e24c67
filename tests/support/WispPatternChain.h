// A chain of touching two-line patterns for the joint pattern refit: on a
// linear axis of mass 1000 + 0.01 index, pattern k has its index centre
// c = 50 + 82 k, its first line at mass 1000 + 0.01 c and a second of half
// its height 0.5 higher, both Gaussian of width 0.05, its index range
// [c - 15, c + 65] (2 points from the next one's, so the whole chain is one
// group), and is drawn moved by a small shift and scaled by a factor, with
// a little uniform noise over everything. Shared by the refit's tests and
// its benchmark, so that both fit the same data.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::TEST
{

struct SWispPatternChain
{
    static constexpr size_t kStep = 82;

    std::vector<double> centres; // index centre c of each pattern
    std::vector<double> masses;  // mass of each pattern's first line as drawn before its shift
    std::vector<double> shift;   // drawn position change of each pattern
    std::vector<double> scale;   // drawn intensity factor of each pattern
    std::vector<double> y;       // the intensities

    double LeftIndex(size_t k) const { return centres[k] - 15.0; }
    double RightIndex(size_t k) const { return centres[k] + 65.0; }
};

inline SWispPatternChain MakeWispPatternChain(size_t patterns)
{
    constexpr size_t kStep = SWispPatternChain::kStep;
    SWispPatternChain chain;
    chain.y.assign(patterns * kStep + 150, 0.0);
    uint32_t seed = 7;
    auto uniform = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffffu) / 65536.0;
    };
    auto gauss = [](double x, double mean, double height)
    {
        const double z = (x - mean) / 0.05;
        return std::fabs(z) > 7.0 ? 0.0 : height * std::exp(-0.5 * z * z);
    };
    for (size_t k = 0; k < patterns; ++k)
    {
        const double c = 50.0 + static_cast<double>(k * kStep);
        const double p = 1000.0 + 0.01 * c;
        const double shift = 0.02 * (uniform() - 0.5);
        const double scale = 0.8 + 0.4 * uniform();
        chain.centres.push_back(c);
        chain.masses.push_back(p);
        chain.shift.push_back(shift);
        chain.scale.push_back(scale);
        for (size_t i = static_cast<size_t>(c) - 40; i < static_cast<size_t>(c) + 90; ++i)
        {
            const double x = 1000.0 + 0.01 * static_cast<double>(i);
            chain.y[i] += gauss(x, p + shift, 100.0 * scale) + gauss(x, p + 0.5 + shift, 50.0 * scale);
        }
    }
    for (double& v : chain.y)
    {
        v += uniform() - 0.5;
    }
    return chain;
}

} // namespace KORU::TEST
