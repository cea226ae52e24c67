// Status codes of the toolbox foundation. Every service of the toolbox
// returns one of these as an unsigned 32-bit status; other toolbox folders
// keep the codes of their own services beside them.
#pragma once

#include <cstdint>

namespace KORU::QOR::CODES
{

// The call did what it was asked.
inline constexpr uint32_t kSuccess = 1;
// An output could not be sized (memory exhausted).
inline constexpr uint32_t kOutputNotSized = 2;

// Peak analysis (CCentralService::AnalysePeak), one code per failure.
inline constexpr uint32_t kPeakNoValues = 1000;        // no intensities
inline constexpr uint32_t kPeakEmptyRange = 1001;      // left > right after clamping
inline constexpr uint32_t kPeakNoTop = 1002;           // no top index given
inline constexpr uint32_t kPeakTopOutsideRange = 1003; // top outside [left, right]
inline constexpr uint32_t kPeakBadLevel = 1004;        // level outside [0, 100] or NaN
inline constexpr uint32_t kPeakNotFinite = 1005;       // base or top intensity not finite
inline constexpr uint32_t kPeakNotAboveBase = 1006;    // top intensity not above the base
inline constexpr uint32_t kPeakNoWeight = 1007;        // nothing above the cut level
inline constexpr uint32_t kPeakResultNotFinite = 1008; // an output overflowed

// A percentile fraction outside [0, 1] (or NaN), or no values to take it of.
inline constexpr uint32_t kPercentileBadFraction = 1801;

// A function object could not be created or initialised: 2100 for any
// failure, 2101 for a failed condition of the toolbox (CBaseException).
inline constexpr uint32_t kFunctionCreationFailed = 2100;
inline constexpr uint32_t kFunctionConditionFailed = 2101;

// Fits and statistics over samples.
inline constexpr uint32_t kLengthsDiffer = 2400;
inline constexpr uint32_t kTooFewValues = 2401;
inline constexpr uint32_t kSingularSystem = 2403;
inline constexpr uint32_t kStartOutsideData = 2405;

// A work copy could not be allocated.
inline constexpr uint32_t kWorkCopyNotAllocated = 2900;

} // namespace KORU::QOR::CODES
