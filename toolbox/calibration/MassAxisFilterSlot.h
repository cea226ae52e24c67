// The slot through which the calibration-serialisation factory puts a
// spectrum onto the index grid of a calibration (CreateFromMassAxis). The
// step runs a spectra-sequence filter, which lives far above the
// calibrators; the sequences library fills this slot once at start-up, so
// that the factory reaches the filter without linking upward. Without it
// CreateFromMassAxis makes no calibrator.
#pragma once

#include <vector>

namespace KORU::QOR
{

class CCalibrator;

// Puts the spectrum (x, y) onto the grid of the calibrator: on success x
// and y hold the spectrum on the grid, the calibrator the grid's
// calibration (index i at x[i]), and the answer is true; on failure false,
// with x, y and the calibrator in any state.
using MassAxisFilterStep = bool (*)(CCalibrator& calibrator, std::vector<double>& x, std::vector<double>& y);

// Stores the step, replacing an earlier one; null empties the slot. Safe
// from several threads and more than once.
void SetMassAxisFilterStep(MassAxisFilterStep step);

// The stored step, or null while no library has filled the slot.
MassAxisFilterStep GetMassAxisFilterStep();

} // namespace KORU::QOR
