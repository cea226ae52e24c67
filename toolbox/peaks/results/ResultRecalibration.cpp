// The calibrator facade's recalibration of a whole peak result, defined here
// because it needs the result classes.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumColumnSteps.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <vector>

namespace KORU::QOR
{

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
            const uint32_t status = SUM_COLUMN_STEPS::ConvertColumns(
                *sum, [this](std::vector<double>& masses) { return RecalibrateMasses(masses); },
                [this](const std::vector<double>& masses, std::vector<double>& widths)
                { return RecalibrateMassWidths(masses, widths); },
                [this](const std::vector<double>& left, const std::vector<double>& right, std::vector<double>& areas)
                { return RecalibrateAreas(left, right, areas); });
            if (status != CalibrationStatus::kSuccess)
            {
                return status;
            }
        }
    }
    return GetCalibrationError();
}

} // namespace KORU::QOR
