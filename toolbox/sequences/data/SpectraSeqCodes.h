// Status codes of the spectra-sequence access, the sequence data front and
// its containers. 1 is success, as everywhere in the toolbox.
#pragma once

#include <cstdint>

namespace KORU::QOR::SEQCODES
{

inline constexpr uint32_t kSuccess = 1;
// CTraceArraySSA: the traces do not match their masses or the sequence axis.
inline constexpr uint32_t kTraceSizesDiffer = 5;

// The front has no access cache to create a container from.
inline constexpr uint32_t kNoAccessCache = 3000;
// No access object, an index out of range in an access implementation, an
// implementation not ready; at the front also a group outside the sequence.
inline constexpr uint32_t kAccessUnavailable = 3011;
// Any other failure of an access call.
inline constexpr uint32_t kAccessFailed = 3012;
// The access cache is constructed but not initialised.
inline constexpr uint32_t kNotInitialised = 3013;
// The access cache was asked for a spectrum index beyond the sequence.
inline constexpr uint32_t kSpectrumIndexOutOfRange = 3015;
// An exception left an access call while the cache initialised.
inline constexpr uint32_t kExceptionDuringInit = 3016;
// A trace was asked for although the spectra do not share one axis.
inline constexpr uint32_t kNoSharedAxis = 3017;
// A trace index beyond the axis, or a spectrum too short for it.
inline constexpr uint32_t kTraceIndexOutOfRange = 3018;

// The front is not set up: no access yet, or its cache failed to initialise.
inline constexpr uint32_t kNotSetUp = 3031;
// The data kind of the first spectrum has no container.
inline constexpr uint32_t kKindNotSupported = 3032;
// An exception passed through a forwarding operation of the front.
inline constexpr uint32_t kExceptionPassed = 3033;
// The shared-axis container refuses an access whose spectra do not share
// one axis, calibration and kind.
inline constexpr uint32_t kNotOneAxis = 3034;
// The common axis of the variable profile container would need more points
// than kMaxCommonAxisPoints (or its range is not finite): a tolerance far
// too small for the spread of the spectra's axes. Refused before anything
// is allocated.
inline constexpr uint32_t kCommonAxisTooLarge = 3035;
// The cancel request stopped the work.
inline constexpr uint32_t kCancelled = 3052;

// The largest common axis the variable profile container builds: 10^8
// points, 800 MB for the axis and as much for the spectrum buffer.
inline constexpr double kMaxCommonAxisPoints = 1e8;

} // namespace KORU::QOR::SEQCODES
