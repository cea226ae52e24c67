// The calibrator facade's recalibration of a whole peak result, defined here
// because it needs the result classes.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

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
    return GetCalibrationError();
}

} // namespace KORU::QOR
