// Fills the statistical-recalibration slot of the fragment calibrators
// (toolbox/calibration/FragmentCalibrationSlots.h) with this library's
// engine, so that the Kite2 recalibration from one fragment spectrum can
// run. Called once at load time; more calls change nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// A new engine in assignment mode 5, run in driver mode 1 on the masses:
// the masses it assigns statistically become their assigned values.
uint32_t RecalibrateFragmentMasses(std::vector<double>& masses);

void RegisterFragmentMassRecalibration();

} // namespace KORU::QOR
