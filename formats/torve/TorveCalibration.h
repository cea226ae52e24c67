// The calibration of a TORVE spectrum: chosen from its parameters when
// read, and turned into "acqus" lines when written.
//
// Reading takes, in this order: a calibrator text (key "##$QORCal=") longer
// than 10 characters, read by the facade's text reader; else, when acqus
// holds a "##$FR_low=" line, the ICR constants of an FT acquisition; else
// the TOF constants (delay DELAY truncated toward zero, sampling interval
// DW, c0 ML2, c1 ML1, c2 ML3).
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/torve/TorveParameters.h"
#include "toolbox/calibration/Calibrator.h"

#include <cstdint>
#include <optional>
#include <string>

namespace KORU::OMRA::TORVE
{

// The facade the parameters describe, or no value with the reason when
// its constants do not validate (or the calibrator text cannot be read).
// pointCount is the spectrum's point count, which the ICR constants carry.
std::optional<KORU::QOR::CCalibrator> CalibratorFromParameters(const CTorveParameters& parameters,
                                                               int32_t pointCount, std::string& reason);

// The transformator of the parameters; empty with the reason when there is
// none.
CalibrationTransformatorPtr TransformatorFromParameters(const CTorveParameters& parameters, int32_t pointCount,
                                                        std::string& reason);

// The acqus lines of a calibration: for a TOF calibration that the keys
// hold exactly (a whole-number delay, the default fit order, index offset
// 0, no index bounds, no HPC correction) "##$DW=", "##$DELAY=" and
// "##$ML1=" to "##$ML3="; for any other the facade's text form as
// "##$QORCal=". An empty transformator, or one that gives no calibrated
// facade, throws COMRACalibrationException code 66: the reader takes a
// spectrum's masses from these lines alone.
std::string CalibrationLines(const CalibrationTransformatorPtr& transformator);

// A number with 17 significant digits, so that it reads back unchanged.
std::string FormatNumber(double value);

} // namespace KORU::OMRA::TORVE
