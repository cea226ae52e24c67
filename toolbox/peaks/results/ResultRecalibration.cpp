// The calibrator facade's recalibration of a whole peak result: the routine
// that CCalibrator::RecalibrateMasses(CBasePeakFinderResult&) reaches through
// the slot of toolbox/calibration/ResultRecalibrationSource.h, which this
// library fills as it loads.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ResultRecalibrationSource.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumColumnSteps.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <vector>

namespace KORU::QOR
{

namespace
{

// The records of a peak list or a WISP result, each through the record form
// (the statuses of single records are not examined); the columns of a sum
// result; nothing for another type.
uint32_t RecalibrateResult(CCalibrator& calibrator, CBasePeakFinderResult& result)
{
    if (result.GetType() == kPeakListResultType)
    {
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result))
        {
            for (tagPeakFinderResult& peak : list->GetPeaks())
            {
                calibrator.RecalibrateMass(peak);
            }
        }
    }
    else if (result.GetType() == kWispResultType)
    {
        if (auto* wisp = dynamic_cast<CWispResult*>(&result))
        {
            for (tagWispFinderResult& peak : wisp->GetWispPeaks())
            {
                calibrator.RecalibrateMass(peak);
            }
        }
    }
    else if (result.GetType() == kSumPeakResultType)
    {
        if (auto* sum = dynamic_cast<CSumPeakFinderResult*>(&result))
        {
            return SUM_COLUMN_STEPS::ConvertColumns(
                *sum,
                [&calibrator](std::vector<double>& masses) { return calibrator.RecalibrateMasses(masses); },
                [&calibrator](const std::vector<double>& masses, std::vector<double>& widths)
                { return calibrator.RecalibrateMassWidths(masses, widths); },
                [&calibrator](const std::vector<double>& left, const std::vector<double>& right,
                              std::vector<double>& areas)
                { return calibrator.RecalibrateAreas(left, right, areas); });
        }
    }
    return CalibrationStatus::kSuccess;
}

[[maybe_unused]] const bool g_ResultRecalibrationInstalled =
    (SetResultRecalibrationRoutine(&RecalibrateResult), true);

} // namespace

} // namespace KORU::QOR

// Named to the linker by the library's target (koru_keep_load_time), so that
// every program that links the library keeps this object and the slot filled.
extern "C" const char koru_toolbox_results_load_time = 0;
