/*
 * Turns one cluster of peaks into the linear system that a non-negative fit can solve.
 * BuildPatternMatrix asks each building-block pattern for its shape at every peak and charge, and
 * PlacePattern lays that shape over the cluster with its strongest position on the peak. From
 * there the pattern is walked up and down in mass, each step choosing an observed peak through
 * PickWindowPeak and FindMassWindow; positions past the matched run go to extra rows. Those extra
 * rows are shared by the candidates of the cluster, so their order of arrival matters, and the
 * matrix is laid out last, once the row count is known.
 */
#include "toolbox/annotation/deisotoping/PatternFit.h"

#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR::PatternFit
{

namespace
{

// Stands for "no spacing" and for the mass of a cluster index outside the peak lists. Ordered
// comparisons with it fail, so such a peak falls inside no mass window.
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive normal double: a peak must be more intense to be
// picked.
constexpr double kPickFloor = 2.2250738585072014e-308;

// One non-zero entry of a candidate's column: its row (a cluster position,
// or n + e for extra row e) and its value.
struct CColumnEntry
{
    uint64_t row;
    double value;
};

// The index of the most intense pattern peak, the first on ties.
uint32_t MostIntensePosition(const std::vector<double>& intensities)
{
    // An empty list also gives 0, which is then no valid position; BuildPatternMatrix drops empty
    // patterns before it calls this, and PlacePattern rejects a position beyond the pattern.
    uint32_t best = 0;
    for (uint32_t u = 1; u < intensities.size(); ++u)
    {
        if (intensities[u] > intensities[best])
        {
            best = u;
        }
    }
    return best;
}

// The walk of either direction; `step` is +1 upward and -1 downward.
void WalkPattern(const std::vector<double>& pm, uint32_t mi, double lowerTolerance, double upperTolerance,
                 const std::vector<double>& masses, const std::vector<double>& intensities, int32_t k,
                 std::vector<int32_t>& rowIndices, int step)
{
    if (mi >= pm.size() || rowIndices.size() < pm.size())
    {
        return;
    }
    double previous = pm[mi];
    for (int64_t j = static_cast<int64_t>(mi) + step; j >= 0 && j < static_cast<int64_t>(pm.size()); j += step)
    {
        // The step comes from the pattern but starts at the mass last observed, so a calibration
        // offset is carried along instead of adding up. With pattern masses 1000.0 and 1001.0 and
        // the anchor observed at 1000.1, the target is 1001.1. Downward the difference is negative
        // for ascending pattern masses.
        const double target = pm[static_cast<size_t>(j)] - pm[static_cast<size_t>(j - step)] + previous;
        int32_t picked = -1;
        PickWindowPeak(masses, intensities, target - lowerTolerance, target + upperTolerance, target, k, picked);
        if (picked == -1)
        {
            // The first miss ends the walk even if later positions would match. PlacePattern
            // relies on this: the matched positions form one run without holes.
            return;
        }
        rowIndices[static_cast<size_t>(j)] = picked;
        previous = masses[static_cast<size_t>(picked)];
    }
}

} // namespace

// Walks outward from the start instead of searching the whole list, which is cheap when the start
// is near the window, as the anchor peak is. Lowest and highest refer to mass, so in a descending
// list lowest has the larger index.
void FindMassWindow(const std::vector<double>& masses, double lower, double upper, int32_t start, int32_t& lowest,
                    int32_t& highest)
{
    lowest = -1;
    highest = -1;
    const int64_t n = static_cast<int64_t>(masses.size());
    if (n == 0)
    {
        return;
    }
    // A single mass needs its own branch because the direction below is read from the second one.
    if (n == 1)
    {
        if (lower <= masses[0] && masses[0] <= upper)
        {
            lowest = 0;
            highest = 0;
        }
        return;
    }
    // A start outside the masses begins at the nearer end.
    const int64_t first = std::clamp<int64_t>(start, 0, n - 1);
    // Toward lower masses is index - 1 for ascending masses.
    const int64_t down = masses[1] > masses[0] ? -1 : 1;
    const int64_t up = -down;
    auto valid = [n](int64_t i) { return i >= 0 && i < n; };
    auto at = [&masses](int64_t i) { return masses[static_cast<size_t>(i)]; };
    const double x = at(first);
    // A start exactly on one bound counts as outside the window, on that side; the walks below
    // still include it, since their bounds are inclusive.
    const bool above = x >= lower && x >= upper;
    const bool below = lower >= x && upper >= x;
    if (!above && !below)
    {
        // The start lies strictly inside: walk to each side until the mass leaves the window,
        // keeping the last index that was in it.
        for (int64_t i = first; valid(i) && at(i) >= lower; i += down)
        {
            if (at(i) <= upper)
            {
                lowest = static_cast<int32_t>(i);
            }
        }
        for (int64_t i = first; valid(i) && at(i) <= upper; i += up)
        {
            if (at(i) >= lower)
            {
                highest = static_cast<int32_t>(i);
            }
        }
        return;
    }
    if (x > lower)
    {
        int64_t i = first;
        // The negated comparison steps over NaN masses, where a plain "greater than upper" would
        // stop at them.
        while (valid(i) && !(at(i) <= upper))
        {
            i += down;
        }
        if (!valid(i))
        {
            return;
        }
        // The walk may have jumped over an empty window. For masses 100, 101, 102, the window
        // 100.4 to 100.6 and start 2, it stops at 100, which is below the lower bound, and both
        // results stay -1.
        if (at(i) >= lower)
        {
            highest = static_cast<int32_t>(i);
        }
        for (; valid(i) && at(i) >= lower; i += down)
        {
            if (at(i) <= upper)
            {
                lowest = static_cast<int32_t>(i);
            }
        }
        return;
    }
    int64_t i = first;
    // Mirror image of the case above: climb to the lower bound, then through the window to its
    // upper end.
    while (valid(i) && !(at(i) >= lower))
    {
        i += up;
    }
    if (!valid(i))
    {
        return;
    }
    if (at(i) <= upper)
    {
        lowest = static_cast<int32_t>(i);
    }
    for (; valid(i) && at(i) <= upper; i += up)
    {
        if (at(i) >= lower)
        {
            highest = static_cast<int32_t>(i);
        }
    }
}

void PickWindowPeak(const std::vector<double>& masses, const std::vector<double>& intensities, double lower,
                    double upper, double target, int32_t start, int32_t& picked)
{
    picked = -1;
    int32_t a = -1;
    int32_t b = -1;
    FindMassWindow(masses, lower, upper, start, a, b);
    if (a == -1 && b == -1)
    {
        return;
    }
    if (a == -1 || b == -1)
    {
        // With one end known, that peak is taken as it is, without the intensity test below.
        picked = a == -1 ? b : a;
        return;
    }
    // The scan runs by ascending index, so a descending list, where lowest lies behind highest,
    // yields no pick; neither does an intensity list too short for the window.
    if (a > b || static_cast<size_t>(b) >= intensities.size())
    {
        return;
    }
    double nearest = std::fabs(masses[static_cast<size_t>(a)] - target);
    for (int32_t i = a + 1; i <= b; ++i)
    {
        nearest = std::min(nearest, std::fabs(masses[static_cast<size_t>(i)] - target));
    }
    double best = kPickFloor;
    for (int32_t i = a; i <= b; ++i)
    {
        const double intensity = intensities[static_cast<size_t>(i)];
        // Distance limits the choice before intensity decides it. With a target of 1001.0 and
        // peaks at 1000.98, 1001.05 and 1001.2, the nearest is 0.02 away and the limit 0.06, so
        // the third is out however intense it is. A peak exactly on the target makes the limit 0
        // and leaves just exact hits. Equal intensities keep the first.
        if (intensity > best && std::fabs(masses[static_cast<size_t>(i)] - target) <= 3.0 * nearest)
        {
            picked = i;
            best = intensity;
        }
    }
}

double MeanMatchedSpacing(const std::vector<int32_t>& rowIndices, const std::vector<double>& masses)
{
    if (rowIndices.size() < 2)
    {
        return kQuietNaN;
    }
    double sum = 0.0;
    uint64_t pairs = 0;
    for (size_t i = 1; i < rowIndices.size(); ++i)
    {
        const int32_t here = rowIndices[i];
        const int32_t before = rowIndices[i - 1];
        // A hole breaks the pair on both sides, so a step across a missing position is not
        // mistaken for a single spacing. Masses 100.0, 101.0 and 102.1 in a row give (1.0 + 1.1) /
        // 2 = 1.05.
        if (here != -1 && before != -1 && static_cast<size_t>(here) < masses.size() &&
            static_cast<size_t>(before) < masses.size())
        {
            sum += masses[static_cast<size_t>(here)] - masses[static_cast<size_t>(before)];
            ++pairs;
        }
    }
    return pairs == 0 ? kQuietNaN : sum / static_cast<double>(pairs);
}

void AnchorCandidateToPeaks(tagFitCandidate& candidate, const std::vector<int32_t>& rowIndices)
{
    const std::vector<double>& intensities = candidate.patternIntensities;
    std::vector<double>& pm = candidate.patternMasses;
    const std::vector<double>& mass = candidate.matchedMasses;
    const size_t count = intensities.size();
    if (count < 2 || pm.size() < count || mass.size() < count || rowIndices.size() < count)
    {
        return;
    }
    if (std::isnan(candidate.spacing))
    {
        // The matched masses are indexed by pattern position: the spacing of
        // consecutive matched positions is read from them directly.
        std::vector<int32_t> positions(count, -1);
        for (size_t u = 0; u < count; ++u)
        {
            if (rowIndices[u] != -1)
            {
                positions[u] = static_cast<int32_t>(u);
            }
        }
        candidate.spacing = MeanMatchedSpacing(positions, mass);
        if (std::isnan(candidate.spacing))
        {
            return;
        }
    }
    // The most intense matched position serves as anchor; it stays at 0 when no matched intensity
    // is above 0.
    size_t b = 0;
    double best = 0.0;
    for (size_t u = 0; u < count; ++u)
    {
        if (rowIndices[u] != -1 && intensities[u] > best)
        {
            best = intensities[u];
            b = u;
        }
    }
    // A negative quotient (the reference above the peak) gives 0 steps, a
    // huge one saturates. Equal first pattern masses leave no step to count
    // by (the quotient is infinite or NaN): 0 steps, the reference mass on
    // the peak, rather than billions of spacings below it.
    const double q = (pm[b] - candidate.referenceMass) / (pm[1] - pm[0]);
    const uint32_t steps = std::isfinite(q) ? TruncateToUInt32(q + 0.5) : 0;
    // For pattern masses 1000.0, 1001.0, 1002.0, reference 1000.0 and the anchor at the third
    // position, the quotient is 2 and adding 0.5 before truncation rounds it to 2 steps. Observed
    // at 1002.2 with spacing 1.0, the reference becomes 1000.2.
    candidate.referenceMass = mass[b] - static_cast<double>(steps) * candidate.spacing;
    // Must come after the step count, which reads the pattern's own masses that are overwritten
    // here.
    for (size_t u = 0; u < count; ++u)
    {
        if (rowIndices[u] != -1)
        {
            pm[u] = mass[u];
        }
    }
}

void PlacePattern(const CIsotopePatternAttributes& pattern, int32_t k, uint32_t mi, double lowerTolerance,
                  double upperTolerance, const std::vector<double>& clusterMasses,
                  const std::vector<double>& clusterIntensities, std::vector<int32_t>& rowIndices,
                  std::vector<double>& extraRows, std::vector<int32_t>& extraIndices, std::vector<double>& values,
                  tagFitCandidate& candidate)
{
    const std::vector<double>& pm = pattern.MassesRef();
    values = pattern.IntensitiesRef();
    candidate.referenceMass = pattern.GetReferenceMass0();
    candidate.patternMasses = pm;
    candidate.patternIntensities = values;
    const size_t count = pm.size();
    const int32_t n = static_cast<int32_t>(clusterMasses.size());
    rowIndices.assign(count, -1);
    extraIndices.assign(count, -1);
    // Besides empty patterns this catches an anchor outside the pattern or the cluster, which the
    // indexing below could not stand.
    if (count == 0 || mi >= count || k < 0 || k >= n || values.size() != count)
    {
        // Not a pattern that can be placed: the candidate keeps no pattern
        // and its column stays empty.
        candidate.patternMasses.clear();
        candidate.patternIntensities.clear();
        candidate.matchedMasses.clear();
        rowIndices.clear();
        extraIndices.clear();
        values.clear();
        return;
    }
    rowIndices[mi] = k;
    if (count <= 1)
    {
        // A one-peak pattern has nothing to walk or predict; its spacing stays NaN and
        // BuildPatternMatrix fills in its matched mass.
        return;
    }
    if (k + 1 < n)
    {
        WalkPattern(pm, mi, lowerTolerance, upperTolerance, clusterMasses, clusterIntensities, k, rowIndices, 1);
    }
    if (k > 0)
    {
        WalkPattern(pm, mi, lowerTolerance, upperTolerance, clusterMasses, clusterIntensities, k, rowIndices, -1);
    }
    // Needed before the re-anchoring, which reads the observed masses from here. Unmatched
    // positions hold 0.0 until BuildPatternMatrix replaces them with their extra-row mass.
    candidate.matchedMasses.assign(count, 0.0);
    for (size_t u = 0; u < count; ++u)
    {
        if (rowIndices[u] != -1)
        {
            candidate.matchedMasses[u] = clusterMasses[static_cast<size_t>(rowIndices[u])];
        }
    }
    candidate.spacing = MeanMatchedSpacing(rowIndices, clusterMasses);
    // When both tolerances are at most 0.05, the candidate keeps its calculated masses.
    // Re-anchoring alters the candidate's copy, while the predictions below go on using the
    // pattern's own list.
    if (lowerTolerance > 0.05 || upperTolerance > 0.05)
    {
        AnchorCandidateToPeaks(candidate, rowIndices);
    }
    // The walks match one unbroken run fm..lm around the anchor.
    size_t fm = mi;
    size_t lm = mi;
    while (fm > 0 && rowIndices[fm - 1] != -1)
    {
        --fm;
    }
    while (lm + 1 < count && rowIndices[lm + 1] != -1)
    {
        ++lm;
    }
    // Valid for matched positions alone, since -1 would become a huge index.
    auto massAt = [&](size_t x) { return clusterMasses[static_cast<size_t>(rowIndices[x])]; };
    const bool numericSpacing = !std::isnan(candidate.spacing);
    // A predicted mass per position outside fm..lm; a flag marks them, so
    // that a predicted mass of exactly 0.0 still gets its row.
    std::vector<double> predicted(count, 0.0);
    std::vector<bool> isPredicted(count, false);
    for (size_t u = 0; u < fm; ++u)
    {
        // Extrapolates from the lowest match: with the run starting at position 2 on mass 1002.0
        // and a spacing of 1.0, position 0 is expected at 1000.0. When just the anchor matched
        // there is no spacing, and the pattern's own mass difference is used.
        predicted[u] = numericSpacing ? massAt(fm) - static_cast<double>(fm - u) * candidate.spacing
                                      : massAt(fm) - pm[fm] + pm[u];
        isPredicted[u] = true;
    }
    for (size_t u = lm + 1; u < count; ++u)
    {
        predicted[u] = numericSpacing ? massAt(lm) + static_cast<double>(u - lm) * candidate.spacing
                                      : massAt(lm) - pm[lm] + pm[u];
        isPredicted[u] = true;
    }
    for (size_t u = 0; u < count; ++u)
    {
        if (!isPredicted[u])
        {
            continue;
        }
        const double p = predicted[u];
        int32_t found = -1;
        for (size_t x = 0; x < extraRows.size(); ++x)
        {
            // The first row in reach is reused, not the nearest, so candidates that expect the
            // same unobserved peak meet in one row. With tolerances of 0.3, a prediction of 1005.3
            // joins a row at 1005.1. The row keeps the mass of the prediction that created it.
            if (p + upperTolerance >= extraRows[x] && extraRows[x] >= p - lowerTolerance)
            {
                found = static_cast<int32_t>(x);
                break;
            }
        }
        if (found == -1)
        {
            found = static_cast<int32_t>(extraRows.size());
            extraRows.push_back(p);
        }
        extraIndices[u] = found;
    }
}

void BuildPatternMatrix(std::shared_ptr<const IsotopePatternList> patterns, const std::vector<double>& masses,
                        const std::vector<double>& intensities, const ChargeLists& charges, const Cluster& cluster,
                        double lowerTolerance, double upperTolerance, DenseMatrix& matrix,
                        std::vector<tagFitCandidate>& candidates, std::vector<double>& rowMasses,
                        std::vector<double>& observed)
{
    const uint64_t n = cluster.size();
    candidates.clear();
    std::vector<double> clusterMasses;
    std::vector<double> clusterIntensities;
    clusterMasses.reserve(static_cast<size_t>(n));
    clusterIntensities.reserve(static_cast<size_t>(n));
    for (uint64_t index : cluster)
    {
        // An index outside the lists still takes its place, with NaN mass and intensity 0, so that
        // matrix rows and cluster positions stay aligned.
        const bool present = index < masses.size() && index < intensities.size();
        clusterMasses.push_back(present ? masses[static_cast<size_t>(index)] : kQuietNaN);
        clusterIntensities.push_back(present ? intensities[static_cast<size_t>(index)] : 0.0);
    }
    // Grows over all candidates of the cluster, unlike the index and value buffers below, which
    // PlacePattern refills on each call.
    std::vector<double> extraRows;
    std::vector<std::vector<CColumnEntry>> columns;
    std::vector<int32_t> rowIndices;
    std::vector<int32_t> extraIndices;
    std::vector<double> values;
    for (uint64_t k = 0; k < n; ++k)
    {
        const uint64_t peak = cluster[static_cast<size_t>(k)];
        // A peak without a charge list anchors no candidate but keeps its row, so other candidates
        // can still match it.
        if (peak >= charges.size() || !patterns)
        {
            continue;
        }
        for (uint32_t z : charges[static_cast<size_t>(peak)])
        {
            for (uint32_t j = 0; j < patterns->size(); ++j)
            {
                // Candidate and column are added together, before anything can fail, so that
                // column c belongs to candidate c.
                candidates.emplace_back();
                tagFitCandidate& candidate = candidates.back();
                candidate.charge = z;
                candidate.patternIndex = j;
                columns.emplace_back();
                CIsotopePatternAttributes pattern;
                const std::shared_ptr<IIsotopePattern>& source = (*patterns)[j];
                // A pattern that cannot be computed leaves the candidate without
                // a pattern: its column stays zero and later steps pass it by.
                const uint32_t status =
                    source ? source->GetIsotopePattern(clusterMasses[static_cast<size_t>(k)], 3,
                                                       static_cast<int32_t>(std::min<uint32_t>(z, static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))), pattern)
                           : 6;
                if (status != 0 || pattern.IntensitiesRef().empty() ||
                    pattern.IntensitiesRef().size() != pattern.MassesRef().size())
                {
                    continue;
                }
                const uint32_t mi = MostIntensePosition(pattern.IntensitiesRef());
                PlacePattern(pattern, static_cast<int32_t>(k), mi, lowerTolerance, upperTolerance, clusterMasses,
                             clusterIntensities, rowIndices, extraRows, extraIndices, values, candidate);
                const size_t count = candidate.patternIntensities.size();
                candidate.matchedMasses.assign(count, 0.0);
                std::vector<CColumnEntry>& column = columns.back();
                for (size_t u = 0; u < count; ++u)
                {
                    if (rowIndices[u] != -1)
                    {
                        const uint64_t row = static_cast<uint64_t>(rowIndices[u]);
                        column.push_back({row, values[u]});
                        candidate.matchedMasses[u] = clusterMasses[static_cast<size_t>(row)];
                    }
                    else
                    {
                        // Every position outside the matched run was given an extra row by
                        // PlacePattern, so the index here is not -1.
                        const uint64_t e = static_cast<uint64_t>(extraIndices[u]);
                        // Extra rows follow the n cluster rows: with n = 4, extra row 1 is matrix
                        // row 5. As n is fixed, this number stays right while later candidates
                        // append more rows.
                        column.push_back({n + e, values[u]});
                        candidate.matchedMasses[u] = extraRows[static_cast<size_t>(e)];
                    }
                }
            }
        }
    }
    const uint64_t rows = n + extraRows.size();
    matrix = DenseMatrix(rows, columns.size());
    for (uint64_t c = 0; c < columns.size(); ++c)
    {
        // Assigned in order, so that of two positions on one row the later
        // value holds, as when the matrix is written candidate by candidate.
        for (const CColumnEntry& entry : columns[static_cast<size_t>(c)])
        {
            matrix(entry.row, c) = entry.value;
        }
    }
    observed = clusterIntensities;
    // Extra rows were not observed, so they get intensity 0, and whatever a candidate predicts
    // there counts against it in the fit.
    observed.resize(static_cast<size_t>(rows), 0.0);
    rowMasses = clusterMasses;
    // Same row order as in the matrix and the observed vector: cluster peaks first, then extra
    // rows.
    rowMasses.insert(rowMasses.end(), extraRows.begin(), extraRows.end());
}

} // namespace KORU::QOR::PatternFit
