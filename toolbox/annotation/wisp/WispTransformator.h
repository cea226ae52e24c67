// The range restriction of the WISP pipeline: a transformator derived from
// a spectrum's transformator that keeps its index numbering and clamps the
// indexes it computes from masses into a window of the data, so that the
// calibration utilities report that window (ICalibrationUtilities::
// GetIndexBounds). The finder restricts to the whole spectrum, the baseline
// rerun to a part of it.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"

#include <cstdint>

namespace KORU::QOR
{

// The transformator restricted to the indexes first..last; the transformator
// itself when the calibration-interface library makes no restricted one,
// empty for an empty one. Exceptions of the object model pass (a
// transformator of another library, classes not registered).
TransformatorPtr RestrictToIndexRange(const TransformatorPtr& transformator, uint32_t first, uint32_t last);

} // namespace KORU::QOR
