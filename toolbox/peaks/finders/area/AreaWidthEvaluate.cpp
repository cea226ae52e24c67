// The evaluation that the width calculators share: the entry with the mass
// ordering of the peaks, the derivative, the start points, borders and areas,
// the overlap split, the widths and the conversion of areas to mass units.
#include "objectmodel/wun/ICalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/LargeVector.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <algorithm>
#include <limits>

namespace KORU::QOR
{

using namespace AREA_CODES;

namespace
{

// The sliding-sum derivative filter.
constexpr uint32_t kDerivativeFilterType = 16;
// Sort key 1: ascending mass.
constexpr uint32_t kAscendingMass = 1;

// Strictly opposite and strictly equal signs: a zero has neither sign.
bool OppositeSigns(double u, double v)
{
    return (u > 0.0 && v < 0.0) || (u < 0.0 && v > 0.0);
}

bool SameSigns(double u, double v)
{
    return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0);
}

// Takes 64 bits so that a step beyond either end can be passed before it is limited: with n = 100,
// -1 gives 0 and 100 gives 99. n must be at least 1, since std::clamp needs its lower bound not
// above its upper one.
int32_t ClampIndex(int64_t index, int32_t n)
{
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, int64_t{n} - 1));
}

// A border stored in a record, as the whole index it holds.
int32_t BorderOf(double border)
{
    return TruncateToInt32(border);
}

} // namespace

CAreaWidthEvaluation::CAreaWidthEvaluation()
{
    // The derivative filter is a smoothing filter: its row must be in the
    // filter factory before the handle is made.
    RegisterSmoothingFilters();
    m_pDerivativeFilter = std::make_unique<CFilter>(kDerivativeFilterType);
}

// Makes a filter of its own with the same type id, because the handle is held by a unique_ptr.
// Area calculator, baseline mode and derivative buffers are not taken over; Compute and Evaluate
// set them before they are read.
CAreaWidthEvaluation::CAreaWidthEvaluation(const CAreaWidthEvaluation& other) : CAreaWidthImp(other)
{
    if (other.m_pDerivativeFilter)
    {
        m_pDerivativeFilter = std::make_unique<CFilter>(other.m_pDerivativeFilter->GetTypeId());
    }
}

CAreaWidthEvaluation& CAreaWidthEvaluation::operator=(const CAreaWidthEvaluation& other)
{
    // Without this test a self-assignment would reset the filter and then find none to take the
    // type from.
    if (this != &other)
    {
        m_pDerivativeFilter.reset();
        if (other.m_pDerivativeFilter)
        {
            m_pDerivativeFilter = std::make_unique<CFilter>(other.m_pDerivativeFilter->GetTypeId());
        }
        m_Area = other.m_Area;
        m_BaselineMode = other.m_BaselineMode;
        m_Derivative = other.m_Derivative;
        m_SecondDerivative = other.m_SecondDerivative;
    }
    return *this;
}

void CAreaWidthEvaluation::Compute(AreaWidthTransformatorPtr transformator, const std::vector<double>& y,
                                   CBasePeakFinderResult* result, uint32_t* status,
                                   const std::vector<uint32_t>& segmentStarts,
                                   const std::vector<uint32_t>& windowWidths, uint32_t baselineMode,
                                   uint32_t areaVersion, bool computeArea, bool computeWidth)
{
    *status = kSuccess;
    if (!computeArea && !computeWidth)
    {
        return;
    }
    // The cast gives null for a null result as well as for another class, so one test covers both.
    auto* list = dynamic_cast<CPeakFinderResult*>(result);
    if (list == nullptr || list->GetNumPeaks() == 0)
    {
        return;
    }
    if (!transformator)
    {
        *status = kNoTransformator;
        return;
    }
    m_Area = CArea(areaVersion);
    m_BaselineMode = baselineMode;

    // The evaluation needs the peaks in ascending mass order. A list that
    // claims that order with its first two peaks out of it is sorted anew.
    const bool wasSorted = list->IsSorted();
    // Read before the sort below, which replaces the key; it is needed afterwards to restore the
    // caller's order.
    const uint32_t oldKey = list->GetSortKey();
    const auto& peaks = list->GetPeaks();
    // Only the first two masses are compared, which costs the same for a list of any length. Equal
    // masses count as ordered, and a single peak needs no comparison.
    const bool inOrder = wasSorted && oldKey == kAscendingMass &&
                         (peaks.size() == 1 || !(peaks[1].m_dMass < peaks[0].m_dMass));
    if (!inOrder)
    {
        list->SetSorted(false);
        if (!list->SortByKey(kAscendingMass))
        {
            *status = kSortFailed;
            return;
        }
    }
    // The evaluation takes the records before and after a peak as its neighbours in mass, and its
    // overlap split relies on the same order. It writes into the list's own records, so no copy
    // back is needed.
    Evaluate(transformator, y, segmentStarts, windowWidths, list->GetPeaks(), computeArea, computeWidth);
    // Only an order by another key is restored. A list that came unsorted stays in ascending mass
    // order.
    if (!inOrder && wasSorted && oldKey != kAscendingMass)
    {
        // The order the caller had; a failure here leaves the mass order and
        // the status.
        list->SortByKey(oldKey);
    }
}

// Filters target in place, with the segments carried by the parameter object. Refused segments or
// a refused parameter end the call before the filter runs, so target keeps its contents. The
// status is local: a refusal does not reach the status of Compute.
void CAreaWidthEvaluation::RunDerivative(CSlidingSumParameter& parameter, std::vector<double>& target,
                                         const std::vector<uint32_t>& segmentStarts,
                                         const std::vector<uint32_t>& windowWidths)
{
    // The handle can be missing after an assignment from an object that had none.
    if (!m_pDerivativeFilter)
    {
        m_pDerivativeFilter = std::make_unique<CFilter>(kDerivativeFilterType);
    }
    if (!parameter.SetSegments(segmentStarts, windowWidths))
    {
        return;
    }
    uint32_t status = kSuccess;
    m_pDerivativeFilter->SetParameter(parameter, &status);
    if (status != kSuccess)
    {
        return;
    }
    m_pDerivativeFilter->Filter(nullptr, &target, &status);
}

// Whatever is thrown while the parameter is made or the filter runs leaves here as COutOfMemory,
// so a caller cannot tell the causes apart by type. The version 2 override lets the original
// exception through.
void CAreaWidthV1Imp::Derivative(std::vector<double>& target, const std::vector<uint32_t>& segmentStarts,
                                 const std::vector<uint32_t>& windowWidths)
{
    std::unique_ptr<CSlidingSumParameter> parameter;
    try
    {
        parameter = std::make_unique<CSlidingSumParameter>();
    }
    catch (...)
    {
        throw EXCEPTION::COutOfMemory("CAreaWidthV1Imp", static_cast<uint32_t>(__LINE__),
                                      sizeof(CSlidingSumParameter));
    }
    try
    {
        RunDerivative(*parameter, target, segmentStarts, windowWidths);
    }
    catch (...)
    {
        throw EXCEPTION::COutOfMemory("CAreaWidthV1Imp", static_cast<uint32_t>(__LINE__), sizeof(CFilter));
    }
}

void CAreaWidthV2Imp::Derivative(std::vector<double>& target, const std::vector<uint32_t>& segmentStarts,
                                 const std::vector<uint32_t>& windowWidths)
{
    auto parameter = std::make_unique<CSlidingSumParameter>();
    RunDerivative(*parameter, target, segmentStarts, windowWidths);
}

// Integrates y between two borders on the index axis and returns the calculator's status. Versions
// 3 and 4 take no range, so they get the stretch cut out as a curve of its own: borders 5 and 8
// give x = 5, 6, 7, 8 and y[5] to y[8]. The other versions receive the whole y with the borders.
uint32_t CAreaWidthEvaluation::BorderArea(const std::vector<double>& y, int32_t left, int32_t right,
                                          double* area)
{
    uint32_t status = kSuccess;
    const uint32_t version = m_Area.GetVersion();
    if (version != 3 && version != 4)
    {
        m_Area.IndexArea(area, y, static_cast<uint32_t>(left), static_cast<uint32_t>(right), m_BaselineMode,
                         &status);
        return status;
    }
    const auto n = static_cast<int64_t>(y.size());
    // The slice is cut with unchecked iterators, so both borders must be proven inside y first.
    if (left < 0 || right < 0 || left >= n || right >= n)
    {
        return kIndexOutside;
    }
    const auto low = static_cast<size_t>(std::min(left, right));
    const auto high = static_cast<size_t>(std::max(left, right));
    m_SliceX.resize(high - low + 1);
    for (size_t i = 0; i < m_SliceX.size(); ++i)
    {
        m_SliceX[i] = static_cast<double>(low + i);
    }
    m_SliceY.assign(y.begin() + static_cast<std::ptrdiff_t>(low),
                    y.begin() + static_cast<std::ptrdiff_t>(high) + 1);
    // Integrated into a local value, so that a refusal leaves the caller's area as it was.
    double whole = 0.0;
    m_Area.Area(&whole, m_SliceX, m_SliceY, 0, static_cast<uint32_t>(high - low), m_BaselineMode, &status);
    if (status == kSuccess)
    {
        // Borders in falling order integrate the same stretch negated, as
        // the other versions do.
        *area = left <= right ? whole : -whole;
    }
    return status;
}

// Runs in passes over all records: borders and areas, overlap split, widths, then area units. The
// order matters, because the split needs the borders of both neighbours, the widths are limited by
// the borders after the split, and the split integrates again in index units, which must happen
// before any area is scaled to mass.
void CAreaWidthEvaluation::Evaluate(const AreaWidthTransformatorPtr& transformator,
                                    const std::vector<double>& y, const std::vector<uint32_t>& segmentStarts,
                                    const std::vector<uint32_t>& windowWidths,
                                    std::vector<tagPeakFinderResult>& records, bool computeArea,
                                    bool computeWidth)
{
    // The size limit lets every index of y, and n itself, fit into int32_t; a non-empty y gives
    // ClampIndex its n of at least 1.
    if ((!computeArea && !computeWidth) || records.empty() || y.empty() || !transformator ||
        y.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return;
    }
    const auto n = static_cast<int32_t>(y.size());
    // The filter overwrites its input, and the intensities in y are still needed for areas and
    // half heights.
    AssignLarge(m_Derivative, y.begin(), y.end());
    Derivative(m_Derivative, segmentStarts, windowWidths);
    // Shared by all records of this call, so the second derivative is made at most once, and only
    // if a border search asks for it. It must start false, as the buffer may still hold the values
    // of an earlier y.
    bool secondDerivativeReady = false;

    // The identity axis is a linear calibration (mode 4) mass = 0 + 1 index.
    // The constants are read only where they can decide that: the
    // fragment calibrators' axes (KITE, Kite2) have functional constants of
    // no linear or quadratic form, which cannot be read as three leading
    // constants, and are measured in mass like any other calibrated axis.
    // A transformator without functional constants still raises.
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional> functional;
    transformator->GetFunctionalConstants(functional);
    bool identity = false;
    if (!functional || transformator->GetCalibrationMode() == 4)
    {
        double c0 = 0.0;
        double c1 = 0.0;
        double c2 = 0.0;
        Koru::WUN::Transformation::GetMainCalibConstants(transformator, c0, c1, c2);
        // Both comparisons are exact: a linear axis with slope 1.001 is measured in mass.
        identity = transformator->GetCalibrationMode() == 4 && c1 == 1.0 && c0 == 0.0;
    }

    const size_t count = records.size();
    std::vector<int32_t> leftStart(count, 0);
    std::vector<int32_t> rightStart(count, 0);
    // Records whose top lies outside y are left as they are.
    std::vector<char> evaluated(count, 0);
    const std::vector<double>& D = m_Derivative;
    const auto topOf = [&](size_t k) { return static_cast<int64_t>(records[k].m_nIndex); };

    for (size_t k = 0; k < count; ++k)
    {
        tagPeakFinderResult& record = records[k];
        if (topOf(k) >= n)
        {
            continue;
        }
        evaluated[k] = 1;
        const auto a = static_cast<int32_t>(topOf(k));
        // The neighbouring tops bound the border search, and the data ends stand in for a missing
        // neighbour. With tops 40, 90 and 150 and n = 200, the middle peak gets prev 40 and next
        // 150, the first prev 0, the last next 199. A neighbour's top outside y is clamped,
        // although that record itself is skipped.
        const int32_t next = k + 1 < count ? ClampIndex(topOf(k + 1), n) : n - 1;
        const int32_t prev = k > 0 ? ClampIndex(topOf(k - 1), n) : 0;

        int32_t L0 = a;
        int32_t R0 = a;
        // Both neighbours of the top are read below, so a top on the first or last point keeps
        // itself as both start points.
        if (a > 0 && a < n - 1)
        {
            const auto i = static_cast<size_t>(a);
            // The sign change lies between a - 1 and a, so the left search starts on the rising
            // side: derivatives 3, -1, -4 around the top give L0 = a - 1.
            if (OppositeSigns(D[i], D[i - 1]) && SameSigns(D[i], D[i + 1]))
            {
                L0 = a - 1;
            }
            // The mirror case: 4, 1, -3 puts the sign change between a and a + 1 and gives R0 = a
            // + 1. At most one of the two cases applies, since they need opposite answers about
            // D[i - 1].
            if (SameSigns(D[i], D[i - 1]) && OppositeSigns(D[i], D[i + 1]))
            {
                R0 = a + 1;
            }
        }
        if (MovesStartsTowardsPosition())
        {
            // With a = 50 and a fractional position of 49.6, a left start of 50 moves to 49; one
            // already moved to 49 by the sign test stays, since 49.6 is not below it.
            if (record.m_dIndex < static_cast<double>(L0))
            {
                L0 = ClampIndex(int64_t{L0} - 1, n);
            }
            if (record.m_dIndex > static_cast<double>(R0))
            {
                R0 = ClampIndex(int64_t{R0} + 1, n);
            }
        }
        leftStart[k] = L0;
        rightStart[k] = R0;

        int32_t L = L0;
        int32_t R = R0;
        FindBorders(a, next, prev, n, D, m_SecondDerivative, segmentStarts, windowWidths, transformator,
                    secondDerivativeReady, L0, R0, L, R);
        record.SetLeftIndex(static_cast<double>(L));
        record.SetRightIndex(static_cast<double>(R));
        if (computeArea)
        {
            // A single point has no extent to integrate, so half its intensity stands for the
            // area: 800 gives 400.
            if (L == R)
            {
                record.SetArea(y[static_cast<size_t>(L)] * 0.5);
            }
            else
            {
                // Begins with the stored area and is set only on success, so a refused range
                // changes nothing in the record.
                double area = record.m_dArea;
                if (BorderArea(y, L, R, &area) == kSuccess)
                {
                    record.SetArea(area);
                }
            }
        }
    }

    // Neighbours whose borders overlap share the middle of the overlap.
    size_t previous = count;
    // previous is the last evaluated record, and count means none so far. A skipped record in
    // between therefore does not keep its two neighbours from being compared.
    for (size_t k = 0; k < count; ++k)
    {
        if (!evaluated[k])
        {
            continue;
        }
        if (previous < count)
        {
            tagPeakFinderResult& r = records[previous];
            tagPeakFinderResult& s = records[k];
            const int32_t re = BorderOf(r.m_dRightIndex);
            const int32_t sl = BorderOf(s.m_dLeftIndex);
            // Borders that merely touch are left alone. A right border of 60 and a left border of
            // 55 overlap, and both become 57, the integer half of 115.
            if (sl < re)
            {
                const int32_t mid = (re + sl) / 2;
                // This left border may already have been moved by the split with the peak before,
                // so it is read from the record and not from the first pass.
                const int32_t rl = BorderOf(r.m_dLeftIndex);
                const int32_t sr = BorderOf(s.m_dRightIndex);
                r.SetLeftIndex(static_cast<double>(rl));
                r.SetRightIndex(static_cast<double>(mid));
                s.SetLeftIndex(static_cast<double>(mid));
                s.SetRightIndex(static_cast<double>(sr));
                if (computeArea)
                {
                    // Both areas were integrated over the old borders and have to be taken again
                    // over the shortened ones.
                    double area = r.m_dArea;
                    if (BorderArea(y, rl, mid, &area) == kSuccess)
                    {
                        r.SetArea(area);
                    }
                    area = s.m_dArea;
                    if (BorderArea(y, mid, sr, &area) == kSuccess)
                    {
                        s.SetArea(area);
                    }
                }
            }
        }
        previous = k;
    }

    if (computeWidth)
    {
        for (size_t k = 0; k < count; ++k)
        {
            tagPeakFinderResult& record = records[k];
            if (!evaluated[k] || !record.m_bHasMass || !record.m_bHasAbsIntensity)
            {
                continue;
            }
            const auto a = static_cast<int32_t>(record.m_nIndex);
            const double H = HalfHeight(record, y, a);
            // No half height means no level to search for; the record keeps the width it had.
            if (H == 0.0)
            {
                continue;
            }
            const int32_t lb = ClampIndex(BorderOf(record.m_dLeftIndex), n);
            const int32_t rb = ClampIndex(BorderOf(record.m_dRightIndex), n);
            // The search for the half-height points begins at the start points of the first pass,
            // with the final borders passed along beside them.
            int32_t l = leftStart[k];
            int32_t r = rightStart[k];
            FindHalfHeightPoints(y, l, r, H, a, lb, rb);
            double width = 0.0;
            if (Width(transformator, y, record.m_dIndex, H, l, r, lb, rb, &width, identity) == kSuccess)
            {
                record.SetFwhm(width);
            }
        }
    }

    // Areas so far are intensity times index steps. Each is multiplied by the mass that one index
    // step spans at the middle of its borders: borders 100 and 110 give the centre 105, and if a
    // step there spans 0.02, an area of 1200 becomes 24. On the identity axis a step spans 1, so
    // the pass is left out.
    if (computeArea && !identity)
    {
        for (size_t k = 0; k < count; ++k)
        {
            if (!evaluated[k])
            {
                continue;
            }
            tagPeakFinderResult& record = records[k];
            const double centre = (record.m_dLeftIndex + record.m_dRightIndex) * 0.5;
            const double mass = transformator->DIndexToMass(centre);
            // The stored value is scaled whether or not it is set.
            record.m_dArea *= transformator->IndexWidthToMassWidth(mass, 1.0);
        }
    }
}

} // namespace KORU::QOR
