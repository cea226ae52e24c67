// RegisterBaseLineFilters puts the baseline filters of this folder in the
// filter factory's table (type ids 6 convex hull, 7 tangential, 8 ion-trap histogram, 18 hierarchical, 28 local histogram), after
// the smoothing filters that they run. One call does it; later calls change
// nothing.
#pragma once

namespace KORU::QOR
{

void RegisterBaseLineFilters();

} // namespace KORU::QOR
