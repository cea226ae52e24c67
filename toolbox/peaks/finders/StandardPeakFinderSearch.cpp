// The search stage of the standard peak search core: the scan of the
// prepared derivatives, the candidate test and the measures of a peak.
#include "toolbox/core/CentralService.h"
#include "toolbox/peaks/finders/StandardPeakFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// Peak modes: store with area, analyse by the central service (at once or
// in a deferred pass), store without area.
constexpr uint32_t kModeWithArea = 0;
constexpr uint32_t kModeAnalysed = 1;
constexpr uint32_t kModeWithoutArea = 3;
// Relative thresholds above this percentage count as it.
constexpr double kMaxRelativeThreshold = 99.0;

} // namespace

// Interpolates linearly between the two points around the fractional index c: with x[2] = 10 and
// x[3] = 14, c = 2.25 gives 11. The point after c must exist, so the last index itself is refused.
// The negated comparisons also turn away a NaN, which must not reach the cast to size_t. On false,
// position keeps its old value.
bool CPeakFinder::PositionAtIndex(const std::vector<double>& x, double c, double& position)
{
    if (!(c >= 0.0) || !(c + 1.0 < static_cast<double>(x.size())))
    {
        return false;
    }
    const auto ci = static_cast<size_t>(std::trunc(c));
    position = x[ci] + (c - static_cast<double>(ci)) * (x[ci + 1] - x[ci]);
    return true;
}

// Succeeds when the service returns status 1 and the centroid also maps to a position. On false
// the fields of a may be partly filled, so callers must not read them.
bool CPeakFinder::RunPeakAnalysis(int32_t left, int32_t right, int32_t* top, double levelPercent, double base,
                              bool flagB, double noise, const std::vector<uint32_t>* tops, bool flagC, bool flagD,
                              SPeakAnalysis& a) const
{
    const std::vector<double>& x = Positions();
    CCentralService service;
    const uint32_t status =
        service.AnalysePeak(Intensities(), left, right, top, levelPercent, &a.centroid, &a.height, &a.o1, &a.o2,
                            &a.o3, &a.o4, base, true, flagB, noise, tops, flagC, flagD);
    if (status != 1 || !PositionAtIndex(x, a.centroid, a.position))
    {
        return false;
    }
    // PositionAtIndex has accepted the centroid, so x[ci + 1] exists. The width comes back in
    // points and is scaled by the spacing at the centroid: o3 = 10.5 and o4 = 14.5 at a spacing of
    // 0.01 give 0.04.
    const auto ci = static_cast<size_t>(std::trunc(a.centroid));
    a.width = (x[ci + 1] - x[ci]) * (a.o4 - a.o3);
    return true;
}

CPeakFinder::SSearchSettings CPeakFinder::ReadSearchSettings(const CStandardFinderParameter& parameter)
{
    SSearchSettings settings;
    parameter.GetMassRangeLow(settings.low);
    parameter.GetMassRangeHigh(settings.high);
    parameter.GetThreshSN(settings.threshSN);
    // Zero, a negative value and NaN all become a factor of 1, so the noise itself is then the
    // lowest height accepted.
    if (!(settings.threshSN > 0.0))
    {
        settings.threshSN = 1.0;
    }
    return settings;
}

// Walks the first derivative for its falling sign changes, has EvaluateCandidate measure each one,
// and appends the accepted peaks to m_PeakList as the mode asks. Entries already in the list are
// left in place.
void CPeakFinder::SearchPeaks(const CStandardFinderParameter& parameter)
{
    const std::vector<double>& x = Positions();
    const std::vector<double>& y = Intensities();
    const std::vector<double>& d1 = m_FirstDerivative.Intensities();
    const size_t n = y.size();
    // Only a prepared spectrum is searched (Find may have skipped it, and
    // FindPeaks drops the derivatives after its search).
    if (n < 2 || d1.size() != n || m_SecondDerivative.Size() != n ||
        n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return;
    }
    const SSearchSettings settings = ReadSearchSettings(parameter);
    double minimum = 0.0;
    double maximum = 0.0;
    double relative = 0.0;
    uint32_t mode = kModeWithArea;
    double level = 0.0;
    bool defer = false;
    bool recentre = false;
    parameter.GetMinimumIntensity(minimum);
    parameter.GetMaximumIntensity(maximum);
    parameter.GetRelativeThresholdBasePeak(relative);
    parameter.GetOption2(mode);
    parameter.GetCentroidLevelPercent(level);
    parameter.GetFlag1(defer);
    parameter.GetFlag2(recentre);
    relative = std::min(relative, kMaxRelativeThreshold);
    // A maximum of 0 means no upper limit, unless the minimum is negative: with -50 and 0 the zero
    // is a real bound and is kept.
    if (maximum == 0.0 && !(minimum < 0.0))
    {
        maximum = std::numeric_limits<double>::max();
    }

    int32_t start = 0;
    auto end = static_cast<int32_t>(n);
    // Two limits of 0 mean the whole spectrum. Otherwise they become indices, with end exclusive;
    // the scan starts at start + 1 because each test reads the point before k.
    if (settings.low != 0.0 || settings.high != 0.0)
    {
        IndexOf(settings.low, &start);
        IndexOf(settings.high, &end);
    }
    // The stricter of the two limits holds: 5 percent of a maximum of 2000 is 100, so a minimum of
    // 150 wins.
    const double threshold = std::max(relative * m_dMaxIntensity / 100.0, minimum);

    CMSPeakEntry candidate;
    double lastPosition = 0.0;
    std::vector<int32_t> tops;
    for (int32_t k = start + 1; k < end; ++k)
    {
        const auto uk = static_cast<size_t>(k);
        // A crest lies between k - 1 and k. Requiring a strictly positive value before and
        // accepting 0 after makes a flat top count once: at the next k the earlier value is 0 and
        // the test fails.
        if (!(d1[uk - 1] > 0.0 && d1[uk] <= 0.0))
        {
            continue;
        }
        const double snThreshold = NoiseAt(x[uk]) * settings.threshSN;
        const double thrI = std::max(threshold, snThreshold);
        int32_t left = 0;
        int32_t right = 0;
        // Both refusals, -1 for the shape and 0 for the height, end here. The noise is taken at
        // this point's position, so the height limit can change along the spectrum.
        if (EvaluateCandidate(m_FirstDerivative, m_SecondDerivative, k, &left, &right, snThreshold,
                              m_iSmoothWidth, thrI, maximum, &candidate) <= 0)
        {
            continue;
        }
        candidate.m_iLeft = std::max(candidate.m_iLeft, 0);
        candidate.m_iRight = std::max(candidate.m_iRight, 0);

        if (mode == kModeWithArea || mode == kModeWithoutArea)
        {
            // Two sign changes can yield the same position; comparing with the last stored one
            // keeps the second from being added directly after it.
            if (candidate.m_dPosition != lastPosition)
            {
                if (mode == kModeWithArea)
                {
                    candidate.m_dArea = PeakArea(parameter, candidate.m_iLeft, candidate.m_iRight);
                }
                candidate.m_dSignalToNoise = candidate.m_dIntensity / NoiseAt(candidate.m_dPosition);
                m_PeakList.push_back(candidate);
                lastPosition = candidate.m_dPosition;
            }
            continue;
        }
        // A mode other than 0, 1 and 3 stores nothing, although its candidates are still
        // evaluated.
        if (mode != kModeAnalysed || candidate.m_dPosition == lastPosition)
        {
            continue;
        }
        // The sign change lies between two points, and the higher one is the top; a tie goes to k
        // - 1.
        int32_t top = y[uk - 1] >= y[uk] ? k - 1 : k;
        if (defer)
        {
            // EvaluateCandidate lets a height equal to the limit pass, but mode 1 wants it
            // strictly above. A height of exactly thrI is therefore stored in modes 0 and 3 and
            // dropped here.
            if (candidate.m_dIntensity > thrI)
            {
                candidate.m_dSignalToNoise = candidate.m_dIntensity / NoiseAt(candidate.m_dPosition);
                // The entry and its top must be appended together: the deferred passes find their
                // first entry as the list size minus the number of tops and pair the two by
                // offset. Area is left to those passes.
                m_PeakList.push_back(candidate);
                tops.push_back(top);
            }
            continue;
        }
        // The base is the mean of the two border intensities, for example 30 for borders of 20 and
        // 40. The borders are valid indices, since EvaluateCandidate keeps them between 0 and n -
        // 1.
        const double base =
            (y[static_cast<size_t>(candidate.m_iLeft)] + y[static_cast<size_t>(candidate.m_iRight)]) * 0.5;
        SPeakAnalysis a;
        if (RunPeakAnalysis(candidate.m_iLeft, candidate.m_iRight, &top, level, base, false, 0.0, nullptr, false, false,
                        a))
        {
            // Position and height come from the analysis, but the borders and the width remain
            // those of the candidate. The height is tested again because the analysed value can
            // differ from the one accepted before.
            CMSPeakEntry analysed;
            analysed.m_iLeft = candidate.m_iLeft;
            analysed.m_iRight = candidate.m_iRight;
            analysed.m_dPosition = a.position;
            analysed.m_dIntensity = a.height;
            analysed.m_dArea = PeakArea(parameter, candidate.m_iLeft, candidate.m_iRight);
            analysed.m_dWidth = candidate.m_dWidth;
            if (a.height > thrI)
            {
                analysed.m_dSignalToNoise = a.height / NoiseAt(a.position);
                m_PeakList.push_back(analysed);
                // The candidate's position is remembered, not the analysed one, because the next
                // candidate is compared before its own analysis.
                lastPosition = candidate.m_dPosition;
            }
            continue;
        }
        // When the analysis fails, the candidate's own measures are used instead. An analysed peak
        // that is too low does not come here; it is dropped.
        candidate.m_dArea = PeakArea(parameter, candidate.m_iLeft, candidate.m_iRight);
        if (candidate.m_dIntensity > thrI)
        {
            candidate.m_dSignalToNoise = candidate.m_dIntensity / NoiseAt(candidate.m_dPosition);
            m_PeakList.push_back(candidate);
            lastPosition = candidate.m_dPosition;
        }
    }
    // The pass has to wait for the end of the scan, since it removes and rewrites entries and
    // needs the complete list of tops. With no tops it changes no entry.
    if (mode == kModeAnalysed && defer)
    {
        if (recentre)
        {
            RecentrePeaks(parameter, tops, level);
        }
        else
        {
            MergePeakClusters(parameter, tops, level);
        }
    }
}

// Returns 1 with the entry filled, 0 when the height is outside the limits, and -1 when the input
// or the shape does not qualify. The entry is written on success alone, without area and
// signal-to-noise ratio, but left and right may already have changed when -1 comes back.
int32_t CPeakFinder::EvaluateCandidate(const CDataFinder& first, const CDataFinder& second, int32_t k,
                                       int32_t* left, int32_t* right, double snThreshold, int32_t width,
                                       double intensityThreshold, double maximumIntensity, CMSPeakEntry* entry)
{
    const std::vector<double>& x = Positions();
    const std::vector<double>& y = Intensities();
    const std::vector<double>& d1 = first.Intensities();
    const std::vector<double>& d2 = second.Intensities();
    const auto n = static_cast<int64_t>(y.size());
    if (k < 1 || k >= n || static_cast<int64_t>(d1.size()) != n || static_cast<int64_t>(d2.size()) != n)
    {
        return -1;
    }
    const auto uk = static_cast<size_t>(k);
    const double w = static_cast<double>(width);
    // The curvature must be clearly negative, measured against the noise and the square of the
    // width: a threshold of 500 and a width of 5 give -500 / 250 = -2. Either point beside the
    // crest, or their sum, may reach it.
    const double thr2 = -snThreshold / (w * 10.0 * w);
    if (!(d2[uk - 1] < thr2 || d2[uk] < thr2 || d2[uk - 1] + d2[uk] < thr2))
    {
        return -1;
    }
    // The position is the zero of the straight line through the two derivative values: 3 at x =
    // 100 and -1 at x = 101 give 100.75. The scan's sign test keeps the divisor above 0.
    const double position = x[uk - 1] + (x[uk] - x[uk - 1]) * d1[uk - 1] / (d1[uk - 1] - d1[uk]);

    // The height: the largest intensity within the width around k, index 0
    // never included.
    const int64_t from = std::max<int64_t>(1, int64_t{k} - width);
    const int64_t to = std::min<int64_t>(n - 1, int64_t{k} + width);
    double height = -std::numeric_limits<double>::infinity();
    for (int64_t j = from; j <= to; ++j)
    {
        height = std::max(height, y[static_cast<size_t>(j)]);
    }
    if (height < intensityThreshold || height > maximumIntensity)
    {
        return 0;
    }

    // Borders: the last point, seen from the top, where the signal still
    // falls after the inflection.
    *left = k - 1;
    bool beforeInflection = true;
    // The walk has two phases. Up to the first point with a positive second derivative, the slope
    // is not looked at; after it, the walk goes on while the first derivative stays positive. The
    // inflection point itself still belongs to the peak.
    for (int64_t j = k - 1; j > 0; --j)
    {
        const auto uj = static_cast<size_t>(j);
        if (beforeInflection)
        {
            beforeInflection = !(d2[uj] > 0.0);
        }
        else if (!(d1[uj] > 0.0))
        {
            break;
        }
        *left = static_cast<int32_t>(j);
    }
    // These refined borders slide down the raw intensities to the nearest local minimum and serve
    // the width measurement alone; the entry receives the unrefined ones.
    int64_t refinedLeft = *left;
    while (refinedLeft > 0 && y[static_cast<size_t>(refinedLeft)] > y[static_cast<size_t>(refinedLeft - 1)])
    {
        --refinedLeft;
    }
    *right = k;
    beforeInflection = true;
    // The mirror of the left walk: it starts at k, and after the inflection it goes on while the
    // first derivative is negative, at most to the last point.
    for (int64_t j = k; j < n; ++j)
    {
        const auto uj = static_cast<size_t>(j);
        if (beforeInflection)
        {
            beforeInflection = !(d2[uj] > 0.0);
        }
        else if (!(d1[uj] < 0.0))
        {
            break;
        }
        *right = static_cast<int32_t>(j);
    }
    int64_t refinedRight = *right;
    while (refinedRight < n - 1 &&
           y[static_cast<size_t>(refinedRight)] > y[static_cast<size_t>(refinedRight + 1)])
    {
        ++refinedRight;
    }

    const double halfWidth = HalfHeightWidth(k, static_cast<int32_t>(refinedLeft),
                                             static_cast<int32_t>(refinedRight), height);
    // The negated test also refuses a NaN width.
    if (!(halfWidth > 0.0))
    {
        return -1;
    }
    entry->m_iLeft = *left;
    entry->m_iRight = *right;
    entry->m_dPosition = position;
    entry->m_dIntensity = height;
    entry->m_dWidth = halfWidth;
    return 1;
}

// Measures the distance between the half-height crossings. Each side has its own level, halfway
// between the height and that side's border, so a sloping baseline is allowed for: a height of 100
// with borders of 20 and 40 gives levels of 60 and 70. Border indices outside the data return 0,
// which the caller treats as a refusal.
double CPeakFinder::HalfHeightWidth(int32_t top, int32_t left, int32_t right, double height) const
{
    const std::vector<double>& x = Positions();
    const std::vector<double>& y = Intensities();
    const auto n = static_cast<int64_t>(y.size());
    if (n < 2 || left < 0 || left >= n || right < 0 || right >= n)
    {
        return 0.0;
    }
    const auto at = [&y](int64_t i) { return y[static_cast<size_t>(i)]; };
    const auto pos = [&x](int64_t i) { return x[static_cast<size_t>(i)]; };

    const double halfLeft = (height + at(left)) * 0.5;
    int64_t j = left;
    // Climbs from the border towards the top to the first point at or above the level, stopping at
    // the top even if the level is not reached.
    while (!(at(j) >= halfLeft) && j < top && j + 1 < n)
    {
        ++j;
    }
    double xl = 0.0;
    // A point not above the level is paired with its right neighbour, a point above it with its
    // left one, so that the crossing lies between the pair in the usual case: 50 and 70 around a
    // level of 60 give the middle. Equal intensities also take the middle, as the slope would
    // divide by 0.
    if (at(j) <= halfLeft)
    {
        const int64_t i = j + 1 >= n ? n - 2 : j;
        xl = at(i + 1) == at(i) ? (pos(i) + pos(i + 1)) * 0.5
                                : pos(i) + (pos(i + 1) - pos(i)) * (halfLeft - at(i)) / (at(i + 1) - at(i));
    }
    else
    {
        const int64_t i = std::max<int64_t>(j, 1);
        xl = at(i - 1) == at(i) ? (pos(i) + pos(i - 1)) * 0.5
                                : pos(i - 1) + (pos(i) - pos(i - 1)) * (halfLeft - at(i - 1)) / (at(i) - at(i - 1));
    }

    const double halfRight = (height + at(right)) * 0.5;
    j = right;
    while (!(at(j) >= halfRight) && j > top && j >= 2)
    {
        --j;
    }
    double xr = 0.0;
    // On this side the signal falls with the index, so a point at or above the level is paired
    // with its right neighbour: 80 and 60 around 70 give the middle. At the last point the pair
    // moves back by one to stay within the data.
    if (at(j) >= halfRight)
    {
        const int64_t i = j + 1 >= n ? n - 2 : j;
        xr = at(i + 1) == at(i) ? (pos(i) + pos(i + 1)) * 0.5
                                : pos(i) + (at(i) - halfRight) * (pos(i + 1) - pos(i)) / (at(i) - at(i + 1));
    }
    else
    {
        const int64_t i = std::max<int64_t>(j, 1);
        xr = at(i - 1) == at(i) ? (pos(i) + pos(i - 1)) * 0.5
                                : pos(i - 1) + (pos(i) - pos(i - 1)) * (at(i - 1) - halfRight) / (at(i - 1) - at(i));
    }
    return xr - xl;
}

// A failed calculation gives NaN instead of an error, so a peak is still stored and its area shows
// that there is none.
double CPeakFinder::PeakArea(const CStandardFinderParameter& parameter, int32_t left, int32_t right)
{
    uint32_t baselineMode = 0;
    parameter.GetOption1(baselineMode);
    double area = 0.0;
    uint32_t status = 1;
    m_Area.Area(&area, Positions(), Intensities(), static_cast<uint32_t>(std::max(left, 0)),
                static_cast<uint32_t>(std::max(right, 0)), baselineMode, &status);
    return status == 1 ? area : std::numeric_limits<double>::quiet_NaN();
}

// Measures a peak from its top outwards and takes the centroid above a level as its position. Here
// 0 means success and -1 refusal, unlike EvaluateCandidate, where 0 is a refusal. Width, area and
// signal-to-noise ratio of the entry are not set.
int32_t CPeakFinder::EvaluateCandidateByCentroid(int32_t width, double levelPercent, int32_t top, double base,
                                                 double maximumIntensity, CMSPeakEntry* entry)
{
    const std::vector<double>& x = Positions();
    const std::vector<double>& y = Intensities();
    const auto n = static_cast<int64_t>(y.size());
    // Both walks start beside the top.
    if (top < 1 || top + 1 >= n)
    {
        return -1;
    }
    const auto at = [&y](int64_t i) { return y[static_cast<size_t>(i)]; };
    const double peak = at(top);
    // The level lies the given percentage of the way from base to peak: base 10, peak 110 and 50
    // percent give 60.
    const double level = base + (peak - base) * levelPercent * 0.01;
    const double w = static_cast<double>(width);
    // The added fractions round half points outwards on both sides: top 100 and width 5 give a
    // window from 97 to 103.
    const double loValue = std::trunc(static_cast<double>(top) - 0.5 * w + 0.49999999);
    const double hiValue = std::trunc(0.5 * w + static_cast<double>(top) + 0.50000001);
    const int64_t lo = loValue > 0.0 ? static_cast<int64_t>(loValue) : 0;
    const int64_t hi = hiValue < static_cast<double>(n - 1) ? static_cast<int64_t>(hiValue) : n - 1;

    int64_t kl = top - 1;
    int64_t lastLeft = kl;
    while (true)
    {
        if (at(kl) <= peak)
        {
            lastLeft = kl;
        }
        if (at(kl) < level || kl <= lo)
        {
            break;
        }
        // A point higher than the top is tolerated up to 1.1 times the peak and nearer than an
        // eighth of the width. With a peak of 100 and a width of 16, a value of 105 passes one
        // point away but ends the walk two points away.
        if (at(kl) > peak && (at(kl) > 1.1 * peak || static_cast<double>(kl) <= top - 0.125 * w))
        {
            break;
        }
        --kl;
    }
    bool leftFailed = false;
    if (at(kl) >= maximumIntensity)
    {
        kl = lastLeft;
        leftFailed = true;
    }
    int64_t kr = top + 1;
    while (true)
    {
        if (at(kr) < level || kr >= hi)
        {
            break;
        }
        if (at(kr) > peak && (at(kr) > 1.1 * peak || static_cast<double>(kr) >= top + 0.125 * w))
        {
            break;
        }
        ++kr;
    }
    // A walk that ends on the window's edge is refused, even if the signal drops below the level
    // exactly there.
    if (at(kr) >= maximumIntensity || leftFailed || kl == lo || kr == hi)
    {
        return -1;
    }
    // The fraction of the step from kl towards the top at which the level is crossed: 40 and 80
    // around a level of 60 give 0.5. Without a rise it stays 0, which avoids dividing by 0.
    const double riseLeft = at(kl + 1) - at(kl);
    const double fl = riseLeft > 0.0 ? (level - at(kl)) / riseLeft : 0.0;
    const double riseRight = at(kr - 1) - at(kr);
    const double fr = riseRight > 0.0 ? (level - at(kr)) / riseRight : 0.0;
    double num = 0.0;
    double den = 0.0;
    // Weights each offset from kl by the intensity above the level, using the points strictly
    // between the ends. Values 70, 110 and 70 over a level of 60 give (10 + 100 + 30) / 70 = 2, so
    // the centroid is at kl + 2.
    for (int64_t j = 1; j <= kr - kl - 1; ++j)
    {
        num += (at(kl + j) - level) * static_cast<double>(j);
        den += at(kl + j) - level;
    }
    // The top's own position stands in when the weights sum to 0 or the centroid falls outside the
    // data.
    double position = x[static_cast<size_t>(top)];
    if (den != 0.0 && !PositionAtIndex(x, static_cast<double>(kl) + num / den, position))
    {
        position = x[static_cast<size_t>(top)];
    }
    entry->m_iLeft = static_cast<int32_t>(std::trunc(static_cast<double>(kl) + fl + 0.5));
    entry->m_iRight = static_cast<int32_t>(std::trunc(static_cast<double>(kr) - fr + 0.5));
    entry->m_dPosition = position;
    entry->m_dIntensity = peak;
    return 0;
}

} // namespace KORU::QOR
