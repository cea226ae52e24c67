/*
 * Filters samples, searches ascending axes, groups records by mass difference, plans pyramid
 * levels and scales a fraction to a percentage. The routines share no state and do not call one
 * another. Those with output parameters reset them before any other work, so an early return
 * leaves them empty or at kNoIndex.
 */
#include "toolbox/core/Routines.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace KORU::QOR
{

uint32_t DropSamplesInBand(const std::vector<double>& samples, std::vector<double>& kept,
                           std::vector<uint64_t>& positions, double lower, double upper)
{
    kept.clear();
    positions.clear();
    try
    {
        positions.resize(samples.size());
        uint64_t last = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const double v = samples[i];
            // A NaN sample fails both comparisons and is dropped like one inside the band. With
            // band 0 to 2, samples 5, 1, 6 keep 5, 6 and get positions 0, 0, 1.
            if (v < lower || v > upper)
            {
                last = kept.size();
                kept.push_back(v);
            }
            positions[i] = last;
        }
    }
    catch (const std::bad_alloc&)
    {
        kept.clear();
        positions.clear();
        return CODES::kOutputNotSized;
    }
    catch (const std::length_error&)
    {
        kept.clear();
        positions.clear();
        return CODES::kOutputNotSized;
    }
    // Without a kept sample the positions would all be 0 and point into an empty list.
    if (kept.empty())
    {
        positions.clear();
    }
    return CODES::kSuccess;
}

void FindIndexRange(const double* values, uint32_t n, double low, double high, int32_t hint, uint32_t& first,
                    uint32_t& last)
{
    first = kNoIndex;
    last = kNoIndex;
    if (n == 0 || values == nullptr)
    {
        return;
    }
    uint32_t i = 0;
    if (hint >= 0 && static_cast<uint32_t>(hint) < n)
    {
        i = static_cast<uint32_t>(hint);
    }
    else
    {
        i = static_cast<uint32_t>(std::lower_bound(values, values + n, low) - values);
        // The search yields n when every value is below low; the cut keeps the next read inside
        // the array.
        i = std::min(i, n - 1);
    }
    // Lets a hint inside or beyond the range still find its start: for 1, 3, 5, 7 with range 3 to
    // 6 and hint 3, it goes back to 0, then forward to 1, and last becomes 2.
    while (i > 0 && values[i] >= low)
    {
        --i;
    }
    while (i < n && !(values[i] >= low))
    {
        ++i;
    }
    if (i == n || !(values[i] <= high))
    {
        return;
    }
    first = i;
    last = i;
    while (last + 1 < n && values[last + 1] <= high)
    {
        ++last;
    }
}

void FindMassDifferenceGroups(const std::vector<double>& masses, const std::vector<double>& signalToNoise,
                              uint32_t count, const std::vector<double>& differences, uint32_t differenceCount,
                              double threshold, double tolerance, uint32_t minMembers,
                              std::vector<std::vector<int32_t>>& groups)
{
    groups.clear();
    const size_t n = std::min({static_cast<size_t>(count), masses.size(), signalToNoise.size()});
    const size_t d = std::min(static_cast<size_t>(differenceCount), differences.size());
    if (n == 0 || d == 0)
    {
        return;
    }
    // Record indexes in ascending mass, so that each target is a binary
    // search away. NaN masses never match and are left out.
    std::vector<int32_t> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (!std::isnan(masses[i]))
        {
            order.push_back(static_cast<int32_t>(i));
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return masses[static_cast<size_t>(a)] < masses[static_cast<size_t>(b)]; });
    auto nearest = [&](double target)
    {
        auto it = std::lower_bound(order.begin(), order.end(), target - tolerance,
                                   [&](int32_t r, double v) { return masses[static_cast<size_t>(r)] < v; });
        int32_t best = -1;
        double bestDistance = 0.0;
        for (; it != order.end() && masses[static_cast<size_t>(*it)] <= target + tolerance; ++it)
        {
            const double distance = std::fabs(masses[static_cast<size_t>(*it)] - target);
            // The scan runs in mass order, so equal distances need the explicit test to pick the
            // lower record index.
            if (best < 0 || distance < bestDistance || (distance == bestDistance && *it < best))
            {
                best = *it;
                bestDistance = distance;
            }
        }
        return best;
    };
    for (size_t i = 0; i < n; ++i)
    {
        if (!(signalToNoise[i] > threshold))
        {
            continue;
        }
        std::vector<int32_t> group(d, -1);
        // The record itself fills entry 0, so differences[0] is never read and a minMembers of 0
        // or 1 keeps every group.
        group[0] = static_cast<int32_t>(i);
        uint32_t members = 1;
        for (size_t k = 1; k < d; ++k)
        {
            group[k] = nearest(masses[i] + differences[k]);
            members += group[k] >= 0 ? 1u : 0u;
        }
        if (members >= minMembers)
        {
            groups.push_back(std::move(group));
        }
    }
}

std::vector<SPyramidLevelPlan> PlanPyramidLevels(uint64_t count, int32_t target)
{
    // Raising the target to 2 before the cast stops a negative one from becoming a huge unsigned
    // limit. Count 10 with target 2 gives limit 3: the levels receive 10, 5, 3 and keep 9, 5, 3.
    const uint64_t limit = static_cast<uint64_t>(std::max(target, 2)) + 1;
    std::vector<SPyramidLevelPlan> levels;
    for (;;)
    {
        SPyramidLevelPlan level;
        level.even = count % 2 == 0 ? 1u : 0u;
        level.half = level.even == 1 ? static_cast<uint32_t>(count / 2) : 0u;
        level.kept = static_cast<uint32_t>(level.even == 1 ? count - 1 : count);
        levels.push_back(level);
        if (level.kept <= limit)
        {
            return levels;
        }
        count = (count + 1) / 2;
    }
}

int32_t FractionToPercent(double fraction)
{
    // The extra half turns truncation into rounding: 0.5 gives 51.0 and so 51.
    return TruncateToInt32(99.0 * fraction + 1.5);
}

} // namespace KORU::QOR
