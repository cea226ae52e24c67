/*
 * Turns arrays of numbers into plain text column files. A dump fixes its row range first, as the
 * shortest vector it reads or as an index range clamped to the data, and then hands a writing
 * lambda to DumpPrecise, or to WriteDumpFile for the dumps at default precision. The lambda writes
 * to the stream it is given, and the helper's status goes straight back to the caller. Composed
 * names pass through two small wrappers that stop a null base name, and the window dumps select
 * row indexes first and then reuse the unwindowed dumps. Dumps that need at least one vector test
 * for that before a file is begun.
 */
#include "toolbox/tools/DumpColumns.h"

#include "toolbox/core/DumpFile.h"
#include "toolbox/core/DumpVector.h"
#include "toolbox/tools/DumpText.h"

#include <algorithm>

namespace KORU::QOR::UNSUPPORTED
{

using DUMPTEXT::CommonSize;
using DUMPTEXT::DumpPrecise;
using DUMPTEXT::WriteRows;

namespace
{

// The dumps into composed names; a null base name gives 303.
template <class Body> int32_t DumpNumbered(const char* baseName, int32_t k, Body body)
{
    // The null test has to come before the name is composed, since NumberedName formats the base
    // name as text. No file is begun in that case.
    return baseName == nullptr ? kDumpFileFailed : DumpPrecise(DUMPTEXT::NumberedName(baseName, k), body);
}

// The counterpart of DumpNumbered for names that carry a real number; the same null test guards
// TaggedName.
template <class Body> int32_t DumpTagged(const char* baseName, double t, Body body)
{
    return baseName == nullptr ? kDumpFileFailed : DumpPrecise(DUMPTEXT::TaggedName(baseName, t), body);
}

// Shared by the three indexed dumps, so that real, unsigned and signed vectors get the same line
// form. Integer elements print in full, because the stream's precision affects reals alone.
template <class V> int32_t DumpIndexedValues(const char* fileName, const std::vector<V>& v)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           for (size_t i = 0; i < v.size(); ++i)
                           {
                               out << static_cast<uint32_t>(i) << ' ' << v[i] << '\n';
                           }
                       });
}

// The sums y[i] + z[i] as a vector of their own, so that the rows can be
// written like any other.
std::vector<double> Sums(const std::vector<double>& y, const std::vector<double>& z)
{
    // The shorter operand sets the length: three values in y and two in z give two sums, so
    // neither vector is read past its end.
    std::vector<double> sums(std::min(y.size(), z.size()));
    for (size_t i = 0; i < sums.size(); ++i)
    {
        sums[i] = y[i] + z[i];
    }
    return sums;
}

// The indexes i below the common size of x and the companions with
// lo <= x[i] <= hi.
template <class... V>
std::vector<size_t> WindowIndexes(double lo, double hi, const std::vector<double>& x, const V&... companions)
{
    // Indexes are collected instead of values, so that x and its companions can later be picked
    // from the same rows and stay aligned. With lo 1, hi 2 and x holding 0.5, 1, 1.5, 2, 2.5 the
    // result is 1, 2, 3.
    std::vector<size_t> kept;
    const size_t n = CommonSize(x, companions...);
    for (size_t i = 0; i < n; ++i)
    {
        // A NaN in x fails both comparisons, so its row is dropped; lo above hi keeps nothing.
        if (lo <= x[i] && x[i] <= hi)
        {
            kept.push_back(i);
        }
    }
    return kept;
}

// Copies the chosen elements in index order. The access is unchecked, so the indexes must lie
// below the size of v; WindowIndexes ensures this for the vectors that were passed to it, and a
// vector left out of that call must not be picked from here.
std::vector<double> Pick(const std::vector<double>& v, const std::vector<size_t>& indexes)
{
    std::vector<double> picked;
    picked.reserve(indexes.size());
    for (size_t i : indexes)
    {
        picked.push_back(v[i]);
    }
    return picked;
}

} // namespace

int32_t DumpArray(const char* fileName, const std::vector<double>& v, uint32_t lo, uint32_t hi)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           // The inclusive hi becomes an exclusive end in 64 bits. In 32 bits a hi
                           // of 4294967295 would wrap to 0 and the dump would lose its rows; here
                           // it becomes 4294967296 and is then cut to the size of v.
                           const uint64_t end = std::min<uint64_t>(uint64_t{hi} + 1, v.size());
                           for (uint64_t i = lo; i < end; ++i)
                           {
                               out << v[static_cast<size_t>(i)] << '\n';
                           }
                       });
}

int32_t DumpXYZ(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& z)
{
    // The row count comes from the same vectors that are printed. A column added to the WriteRows
    // list must also be added to CommonSize, or a shorter vector could be read past its end.
    return DumpPrecise(fileName, [&](std::ostream& out) { WriteRows(out, CommonSize(x, y, z), x, y, z); });
}

int32_t DumpXYZW(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                 const std::vector<double>& z, const std::vector<double>& w)
{
    return DumpPrecise(fileName, [&](std::ostream& out) { WriteRows(out, CommonSize(x, y, z, w), x, y, z, w); });
}

int32_t DumpXYSum(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<double>& z)
{
    // Sums already stops at the shorter of y and z, so the common size with x below covers all
    // three inputs.
    const std::vector<double> sums = Sums(y, z);
    return DumpPrecise(fileName, [&](std::ostream& out) { WriteRows(out, CommonSize(x, sums), x, sums); });
}

int32_t DumpXYArrays(const char* fileName, const double* x, const double* y, uint64_t count)
{
    // The count becomes an inclusive last index. Zero is handled apart because count - 1 would
    // wrap to the largest 64-bit value; the range dump then sees the count of 0 and writes no
    // rows.
    return DumpXYArraysRange(fileName, x, y, count, 0, count == 0 ? 0 : count - 1);
}

int32_t DumpXYArraysRange(const char* fileName, const double* x, const double* y, uint64_t count, uint64_t lo,
                          uint64_t hi)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           // This test must precede the clamping below, which subtracts 1 from
                           // count. Returning here still leaves an empty file, as the dump has
                           // already been started.
                           if (count == 0 || x == nullptr || y == nullptr)
                           {
                               return;
                           }
                           // Both ends are clamped, so a range wholly past the data still gives
                           // one row: count 10 with lo 15 and hi 20 writes row 9 once. A lo that
                           // stays above hi after clamping, such as 5 and 3, writes nothing.
                           const uint64_t first = std::min(lo, count - 1);
                           const uint64_t last = std::min(hi, count - 1);
                           // The inclusive loop ends for any count, because last is at most count
                           // - 1 and i can step past it without wrapping.
                           for (uint64_t i = first; i <= last; ++i)
                           {
                               out << x[i] << ' ' << y[i] << '\n';
                           }
                       });
}

int32_t DumpPairs(const char* fileName, const std::vector<std::pair<double, double>>& pairs)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           for (const auto& [first, second] : pairs)
                           {
                               out << first << ' ' << second << '\n';
                           }
                       });
}

int32_t DumpFloatPairs(const char* fileName, const std::vector<std::pair<float, float>>& pairs)
{
    // Widening a float to double is exact, so the digits show the stored single-precision value
    // and not the shorter decimal it may have been typed as.
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           for (const auto& [first, second] : pairs)
                           {
                               out << static_cast<double>(first) << ' ' << static_cast<double>(second) << '\n';
                           }
                       });
}

int32_t DumpIndexed(const char* fileName, const std::vector<double>& v)
{
    return DumpIndexedValues(fileName, v);
}

int32_t DumpIndexedUnsigned(const char* fileName, const std::vector<uint32_t>& v)
{
    return DumpIndexedValues(fileName, v);
}

int32_t DumpIndexedInt(const char* fileName, const std::vector<int32_t>& v)
{
    return DumpIndexedValues(fileName, v);
}

int32_t DumpXYNumbered(const char* baseName, int32_t k, const std::vector<double>& x, const std::vector<double>& y)
{
    // The lambda holds references to x and y, which is enough because the status is returned only
    // after the write is done.
    return DumpNumbered(baseName, k,
                       [&](std::ostream& out) { WriteRows(out, CommonSize(x, y), x, y); });
}

int32_t DumpXYTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y)
{
    return DumpTagged(baseName, t,
                       [&](std::ostream& out) { WriteRows(out, CommonSize(x, y), x, y); });
}

int32_t DumpXYZTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& z)
{
    return DumpTagged(baseName, t,
                       [&](std::ostream& out) { WriteRows(out, CommonSize(x, y, z), x, y, z); });
}

int32_t DumpXYZWTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& z, const std::vector<double>& w)
{
    return DumpTagged(baseName, t,
                       [&](std::ostream& out)
                       {
                           // The rows are written by an own loop instead of WriteRows because of
                           // the blank that closes a line here.
                           const size_t rows = CommonSize(x, y, z, w);
                           for (size_t i = 0; i < rows; ++i)
                           {
                               out << x[i] << ' ' << y[i] << ' ' << z[i] << ' ' << w[i] << " \n";
                           }
                       });
}

int32_t DumpIndexedXYNumbered(const char* baseName, int32_t k, const std::vector<double>& x,
                              const std::vector<double>& y)
{
    return DumpNumbered(baseName, k,
                       [&](std::ostream& out)
                       {
                           const size_t rows = CommonSize(x, y);
                           for (size_t i = 0; i < rows; ++i)
                           {
                               out << static_cast<uint32_t>(i) << ' ' << x[i] << ' ' << y[i] << '\n';
                           }
                           out << '\n';
                       });
}

int32_t DumpIndexedXYZNumbered(const char* baseName, int32_t k, const std::vector<double>& x,
                               const std::vector<double>& y, const std::vector<double>& z)
{
    return DumpNumbered(baseName, k,
                       [&](std::ostream& out)
                       {
                           const size_t rows = CommonSize(x, y, z);
                           for (size_t i = 0; i < rows; ++i)
                           {
                               out << static_cast<uint32_t>(i) << ' ' << x[i] << ' ' << y[i] << ' ' << z[i] << '\n';
                           }
                           out << '\n';
                       });
}

int32_t DumpColumnsWithHeader(const char* fileName, const std::vector<const std::vector<double>*>& columns,
                              int32_t lo, uint32_t hi, std::string header)
{
    // Without this test columns.size() - 1 below would wrap for an empty list, and the clamp of hi
    // would no longer protect the column access.
    if (columns.empty())
    {
        return kDumpNothingToWrite;
    }
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           // A negative lo becomes a large unsigned number, -1 for instance
                           // 4294967295, which normally lies past the last column and so selects
                           // none. With three columns, lo 1 and hi 10 the range is columns 1 and
                           // 2.
                           const uint64_t first = static_cast<uint32_t>(lo);
                           const uint64_t last = std::min<uint64_t>(hi, columns.size() - 1);
                           // The header is written before the columns are looked at, so it appears
                           // even when no rows follow.
                           if (!header.empty())
                           {
                               out << header << '\n';
                           }
                           // Rows below the smallest present column; none when
                           // the range is empty or holds no present column.
                           bool present = false;
                           // The row count cannot use 0 as a mark for "no column seen yet", since
                           // a present column may itself be empty; the flag tells the two apart.
                           // Columns of 5 and 3 values with a null between them give 3 rows.
                           size_t rows = 0;
                           for (uint64_t c = first; c <= last; ++c)
                           {
                               if (const std::vector<double>* column = columns[static_cast<size_t>(c)])
                               {
                                   rows = present ? std::min(rows, column->size()) : column->size();
                                   present = true;
                               }
                           }
                           for (size_t r = 0; r < rows; ++r)
                           {
                               for (uint64_t c = first; c <= last; ++c)
                               {
                                   // The null test is repeated for the values, so an absent column
                                   // leaves no placeholder and the columns after it move left in
                                   // the line.
                                   if (const std::vector<double>* column = columns[static_cast<size_t>(c)])
                                   {
                                       out << (*column)[r] << ' ';
                                   }
                               }
                               out << '\n';
                           }
                       });
}

int32_t DumpVectorsAsRows(const char* fileName, const std::vector<std::vector<double>>& vectors, int32_t lo,
                          uint32_t hi)
{
    if (vectors.empty())
    {
        return kDumpNothingToWrite;
    }
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           for (const std::vector<double>& v : vectors)
                           {
                               // The range is not clamped to the vector, so lines have equal
                               // numbers of values whatever the vector lengths. A vector holding 1
                               // and 2 with lo 1 and hi 3 gives "2 0 0 ". The 64-bit counter lets
                               // the loop end even when hi is the largest 32-bit value, and lo
                               // above hi leaves bare line breaks.
                               for (uint64_t e = static_cast<uint32_t>(lo); e <= hi; ++e)
                               {
                                   out << (e < v.size() ? v[static_cast<size_t>(e)] : 0.0) << ' ';
                               }
                               out << '\n';
                           }
                       });
}

int32_t DumpPairBlocks(const char* fileName, const std::vector<std::vector<double>>& vectors)
{
    // The even count established here is what allows the loop below to read vectors[p + 1]
    // unchecked.
    if (vectors.empty() || vectors.size() % 2 != 0)
    {
        return kDumpNothingToWrite;
    }
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           for (size_t p = 0; p < vectors.size(); p += 2)
                           {
                               const std::vector<double>& a = vectors[p];
                               const std::vector<double>& b = vectors[p + 1];
                               // The row count is taken anew for a pair, so blocks may differ in
                               // length, and an unequal pair is cut to its shorter member.
                               WriteRows(out, CommonSize(a, b), a, b);
                               out << '\n';
                           }
                       });
}

int32_t DumpXYZBlocks(const char* fileName, const std::vector<double>& a, const std::vector<std::vector<double>>& b,
                      const std::vector<std::vector<double>>& c)
{
    // Uses WriteDumpFile directly to keep the stream's default precision; unlike the bodies given
    // to DumpPrecise, this one returns the status itself.
    return WriteDumpFile(fileName,
                         [&](std::ostream& out)
                         {
                             // The number of blocks is the shortest of the three outer sizes.
                             // Within a block a[k] is constant and stands in the second column, so
                             // a[k] = 5 with b[k] = 1, 2 and c[k] = 7, 8 gives "1 5 7" and "2 5
                             // 8".
                             const size_t blocks = CommonSize(a, b, c);
                             for (size_t k = 0; k < blocks; ++k)
                             {
                                 const size_t rows = CommonSize(b[k], c[k]);
                                 for (size_t j = 0; j < rows; ++j)
                                 {
                                     out << b[k][j] << ' ' << a[k] << ' ' << c[k][j] << '\n';
                                 }
                                 out << '\n';
                             }
                             return kDumpWritten;
                         });
}

// Sets no format and does not test the stream, so the caller decides the precision and has to
// notice failed writes. A matrix without rows writes nothing.
int32_t WriteMatrix(std::ostream& out, const DenseMatrix& matrix)
{
    for (uint64_t r = 0; r < matrix.Rows(); ++r)
    {
        for (uint64_t c = 0; c < matrix.Columns(); ++c)
        {
            out << matrix(r, c) << ' ';
        }
        out << '\n';
    }
    return kDumpWritten;
}

int32_t DumpMatrix(const char* fileName, const DenseMatrix& matrix)
{
    return WriteDumpFile(fileName, [&](std::ostream& out) { return WriteMatrix(out, matrix); });
}

int32_t DumpVectorWindow(const char* fileName, double lo, double hi, const std::vector<double>& x,
                         const std::vector<double>& y)
{
    // The file's rows are fixed before it is opened. Passing y as a companion bounds the indexes
    // by its size too, which the picks below depend on.
    const std::vector<size_t> kept = WindowIndexes(lo, hi, x, y);
    return DumpVector(fileName, Pick(x, kept), Pick(y, kept));
}

int32_t DumpXYZWindow(const char* fileName, double lo, double hi, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<double>& z)
{
    // Both y and z must be companions here, since all three vectors are picked with the same
    // indexes.
    const std::vector<size_t> kept = WindowIndexes(lo, hi, x, y, z);
    return DumpXYZ(fileName, Pick(x, kept), Pick(y, kept), Pick(z, kept));
}

} // namespace KORU::QOR::UNSUPPORTED
