// What the text dumps of this folder share: the rows of blank-separated
// values, the counts of rows that never reach past the shortest vector, and
// the file names composed from a base name and a number.
#pragma once

#include "toolbox/core/DumpFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::QOR::UNSUPPORTED::DUMPTEXT
{

// A dump at precision 16 whose lines the body writes: 1, or 303 when the
// file cannot be written (a null name included).
template <class Body> int32_t DumpPrecise(const std::string& fileName, Body body)
{
    return WriteDumpFile(fileName,
                         [&](std::ostream& out)
                         {
                             out.precision(16);
                             body(out);
                             return kDumpWritten;
                         });
}

template <class Body> int32_t DumpPrecise(const char* fileName, Body body)
{
    return fileName == nullptr ? kDumpFileFailed : DumpPrecise(std::string(fileName), body);
}

// The number of rows that every vector can supply.
template <class... V> size_t CommonSize(const V&... vectors)
{
    return std::min({vectors.size()...});
}

// The values with one blank between them and none after the last.
template <class... T> void WriteCells(std::ostream& out, const T&... values)
{
    const char* separator = "";
    ((out << separator << values, separator = " "), ...);
}

// One line per index below rows: the values of the vectors at that index,
// with one blank between them; then the line break.
template <class... V> void WriteRows(std::ostream& out, size_t rows, const V&... vectors)
{
    for (size_t i = 0; i < rows; ++i)
    {
        WriteCells(out, vectors[i]...);
        out << '\n';
    }
}

// The values of a vector on one line, one blank between them and none after
// the last; no line break.
void WriteLine(std::ostream& out, const std::vector<double>& values);

// The real in fixed notation with six decimals (the text of "%f"), in the
// classic locale, for composed file names.
std::string FixedText(double value);

// base "_" k ".dat", and base "_" t (six decimals) ".3.dat".
std::string NumberedName(const char* base, int32_t k);
std::string TaggedName(const char* base, double t);

} // namespace KORU::QOR::UNSUPPORTED::DUMPTEXT
