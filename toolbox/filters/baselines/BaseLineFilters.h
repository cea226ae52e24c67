// RegisterBaseLineFilters puts the baseline filters of this folder in the
// filter factory's table (type ids 5 median, 6 convex hull, 7 tangential,
// 8 ion-trap histogram, 18 hierarchical, 28 local histogram, 31 noise
// curve, 32 running median, 33 mean baseline), after the smoothing filters
// that they run. One call does it; later calls change nothing.
#pragma once

namespace KORU::QOR
{

void RegisterBaseLineFilters();

} // namespace KORU::QOR
