/*
 * Searches a spectrum for peaks and hands out the rows found as a peak list or a sum result. A
 * search prepares the noise and the limits once in an SSumSearchState, then detects and evaluates
 * peaks, either a single time or for several pass values whose rows are merged. The peaks collect
 * in m_Result, which GetResult, FindPeakAtMass and RefinePeaks read, so GetResult and RefinePeaks
 * need a search before them, while FindPeakAtMass runs its own on the stored intensities. Status 1
 * means success, and another value from preparation or detection ends the search at that step.
 */
#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/peaks/finders/GaussRefit.h"
#include "toolbox/peaks/finders/NearestPeak.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The mass window of FindPeakAtMass: 0.15 plus 1 % of the mass to either
// side, 4 % more with Flag1.
constexpr double kWindowFixed = 0.15;
constexpr double kWindowRelative = 0.01;
constexpr double kWideWindowRelative = 0.04;

// Puts the finder's parameter set back as it was when the guard was made,
// on every way out of the multi-pass search.
class CParameterRestore
{
public:
    explicit CParameterRestore(CSumPeakFinderParameter& parameter) : m_Target(parameter), m_Saved(parameter)
    {
    }
    ~CParameterRestore() { m_Target = m_Saved; }
    CParameterRestore(const CParameterRestore&) = delete;
    CParameterRestore& operator=(const CParameterRestore&) = delete;

private:
    // A reference, so the guard has to go out of scope before the parameter set does.
    CSumPeakFinderParameter& m_Target;
    CSumPeakFinderParameter m_Saved;
};

// Needs a transformator, since t is dereferenced without a test.
double MassOf(const TransformatorPtr& t, uint32_t index)
{
    // IndexToMass takes a signed index, so the cap keeps an index above INT32_MAX from turning
    // negative in the cast.
    return t->IndexToMass(static_cast<int32_t>(std::min<uint32_t>(index, INT32_MAX)));
}

} // namespace

CSumPeakFinderCore::CSumPeakFinderCore(double widthCap) : m_dWidthCap(widthCap) {}

// Members start out default-constructed and are then filled by the assignment operator, so what
// that operator does not carry over, the baseline filter, is null in the copy as well.
CSumPeakFinderCore::CSumPeakFinderCore(const CSumPeakFinderCore& other)
    : CFinderBaseImp(other), m_dWidthCap(other.m_dWidthCap)
{
    *this = other;
}

CSumPeakFinderCore& CSumPeakFinderCore::operator=(const CSumPeakFinderCore& other)
{
    // Without this test a self-assignment would throw away the finder's own baseline filter.
    if (this != &other)
    {
        m_Parameter = other.m_Parameter;
        m_Result = other.m_Result;
        m_PeakTops = other.m_PeakTops;
        m_YData = other.m_YData;
        // The filter handle is dropped rather than copied; the next RunBaselineFilter that needs
        // one builds it from the parameters assigned above.
        m_pBaselineFilter.reset();
        // A deep copy, so that the two finders never work on the same calculator.
        m_pAreaWidth = other.m_pAreaWidth ? std::make_unique<CAreaWidth>(*other.m_pAreaWidth) : nullptr;
        m_Area = other.m_Area;
        m_dWidthCap = other.m_dWidthCap;
    }
    return *this;
}

CSumPeakFinderCore::~CSumPeakFinderCore() = default;

void CSumPeakFinderCore::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // The helper receives both the expected type id and the status for a mismatch, which is why
    // the early return below writes no status itself.
    const auto* finderParameter = ParameterOfType<CBaseFinderParameter>(parameter, CSumPeakFinderParameter::kTypeId, kSumFinderWrongParameter, status);
    if (finderParameter == nullptr)
    {
        return;
    }
    m_Parameter.Assign(*finderParameter);
    *status = 1;
}

// y is not const because a baseline filter may run on it, so the caller's intensities can differ
// after the call.
void CSumPeakFinderCore::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    RunSearch(x, y, status, nullptr);
}

// False with status 1 means that the search worked but no peak lies in the window; false with
// another status means that a step failed. The search replaces the rows in m_Result.
bool CSumPeakFinderCore::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    const TransformatorPtr t = ParameterTransformator();
    if (!t)
    {
        *status = kSumFinderNoTransformator;
        return false;
    }
    // This clears the limit in the member parameter set, not in a copy, so it stays cleared after
    // the call.
    m_Parameter.ClearMaxNumberOfPeaks();
    std::vector<double> y = m_YData;
    CFunction noise;
    RunSearch(StoredX(), &y, status, &noise);
    if (*status != 1)
    {
        return false;
    }
    const uint32_t rows = m_Result.GetNumPeaks();
    if (rows == 0)
    {
        return false;
    }

    bool wide = false;
    m_Parameter.GetFlag1(wide);
    // For mass 1000 the half-width is 0.15 + 0.01 * 1000 = 10.15, and with Flag1 it is 0.15 + 0.05
    // * 1000 = 50.15.
    const double half =
        kWindowFixed + (wide ? kWindowRelative + kWideWindowRelative : kWindowRelative) * mass;
    // The candidates are compared by their fractional index. The smaller of row count and column
    // length bounds k, so the lambda cannot read past a column that is shorter than the result.
    const std::vector<double>& index = m_Result.ColumnValues(SumColumn::DoubleIndex);
    const int64_t chosen = NearestPeakInWindow(t, mass, half, std::min<size_t>(rows, index.size()),
                                               [&index](size_t k) { return index[k]; });
    if (chosen < 0)
    {
        return false;
    }
    *status = CopyRows(m_Result, chosen, chosen, result);
    return *status == 1;
}

// With no peaks the last row comes out as 0 - 1 = -1 in signed arithmetic, which ClampRows treats
// as an empty range, so the caller gets an emptied result and status 1.
void CSumPeakFinderCore::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    *status = CopyRows(m_Result, 0, static_cast<int64_t>(m_Result.GetNumPeaks()) - 1, result);
}

void CSumPeakFinderCore::RefinePeaks(const std::vector<double>* x, const std::vector<double>* y,
                                     uint32_t* status)
{
    if (x == nullptr || y == nullptr)
    {
        *status = kSumFinderNoData;
        return;
    }
    std::vector<double> masses;
    std::vector<double> widths;
    std::vector<double> intensities;
    RefinePeaksByGaussFit(*this, *x, *y, masses, widths, intensities, status);
    // The sort has to come before the write-back, because the loop below assigns the refit's
    // values by row position.
    m_Result.SortByKey(0);
    if (!m_Result.HoldsColumn(SumColumn::Mass))
    {
        return;
    }
    std::vector<double>& massColumn = m_Result.ColumnValues(SumColumn::Mass);
    const size_t n = massColumn.size();
    // The refit hands back one value per peak; anything else (a refit that
    // stopped early) would write past its vectors, so nothing is written.
    if (n == 0 || masses.size() != n || widths.size() != n || intensities.size() != n)
    {
        return;
    }
    std::vector<double>& fwhm = m_Result.ColumnValues(SumColumn::Fwhm);
    std::vector<double>& height = m_Result.ColumnValues(SumColumn::AbsIntensity);
    // Either column may still be shorter than the mass column if no evaluation filled it, so both
    // are brought to n rows before they are indexed.
    fwhm.resize(n, 0.0);
    height.resize(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        // The refit's values run opposite to the sorted rows: with n = 3, value 0 goes to row 2,
        // value 1 to row 1 and value 2 to row 0.
        massColumn[n - 1 - i] = masses[i];
        fwhm[n - 1 - i] = widths[i];
        height[n - 1 - i] = intensities[i];
    }
    // The copy-out skips a column that is not marked as held, so without these marks the refined
    // values would stay inside the finder.
    m_Result.SetHoldsColumn(SumColumn::Fwhm, true);
    m_Result.SetHoldsColumn(SumColumn::AbsIntensity, true);
}

void CSumPeakFinderCore::SearchIntegerData(const std::vector<uint32_t>& data, uint32_t first, uint32_t last,
                                           uint32_t* status, bool flagA, bool flagB)
{
    // Built before the first check, so that the refusal below happens within its scope too.
    const CSearchStatusRecorder recorder(*this, status);
    // Past this test first <= last < data.size() holds, so the slice is never empty and stays
    // inside the data. Empty data is refused for every last.
    if (first > last || last >= data.size())
    {
        *status = kSumFinderNoData;
        return;
    }
    // Both ends are included: first 2 and last 4 store three values. The search then works on
    // m_YData itself, so a baseline filter changes the intensities that a later FindPeakAtMass
    // starts from.
    m_YData.assign(data.begin() + first, data.begin() + last + 1);
    uint32_t areaVersion = 0;
    if (m_Parameter.GetOption3(areaVersion) && areaVersion == 2)
    {
        flagA = false;
    }
    // Goes straight to the single pass, so the multi-pass setting has no effect on integer data.
    SearchOnce(StoredX(), &m_YData, status, flagA, flagB, nullptr);
}

void CSumPeakFinderCore::RunSearch(const std::vector<double>* x, std::vector<double>* y, uint32_t* status,
                                   CFunction* noiseOut)
{
    const CSearchStatusRecorder recorder(*this, status);
    // The getter's return value is ignored, so this starting value is what counts when the flag is
    // not set.
    bool flagA = true;
    m_Parameter.GetFlag4(flagA);
    uint32_t areaVersion = 0;
    if (m_Parameter.GetOption3(areaVersion) && areaVersion == 2)
    {
        flagA = false;
    }
    bool flagB = true;
    m_Parameter.GetFlag5(flagB);
    double width = 0.0;
    // Several passes need a quantity to vary, either the resolution pair or the peak width. With
    // neither set, the multi-pass switch alone still leads to a single pass.
    if (m_Parameter.IsMultiPassSet() && (m_Parameter.HasOption1() || m_Parameter.GetPeakWidth(width)))
    {
        SearchMultiPass(x, y, status, flagA, flagB, noiseOut);
    }
    else
    {
        SearchOnce(x, y, status, flagA, flagB, noiseOut);
    }
}

void CSumPeakFinderCore::SearchOnce(const std::vector<double>* x, std::vector<double>* y, uint32_t* status,
                                    bool flagA, bool flagB, CFunction* noiseOut)
{
    SSumSearchState state;
    *status = PrepareSearch(x, y, state, flagA, flagB);
    if (*status != 1)
    {
        return;
    }
    *status = DetectPeaks(*y, state);
    if (*status != 1)
    {
        return;
    }
    *status = EvaluatePeaks(*y, state, flagA, flagB);
    // The noise function is handed out even when the evaluation failed, whereas the two earlier
    // returns leave noiseOut untouched.
    if (noiseOut != nullptr)
    {
        *noiseOut = state.noiseFunction;
    }
}

std::vector<double> CSumPeakFinderCore::MultiPassValues(const CSumPeakFinderParameter& parameter)
{
    double resolution = 0.0;
    uint32_t points = 0;
    // The resolution pair wins when both settings are present. A resolution of 1000 gives 1000,
    // 1500, 2000, 3000 and 4000; a width of 0.4 gives 0.4, 0.264, 0.2, 0.132 and 0.1. Both lists
    // therefore run from wide peaks to narrow ones, starting with the value that was set.
    if (parameter.GetOption1(resolution, points))
    {
        return {resolution, 1.5 * resolution, 2.0 * resolution, 3.0 * resolution, 4.0 * resolution};
    }
    double width = 0.0;
    if (parameter.GetPeakWidth(width))
    {
        return {width, 0.66 * width, 0.5 * width, 0.33 * width, 0.25 * width};
    }
    return {};
}

void CSumPeakFinderCore::SearchMultiPass(const std::vector<double>* x, std::vector<double>* y,
                                         uint32_t* status, bool flagA, bool flagB, CFunction* noiseOut)
{
    // Has to stand before the first change to m_Parameter, because the passes overwrite the switch
    // and the width or resolution in the member itself.
    const CParameterRestore restore(m_Parameter);
    m_Parameter.SetMultiPass(0);
    const std::vector<double> values = MultiPassValues(m_Parameter);
    if (values.empty())
    {
        // Recursion ends here, since the multi-pass switch was cleared above and RunSearch now
        // takes its single-pass branch.
        RunSearch(x, y, status, noiseOut);
        return;
    }
    double resolution = 0.0;
    uint32_t points = 0;
    // Asks for the pair first, as MultiPassValues does, so that the values are written back to the
    // setting they came from.
    const bool byResolution = m_Parameter.GetOption1(resolution, points);
    const auto setPass = [&](size_t pass)
    {
        if (byResolution)
        {
            // Only the first pass uses the point count that was set; the later ones use 3.
            m_Parameter.SetOption1(values[pass], pass == 0 ? points : 3);
        }
        else
        {
            m_Parameter.SetPeakWidth(values[pass]);
        }
    };

    setPass(0);
    // One preparation serves all passes. Preparing again for each pass would run a baseline filter
    // on data it had already changed, and would let noise and limits differ between the merged
    // results.
    SSumSearchState state;
    *status = PrepareSearch(x, y, state, flagA, flagB);
    if (*status != 1)
    {
        return;
    }
    const std::vector<double>& data = *y;
    const auto pass = [&]
    {
        uint32_t s = DetectPeaks(data, state);
        if (s == 1)
        {
            // Both switches are forced on here because the merge below works with areas and
            // widths; flagA and flagB only influence the preparation.
            s = EvaluatePeaks(data, state, true, true);
        }
        return s;
    };
    if ((*status = pass()) != 1)
    {
        return;
    }
    // Kept as a copy, because the next detection clears m_Result.
    CSumPeakFinderResult accumulated = m_Result;
    for (size_t k = 1; k < values.size(); ++k)
    {
        setPass(k);
        // A failing later pass ends the whole search, and the peaks accumulated so far go with the
        // local variable.
        if ((*status = pass()) != 1)
        {
            return;
        }
        // MergeResults may change both results it is given, so it gets a copy. Earlier passes take
        // precedence, as a later peak is added only where the accumulated ones leave room.
        CSumPeakFinderResult current = m_Result;
        MergeResults(accumulated, current, state.transformator, data, true, true, false);
    }
    m_Result = std::move(accumulated);
}

uint32_t CSumPeakFinderCore::PrepareSearch(const std::vector<double>* x, std::vector<double>* y,
                                           SSumSearchState& state, bool flagA, bool flagB)
{
    if (y == nullptr || y->empty() || y->size() > static_cast<size_t>(INT32_MAX))
    {
        return kSumFinderNoData;
    }
    // From here a failure is this spectrum's: its status, not the peaks of
    // the search before, is what GetResult hands out, although a failing
    // noise estimate or baseline filter leaves those peaks in place.
    MarkResultReplaced();
    state.n = static_cast<uint32_t>(y->size());
    state.transformator = ParameterTransformator();

    // Cleared before the hook runs, so that EstimateNoise only has to set the parts it can supply.
    state.noise = 0.0;
    state.noiseLevel = 0.0;
    state.hasNoiseLevel = false;
    state.hasNoiseFunction = false;
    state.hasBaselineFunction = false;
    const uint32_t status = EstimateNoise(x, *y, state);
    if (status != 1)
    {
        return status;
    }
    // Starts with the whole spectrum and limits that exclude nothing, which ApplySearchLimits then
    // narrows. n - 1 cannot wrap, because empty data was refused above.
    state.first = 0;
    state.last = state.n - 1;
    state.massLow = -SSumSearchState::kLargest;
    state.massHigh = SSumSearchState::kLargest;
    state.minIntensity = -SSumSearchState::kLargest;
    state.maxIntensity = SSumSearchState::kLargest;
    state.snThreshold = 0.0;
    ApplySearchLimits(*y, state, flagA, flagB);
    return 1;
}

void CSumPeakFinderCore::ApplySearchLimits(const std::vector<double>& y, SSumSearchState& state, bool flagA,
                                           bool flagB) const
{
    double value = 0.0;
    // The threshold is a percentage of the largest intensity: with a largest value of 5000 and a
    // setting of 2 it is 100. The search for the maximum starts at the lowest double, so
    // all-negative data works too.
    if (m_Parameter.GetRelativeThresholdBasePeak(value))
    {
        double largest = -SSumSearchState::kLargest;
        for (const double v : y)
        {
            largest = std::max(largest, v);
        }
        state.minIntensity = std::max(state.minIntensity, largest * value / 100.0);
    }
    if (m_Parameter.GetMinimumIntensity(value))
    {
        // The stricter of the two lower limits counts: a relative threshold of 100 and a minimum
        // of 150 give 150.
        state.minIntensity = std::max(state.minIntensity, value);
    }
    if (m_Parameter.GetMaximumIntensity(value))
    {
        state.maxIntensity = value;
    }
    if (m_Parameter.GetMassRangeLow(value))
    {
        state.massLow = value;
        // Without a transformator only the mass limit is stored and the index range stays as it
        // was.
        if (state.transformator)
        {
            const int64_t index = state.transformator->MassToIndex(value);
            // With 1000 points an index of -5 becomes 0 and one of 1200 becomes 999, so a mass
            // outside the spectrum still gives a valid index.
            state.first = static_cast<uint32_t>(std::clamp<int64_t>(index, 0, state.last));
        }
    }
    if (m_Parameter.GetMassRangeHigh(value))
    {
        state.massHigh = value;
        if (state.transformator)
        {
            const int64_t index = state.transformator->MassToIndex(value);
            // Clamped against 0 and not against first, so a mass range given upside down shows up
            // as first > last instead of being hidden.
            state.last = static_cast<uint32_t>(std::clamp<int64_t>(index, 0, state.last));
        }
    }
    bool postThreshold = false;
    // Deferring the ratio takes both switches as well as the option; with either one off, the
    // ratio is applied during detection as usual.
    if (m_Parameter.GetOption5(postThreshold) && postThreshold && flagA && flagB)
    {
        // The ratio is applied after the evaluation instead.
        state.snThreshold = 0.0;
    }
    else if (m_Parameter.GetThreshSN(value))
    {
        // A ratio of 3 is used as it is, while -2 or a NaN becomes 0, since neither compares
        // greater than 0.
        state.snThreshold = value > 0.0 ? value : 0.0;
    }
    else
    {
        // This is the ratio used when none was set; 0 has to be set explicitly.
        state.snThreshold = 1.0;
    }
}

namespace
{

// f at `samples` (at least 2) equally spaced masses from that of index first
// to that of last; the one value at the mass of first when first equals
// last.
std::vector<double> SampleOverRange(const CFunction& f, const TransformatorPtr& t, uint32_t first,
                                    uint32_t last, uint32_t samples)
{
    const double m0 = MassOf(t, first);
    if (first == last)
    {
        return {f.GetValue(m0, 0)};
    }
    const double m1 = MassOf(t, last);
    const uint32_t k = std::max<uint32_t>(samples, 2);
    std::vector<double> values(k);
    for (uint32_t i = 0; i < k; ++i)
    {
        // The steps are even in mass, not in index: from 100 to 200 with five samples the function
        // is read at 100, 125, 150, 175 and 200. k is at least 2, so the divisor is never 0.
        values[i] = f.GetValue(m0 + i * (m1 - m0) / (k - 1), 0);
    }
    return values;
}

} // namespace

double CSumPeakFinderCore::MinimumOverRange(const CFunction& f, const TransformatorPtr& t, uint32_t first,
                                            uint32_t last, uint32_t samples)
{
    const std::vector<double> values = SampleOverRange(f, t, first, last, samples);
    // Dereferencing is valid because SampleOverRange returns at least one value, which also keeps
    // the division in MeanOverRange away from 0.
    return *std::min_element(values.begin(), values.end());
}

double CSumPeakFinderCore::MeanOverRange(const CFunction& f, const TransformatorPtr& t, uint32_t first,
                                         uint32_t last, uint32_t samples)
{
    const std::vector<double> values = SampleOverRange(f, t, first, last, samples);
    double sum = 0.0;
    for (const double v : values)
    {
        sum += v;
    }
    return sum / static_cast<double>(values.size());
}

uint32_t CSumPeakFinderCore::RunBaselineFilter(const std::vector<double>* x, std::vector<double>& y,
                                               CBaseLineResult& result, bool& ran)
{
    // Status 1 alone does not tell whether there is a baseline, because having no filter to run is
    // a success too. Callers need ran to know whether result was filled.
    ran = false;
    CBaseFilterParameter* baseline = nullptr;
    if (!m_Parameter.GetBaseLineParameter(baseline) || baseline == nullptr)
    {
        return 1;
    }
    const uint32_t type = BaseLineFilterTypeOf(baseline->GetType());
    if (type == 0)
    {
        return 1;
    }
    uint32_t status = 1;
    // A filter of the same type is kept and only given the current parameters; another type needs
    // a new handle.
    if (!m_pBaselineFilter || m_pBaselineFilter->GetTypeId() != type)
    {
        m_pBaselineFilter.reset();
        m_pBaselineFilter = std::make_unique<CFilter>(type, *baseline, &status);
    }
    else
    {
        m_pBaselineFilter->SetParameter(*baseline, &status);
    }
    // Each step runs only if the one before it succeeded, so the first failing status is the one
    // returned and result is not fetched from a filter that failed.
    if (status == 1)
    {
        m_pBaselineFilter->Filter(x, &y, &status);
    }
    if (status == 1)
    {
        m_pBaselineFilter->GetResult(result, &status);
    }
    ran = status == 1;
    return status;
}

uint32_t CSumPeakFinderCore::CopyRows(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                                      CBasePeakFinderResult& out)
{
    // The reported type decides the static_cast, so a result class must report one of these ids
    // only if it really is the matching class.
    switch (out.GetType())
    {
    case kPeakListResultType:
        CopyRowsToPeakList(source, first, last, static_cast<CPeakFinderResult&>(out));
        return 1;
    case kSumPeakResultType:
        CopyRowsToSumResult(source, first, last, static_cast<CSumPeakFinderResult&>(out));
        return 1;
    default:
        return kSumFinderWrongResult;
    }
}

namespace
{

// The columns copied besides the two index columns; the correction factors
// are the finder's own and stay behind.
constexpr SumColumn kCopiedColumns[] = {
    SumColumn::Mass,         SumColumn::AbsIntensity, SumColumn::Fwhm,          SumColumn::Area,
    SumColumn::LeftIndex,    SumColumn::RightIndex,   SumColumn::SignalToNoise, SumColumn::Goodness,
    SumColumn::AuxIntensity, SumColumn::LeftY,        SumColumn::RightY};

// first .. last clamped to the rows there are; false when none remains.
bool ClampRows(const CSumPeakFinderResult& source, int64_t& first, int64_t& last)
{
    // With five rows, 3 to 9 becomes 3 to 4. An empty source gives last = -1, which is below any
    // clamped first, so the function returns false.
    last = std::min<int64_t>(last, static_cast<int64_t>(source.GetNumPeaks()) - 1);
    first = std::max<int64_t>(first, 0);
    return first <= last;
}

void CopySlice(const std::vector<double>& from, int64_t first, int64_t last, std::vector<double>& to)
{
    // A column can hold fewer values than there are rows: asked for rows 1 to 4, a column of three
    // values yields those at 1 and 2. If nothing overlaps, the target is left alone.
    const int64_t end = std::min<int64_t>(last + 1, static_cast<int64_t>(from.size()));
    if (first < end)
    {
        to.assign(from.begin() + first, from.begin() + end);
    }
}

} // namespace

void CSumPeakFinderCore::CopyRowsToSumResult(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                                             CSumPeakFinderResult& out)
{
    // Since out is emptied before any row is read, it must not be the same object as source.
    out.Clear();
    out.SetSorted(source.IsSorted());
    out.SetSortKey(source.GetSortKey());
    out.SetHoldsColumn(SumColumn::Index, true);
    out.SetHoldsColumn(SumColumn::DoubleIndex, true);
    const bool rows = ClampRows(source, first, last);
    if (rows)
    {
        // The index column holds integers, so it cannot go through CopySlice and is cut here by
        // the same rule.
        const std::vector<uint32_t>& index = source.IndexValues();
        const int64_t end = std::min<int64_t>(last + 1, static_cast<int64_t>(index.size()));
        if (first < end)
        {
            out.IndexValues().assign(index.begin() + first, index.begin() + end);
        }
        CopySlice(source.ColumnValues(SumColumn::DoubleIndex), first, last,
                  out.ColumnValues(SumColumn::DoubleIndex));
    }
    for (const SumColumn column : kCopiedColumns)
    {
        if (!source.HoldsColumn(column))
        {
            continue;
        }
        // Marked even when no row is copied, so an empty result still shows which columns the
        // source holds.
        out.SetHoldsColumn(column, true);
        if (rows)
        {
            CopySlice(source.ColumnValues(column), first, last, out.ColumnValues(column));
        }
    }
}

void CSumPeakFinderCore::CopyRowsToPeakList(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                                            CPeakFinderResult& out)
{
    out.Clear();
    out.SetSorted(source.IsSorted());
    out.SetSortKey(source.GetSortKey());
    if (!ClampRows(source, first, last))
    {
        return;
    }
    // Ties a column to the value and the flag it fills in a record, so a further plain field needs
    // only one more table entry.
    struct SField
    {
        SumColumn column;
        double tagPeakFinderResult::*value;
        bool tagPeakFinderResult::*flag;
    };
    using R = tagPeakFinderResult;
    static constexpr SField kFields[] = {
        {SumColumn::Mass, &R::m_dMass, &R::m_bHasMass},
        {SumColumn::SignalToNoise, &R::m_dSignalToNoise, &R::m_bHasSignalToNoise},
        {SumColumn::LeftIndex, &R::m_dLeftIndex, &R::m_bHasLeftIndex},
        {SumColumn::RightIndex, &R::m_dRightIndex, &R::m_bHasRightIndex},
        {SumColumn::Fwhm, &R::m_dFwhm, &R::m_bHasFwhm},
        {SumColumn::Area, &R::m_dArea, &R::m_bHasArea},
        {SumColumn::Goodness, &R::m_dGoodness, &R::m_bHasGoodness},
        {SumColumn::AuxIntensity, &R::m_dAuxIntensity, &R::m_bHasAuxIntensity},
        {SumColumn::LeftY, &R::m_dLeftY, &R::m_bHasLeftY},
        {SumColumn::RightY, &R::m_dRightY, &R::m_bHasRightY},
    };
    const std::vector<uint32_t>& peakPosition = source.IndexValues();
    const std::vector<double>& index = source.ColumnValues(SumColumn::DoubleIndex);
    const std::vector<double>& height = source.ColumnValues(SumColumn::AbsIntensity);
    const bool withHeight = source.HoldsColumn(SumColumn::AbsIntensity);
    std::vector<tagPeakFinderResult>& records = out.GetPeaks();
    records.reserve(static_cast<size_t>(last - first + 1));
    // The casts are valid because ClampRows has made sure that 0 <= first <= last.
    for (auto row = static_cast<size_t>(first); row <= static_cast<size_t>(last); ++row)
    {
        tagPeakFinderResult record;
        if (row < peakPosition.size())
        {
            record.SetPeakPosition(peakPosition[row]);
        }
        if (row < index.size())
        {
            record.SetDoubleIndex(index[row]);
        }
        if (withHeight && row < height.size())
        {
            record.SetAbsIntensity(height[row]);
        }
        for (const SField& field : kFields)
        {
            const std::vector<double>& column = source.ColumnValues(field.column);
            // A field is filled only if its column is held, reaches this row and has a determined
            // value there. Otherwise value and flag keep the defaults of the fresh record, so a
            // missing marker never appears as a measurement.
            if (source.HoldsColumn(field.column) && row < column.size() &&
                column[row] != CSumPeakFinderResult::kMissing)
            {
                record.*field.value = column[row];
                record.*field.flag = true;
            }
        }
        records.push_back(record);
    }
}

} // namespace KORU::QOR
