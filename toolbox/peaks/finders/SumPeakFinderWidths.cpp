// The window widths and width segments of the sum peak finders, and the
// part of detection that every detector shares.
#include "toolbox/calibration/WidthSegments.h"
#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kDefaultWidthPoints = 2;
// The width-range triple when the parameter set holds none.
constexpr double kDefaultRangeWidth = 0.1;
constexpr uint32_t kDefaultRangeSegments = 2;

// IndexToMass takes a signed 32-bit index, so a larger one is held at INT32_MAX instead of
// wrapping to a negative index.
double MassAt(const TransformatorPtr& t, uint32_t index)
{
    return t->IndexToMass(static_cast<int32_t>(std::min<uint32_t>(index, INT32_MAX)));
}

} // namespace

// Turns a width in mass units into a count of points, using the mean point density of the whole
// axis. With n = 10001, masses 0 to 1000 and a width of 0.42 below the cap, 10000 * 0.42 / 1000 =
// 4.2 gives 4 points. Without a calibration the width is taken as points already. The result lies
// between 1 and n / 2 + 1.
uint32_t CSumPeakFinderCore::MassWidthToPoints(const TransformatorPtr& t, uint32_t n, double width) const
{
    double points = width;
    if (t && n > 0)
    {
        const double m0 = MassAt(t, 0);
        const double m1 = MassAt(t, n - 1);
        points = std::min(points, m_dWidthCap * (m0 + m1) / 2.0);
        // Equal end masses would divide by zero; the capped width then goes on unscaled.
        if (m1 - m0 != 0.0)
        {
            points = static_cast<double>(n - 1) * points / std::fabs(m1 - m0);
        }
    }
    // Limited while still a double: a wide setting on a dense spectrum can
    // give more points than an integer holds.
    const double rounded = std::trunc(points + 0.5);
    const double largest = static_cast<double>(n / 2 + 1);
    // Written as a negation so that a NaN ends here as well and never reaches the integer cast.
    if (!(rounded >= 1.0))
    {
        return 1;
    }
    return static_cast<uint32_t>(std::min(rounded, largest));
}

// Fills in the width in points once: a count already in the parameter wins and nothing is
// recomputed. Otherwise the first setting present decides, in the order resolution, width range,
// single width, default.
void CSumPeakFinderCore::DerivePeakWidthPoints(const TransformatorPtr& t, uint32_t n, double factor)
{
    uint32_t points = 0;
    if (m_Parameter.GetPeakWidthPoints(points))
    {
        return;
    }
    double resolution = 0.0;
    uint32_t smallest = 0;
    double a = 0.0;
    double b = 0.0;
    uint32_t segments = 0;
    double width = 0.0;
    if (t && n > 0 && m_Parameter.GetOption1(resolution, smallest))
    {
        // Keeps the division below away from zero and negative resolutions.
        resolution = std::max(resolution, 1.0);
        const double middle = (MassAt(t, n - 1) + MassAt(t, 0)) / 2.0;
        // The width at the middle mass: factor 0.8, middle 500 and resolution 1000 give 0.4 mass
        // units, which are then converted to points and raised to the smallest count if below it.
        points = std::max(MassWidthToPoints(t, n, factor * middle / resolution), smallest);
    }
    else if (t && m_Parameter.GetOption6(a, b, segments))
    {
        points = MassWidthToPoints(t, n, factor * (a + b) / 2.0);
    }
    else if (t && m_Parameter.GetPeakWidth(width))
    {
        points = MassWidthToPoints(t, n, factor * width);
    }
    else
    {
        points = kDefaultWidthPoints;
    }
    m_Parameter.SetPeakWidthPoints(points);
}

uint32_t CSumPeakFinderCore::BuildWidthSegments(const TransformatorPtr& t, uint32_t first, uint32_t last,
                                                uint32_t n, double factor, SWidthSegments& segments) const
{
    double a = kDefaultRangeWidth;
    double b = kDefaultRangeWidth;
    uint32_t count = kDefaultRangeSegments;
    m_Parameter.GetOption6(a, b, count);
    segments.boundaries.clear();
    segments.widths.clear();
    // Empty segments still come with status 1, so DetectPeaks does not replace them by the stored
    // width.
    if (count == 0 || last < first)
    {
        return 1;
    }
    const double step = count > 1 ? (b - a) / (count - 1) : 0.0;
    // Computed in 64 bits because last - first + 1 can exceed 32 bits. With more segments than
    // points the length is 0 and the starts coincide.
    const uint64_t length = (static_cast<uint64_t>(last) - first + 1) / count;
    uint32_t stored = 0;
    const bool fixed = m_Parameter.GetPeakWidthPoints(stored);
    segments.boundaries.reserve(count + 1);
    segments.widths.reserve(count);
    for (uint32_t s = 0; s < count; ++s)
    {
        segments.boundaries.push_back(static_cast<uint32_t>(first + s * length));
        // A stored point count overrides the range and gives the segments one common width.
        segments.widths.push_back(fixed ? stored : MassWidthToPoints(t, n, factor * (a + s * step)));
    }
    // The end is last itself, so the final segment absorbs the remainder of the division.
    segments.boundaries.push_back(last);
    return 1;
}

// Returns 0 when neither a resolution nor a width range is set, which sends DetectPeaks to
// StoredWidthSegment. The resolution is asked first, as in DerivePeakWidthPoints.
uint32_t CSumPeakFinderCore::SegmentsFromSettings(const TransformatorPtr& t, uint32_t first, uint32_t last,
                                                  uint32_t n, double resolutionScale, double widthFactor,
                                                  SWidthSegments& segments) const
{
    double resolution = 0.0;
    uint32_t smallest = 0;
    double a = 0.0;
    double b = 0.0;
    uint32_t count = 0;
    if (m_Parameter.GetOption1(resolution, smallest))
    {
        return IndexRangeToWidthSegments(t, first, last, resolution * resolutionScale, smallest,
                                         segments.boundaries, segments.widths);
    }
    if (m_Parameter.GetOption6(a, b, count))
    {
        return BuildWidthSegments(t, first, last, n, widthFactor, segments);
    }
    return 0;
}

SWidthSegments CSumPeakFinderCore::StoredWidthSegment(uint32_t first, uint32_t last) const
{
    uint32_t points = kDefaultWidthPoints;
    if (!m_Parameter.GetPeakWidthPoints(points) || points < 1)
    {
        points = kDefaultWidthPoints;
    }
    SWidthSegments segments;
    segments.boundaries = {first, last};
    segments.widths = {points};
    return segments;
}

// Clears the old result before any check, so a refused range leaves an empty result rather than
// the previous peaks.
uint32_t CSumPeakFinderCore::DetectPeaks(const std::vector<double>& y, const SSumSearchState& state)
{
    MarkResultReplaced();
    m_Result.Clear();
    m_PeakTops.clear();
    DerivePeakWidthPoints(state.transformator, state.n, 0.8);
    // The second test also refuses an empty y, since no index is below a size of 0.
    if (state.first > state.last || state.last >= y.size())
    {
        return kSumFinderNoData;
    }

    // Detection works with 0.8 of the peak width: the resolution over 0.8.
    SWidthSegments segments;
    uint32_t status =
        SegmentsFromSettings(state.transformator, state.first, state.last, state.n, 1.25, 0.8, segments);
    if (status != 1)
    {
        segments = StoredWidthSegment(state.first, state.last);
    }

    status = RunDetector(y, segments, state);
    // The baseline is evaluated at the peaks' masses, so it needs a successful detection that
    // filled the mass column; its own column is marked as held only once it has values.
    if (status == 1 && state.hasBaselineFunction && m_Result.HoldsColumn(SumColumn::Mass))
    {
        const std::vector<double>& masses = m_Result.ColumnValues(SumColumn::Mass);
        std::vector<double>& baseline = m_Result.ColumnValues(SumColumn::AuxIntensity);
        state.baselineFunction.GetValues(masses, baseline);
        m_Result.SetHoldsColumn(SumColumn::AuxIntensity, true);
    }
    return status;
}

TransformatorPtr CSumPeakFinderCore::ParameterTransformator() const
{
    TransformatorPtr t;
    m_Parameter.GetCalibrationTransformator(t);
    return t;
}

uint32_t CSumPeakFinderCore::PositionToMass(double position, double& mass) const
{
    const TransformatorPtr t = ParameterTransformator();
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    mass = t->DIndexToMass(position);
    return 1;
}

uint32_t CSumPeakFinderCore::MassToPosition(double mass, double& position) const
{
    const TransformatorPtr t = ParameterTransformator();
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    position = t->MassToDIndex(mass);
    return 1;
}

uint32_t CSumPeakFinderCore::FillMassColumn(CSumPeakFinderResult& result) const
{
    const TransformatorPtr t = ParameterTransformator();
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    // Masses are derived from the fractional indexes; without those, old masses are dropped and
    // the call still counts as a success.
    if (!result.HoldsColumn(SumColumn::DoubleIndex))
    {
        result.ColumnValues(SumColumn::Mass).clear();
        result.SetHoldsColumn(SumColumn::Mass, false);
        return 1;
    }
    // The column counts as absent while it is rewritten, so an exception during the conversion
    // cannot leave stale masses marked as held.
    result.SetHoldsColumn(SumColumn::Mass, false);
    t->DIndicesToMasses(result.ColumnValues(SumColumn::DoubleIndex), result.ColumnValues(SumColumn::Mass));
    result.SetHoldsColumn(SumColumn::Mass, true);
    return 1;
}

// Looks for the largest intensity from position - h up to, but not including, position + h. A
// position closer than h to the start is returned without a search, cut to the last point. y must
// not be empty, because n - 1 would wrap around.
int32_t CSumPeakFinderCore::TopNear(const std::vector<double>& y, uint32_t position, uint32_t h)
{
    const size_t n = y.size();
    size_t top = std::min<size_t>(position, n - 1);
    if (position >= h)
    {
        const size_t to = std::min<size_t>(static_cast<size_t>(position) + h, n - 1);
        for (size_t j = position - h; j < to; ++j)
        {
            // Strictly greater, so on a tie the starting position is kept, or else the leftmost of
            // the equal points.
            if (y[j] > y[top])
            {
                top = j;
            }
        }
    }
    return static_cast<int32_t>(std::min<size_t>(top, INT32_MAX));
}

} // namespace KORU::QOR
