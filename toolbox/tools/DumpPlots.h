// The plot-shaped dumps: spectra, peak lists and intervals as data files a
// line-plotting program draws directly. A peak becomes a vertical stick
// from the base line to its height, an interval a narrow rectangle, and
// groups of lines are separated by empty lines so that the plotting
// program draws them as separate segments.
//
// File conventions and statuses are those of the column files
// (DumpColumns.h): written whole through the dump writer, precision 16,
// one blank between values, '\n' line ends; 1 written, 303 the file could
// not be written, 0 nothing to write. The literal texts " 0.0" and "0.0 "
// are written as they stand. An index outside the vectors (a range bound,
// a peak boundary truncated from a real, NaN included) writes nothing for
// that index.
#pragma once

#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Sticks: for each index the base line (x and the literal zeros), the top
// line, then an empty line. DumpSticksRange runs over lo..hi (lo compared
// as unsigned).
int32_t DumpSticksRange(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                        int32_t lo, uint32_t hi);
int32_t DumpSticks3(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& z);
int32_t DumpSticks4(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& z, const std::vector<double>& w);
// The top at y[i] + z[i].
int32_t DumpSticksSum(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& z);

// A narrow spike per index lo..hi of several series sharing vectors[0] as
// x axis: three lines, at x - 0.0001, the values, at x + 0.0001. 0 without
// a file for no vectors.
int32_t DumpSpikes(const char* fileName, const std::vector<std::vector<double>>& vectors, int32_t lo, uint32_t hi);

// Rectangles of height h over consecutive pairs of boundaries (an odd last
// value is ignored), four lines each.
int32_t DumpIntervalBoxes(const char* fileName, const std::vector<double>& x, double h);
// Rectangles from a[i] to b[i]; the integer form prints the two inner
// corners' positions as integers.
int32_t DumpBoxes(const char* fileName, const std::vector<double>& a, const std::vector<double>& b, double h);
int32_t DumpBoxesInt(const char* fileName, const std::vector<int32_t>& a, const std::vector<int32_t>& b, double h);

// A comb of markers above a spectrum for gnuplot: an empty line, a marker
// from 1.1 y + 0.05 ymax up to 1.3 ymax per point, and the line that joins
// them. With append the comb follows the file's earlier content (written
// together with it into the fresh file that replaces it). 5 when x and y
// differ in size: a new file is then left empty and an existing one as it
// was.
int32_t dump_combForGnuPlot(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                            bool append);

// A peak list drawn over its spectrum x, y: per record the line between
// its two boundary points (when both are set), the stick of its m/z from
// the intensity offset (or 0.0) up to the intensity (when both are set),
// and an empty line after each part.
int32_t DumpPeakSticks(const char* fileName, const CPeakFinderResult& result, const std::vector<double>& x,
                       const std::vector<double>& y);

} // namespace KORU::QOR::UNSUPPORTED
