// The frame of the sequence operation filter: construction, the dispatch by
// selector, the first-call preparation of the tolerances and the common
// axis, and the shared readings of the parameter and the spectrum data.
#include "toolbox/sequences/SpectraSeqOp.h"

#include "toolbox/core/TransformatorClone.h"
#include "toolbox/filters/LinearCalibration.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KORU::QOR
{

CSpectraSeqOpImp::CSpectraSeqOpImp()
{
    // The filter must hold a parameter of this class from the start: SetParameter compares new
    // ones with it, and Parameter casts it without a check.
    m_pParameter = std::make_unique<CSpectraSeqOpParameter>();
}

CSpectraSeqOpImp::~CSpectraSeqOpImp() = default;

const CSpectraSeqOpParameter& CSpectraSeqOpImp::Parameter() const
{
    // SetParameter accepts only this class.
    return static_cast<const CSpectraSeqOpParameter&>(*m_pParameter);
}

uint32_t CSpectraSeqOpImp::Selector() const
{
    // The getter writes only when the field is set, so 0 remains for an unset operation and leads
    // to the axis layout.
    uint32_t selector = 0;
    Parameter().GetOperation(selector);
    return selector;
}

uint32_t CSpectraSeqOpImp::SubMode() const
{
    uint32_t mode = 0;
    Parameter().GetSubMode(mode);
    return mode;
}

double CSpectraSeqOpImp::WeightOf(const CSpectrumDataParameter& data)
{
    double weight = 1.0;
    data.GetWeight(weight);
    return weight;
}

// Takes the extra columns all or none. With n = 100, columns of 100, 100 and 99 values give an
// empty set, since a short column would be read past its end by peak index.
CSpectraSeqOpImp::Columns CSpectraSeqOpImp::ColumnsOf(const CSpectrumDataParameter& data, size_t n)
{
    Columns columns;
    if (!data.GetExtraColumns(columns.list))
    {
        return {};
    }
    for (const auto& column : columns.list)
    {
        if (!column || column->size() != n)
        {
            return {};
        }
    }
    // The count is filled in only after every column has passed the length check.
    columns.count = static_cast<uint32_t>(columns.list.size());
    return columns;
}

// Read anew for each spectrum, because SetParameter may replace the parameter between calls.
CSpectraSeqOpImp::Call CSpectraSeqOpImp::ReadCall(const CSpectrumDataParameter& data, size_t n) const
{
    Call call;
    call.selector = Selector();
    call.mode = SubMode();
    call.weight = WeightOf(data);
    call.columns = ColumnsOf(data, n);
    return call;
}

// Returns a pointer into x, valid only while that vector is unchanged; null when x is empty or
// holds no finite mass.
const double* CSpectraSeqOpImp::FirstPlaced(const std::vector<double>& x)
{
    const auto first = std::find_if(x.begin(), x.end(), [](double m) { return std::isfinite(m); });
    return first == x.end() ? nullptr : &*first;
}

void CSpectraSeqOpImp::AddColumnsAt(size_t i, size_t j, const Columns& columns)
{
    if (ColumnsAdd(columns))
    {
        // The loop runs over the filter's column count, not the spectrum's, so ColumnsAdd must
        // admit only lists with at least that many columns.
        for (uint32_t v = 0; v < m_nExtraColumns; ++v)
        {
            m_ExtraSums[v][i] += (*columns.list[v])[j];
        }
    }
}

// The unit of the result matches m_dTolerance, with the reciprocal width taking precedence over
// ppm. In ppm mode 500.005 against 500 gives 0.005 / 500 = 0.00001, which is the tolerance
// PrepareAxis derives from 10 ppm.
double CSpectraSeqOpImp::Distance(double mass, double reference) const
{
    if (m_dReciprocal > 0.0)
    {
        return std::fabs(1.0 / mass - 1.0 / reference);
    }
    const double d = std::fabs(mass - reference);
    return m_dPpm > 0.0 ? d / reference : d;
}

void CSpectraSeqOpImp::FilterWithData(const std::vector<double>* x, std::vector<double>* y,
                                      const CParameter& data, uint32_t* status)
{
    uint32_t local = 1;
    // With a null status the workers write to the local instead, so they need no null check.
    uint32_t* s = status != nullptr ? status : &local;
    *s = 1;
    if (x == nullptr || y == nullptr)
    {
        *s = kSequenceMissingVector;
        return;
    }
    const CSpectrumDataParameter& spectrum = SpectrumDataOf(data);
    const uint32_t selector = Selector();
    // The accumulated data fit one layout only. Once prepared, a change from selector 3 to 5 goes
    // on, as both use clusters, while 3 to 6 is refused before anything is added.
    if (m_bPrepared && LayoutOf(selector) != m_Layout)
    {
        *s = kSequenceRefused;
        return;
    }
    switch (LayoutOf(selector))
    {
    case Layout::Clusters:
        ClusterPeaks(*x, *y, spectrum, s);
        break;
    case Layout::Grid:
        AccumulateGridBins(*x, *y, spectrum, s);
        break;
    case Layout::Records:
        AccumulateClusterRecords(*x, *y, spectrum, s);
        break;
    case Layout::Axis:
        AccumulateOnAxis(*x, *y, spectrum, s);
        break;
    }
}

CSpectraSeqOpImp::Layout CSpectraSeqOpImp::LayoutOf(uint32_t selector)
{
    switch (selector)
    {
    case 3:
    case 5:
        return Layout::Clusters;
    case 6:
    case 7:
        return Layout::Grid;
    case 8:
    case 9:
        return Layout::Records;
    default:
        return Layout::Axis;
    }
}

void CSpectraSeqOpImp::GetResult(CBaseFilterResult& result, uint32_t* status)
{
    const Layout layout = LayoutOf(Selector());
    if (layout == Layout::Grid || layout == Layout::Records)
    {
        BuildRecordResult();
    }
    else
    {
        BuildAxisResult();
    }
    m_pResult->CopyTo(result, status);
}

bool CSpectraSeqOpImp::PrepareAxis(uint32_t* status, uint32_t selector)
{
    // The tolerances and the axis are fixed by the first call; widths and range bounds set later
    // are not read here.
    if (m_bPrepared)
    {
        return true;
    }
    if (m_dAxisLow > m_dAxisHigh)
    {
        std::swap(m_dAxisLow, m_dAxisHigh);
    }
    const CSpectraSeqOpParameter& parameter = Parameter();
    double bound = 0.0;
    // The parameter's range can only widen the bounds: with a low of 200, a start of 100 moves it
    // to 100, while 300 is ignored.
    if (parameter.GetRangeStart(bound) && bound < m_dAxisLow)
    {
        m_dAxisLow = bound;
    }
    if (parameter.GetRangeEnd(bound) && bound > m_dAxisHigh)
    {
        m_dAxisHigh = bound;
    }
    m_dStep = 0.1;
    // Unset fields leave the defaults in place. The later width wins for the tolerance: reciprocal
    // over ppm over absolute, while the step keeps the absolute width. The -1.0 defaults make
    // Distance skip that unit.
    parameter.GetAbsoluteWidth(m_dStep);
    m_dTolerance = m_dStep;
    m_dPpm = -1.0;
    if (parameter.GetPpmWidth(m_dPpm))
    {
        m_dTolerance = m_dPpm / 1000000.0;
    }
    m_dReciprocal = -1.0;
    if (parameter.GetReciprocalWidth(m_dReciprocal))
    {
        m_dTolerance = m_dReciprocal;
    }
    Prepare(status);
    // FilterWithData compares later selectors with this layout, so it must be set before the early
    // return for clusters.
    m_Layout = LayoutOf(selector);
    // The cluster selectors replace whatever axis this would build by their
    // first cluster or record, so they build none.
    if (selector == 3 || selector == 5 || selector == 8 || selector == 9)
    {
        return true;
    }

    TransformatorPtr calibration;
    if (parameter.GetCalibrationTransformator(calibration) && calibration)
    {
        // A clone: growing the axis moves the transformator's index offset.
        m_pAxis = CloneCalibrationTransformator(calibration);
    }
    else
    {
        // Gives the axis at least one step of length: bounds of 500 and 500 with a step of 0.1
        // become 500 and 500.1.
        if (m_dStep > m_dAxisHigh - m_dAxisLow)
        {
            m_dAxisHigh = m_dAxisLow + m_dStep;
        }
        // The axis starts at the truncated low bound, so 200.7 starts it at 200.
        m_pAxis = CreateLinearCalibrationTransformator(
            CreateFunctionalLinearCalibrationConstants(std::trunc(m_dAxisLow), m_dStep),
            CreatePhysicalLinearCalibrationConstants());
    }
    // The wanted bounds move to locals because the members are overwritten next. For masses above
    // 0 the members then describe an empty range, which ExtendAxis is asked to grow to the wanted
    // one.
    const double low = m_dAxisLow;
    const double high = m_dAxisHigh;
    m_dAxisLow = high;
    m_dAxisHigh = 0.0;
    if (!ExtendAxis(low, high))
    {
        // Takes back the prepared flag set above, so the next spectrum starts the preparation
        // again instead of using an axis that was not built.
        ResetAxis();
        return false;
    }
    return true;
}

// Drops the axis together with all sums that are indexed along it. The step and tolerances can
// stay, because PrepareAxis sets them again while the filter is unprepared.
void CSpectraSeqOpImp::ResetAxis()
{
    m_bPrepared = false;
    m_pAxis.reset();
    m_dAxisLow = 0.0;
    m_dAxisHigh = 0.0;
    m_nPointCount = 0;
    for (std::vector<double>* v : {&m_AxisMasses, &m_GridMasses, &m_IntensitySums, &m_WeightSums, &m_PointCounts,
                                   &m_SecondSums})
    {
        v->clear();
    }
    m_ExtraSums.clear();
    // Must return to 0 along with m_ExtraSums, since AddColumnsAt uses this count to index them.
    m_nExtraColumns = 0;
}

} // namespace KORU::QOR
