#include "toolbox/annotation/wisp/WispPatternChecks.h"

#include "toolbox/annotation/wisp/WispImpParameter.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

tagWispInputPattern* CurrentPattern(CWispWorkspace& workspace)
{
    return workspace.m_nPatternIndex < workspace.patterns.size() ? &workspace.patterns[workspace.m_nPatternIndex]
                                                                 : nullptr;
}

const tagWispInputPattern* CurrentPattern(const CWispWorkspace& workspace)
{
    return workspace.m_nPatternIndex < workspace.patterns.size() ? &workspace.patterns[workspace.m_nPatternIndex]
                                                                 : nullptr;
}

// The noise at an index, 1.0 where it is not above 0 or not known.
double NoiseAt(const CWispWorkspace& workspace, int64_t index)
{
    const std::vector<double>* noise = workspace.m_pNoise;
    if (noise == nullptr || index < 0 || static_cast<uint64_t>(index) >= noise->size())
    {
        return 1.0;
    }
    const double value = (*noise)[static_cast<size_t>(index)];
    return value > 0.0 ? value : 1.0;
}

// The mean over the window centre - half .. centre + half of the first
// `points` values of the array; 0 for an empty window.
double WindowMean(const std::vector<double>& array, int64_t points, int64_t centre, int64_t half)
{
    const int64_t lo = std::max<int64_t>(centre - half, 0);
    const int64_t hi = std::min<int64_t>({centre + half, points - 1, static_cast<int64_t>(array.size()) - 1});
    if (hi < lo)
    {
        return 0.0;
    }
    double sum = 0.0;
    for (int64_t i = lo; i <= hi; ++i)
    {
        sum += array[static_cast<size_t>(i)];
    }
    return sum / static_cast<double>(hi - lo + 1);
}

// The data checks of a pattern: its reference peak above threshold times
// the noise, the work array not emptied by earlier patterns at the
// reference peak and its neighbour (stricter in check mode 1), and every
// theoretical peak above the noise (the last test over the window of half
// width lastHalf). Every index of a theoretical mass is clamped to the
// data (0 .. m_nPoints - 2), so that a mass beyond the data reads its
// border. False without a transformator, data or a reference peak inside
// the pattern.
bool PatternHeldByData(const CWispWorkspace& workspace, const tagWispInputPattern& pattern, double threshold,
                       int64_t lastHalf)
{
    const std::vector<double>& b1 = workspace.m_vBuffer1;
    const std::vector<double>& b2 = workspace.m_vBuffer2;
    // The points both work arrays hold.
    const int64_t points = std::min<int64_t>(
        {static_cast<int64_t>(workspace.m_nPoints), static_cast<int64_t>(b1.size()), static_cast<int64_t>(b2.size())});
    if (!workspace.m_Transformator || points <= 0)
    {
        return false;
    }
    const std::vector<double>& masses = pattern.massesTheory;
    const std::vector<double>& heights = pattern.intensities;
    const size_t r = pattern.m_nRefPeak;
    if (r >= masses.size() || r >= heights.size())
    {
        return false;
    }
    // The index of a theoretical mass, clamped into the data: lowered to
    // the last but one point, raised to 0.
    const auto index = [&](double mass)
    {
        int64_t i = workspace.m_Transformator->MassToIndex(mass);
        if (i >= points - 1)
        {
            i = points - 2;
        }
        return std::max<int64_t>(i, 0);
    };
    const auto mean = [points](const std::vector<double>& b, int64_t i, int64_t h)
    { return WindowMean(b, points, i, h); };

    const int64_t iRef = index(masses[r]);
    int64_t iNb = iRef;
    if (r > 0)
    {
        iNb = index(masses[r - 1]);
    }
    else if (r + 1 < masses.size())
    {
        iNb = index(masses[r + 1]);
    }

    if (threshold * NoiseAt(workspace, iRef) * heights[r] > mean(b2, iRef, 2))
    {
        return false;
    }
    const bool strict = workspace.m_nPatternCheckMode == 1;
    if (0.2 * mean(b2, iRef, 2) > mean(b1, iRef, 2) && pattern.charge != 1 && workspace.m_nPatternCheckMode == 0)
    {
        return false;
    }
    if (0.2 * mean(b2, iNb, 2) > mean(b1, iNb, 2))
    {
        return false;
    }
    if (strict && (0.5 * mean(b2, iNb, 2) > mean(b1, iNb, 2) || 0.5 * mean(b2, iRef, 2) > mean(b1, iRef, 2)))
    {
        return false;
    }
    const size_t peaks = std::min(masses.size(), heights.size());
    for (size_t k = 0; k < peaks; ++k)
    {
        const int64_t ik = index(masses[k]);
        const double n = NoiseAt(workspace, ik);
        const double s = threshold * n * heights[k];
        if (s - 2.0 * n > b2[static_cast<size_t>(ik)] || s - n > mean(b2, ik, lastHalf))
        {
            return false;
        }
    }
    return true;
}

} // namespace

void AlignPatternToMass(const CWispP_WispPeak&, CWispWorkspace& workspace, double mass)
{
    tagWispInputPattern* pattern = CurrentPattern(workspace);
    if (pattern == nullptr || pattern->massesTheory.empty())
    {
        return;
    }
    const double delta = mass - pattern->massesTheory[0];
    if (delta != 0.0)
    {
        for (double& m : pattern->massesTheory)
        {
            m += delta;
        }
    }
}

void AlignPatternToPeak(const CWispP_WispPeak& stage, CWispWorkspace& workspace)
{
    const tagWispInputPattern* pattern = CurrentPattern(workspace);
    if (pattern == nullptr || pattern->m_nPeakIndex >= workspace.m_WorkPeakList.size())
    {
        return;
    }
    AlignPatternToMass(stage, workspace, workspace.m_WorkPeakList[pattern->m_nPeakIndex].mass);
}

double MeanOverWindow(const CWispP_WispPeak&, const CWispWorkspace& workspace, const std::vector<double>& array,
                      uint32_t centre, uint32_t half)
{
    return WindowMean(array, workspace.m_nPoints, centre, half);
}

bool IsMassAnnotated(const CWispP_WispPeak&, const std::vector<tagWispFinderResult>& records, double mass)
{
    return std::any_of(records.begin(), records.end(),
                       [mass](const tagWispFinderResult& r) { return std::fabs(r.m_dMass - mass) < r.m_dFwhm; });
}

bool CheckPatternAgainstData(const CWispP_WispPeak&, const CWispWorkspace& workspace)
{
    const tagWispInputPattern* pattern = CurrentPattern(workspace);
    return pattern != nullptr && PatternHeldByData(workspace, *pattern, 1.5, 4);
}

uint32_t SetPatternSegments(const CWispP_WispPeak&, CWispWorkspace& workspace, double low, double high)
{
    const TransformatorPtr& transformator = workspace.m_Transformator;
    if (!transformator)
    {
        return kWispObjectMissing;
    }
    for (const tagWispInputPattern& p : workspace.patterns)
    {
        if (p.m_nPeakIndex >= workspace.m_WorkPeakList.size() || p.massesTheory.empty())
        {
            return kWispPatternIndexOutOfRange;
        }
    }
    const int64_t indexLow = transformator->MassToIndex(low);
    const int64_t indexHigh = transformator->MassToIndex(high);
    const auto points = static_cast<int64_t>(workspace.m_nPoints);
    std::vector<tagWispInputPattern>& patterns = workspace.patterns;
    for (size_t k = 0; k < patterns.size();)
    {
        tagWispInputPattern& p = patterns[k];
        const tagWispPeakPoint& peak = workspace.m_WorkPeakList[p.m_nPeakIndex];
        const double lo = peak.mass - 1.0 - 3.0 * peak.width;
        const double hi = p.massesTheory.back() + 3.0 * peak.width;
        int64_t start = std::max<int64_t>(transformator->MassToIndex(lo), indexLow);
        start = std::max<int64_t>(start, 0);
        int64_t end = std::min<int64_t>(transformator->MassToIndex(hi), indexHigh);
        end = std::min(end, points);
        // The fields are unsigned: a start beyond the data is stored as
        // m_nPoints and an end below it as 0, so that no segment names a
        // point outside 0 .. m_nPoints.
        p.m_nSegmentStart = static_cast<uint32_t>(std::min(start, points));
        p.m_nSegmentEnd = static_cast<uint32_t>(std::max<int64_t>(end, 0));
        if (p.m_nSegmentStart == p.m_nSegmentEnd)
        {
            patterns.erase(patterns.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        ++k;
    }
    return patterns.empty() ? kWispAnnotationFailed : kWispSuccess;
}

} // namespace KORU::QOR

namespace KORU::QOR
{

void FindPatternShift(const CWispP_WispPeak&, const CWispWorkspace& workspace, uint32_t peakIndex, double tolerance,
                      double& shift)
{
    const tagWispInputPattern* pattern = CurrentPattern(workspace);
    const std::vector<tagWispPeakPoint>& list = workspace.m_WorkPeakList;
    if (pattern == nullptr || peakIndex >= list.size())
    {
        return;
    }
    const std::vector<double>& masses = pattern->massesTheory;
    const std::vector<double>& heights = pattern->intensities;
    const size_t lines = std::min(masses.size(), heights.size());
    if (lines <= 1)
    {
        return;
    }
    const double d = masses[1] - masses[0];
    // The shifts step down by d from 4 d to -reach: a spacing that is not a
    // positive number, or so small that the steps would not end in
    // reasonable time, gives no shift at all.
    if (!(d > 0.0) || !std::isfinite(d))
    {
        return;
    }
    size_t strongest = 0;
    double top = 0.0;
    for (size_t i = 0; i < lines; ++i)
    {
        if (heights[i] > top)
        {
            top = heights[i];
            strongest = i;
        }
    }
    const double reach = masses[strongest] - masses[0] + d;
    if (!((4.0 * d + reach) / d < 100000.0))
    {
        return;
    }

    size_t k = peakIndex;
    const double base = list[k].mass;
    while (k > 0)
    {
        --k;
        if (k == 0 || list[k].mass <= base - reach)
        {
            break;
        }
    }
    const double limit = masses[lines - 1] + 1.1 + tolerance;
    size_t count = 0;
    while (k + count < list.size() && list[k + count].mass < limit)
    {
        ++count;
    }
    if (count == 0)
    {
        return;
    }

    double bestScore = 0.0;
    double bestShift = 0.0;
    for (double s = 4.0 * d; s >= -reach - 0.0001; s -= d)
    {
        double score = 0.0;
        for (size_t j = k; j < k + count; ++j)
        {
            for (size_t i = 0; i < lines; ++i)
            {
                if (std::fabs(list[j].mass - (masses[i] + s)) < tolerance)
                {
                    score += heights[i] * list[j].intensity;
                }
            }
        }
        if (score > bestScore)
        {
            bestScore = score;
            bestShift = s;
        }
    }
    shift = bestShift;
}

bool CheckPatternPresence(const CWispP_WispPeak&, CWispWorkspace& workspace, bool onlyCurrent)
{
    const double threshold = workspace.m_dThreshSN;
    if (onlyCurrent)
    {
        const tagWispInputPattern* pattern = CurrentPattern(workspace);
        return pattern != nullptr && PatternHeldByData(workspace, *pattern, threshold, 2);
    }
    bool any = false;
    std::vector<tagWispInputPattern>& patterns = workspace.patterns;
    for (size_t k = 0; k < patterns.size();)
    {
        if (PatternHeldByData(workspace, patterns[k], threshold, 2))
        {
            any = true;
            ++k;
            continue;
        }
        patterns.erase(patterns.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return any;
}

} // namespace KORU::QOR
