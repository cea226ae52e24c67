// The calibration tools' transfer of a whole peak result.
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/peaks/results/SumColumnSteps.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <vector>

namespace KORU::QOR
{

using namespace CALIBRATION_TOOLS;

namespace
{

// Every record transferred; the first status other than 1 is kept, so that
// a record that fails does not go unseen.
template <class Records, class Transfer> uint32_t TransferAll(Records& records, Transfer transfer)
{
    // A failure does not stop the loop, so later records are still transferred: statuses 1, 5 and
    // 7 return 5. An empty list returns kDone.
    uint32_t first = kDone;
    for (auto& record : records)
    {
        const uint32_t status = transfer(record);
        if (first == kDone)
        {
            first = status;
        }
    }
    return first;
}

} // namespace

// Dispatches on the kind of result and changes it in place. Both transformators are checked up
// front, so an empty one is reported even for a result without peaks.
uint32_t CCalibrationTools::TransferPeakResult(CBasePeakFinderResult& result, CalibrationTransformatorPtr source,
                                               CalibrationTransformatorPtr target) const
{
    if (!source || !target)
    {
        return kEmptyTransformator;
    }
    // The type code picks the branch and the dynamic_cast confirms it. If the two disagree, or the
    // type is not listed, the result stays unchanged and kDone is returned.
    switch (result.GetType())
    {
    case kPeakListResultType:
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result))
        {
            return TransferAll(list->GetPeaks(), [&](tagPeakFinderResult& r) { return TransferPeak(r, source, target); });
        }
        break;
    case kWispResultType:
        // WISP records go through TransferWispPeak, which also moves the additional positions,
        // widths and areas that TransferPeak does not know.
        if (auto* wisp = dynamic_cast<CWispResult*>(&result))
        {
            return TransferAll(wisp->GetWispPeaks(),
                               [&](tagWispFinderResult& r) { return TransferWispPeak(r, source, target); });
        }
        break;
    case kSumPeakResultType:
        if (auto* sum = dynamic_cast<CSumPeakFinderResult*>(&result))
        {
            // A sum peak result is handled by columns rather than records. The callbacks supply
            // the transfers for masses, for widths at given masses and for areas between left and
            // right borders; ConvertColumns decides when each is applied.
            return SUM_COLUMN_STEPS::ConvertColumns(
                *sum, [&](std::vector<double>& masses) { return TransferPositions(masses, source, target); },
                [&](const std::vector<double>& masses, std::vector<double>& widths)
                { return TransferWidths(masses, widths, source, target); },
                [&](const std::vector<double>& left, const std::vector<double>& right, std::vector<double>& areas)
                { return TransferSpans(left, right, areas, source, target); });
        }
        break;
    default:
        break;
    }
    return kDone;
}

// Converts each calibrator once for the whole result, so the records share the two transformators.
uint32_t CCalibrationTools::TransferPeakResult(CBasePeakFinderResult& result, const CCalibrator& source,
                                               const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = Koru::WUN::Transformation::ToTransformator(source);
    const CalibrationTransformatorPtr t = Koru::WUN::Transformation::ToTransformator(target);
    return TransferPeakResult(result, s, t);
}

} // namespace KORU::QOR
