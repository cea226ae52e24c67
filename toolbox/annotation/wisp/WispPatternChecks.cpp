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
    const std::vector<double>& b1 = workspace.m_vBuffer1;
    const std::vector<double>& b2 = workspace.m_vBuffer2;
    // The points both work arrays hold.
    const int64_t points = std::min<int64_t>(
        {static_cast<int64_t>(workspace.m_nPoints), static_cast<int64_t>(b1.size()), static_cast<int64_t>(b2.size())});
    if (pattern == nullptr || !workspace.m_Transformator || points <= 0)
    {
        return false;
    }
    const std::vector<double>& masses = pattern->massesTheory;
    const std::vector<double>& heights = pattern->intensities;
    const size_t r = pattern->m_nRefPeak;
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

    if (1.5 * NoiseAt(workspace, iRef) * heights[r] > mean(b2, iRef, 2))
    {
        return false;
    }
    const bool strict = workspace.m_nPatternCheckMode == 1;
    if (0.2 * mean(b2, iRef, 2) > mean(b1, iRef, 2) && pattern->charge != 1 && workspace.m_nPatternCheckMode == 0)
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
        const double s = 1.5 * n * heights[k];
        if (s - 2.0 * n > b2[static_cast<size_t>(ik)] || s - n > mean(b2, ik, 4))
        {
            return false;
        }
    }
    return true;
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
