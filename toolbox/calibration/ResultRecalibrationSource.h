// The slot through which the calibrator facade recalibrates a whole peak
// result. The result classes live in the peak-results library, which sits
// above the calibrators (its WISP result holds a facade); that library fills
// this slot as it loads with the routine that walks a result's records or
// columns, so that CCalibrator::RecalibrateMasses(CBasePeakFinderResult&)
// reaches them without linking upward.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class CBasePeakFinderResult;
class CCalibrator;

// Recalibrates every record or column of the result with the calibrator's
// record and list forms; the status of the first step that stopped, else 1.
using ResultRecalibrationRoutine = uint32_t (*)(CCalibrator& calibrator, CBasePeakFinderResult& result);

// Stores the routine, replacing an earlier one; null empties the slot. Safe
// from several threads and more than once.
void SetResultRecalibrationRoutine(ResultRecalibrationRoutine routine);

// The stored routine, or null while no library has filled the slot.
ResultRecalibrationRoutine GetResultRecalibrationRoutine();

} // namespace KORU::QOR
