// The one place that knows how the toolbox's calibration constants divide
// into the two parts that the calibration interfaces hand out, and what the
// views of each part read. Internal to the calibration-interface library.
//
// Functional part (the relation between raw axis and mass, with the HPC
// correction): everything that is not physical. Physical part (how data
// indices lie on the raw axis, and what was measured with the spectrum):
//   TOF 1, TOF2 12      delay, timebase
//   TOF-TC 9, TOF2-TC 13 delay and timebase of the effective constants, the
//                       measured sensor temperatures (Meas)
//   ion trap 2          startPoint, samplingRate
//   ICR 3               pointCount, lowFrequencyMode, lowFrequency, bandwidth
//   space-charge ICR 11 the same of the ICR constants, the measured space
//                       charge
//   PSD 6, KITE 7       delay and timebase of the main TOF constants
//   linear 4 and others nothing (the index offset only)
//
// Computation form (a polynomial of the raw value in the calibration's own
// variable):
//   TOF family          t = c0 + A u + c2 u^2 (+ c3 u^3 for TOF2), u the
//                       square root of the mass, A = sqrt(1e12 / c1) (0 for
//                       c1 = 0); the effective constants of the compensated
//                       kinds
//   ion trap 2          m = c0 + c1 t + c2 t^2
//   linear 4            m = intercept + slope x
//   ICR 3, 11           A, B, C of the frequency-mass relation (effective
//                       A, B, C for 11), offered as quadratic form
//   PSD, KITE, others   none
// First-order TOF view: c0, c1, c2 in the toolbox's form; for the compensated
// kinds the reference constants (valid at the calibration temperatures).
#pragma once

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CalibrationConstants.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Koru::WUN::Parts
{

using KORU::QOR::CCalibrationConstants;

// 0 none, 1 linear, 2 quadratic, 3 cubic; coefficient k of raw^k.
struct CComputationForm
{
    int32_t degree = 0;
    std::array<double, 4> coefficient{};
};

CComputationForm ComputationOf(int32_t mode, const CCalibrationConstants& constants);

// The TOF kinds (1, 9, 12, 13): c0, c1, c2 as above; false for other kinds.
bool TOF1Of(int32_t mode, const CCalibrationConstants& constants, std::array<double, 3>& c);
// The TOF2 kinds (12, 13): the mass offset dm; false for other kinds.
bool EnhancementOf(int32_t mode, const CCalibrationConstants& constants, double& dm);

// The temperature-compensated kinds 9 and 13.
using KORU::QOR::CalibrationModes::IsTemperatureCompensated;
// Their calibration temperatures, factors, measured temperatures; the
// compensation mode numbered as for first-order TOF (0 unset, 1 one sensor,
// 2 none, 3 several sensors): the TOF2 kind's 1 (none) becomes 2 and its 2
// and 3 (several sensors) become 3.
std::vector<double>& TempCalibOf(CCalibrationConstants& constants);
std::vector<double>& FactorOf(CCalibrationConstants& constants);
const std::vector<double>& MeasOf(const CCalibrationConstants& constants);
int32_t CompensationModeOf(const CCalibrationConstants& constants);
// The effective constants computed again for the measured temperatures:
// from the reference constants at the calibration temperatures when the
// constants have them, else from the effective constants, taken as valid at
// the temperatures measured so far.
void Recompensate(CCalibrationConstants& constants, const std::vector<double>& measured);

// Kinds with a TOF data window: 1, 6, 7, 9, 12, 13.
bool HasTOFWindow(int32_t mode);
double GetDelay(const CCalibrationConstants& constants);
void SetDelay(CCalibrationConstants& constants, double delay);
double GetTimeBase(const CCalibrationConstants& constants);
void SetTimeBase(CCalibrationConstants& constants, double timeBase);

// Copies the physical part of `from` (of fromMode) into `to` (of toMode).
// The modes must be equal, or both have a TOF data window; then the window
// is copied across the kinds. Returns true when a measured value differs: the measured space
// charge, which is copied and updates the space-charge constants, or the
// measured temperatures, which are not copied but must be handed to
// Recompensate.
bool CopyPhysical(int32_t fromMode, const CCalibrationConstants& from, int32_t toMode,
                  CCalibrationConstants& to);

} // namespace Koru::WUN::Parts
