// The toolbox's own start-up: one call fills every table and slot that the
// toolbox's libraries fill for each other, so that a program that uses the
// toolbox alone (no automation layer, no formats) has every filter and
// finder type id, the function objects, the sequence filters and the
// chemistry. The automation layer's initialisation runs it as its first
// step.
//
// What it fills:
//   - the function handle's kind table (toolbox/functions/);
//   - the finder factory's rows: standard, sum, ion-noise sum, enhanced
//     sum, folder-format, correlation-enhanced and FTMS finders, and the
//     two WISP finders with the reference-peak search of the fragment
//     calibrators (toolbox/peaks/finders/wisp/);
//   - the filter factory's rows of the smoothing, baseline and sequence
//     filters, and the grid step of the calibrator from a mass axis;
//   - the periodic table of the parameter blocks (toolbox/chemistry/);
//   - the statistical recalibration of the Kite2 fragment calibrator.
// Before the call the factories make nothing: a filter handle reports 1900
// and a finder handle 102 at their first operation.
#pragma once

namespace KORU::QOR
{

// Runs the registrations the first time it is called in the process; later
// calls, from any thread, return once the first run has finished.
void InitialiseToolbox();

// True once InitialiseToolbox has finished in this process.
bool IsToolboxInitialised();

} // namespace KORU::QOR
