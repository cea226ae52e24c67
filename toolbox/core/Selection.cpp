#include "toolbox/core/Selection.h"

#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace KORU::QOR
{

double SelectRank(double* values, uint64_t n, uint64_t k)
{
    if (n == 0 || values == nullptr)
    {
        return 0.0;
    }
    k = std::clamp<uint64_t>(k, 1, n) - 1;
    // Active range [l, r], zero-based.
    uint64_t l = 0;
    uint64_t r = n - 1;
    double* a = values;
    for (;;)
    {
        if (r <= l + 1)
        {
            if (r == l + 1 && a[r] < a[l])
            {
                std::swap(a[l], a[r]);
            }
            return a[k];
        }
        // Median of a[l], a[mid], a[r] goes to a[l + 1]; the smaller of the
        // other two to a[l] and the larger to a[r] bound the partition scans.
        const uint64_t mid = l + (r - l) / 2;
        std::swap(a[mid], a[l + 1]);
        if (a[l] > a[r])
        {
            std::swap(a[l], a[r]);
        }
        if (a[l + 1] > a[r])
        {
            std::swap(a[l + 1], a[r]);
        }
        if (a[l] > a[l + 1])
        {
            std::swap(a[l], a[l + 1]);
        }
        uint64_t i = l + 1;
        uint64_t j = r;
        const double pivot = a[l + 1];
        for (;;)
        {
            do
            {
                ++i;
            } while (a[i] < pivot);
            do
            {
                --j;
            } while (a[j] > pivot);
            if (j < i)
            {
                break;
            }
            std::swap(a[i], a[j]);
        }
        a[l + 1] = a[j];
        a[j] = pivot;
        // j > l: the pivot's own copy at l + 1 stops the downward scan.
        if (j >= k)
        {
            r = j - 1;
        }
        if (j <= k)
        {
            l = i;
        }
    }
}

uint32_t SelectPercentile(const std::vector<double>& values, uint64_t count, double fraction, double& percentile,
                          double* deviation)
{
    if (!(fraction >= 0.0 && fraction <= 1.0))
    {
        return CODES::kPercentileBadFraction;
    }
    const uint64_t n = std::min<uint64_t>(count, values.size());
    if (n == 0)
    {
        return CODES::kPercentileBadFraction;
    }
    std::vector<double> work;
    try
    {
        work.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    }
    catch (const std::bad_alloc&)
    {
        return CODES::kWorkCopyNotAllocated;
    }
    // n * fraction + 0.5 lies in [0.5, n + 0.5], so the truncation fits.
    const auto k = static_cast<uint64_t>(static_cast<double>(n) * fraction + 0.5);
    const double p = SelectRank(work.data(), n, k);
    if (deviation)
    {
        double sum = 0.0;
        for (uint64_t i = 0; i < n; ++i)
        {
            sum += std::fabs(values[i] - p);
        }
        *deviation = sum / static_cast<double>(n);
    }
    percentile = p;
    return CODES::kSuccess;
}

} // namespace KORU::QOR
