#include "toolbox/core/Routines.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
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
        i = std::min(i, n - 1);
    }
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

int32_t FractionToPercent(double fraction)
{
    return TruncateToInt32(99.0 * fraction + 1.5);
}

} // namespace KORU::QOR
