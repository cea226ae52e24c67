// The peak record lives in the toolbox core, where the calibrator facade
// below this library can take it; this header keeps its place among the
// peak results.
#pragma once

#include "toolbox/core/PeakRecord.h"
