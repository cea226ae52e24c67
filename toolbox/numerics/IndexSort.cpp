/*
 * Orders position lists by the values they refer to, checking the range first and sorting after,
 * so a refused call leaves the list unchanged. Both public sorts share the position check and one
 * stable sort; the subset sort first puts the positions themselves in order to settle ties.
 */
#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr int32_t kSuccess = 1;
constexpr int32_t kBadLists = 3100;

// a before b in the chosen direction, NaNs last and equal to each other.
bool Before(double a, double b, bool ascending)
{
    // An ordinary comparison with NaN is false both ways, which would make NaN equal to every
    // number and break the ordering std::stable_sort requires. Here 3.0 goes before NaN in either
    // direction.
    if (std::isnan(a) || std::isnan(b))
    {
        return !std::isnan(a) && std::isnan(b);
    }
    return ascending ? a < b : a > b;
}

bool PositionsInside(const std::vector<uint32_t>& positions, size_t from, size_t to, size_t valueCount)
{
    return std::all_of(positions.begin() + static_cast<std::ptrdiff_t>(from),
                       positions.begin() + static_cast<std::ptrdiff_t>(to),
                       [valueCount](uint32_t p) { return p < valueCount; });
}

void SortRange(std::vector<uint32_t>& positions, const std::vector<double>& values, size_t from, size_t to,
               bool ascending)
{
    // Stable, so that equal values keep the order they came in; the subset
    // sort relies on it for its ascending positions.
    std::stable_sort(positions.begin() + static_cast<std::ptrdiff_t>(from),
                     positions.begin() + static_cast<std::ptrdiff_t>(to),
                     [&values, ascending](uint32_t a, uint32_t b) { return Before(values[a], values[b], ascending); });
}

} // namespace

int32_t SortIndexByValue(std::vector<uint32_t>& positions, const std::vector<double>& values, uint32_t count,
                         uint32_t start, bool ascending)
{
    if (positions.empty())
    {
        return kSuccess;
    }
    if (positions.size() != values.size())
    {
        return kBadLists;
    }
    if (start >= positions.size())
    {
        return kSuccess;
    }
    // Adding in size_t keeps a large count from wrapping around in 32 bits where size_t is wider.
    const size_t to = std::min<size_t>(positions.size(), size_t{start} + count);
    if (!PositionsInside(positions, start, to, values.size()))
    {
        return kBadLists;
    }
    SortRange(positions, values, start, to, ascending);
    return kSuccess;
}

int32_t SortIndexSubsetByValue(std::vector<uint32_t>& positions, const std::vector<double>& values, uint32_t count,
                               int32_t start, bool ascending)
{
    // The sign is tested first because a negative start would turn into a huge size_t.
    if (start < 0 || size_t(start) + count > positions.size())
    {
        return kBadLists;
    }
    const size_t from = static_cast<size_t>(start);
    const size_t to = from + count;
    if (!PositionsInside(positions, from, to, values.size()))
    {
        return kBadLists;
    }
    // Equal values keep ascending positions, whatever order they came in.
    std::sort(positions.begin() + static_cast<std::ptrdiff_t>(from), positions.begin() + static_cast<std::ptrdiff_t>(to));
    // Positions {5, 2, 9} with values 1, 1 and 0 are {2, 5, 9} by now and end ascending as {9, 2,
    // 5}.
    SortRange(positions, values, from, to, ascending);
    return kSuccess;
}

} // namespace KORU::QOR
