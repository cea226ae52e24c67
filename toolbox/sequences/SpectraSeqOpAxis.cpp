// The common axis of the sequence operation filter and its accumulation
// (selectors 0, 1, 2, 4 and every unlisted value). The axis is the run of
// consecutive indexes of the axis transformator; entry i of every per-point
// vector belongs to index i, whose mass is grid mass i. The axis grows
// below by moving the transformator's index offset, which is absolute
// (index k then denotes the point that had index k + offset at offset 0):
// the points that come in front number old offset - new offset.
#include "toolbox/numerics/ProfileInterpolator.h"
#include "toolbox/sequences/SpectraSeqOp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The per-point vectors of an axis of n points with k extra columns: the
// six sums and masses and the result scratch.
bool WithinBudget(double points, uint32_t extraColumns)
{
    const double perPoint = (7.0 + extraColumns) * static_cast<double>(sizeof(double));
    return points * perPoint <= static_cast<double>(kSequenceMemoryBudget);
}

bool IsIndex(double k)
{
    return k >= 0.0 && k <= static_cast<double>(std::numeric_limits<int32_t>::max() - 1);
}

void Prepend(std::vector<double>& v, size_t n, double value)
{
    v.insert(v.begin(), n, value);
}

} // namespace

bool CSpectraSeqOpImp::ExtendAxis(double low, double high)
{
    if (!m_pAxis)
    {
        return false;
    }
    Koru::WUN::ICalibrationTransformator& axis = *m_pAxis;
    const size_t oldCount = m_nPointCount;
    const double oldOffset = axis.GetIndexOffset();
    double newOffset = oldOffset;
    // An empty axis takes both ends from the spectrum.
    if (oldCount == 0 || m_dAxisLow > low)
    {
        axis.SetIndexOffset(0.0);
        // The integer index itself: truncated toward zero after a small
        // allowance, an index below 0 would move one step up and leave the
        // lowest mass outside the axis.
        const auto shift = static_cast<double>(axis.MassToIndex(low));
        // An index that is not below the current first point adds no point.
        if (oldCount == 0 || shift < oldOffset)
        {
            newOffset = shift;
        }
        axis.SetIndexOffset(newOffset);
    }
    const double front = oldCount == 0 ? 0.0 : oldOffset - newOffset;
    const double top = oldCount == 0 ? high : std::max(m_dAxisHigh, high);
    double k = std::trunc(axis.MassToDIndex(top) + 0.5);
    if (IsIndex(k))
    {
        // A point beyond the nearest index only when the upper mass lies
        // above that index's mass by more than rounding: 1e-8, or 1e-9 of
        // the mass for the large masses, at which a calibration fitted to
        // a measured axis reproduces its last point only to about that.
        const double mass = axis.IndexToMass(static_cast<int32_t>(k));
        if (high > mass && std::fabs(high - mass) > std::max(1e-8, 1e-9 * std::fabs(high)))
        {
            k += 1.0;
        }
    }
    const double count = std::max(k + 1.0, static_cast<double>(oldCount) + front);
    if (!(count >= 1.0) || !IsIndex(count) || !WithinBudget(count, m_nExtraColumns))
    {
        axis.SetIndexOffset(oldOffset);
        return false;
    }

    const auto newCount = static_cast<size_t>(count);
    const auto p = static_cast<size_t>(front);
    m_nPointCount = newCount;
    m_dAxisLow = axis.IndexToMass(0);
    m_dAxisHigh = axis.IndexToMass(static_cast<int32_t>(newCount - 1));
    if (newCount == oldCount)
    {
        return true;
    }
    std::vector<uint32_t> indices;
    std::vector<double> masses;
    if (p > 0)
    {
        indices.resize(p);
        for (size_t i = 0; i < p; ++i)
        {
            indices[i] = static_cast<uint32_t>(i);
        }
        axis.IndicesToMasses(indices, masses);
        m_GridMasses.insert(m_GridMasses.begin(), masses.begin(), masses.end());
        // A centroid point that never gets a contribution reports its grid
        // mass, wherever it came from.
        m_AxisMasses.insert(m_AxisMasses.begin(), masses.begin(), masses.end());
        for (std::vector<double>* v : {&m_IntensitySums, &m_WeightSums, &m_SecondSums, &m_PointCounts})
        {
            Prepend(*v, p, 0.0);
        }
        for (auto& column : m_ExtraSums)
        {
            Prepend(column, p, 0.0);
        }
    }
    const size_t first = p + oldCount;
    indices.resize(newCount - first);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = static_cast<uint32_t>(first + i);
    }
    axis.IndicesToMasses(indices, masses);
    for (std::vector<double>* v : {&m_AxisMasses, &m_GridMasses})
    {
        v->reserve(newCount);
        v->insert(v->end(), masses.begin(), masses.end());
    }
    for (std::vector<double>* v : {&m_IntensitySums, &m_WeightSums, &m_PointCounts, &m_SecondSums})
    {
        v->reserve(newCount);
        v->resize(newCount, 0.0);
    }
    for (auto& column : m_ExtraSums)
    {
        column.reserve(newCount);
        column.resize(newCount, 0.0);
    }
    return true;
}

void CSpectraSeqOpImp::AccumulateOnAxis(const std::vector<double>& x, const std::vector<double>& y,
                                        const CSpectrumDataParameter& data, uint32_t* status)
{
    if (x.empty() || x.size() != y.size())
    {
        return;
    }
    const Call call = ReadCall(data, x.size());
    const uint32_t selector = call.selector;
    if (!m_bPrepared)
    {
        m_nExtraColumns = call.columns.count;
        m_ExtraSums.assign(call.columns.count, {});
        m_dAxisLow = x.front();
        m_dAxisHigh = x.back();
        if (!PrepareAxis(status, selector))
        {
            *status = kSequenceRefused;
            return;
        }
        if (selector == 4)
        {
            m_dMassOffset = FractionalOffset(x, y, false);
        }
    }
    // The centroid binning places the offset-corrected masses: the axis
    // covers them as well as the masses themselves, so that a point shifted
    // below or above the axis is not piled onto its end point.
    double low = std::min(x.front(), x.back());
    double high = std::max(x.front(), x.back());
    if (selector == 4)
    {
        low = std::min(low, low - m_dMassOffset);
        high = std::max(high, high - m_dMassOffset);
    }
    if (!ExtendAxis(low, high))
    {
        *status = kSequenceRefused;
        return;
    }
    const double w = call.weight;
    m_dTotalWeight += w;
    if (call.mode >= 1 && call.mode <= 3)
    {
        if (selector == 1 || selector == 4)
        {
            BinOntoAxis(x, y, w, call.columns, selector == 4);
        }
        else if (selector == 2)
        {
            TransformatorPtr own;
            const bool sameAxis = data.GetCalibrationTransformator(own) && own && m_pAxis &&
                                  own->IsEqual(m_pAxis) && x == m_AxisMasses;
            if (sameAxis)
            {
                for (size_t j = 0; j < x.size(); ++j)
                {
                    m_IntensitySums[j] += w * y[j];
                    AddColumnsAt(j, j, call.columns);
                    m_WeightSums[j] += w;
                }
            }
            else
            {
                InterpolateOntoAxis(x, y, w, call.columns);
            }
        }
    }
    if (call.mode == 2)
    {
        std::fill(m_WeightSums.begin(), m_WeightSums.end(), 1.0);
    }
}

void CSpectraSeqOpImp::BinOntoAxis(const std::vector<double>& x, const std::vector<double>& y, double w,
                                   const Columns& columns, bool centroids)
{
    std::vector<double> placed = x;
    if (centroids)
    {
        for (double& m : placed)
        {
            m -= m_dMassOffset;
        }
    }
    std::vector<double> positions;
    CProfileInterpolator::GetIndices(centroids ? m_GridMasses : m_AxisMasses, placed, positions);
    for (size_t j = 0; j < x.size(); ++j)
    {
        if (!std::isfinite(placed[j]))
        {
            continue;
        }
        const size_t i = std::min(static_cast<size_t>(positions[j] + 0.5), m_nPointCount - 1);
        m_IntensitySums[i] += w * y[j];
        AddColumnsAt(i, j, columns);
        m_WeightSums[i] += w;
        m_PointCounts[i] += 1.0;
        if (!centroids)
        {
            m_SecondSums[i] += y[j];
            continue;
        }
        // The centroid takes the unshifted mass and the unweighted
        // intensity; a point whose intensities sum to nothing keeps it.
        const double t = y[j] + m_SecondSums[i];
        if (std::fabs(t) > 1e-8)
        {
            m_AxisMasses[i] = (x[j] * y[j] + m_AxisMasses[i] * m_SecondSums[i]) / t;
            m_SecondSums[i] = t;
        }
    }
}

void CSpectraSeqOpImp::AddToAxisPoint(size_t i, size_t k, double f, const std::vector<double>& y, double w,
                                      const Columns& columns)
{
    // f = 1 takes point k alone (an end of the spectrum).
    const bool both = f < 1.0;
    double sum = f * w * y[k];
    double weight = f * w;
    if (both)
    {
        sum += (1.0 - f) * w * y[k + 1];
        weight += (1.0 - f) * w;
    }
    m_IntensitySums[i] += sum;
    if (ColumnsAdd(columns))
    {
        for (uint32_t v = 0; v < m_nExtraColumns; ++v)
        {
            const std::vector<double>& column = *columns.list[v];
            m_ExtraSums[v][i] += both ? f * column[k] + (1.0 - f) * column[k + 1] : column[k];
        }
    }
    m_WeightSums[i] += weight;
    m_PointCounts[i] += 1.0;
    m_SecondSums[i] = m_IntensitySums[i];
}

void CSpectraSeqOpImp::InterpolateOntoAxis(const std::vector<double>& x, const std::vector<double>& y, double w,
                                           const Columns& columns)
{
    const size_t n = y.size();
    if (n == 1)
    {
        // A spectrum of one point feeds only the axis point nearest to it.
        if (std::isfinite(x[0]))
        {
            const double position = CProfileInterpolator::GetIndex(m_AxisMasses, x[0], -1.0);
            AddToAxisPoint(std::min(static_cast<size_t>(position + 0.5), m_nPointCount - 1), 0, 1.0, y, w,
                           columns);
        }
        return;
    }
    std::vector<double> positions;
    CProfileInterpolator::GetIndices(x, m_AxisMasses, positions);
    const size_t count = std::min({m_IntensitySums.size(), m_PointCounts.size(), m_SecondSums.size(),
                                   m_WeightSums.size(), positions.size()});
    for (size_t i = 0; i < count; ++i)
    {
        const double p = positions[i];
        const auto k = static_cast<size_t>(p);
        if (p > 0.0 && k + 1 < n)
        {
            // Inside the spectrum, the first sample interval included.
            AddToAxisPoint(i, k, 1.0 - (p - static_cast<double>(k)), y, w, columns);
        }
        else if (p <= 0.0)
        {
            // At or below the first mass: its intensity whole within half an
            // axis step.
            if (i + 1 < m_AxisMasses.size() && (m_AxisMasses[i] + m_AxisMasses[i + 1]) / 2.0 > x[0])
            {
                AddToAxisPoint(i, 0, 1.0, y, w, columns);
            }
        }
        else if (i > 0 && (m_AxisMasses[i - 1] + m_AxisMasses[i]) / 2.0 < x[n - 1])
        {
            AddToAxisPoint(i, n - 1, 1.0, y, w, columns);
        }
    }
}

} // namespace KORU::QOR
