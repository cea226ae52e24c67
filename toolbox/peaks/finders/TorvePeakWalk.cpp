// The search core of the folder-format finder: the walk from top to valley
// against the segment noise, the centroid of each top, the shape check and
// the recording of accepted peaks.
#include "toolbox/core/Distributions.h"
#include "toolbox/peaks/finders/IntensityCorrections.h"
#include "toolbox/peaks/finders/TorveFinderImp.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kDefaultHalfWindow = 500;
constexpr double kDefaultRecordThreshSN = 1.0;
constexpr double kLargestIntensity = 8.98846567431158e307; // 2^1023
// The list grows by this many records at a time.
constexpr uint32_t kGrowth = 1000;
// A top closer than this to one of the two peaks recorded before it is the
// same peak.
constexpr double kDuplicateDistance = 1.5;
// The shape check looks this far beyond the borders for the fall to 90 %,
// and this far around the centroid for a rise above 105 %.
constexpr int64_t kShapeFallReach = 15;
constexpr int64_t kShapeRiseReach = 5;

// trunc(v + 0.5) of a finite data position of at most 32 bits.
int64_t Rounded(double v)
{
    return static_cast<int64_t>(v + 0.5);
}

} // namespace

template <class Moves, class Ends>
std::optional<size_t> CTorveFinderImp::Walk(const SWalkRange& range, size_t start, Moves moves, Ends ends)
{
    if (range.count == 0 || start >= range.count - 1)
    {
        return std::nullopt;
    }
    const double* s = range.y->data() + range.from;
    size_t extreme = start;
    for (size_t p = start + 1; p < range.count; ++p)
    {
        // The noise of the point before the new one.
        const double limit = range.factor * Noise(range.from + p - 1);
        if (moves(s[p], s[extreme]))
        {
            extreme = p;
        }
        if (ends(s[extreme], s[p], limit, extreme))
        {
            return extreme;
        }
    }
    return std::nullopt;
}

std::optional<size_t> CTorveFinderImp::FindTop(const SWalkRange& range, size_t start)
{
    // Equal values move the maximum to the later point. After a valley, a
    // maximum on the first two points of the range is no top of its own.
    return Walk(
        range, start, [](double next, double top) { return next >= top; },
        [start](double top, double next, double limit, size_t at)
        { return top - next > limit && !(start != 0 && at <= 1); });
}

std::optional<size_t> CTorveFinderImp::FindValley(const SWalkRange& range, size_t start)
{
    // Equal values keep the earlier point.
    return Walk(
        range, start, [](double next, double valley) { return next < valley; },
        [](double valley, double next, double limit, size_t) { return next - valley > limit; });
}

std::optional<size_t> CTorveFinderImp::MinimumPosition(const SWalkRange& range, size_t start)
{
    if (range.y == nullptr || start >= range.count || range.from > range.y->size() ||
        range.count > range.y->size() - range.from)
    {
        return std::nullopt;
    }
    const double* s = range.y->data() + range.from;
    // min_element keeps the first of equal values.
    return static_cast<size_t>(std::min_element(s + start, s + range.count) - s);
}

void CTorveFinderImp::ParabolaVertex(double x1, double x2, double x3, double y1, double y2, double y3,
                                     double* position, double* height)
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    if (!CDistributions().ParabolaThroughPoints(x1, y1, x2, y2, x3, y3, a, b, c) || a == 0.0)
    {
        // Three points on a line, such as a flat top.
        *position = x2;
        *height = y2;
        return;
    }
    *position = -b / (2.0 * a);
    *height = c - b * b / (4.0 * a);
}

CTorveFinderImp::STop CTorveFinderImp::MeasureTop(const SWalkRange& range, size_t top, double base,
                                                  CCentralService& service) const
{
    const std::vector<double>& y = *range.y;
    const double* s = y.data() + range.from;
    STop result;
    result.centroid = static_cast<double>(top);
    result.height = s[top];
    result.leftBorder = result.rightBorder = result.leftEnd = result.rightEnd = result.centroid;
    if (!m_bAnalysisMode)
    {
        if (top == 0 || top + 1 == range.count)
        {
            return result;
        }
        // About the top itself, so that the height keeps its precision far
        // out on the axis.
        double offset = 0.0;
        ParabolaVertex(-1.0, 0.0, 1.0, s[top - 1], s[top], s[top + 1], &offset, &result.height);
        result.centroid += offset;
        return result;
    }
    uint32_t halfWindow = kDefaultHalfWindow;
    m_Parameter.GetOption8(halfWindow);
    const size_t windowStart = top > halfWindow ? top - halfWindow : 0;
    const size_t windowEnd = top + halfWindow + 1 > range.count ? range.count - 1 : top + halfWindow;
    double level = 0.0;
    m_Parameter.GetCentroidLevelPercent(level);
    bool flag3 = false;
    m_Parameter.GetFlag3(flag3);
    // The analysis runs on the whole spectrum with data indexes cut to the
    // end of the range, which is the slice's own analysis.
    const double from = static_cast<double>(range.from);
    auto at = [&](size_t slice) { return static_cast<int32_t>(range.from + slice); };
    int32_t analysed = at(top);
    double centroid = from + result.centroid;
    double height = result.height;
    double o1 = centroid;
    double o2 = centroid;
    double o3 = centroid;
    double o4 = centroid;
    const uint32_t status = service.AnalysePeak(
        y, static_cast<uint32_t>(range.from + range.count), at(windowStart), at(windowEnd), &analysed, level,
        &centroid, &height, &o1, &o2, &o3, &o4, base, true, false, 0.0, nullptr, flag3, false);
    if (status != 1)
    {
        return result;
    }
    result.centroid = centroid - from;
    result.height = height;
    result.leftBorder = o1 - from;
    result.rightBorder = o2 - from;
    result.leftEnd = o3 - from;
    result.rightEnd = o4 - from;
    return result;
}

bool CTorveFinderImp::CheckPeakShape(const SWalkRange& range, double centroid, double height, double left,
                                     double right) const
{
    const std::vector<double>& y = *range.y;
    const auto n = static_cast<int64_t>(y.size());
    const auto from = static_cast<double>(range.from);
    if (n == 0 || !std::isfinite(centroid) || !std::isfinite(height) || !std::isfinite(left) ||
        !std::isfinite(right))
    {
        return false;
    }
    const int64_t L = std::max<int64_t>(Rounded(left + from), 0);
    const int64_t R = std::min<int64_t>(Rounded(right + from), n);
    const int64_t C = std::clamp<int64_t>(Rounded(centroid + from), 0, n - 1);
    // The smallest or largest value over [first, last); the value at first
    // for an empty range.
    const auto extreme = [&y](int64_t first, int64_t last, bool smallest)
    {
        const auto begin = y.begin() + first;
        if (last <= first)
        {
            return *begin;
        }
        const auto end = y.begin() + last;
        return smallest ? *std::min_element(begin, end) : *std::max_element(begin, end);
    };
    const double leftMin = extreme(std::min(std::max<int64_t>(L - kShapeFallReach, 0), n - 1), C, true);
    const double rightMin = extreme(C, std::max<int64_t>(std::min(R + kShapeFallReach, n - 1), 0), true);
    const double leftMax = extreme(std::min(std::max<int64_t>(C - kShapeRiseReach, 0), n), C, false);
    const double rightMax = extreme(C, std::min(C + kShapeRiseReach, n - 1), false);
    return !(height - leftMin < 0.1 * height || height - rightMin < 0.1 * height || leftMax > 1.05 * height ||
             rightMax > 1.05 * height);
}

uint32_t CTorveFinderImp::AddPeak(const SWalkRange& range, uint32_t peakIndex, double centroid, double height,
                                  double leftEnd, double rightEnd, double leftBorder, double rightBorder,
                                  bool* added)
{
    const auto from = static_cast<double>(range.from);
    centroid += from;
    leftEnd += from;
    rightEnd += from;
    leftBorder += from;
    rightBorder += from;
    *added = false;
    // A NaN beside a top makes its parabola NaN: such a top has no place on
    // the axis and no comparable height.
    if (!std::isfinite(centroid) || !std::isfinite(height))
    {
        return 1;
    }
    *added = true;
    const int64_t top = Rounded(centroid);
    double noise = Noise(static_cast<size_t>(std::max<int64_t>(top, 0)));
    if (noise <= 0.0)
    {
        noise = 1.0;
    }
    const double signalToNoise = height / noise;
    double threshSN = kDefaultRecordThreshSN;
    m_Parameter.GetThreshSN(threshSN);
    double minimum = 0.0;
    m_Parameter.GetMinimumIntensity(minimum);
    double maximum = kLargestIntensity;
    m_Parameter.GetMaximumIntensity(maximum);
    if (signalToNoise < threshSN || height < minimum || height > maximum)
    {
        *added = false;
        return 1;
    }
    if (m_Result.GetNumPeaks() <= peakIndex)
    {
        m_Result.Resize(peakIndex + kGrowth);
        if (m_Result.GetNumPeaks() != peakIndex + kGrowth)
        {
            return kTorveListNotGrown;
        }
    }
    std::vector<tagPeakFinderResult>& records = m_Result.GetPeaks();
    if ((peakIndex > 0 && std::fabs(centroid - records[peakIndex - 1].m_dIndex) < kDuplicateDistance) ||
        (peakIndex > 1 && std::fabs(centroid - records[peakIndex - 2].m_dIndex) < kDuplicateDistance))
    {
        *added = false;
        return 1;
    }
    tagPeakFinderResult& record = records[peakIndex];
    record.SetPeakPosition(static_cast<uint32_t>(std::max<int64_t>(top, 0)));

    uint32_t status = 1;
    TransformatorPtr transformator = range.transformator;
    tagIntensityCorrection correction;
    if (m_Parameter.GetOption10(correction))
    {
        status = transformator ? CorrectPositionByIntensity(correction, transformator, height, centroid)
                               : kTorveCorrectionWithoutCalibration;
    }
    record.SetDoubleIndex(centroid);
    record.SetAbsoluteIntensity(height);
    if (transformator)
    {
        const double mass = transformator->DIndexToMass(centroid);
        record.SetMass(mass);
        record.SetFwhm(transformator->IndexWidthToMassWidth(mass, rightEnd - leftEnd));
    }
    else
    {
        record.SetFwhm(rightEnd - leftEnd);
    }
    record.SetLeftIndex(leftBorder);
    record.SetRightIndex(rightBorder);
    record.SetSignalToNoise(signalToNoise);
    if (m_HasBaseline)
    {
        // The baseline removed at the top: the intensity before the
        // correction minus the one after it.
        record.m_bHasAuxIntensity = true;
        const auto index = static_cast<size_t>(record.m_nIndex);
        if (index < m_Uncorrected.size() && index < range.y->size())
        {
            record.m_dAuxIntensity = m_Uncorrected[index] - (*range.y)[index];
        }
    }
    return status;
}

uint32_t CTorveFinderImp::WalkPeaks(const SWalkRange& range, uint32_t* status, bool* foundTop)
{
    uint32_t peaks = 0;
    *foundTop = false;
    std::optional<size_t> top = FindTop(range, 0);
    if (!top)
    {
        return 0;
    }
    *foundTop = true;
    const double* s = range.y->data() + range.from;
    const double base = *std::min_element(s, s + range.count);
    CCentralService service;
    bool shapeCheck = false;
    m_Parameter.GetOption9(shapeCheck);

    STop measured = MeasureTop(range, *top, base, service);
    // The first top's left pair is the first smallest point before it.
    const auto leftMinimum = static_cast<double>(*top == 0 ? 0 : std::min_element(s, s + *top) - s);
    double leftEnd = leftMinimum;
    double leftBorder = leftMinimum;
    double rightEnd = m_bAnalysisMode ? measured.rightEnd : 0.0;
    double rightBorder = m_bAnalysisMode ? measured.rightBorder : 0.0;
    bool lastTopHasValley = true;

    std::optional<size_t> valley = FindValley(range, *top);
    if (!valley)
    {
        lastTopHasValley = false;
    }
    while (valley)
    {
        rightEnd = rightBorder = static_cast<double>(*valley);
        *status = 1;
        bool added = false;
        if (!(shapeCheck &&
              !CheckPeakShape(range, measured.centroid, measured.height, leftBorder, rightBorder)))
        {
            *status = AddPeak(range, peaks, measured.centroid, measured.height, leftEnd, rightEnd, leftBorder,
                              rightBorder, &added);
            if (added)
            {
                ++peaks;
            }
        }
        leftEnd = rightEnd;
        leftBorder = rightBorder;
        if (*status != 1)
        {
            return peaks;
        }
        top = FindTop(range, *valley);
        if (!top)
        {
            break;
        }
        measured = MeasureTop(range, *top, base, service);
        if (m_bAnalysisMode)
        {
            leftEnd = measured.leftEnd;
            rightEnd = measured.rightEnd;
            leftBorder = measured.leftBorder;
            rightBorder = measured.rightBorder;
        }
        valley = FindValley(range, *top);
        if (!valley)
        {
            lastTopHasValley = false;
        }
    }
    if (!lastTopHasValley)
    {
        // No valley follows the last top: its right side reaches the end of
        // the range (in analysis mode the analysis' crossings stand).
        if (!m_bAnalysisMode)
        {
            rightEnd = rightBorder = static_cast<double>(range.count - 1);
        }
        rightEnd = std::max(rightEnd, leftEnd);
        rightBorder = std::max(rightBorder, leftBorder);
    }
    *status = 1;
    bool added = false;
    *status = AddPeak(range, peaks, measured.centroid, measured.height, leftEnd, rightEnd, leftBorder,
                      rightBorder, &added);
    if (added)
    {
        ++peaks;
    }
    return peaks;
}

} // namespace KORU::QOR
