// The deferred passes of the standard peak search: in peak mode 1 with the
// defer flag the search stores its candidates as found, with the index of
// each one's highest intensity, and one of these passes then turns them
// into centroided peaks with the peak analysis of the central service.
//
// The passes work on the entries that the search appended last, one per top
// index; entries of earlier searches on the same preparation stay as they
// are.
#include "toolbox/peaks/finders/StandardPeakFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// Neighbouring candidates this close (x units) may belong to one peak.
constexpr double kClusterDistance = 1.5;
// The deferred passes take the noise at this position.
constexpr double kNoisePosition = 1000.0;
// The recentre window: five sevenths of the width in points, or half the
// peak width (0.1 when unset) in points.
constexpr double kWindowOfWidthPoints = 0.7142857142857143;
constexpr double kDefaultPeakWidth = 0.1;

} // namespace

void CPeakFinder::MergePeakClusters(const CStandardFinderParameter& parameter, std::vector<int32_t>& tops, double p)
{
    if (tops.size() > m_PeakList.size())
    {
        return;
    }
    const double noise = NoiseAt(kNoisePosition);
    const size_t first = m_PeakList.size() - tops.size();
    size_t j = first;
    while (j < m_PeakList.size())
    {
        double maxIntensity = m_PeakList[j].m_dIntensity;
        int32_t top = tops[j - first];
        std::vector<uint32_t> groupTops{static_cast<uint32_t>(std::max(top, 0))};
        size_t k = j;
        while (k + 1 < m_PeakList.size())
        {
            const CMSPeakEntry& here = m_PeakList[k];
            const CMSPeakEntry& next = m_PeakList[k + 1];
            if (!(std::fabs(next.m_dPosition - here.m_dPosition) < kClusterDistance))
            {
                break;
            }
            // The signal dropped below the level and rises again.
            if (next.m_dIntensity <= maxIntensity * p / 100.0 && here.m_dIntensity <= next.m_dIntensity)
            {
                break;
            }
            ++k;
            groupTops.push_back(static_cast<uint32_t>(std::max(tops[k - first], 0)));
            if (next.m_dIntensity > maxIntensity)
            {
                maxIntensity = next.m_dIntensity;
                top = tops[k - first];
            }
        }
        const int32_t left = m_PeakList[j].m_iLeft;
        const int32_t right = m_PeakList[k].m_iRight;
        SPeakAnalysis a;
        if (RunPeakAnalysis(left, right, &top, p, 0.0, false, noise, &groupTops, false, false, a))
        {
            CMSPeakEntry& entry = m_PeakList[j];
            entry.m_dPosition = a.position;
            entry.m_dIntensity = a.height;
            entry.m_dSignalToNoise = a.height / NoiseAt(a.position);
            entry.m_iLeft = left;
            entry.m_iRight = right;
            entry.m_dArea = PeakArea(parameter, left, right);
            entry.m_dWidth = a.width;
            if (k > j)
            {
                m_PeakList.erase(j + 1, k + 1);
                tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(j + 1 - first),
                           tops.begin() + static_cast<std::ptrdiff_t>(k + 1 - first));
            }
            ++j;
            continue;
        }
        for (size_t m = j; m <= k; ++m)
        {
            m_PeakList[m].m_dArea = PeakArea(parameter, m_PeakList[m].m_iLeft, m_PeakList[m].m_iRight);
        }
        j = k + 1;
    }
}

void CPeakFinder::RecentrePeaks(const CStandardFinderParameter& parameter, const std::vector<int32_t>& tops,
                                double p)
{
    if (tops.size() > m_PeakList.size())
    {
        return;
    }
    const std::vector<double>& y = Intensities();
    const auto n = static_cast<int64_t>(y.size());
    if (n == 0)
    {
        return;
    }
    int64_t halfWindow = 1;
    uint32_t widthPoints = 0;
    if (parameter.GetPeakWidthPoints(widthPoints))
    {
        const double t = std::trunc(static_cast<double>(widthPoints) * kWindowOfWidthPoints + 0.5);
        halfWindow = t > 1.0 ? static_cast<int64_t>(std::min(t, static_cast<double>(n))) : 1;
    }
    else
    {
        double peakWidth = kDefaultPeakWidth;
        parameter.GetPeakWidth(peakWidth);
        const double d = m_dPointsPerUnit * 0.5 * peakWidth;
        // Clamped in double: a window beyond the data reaches its ends.
        halfWindow = d > 0.0 ? static_cast<int64_t>(std::trunc(std::min(d, static_cast<double>(n)) + 0.5)) : 1;
    }
    bool flag3 = false;
    parameter.GetFlag3(flag3);
    const double noise = NoiseAt(kNoisePosition);

    const size_t first = m_PeakList.size() - tops.size();
    size_t kept = first;
    for (size_t c = first; c < m_PeakList.size(); ++c)
    {
        const int64_t t = std::clamp<int64_t>(tops[c - first], 0, n - 1);
        const int64_t lo = t > halfWindow ? t - halfWindow : 0;
        const int64_t hi = std::min(t + halfWindow, n - 1);
        int64_t best = t;
        for (int64_t j = lo; j < hi; ++j)
        {
            if (y[static_cast<size_t>(j)] > y[static_cast<size_t>(best)])
            {
                best = j;
            }
        }
        if (kept > first && best < m_PeakList[kept - 1].m_iRight)
        {
            continue;
        }
        auto top = static_cast<int32_t>(best);
        const std::vector<uint32_t> ownTop{static_cast<uint32_t>(best)};
        SPeakAnalysis a;
        // The right end n is analysed as n - 1: the analysis clamps it.
        if (!RunPeakAnalysis(0, static_cast<int32_t>(n), &top, p, 0.0, true, noise, &ownTop, true, flag3, a))
        {
            continue;
        }
        const int32_t candidateLeft = m_PeakList[c].m_iLeft;
        const int32_t candidateRight = m_PeakList[c].m_iRight;
        int32_t left = 0;
        if (static_cast<double>(candidateLeft) <= a.o1)
        {
            left = std::max(candidateLeft, 0);
        }
        else
        {
            left = static_cast<int32_t>(std::trunc(std::max(a.o1, 0.0) + 0.5));
        }
        int64_t right = 0;
        if (a.o2 <= static_cast<double>(candidateRight))
        {
            right = candidateRight;
        }
        else
        {
            right = static_cast<int64_t>(std::trunc(std::min(a.o2, static_cast<double>(n)) + 0.5));
        }
        right = std::min(right, n - 1);
        CMSPeakEntry& entry = m_PeakList[kept];
        entry.m_dPosition = a.position;
        entry.m_dIntensity = a.height;
        entry.m_dSignalToNoise = a.height / NoiseAt(a.position);
        entry.m_iLeft = left;
        entry.m_iRight = static_cast<int32_t>(right);
        entry.m_dArea = PeakArea(parameter, left, static_cast<int32_t>(right));
        entry.m_dWidth = a.width;
        ++kept;
    }
    m_PeakList.resize(kept);
}

} // namespace KORU::QOR
