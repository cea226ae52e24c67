/*
 * Ranks samples with ties averaged and sorts labelled values, both through stable sorts that leave
 * the inputs untouched. The ranking sorts an index array and writes each rank back through it, so
 * ranks line up with the input order, which the rank tests rely on to split a pooled sample. The
 * labelled sort builds its result in a local vector and hands it over only at the end.
 */
#include "toolbox/numerics/RankAndSort.h"

#include <algorithm>
#include <numeric>

namespace KORU::QOR
{

int32_t RankWithTies(std::vector<double>& ranks, double& sumT, double& sumT3, const std::vector<double>& values)
{
    const size_t n = values.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    ranks.assign(n, 0.0);
    double t1 = 0.0;
    double t3 = 0.0;
    size_t first = 0;
    while (first < n)
    {
        // For values {5, 3, 5} the groups are {3} and {5, 5}: ranks become {2.5, 1, 2.5}, sumT is
        // 1 + 2 = 3 and sumT3 is 1 + 8 = 9.
        const double groupValue = values[order[first]];
        size_t end = first + 1;
        while (end < n && !(values[order[end]] > groupValue))
        {
            ++end;
        }
        const double t = static_cast<double>(end - first);
        // Ranks first + 1 .. end share their mean.
        const double rank = (static_cast<double>(first + 1) + static_cast<double>(end)) / 2.0;
        for (size_t k = first; k < end; ++k)
        {
            ranks[order[k]] = rank;
        }
        t1 += t;
        t3 += t * t * t;
        first = end;
    }
    sumT = t1;
    sumT3 = t3;
    return 1;
}

int32_t SortLabelledValues(const std::vector<int32_t>& labels, const std::vector<double>& values,
                           std::vector<std::pair<double, int32_t>>& pairs, uint32_t count, int32_t start,
                           bool ascending)
{
    if (labels.size() != values.size())
    {
        return 3100;
    }
    const size_t from = start > 0 ? static_cast<size_t>(start) : 0;
    // A start equal to the size passes this test and leaves pairs empty; only a larger one keeps
    // the old contents.
    if (from > values.size())
    {
        return 1;
    }
    std::vector<std::pair<double, int32_t>> sorted;
    sorted.reserve(values.size() - from);
    for (size_t i = from; i < values.size(); ++i)
    {
        sorted.emplace_back(values[i], labels[i]);
    }
    if (ascending)
    {
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    else
    {
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    // Cut after the full sort, so the survivors are the smallest values, or the largest when
    // descending.
    if (count < sorted.size())
    {
        sorted.resize(count);
    }
    pairs.swap(sorted);
    return 1;
}

} // namespace KORU::QOR
