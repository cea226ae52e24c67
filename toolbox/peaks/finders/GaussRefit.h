// The refit of a finder's peaks by sums of Gaussian peak shapes, behind the
// RefinePeaks operation of the finders that offer it. The peaks of the
// finder's last search are read through its GetResult into a peak list,
// taken in ascending mass order, grouped with their close neighbours and
// each group fitted by Levenberg-Marquardt least squares over the data
// window of its peaks. Every peak gets a refined mass, full width at half
// maximum and height; a fitted peak whose result is implausible (its centre
// outside the window, its width less than half or more than twice the
// start width, its height negative or above four times the start height)
// gets height 0 and keeps its start mass and width. A fit that does not
// converge passes through the same test.
//
// Peaks of height 1.0 or less are not fitted and keep their values. A group
// whose window holds fewer than three points per fitted peak, or in which a
// fitted peak's start width is 0 or not a number, is not fitted either: its
// peaks keep their start values. A negative start width is a Gaussian like
// its magnitude; an accepted negative width is returned as its magnitude.
#pragma once

#include "toolbox/peaks/finders/FinderBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// x and y are the spectrum (positions in the unit of the peak masses). The
// outputs hold one value per peak in ascending mass order: element k belongs
// to the record at position n - 1 - k of the finder's list sorted by sort
// key 0 (descending mass). status is handed to the finder's GetResult and
// is what it set; without peaks the outputs are empty.
void RefinePeaksByGaussFit(CFinderBaseImp& finder, const std::vector<double>& x, const std::vector<double>& y,
                           std::vector<double>& masses, std::vector<double>& widths,
                           std::vector<double>& heights, uint32_t* status);

} // namespace KORU::QOR
