// Fixed-grid bin averaging (selectors 6 and 7): the first spectrum lays a
// grid of bins over a mass range, evenly spaced in mass, in log mass or in
// reciprocal mass; every later point goes into the averaging record of its
// nearest bin after the mass offset is subtracted. Selector 6 averages the
// positions with weight 1 per point, selector 7 with the absolute weighted
// intensity.
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/sequences/SpectraSeqOp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The accepted mass range when the parameter gives none: +-2^1023.
constexpr double kUnboundedMass = 8.98846567431158e307;

// The fractional part of a value.
double Fraction(double value)
{
    return value - std::floor(value);
}

// A spread from its mean square and mean; a difference below 0 by rounding
// alone counts as 0, a clearly negative one (negative weights) as no
// number.
double Spread(double meanSquare, double mean)
{
    const double variance = meanSquare - mean * mean;
    if (variance < 0.0 && variance > -1e-12)
    {
        return 0.0;
    }
    return std::sqrt(variance);
}

} // namespace

double CSpectraSeqOpImp::FractionalOffset(const std::vector<double>& x, const std::vector<double>& y,
                                          bool positiveOnly)
{
    const size_t n = std::min(x.size(), y.size());
    double sy = 0.0;
    double sa = 0.0;
    double saa = 0.0;
    double sb = 0.0;
    double sbb = 0.0;
    for (size_t j = 0; j < n; ++j)
    {
        if ((positiveOnly && !(y[j] > 0.0)) || !std::isfinite(x[j]))
        {
            continue;
        }
        const double a = Fraction(x[j]);
        const double b = Fraction(x[j] + 0.5);
        sy += y[j];
        sa += y[j] * a;
        saa += y[j] * a * a;
        sb += y[j] * b;
        sbb += y[j] * b * b;
    }
    if (!(sy > 0.0))
    {
        return 0.0;
    }
    const double ma = sa / sy;
    const double mb = sb / sy;
    const double spreadA = Spread(saa / sy, ma);
    const double spreadB = Spread(sbb / sy, mb);
    if (!std::isfinite(spreadA) || !std::isfinite(spreadB))
    {
        return 0.0;
    }
    const double offset = spreadB >= spreadA ? (ma > 0.5 ? ma - 1.0 : ma) : mb - 0.5;
    return std::fabs(offset) <= 1.0 ? offset : 0.0;
}

double CSpectraSeqOpImp::EstimateMassOffset(const std::vector<double>& x, const std::vector<double>& y)
{
    return FractionalOffset(x, y, true);
}

bool CSpectraSeqOpImp::PrepareGrid(const std::vector<double>& x, const std::vector<double>& y,
                                   uint32_t columnCount, uint32_t* status)
{
    const CSpectraSeqOpParameter& parameter = Parameter();
    double low = x.front();
    double high = x.back();
    parameter.GetAxisRange(low, high);
    double step = 0.1;
    parameter.GetAbsoluteWidth(step);
    double tolerance = step;
    double reciprocal = -1.0;
    double ppm = -1.0;
    double logStep = 1.0;
    double bins = 0.0;
    if (parameter.GetReciprocalWidth(reciprocal))
    {
        tolerance = reciprocal;
        low = std::max(low, 1.0);
        bins = std::trunc((1.0 / low - 1.0 / high) / tolerance + 0.5);
        high = 1.0 / (1.0 / low - bins * tolerance);
    }
    else if (parameter.GetPpmWidth(ppm))
    {
        tolerance = ppm / 1000000.0;
        low = std::max(low, 1.0);
        logStep = std::log(1.0 + tolerance);
        bins = std::trunc(std::log(high / low) / logStep + 0.5);
        high = std::pow(1.0 + tolerance, bins) * low;
    }
    else
    {
        bins = std::trunc((high - low) / step + 0.5);
        high = bins * step + low;
    }
    // A first spectrum whose masses descend (without an axis range) gives a
    // negative number of bins: there is no grid to lay.
    if (!(bins >= 0.0))
    {
        *status = kSequenceBadRange;
        return false;
    }
    const double perRecord = static_cast<double>(sizeof(CAverageData)) +
                             (columnCount > CAverageData::kInlineColumns ? columnCount * sizeof(double) : 0.0);
    if (!((bins + 1.0) * perRecord <= static_cast<double>(kSequenceMemoryBudget)))
    {
        *status = kSequenceRefused;
        return false;
    }
    const auto count = static_cast<size_t>(bins) + 1;
    std::vector<CAverageData> records(count);
    for (CAverageData& record : records)
    {
        record.SetColumnCount(columnCount);
    }

    TransformatorPtr calibration;
    if (parameter.GetCalibrationTransformator(calibration) && calibration)
    {
        // A clone: the record result normalises the calibration it hands out.
        m_pAxis = CloneCalibrationTransformator(calibration);
    }
    m_dGridLow = low;
    m_dGridHigh = high;
    m_dStep = step;
    m_dTolerance = tolerance;
    m_dReciprocal = reciprocal;
    m_dPpm = reciprocal > 0.0 ? -1.0 : ppm;
    m_dGridLogStep = logStep;
    m_nPointCount = count;
    m_dAxisLow = -kUnboundedMass;
    parameter.GetRangeStart(m_dAxisLow);
    m_dAxisHigh = kUnboundedMass;
    parameter.GetRangeEnd(m_dAxisHigh);
    m_dMassOffset = 0.0;
    if (!parameter.GetAxisOffset(m_dMassOffset))
    {
        m_dMassOffset = EstimateMassOffset(x, y);
    }
    m_nExtraColumns = columnCount;
    m_Records.swap(records);
    m_RecordOrder.resize(count);
    for (size_t b = 0; b < count; ++b)
    {
        m_RecordOrder[b] = b;
    }
    Prepare(status);
    m_Layout = Layout::Grid;
    return true;
}

void CSpectraSeqOpImp::AccumulateGridBins(const std::vector<double>& x, const std::vector<double>& y,
                                          const CSpectrumDataParameter& data, uint32_t* status)
{
    if (x.empty() || x.size() != y.size())
    {
        *status = kSequenceBadRange;
        return;
    }
    const Call call = ReadCall(data, x.size());
    const uint32_t selector = call.selector;
    const bool sumMode = call.mode == 2;
    const Columns& columns = call.columns;
    if (!m_bPrepared && !PrepareGrid(x, y, columns.count, status))
    {
        return;
    }
    const double w = call.weight;
    m_dTotalWeight += w;
    const uint32_t used = std::min(columns.count, m_nExtraColumns);
    const double lastBin = static_cast<double>(m_nPointCount - 1);
    for (size_t j = 0; j < x.size(); ++j)
    {
        if (!(m_dAxisLow <= x[j] && x[j] <= m_dAxisHigh))
        {
            continue;
        }
        const double xs = x[j] - m_dMassOffset;
        if (!(m_dGridLow < xs && xs < m_dGridHigh))
        {
            continue;
        }
        double b = 0.0;
        if (m_dReciprocal > 0.0)
        {
            b = (1.0 / m_dGridLow - 1.0 / xs) / m_dReciprocal + 0.5;
        }
        else if (m_dPpm >= 0.0)
        {
            b = std::log(xs / m_dGridLow) / m_dGridLogStep + 0.5;
        }
        else
        {
            b = (xs - m_dGridLow) / m_dStep + 0.5;
        }
        CAverageData& record = m_Records[b < lastBin ? static_cast<size_t>(b) : m_nPointCount - 1];
        const double wy = w * y[j];
        const double f = selector == 6 ? 1.0 : std::fabs(wy);
        record.m_dPosition += f * x[j];
        record.m_dIntensitySum += wy;
        record.m_dWeightSum += w;
        record.m_dCount += 1.0;
        record.m_dPositionWeight += f;
        double* sums = record.Columns();
        for (uint32_t v = 0; v < used; ++v)
        {
            const double value = (*columns.list[v])[j];
            sums[v] += sumMode ? value : f * value;
        }
    }
}

} // namespace KORU::QOR
