// The steps of the Kite2 recalibration from one fragment spectrum
// (CKite2CalibImp::RecalibrateFragmentSpectrum): the peak times are turned
// into masses, recalibrated statistically, cleared of peaks whose shift goes
// against their neighbours', matched against a table of low-mass fragment
// ions and taken in a window around half the parent mass; a quadratic
// correction in the square root of the mass that keeps the parent mass in
// place is fitted to them and stored as the local polynomial of the parent
// mass. F is a working copy of the calibrator's facade throughout.
#pragma once

#include "toolbox/calibration/Kite2CalibrationConstants.h"

#include <array>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

namespace Kite2FragmentSpectrum
{

// The low-mass fragment ions, in the order they are matched.
inline constexpr std::array<double, 16> kLowMassReferenceIons = {
    70.065, 72.081, 74.059, 84.081, 86.096, 87.092, 101.107, 102.054,
    110.071, 112.087, 120.08, 129.102, 136.075, 147.113, 159.091, 175.119};

// Walking from the peak before the last down to the first: a peak whose
// mass before the recalibration is at most 69.0 is removed; a peak whose
// shift d (after - before) exceeds 0.3 in magnitude against the sign of
// the last kept shift is removed; any other peak stays and its shift
// becomes the reference, which starts as the last peak's. The last peak
// always stays; the three lists stay parallel (cut to the shortest first).
void RemoveShiftOutliers(std::vector<double>& before, std::vector<double>& times, std::vector<double>& after);

// Matches the measured masses (F of the times) against the table within the
// tolerance (strictly): A is the square root of the mean matched table mass,
// B the mean time shift F(table mass) - time, or with two matches or more
// the value at sqrt(mean) of the line of the shifts over the roots of the
// table masses. No match, or a degenerate line: A = 10.0, B = 0.0. Returns
// the number of matches.
uint32_t MatchLowMassReferenceIons(CCalibrator& f, double tolerance, const std::vector<double>& times, double& a,
                                   double& b);

// The mass window around half the parent mass P: from half-width 150.0,
// growing by 50.0, the lower end held at 400.0 or below, until it holds ten
// masses or its lower end would drop below 300.0, in which case the last
// window is [300.0, P - 300.0]. False (no window) for P of 600.0 or less or
// not finite.
bool SelectMidRangeWindow(double parentMass, const std::vector<double>& masses, double& lo, double& hi);

// The peaks inside the window (ends included): X the roots of their masses,
// Y the time residuals F(mass) - time. Returns the number of them.
uint32_t SelectMidRangePeaks(CCalibrator& f, double parentMass, const std::vector<double>& masses,
                             const std::vector<double>& times, std::vector<double>& x, std::vector<double>& y);

// Adds the correction q(s) = B (s - s0) / (A - s0) + c (s - s0)(s - A),
// s0 = sqrt(P), with the curvature c fitted to (X, Y), and the parent shift
// dT, to the first three coefficients. A denominator of at most 1e-08 or a
// curvature of 0.0 is the degenerate case: only c0 moves, by -dT.
void CorrectParentCoefficients(std::vector<double>& coefficients, const std::vector<double>& x,
                               const std::vector<double>& y, double a, double b, double parentMass, double dT);

// The corrected polynomial as the local polynomial of parent mass P: an
// empty list receives it; an entry within 1.0 of P (the nearest, the first
// on ties) is replaced; otherwise it goes before the nearest entry when
// that lies above P, else after it.
void StoreLocalPolynomial(std::vector<CCalibPolynomial>& locals, const CCalibPolynomial& corrected,
                          double parentMass);

} // namespace Kite2FragmentSpectrum

} // namespace KORU::QOR
