// Small stateless routines of the toolbox over sample vectors and ascending
// axes.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Index returned by FindIndexRange when no value lies in the range.
inline constexpr uint32_t kNoIndex = 4294967295u;

// Keeps, in order, the samples outside [lower, upper] (value < lower or
// value > upper) in `kept`, and gives every input sample in `positions` the
// index in `kept` of the last kept sample at or before it (0 before the first
// kept one). Both outputs are sized here; when no sample lies outside the
// band both come back empty. 1; 2 when an output cannot be sized.
uint32_t DropSamplesInBand(const std::vector<double>& samples, std::vector<double>& kept,
                           std::vector<uint64_t>& positions, double lower, double upper);

// The index range of the ascending values[0 .. n) that lie in [low, high].
// The scan starts at `hint` when it lies in [0, n), else at the first value
// >= low found by binary search; it steps back over values >= low and then
// forward to the first value >= low. `first` is that index when its value is
// <= high, `last` the index of the last following value <= high; both are
// kNoIndex when no value lies in [low, high].
void FindIndexRange(const double* values, uint32_t n, double low, double high, int32_t hint, uint32_t& first,
                    uint32_t& last);

// Groups of records that lie at the listed mass differences from a record.
// Every record i (below `count`) whose signal-to-noise value is above
// `threshold` starts one group of `differenceCount` entries: entry 0 is i
// itself, entry k the record nearest to masses[i] + differences[k] within
// `tolerance` (ties: the lower record index), or -1 when none is that close.
// A group is kept when at least `minMembers` of its entries are not -1.
// `groups` is emptied first; the counts are cut to the vectors' lengths.
void FindMassDifferenceGroups(const std::vector<double>& masses, const std::vector<double>& signalToNoise,
                              uint32_t count, const std::vector<double>& differences, uint32_t differenceCount,
                              double threshold, double tolerance, uint32_t minMembers,
                              std::vector<std::vector<int32_t>>& groups);

// One level of a reduction pyramid that roughly halves its entries level by
// level (the hierarchical baselines of a spectrum and of a sequence).
struct SPyramidLevelPlan
{
    uint32_t even = 0; // the level receives an even number of entries
    uint32_t half = 0; // half that number when even, else 0
    uint32_t kept = 0; // the entries it keeps: one fewer when even
};

// The levels for `count` entries and a target: level 0 receives count
// entries, level l + 1 (c + 1) / 2 when level l receives c; the last level
// is the first that keeps at most max(target, 2) + 1 entries.
std::vector<SPyramidLevelPlan> PlanPyramidLevels(uint64_t count, int32_t target);

// trunc(99 * fraction + 1.5) as a signed 32-bit number: 1 for 0, 100 for 1.
// NaN gives 0 and values beyond the range saturate at its ends.
int32_t FractionToPercent(double fraction);

} // namespace KORU::QOR
