/*
 * Connects the sequence filters to the factory and supplies the grid step that the mass-axis slot
 * calls. The grid step sets up a filter, feeds it one spectrum and takes the result, checking the
 * status after each stage. The caller's vectors are replaced only once the result has passed its
 * checks.
 */
#include "toolbox/sequences/SequenceRegistration.h"

#include "toolbox/calibration/MassAxisFilterSlot.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/SpectrumDataParameter.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/sequences/PeaklistCondensation.h"
#include "toolbox/sequences/SpectraSeqOp.h"
#include "toolbox/sequences/SpectraSeqOpCalib.h"

#include <mutex>

namespace KORU::QOR
{

bool PutOntoCalibrationGrid(CCalibrator& calibrator, std::vector<double>& x, std::vector<double>& y)
{
    // A new filter for each call, so no axis or sums carry over from an earlier spectrum.
    CFilter filter(19u);
    CSpectraSeqOpParameter parameter;
    parameter.SetSubMode(2);
    // Operation 2 falls under the default case of LayoutOf and so accumulates on the common axis.
    parameter.SetOperation(2);
    if (!parameter.SetCalibrator(calibrator))
    {
        return false;
    }
    uint32_t status = 1;
    filter.SetParameter(parameter, &status);
    if (status != 1)
    {
        return false;
    }
    CSpectrumDataParameter data;
    if (!data.SetCalibrator(calibrator))
    {
        return false;
    }
    data.SetWeight(1.0);
    filter.FilterWithData(&x, &y, data, &status);
    if (status != 1)
    {
        return false;
    }
    CSpectraSeqFilterResult result;
    filter.GetResult(result, &status);
    std::vector<double> gridX;
    std::vector<double> gridY;
    result.GetXValues(gridX);
    result.GetYValues(gridY);
    if (status != 1 || gridX.empty() || gridX.size() != gridY.size())
    {
        return false;
    }
    // The calibrator stays as it is when the result carries no calibration.
    result.GetCalibrator(calibrator);
    x = std::move(gridX);
    y = std::move(gridY);
    return true;
}

void RegisterSequenceFilters()
{
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished; if it throws, the next call tries
    // again.
    std::call_once(once,
                   []
                   {
                       RegisterPeakFinders();
                       RegisterFilterClass<CSpectraSeqOpImp>(19);
                       RegisterFilterClass<CSpectraSeqOpCalibImp>(20);
                       RegisterFilterClass<CPeaklistCondensationImp>(25);
                       SetMassAxisFilterStep(&PutOntoCalibrationGrid);
                   });
}

} // namespace KORU::QOR
