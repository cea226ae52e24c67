// The two steps of the profile pattern fit that stand on their own: the
// running-maximum window widths over a mass section (each a third of an
// isotope spacing in profile points, odd) and the running maximum of the
// section with them.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

namespace ProfileFit
{

// From massLow while the mass stays <= massHigh: w = points from m to
// m + step, made odd (one less when even) and at least 1; the next stretch
// starts w points further. `largest` receives the largest width. False,
// with the widths as far as they got, when the mass of the next stretch
// does not grow (a calibrator that does not advance) or is not a number.
// Stretches that would start beyond `lastIndex` (the end of the data) are
// not made.
bool WindowWidths(CCalibrator& calibrator, double massLow, double massHigh, double step, std::vector<int32_t>& widths,
                  int32_t& largest, int64_t lastIndex = std::numeric_limits<int64_t>::max());

// The running maximum of the section in place: RunningMaximum with the one
// window when all widths are equal, else SegmentedRunningMaximum window by
// stretch. `work` is grown as needed (new values 0)
// and kept. A refused width leaves the section unchanged.
void SectionRunningMaximum(std::vector<double>& section, const std::vector<int32_t>& widths, int32_t largest,
                           std::vector<double>& work);

} // namespace ProfileFit
} // namespace KORU::QOR
