// Values handed across the COM boundary: narrow texts as BSTRs and lists as
// one-dimensional safe arrays with lower bound 0. Each helper throws
// std::bad_alloc when memory runs out, so that a COM method reports it with
// its own catch rules.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace KORU::NUVO
{

using namespace KORU::PLATFORM;

// A BSTR holding the UTF-8 text (which stands in for the ANSI code page).
CComBSTR NarrowToBstr(std::string_view text);

// A new one-dimensional array of vt with count zeroed elements.
SAFEARRAY* NewVector(VARTYPE vt, size_t count);

// Arrays of doubles (VT_R8), 32-bit integers (VT_I4) and bytes (VT_UI1).
SAFEARRAY* VectorOfDoubles(const std::vector<double>& values);
SAFEARRAY* VectorOfLongs(const std::vector<int32_t>& values);
SAFEARRAY* VectorOfBytes(const std::vector<uint8_t>& values);
// A VT_R8 array that takes over the memory of values (nothing is copied).
SAFEARRAY* ArrayOver(std::vector<double>&& values);

// Initialises target (without clearing it: it is an [out] value) and makes
// it VT_ARRAY of the array's type holding the array.
void StoreArray(VARIANT* target, VARTYPE elementType, SAFEARRAY* array);

} // namespace KORU::NUVO
