// Readers of one spectrum together with a calibrator facade that maps its
// point indices to masses: intensities from a binary file of doubles, or
// masses and intensities from a two-column text file (ColumnFileReaders.h).
//
// A calibrator file is a text whose content up to the first comma (the
// whole file without one) is a calibrator in the facade's text form; what
// follows the comma is ignored. A text that the facade's reader refuses
// raises its exception (CQORSerializeException 1102) to the caller, who
// then already holds the new facade.
//
// Status: 1 success; 303 a file cannot be opened or read, holds no values,
// or holds no calibrator, and the ion-trap readers on fewer than 2 rows;
// 202 the binary file cannot be opened or read. Every failure before a
// calibrator is installed leaves the caller's pointer unchanged.
#pragma once

#include "toolbox/calibration/Calibrator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Intensities from a headerless file of little-endian doubles (the whole
// file; a trailing part shorter than 8 bytes is ignored), the calibrator
// from the calibrator file, the masses of the indices 0 .. n - 1 from it.
int32_t ReadBinarySpectrum(const char* binaryPath, const char* calibratorPath, std::vector<double>& masses,
                           std::vector<double>& intensities,
                           std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

// Masses and intensities from baseName + ".dat", the calibrator from
// baseName + ".Calibrator"; the masses stay those of the data file.
int32_t ReadXyAscii(const char* baseName, std::vector<double>& masses, std::vector<double>& intensities,
                    std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

// An ion-trap calibrator (mode 2) spanning the first to the last mass
// evenly: constant term the first mass, linear term (last - first) / (n -
// 1), index scale 1.
int32_t ReadXyAsciiHalberd(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                           std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

// As ReadXyAsciiHalberd, then the calibrator fitted (option 2) to every
// (index, mass) pair; a failed fit returns the facade's status, the facade
// staying in the caller's pointer.
int32_t ReadXyAsciiHalberdCalibrated(const char* path, std::vector<double>& masses,
                                     std::vector<double>& intensities,
                                     std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

// A TOF calibrator (mode 1) with the same fixed constants for every file:
// delay 7368.0, sampling interval 0.5, c0 202.3626, c1 389499.2386, c2
// 0.0032. The masses stay those of the file.
int32_t ReadXyAsciiBirch(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                         std::unique_ptr<KORU::QOR::CCalibrator>& calibrator);

} // namespace KORU::QOR::UNSUPPORTED
