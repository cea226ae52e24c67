// RegisterBaseLineFilters puts the baseline filters of this folder in the
// filter factory's table after the smoothing filters that they run: type
// ids 4 (sliding), 5 (median), 6, 21 and 22 (convex hull versions 1 to 3),
// 7 (tangential), 8 (ion-trap histogram), 18 (hierarchical), 28 (local
// histogram), 29 and 35 (top hat and fixed-window top hat), 31 (noise
// curve), 32 (running median) and 33 (mean baseline). One call does it;
// later calls change nothing.
#pragma once

namespace KORU::QOR
{

void RegisterBaseLineFilters();

} // namespace KORU::QOR
