// Readers of the QV ASCII export, a comma-separated text export of spectra.
// One record describes one spectrum: field 1 a leading number, fields 2 to
// 6 texts, field 7 "low mass-high mass", field 8 "count/text", then count
// data fields. A UTF-8 byte-order mark at the start, carriage returns
// before line ends, blank lines before and after the records and a last
// record without its line end read as the plain export; a header line (one
// whose first field is not a number) is no record and fails the file.
//
// Status: 1 success; 303 the file cannot be opened, a field cannot be read
// (the file ends before it), or a header number does not convert or gives a
// count that the reader cannot use or that the rest of the file cannot
// hold, or the file holds no record; on such a count nothing is sized and
// the calibrator is untouched. A data field that does not convert gives
// 0.0.
#pragma once

#include "toolbox/calibration/Calibrator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// The first record of an export whose data fields hold one intensity each:
// count evenly spaced masses from the low to the high mass (a count of at
// least 2) and a linear calibrator (mode 4) mapping index i to low mass +
// i x step. Text after the record is ignored.
int32_t ReadQvAsciiExport(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                          std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

// Every record of an export whose data fields hold "mass intensity" pairs,
// one record per line (a positive count each). The outputs are emptied
// first; on a record that ends early the records before it stay, and its
// leading value is already appended.
int32_t ReadQvAsciiExportRecords(const char* path, std::vector<double>& leading,
                                 std::vector<std::vector<double>>& recordMasses,
                                 std::vector<std::vector<double>>& recordIntensities);

} // namespace KORU::QOR::UNSUPPORTED
