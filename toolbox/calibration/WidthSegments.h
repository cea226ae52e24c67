// The cutting of an index range into segments of equal peak width in data
// points, in the form the sliding-sum derivative takes: segment boundaries
// and one whole width (half-window) per segment. The peak finders and their
// width calculators cut their search ranges with it; the calibration tools
// offer the same two operations over transformators and facades.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

namespace WIDTH_SEGMENTS
{
inline constexpr uint32_t kDone = 1;
inline constexpr uint32_t kEmptyRange = 5;           // fixed-width segment: last <= first
inline constexpr uint32_t kEmptyTransformator = 100; // nothing was changed
inline constexpr uint32_t kRangeTooShort = 103;      // width segments: the range spans no mass
inline constexpr uint32_t kExceptionCaught = 109;
} // namespace WIDTH_SEGMENTS

// Cuts first .. last into segments inside which one whole number of points
// serves as the width of a peak whose mass width is m / D at mass m: one
// segment for each value the rounded width takes from the first to the last
// index. boundaries gets count + 1 indices from first to last, widths count
// widths; segment j runs from boundaries[j] to boundaries[j + 1]. D below
// 1.0 counts as 1.0, a smallest width below 2 as 2. Status 1, 100 for an
// empty transformator, 103 when the range spans no mass (vectors untouched),
// 109 when a conversion throws (vectors possibly partly written).
uint32_t IndexRangeToWidthSegments(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                   uint32_t first, uint32_t last, double resolution, uint32_t smallestWidth,
                                   std::vector<uint32_t>& boundaries, std::vector<uint32_t>& widths);

// One segment {first, last} whose width is the number of points that the
// mass width spans at the range's mean point density, rounded half up and
// at least 2. Status 1, 100 for an empty transformator, 5 when
// last <= first, 109 when a conversion throws; the vectors change only on
// success.
uint32_t IndexRangeToFixedWidthSegment(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                       uint32_t first, uint32_t last, double massWidth,
                                       std::vector<uint32_t>& boundaries, std::vector<uint32_t>& widths);

} // namespace KORU::QOR
