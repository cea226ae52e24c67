// The calibrator facade's recalibration of a whole peak result, defined here
// because it needs the result classes.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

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
            if (!sum->HoldsColumn(SumColumn::Mass))
            {
                return CalibrationStatus::kPeakWithoutMass;
            }
            std::vector<double> masses;
            sum->GetMasses(masses);
            const std::vector<double> oldMasses = masses;
            uint32_t status = RecalibrateMasses(masses);
            if (status != CalibrationStatus::kSuccess)
            {
                return status;
            }
            sum->SetMasses(masses);
            if (sum->HoldsColumn(SumColumn::Fwhm))
            {
                std::vector<double> widths;
                sum->GetFwhms(widths);
                status = RecalibrateMassWidths(oldMasses, widths);
                if (status != CalibrationStatus::kSuccess)
                {
                    return status;
                }
                sum->SetFwhms(widths);
            }
            if (sum->HoldsColumn(SumColumn::LeftIndex) && sum->HoldsColumn(SumColumn::RightIndex) &&
                sum->HoldsColumn(SumColumn::Area))
            {
                std::vector<double> left;
                std::vector<double> right;
                std::vector<double> areas;
                sum->GetColumn(SumColumn::LeftIndex, left);
                sum->GetColumn(SumColumn::RightIndex, right);
                sum->GetAreas(areas);
                status = RecalibrateAreas(left, right, areas);
                if (status != CalibrationStatus::kSuccess)
                {
                    return status;
                }
                sum->SetAreas(areas);
            }
        }
    }
    return GetCalibrationError();
}

} // namespace KORU::QOR
