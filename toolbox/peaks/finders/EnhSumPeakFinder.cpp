/*
 * Finds peaks by taking a noise estimate from a parameter function or a baseline filter, narrowing
 * the index range, scanning that range in one piece or in overlapping segments, and then measuring
 * areas and widths. Find checks its input and hands it to Search, which runs these steps in a
 * fixed order and passes a fresh SEnhSumSearchState from one to the next. The rows gather in
 * m_Result, a set of parallel columns in which one row number means the same peak throughout.
 * Steps that drop or reorder rows must therefore treat the columns alike. GetResult and
 * FindPeakAtMass copy rows from there into the caller's object.
 */
#include "toolbox/peaks/finders/EnhSumPeakFinder.h"

#include "toolbox/calibration/WidthSegments.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/peaks/finders/NearestPeak.h"
#include "toolbox/peaks/finders/SumPeakFinderCore.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kNoiseSamples = 20;
constexpr double kMissing = CSumPeakFinderResult::kMissing;
constexpr double kPeakWindow = 0.15;
// Ascending mass.
constexpr uint32_t kMassKey = 1;

// The baseline filter that a baseline parameter type selects; 0 for the
// types this finder does not filter (among them 7, 8 and 50).
uint32_t BaselineFilterType(uint32_t parameterType)
{
    // A 0 from here makes EstimateNoise skip the filter: the intensities stay as passed in, and no
    // level or baseline is set.
    switch (parameterType)
    {
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 18;
    case 5:
        return 6;
    case 6:
        return 21;
    case 9:
        return 8;
    default:
        return 0;
    }
}

// The signal-to-noise threshold: the parameter's when above 0, else 1.
double Threshold(const CBaseFinderParameter& p)
{
    double s = 0.0;
    // A NaN fails the comparison as well, so it also falls back to 1.
    return p.GetThreshSN(s) && s > 0.0 ? s : 1.0;
}

// The columns that ApplyRelativeThreshold compacts together. A filled column missing from this
// list would keep its dropped rows and fall out of step with the others.
constexpr SumColumn kAllColumns[] = {
    SumColumn::DoubleIndex,   SumColumn::Mass,     SumColumn::AbsIntensity, SumColumn::ExtraIntensity,
    SumColumn::Fwhm,          SumColumn::Area,     SumColumn::LeftIndex,    SumColumn::RightIndex,
    SumColumn::SignalToNoise, SumColumn::Goodness, SumColumn::AuxIntensity, SumColumn::LeftY,
    SumColumn::RightY,
};

} // namespace

CEnhSumPeakFinderImp::CEnhSumPeakFinderImp(const CEnhSumPeakFinderParameter& parameter)
{
    m_Parameter.Assign(parameter);
}

CEnhSumPeakFinderImp::CEnhSumPeakFinderImp(const CEnhSumPeakFinderImp& other) : CFinderBaseImp(other)
{
    *this = other;
}

CEnhSumPeakFinderImp& CEnhSumPeakFinderImp::operator=(const CEnhSumPeakFinderImp& other)
{
    if (this != &other)
    {
        m_PeakShapeSettings = other.m_PeakShapeSettings;
        m_Parameter = other.m_Parameter;
        m_Result = other.m_Result;
        m_bSearched = other.m_bSearched;
        // The next search builds its filter anew from the parameter set just assigned. The stored
        // intensities of the target are left as they are.
        m_pBaselineFilter.reset();
    }
    return *this;
}

CEnhSumPeakFinderImp::~CEnhSumPeakFinderImp() = default;

void CEnhSumPeakFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    const auto* finderParameter = ParameterOfType<CBaseFinderParameter>(parameter, CEnhSumPeakFinderParameter::kTypeId, kEnhSumWrongParameter, status);
    // On a refused type the parameter set stays as it was, and the status is the one the helper
    // left.
    if (finderParameter == nullptr)
    {
        return;
    }
    m_Parameter.Assign(*finderParameter);
    *status = 1;
}

void CEnhSumPeakFinderImp::SetData(const std::vector<double>* /*x*/, const std::vector<double>* y,
                                   uint32_t* /*status*/)
{
    if (y != nullptr)
    {
        m_YData = *y;
    }
}

void CEnhSumPeakFinderImp::Find(const std::vector<double>* /*x*/, std::vector<double>* y, uint32_t* status)
{
    // Declared before the first check, so that it lives across every return below, the refusals
    // included.
    const CSearchStatusRecorder recorder(*this, status);
    if (y == nullptr)
    {
        *status = kEnhSumNoIntensities;
        return;
    }
    // Later steps cast point indexes and range lengths to int32_t, so a vector too long for that
    // is refused with the same status as an empty one.
    if (y->empty() || y->size() > static_cast<size_t>(INT32_MAX))
    {
        *status = kEnhSumEmptyIntensities;
        return;
    }
    *status = Search(*y);
}

uint32_t CEnhSumPeakFinderImp::Search(std::vector<double>& y)
{
    SEnhSumSearchState state;
    // Find has ruled out an empty vector, so n - 1 cannot wrap around here or in the steps that
    // follow.
    state.n = static_cast<uint32_t>(y.size());
    // The return value is not needed: a null transformator is a valid state for the scan, and the
    // steps that cannot do without a calibration test for it themselves.
    m_Parameter.GetCalibrationTransformator(state.transformator);
    // From here a failure is this spectrum's: its status, not the peaks of
    // the search before, is what GetResult hands out, although the noise
    // estimate's failure leaves those peaks in place.
    MarkResultReplaced();
    // Comes before the scan because the baseline filter changes y in place; the steps below then
    // work on the filtered intensities.
    uint32_t status = EstimateNoise(y, state);
    if (status != 1)
    {
        return status;
    }
    ApplySearchLimits(state);

    double own = 0.0;
    // A value set in the parameter set wins. Otherwise threshold times noise is used: a threshold
    // of 3 and a noise of 50 give 150. Without a noise estimate nothing is set.
    if (!m_Parameter.GetShapeExtraValue1(own) && state.noise > 0.0)
    {
        m_Parameter.PeakShapeOptions().SetExtraValue1(Threshold(m_Parameter) * state.noise);
    }
    // Cleared once per search and not in SearchRange, because the segments of one search add their
    // rows to the same result.
    m_Result.Clear();
    m_bSearched = true;
    state.basePeak = -SEnhSumSearchState::kLargest;

    if (m_Parameter.HasTripleOption())
    {
        status = SearchWidthSegments(y, state);
    }
    else
    {
        m_Parameter.ConfigurePeakShapeOptions(0, static_cast<int32_t>(state.n - 1));
        // A mass range that lies beyond the data leaves an empty range.
        status = state.first <= state.last ? SearchRange(y, state.first, state.last, state, -1) : 1;
    }
    if (status != 1)
    {
        return status;
    }
    // Leaves before the evaluation, so a search without peaks succeeds even when the peak width or
    // the calibration is missing.
    if (m_Result.ColumnValues(SumColumn::DoubleIndex).empty())
    {
        return 1;
    }
    // The base peak is known only after all segments have been scanned. Dropping rows here also
    // spares the evaluation the peaks that would not be kept.
    ApplyRelativeThreshold(state.basePeak);

    // A failure here does not end the search at once: the truncation and the border intensities
    // below still run, and the status is returned at the end.
    status = EvaluateAreaWidth(y, state);
    if (status == 1)
    {
        FillGoodness();
    }
    if (status == 1 && state.hasBaseline && m_Result.HoldsColumn(SumColumn::Mass))
    {
        const std::vector<double>& mass = m_Result.ColumnValues(SumColumn::Mass);
        std::vector<double>& baseline = m_Result.ColumnValues(SumColumn::AuxIntensity);
        // Brings the column to one value per mass, so that every row can be written by its index
        // below.
        baseline.resize(mass.size(), 0.0);
        for (size_t i = 0; i < mass.size(); ++i)
        {
            baseline[i] = state.baselineFunction.GetValue(mass[i], 1);
        }
        m_Result.SetHoldsColumn(SumColumn::AuxIntensity, true);
    }
    uint32_t key = 0;
    uint32_t most = 0;
    // Needs both the sort key and the maximum count. It runs after the goodness and baseline
    // columns are filled by row, since it changes which peak a row holds.
    if (m_Parameter.GetOption9(key) && m_Parameter.GetMaxNumberOfPeaks(most))
    {
        m_Result.SortAndTruncate(key, most);
    }
    m_Result.FillBorderIntensities(&y);
    return status;
}

// Takes the noise from the first source available: the parameter set's function, then the function
// of the baseline filter, then half the filter's level. The filter runs even when the parameter
// set has its own function, because it also supplies the baseline.
uint32_t CEnhSumPeakFinderImp::EstimateNoise(std::vector<double>& y, SEnhSumSearchState& state)
{
    uint32_t status = 1;
    state.hasNoiseFunction = m_Parameter.GetShapeFunction(state.noiseFunction);
    CBaseFilterParameter* baseline = nullptr;
    const uint32_t type = m_Parameter.GetSecondBaseLineParameter(baseline) && baseline != nullptr
                              ? BaselineFilterType(baseline->GetType())
                              : 0;
    if (type != 0)
    {
        // A filter of the right type is kept between searches and only given the current
        // parameter; another type needs a new object.
        if (m_pBaselineFilter && m_pBaselineFilter->GetTypeId() == type)
        {
            m_pBaselineFilter->SetParameter(*baseline, &status);
        }
        else
        {
            m_pBaselineFilter.reset();
            m_pBaselineFilter = std::make_unique<CFilter>(type, *baseline, &status);
        }
        // Each step runs only if the one before it succeeded, so the first failing status is the
        // one returned.
        if (status == 1)
        {
            m_pBaselineFilter->Filter(nullptr, &y, &status);
        }
        CBaseLineResult result;
        if (status == 1)
        {
            m_pBaselineFilter->GetResult(result, &status);
        }
        if (status == 1)
        {
            state.hasLevel = result.GetLevel(state.level);
            if (!state.hasNoiseFunction)
            {
                state.hasNoiseFunction = result.GetNoiseFunction(state.noiseFunction);
            }
            state.hasBaseline = result.GetBaselineFunction(state.baselineFunction);
        }
    }
    // Without a calibration the function cannot be evaluated over mass, so the level is tried
    // instead. The minimum covers the whole spectrum, as the search limits are not set yet.
    if (state.hasNoiseFunction && state.transformator)
    {
        state.noise = CSumPeakFinderCore::MinimumOverRange(state.noiseFunction, state.transformator, 0,
                                                           state.n - 1, kNoiseSamples);
    }
    else if (state.hasLevel)
    {
        // A level of 80 gives a noise of 40. With neither source the noise stays 0.0.
        state.noise = 0.5 * state.level;
    }
    return status;
}

void CEnhSumPeakFinderImp::ApplySearchLimits(SEnhSumSearchState& state) const
{
    const int64_t top = static_cast<int64_t>(state.n) - 1;
    state.first = 0;
    state.last = top;
    double value = 0.0;
    if (m_Parameter.GetMinimumIntensity(value))
    {
        state.minIntensity = std::max(state.minIntensity, value);
    }
    if (m_Parameter.GetMaximumIntensity(value))
    {
        state.maxIntensity = value;
    }
    // Both ends are kept inside the data: a mass beyond either end would
    // otherwise start or end the scan outside the intensities.
    if (m_Parameter.GetMassRangeLow(value))
    {
        // The mass limit is recorded even without a calibration and handed to the scan; only the
        // index range needs the conversion.
        state.massLow = value;
        if (state.transformator)
        {
            state.first = std::clamp<int64_t>(state.transformator->MassToIndex(value), 0, top);
        }
    }
    if (m_Parameter.GetMassRangeHigh(value))
    {
        state.massHigh = value;
        if (state.transformator)
        {
            state.last = std::clamp<int64_t>(state.transformator->MassToIndex(value), 0, top);
        }
    }
}

// Scans one index range and adds its peaks to m_Result. The caller passes as previousEnd the
// rounded index of the last peak found so far, or -1 when there is none, since neighbouring
// segments overlap.
uint32_t CEnhSumPeakFinderImp::SearchRange(const std::vector<double>& y, int64_t first, int64_t last,
                                           SEnhSumSearchState& state, int64_t previousEnd)
{
    // y must hold at least one point: with an empty vector the upper bound of the clamps would lie
    // below the lower one.
    const int64_t top = static_cast<int64_t>(y.size()) - 1;
    first = std::clamp<int64_t>(first, 0, top);
    last = std::clamp<int64_t>(last, 0, top);
    if (first > last)
    {
        return 1;
    }
    SPeakShapeScanInput input;
    input.transformator = state.transformator;
    input.hasLevel = state.hasLevel;
    input.hasNoiseFunction = state.hasNoiseFunction;
    input.level = state.level;
    input.noiseFunction = state.noiseFunction;
    input.minIntensity = state.minIntensity;
    input.maxIntensity = state.maxIntensity;
    input.massLow = state.massLow;
    input.massHigh = state.massHigh;
    input.noise = state.noise;
    input.s = Threshold(m_Parameter);
    input.previousEnd = previousEnd;

    tagPeakShapeOptions& options = m_Parameter.PeakShapeOptions();
    // The length is the distance between the end indexes, while Scan gets the number of points: a
    // range from 100 to 299 has length 199 and 200 points.
    options.SetRangeLength(static_cast<int32_t>(last - first));
    m_PeakShapeSettings.SetOptions(options);
    // The pointer is moved to the start of the range, so the offset goes along with it. The base
    // peak is handed over from the search state, which the segments share.
    const uint32_t status = m_PeakShapeSettings.Scan(
        y.data() + first, last - first + 1, static_cast<int32_t>(first), m_Result, input, state.basePeak);
    if (status != 1)
    {
        return status;
    }
    // The flags decide which columns the copy methods hand out; a filled column without its flag
    // is left out of the caller's result.
    m_Result.SetHoldsColumn(SumColumn::DoubleIndex, true);
    m_Result.SetHoldsColumn(SumColumn::AbsIntensity, true);
    if (state.transformator)
    {
        m_Result.SetHoldsColumn(SumColumn::Mass, true);
    }
    if ((state.hasNoiseFunction && state.transformator) || (state.hasLevel && state.level != 0.0))
    {
        m_Result.SetHoldsColumn(SumColumn::SignalToNoise, true);
    }
    return 1;
}

// Splits the index range into count segments of equal length and scans each with its own peak
// width, going linearly from w0 to w1. Each segment reaches into its neighbours by a margin, so
// that a peak at a border is not cut off.
uint32_t CEnhSumPeakFinderImp::SearchWidthSegments(const std::vector<double>& y, SEnhSumSearchState& state)
{
    double w0 = 0.1;
    double w1 = 0.1;
    uint32_t count = 2;
    if (!m_Parameter.GetTripleOption(w0, w1, count))
    {
        return 1;
    }
    // Zero segments would divide by zero in the length below.
    if (count == 0)
    {
        return 1;
    }
    const auto& t = state.transformator;
    // The segment widths are mass widths: without a calibration there are
    // no points to turn them into.
    if (!t)
    {
        return kEnhSumNoTransformator;
    }
    const int64_t first = state.first;
    const int64_t last = state.last;
    // Widths from 0.1 to 0.3 in 3 segments give a step of 0.1. A single segment uses w0 and avoids
    // dividing by zero.
    const double step = count > 1 ? (w1 - w0) / static_cast<double>(count - 1) : 0.0;
    // The division rounds down, and the last segment takes the remainder by ending at last: 1000
    // points in 3 segments give a length of 333, and the third runs on to index 999.
    const int64_t length = (last - first + 1) / static_cast<int64_t>(count);
    const double m0 = t->DIndexToMass(0.0);
    const double m1 = t->DIndexToMass(static_cast<double>(state.n - 1));
    int64_t previousEnd = -1;
    for (uint32_t s = 0; s < count; ++s)
    {
        const double w = w0 + static_cast<double>(s) * step;
        // The width is set before the options are configured, so that they are made for this
        // segment. It is written to m_Parameter itself, not to a copy.
        m_Parameter.SetPeakWidth(w);
        m_Parameter.ConfigurePeakShapeOptions(0, static_cast<int32_t>(state.n - 1));
        // The peak width in points, from the average point density: 10001 points over 1000 mass
        // units and a width of 0.2 give 10000 * 0.2 / 1000 = 2 points, and so a margin of 20.
        // Equal end masses would divide by zero.
        const double p = m1 != m0 ? static_cast<double>(state.n - 1) * w / (m1 - m0) : w;
        const double margin = 10.0 * std::trunc(p + 0.5);
        // Casting a NaN, an infinity or a value beyond int64_t is undefined, so non-finite margins
        // count as 0 and large ones are capped, with room left for adding the segment offsets.
        const auto at = [](double v)
        { return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -9e15, 9e15)) : 0; };
        // With first 0, a length of 500 and a margin of 20, the second segment starts at 480. The
        // max keeps the first segment from starting before the search range.
        const int64_t a = std::max(first, first + static_cast<int64_t>(s) * length - at(margin));
        const int64_t b = s + 1 == count
                              ? last
                              : std::min(first + (static_cast<int64_t>(s) + 1) * length + at(margin), last);
        const uint32_t status = SearchRange(y, a, b, state, previousEnd);
        if (status != 1)
        {
            return status;
        }
        const std::vector<double>& index = m_Result.ColumnValues(SumColumn::DoubleIndex);
        // A segment without peaks leaves the last row as it was, so previousEnd still names the
        // latest peak found.
        if (!index.empty())
        {
            previousEnd = static_cast<int64_t>(std::trunc(index.back() + 0.5));
        }
    }
    return 1;
}

void CEnhSumPeakFinderImp::ApplyRelativeThreshold(double basePeak)
{
    double r = 0.0;
    if (!m_Parameter.GetRelativeThresholdBasePeak(r))
    {
        return;
    }
    // The parameter is a percentage: 5 with a base peak of 2000 gives a threshold of 100.
    const double threshold = r * basePeak / 100.0;
    // Must be a copy: AbsIntensity is itself compacted in the loop, and the columns after it still
    // need the heights in their old rows.
    const std::vector<double> height = m_Result.ColumnValues(SumColumn::AbsIntensity);
    const size_t rows = height.size();
    for (const SumColumn column : kAllColumns)
    {
        std::vector<double>& values = m_Result.ColumnValues(column);
        // A column of another length, such as one never filled, has no value for each row and is
        // left alone.
        if (values.size() != rows)
        {
            continue;
        }
        size_t kept = 0;
        for (size_t i = 0; i < rows; ++i)
        {
            // Written as a negation so that a row with a NaN height is kept. A height equal to the
            // threshold stays too.
            if (!(height[i] < threshold))
            {
                // Compacting in place is possible because kept never exceeds i, so no value is
                // overwritten before it is read.
                values[kept++] = values[i];
            }
        }
        values.resize(kept);
    }
}

void CEnhSumPeakFinderImp::FillGoodness()
{
    for (const SumColumn column :
         {SumColumn::Fwhm, SumColumn::Area, SumColumn::LeftIndex, SumColumn::RightIndex})
    {
        // These columns are marked by EvaluateAreaWidth, which has to run first; without one of
        // them no goodness is marked as held.
        if (!m_Result.HoldsColumn(column))
        {
            return;
        }
    }
    const std::vector<double>& fwhm = m_Result.ColumnValues(SumColumn::Fwhm);
    const std::vector<double>& area = m_Result.ColumnValues(SumColumn::Area);
    const std::vector<double>& left = m_Result.ColumnValues(SumColumn::LeftIndex);
    const std::vector<double>& right = m_Result.ColumnValues(SumColumn::RightIndex);
    std::vector<double>& goodness = m_Result.ColumnValues(SumColumn::Goodness);
    // The goodness column is not lengthened here, so rows beyond its present end get no value.
    const size_t rows = std::min({fwhm.size(), area.size(), left.size(), right.size(), goodness.size()});
    for (size_t i = 0; i < rows; ++i)
    {
        if (area[i] != kMissing && left[i] != kMissing && right[i] != kMissing && fwhm[i] != kMissing &&
            fwhm[i] != 0.0)
        {
            // The number of points in the peak times area over width: borders 100 and 109, an area
            // of 500 and a width of 4 give 10 * 500 / 4 = 1250. Rows with a missing part or a zero
            // width keep what they had.
            goodness[i] = (right[i] - left[i] + 1.0) * area[i] / fwhm[i];
        }
    }
    m_Result.SetHoldsColumn(SumColumn::Goodness, true);
}

uint32_t CEnhSumPeakFinderImp::EvaluateAreaWidth(const std::vector<double>& y,
                                                 const SEnhSumSearchState& state)
{
    double width = 0.0;
    // Tested before the calibration, so when both are missing the status is the one for the peak
    // width.
    if (!m_Parameter.GetPeakWidth(width))
    {
        return kEnhSumNoPeakWidth;
    }
    const auto& t = state.transformator;
    if (!t)
    {
        return kEnhSumNoTransformator;
    }
    const size_t rows = m_Result.ColumnValues(SumColumn::DoubleIndex).size();
    // Possible although the scan found peaks: a relative threshold above 100 percent removes even
    // the base peak.
    if (rows == 0)
    {
        return 1;
    }
    // The sort must come before the copy, because the measured values are written back by row
    // number: row i of the list has to be the same peak as row i of m_Result.
    m_Result.SortByKey(kMassKey);
    CPeakFinderResult list;
    CopyRowsToPeakList(list, 0, static_cast<int64_t>(rows) - 1);

    std::vector<uint32_t> starts;
    std::vector<uint32_t> widths;
    // The segments are made with half the peak width: a width of 0.2 passes 0.1.
    uint32_t status = IndexRangeToFixedWidthSegment(t, 0, state.n - 1, width * 0.5, starts, widths);
    if (status != 1)
    {
        return status;
    }
    CAreaWidth calculator;
    status = 1;
    calculator.Compute(t, y, &list, &status, starts, widths, true, true, 0, 0);
    if (status != 1)
    {
        return status;
    }
    for (const SumColumn column :
         {SumColumn::Fwhm, SumColumn::Area, SumColumn::LeftIndex, SumColumn::RightIndex})
    {
        m_Result.SetHoldsColumn(column, true);
        // Gives every row a place before StoreAreaWidth writes to it; rows added here read as
        // missing until then.
        m_Result.ColumnValues(column).resize(rows, kMissing);
    }
    const std::vector<tagPeakFinderResult>& records = list.GetPeaks();
    for (size_t i = 0; i < rows && i < records.size(); ++i)
    {
        CSumPeakFinderCore::StoreAreaWidth(records[i], i, m_Result);
    }
    return 1;
}

bool CEnhSumPeakFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    // The caller's status is not read: the search sets it.
    *status = 1;
    TransformatorPtr t;
    if (!m_Parameter.GetCalibrationTransformator(t) || !t)
    {
        *status = kEnhSumNoTransformator;
        return false;
    }
    std::vector<double> y = m_YData;
    // This is a full search that replaces m_Result, so a later GetResult hands out the peaks of
    // this search.
    Find(nullptr, &y, status);
    if (*status != 1)
    {
        return false;
    }
    const std::vector<double>& index = m_Result.ColumnValues(SumColumn::DoubleIndex);
    // No peak is not an error: the status stays 1 and the result is untouched, so the caller has
    // to look at the return value. The same holds when no peak lies in the window.
    if (index.empty())
    {
        return false;
    }
    const int64_t chosen =
        NearestPeakInWindow(t, mass, kPeakWindow, index.size(), [&index](size_t k) { return index[k]; });
    if (chosen < 0)
    {
        return false;
    }
    *status = CopyRows(result, chosen, chosen);
    return *status == 1;
}

void CEnhSumPeakFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    // Comes first, so that rows left in m_Result by a failed or earlier search are not handed out
    // as the result of the last one.
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    const size_t rows = m_Result.ColumnValues(SumColumn::DoubleIndex).size();
    if (rows == 0 && !m_bSearched)
    {
        // Before any search there is no result to hand out: the caller's
        // object stays as it is, unless it is of a class the finder does
        // not serve.
        *status = AsPeakList(result) != nullptr || AsSumResult(result) != nullptr ? 1 : kEnhSumWrongResult;
        return;
    }
    // After a search that found nothing the caller's result is emptied.
    *status = CopyRows(result, 0, static_cast<int64_t>(rows) - 1);
}

uint32_t CEnhSumPeakFinderImp::CopyRows(CBasePeakFinderResult& out, int64_t first, int64_t last) const
{
    // The casts below rely on the type number matching the actual class of the object.
    switch (out.GetType())
    {
    case kPeakListResultType:
        CopyRowsToPeakList(static_cast<CPeakFinderResult&>(out), first, last);
        return 1;
    case kSumPeakResultType:
        CopyRowsToSumResult(static_cast<CSumPeakFinderResult&>(out), first, last);
        return 1;
    default:
        return kEnhSumWrongResult;
    }
}

void CEnhSumPeakFinderImp::CopyRowsToSumResult(CSumPeakFinderResult& out, int64_t first, int64_t last) const
{
    out.Clear();
    out.SetSorted(m_Result.IsSorted());
    out.SetSortKey(m_Result.GetSortKey());
    // An empty search arrives as the range 0 to -1; out has already been cleared and stays empty.
    if (first < 0 || first > last)
    {
        return;
    }
    out.Reserve(static_cast<uint32_t>(last - first + 1));
    // ExtraIntensity is the one column of kAllColumns that is not passed on.
    constexpr SumColumn kCopied[] = {
        SumColumn::DoubleIndex, SumColumn::Mass,         SumColumn::AbsIntensity, SumColumn::Area,
        SumColumn::Fwhm,        SumColumn::LeftIndex,    SumColumn::RightIndex,   SumColumn::SignalToNoise,
        SumColumn::Goodness,    SumColumn::AuxIntensity, SumColumn::LeftY,        SumColumn::RightY,
    };
    for (const SumColumn column : kCopied)
    {
        if (!m_Result.HoldsColumn(column))
        {
            continue;
        }
        const std::vector<double>& source = m_Result.ColumnValues(column);
        std::vector<double>& target = out.ColumnValues(column);
        // A column shorter than the range is copied as far as it reaches. Missing markers are
        // copied as they are, unlike in the peak list.
        for (auto i = first; i <= last && static_cast<size_t>(i) < source.size(); ++i)
        {
            target.push_back(source[static_cast<size_t>(i)]);
        }
        out.SetHoldsColumn(column, true);
    }
}

void CEnhSumPeakFinderImp::CopyRowsToPeakList(CPeakFinderResult& out, int64_t first, int64_t last) const
{
    out.Clear();
    out.SetSorted(m_Result.IsSorted());
    out.SetSortKey(m_Result.GetSortKey());
    if (first < 0 || first > last)
    {
        return;
    }
    using R = tagPeakFinderResult;
    // Ties a column to the value and the flag of a record through member pointers, so that one
    // loop can fill all the fields. With skipMissing set, a missing marker leaves the flag off
    // instead of being stored as a number.
    struct SField
    {
        SumColumn column;
        double R::*value;
        bool R::*flag;
        bool skipMissing;
    };
    static constexpr SField kFields[] = {
        {SumColumn::Mass, &R::m_dMass, &R::m_bHasMass, false},
        {SumColumn::AbsIntensity, &R::m_dAbsIntensity, &R::m_bHasAbsIntensity, false},
        {SumColumn::Area, &R::m_dArea, &R::m_bHasArea, true},
        {SumColumn::Fwhm, &R::m_dFwhm, &R::m_bHasFwhm, true},
        {SumColumn::LeftIndex, &R::m_dLeftIndex, &R::m_bHasLeftIndex, true},
        {SumColumn::RightIndex, &R::m_dRightIndex, &R::m_bHasRightIndex, true},
        {SumColumn::SignalToNoise, &R::m_dSignalToNoise, &R::m_bHasSignalToNoise, true},
        {SumColumn::Goodness, &R::m_dGoodness, &R::m_bHasGoodness, true},
        {SumColumn::AuxIntensity, &R::m_dAuxIntensity, &R::m_bHasAuxIntensity, false},
        {SumColumn::LeftY, &R::m_dLeftY, &R::m_bHasLeftY, false},
        {SumColumn::RightY, &R::m_dRightY, &R::m_bHasRightY, false},
    };
    const std::vector<double>& index = m_Result.ColumnValues(SumColumn::DoubleIndex);
    const bool withIndex = m_Result.HoldsColumn(SumColumn::DoubleIndex);
    std::vector<R>& records = out.GetPeaks();
    for (auto row = static_cast<size_t>(first); row <= static_cast<size_t>(last); ++row)
    {
        R record;
        if (withIndex && row < index.size())
        {
            // The position is the index rounded to a whole point, 12.6 to 13, and clamped to the
            // range of uint32_t before the cast; the exact 12.6 is kept as the double index.
            record.SetPeakPosition(
                static_cast<uint32_t>(std::clamp(std::trunc(index[row] + 0.5), 0.0, 4294967295.0)));
            record.SetDoubleIndex(index[row]);
        }
        for (const SField& field : kFields)
        {
            const std::vector<double>& column = m_Result.ColumnValues(field.column);
            if (m_Result.HoldsColumn(field.column) && row < column.size() &&
                !(field.skipMissing && column[row] == kMissing))
            {
                record.*field.value = column[row];
                record.*field.flag = true;
            }
        }
        // Every row gets a record, even one with few fields, because EvaluateAreaWidth matches
        // records to rows by their number.
        records.push_back(record);
    }
}

double CEnhSumPeakFinderImp::MassToPosition(double mass) const
{
    TransformatorPtr t;
    // 0.0 can also be the position of a real mass, so the value alone does not show that the
    // calibration is missing.
    return m_Parameter.GetCalibrationTransformator(t) && t ? t->MassToDIndex(mass) : 0.0;
}

} // namespace KORU::QOR
