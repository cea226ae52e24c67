// The three column steps that move a sum result from one calibration to
// another, shared by the facade's recalibration and the calibration tools'
// transfer: the masses, the widths at the masses from before, and the
// areas over their borders.
#pragma once

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace KORU::QOR::SUM_COLUMN_STEPS
{

// The positions below `count` at which every one of the columns holds a
// value. A peak without the property carries the placeholder: no value to
// convert, so it stays as it is.
inline std::vector<size_t> PositionsWithValues(size_t count,
                                               std::initializer_list<const std::vector<double>*> columns)
{
    std::vector<size_t> positions;
    for (size_t i = 0; i < count; ++i)
    {
        if (std::all_of(columns.begin(), columns.end(), [i](const std::vector<double>* c)
                        { return i < c->size() && (*c)[i] != CSumPeakFinderResult::kMissing; }))
        {
            positions.push_back(i);
        }
    }
    return positions;
}

inline std::vector<double> Gather(const std::vector<double>& column, const std::vector<size_t>& positions)
{
    std::vector<double> values;
    values.reserve(positions.size());
    for (size_t i : positions)
    {
        values.push_back(column[i]);
    }
    return values;
}

inline void Scatter(const std::vector<double>& values, const std::vector<size_t>& positions,
                    std::vector<double>& column)
{
    for (size_t k = 0; k < positions.size() && k < values.size(); ++k)
    {
        column[positions[k]] = values[k];
    }
}

// 108 without a mass column. Otherwise each step runs over the peaks that
// have the values it needs and must give 1: masses(values), widths(old
// masses, values) when the width column holds values, areas(left, right,
// values) when the area and both border columns do. The columns are
// written back only when every step gave 1, so that a failed step leaves
// the result as it was; its status is returned.
template <class Masses, class Widths, class Areas>
uint32_t ConvertColumns(CSumPeakFinderResult& sum, Masses masses, Widths widths, Areas areas)
{
    constexpr uint32_t kDone = 1;
    if (!sum.HoldsColumn(SumColumn::Mass))
    {
        return CalibrationStatus::kPeakWithoutMass;
    }
    std::vector<double> massColumn;
    sum.GetMasses(massColumn);
    const std::vector<double> oldMasses = massColumn;
    const std::vector<size_t> massAt = PositionsWithValues(massColumn.size(), {&massColumn});
    std::vector<double> values = Gather(massColumn, massAt);
    uint32_t status = masses(values);
    if (status != kDone)
    {
        return status;
    }
    Scatter(values, massAt, massColumn);

    const bool withWidths = sum.HoldsColumn(SumColumn::Fwhm);
    std::vector<double> widthColumn;
    sum.GetFwhms(widthColumn);
    if (withWidths)
    {
        const std::vector<size_t> at = PositionsWithValues(widthColumn.size(), {&oldMasses, &widthColumn});
        values = Gather(widthColumn, at);
        if ((status = widths(Gather(oldMasses, at), values)) != kDone)
        {
            return status;
        }
        Scatter(values, at, widthColumn);
    }

    const bool withAreas = sum.HoldsColumn(SumColumn::Area) && sum.HoldsColumn(SumColumn::LeftIndex) &&
                           sum.HoldsColumn(SumColumn::RightIndex);
    std::vector<double> areaColumn;
    sum.GetAreas(areaColumn);
    if (withAreas)
    {
        std::vector<double> left;
        std::vector<double> right;
        sum.GetColumn(SumColumn::LeftIndex, left);
        sum.GetColumn(SumColumn::RightIndex, right);
        const std::vector<size_t> at = PositionsWithValues(areaColumn.size(), {&areaColumn, &left, &right});
        values = Gather(areaColumn, at);
        if ((status = areas(Gather(left, at), Gather(right, at), values)) != kDone)
        {
            return status;
        }
        Scatter(values, at, areaColumn);
    }

    sum.SetMasses(massColumn);
    if (withWidths)
    {
        sum.SetFwhms(widthColumn);
    }
    if (withAreas)
    {
        sum.SetAreas(areaColumn);
    }
    return kDone;
}

} // namespace KORU::QOR::SUM_COLUMN_STEPS
