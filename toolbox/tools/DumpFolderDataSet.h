// The folder data-set dump: a vector of intensities written as the raw or
// processed data file of an existing folder data set (CIoTOF,
// FolderDataSet.h), with the intensity-scaling exponent of its processing
// parameters brought up to date, so that a spectrum computed in the
// toolbox opens again as a folder data set.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Writes the intensities as "fid" in the raw folder (writeRaw, unscaled),
// else as "1r" (writeProcessed), else as "1i" in its folder "pdata/<number>",
// the processed values scaled by 2^-exponent and rounded to the nearest
// integer, then rewrites the NC_proc line of that folder's "procs" with the
// exponent (adding one where procs has none). The data file is written
// beside its place and renamed into it, as every dump is: a link or folder
// at its place is refused, and a replaced file is reported on the standard
// error stream ("debug dump replaces <path>").
//
// Returns 1 when the data file was written and procs updated; 303 when the
// data set is not usable, a name is null, a value does not fit the file or
// the data file was not written (the old one then stands); 203 when the
// data file was written but procs could not be updated (it must exist
// already; the written file stays).
int32_t dump_torve(const char* folder, const char* number, const std::vector<double>& intensities, bool writeRaw,
                   bool writeProcessed, int32_t exponent);

} // namespace KORU::QOR::UNSUPPORTED
