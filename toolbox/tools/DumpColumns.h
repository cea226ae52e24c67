// The column-file dumps: arrays of numbers as plain text, one row a line,
// the values of a row separated by one blank, for inspecting and plotting
// intermediate results outside the system. `DumpVector`, the one that other
// subsystems call, lives in the toolbox core (toolbox/core/DumpVector.h).
//
// Every dump is written whole through the dump writer (toolbox/core/
// DumpFile.h): into a fresh temporary beside the target, renamed onto it
// when every write succeeded. Lines end with '\n'. Reals are written with
// 16 significant digits in general notation (the text of "%.16g": 0.1 as
// 0.1, 1e200 as 1e+200) unless a member says the stream's default
// precision (6 significant digits). Row indices start at 0.
//
// Statuses: 1 written; 303 the file could not be written (a null or empty
// name, a missing folder, a folder or link at the target, a failed write);
// 0 nothing to write, no file made. Rows never reach past the shortest
// vector they read from. Composed names ("%s_%d.dat", "%s_%f.3.dat") are
// used whole, whatever their length; a null base name gives 303.
#pragma once

#include "toolbox/numerics/DenseMatrix.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// v[i], one a line, for lo <= i <= hi below the size of v; lo > hi gives an
// empty file.
int32_t DumpArray(const char* fileName, const std::vector<double>& v, uint32_t lo, uint32_t hi);
// x[i] y[i] z[i] (and w[i]).
int32_t DumpXYZ(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& z);
int32_t DumpXYZW(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                 const std::vector<double>& z, const std::vector<double>& w);
// x[i] and y[i] + z[i].
int32_t DumpXYSum(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<double>& z);
// x[i] y[i] for i below count; null arrays give an empty file.
int32_t DumpXYArrays(const char* fileName, const double* x, const double* y, uint64_t count);
// x[i] y[i] from min(lo, count - 1) to min(hi, count - 1) inclusive;
// nothing when count is 0.
int32_t DumpXYArraysRange(const char* fileName, const double* x, const double* y, uint64_t count, uint64_t lo,
                          uint64_t hi);
int32_t DumpPairs(const char* fileName, const std::vector<std::pair<double, double>>& pairs);
// Each value printed as the single-precision number it is (0.1f as
// 0.1000000014901161).
int32_t DumpFloatPairs(const char* fileName, const std::vector<std::pair<float, float>>& pairs);
// i v[i].
int32_t DumpIndexed(const char* fileName, const std::vector<double>& v);
int32_t DumpIndexedUnsigned(const char* fileName, const std::vector<uint32_t>& v);
int32_t DumpIndexedInt(const char* fileName, const std::vector<int32_t>& v);

// The numbered ("%s_%d.dat") and tagged ("%s_%f.3.dat": base run and 2.5
// give run_2.500000.3.dat) forms.
int32_t DumpXYNumbered(const char* baseName, int32_t k, const std::vector<double>& x, const std::vector<double>& y);
int32_t DumpXYTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y);
int32_t DumpXYZTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& z);
// Every line ends with one blank after the fourth value.
int32_t DumpXYZWTagged(const char* baseName, double t, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& z, const std::vector<double>& w);
// i x[i] y[i] (z[i]), then one empty line, also after no rows.
int32_t DumpIndexedXYNumbered(const char* baseName, int32_t k, const std::vector<double>& x,
                              const std::vector<double>& y);
int32_t DumpIndexedXYZNumbered(const char* baseName, int32_t k, const std::vector<double>& x,
                               const std::vector<double>& y, const std::vector<double>& z);

// The header line (when not empty), then one row per index below the
// smallest size of the present columns lo..hi (hi clamped to the last
// column, lo compared as unsigned): each present column's value followed
// by one blank; a null column writes nothing. 0 without a file for no
// columns.
int32_t DumpColumnsWithHeader(const char* fileName, const std::vector<const std::vector<double>*>& columns,
                              int32_t lo, uint32_t hi, std::string header);
// One line per vector: its elements lo..hi (0 past its end), each followed
// by one blank. 0 without a file for no vectors.
int32_t DumpVectorsAsRows(const char* fileName, const std::vector<std::vector<double>>& vectors, int32_t lo,
                          uint32_t hi);
// For each pair of vectors, the rows of the two, then one empty line. 0
// without a file for no vectors or an odd number of them.
int32_t DumpPairBlocks(const char* fileName, const std::vector<std::vector<double>>& vectors);
// Default precision. For each k: the rows B[k][j] a[k] C[k][j], then one
// empty line.
int32_t DumpXYZBlocks(const char* fileName, const std::vector<double>& a, const std::vector<std::vector<double>>& b,
                      const std::vector<std::vector<double>>& c);

// Writes each row of the matrix as its values, each followed by one blank,
// then the line break, with the stream's own format; returns 1.
int32_t WriteMatrix(std::ostream& out, const DenseMatrix& matrix);
// The matrix with WriteMatrix at default precision.
int32_t DumpMatrix(const char* fileName, const DenseMatrix& matrix);

// The rows with lo <= x[i] <= hi (both ends kept) through DumpVector or
// DumpXYZ; an empty selection gives an empty file.
int32_t DumpVectorWindow(const char* fileName, double lo, double hi, const std::vector<double>& x,
                         const std::vector<double>& y);
int32_t DumpXYZWindow(const char* fileName, double lo, double hi, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<double>& z);

} // namespace KORU::QOR::UNSUPPORTED
