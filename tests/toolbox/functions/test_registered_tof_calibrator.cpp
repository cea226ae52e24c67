// The calibrator tests of test_tof_calibrator.cpp, run with the function objects
// registered: the HPC correction is then the function-object library's
// element 10 instead of the handle's built-in entry.
#include "toolbox/functions/FunctionRegistration.h"

namespace
{

const bool kFunctionObjectsRegistered = (KORU::QOR::RegisterFunctionObjects(), true);

} // namespace

// Its fixtures live in an anonymous namespace of the included file.
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#include "tests/toolbox/calibration/test_tof_calibrator.cpp"
