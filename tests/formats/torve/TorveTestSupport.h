// Helpers of the TORVE format tests: hand-made spectrum folders (parameter
// texts and 32-bit data files) and calibrated facades with their
// transformators.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "tests/support/ScratchDir.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::TEST::TORVE
{

// The classes of the calibration-interface library, which the conversions
// between facades and transformators create.
class CalibrationClasses : public ::testing::Environment
{
public:
    void SetUp() override { Koru::WUN::RegisterCalibrationInterfaceClasses(); }
};

inline const ::testing::Environment* const kCalibrationClasses =
    ::testing::AddGlobalTestEnvironment(new CalibrationClasses);

// The values as a data file: 32-bit little-endian, no header.
inline std::string DataBytes(const std::vector<int32_t>& values)
{
    std::string bytes;
    for (const int32_t value : values)
    {
        const auto word = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
        {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFFu));
        }
    }
    return bytes;
}

inline std::vector<int32_t> Ramp(size_t count, int32_t start = 0, int32_t step = 1)
{
    std::vector<int32_t> values(count);
    for (size_t i = 0; i < count; ++i)
    {
        values[i] = start + static_cast<int32_t>(i) * step;
    }
    return values;
}

// A raw spectrum folder below the scratch folder: "acqus" and "fid".
inline std::string WriteRawFolder(const CScratchDir& dir, const std::string& folder, const std::string& acqus,
                                  const std::vector<int32_t>& fid)
{
    dir.Write(folder + "/acqus", acqus);
    dir.Write(folder + "/fid", DataBytes(fid));
    return dir.File(folder);
}

// Time-of-flight constants that validate, with a whole-number delay and
// the default fit order: what the acqus keys hold exactly.
inline KORU::QOR::CTOFCalibrationConstants TofConstants()
{
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.delay = 1200.0;
    cc.m_timebase = 0.5;
    cc.c0 = 40.0;
    cc.c1 = 2.5e6;
    cc.c2 = 1.0e-3;
    return cc;
}

// ICR constants that validate, for spectra of pointCount points.
inline KORU::QOR::CICRCalibrationConstants IcrConstants(int32_t pointCount)
{
    KORU::QOR::CICRCalibrationConstants icr;
    icr.option = 1;
    icr.A = 0.0;
    icr.B = 2.0e7;
    icr.C = 1.0e8;
    icr.rootFlag = true;
    icr.pointCount = pointCount;
    icr.lowFrequencyMode = 1;
    icr.lowFrequency = 1.0e5;
    icr.bandwidth = 1.0e6;
    return icr;
}

inline KORU::QOR::CCalibrator Facade(const KORU::QOR::CCalibrationConstants& constants)
{
    KORU::QOR::CCalibrator calibrator(constants.GetCalibrationMode());
    calibrator.SetCalibConstants(constants);
    return calibrator;
}

inline KORU::QOR::CCalibrator TofFacade()
{
    return Facade(TofConstants());
}

inline KORU::QOR::CCalibrator LinearFacade()
{
    return Facade(KORU::QOR::CLinearCalibrationConstants(150.0, 0.25));
}

inline KORU::OMRA::CalibrationTransformatorPtr Transformator(const KORU::QOR::CCalibrator& calibrator)
{
    return Koru::WUN::Transformation::ToTransformator(calibrator);
}

inline std::vector<double> FacadeMasses(KORU::QOR::CCalibrator calibrator, size_t count)
{
    std::vector<double> masses;
    calibrator.IndexRangeToMasses(0, static_cast<int32_t>(count) - 1, masses);
    return masses;
}

// The facade's text form, as "##$QORCal=" holds it.
inline std::string CalibratorText(KORU::QOR::CCalibrator calibrator)
{
    std::ostringstream text;
    text << calibrator;
    return text.str();
}

// The acqus lines of TOF constants through the keys.
inline std::string TofAcqus(size_t td, const KORU::QOR::CTOFCalibrationConstants& cc)
{
    char text[512];
    std::snprintf(text, sizeof text, "##$TD= %zu\n##$DW= %.17g\n##$DELAY= %.17g\n##$ML1= %.17g\n##$ML2= %.17g\n"
                                     "##$ML3= %.17g\n",
                  td, cc.m_timebase, cc.delay, cc.c1, cc.c0, cc.c2);
    return text;
}

} // namespace KORU::TEST::TORVE
