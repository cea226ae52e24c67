// The evaluation of the sum peak finders' detected peaks: borders, areas and
// widths through the area-and-width calculator or the central service's
// peak analysis, then the border-baseline correction, the Gaussian height
// limit with the signal-to-noise filter, the correction factors, the peak
// limit and the border intensities.
#include "toolbox/calibration/WidthSegments.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

constexpr double kMissing = CSumPeakFinderResult::kMissing;
// 2 sqrt(ln 2 / pi): the height of a Gaussian of unit area and unit full
// width at half maximum.
constexpr double kGaussHeightPerArea = 0.9394372786996513;
constexpr uint32_t kAscendingMassKey = 1;

// What the peak analysis hands back.
struct SAnalysis
{
    int32_t top = 0;
    double centroid = 0.0;
    double height = 0.0;
    // Where the peak crosses the analysis level, left and right (its
    // borders), and half its height (its width).
    double levelLeft = 0.0;
    double levelRight = 0.0;
    // Fractional data indices; halfRight - halfLeft is the width in points, 3.5 for 10.25 and
    // 13.75.
    double halfLeft = 0.0;
    double halfRight = 0.0;
};

// A fractional border as a data index: + 0.5, truncated, inside int32.
int32_t BorderIndex(double border)
{
    // 12.4 gives 12 and 12.5 gives 13. A missing border of -1.0 gives -0.5, which truncates to 0,
    // so the result no longer shows that the border was missing.
    const double v = std::trunc(border + 0.5);
    // The negated test also catches a NaN; casting a value outside the int32 range would be
    // undefined.
    if (!(v > static_cast<double>(INT32_MIN)))
    {
        return INT32_MIN;
    }
    return v >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
}

// A successful analysis whose centroid lies inside the data.
bool CentroidInside(uint32_t status, const SAnalysis& a, uint32_t n)
{
    // The sample after the centroid must exist too: with n = 100 a centroid of 98.9 passes and
    // 99.0 fails.
    return status == 1 && a.centroid >= 0.0 && std::trunc(a.centroid) + 1.0 < static_cast<double>(n);
}

} // namespace

// One evaluation is chosen: the calibrated ones come first and need a transformator, then the
// centroid level, then the plain area and width. If none applies the status stays 1 and the
// corrections still run. flagA asks for areas and borders, flagB for widths.
uint32_t CSumPeakFinderCore::EvaluatePeaks(const std::vector<double>& y, const SSumSearchState& state,
                                           bool flagA, bool flagB)
{
    const TransformatorPtr& t = state.transformator;
    bool calibrated = false;
    m_Parameter.GetFlag1(calibrated);
    double level = 0.0;
    const bool atLevel = m_Parameter.GetCentroidLevelPercent(level) && level != 0.0;
    uint32_t status = 1;
    if (calibrated && t)
    {
        const double noise = EvaluationNoise(state);
        bool compact = false;
        m_Parameter.GetFlag2(compact);
        status = compact ? EvaluateCalibratedFlag2(m_Result, t, y, noise, flagA, flagB)
                         : EvaluateCalibrated(m_Result, t, y, noise, flagA, flagB);
    }
    else if (atLevel)
    {
        status = EvaluateAtCentroidLevel(m_Result, t, y, flagA, flagB);
    }
    else if (flagA || flagB)
    {
        status = EvaluateAreaWidth(m_Result, y, t, flagA, flagB);
    }
    if (status != 1)
    {
        return status;
    }

    // The order matters: the height limit compares intensities already freed of their baseline,
    // and uses the areas before the factors scale them.
    CorrectBorderBaseline(y, t);
    bool postThreshold = false;
    // The height limit divides areas by widths, so it runs when both were asked for.
    if (m_Parameter.GetOption5(postThreshold) && postThreshold && flagA && flagB)
    {
        LimitToGaussianHeight();
    }
    if (m_Result.HoldsColumn(SumColumn::Area) && m_Result.HoldsColumn(SumColumn::ExtraIntensity))
    {
        std::vector<double>& area = m_Result.ColumnValues(SumColumn::Area);
        const std::vector<double>& factors = m_Result.ColumnValues(SumColumn::ExtraIntensity);
        for (size_t i = 0; i < area.size() && i < factors.size(); ++i)
        {
            if (area[i] != kMissing)
            {
                area[i] *= factors[i];
            }
        }
    }
    uint32_t key = 0;
    uint32_t most = 0;
    if (m_Parameter.GetOption9(key) && m_Parameter.GetMaxNumberOfPeaks(most))
    {
        m_Result.KeepFirstByKey(key, most);
    }
    // Comes last so that the border intensities belong to the rows that are left.
    m_Result.SetBorderIntensities(&y);
    return 1;
}

// Draws a straight line between the samples at the two borders, reads it at the peak's mass and
// takes that baseline off the intensity. Modes other than 1 and 2, or no transformator, leave the
// result unchanged.
void CSumPeakFinderCore::CorrectBorderBaseline(const std::vector<double>& y, const TransformatorPtr& t)
{
    uint32_t mode = 0;
    if (!t || !m_Parameter.GetOption4(mode) || (mode != 1 && mode != 2))
    {
        return;
    }
    // Nothing is changed unless these five columns hold values, since the correction reads or
    // writes them together.
    for (const SumColumn column : {SumColumn::AbsIntensity, SumColumn::SignalToNoise, SumColumn::LeftIndex,
                                   SumColumn::RightIndex, SumColumn::Mass})
    {
        if (!m_Result.HoldsColumn(column))
        {
            return;
        }
    }
    const std::vector<double>& leftIndex = m_Result.ColumnValues(SumColumn::LeftIndex);
    const std::vector<double>& rightIndex = m_Result.ColumnValues(SumColumn::RightIndex);
    const std::vector<double>& mass = m_Result.ColumnValues(SumColumn::Mass);
    std::vector<double>& intensity = m_Result.ColumnValues(SumColumn::AbsIntensity);
    std::vector<double>& sn = m_Result.ColumnValues(SumColumn::SignalToNoise);
    std::vector<double>& baseline = m_Result.ColumnValues(SumColumn::AuxIntensity);
    const bool withBaseline = m_Result.HoldsColumn(SumColumn::AuxIntensity);
    std::vector<double> L;
    std::vector<double> R;
    t->DIndicesToMasses(leftIndex, L);
    t->DIndicesToMasses(rightIndex, R);
    const size_t rows = std::min({intensity.size(), sn.size(), L.size(), R.size(), mass.size()});
    const auto n = static_cast<int64_t>(y.size());
    for (size_t i = 0; i < rows; ++i)
    {
        // A row without borders has no baseline between them.
        if (leftIndex[i] == kMissing || rightIndex[i] == kMissing)
        {
            continue;
        }
        double b = 0.0;
        // Borders at the same mass would divide by zero, so the baseline is 0.0 and the row keeps
        // its intensity.
        if (R[i] != L[i])
        {
            const int64_t l = BorderIndex(leftIndex[i]);
            const int64_t r = BorderIndex(rightIndex[i]);
            if (l < 0 || r < 0 || l >= n || r >= n)
            {
                continue;
            }
            const double yL = y[static_cast<size_t>(l)];
            const double yR = y[static_cast<size_t>(r)];
            // Borders at mass 100 and 102 with samples 10 and 30 give 10 + 1.5 * 20 / 2 = 25 at
            // mass 101.5; an intensity of 100 becomes 75 and a ratio of 8 becomes 6.
            b = yL + (mass[i] - L[i]) * (yR - yL) / (R[i] - L[i]);
        }
        const double corrected = intensity[i] - b;
        // The ratio changes by the same factor as the intensity, which leaves the implied noise
        // unchanged. It must be scaled before the intensity is overwritten, and an intensity of
        // 0.0 cannot be divided by.
        if (intensity[i] != 0.0 && sn[i] != kMissing)
        {
            sn[i] *= corrected / intensity[i];
        }
        intensity[i] = corrected;
        if (withBaseline && i < baseline.size())
        {
            // Added up, not replaced, because the height limit adds its own share later.
            baseline[i] += b;
        }
    }
}

// First lowers intensities above the height of a Gaussian with the same area and width, then
// removes the rows whose ratio is below the threshold. The removal needs the ratio column alone,
// so it runs even if the first part was skipped for another column that holds no values.
void CSumPeakFinderCore::LimitToGaussianHeight()
{
    std::vector<double>& area = m_Result.ColumnValues(SumColumn::Area);
    std::vector<double>& intensity = m_Result.ColumnValues(SumColumn::AbsIntensity);
    std::vector<double>& sn = m_Result.ColumnValues(SumColumn::SignalToNoise);
    std::vector<double>& fwhm = m_Result.ColumnValues(SumColumn::Fwhm);
    std::vector<double>& baseline = m_Result.ColumnValues(SumColumn::AuxIntensity);
    const bool withBaseline = m_Result.HoldsColumn(SumColumn::AuxIntensity);
    if (m_Result.HoldsColumn(SumColumn::Area) && m_Result.HoldsColumn(SumColumn::AbsIntensity) &&
        m_Result.HoldsColumn(SumColumn::SignalToNoise) && m_Result.HoldsColumn(SumColumn::Fwhm))
    {
        const size_t rows = std::min({area.size(), intensity.size(), sn.size(), fwhm.size()});
        for (size_t i = 0; i < rows; ++i)
        {
            // Only a peak whose area and width were determined has a
            // Gaussian height.
            if (area[i] == kMissing || fwhm[i] == kMissing || !(fwhm[i] > 0.0))
            {
                continue;
            }
            // Area 2 and width 0.5 give 3.758: an intensity of 5 drops to that, a ratio of 10 to
            // about 7.5, and 1.242 goes to the baseline.
            const double h = area[i] * kGaussHeightPerArea / fwhm[i];
            if (intensity[i] > h)
            {
                if (sn[i] != kMissing)
                {
                    sn[i] *= h / intensity[i];
                }
                if (withBaseline && i < baseline.size())
                {
                    baseline[i] += intensity[i] - h;
                }
                intensity[i] = h;
            }
        }
    }

    double threshold = 1.0;
    if (m_Parameter.GetThreshSN(threshold) && threshold < 0.0)
    {
        threshold = 0.0;
    }
    if (!m_Result.HoldsColumn(SumColumn::SignalToNoise))
    {
        return;
    }
    // A row without a ratio (no noise source) is not measured against it.
    std::vector<uint32_t> weak;
    const uint32_t rows = m_Result.GetNumPeaks();
    for (uint32_t i = 0; i < rows && i < sn.size(); ++i)
    {
        if (sn[i] != kMissing && sn[i] < threshold)
        {
            weak.push_back(i);
        }
    }
    // Removed in one go after the scan, so the collected row numbers stay valid while the loop
    // runs.
    m_Result.RemovePeaks(weak);
}

// Tries three sources in turn: the segments of the settings, one segment made from the peak width,
// and the stored width. t must not be null and n must be at least 1, as n - 1 would wrap around
// for 0.
SWidthSegments CSumPeakFinderCore::EvaluationSegments(const TransformatorPtr& t, uint32_t n) const
{
    SWidthSegments segments;
    uint32_t made = SegmentsFromSettings(t, 0, n - 1, n, 2.0, 0.5, segments);
    // 0 leads to the fixed-width segment and 1 means segments were made; other values go straight
    // to the stored width.
    if (made == 0)
    {
        double width = 0.0;
        if (!m_Parameter.GetPeakWidth(width))
        {
            uint32_t points = 2;
            m_Parameter.GetPeakWidthPoints(points);
            const double middle = (t->IndexToMass(0) + t->IndexToMass(static_cast<int32_t>(n - 1))) / 2.0;
            width = t->IndexWidthToMassWidth(middle, static_cast<double>(points));
        }
        made = IndexRangeToFixedWidthSegment(t, 0, n - 1, width / 2.0, segments.boundaries, segments.widths);
    }
    if (made != 1 || segments.boundaries.size() < 2)
    {
        // Segments that could not be made (a range without mass span, a
        // single point, no segments) become the one segment of the stored
        // width.
        segments = StoredWidthSegment(0, n - 1);
    }
    return segments;
}

// Hands the peaks to the calculator as a list ordered by mass and writes its findings back to the
// rows they came from. Having no rows counts as success, and a calculator failure returns before
// its findings reach the columns.
uint32_t CSumPeakFinderCore::EvaluateAreaWidth(CSumPeakFinderResult& result, const std::vector<double>& y,
                                               const TransformatorPtr& t, bool flagA, bool flagB)
{
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    const uint32_t rows = result.GetNumPeaks();
    if (rows == 0)
    {
        return 1;
    }

    // The calculator works on a peak list in ascending mass order; `order`
    // maps its records back to the rows (the identity on a rising axis).
    std::vector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    const std::vector<double>& mass = result.ColumnValues(SumColumn::Mass);
    if (mass.size() >= rows)
    {
        const auto byMass = [&mass](uint32_t a, uint32_t b) { return mass[a] < mass[b]; };
        if (!std::is_sorted(order.begin(), order.end(), byMass))
        {
            // Masses 300, 100, 200 give the order 1, 2, 0, so record 0 is later stored in row 1.
            // Equal masses keep their row order.
            std::stable_sort(order.begin(), order.end(), byMass);
        }
    }
    // In the sum-intensity mode the calculator sees the peak tops, not the
    // window sums that stand in the intensity column.
    std::vector<double>& intensity = result.ColumnValues(SumColumn::AbsIntensity);
    const bool exchange = !m_PeakTops.empty() && m_PeakTops.size() == intensity.size();
    if (exchange)
    {
        // Swapping avoids a copy; the second swap must follow before the intensity column is used
        // again, or the tops would stay in it.
        intensity.swap(m_PeakTops);
    }
    CPeakFinderResult all;
    CopyRowsToPeakList(result, 0, rows - 1, all);
    if (exchange)
    {
        intensity.swap(m_PeakTops);
    }
    CPeakFinderResult list;
    list.GetPeaks().reserve(rows);
    for (const uint32_t row : order)
    {
        list.GetPeaks().push_back(all.GetPeaks()[row]);
    }
    list.SetSorted(true);
    list.SetSortKey(kAscendingMassKey);

    bool calibrated = false;
    m_Parameter.GetFlag1(calibrated);
    uint32_t areaVersion = 0;
    if (!calibrated)
    {
        m_Parameter.GetOption3(areaVersion);
    }
    else
    {
        areaVersion = 0;
    }
    uint32_t baselineMode = 0;
    m_Parameter.GetOption4(baselineMode);
    uint32_t widthVersion = 1;
    m_Parameter.GetAreaWidthVersion(widthVersion);
    // The calculator of the last evaluation is kept when its version is the
    // one asked for: every evaluation sets all it reads, and its arrays
    // (the derivative of the whole spectrum) are reused instead of being
    // allocated and faulted in anew.
    if (!m_pAreaWidth || m_pAreaWidth->GetVersion() != widthVersion)
    {
        m_pAreaWidth = std::make_unique<CAreaWidth>(widthVersion);
    }

    const SWidthSegments segments = EvaluationSegments(t, static_cast<uint32_t>(y.size()));
    uint32_t status = 1;
    m_pAreaWidth->Compute(t, y, &list, &status, segments.boundaries, segments.widths, flagA, flagB,
                          baselineMode, areaVersion);
    if (status != 1)
    {
        return status;
    }

    if (flagA)
    {
        result.SetHoldsColumn(SumColumn::Area, true);
        result.SetHoldsColumn(SumColumn::LeftIndex, true);
        result.SetHoldsColumn(SumColumn::RightIndex, true);
    }
    if (flagB)
    {
        result.SetHoldsColumn(SumColumn::Fwhm, true);
    }
    for (const SumColumn column :
         {SumColumn::Area, SumColumn::Fwhm, SumColumn::LeftIndex, SumColumn::RightIndex})
    {
        // Rows beyond the old length start as kMissing; values already in a column stay.
        result.ColumnValues(column).resize(rows, kMissing);
    }
    const std::vector<tagPeakFinderResult>& records = list.GetPeaks();
    for (size_t k = 0; k < records.size() && k < order.size(); ++k)
    {
        StoreAreaWidth(records[k], order[k], result);
    }
    return 1;
}

// A value the calculator did not determine leaves the row's old value in place, such as the window
// sum that the sliding detector put into the area column.
void CSumPeakFinderCore::StoreAreaWidth(const tagPeakFinderResult& record, size_t row,
                                        CSumPeakFinderResult& result)
{
    if (record.m_bHasArea)
    {
        result.ColumnValues(SumColumn::Area)[row] = record.m_dArea;
    }
    if (record.m_bHasFwhm)
    {
        result.ColumnValues(SumColumn::Fwhm)[row] = record.m_dFwhm;
    }
    if (record.m_bHasLeftIndex)
    {
        result.ColumnValues(SumColumn::LeftIndex)[row] = record.m_dLeftIndex;
    }
    if (record.m_bHasRightIndex)
    {
        result.ColumnValues(SumColumn::RightIndex)[row] = record.m_dRightIndex;
    }
}

CSumPeakFinderCore::SCentroidSettings CSumPeakFinderCore::CentroidSettings(const std::vector<double>& y,
                                                                           bool flagB) const
{
    SCentroidSettings settings;
    m_Parameter.GetCentroidLevelPercent(settings.level);
    uint32_t points = 2;
    m_Parameter.GetPeakWidthPoints(points);
    // Half the width in points, at least 1: 5 points give 2 and 1 point gives 1.
    settings.halfWindow = std::max<uint32_t>(points / 2, 1);
    settings.n = static_cast<uint32_t>(y.size());
    settings.keepWidth = flagB && KeepsCalculatedWidth();
    return settings;
}

// Writes one analysed peak over a row that must already exist in the columns. y must not be empty,
// because the last index is its size less one. The borders are stored as given; for the area they
// are rounded and clamped to the data.
void CSumPeakFinderCore::StoreAnalysedPeak(CSumPeakFinderResult& result, size_t row, double centroid,
                                           double height, double left, double right, double widthPoints,
                                           const TransformatorPtr& t, const std::vector<double>& y,
                                           bool flagA, bool flagB, bool keepWidth)
{
    const auto last = static_cast<int32_t>(std::min<size_t>(y.size() - 1, INT32_MAX));
    const double mass = t->DIndexToMass(centroid);
    result.ColumnValues(SumColumn::Mass)[row] = mass;
    result.ColumnValues(SumColumn::AbsIntensity)[row] = height;
    result.ColumnValues(SumColumn::LeftIndex)[row] = left;
    result.ColumnValues(SumColumn::RightIndex)[row] = right;
    const int32_t l = std::clamp(BorderIndex(left), 0, last);
    const int32_t r = std::clamp(BorderIndex(right), 0, last);
    // Without flagA, an area that was calculated for the borders' sake is wiped to kMissing.
    result.ColumnValues(SumColumn::Area)[row] =
        flagA ? PeakArea(y, t, static_cast<uint32_t>(l), static_cast<uint32_t>(r)) : kMissing;
    // keepWidth leaves the calculator's width in the row; otherwise the width in points is
    // converted at the peak's own mass.
    if (!keepWidth)
    {
        result.ColumnValues(SumColumn::Fwhm)[row] =
            flagB ? t->IndexWidthToMassWidth(mass, widthPoints) : kMissing;
    }
}

namespace
{

// The central service's analysis of the peak around a.top between left and
// right at the level; a.top moves to the local maximum.
uint32_t Analyse(CCentralService& service, const std::vector<double>& y, int32_t left, int32_t right,
                 double level, double noise, const std::vector<uint32_t>* tops, bool flag3, SAnalysis& a)
{
    return service.AnalysePeak(y, left, right, &a.top, level, &a.centroid, &a.height, &a.levelLeft,
                               &a.levelRight, &a.halfLeft, &a.halfRight, 0.0, true, false, noise, tops, flag3,
                               false);
}

// Whether the columns that the centroid evaluations write reach every row.
bool ColumnsReach(CSumPeakFinderResult& result, uint32_t rows)
{
    for (const SumColumn column : {SumColumn::Mass, SumColumn::AbsIntensity, SumColumn::LeftIndex,
                                   SumColumn::RightIndex, SumColumn::Area})
    {
        if (result.ColumnValues(column).size() < rows)
        {
            return false;
        }
    }
    // Widths may be missing, so this column is extended with kMissing where a short one above ends
    // the check.
    std::vector<double>& fwhm = result.ColumnValues(SumColumn::Fwhm);
    fwhm.resize(std::max<size_t>(fwhm.size(), rows), kMissing);
    return true;
}

uint32_t RowsOf(const CSumPeakFinderResult& result)
{
    return std::min<uint32_t>(result.GetNumPeaks(), static_cast<uint32_t>(result.IndexValues().size()));
}

} // namespace

uint32_t CSumPeakFinderCore::EvaluateAtCentroidLevel(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                                     const std::vector<double>& y, bool flagA, bool flagB)
{
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    // Areas are requested whatever flagA says, because the borders that come with them limit the
    // analysis. The status is kept for the return value and does not stop the analysis.
    const uint32_t status = EvaluateAreaWidth(result, y, t, true, flagB);
    const SCentroidSettings settings = CentroidSettings(y, flagB);
    const uint32_t rows = RowsOf(result);
    if (!ColumnsReach(result, rows))
    {
        return status;
    }
    CCentralService service;
    for (uint32_t i = 0; i < rows; ++i)
    {
        SAnalysis a;
        a.top = TopNear(y, result.IndexValues()[i], settings.halfWindow);
        const int32_t l = BorderIndex(result.ColumnValues(SumColumn::LeftIndex)[i]);
        const int32_t r = BorderIndex(result.ColumnValues(SumColumn::RightIndex)[i]);
        // No noise and no list of tops are passed. A row whose analysis fails keeps the values it
        // had.
        if (CentroidInside(Analyse(service, y, l, r, settings.level, 0.0, nullptr, false, a), a, settings.n))
        {
            StoreAnalysedPeak(result, i, a.centroid, a.height, l, r, a.halfRight - a.halfLeft, t, y, flagA,
                              flagB, false);
        }
    }
    return status;
}

// Gathers neighbouring rows into a group, analyses the group as one peak and stores the outcome in
// its first row. Rows of later groups are not written until their turn comes, so the mass and
// intensity references still read their earlier values.
uint32_t CSumPeakFinderCore::EvaluateCalibrated(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                                const std::vector<double>& y, double noise, bool flagA,
                                                bool flagB)
{
    const uint32_t status = EvaluateAreaWidth(result, y, t, true, flagB);
    if (status != 1)
    {
        return status;
    }
    const SCentroidSettings settings = CentroidSettings(y, flagB);
    const uint32_t rows = RowsOf(result);
    if (!ColumnsReach(result, rows))
    {
        return 1;
    }
    const std::vector<uint32_t>& position = result.IndexValues();
    const std::vector<double>& mass = result.ColumnValues(SumColumn::Mass);
    const std::vector<double>& intensity = result.ColumnValues(SumColumn::AbsIntensity);

    CCentralService service;
    // The rows merged into an earlier one, removed together at the end.
    std::vector<uint32_t> merged;
    std::vector<uint32_t> group;
    uint32_t i = 0;
    while (i < rows)
    {
        SAnalysis a;
        a.top = TopNear(y, position[i], settings.halfWindow);
        group.assign(1, static_cast<uint32_t>(a.top));
        double highest = intensity[i];
        uint32_t j = i;
        // A row joins if it lies less than 1.5 in mass from the row before it, unless its
        // intensity is within the level percentage of the group's highest and not below the row
        // before. At level 50, 100 is joined by 20, which still falls; a following 30 rises again
        // below 50 and starts a new group.
        while (j + 1 < rows && std::fabs(mass[j + 1] - mass[j]) < 1.5 &&
               !(intensity[j + 1] <= highest * settings.level / 100.0 && intensity[j] <= intensity[j + 1]))
        {
            group.push_back(position[j + 1]);
            if (intensity[j + 1] > highest)
            {
                highest = intensity[j + 1];
                // The analysis starts from the highest member, whose stored position is used
                // without a search for the local top.
                a.top = static_cast<int32_t>(std::min<uint32_t>(position[j + 1], INT32_MAX));
            }
            ++j;
        }
        const int32_t l = BorderIndex(result.ColumnValues(SumColumn::LeftIndex)[i]);
        const int32_t r = BorderIndex(result.ColumnValues(SumColumn::RightIndex)[j]);
        if (CentroidInside(Analyse(service, y, l, r, settings.level, noise, &group, false, a), a, settings.n))
        {
            StoreAnalysedPeak(result, i, a.centroid, a.height, l, r, a.halfRight - a.halfLeft, t, y, flagA,
                              flagB, settings.keepWidth);
            for (uint32_t k = i + 1; k <= j; ++k)
            {
                // Rows are merged after a successful analysis; otherwise the whole group stays as
                // separate rows.
                merged.push_back(k);
            }
        }
        i = j + 1;
    }
    // Removing rows inside the loop would shift the row numbers still in use.
    result.RemovePeaks(merged);
    return 1;
}

// Compacts the result in place: r reads and w writes, and since w never passes r, no unread row is
// overwritten. Unlike in the other two centroid evaluations, a row whose analysis fails is
// dropped.
uint32_t CSumPeakFinderCore::EvaluateCalibratedFlag2(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                                     const std::vector<double>& y, double noise, bool flagA,
                                                     bool flagB)
{
    const uint32_t status = EvaluateAreaWidth(result, y, t, true, flagB);
    if (status != 1)
    {
        return status;
    }
    const SCentroidSettings settings = CentroidSettings(y, flagB);
    bool flag3 = false;
    m_Parameter.GetFlag3(flag3);
    const uint32_t rows = RowsOf(result);
    if (!ColumnsReach(result, rows))
    {
        return 1;
    }

    CCentralService service;
    std::vector<uint32_t> tops(1);
    uint32_t w = 0;
    for (uint32_t r = 0; r < rows; ++r)
    {
        SAnalysis a;
        a.top = TopNear(y, result.IndexValues()[r], settings.halfWindow);
        // A top left of the last kept row's right border counts as part of that peak: with the
        // border at 120, a top at 118 is skipped and one at 120 is not. The test relies on rows in
        // rising index order.
        if (w > 0 && result.ColumnValues(SumColumn::RightIndex)[w - 1] > a.top)
        {
            continue;
        }
        tops[0] = static_cast<uint32_t>(a.top);
        // The whole spectrum; the analysis clamps the right end n to n - 1.
        if (!CentroidInside(Analyse(service, y, 0, static_cast<int32_t>(settings.n), settings.level, noise,
                                    &tops, flag3, a),
                            a, settings.n))
        {
            continue;
        }
        // Row r moves to row w with all its columns (its calculated width
        // too, which stays with keepWidth).
        result.CopyPeak(r, w);
        // A border the calculator did not determine gives way to the
        // analysed one; of two, the wider holds.
        const double left = result.ColumnValues(SumColumn::LeftIndex)[w];
        // Both borders are read from row w, so the copy has to come first.
        const double right = result.ColumnValues(SumColumn::RightIndex)[w];
        // Calculated borders 10.0 and 20.0 and analysed ones 9.5 and 19.0 give 9.5 and 20.0. They
        // are stored unrounded, unlike in the other two centroid evaluations.
        StoreAnalysedPeak(result, w, a.centroid, a.height,
                          left == kMissing ? a.levelLeft : std::min(left, a.levelLeft),
                          right == kMissing ? a.levelRight : std::max(right, a.levelRight),
                          a.halfRight - a.halfLeft, t, y, flagA, flagB, settings.keepWidth);
        ++w;
    }
    result.Resize(w);
    return 1;
}

// The area over the indices becomes a mass area through the mass width of one point midway between
// the borders: an index area of 200 with 0.01 per point gives 2. A point width of 0.0 leaves the
// index area as it is, and without a transformator the result is 0.0.
double CSumPeakFinderCore::PeakArea(const std::vector<double>& y, const TransformatorPtr& t, uint32_t left,
                                    uint32_t right)
{
    if (!t)
    {
        return 0.0;
    }
    double a = 0.0;
    uint32_t status = 1;
    m_Area.IndexArea(&a, y, left, right, 0, &status);
    const double middle = t->DIndexToMass((static_cast<double>(left) + static_cast<double>(right)) / 2.0);
    const double d = t->IndexWidthToMassWidth(middle, 1.0);
    return d != 0.0 ? a * d : a;
}

} // namespace KORU::QOR
