/*
 * Gives the fragment calibrators their statistical recalibration: a function that runs a new
 * engine with fixed settings on the caller's masses, sharing no engine state between calls, and a
 * registration that installs it.
 */
#include "toolbox/calibration/recalibration/FragmentMassRecalibration.h"

#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/recalibration/ReCalibration.h"

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kAssignMode = 5;
constexpr uint32_t kStatisticalMethod = 1;

} // namespace

uint32_t RecalibrateFragmentMasses(std::vector<double>& masses)
{
    CReCalibration engine;
    engine.SetAssignMode(kAssignMode);
    return engine.Recalibrate(kStatisticalMethod, masses);
}

void RegisterFragmentMassRecalibration()
{
    SetStatisticalMassRecalibration(&RecalibrateFragmentMasses);
}

} // namespace KORU::QOR
