// The library's load-time set-up, run once as one explicit sequence when the
// server library is loaded (and by tests), instead of scattered global
// constructors whose order nobody controls.
//
// Order:
//   0. the toolbox: the calibration-interface classes, then the toolbox's
//      own start-up KORU::QOR::InitialiseToolbox (toolbox/init/ToolboxInit.h:
//      function objects, filter and finder rows, sequences, periodic table);
//   1. the format libraries register their readers and writers (QEL, KEZ,
//      TORVE; see automation/adapter/FormatLibraries.h);
//   2. the data-access core: the calibration-serialisation factories are
//      created and registered, the generic layer's log handler is installed
//      with threshold 1, and the type tags of the data-access records are
//      entered in the tag registry.
// No step stops loading: failures are written to the standard streams.
#pragma once

namespace KORU::HALBERDACCESS
{

// Runs the whole sequence the first time it is called in the process; later
// calls (from any thread) return at once, after the first run has finished.
void InitialiseLibrary();

// Step 0 on its own: the calibration-interface classes (which the WISP
// search needs) and KORU::QOR::InitialiseToolbox. A program that uses only
// the toolbox calls KORU::QOR::InitialiseToolbox itself.
void InitialiseToolbox();

// Step 2 on its own: factories, log handler, record tags.
void InitialiseDataAccessCore();

// Enters the names of the data-access records' type tags in the tag
// registry, so that a mismatch reported by a reader names them.
void RegisterDataAccessRecordTags();

} // namespace KORU::HALBERDACCESS
