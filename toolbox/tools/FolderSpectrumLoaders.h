// Loaders of one spectrum of a folder data set (FolderDataSet.h) into the
// toolbox's terms: intensities, masses (one per data point) and a newly
// created calibrator facade describing the index-to-mass relation, handed to
// the caller's owning pointer (a facade it held before is destroyed).
//
// Status: 1 success; 303 the data set cannot be loaded, a pointer argument
// is null, or the calibration cannot be built (its constants do not
// validate); on 303 none of the outputs is touched. The coefficient-file
// form of get_PSDbyIoTOF also returns 202 (see below).
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/tools/TOFCoordinateTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

using CalibratorSlot = std::unique_ptr<KORU::QOR::CCalibrator>;

// Raw or real processed data; the calibrator (mode 5) read from the
// acquisition's calibrator text (QORCal, used only when longer than 10
// characters), the masses from it (all 0.0 without a text, and for a single
// point). A text the facade's reader refuses raises its exception, with the
// new facade already in the caller's pointer.
int32_t get_ANYbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator, bool loadRaw);

// Raw or real processed data; the masses from the TOF coordinate transform,
// a TOF calibrator (mode 1) with the same constants. A data set whose DW or
// ML1 is not a finite value above 0, or whose DELAY does not fit 32 bits,
// gives 303. dotLocation affects nothing.
int32_t get_TOFbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator, bool dotLocation,
                       bool loadRaw);

// Raw, real or imaginary processed data with an ICR calibrator (mode 3)
// from the FT parameters. Processed data with DM 1 is cut at the lowest
// frequency FR_low (CutAtLowestFrequency).
int32_t get_FTMSbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator, bool loadRaw,
                        bool loadReal);

// As get_ANYbyIoTOF, and the TOF acquisition values into the record (or
// only the parent mass; parentMass is left alone on 303).
int32_t get_KITEbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator,
                        TOFSpectrumParameters* record, bool loadRaw);
int32_t get_KITEbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator, double* parentMass,
                        bool loadRaw);

// A PSD segment's real processed data with a linear calibrator (mode 4)
// from ML1 (the first mass) to ML2 (the last); fewer than 2 points give 303.
int32_t get_PSDbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator);

// A PSD segment's real processed data with a PSD calibrator (mode 6) from
// the acquisition's TOF calibration and the coefficients of the files in
// coefficientFolder: mode 1 the set of "psd.coeff" whose reflector voltage
// equals Urefl, mode 2 "spc.coeff" and "ocp.coeff". The masses are left to
// the caller (ignored is neither read nor written).
// 303: a mode other than 1 or 2, or the data set cannot be loaded (as
// get_TOFbyIoTOF), with the outputs untouched. 202, after the intensities
// and a new facade without constants were handed out: a coefficient file
// cannot be opened or read whole, a count in it is negative, unreadable or
// larger than the file can hold, a header word is longer than 9,999
// characters, the full voltage does not match RefFull, no set matches
// Urefl, or the PSD constants do not validate.
int32_t get_PSDbyIoTOF(const char* coefficientFolder, const char* rawFolder, const char* number,
                       std::vector<double>* ignored, std::vector<double>* intensities,
                       CalibratorSlot* calibrator, int32_t mode);

// The cut of get_FTMSbyIoTOF at the whole index k of the lowest frequency:
// k below 0 empties both vectors; k below the last index keeps the first
// k + 1 entries of each; otherwise nothing changes.
void CutAtLowestFrequency(int32_t k, std::vector<double>& masses, std::vector<double>& intensities);

} // namespace KORU::QOR::UNSUPPORTED
