// The reference-peak search of the fragment calibrators (KITE, Kite2) by
// the WISP finder: one finder handle of type 2 and one set of WISP
// parameters per assignment, run once per reference window on the whole
// profile.
#pragma once

#include "toolbox/calibration/FragmentCalibrationSlots.h"

#include <memory>

namespace KORU::QOR
{

// Both calibrators hand the facade to the parameters and set the
// signal-to-noise threshold 2.0. Kite2 also hands on the building blocks
// (even none), sets Option3 false and Option7 true, and Option1 10 for
// every window; KITE hands on the building blocks only when there are any.
std::unique_ptr<IReferencePeakSearch> OpenWispReferencePeakSearch(const CReferencePeakSearchSetup& setup);

} // namespace KORU::QOR
