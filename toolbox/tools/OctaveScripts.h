// Octave (and Matlab) grid scripts: two-dimensional data as blank-separated
// data files plus a small script that reads them back and draws them: a
// filled contour of a matrix over two axes, a surface with two sets of
// marked points, and a time/mass map of a series of spectra spread onto a
// regular mass grid.
//
// The four files of a call are written whole through the dump writer
// (toolbox/core/DumpFile.h) and published together once all four are
// written; when one cannot be made, none is. Values of a line are
// separated by one blank, none after the last; lines end with '\n'; the
// data files use the stream's default precision (6 significant digits).
// File names inside the scripts are Octave strings in single quotes, a
// quote in a name doubled, so that no name can add statements; a base name
// holding a line break is refused with 303.
//
// Statuses: 1 written; 303 a file could not be written (nothing is then
// published); 5 sizes that do not fit (the matrix writers keep what they
// wrote before the mismatch).
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Files base_n.x.dat (the values of b), base_n.y.dat (the values of a),
// base_n.z.dat (the rows of z, one per value of b, each with one value per
// value of a) and the script base_n.m, which draws contourf over the grid.
int32_t DumpContourOctave(const char* baseName, int32_t n, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<std::vector<double>>& z);
// The same files; the script (precision 15) draws surfc and the points of
// p1 and p2, held as consecutive (x, y, z) triples, with plot3.
int32_t DumpSurfaceOctave(const char* baseName, uint32_t n, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<std::vector<double>>& z,
                          const std::vector<double>& p1, const std::vector<double>& p2);
// Files base.t.dat (the times), base.m.dat (the grid masses mmin + k 0.1
// for k below N = (mmax - mmin) 10 + 0.5, truncated), base.i.dat (per
// spectrum the grid intensities: every peak spread over the 11 grid points
// around its own with the weights exp(-0.5 d^2)) and the script base.m,
// which draws surf over mass and time. Masses that are not finite are
// skipped and take no part in the extremes; 5 without files when the
// masses span a grid too large to lay.
int32_t DumpMassTimeOctave(const char* baseName, const std::vector<double>& times,
                           const std::vector<std::vector<double>>& masses,
                           const std::vector<std::vector<double>>& intensities);

} // namespace KORU::QOR::UNSUPPORTED
