// The width checks of the QEL layout writers. A writer computes every size,
// offset, count and length of a block first and refuses the block, with
// COMRAContentException code 5, before anything of it is written when one
// of them does not fit its field: a truncated value would make a corrupt
// file.
#pragma once

#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

// Code of the content exceptions of unwritable or unknown layout values.
inline constexpr uint32_t kLayoutCode = 5;

// Throws COMRAContentException code 5 with "QEL: " + what + " does not fit
// its field".
[[noreturn]] void RefuseLayout(const std::string& what);

uint8_t CheckedU8(uint64_t value, const char* what);
uint16_t CheckedU16(uint64_t value, const char* what);
uint32_t CheckedU32(uint64_t value, const char* what);

// The stored length of a text: 0 for an empty text, otherwise its
// characters and the zero byte, which must fit 16 bits (a text of 65535
// characters or more is refused).
uint16_t StoredTextLength16(const std::string& text, const char* what);
// The same without a width limit of its own.
uint64_t StoredTextLength(const std::string& text);

} // namespace KORU::OMRA::QEL
