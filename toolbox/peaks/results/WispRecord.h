// The WISP peak record and the pattern record live in the toolbox core,
// where the calibrator facade below this library can take them; this
// header keeps their place among the peak results.
#pragma once

#include "toolbox/core/WispRecord.h"
