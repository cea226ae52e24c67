/*
 * Runs a complete peak search around the walk and answers lookups by mass from its result. Find
 * prepares the noise, the range and the walk factor, hands them to WalkPeaks, and then reworks the
 * recorded list in m_Result in a fixed order: limit, areas and widths, relative threshold, border
 * intensities. FindPeakAtMass runs the same Find on a copy of the stored intensities, so it
 * replaces m_Result too, and GetResult afterwards hands out that list. m_Searched tells whether
 * m_Result belongs to the stored intensities and the current parameter; a new parameter, new data
 * or a direct Find resets it.
 */
#include "toolbox/peaks/finders/TorveFinderImp.h"

#include "toolbox/calibration/WidthSegments.h"
#include "toolbox/core/Distributions.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr double kDefaultNoiseFloor = 1.0;
constexpr double kDefaultWalkFactor = 3.0;
constexpr uint32_t kDefaultWidthVersion = 1;
// Option 1: no areas.
constexpr uint32_t kAreaOff = 2;
// The FWHM of a Gaussian from its standard deviation, and sqrt(2).
constexpr double kFwhmPerSigma = 2.3548200450309493;
constexpr double kSqrt2 = 1.414213562373095;
constexpr double kFallbackMassWidth = 0.1;
// Below this mass width the window widths are the smallest, 2 points.
constexpr double kNarrowMassWidth = 0.5;
constexpr uint32_t kNarrowWindow = 2;
// FindPeakAtMass: the window is 0.15 + 1 % of the mass to either side.
constexpr double kWindowBase = 0.15;
constexpr double kWindowPerMass = 0.01;

} // namespace

CTorveFinderImp::CTorveFinderImp() = default;

// Unlike the other methods here, this one accepts a null status; the outcome then goes to a local
// and is lost.
CTorveFinderImp::CTorveFinderImp(const CTorvePeakFinderParameter& parameter, uint32_t* status)
{
    uint32_t local = 1;
    uint32_t* target = status != nullptr ? status : &local;
    *target = 1;
    AdoptParameter(parameter, target);
}

void CTorveFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    *status = 1;
    const auto* own = ParameterOfType<CTorvePeakFinderParameter>(parameter, CTorvePeakFinderParameter::kTypeId, kTorveWrongParameter, status);
    // A refused parameter returns before anything is touched, so the previous one and a reusable
    // search stay in force.
    if (own == nullptr)
    {
        return;
    }
    AdoptParameter(*own, status);
}

// Common end of the constructor and SetParameter. The baseline parameter and the option 5 function
// are taken from the member copy, not from the caller's object, so the assignment has to come
// first.
void CTorveFinderImp::AdoptParameter(const CTorvePeakFinderParameter& parameter, uint32_t* status)
{
    m_Searched = false;
    m_Parameter.Assign(parameter);
    CBaseFilterParameter* baseLine = nullptr;
    m_Parameter.GetBaseLineParameter(baseLine);
    double floor = kDefaultNoiseFloor;
    m_Parameter.GetOption7(floor);
    m_Noise.SetParameters(baseLine, m_Parameter.Option5Function(), floor, status);
}

// The null check precedes every change, so a refused call also keeps m_Searched and with it the
// reusable search.
void CTorveFinderImp::SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    if (y == nullptr)
    {
        *status = kTorveNoIntensities;
        return;
    }
    m_StoredY = *y;
    if (x != nullptr)
    {
        m_StoredX = *x;
    }
    m_Searched = false;
    *status = 1;
}

void CTorveFinderImp::Find(const std::vector<double>* /*x*/, std::vector<double>* y, uint32_t* status)
{
    const CSearchStatusRecorder recorder(*this, status);
    m_HasBaseline = false;
    if (y == nullptr)
    {
        *status = kTorveNoIntensities;
        return;
    }
    CBaseFilterParameter* baseLine = nullptr;
    if (m_Parameter.GetBaseLineParameter(baseLine))
    {
        m_HasBaseline = true;
        // Has to be copied before the noise step below, which subtracts the baseline from y in
        // place.
        m_Uncorrected = *y;
    }
    *status = 1;
    MarkResultReplaced();
    m_Result.Resize(0);
    m_Result.SetSorted(false);
    m_Searched = false;

    TransformatorPtr transformator;
    m_Parameter.GetCalibrationTransformator(transformator);
    // Kept aside for now: it becomes the caller's status where the range is too short or holds no
    // top.
    const uint32_t noiseStatus = m_Noise.Compute(y, transformator);

    // The search range, cut to what 32-bit indexes reach.
    const auto n = static_cast<int64_t>(std::min<size_t>(y->size(), std::numeric_limits<int32_t>::max()));
    int64_t from = 0;
    int64_t to = n - 1;
    if (transformator)
    {
        double mass = 0.0;
        if (m_Parameter.GetMassRangeLow(mass))
        {
            from = transformator->MassToIndex(mass);
        }
        if (m_Parameter.GetMassRangeHigh(mass))
        {
            to = transformator->MassToIndex(mass);
        }
    }
    // A bound outside the data is replaced by the full extent, not moved to the nearer end: with
    // 1000 points, a low mass at index 1200 starts the search at 0.
    if (from < 0 || from >= n)
    {
        from = 0;
    }
    if (to < 0 || to >= n)
    {
        to = n - 1;
    }
    // Reached by empty data, a single point or reversed bounds; the result list is already empty
    // here.
    if (from >= to)
    {
        *status = noiseStatus;
        return;
    }

    double level = 0.0;
    bool vertexOnly = false;
    m_Parameter.GetOption5(vertexOnly);
    // Peak analysis needs a cut level that is set and within 0 to 100, and option 5 not asking for
    // the vertex alone. In every other case the parabola gives the centroid.
    m_bAnalysisMode =
        m_Parameter.GetCentroidLevelPercent(level) && level >= 0.0 && level <= 100.0 && !vertexOnly;

    double factor = kDefaultWalkFactor;
    m_Parameter.GetThreshSN(factor);
    double optional = 1.0;
    // The optional factor scales the default as well: 1.5 with no threshold set gives 4.5.
    if (m_Parameter.GetOptionalFactor(optional))
    {
        factor *= optional;
    }
    // Both bounds are inclusive, hence the + 1: from 10 to 19 makes 10 points. The range only
    // points at y, so y must outlive the walk and keep its size.
    const SWalkRange range{y, transformator, static_cast<size_t>(from), static_cast<size_t>(to - from + 1),
                           factor};
    uint32_t walkStatus = 1;
    bool foundTop = false;
    const uint32_t peaks = WalkPeaks(range, &walkStatus, &foundTop);
    // The list grew in steps; it holds the recorded peaks only, also when
    // the walk stopped early.
    m_Result.Resize(peaks);
    // Tested before walkStatus, which WalkPeaks leaves as it was when there is no top.
    if (!foundTop)
    {
        *status = noiseStatus;
        return;
    }
    // A walk that failed skips the later steps, but the peaks recorded up to then stay in the
    // list.
    if (walkStatus != 1)
    {
        *status = walkStatus;
        return;
    }

    uint32_t limit = 0;
    uint32_t key = 0;
    // The limit needs a key to rank the peaks by; without option 9 the list stays at full length.
    // It comes before the area step, so areas and widths are computed for the kept peaks only.
    if (m_Parameter.GetOption9(key) && m_Parameter.GetMaxNumberOfPeaks(limit))
    {
        if (!m_Result.KeepFirstByKey(key, limit))
        {
            *status = 0;
            return;
        }
    }
    uint32_t areaVersion = 0;
    m_Parameter.GetOption1(areaVersion);
    // Areas and widths are both on by default. Flag 4 or option 1 with the value 2 turns areas
    // off; flag 5 or flag 3 turns widths off.
    bool computeArea = true;
    m_Parameter.GetFlag4(computeArea);
    computeArea = computeArea && areaVersion != kAreaOff;
    bool computeWidth = true;
    m_Parameter.GetFlag5(computeWidth);
    bool flag3 = false;
    m_Parameter.GetFlag3(flag3);
    computeWidth = computeWidth && !flag3;
    if (computeArea || computeWidth)
    {
        *status = EvaluateAreasAndWidths(*y, computeArea, computeWidth);
    }
    // Runs even when the area step reported a failure. The border intensities follow last, so they
    // are filled for the final list, from the corrected y.
    ApplyRelativeThreshold();
    m_Result.SetBorderIntensities(y);
}

// Estimates one typical peak width from the peaks found, turns it into window widths for the whole
// spectrum, and lets CAreaWidth write areas and widths into m_Result.
uint32_t CTorveFinderImp::EvaluateAreasAndWidths(const std::vector<double>& y, bool computeArea,
                                                 bool computeWidth)
{
    TransformatorPtr transformator;
    if (!m_Parameter.GetCalibrationTransformator(transformator) || !transformator)
    {
        // The identity: widths and areas in points.
        transformator = CreateLinearCalibrationFromAxis(nullptr, y.size());
    }
    const auto n = static_cast<int64_t>(y.size());

    // The typical peak width in points: the intensity-weighted mean of the
    // peaks' FWHM from their moments.
    const CDistributions distributions;
    double sum = 0.0;
    double weight = 0.0;
    for (const tagPeakFinderResult& record : m_Result.GetPeaks())
    {
        // Borders are rounded to the nearest point and cut to the data; the test below leaves out
        // peaks lying wholly beyond an end.
        const int64_t left = std::max<int64_t>(static_cast<int64_t>(record.m_dLeftIndex + 0.5), 0);
        const int64_t right = std::min<int64_t>(static_cast<int64_t>(record.m_dRightIndex + 0.5), n - 1);
        if (right > 0 && left + 1 < n)
        {
            double mean = 0.0;
            double variance = 0.0;
            double deviation = 0.0;
            distributions.PeakMoments(y, static_cast<uint32_t>(left), static_cast<uint32_t>(right), &mean,
                                      &variance, &deviation);
            // Strong peaks dominate the mean: widths of 4 and 8 points at intensities 100 and 300
            // give (400 + 2400) / 400 = 7. The absolute value keeps negative intensities from
            // cancelling the weight.
            const double intensity = std::fabs(record.m_dAbsIntensity);
            sum += deviation * kSqrt2 * kFwhmPerSigma * intensity;
            weight += intensity;
        }
    }
    // Used when no peak contributed any weight. Being under the narrow limit of 0.5, it leads to
    // windows of 2 points throughout.
    double massWidth = kFallbackMassWidth;
    if (weight != 0.0 && transformator)
    {
        const double middle =
            (transformator->IndexToMass(static_cast<int32_t>(n)) + transformator->IndexToMass(0)) * 0.5;
        // The width in points is converted at the middle mass, since a point can span a different
        // mass elsewhere on the axis.
        massWidth = transformator->IndexWidthToMassWidth(middle, sum / weight);
    }
    std::vector<uint32_t> segmentStarts;
    std::vector<uint32_t> windowWidths;
    IndexRangeToFixedWidthSegment(transformator, 0, static_cast<uint32_t>(n - 1), massWidth * 0.5,
                                  segmentStarts, windowWidths);
    if (massWidth < kNarrowMassWidth)
    {
        std::fill(windowWidths.begin(), windowWidths.end(), kNarrowWindow);
    }

    uint32_t version = kDefaultWidthVersion;
    m_Parameter.GetOption2(version);
    uint32_t baselineMode = 0;
    m_Parameter.GetOption3(baselineMode);
    uint32_t areaVersion = 0;
    m_Parameter.GetOption1(areaVersion);
    uint32_t status = 1;
    CAreaWidth(version).Compute(transformator, y, &m_Result, &status, segmentStarts, windowWidths,
                                computeArea, computeWidth, baselineMode, areaVersion);
    return status;
}

// Drops peaks below a percentage of the largest absolute intensity still in the list. With 2000 as
// the largest and 5 percent the threshold is 100, and a peak of exactly 100 stays.
void CTorveFinderImp::ApplyRelativeThreshold()
{
    double percent = 0.0;
    if (!m_Parameter.GetRelativeThresholdBasePeak(percent))
    {
        return;
    }
    const std::vector<tagPeakFinderResult>& records = m_Result.GetPeaks();
    double largest = 0.0;
    for (const tagPeakFinderResult& record : records)
    {
        largest = std::max(largest, std::fabs(record.m_dAbsIntensity));
    }
    const double threshold = largest * percent * 0.01;
    // Indexes are collected first and removed in one call, because records refers to the very list
    // that RemovePeaks changes.
    std::vector<uint32_t> weak;
    for (uint32_t i = 0; i < records.size(); ++i)
    {
        if (std::fabs(records[i].m_dAbsIntensity) < threshold)
        {
            weak.push_back(i);
        }
    }
    if (!weak.empty())
    {
        m_Result.RemovePeaks(weak);
    }
}

bool CTorveFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    *status = 1;
    TransformatorPtr transformator;
    if (!m_Parameter.GetCalibrationTransformator(transformator) || !transformator)
    {
        *status = kTorveNoCalibration;
        return false;
    }
    // Checked before the search, so a result of the wrong class does not cost one.
    if (AsPeakList(result) == nullptr && AsSumResult(result) == nullptr)
    {
        *status = kTorveWrongResult;
        return false;
    }
    if (!m_Searched)
    {
        uint32_t limit = 0;
        uint32_t key = 0;
        const bool hasLimit = m_Parameter.GetMaxNumberOfPeaks(limit);
        const bool hasKey = m_Parameter.GetOption9(key);
        // With the limit in force the peak nearest to the mass could be cut from the list. Limit
        // and key are read before the clear and put back before the status test, so a failed
        // search leaves them set as well.
        m_Parameter.ClearMaxNumberOfPeaks();
        // A copy: the search removes the baseline from what it is given, and
        // the stored intensities are searched again after a new parameter.
        std::vector<double> y = m_StoredY;
        Find(nullptr, &y, status);
        if (hasLimit)
        {
            m_Parameter.SetMaxNumberOfPeaks(limit);
        }
        if (hasKey)
        {
            m_Parameter.SetOption9(key);
        }
        if (*status != 1)
        {
            return false;
        }
        // Set only after success, and after Find, which resets the flag itself.
        m_Searched = true;
    }
    const std::vector<tagPeakFinderResult>& records = m_Result.GetPeaks();
    if (records.empty())
    {
        return false;
    }
    const double centre = transformator->MassToDIndex(mass);
    // For mass 500 the window reaches 0.15 + 5 = 5.15 to either side, from 494.85 to 505.15. It is
    // converted to fractional indexes once, so the records are compared without further
    // conversion.
    const double lo = transformator->MassToDIndex(mass - kWindowBase - kWindowPerMass * mass);
    const double hi = transformator->MassToDIndex(mass + kWindowBase + kWindowPerMass * mass);
    const tagPeakFinderResult* best = nullptr;
    for (const tagPeakFinderResult& record : records)
    {
        // Both window ends count as inside. Nearness is measured in points, not in mass, and on a
        // tie the earlier record wins.
        if (record.m_dIndex >= lo && record.m_dIndex <= hi &&
            (best == nullptr || std::fabs(record.m_dIndex - centre) < std::fabs(best->m_dIndex - centre)))
        {
            best = &record;
        }
    }
    if (best == nullptr)
    {
        return false;
    }
    // The match is handed out as a list of one, which leaves m_Result whole for the next lookup.
    CPeakFinderResult one;
    one.AppendPeak(*best);
    return HandOutPeakList(one, result);
}

// Hands out the whole list by the same route as a single match in FindPeakAtMass, unless the last
// search failed.
void CTorveFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    *status = HandOutPeakList(m_Result, result) ? 1 : kTorveWrongResult;
}

} // namespace KORU::QOR
