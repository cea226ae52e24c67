#include "toolbox/annotation/deisotoping/PatternFit.h"

#include <algorithm>

namespace KORU::QOR::PatternFit
{

namespace
{

// The position of least intensity in lo..hi (the first on ties).
int64_t WeakestPosition(const std::vector<double>& intensities, const Cluster& cluster, int64_t lo, int64_t hi)
{
    int64_t weakest = lo;
    double least = intensities[static_cast<size_t>(cluster[static_cast<size_t>(lo)])];
    for (int64_t s = lo + 1; s <= hi; ++s)
    {
        const double value = intensities[static_cast<size_t>(cluster[static_cast<size_t>(s)])];
        if (value < least)
        {
            least = value;
            weakest = s;
        }
    }
    return weakest;
}

void AppendPiece(const Cluster& cluster, int64_t first, int64_t last, ClusterList& pieces)
{
    pieces.emplace_back(cluster.begin() + first, cluster.begin() + last + 1);
}

} // namespace

void SplitAtMassGaps(const std::vector<double>& masses, double gap, ClusterList& clusters)
{
    clusters.clear();
    if (masses.empty())
    {
        return;
    }
    Cluster current;
    double previous = masses.front();
    for (uint64_t i = 0; i < masses.size(); ++i)
    {
        const double mass = masses[static_cast<size_t>(i)];
        // A NaN step fails the comparison and never opens a cluster.
        if (mass - previous >= gap && !current.empty())
        {
            clusters.push_back(std::move(current));
            current.clear();
        }
        current.push_back(i);
        previous = mass;
    }
    if (!current.empty())
    {
        clusters.push_back(std::move(current));
    }
}

void SplitLargeCluster(const std::vector<double>& intensities, uint64_t sizeLimit, uint64_t minimumPiece,
                       const Cluster& cluster, ClusterList& pieces)
{
    const int64_t n = static_cast<int64_t>(cluster.size());
    const int64_t limit = static_cast<int64_t>(std::max<uint64_t>(sizeLimit, 1));
    const int64_t piece = static_cast<int64_t>(std::max<uint64_t>(minimumPiece, 1));
    if (n <= 2 * piece)
    {
        pieces.push_back(cluster);
        return;
    }
    if (n >= limit + piece)
    {
        int64_t start = 0;
        for (;;)
        {
            const int64_t hi = std::min(n - 1, start + limit - 1);
            const int64_t lo = start + piece;
            // A minimum piece as long as the limit leaves no range to search:
            // the piece then closes at the limit, so that the cut advances.
            const int64_t s = lo <= hi ? WeakestPosition(intensities, cluster, lo, hi) : hi;
            AppendPiece(cluster, start, s, pieces);
            start = s + 1;
            if (n - start - 1 <= limit)
            {
                if (start < n)
                {
                    AppendPiece(cluster, start, n - 1, pieces);
                }
                return;
            }
        }
    }
    const int64_t s = WeakestPosition(intensities, cluster, piece, n - piece - 1);
    AppendPiece(cluster, 0, s - 1, pieces);
    AppendPiece(cluster, s, n - 1, pieces);
}

void ClusterPeaks(const std::vector<double>& masses, const std::vector<double>& intensities, double gap,
                  uint64_t sizeLimit, ClusterList& clusters)
{
    SplitAtMassGaps(masses, gap, clusters);
    if (clusters.empty())
    {
        return;
    }
    const uint64_t limit = std::max<uint64_t>(sizeLimit, 1);
    const uint64_t minimumPiece = std::max<uint64_t>(1, limit / 4);
    // The weakest-peak search reads the intensities of the clustered peaks:
    // a shorter intensity column leaves the clusters uncut rather than read
    // past its end.
    const bool canCut = intensities.size() >= masses.size();
    ClusterList split;
    split.reserve(clusters.size());
    for (Cluster& cluster : clusters)
    {
        if (cluster.size() <= limit || !canCut)
        {
            split.push_back(std::move(cluster));
        }
        else
        {
            SplitLargeCluster(intensities, limit, minimumPiece, cluster, split);
        }
    }
    clusters = std::move(split);
}

} // namespace KORU::QOR::PatternFit
