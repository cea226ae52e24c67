// The Gaussian smoothing of a long spectrum: the same values on one thread
// and on all, and the values of the full kernel (every tap out to the width
// factor) to the last digits.
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/WindowFilters.h"
#include "tests/support/OmpThreads.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// The fixed seed gives the same spectrum on each call with the same n. Normal noise of width 20
// lies on a level of 100, and a peak of height 3000 and sigma 12 stands at index 2500 of each
// block of 5000 points.
std::vector<double> Spectrum(size_t n)
{
    std::mt19937_64 random(17);
    std::normal_distribution<double> normal(0.0, 20.0);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double z = (static_cast<double>(i % 5000) - 2500.0) / 12.0;
        y[i] = 100.0 + normal(random) + 3000.0 * std::exp(-0.5 * z * z);
    }
    return y;
}

// Only the filter call runs under the chosen thread count; registration and set-up happen before
// it. The input is copied, so one spectrum can serve several runs.
std::vector<double> Smoothed(const std::vector<double>& y, int32_t sigma, int32_t factor, int threads)
{
    RegisterSmoothingFilters();
    CGaussParameter p;
    p.SetSigma(sigma);
    p.SetWidthFactor(factor);
    uint32_t status = 0;
    CFilter filter(2, p, &status);
    EXPECT_EQ(status, 1u);
    std::vector<double> out = y;
    KORU::TEST::OnThreads(threads, [&] { filter.Filter(nullptr, &out, &status); });
    EXPECT_EQ(status, 1u);
    return out;
}

// Every tap of the kernel, summed from the left as the filter does.
std::vector<double> FullKernel(const std::vector<double>& y, int32_t sigma, int32_t factor)
{
    const double s = sigma;
    // The kernel reaches 2 * sigma * factor points to each side: 200 for (10, 10), 32 for (4, 4)
    // and 6 for (3, 1), which makes 401, 65 and 13 taps.
    const auto h = static_cast<int64_t>(std::ceil(2.0 * s * static_cast<double>(factor)));
    std::vector<double> kernel;
    double sum = 0.0;
    for (int64_t k = -h; k <= h; ++k)
    {
        const double dk = static_cast<double>(k);
        kernel.push_back(std::exp(-0.5 * dk * dk / (s * s)) / (std::sqrt(6.2831854) * s));
        sum += kernel.back();
    }
    // Dividing by the sum makes the weights add up to one, so a constant level is kept. It also
    // cancels the prefactor above, whose shortened 2 pi therefore has no effect beyond rounding.
    for (double& w : kernel)
    {
        w /= sum;
    }
    const auto last = static_cast<int64_t>(y.size()) - 1;
    std::vector<double> out(y.size());
    for (int64_t i = 0; i <= last; ++i)
    {
        double v = 0.0;
        for (int64_t k = -h; k <= h; ++k)
        {
            // Positions beyond either end repeat the end value: at i = 0 all taps with k < 0 read
            // y[0]. The index is signed because i + k goes below zero there.
            v += kernel[static_cast<size_t>(k + h)] * y[static_cast<size_t>(std::clamp<int64_t>(i + k, 0, last))];
        }
        out[static_cast<size_t>(i)] = v;
    }
    return out;
}

} // namespace

TEST(GaussSmoothingThreads, OneThreadAndAllGiveTheSameValues)
{
    // The longer spectrum takes more than one thread (one per 131,072
    // points at most).
    for (const size_t n : {size_t{200000}, size_t{400000}})
    {
        const std::vector<double> y = Spectrum(n);
        for (const auto& [sigma, factor] : {std::pair{10, 10}, std::pair{4, 4}})
        {
            const std::vector<double> one = Smoothed(y, sigma, factor, 1);
            // At least two threads are requested, so the comparison is not one thread against one
            // on a machine with a single processor.
            const std::vector<double> all = Smoothed(y, sigma, factor, std::max(2, omp_get_num_procs()));
            // Equality is exact on purpose. A result that depended on where the work is split
            // between threads would show up in the last bits.
            EXPECT_EQ(one, all) << "points " << n << ", sigma " << sigma << ", factor " << factor;
        }
    }
}

TEST(GaussSmoothingThreads, TapsLeftOutChangeOnlyTheLastDigits)
{
    const std::vector<double> y = Spectrum(30000);
    // The outermost tap relative to the centre is exp(-200) for (10, 10) and exp(-32), about
    // 1e-14, for (4, 4). For (3, 1) it is exp(-2), about 0.14, so there the outer taps carry real
    // weight and leaving them out would fail the test.
    for (const auto& [sigma, factor] : {std::pair{10, 10}, std::pair{4, 4}, std::pair{3, 1}})
    {
        const std::vector<double> fast = Smoothed(y, sigma, factor, 1);
        const std::vector<double> full = FullKernel(y, sigma, factor);
        ASSERT_EQ(fast.size(), full.size());
        double worst = 0.0;
        for (size_t i = 0; i < full.size(); ++i)
        {
            // The error is relative to the full result, which must not be zero; the level of 100
            // keeps it well away from that. The limit of 1e-14 is about 45 times the double
            // precision epsilon.
            worst = std::max(worst, std::fabs(fast[i] - full[i]) / std::fabs(full[i]));
        }
        EXPECT_LT(worst, 1e-14) << "sigma " << sigma << ", factor " << factor;
    }
}
