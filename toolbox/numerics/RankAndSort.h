// Ranks with ties and the sort of labelled values, used by the rank
// statistics and the tests built on them. Plain free functions: the object
// that carried them held no data.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// ranks[i] = the ascending 1-based rank of values[i], tied values sharing
// the mean of their ranks. A group of equal values ends where the next value
// (in ascending order) is strictly greater than the group's first. sumT and
// sumT3 are the sums of t and t^3 over all groups, single values included,
// so that sumT3 - sumT is the tie term sum(t^3 - t). Returns 1.
int32_t RankWithTies(std::vector<double>& ranks, double& sumT, double& sumT3, const std::vector<double>& values);

// Pairs (values[i], labels[i]) for i from `start` on, sorted by value
// (ascending or descending, equal values in input order), of which the
// first `count` are kept. 3100 when labels and values differ in size (pairs
// untouched); 1 at once, pairs untouched, when start exceeds the size; else
// 1. A negative start counts as 0.
int32_t SortLabelledValues(const std::vector<int32_t>& labels, const std::vector<double>& values,
                           std::vector<std::pair<double, int32_t>>& pairs, uint32_t count, int32_t start,
                           bool ascending);

} // namespace KORU::QOR
