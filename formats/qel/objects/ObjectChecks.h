// Refusals shared by the QEL data objects: a value that a field of the
// stored form could not hold is refused when it is added, with
// COMRAContentException code 5, before anything of the object changes.
#pragma once

#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

// Code of the content exceptions raised for values that do not fit.
inline constexpr uint32_t kValueDoesNotFitCode = 5;

[[noreturn]] void ThrowDoesNotFit(const std::string& what);

// Largest value of a 16-bit size, length, offset or count field.
inline constexpr uint64_t kMaxU16Field = 0xFFFF;
// Largest parameter identifier: 0xFFFF marks no definition.
inline constexpr int64_t kMaxParameterId = 0xFFFE;

// Refuses an identifier outside 0 to 0xFFFE.
void CheckParameterId(int64_t id);
// Refuses a size of more than 65535 bytes (or items) for the named field.
void CheckU16Field(uint64_t value, const char* field);
// Refuses a text holding a zero byte: stored texts end at their first zero.
void CheckStoredText(const std::string& text, const char* field);

} // namespace KORU::OMRA::QEL
