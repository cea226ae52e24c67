// RegisterSequenceFilters puts the sequence filters in the filter factory's
// table: the sequence operation (type id 19), the sequence calibration
// operation (20) and the peak-list condensation (25). It also fills the
// slot through which the calibration-serialisation factory puts a spectrum
// onto the index grid of a calibration (CreateFromMassAxis), and registers
// the peak finders that the calibration operation runs. One call does it;
// later calls change nothing.
#pragma once

#include "toolbox/calibration/Calibrator.h"

#include <vector>

namespace KORU::QOR
{

void RegisterSequenceFilters();

// The grid step of CreateFromMassAxis: one pass of the spectrum through a
// sequence operation filter (selector 2, sub-mode 2) whose axis is the
// calibrator's index grid. True when every step of the filter reported 1
// and the result holds a spectrum: x and y are then the spectrum on the
// grid and the calibrator the result's calibration.
bool PutOntoCalibrationGrid(CCalibrator& calibrator, std::vector<double>& x, std::vector<double>& y);

} // namespace KORU::QOR
