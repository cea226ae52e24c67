// The 1,000,000-point spectrum of the profile-baseline and annotation
// benchmarks: x = 200 + 0.001 i, a baseline of 100 rising by 1e-5 per point,
// normal noise of sigma 2 (seed 29) and a narrow three-point peak every 333
// points.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace KORU::BENCH
{

inline constexpr size_t kSlopedPoints = 1000000;

inline const std::vector<double>& SlopedX()
{
    static const std::vector<double> x = []
    {
        std::vector<double> v(kSlopedPoints);
        for (size_t i = 0; i < kSlopedPoints; ++i)
        {
            v[i] = 200.0 + 0.001 * static_cast<double>(i);
        }
        return v;
    }();
    return x;
}

inline const std::vector<double>& SlopedY()
{
    static const std::vector<double> y = []
    {
        std::mt19937 engine(29);
        std::normal_distribution<double> normal(0.0, 2.0);
        std::vector<double> v(kSlopedPoints);
        for (size_t i = 0; i < kSlopedPoints; ++i)
        {
            v[i] = 100.0 + 1e-5 * static_cast<double>(i) + normal(engine);
        }
        for (size_t c = 150; c + 3 < kSlopedPoints; c += 333)
        {
            v[c - 1] += 50.0;
            v[c] += 100.0;
            v[c + 1] += 50.0;
        }
        return v;
    }();
    return y;
}

} // namespace KORU::BENCH
