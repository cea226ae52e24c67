// Small operations on the current theoretical pattern of the workspace
// (patterns[m_nPatternIndex]) that the WISP peak stage and its workers use:
// moving the pattern onto a mass, testing it against the data and the
// noise, testing whether a mass is already annotated, averaging a work
// array around an index and fixing each pattern's data segment for the fit.
// Each takes the WISP peak stage first and uses none of its state. Index
// and mass conversions go through the workspace's transformator.
//
// The work arrays are the workspace's two buffers: m_vBuffer1 loses every
// annotated pattern, m_vBuffer2 stays as the data were.
#pragma once

#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/core/WispRecord.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CWispP_WispPeak;

// Shifts every theoretical mass of the current pattern by one amount so that
// the first equals the mass; no change when it already does. Nothing happens
// without a current pattern or theoretical masses.
void AlignPatternToMass(const CWispP_WispPeak& stage, CWispWorkspace& workspace, double mass);
// The same towards the mass of the pattern's own peak in m_WorkPeakList
// (nothing when its index lies outside the list).
void AlignPatternToPeak(const CWispP_WispPeak& stage, CWispWorkspace& workspace);

// The mean of the array over centre - half .. centre + half, cut to the
// data (m_nPoints and the array's length); 0 for a window that holds no
// point (a centre beyond the data).
double MeanOverWindow(const CWispP_WispPeak& stage, const CWispWorkspace& workspace,
                      const std::vector<double>& array, uint32_t centre, uint32_t half);

// True when some record lies closer than its fwhm to the mass (values read
// without their flags).
bool IsMassAnnotated(const CWispP_WispPeak& stage, const std::vector<tagWispFinderResult>& records,
                     double mass);

// Whether the data hold the current pattern: its reference peak above 1.5
// times the noise over the data, the work array not emptied by earlier
// patterns at the reference peak and its neighbour (stricter in check mode
// 1), and every theoretical peak above the noise. Every index of a
// theoretical mass is clamped to the data (0 .. m_nPoints - 2), so that a
// mass beyond the data reads its border. False without a current pattern, a
// reference peak inside it, a transformator or data.
bool CheckPatternAgainstData(const CWispP_WispPeak& stage, const CWispWorkspace& workspace);

// How far the current pattern must move, in whole spacings d of its first
// two lines, to lie best on the observed peaks around the peak of
// m_WorkPeakList at peakIndex: the shifts 4 d, 3 d, ... down to the reach
// of its strongest line are scored by the products of the intensities of
// theoretical and observed peaks within the tolerance; the first strict
// maximum wins, 0.0 when nothing scores. The shift is not written for a
// pattern of one line, a peak index outside the list, no observed peak in
// reach, or a spacing that is not positive (the steps would not end).
void FindPatternShift(const CWispP_WispPeak& stage, const CWispWorkspace& workspace, uint32_t peakIndex,
                      double tolerance, double& shift);

// The data checks of CheckPatternAgainstData at the search's signal-to-noise
// threshold m_dThreshSN (the last test over five points): of the current
// pattern only, or of every pattern, the failing ones removed. True when a
// tested pattern passed.
bool CheckPatternPresence(const CWispP_WispPeak& stage, CWispWorkspace& workspace, bool onlyCurrent);

// Fixes every pattern's data segment for the fit: from its peak's mass
// minus 1 and three peak widths (not below the index of low, not below 0)
// to its last theoretical mass plus three peak widths (not above the index
// of high, not above m_nPoints). A pattern whose start equals its end is
// removed; an inverted segment stays. 1, or 403 when no pattern is left;
// 432 when a pattern names no peak of m_WorkPeakList or has no theoretical
// mass, 417 without a transformator, both before anything changes.
uint32_t SetPatternSegments(const CWispP_WispPeak& stage, CWispWorkspace& workspace, double low, double high);

} // namespace KORU::QOR
