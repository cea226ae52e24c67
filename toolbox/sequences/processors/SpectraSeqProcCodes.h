// Status codes of the sequence baseline processors and their front. 1 is
// success; the statuses of the input sequence data pass through as well.
#pragma once

#include <cstdint>

namespace KORU::QOR::SEQCODES
{

// SetParameter: the parameter is not of the processor's class.
inline constexpr uint32_t kWrongParameterClass = 1940;
// Too few spectra for the segment target (hierarchical: fewer than the
// target plus 3; constant: fewer than 2).
inline constexpr uint32_t kTooFewSpectra = 3019;
// The front has no processor: its own empty data is handed out.
inline constexpr uint32_t kNoProcessor = 3050;
// No parameter accepted yet (the front's status), and the value every front
// operation writes before it forwards.
inline constexpr uint32_t kNoParameterYet = 3051;
// Hierarchical: the section range and width give no section (the range is
// narrower than 11 plus one width or not finite, or the width is not above
// 0), or more sections than a 32-bit count holds. Nothing is processed.
inline constexpr uint32_t kNoSections = 3053;
// Hierarchical: a feed mode other than 0 (intensity), 1 (noise level) and 2
// (intensity plus noise level). Nothing is processed.
inline constexpr uint32_t kUnknownMode = 3054;
// An exception passed through the front (it goes on to the caller), or was
// caught by the hierarchical processor.
inline constexpr uint32_t kExceptionInProcessor = 3055;

} // namespace KORU::QOR::SEQCODES
