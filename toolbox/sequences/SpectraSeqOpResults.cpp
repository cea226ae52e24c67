// The results of the sequence operation filter: per-point or per-cluster
// sums on the axis (selectors 0 to 5 and every unlisted value) and the
// averaging records with the merge of neighbouring records (6 to 9). Both
// only read the accumulators, so a later GetResult reflects later spectra.
// A divisor whose magnitude is at most 1e-10 (a point or record that
// received no weight, a total weight of 0) is not applied: the sum stays.
#include "toolbox/sequences/SpectraSeqOp.h"

#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

double Divided(double sum, double divisor)
{
    return std::fabs(divisor) <= 1e-10 ? sum : sum / divisor;
}

bool IsKept(const CAverageData& record)
{
    return record.m_dCount > 0.5 && record.m_dPositionWeight > 0.0;
}

// One output entry of the record result.
struct RecordEntry
{
    double positionSum = 0.0;
    double positionWeight = 0.0;
    double count = 0.0;
    double intensity = 0.0;
    double weight = 0.0;
    std::vector<double> columns;

    void Add(double p, const CAverageData& record)
    {
        positionSum += p;
        positionWeight += record.m_dPositionWeight;
        count += record.m_dCount;
        intensity += record.m_dIntensitySum;
        weight += record.m_dWeightSum;
        const double* sums = record.Columns();
        for (size_t v = 0; v < columns.size(); ++v)
        {
            columns[v] += sums[v];
        }
    }
};

} // namespace

void CSpectraSeqOpImp::NormaliseTransformator()
{
    if (!m_pAxis || m_pAxis->GetIndexOffset() == 0.0)
    {
        return;
    }
    const double first = m_pAxis->MassToRaw(m_dAxisLow);
    const double last = m_pAxis->MassToRaw(m_dAxisHigh);
    // The ends of a grid's accepted range may lie where the calibration has
    // no raw value (+-2^1023 when the parameter gives none): the
    // calibration is then handed out as it is.
    if (!std::isfinite(first) || !std::isfinite(last))
    {
        return;
    }
    m_pAxis->SetIndexOffset(0.0);
    m_pAxis->SetRawRange(first, last);
}

void CSpectraSeqOpImp::BuildAxisResult()
{
    const uint32_t mode = SubMode();
    const size_t n = m_IntensitySums.size();
    const auto divisor = [&](size_t i) { return mode == 1 ? m_dTotalWeight : mode == 3 ? m_WeightSums[i] : 1.0; };
    m_ResultIntensities.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        m_ResultIntensities[i] = Divided(m_IntensitySums[i], divisor(i));
    }
    ExtraColumnList columns;
    for (const std::vector<double>& sums : m_ExtraSums)
    {
        auto column = std::make_shared<std::vector<double>>(sums.size());
        for (size_t i = 0; i < sums.size(); ++i)
        {
            (*column)[i] = Divided(sums[i], i < n ? divisor(i) : 1.0);
        }
        columns.push_back(std::move(column));
    }
    NormaliseTransformator();

    CSpectraSeqFilterResult& result = OwnResult();
    result.Reset();
    result.SetCalibrationTransformator(m_pAxis);
    result.SetXValues(m_AxisMasses);
    result.SetYValues(m_ResultIntensities);
    result.SetOccurrences(m_WeightSums);
    result.SetSecondaryValues(m_SecondSums);
    result.SetCounts(m_PointCounts);
    if (m_nExtraColumns != 0)
    {
        result.SetExtraColumns(columns);
    }
}

void CSpectraSeqOpImp::BuildRecordResult()
{
    const size_t count = m_RecordOrder.size();
    const uint32_t mode = SubMode();
    const uint32_t selector = Selector();
    const bool grid = selector == 6 || selector == 7;
    const bool sumMode = mode == 2;
    std::vector<double> positions;
    std::vector<double> intensities;
    std::vector<double> weights;
    std::vector<double> positionWeights;
    std::vector<double> counts;
    std::vector<std::vector<double>> columns(m_nExtraColumns);
    for (std::vector<double>* v : {&positions, &intensities, &weights, &positionWeights, &counts})
    {
        v->reserve(count);
    }
    // The position sum and mean of a record.
    const auto sumOf = [&](const CAverageData& r) { return grid ? r.m_dPosition : r.m_dPosition * r.m_dPositionWeight; };
    const auto meanOf = [&](const CAverageData& r) { return grid ? r.m_dPosition / r.m_dPositionWeight : r.m_dPosition; };

    size_t i = 0;
    while (i < count)
    {
        const CAverageData& record = RecordAt(m_RecordOrder[i]);
        if (!IsKept(record))
        {
            ++i;
            continue;
        }
        RecordEntry entry;
        entry.columns.assign(m_nExtraColumns, 0.0);
        entry.Add(sumOf(record), record);
        double mean = meanOf(record);
        size_t last = i;
        // Up to three following places join while their means stay within
        // the tolerance of the running mean; empty places are passed over.
        for (size_t t = 1; t <= 3 && i + t < count; ++t)
        {
            const CAverageData& candidate = RecordAt(m_RecordOrder[i + t]);
            if (!IsKept(candidate))
            {
                continue;
            }
            if (!(Distance(meanOf(candidate), mean) < m_dTolerance))
            {
                break;
            }
            entry.Add(sumOf(candidate), candidate);
            mean = entry.positionSum / entry.positionWeight;
            last = i + t;
        }
        positions.push_back(entry.positionSum / entry.positionWeight);
        positionWeights.push_back(entry.positionWeight);
        counts.push_back(entry.count);
        weights.push_back(entry.weight);
        double intensity = entry.intensity;
        if (!sumMode)
        {
            intensity = Divided(intensity, mode == 3 ? entry.weight : m_dTotalWeight);
            for (double& value : entry.columns)
            {
                value = Divided(value, entry.positionWeight);
            }
        }
        intensities.push_back(intensity);
        for (size_t v = 0; v < columns.size(); ++v)
        {
            columns[v].push_back(entry.columns[v]);
        }
        i = last + 1;
    }
    if (!m_bClusterMode)
    {
        NormaliseTransformator();
    }

    CSpectraSeqFilterResult& result = OwnResult();
    result.Reset();
    result.SetCalibrationTransformator(m_pAxis);
    result.SetXValues(positions);
    result.SetYValues(intensities);
    result.SetOccurrences(weights);
    result.SetSecondaryValues(positionWeights);
    result.SetCounts(counts);
    if (m_nExtraColumns != 0)
    {
        ExtraColumnList list;
        for (std::vector<double>& column : columns)
        {
            list.push_back(std::make_shared<std::vector<double>>(std::move(column)));
        }
        result.SetExtraColumns(list);
    }
}

} // namespace KORU::QOR
