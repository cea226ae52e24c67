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

// The plain scans of the candidate choice; the detection stage serves the
// same answers from CWispPeakPointMaxima and keeps these as their
// reference.
//
// The index of the strongest usable point that is stronger than point 0,
// else 0 (point 0 whatever its usable flag and intensity); -1 for an empty
// list. The first of equal maxima wins.
int32_t FindHighestActivePeakPoint(const std::vector<tagWispPeakPoint>& list);
// The index of the strongest usable point with low <= mass <= high whose
// intensity is above -1e20, the first of equal maxima; -1 when none.
int32_t FindStrongestPeakInRange(const std::vector<tagWispPeakPoint>& list, double low, double high);

// The indexes of the points with low <= mass <= high, ascending; nothing for
// an empty list or window. The window's ends are found by bisection, which
// gives the nearest-peak steps' answer for distinct masses, point 0
// included, and the exact window where masses repeat.
void CollectPeakPointsInMassRange(const std::vector<tagWispPeakPoint>& list, double low, double high,
                                  std::vector<uint32_t>& indexes);
// The first index whose mass is not below the mass, and the first whose mass
// is above it (the list's length when there is none).
size_t FirstPeakPointFrom(const std::vector<tagWispPeakPoint>& list, double mass);
size_t FirstPeakPointAbove(const std::vector<tagWispPeakPoint>& list, double mass);

// a before b when a's mass is below b's. A mass that is not a number comes
// after every other, so that the order is strict and weak for the sort.
bool ComparePeakPointMass(const tagWispPeakPoint& a, const tagWispPeakPoint& b);
// Ascending mass; equal masses keep no defined order.
void SortPeakPointsByMass(std::vector<tagWispPeakPoint>& list);

} // namespace KORU::QOR
