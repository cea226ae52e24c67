// Look-ups in the peak-point lists of the WISP workspace. Every list is in
// ascending order of mass, as detection sorts it; the functions keep no
// state.
#pragma once

#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The index of the point whose mass lies nearest to the mass: a bisection on
// the mass, then the nearest of the up to five points around where it
// stopped (the lower index among equal distances). -1 for an empty list; 0
// for a list of one point, whatever the mass.
int32_t FindNearestPeak(const std::vector<tagWispPeakPoint>& list, double mass);

} // namespace KORU::QOR
