// Status codes of the area and width calculators of the peak finders.
#pragma once

#include <cstdint>

namespace KORU::QOR::AREA_CODES
{

inline constexpr uint32_t kSuccess = 1;
// Version 1: x not strictly monotonic over an integration range of four or
// more points.
inline constexpr uint32_t kNotMonotone = 802;
// Version 1: x and y of different lengths; version 2: start or end not
// inside y; versions 3 and 4: x and y of different lengths.
inline constexpr uint32_t kBadData = 803;
// Version 1: start, end or a baseline index negative or not inside the data.
inline constexpr uint32_t kIndexOutside = 804;
// The operation is not offered by this version.
inline constexpr uint32_t kNotSupported = 900;
// The width calculator could not put the peaks into ascending mass order.
inline constexpr uint32_t kSortFailed = 903;
// The width calculator was given no transformator: nothing was changed.
inline constexpr uint32_t kNoTransformator = 904;

} // namespace KORU::QOR::AREA_CODES
