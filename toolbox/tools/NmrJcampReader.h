// The reader of a one-dimensional NMR spectrum in a JCAMP-DX text file
// (the uncompressed XY form: each data line an abscissa followed by
// ordinates). A UTF-8 byte-order mark at the start, carriage returns before
// line ends and a last line without its line end read as the plain file.
//
// Header keys, each line tested against all of them with the parameter-line
// readers: "##.OBSERVE FREQUENCY=" (MHz), "##XFACTOR=" (traced only),
// "##FIRSTX=" and "##DELTAX=" (Hz), "##NPOINTS=" (the point count n);
// "##XYDATA=" ends the header. The data lines follow: every number after a
// line's abscissa is the next ordinate, until n are stored; a line that
// does not begin with a number (such as "##END=") ends the data, a blank
// line is skipped. A data line in one of the ASDF compressed forms (SQZ,
// DIF or DUP characters after a number, as in "4000A1B2C3D4") is not read:
// the reader says so on the standard error stream, naming the form.
//
// Ordinate k belongs to the abscissa FIRSTX + k DELTAX and is stored at
// index n - 1 - k, so that intensity i and shift i describe one point:
//     shift i = ((n - 1 - i) DELTAX + FIRSTX) / frequency in MHz
// and the linear calibrator (mode 4) installed maps index i to shift i.
//
// Status: 1 success; 303 the file cannot be opened, NPOINTS is missing, 0,
// negative, outside 32 bits or larger than the data lines can hold, the
// observe frequency is missing, 0 or not finite (nothing is sized then),
// the file ends before n ordinates were read (the vectors are sized, the
// calibrator pointer untouched) or the data section ends before its first
// ordinate or its shifts are not finite (the vectors emptied); 304 compressed data lines (the vectors
// emptied, the calibrator pointer untouched).
#pragma once

#include "toolbox/calibration/Calibrator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

int32_t ReadNmrJcamp(const char* path, std::vector<double>& shifts, std::vector<double>& intensities,
                     std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

} // namespace KORU::QOR::UNSUPPORTED
