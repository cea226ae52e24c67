// The text form of a vector of doubles used by every calibration text:
// "V1.0VectorDouble", the count, then the elements, each token followed by
// one blank. Elements are written with 16 significant digits, and the stream
// keeps that precision afterwards.
#pragma once

#include <istream>
#include <ostream>
#include <vector>

namespace KORU::QOR
{

std::ostream& operator<<(std::ostream& os, const std::vector<double>& values);

// Reads one word; when it is "V1.0VectorDouble", the count and the elements
// follow. Any other word leaves the vector unchanged without an error (the
// caller checks the stream). A negative count, or a stream that fails before
// every element was read, leaves the stream failed and the vector unchanged.
// The elements are read one by one, so a large count in the text allocates
// nothing before its values are actually there.
std::istream& operator>>(std::istream& is, std::vector<double>& values);

// The same form parsed from a zero-terminated character buffer. When the
// first word is "V1.0VectorDouble", the vector receives the elements and
// `end` points after the last one; returns true. Any other first word, a
// negative or unreadable count or an element that cannot be parsed leaves
// vector and end pointer untouched and returns false.
bool ParseVectorDouble(const char* buffer, const char*& end, std::vector<double>& values);

} // namespace KORU::QOR
