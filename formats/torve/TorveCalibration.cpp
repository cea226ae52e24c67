/*
 * Turns spectrum parameters into a checked calibrator, and a transformator back into parameter
 * lines that the same reading path understands. When reading, one of three sources is chosen, its
 * result must pass IsUsable, and only then does TransformatorFromParameters convert it. Reading
 * reports trouble through an empty result and a reason text, while writing throws. Both directions
 * have to agree on which key holds which constant, so FromTofParameters, KeyedTofConstants and
 * CalibrationLines must be changed together.
 */
#include "formats/torve/TorveCalibration.h"

#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

namespace KORU::OMRA::TORVE
{

namespace
{

// Texts of at most this many characters count as absent.
constexpr size_t kShortestCalibratorText = 10;

// Shared gate of reading and writing: the calibrator must report itself calibrated and also give
// status 1, so every other status, 0 included, counts as a failure here.
bool IsUsable(KORU::QOR::CCalibrator& calibrator)
{
    return calibrator.IsCalibrated() && calibrator.GetCalibrationError() == 1;
}

std::optional<KORU::QOR::CCalibrator> FromText(const std::string& text, std::string& reason)
{
    KORU::QOR::CCalibrator calibrator(5);
    try
    {
        std::istringstream in(text);
        in >> calibrator;
    }
    catch (const std::exception& e)
    {
        // An unreadable text ends the attempt with this reason; the caller does not fall back to
        // the numeric keys.
        reason = std::string("the calibrator text cannot be read: ") + e.what();
        return std::nullopt;
    }
    return calibrator;
}

KORU::QOR::CCalibrator FromFtParameters(const CTorveParameters& p, int32_t pointCount)
{
    KORU::QOR::CICRCalibrationConstants constants;
    constants.option = p.m_Calmet;
    // ML1 to ML3 fill these constants in reverse, as C, B and A. The pairing differs from the TOF
    // branch, where ML2 is c0, ML1 is c1 and ML3 is c2.
    constants.A = p.m_Ml3;
    constants.B = p.m_Ml2;
    constants.C = p.m_Ml1;
    // Without a "##$TILT=" line the flag is set, as for " yes".
    constants.rootFlag = p.m_Tilt != 0;
    constants.pointCount = pointCount;
    constants.lowFrequencyMode = p.m_Dm;
    constants.lowFrequency = p.m_FrLow;
    constants.bandwidth = p.m_SwH;
    KORU::QOR::CCalibrator calibrator(3);
    calibrator.SetCalibConstants(constants);
    calibrator.SetIndexOffset(0);
    return calibrator;
}

std::optional<KORU::QOR::CCalibrator> FromTofParameters(const CTorveParameters& p, std::string& reason)
{
    // The bounds lie one beyond the int32 limits and are exclusive because truncation comes
    // afterwards: -2147483648.9 passes and becomes -2147483648, while 2147483648.0 is refused.
    // Written as a negated conjunction, the test also refuses NaN.
    if (!(p.m_Delay > -2147483649.0 && p.m_Delay < 2147483648.0))
    {
        reason = "DELAY lies outside the 32-bit range";
        return std::nullopt;
    }
    KORU::QOR::CTOFCalibrationConstants constants;
    constants.delay = std::trunc(p.m_Delay);
    constants.m_timebase = p.m_Dw;
    constants.c0 = p.m_Ml2;
    constants.c1 = p.m_Ml1;
    constants.c2 = p.m_Ml3;
    KORU::QOR::CCalibrator calibrator(1);
    calibrator.SetCalibConstants(constants);
    return calibrator;
}

// The TOF constants, when the keys carry the facade's calibration exactly.
std::optional<KORU::QOR::CTOFCalibrationConstants> KeyedTofConstants(KORU::QOR::CCalibrator& calibrator)
{
    int32_t lower = 0;
    int32_t upper = 0;
    // DW, DELAY and ML1 to ML3 have no place for an index offset, index bounds or an HPC
    // correction, so a calibrator with one of these returns no value here and goes out as text
    // instead of losing it.
    if (calibrator.GetCalibrationMode() != 1 || calibrator.GetIndexOffset() != 0 ||
        calibrator.GetIndexBounds(lower, upper) || calibrator.GetHPCUse())
    {
        return std::nullopt;
    }
    KORU::QOR::CTOFCalibrationConstants constants;
    calibrator.GetCalibConstants(constants);
    // Reading truncates DELAY, so a delay of 12.5 would come back as 12; such constants take the
    // text form.
    if (constants.delay != std::trunc(constants.delay) || !(constants.delay > -2147483649.0) ||
        !(constants.delay < 2147483648.0))
    {
        return std::nullopt;
    }
    // The keys carry no fit order: only constants with the one that reading
    // the keys gives travel through them.
    if (constants.option != KORU::QOR::CTOFCalibrationConstants().option)
    {
        return std::nullopt;
    }
    return constants;
}

} // namespace

std::optional<KORU::QOR::CCalibrator> CalibratorFromParameters(const CTorveParameters& parameters,
                                                               int32_t pointCount, std::string& reason)
{
    std::optional<KORU::QOR::CCalibrator> calibrator;
    if (parameters.m_CalibDefinition.size() > kShortestCalibratorText)
    {
        calibrator = FromText(parameters.m_CalibDefinition, reason);
    }
    else if (parameters.m_HasFrLow)
    {
        calibrator = FromFtParameters(parameters, pointCount);
    }
    else
    {
        calibrator = FromTofParameters(parameters, reason);
    }
    // A source that already failed has set its own reason, so only an existing calibrator is
    // tested. On success the reason keeps whatever the caller passed in.
    if (calibrator && !IsUsable(*calibrator))
    {
        reason = "the calibration constants do not validate (status " +
                 std::to_string(calibrator->GetCalibrationError()) + ")";
        calibrator.reset();
    }
    return calibrator;
}

CalibrationTransformatorPtr TransformatorFromParameters(const CTorveParameters& parameters, int32_t pointCount,
                                                        std::string& reason)
{
    const std::optional<KORU::QOR::CCalibrator> calibrator =
        CalibratorFromParameters(parameters, pointCount, reason);
    if (!calibrator)
    {
        return CalibrationTransformatorPtr();
    }
    // Conversion can fail in two ways, by a standard exception or by an empty pointer, and both
    // reach the caller as an empty transformator with a reason.
    try
    {
        CalibrationTransformatorPtr transformator = Koru::WUN::Transformation::ToTransformator(*calibrator);
        if (!transformator)
        {
            reason = "the calibration gives no transformator";
        }
        return transformator;
    }
    catch (const std::exception& e)
    {
        reason = std::string("the calibration gives no transformator: ") + e.what();
        return CalibrationTransformatorPtr();
    }
}

std::string FormatNumber(double value)
{
    // The longest finite result, such as -2.2250738585072014e-308, has 24 characters, so the
    // buffer holds it with its terminator. A value of 0.1 becomes 0.10000000000000001.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string CalibrationLines(const CalibrationTransformatorPtr& transformator)
{
    // A TORVE spectrum has its masses only through the calibration of its
    // acqus: without one, the reader could give it none.
    if (!transformator)
    {
        throw COMRACalibrationException(kErrorNoCalibration, __FILE__, __LINE__,
                                        "CTorveWriteAcquisitionData::AddSpectrum: the spectrum has no "
                                        "calibration");
    }
    KORU::QOR::CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    if (!IsUsable(calibrator))
    {
        throw COMRACalibrationException(kErrorNoCalibration, __FILE__, __LINE__,
                                        "CTorveWriteAcquisitionData::AddSpectrum: the spectrum's "
                                        "calibration cannot be written");
    }
    if (const std::optional<KORU::QOR::CTOFCalibrationConstants> tof = KeyedTofConstants(calibrator))
    {
        // c1 goes to ML1 and c0 to ML2, mirroring FromTofParameters; swapping them would read back
        // as another calibration. No FR_low line may be added here, since it would send the reader
        // to the ICR branch.
        return "##$DW= " + FormatNumber(tof->m_timebase) + "\n##$DELAY= " + FormatNumber(tof->delay) +
               "\n##$ML1= " + FormatNumber(tof->c1) + "\n##$ML2= " + FormatNumber(tof->c0) +
               "\n##$ML3= " + FormatNumber(tof->c2) + "\n";
    }
    std::ostringstream text;
    text << calibrator;
    const std::string form = text.str();
    // The value runs to the end of its line, and a "<" would start a text
    // value of its own.
    if (form.find_first_of("\r\n<") != std::string::npos)
    {
        throw COMRACalibrationException(kErrorNoCalibration, __FILE__, __LINE__,
                                        "CTorveWriteAcquisitionData::AddSpectrum: the calibrator text "
                                        "does not fit one parameter line");
    }
    return "##$QORCal= " + form + "\n";
}

} // namespace KORU::OMRA::TORVE
