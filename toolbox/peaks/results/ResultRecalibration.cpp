// The calibrator facade's recalibration of a whole peak result, defined here
// because it needs the result classes.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace KORU::QOR
{

namespace
{

// A peak without the property carries -1.0 in a column that holds values:
// no value to convert, so it stays as it is.
constexpr double kMissing = -1.0;

// The positions below `count` where every one of the columns holds a value.
std::vector<size_t> PositionsWithValues(size_t count, std::initializer_list<const std::vector<double>*> columns)
{
    std::vector<size_t> positions;
    for (size_t i = 0; i < count; ++i)
    {
        if (std::all_of(columns.begin(), columns.end(),
                        [i](const std::vector<double>* c) { return i < c->size() && (*c)[i] != kMissing; }))
        {
            positions.push_back(i);
        }
    }
    return positions;
}

std::vector<double> Gather(const std::vector<double>& column, const std::vector<size_t>& positions)
{
    std::vector<double> values;
    values.reserve(positions.size());
    for (size_t i : positions)
    {
        values.push_back(column[i]);
    }
    return values;
}

void Scatter(const std::vector<double>& values, const std::vector<size_t>& positions, std::vector<double>& column)
{
    for (size_t k = 0; k < positions.size() && k < values.size(); ++k)
    {
        column[positions[k]] = values[k];
    }
}

// The masses, then the widths at the old masses, then the areas over their
// borders, each over the peaks that have the values it needs. The columns
// are written back only when every step gave 1, so that a failed step
// leaves the result as it was.
uint32_t RecalibrateSumColumns(CCalibrator& calibrator, CSumPeakFinderResult& sum)
{
    std::vector<double> masses;
    sum.GetMasses(masses);
    const std::vector<double> oldMasses = masses;
    const std::vector<size_t> massAt = PositionsWithValues(masses.size(), {&masses});
    std::vector<double> values = Gather(masses, massAt);
    uint32_t status = calibrator.RecalibrateMasses(values);
    if (status != CalibrationStatus::kSuccess)
    {
        return status;
    }
    Scatter(values, massAt, masses);

    std::vector<double> widths;
    sum.GetFwhms(widths);
    if (sum.HoldsColumn(SumColumn::Fwhm))
    {
        const std::vector<size_t> at = PositionsWithValues(widths.size(), {&oldMasses, &widths});
        values = Gather(widths, at);
        status = calibrator.RecalibrateMassWidths(Gather(oldMasses, at), values);
        if (status != CalibrationStatus::kSuccess)
        {
            return status;
        }
        Scatter(values, at, widths);
    }

    std::vector<double> areas;
    sum.GetAreas(areas);
    const bool withAreas = sum.HoldsColumn(SumColumn::LeftIndex) && sum.HoldsColumn(SumColumn::RightIndex) &&
                           sum.HoldsColumn(SumColumn::Area);
    if (withAreas)
    {
        std::vector<double> left;
        std::vector<double> right;
        sum.GetColumn(SumColumn::LeftIndex, left);
        sum.GetColumn(SumColumn::RightIndex, right);
        const std::vector<size_t> at = PositionsWithValues(areas.size(), {&areas, &left, &right});
        values = Gather(areas, at);
        status = calibrator.RecalibrateAreas(Gather(left, at), Gather(right, at), values);
        if (status != CalibrationStatus::kSuccess)
        {
            return status;
        }
        Scatter(values, at, areas);
    }

    sum.SetMasses(masses);
    if (sum.HoldsColumn(SumColumn::Fwhm))
    {
        sum.SetFwhms(widths);
    }
    if (withAreas)
    {
        sum.SetAreas(areas);
    }
    return CalibrationStatus::kSuccess;
}

} // namespace

uint32_t CCalibrator::RecalibrateMasses(CBasePeakFinderResult& result)
{
    if (!Ready() || m_nStatus != CalibrationStatus::kSuccess)
    {
        return m_nStatus;
    }
    if (result.GetType() == kPeakListResultType)
    {
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result))
        {
            for (tagPeakFinderResult& peak : list->GetPeaks())
            {
                RecalibrateMass(peak);
            }
        }
    }
    else if (result.GetType() == kWispResultType)
    {
        if (auto* wisp = dynamic_cast<CWispResult*>(&result))
        {
            for (tagWispFinderResult& peak : wisp->GetWispPeaks())
            {
                RecalibrateMass(peak);
            }
        }
    }
    else if (result.GetType() == kSumPeakResultType)
    {
        auto* sum = dynamic_cast<CSumPeakFinderResult*>(&result);
        if (sum != nullptr)
        {
            if (!sum->HoldsColumn(SumColumn::Mass))
            {
                return CalibrationStatus::kPeakWithoutMass;
            }
            const uint32_t status = RecalibrateSumColumns(*this, *sum);
            if (status != CalibrationStatus::kSuccess)
            {
                return status;
            }
        }
    }
    return GetCalibrationError();
}

} // namespace KORU::QOR
