// The free functions of the folder data-set module: the value readers of
// parameter lines under the names the JCAMP-DX reader uses, the text
// replacement of the column-file readers, and byte-order reversal.
#pragma once

#include <cstdint>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

// As CIoTOF::ReadDoubleValue and CIoTOF::ReadIntValue.
bool ReadJcampDouble(const std::string& line, const std::string& key, double& value);
bool ReadJcampInt(const std::string& line, const std::string& key, int32_t& value);

// Replaces every occurrence of search in target by replacement, from the
// left; the search goes on behind each replacement, so it always ends (an
// empty search text changes nothing).
void ReplaceAll(std::string search, std::string replacement, std::string& target);

// Reverse the bytes of each of n consecutive elements of 2, 4 or 8 bytes in
// place; n of 0 or below does nothing.
void SwapByteOrder2(int32_t n, void* buffer);
void SwapByteOrder4(int32_t n, void* buffer);
void SwapByteOrder8(int32_t n, void* buffer);

} // namespace KORU::QOR::UNSUPPORTED
