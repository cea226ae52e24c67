// What the folder spectrum loaders share: loading the data set and the
// checks and constants of its TOF calibration.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/tools/FolderDataSet.h"
#include "toolbox/tools/TOFCoordinateTransform.h"

namespace KORU::QOR::UNSUPPORTED::FolderLoaderSupport
{

// The location texts of the data sets the loaders create; they take part
// in no path.
inline constexpr const char* kDotLocation = ".\\";

// IsBad and LoadSpec of the data set; false when it cannot be used.
bool LoadDataSet(CIoTOF& dataSet, bool loadRaw, bool loadReal);

// DW and ML1 finite and above 0 and DELAY inside the 32-bit range: the TOF
// coordinate transform and the TOF constants can be made from the data set.
bool HasUsableTofValues(const CIoTOF& dataSet);

// delay = the record's whole-number delay, sampling interval = DW, c0 =
// ML2, c1 = ML1, c2 = ML3: the same time-to-mass relation as the TOF
// coordinate transform for masses of 0 and above.
KORU::QOR::CTOFCalibrationConstants TofConstants(const TOFSpectrumParameters& record);

} // namespace KORU::QOR::UNSUPPORTED::FolderLoaderSupport
