// Calibrated facades of every calibrator kind and helpers shared by the
// tests of the calibration-interface library.
#pragma once

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/ICalibrationTOFUtilities.h"
#include "objectmodel/wun/ICalibrationTemperatureCompensator.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationTransformatorFactory.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "tests/support/TofConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "wun/CalibrationServices.h"
#include "wun/CalibrationTransformator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace KORU::TEST::WUN
{

using namespace Koru;
using KORU::QOR::CCalibrator;

inline const char* kVersion = "2.1.73.0";

inline void RegisterClasses()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
}

inline KORU::QOR::CTOFCalibrationConstants TOFConstants(double delay = 1000.0, double timebase = 0.5)
{
    return KORU::TEST::TofCalibrationConstants(delay, timebase);
}

inline KORU::QOR::CTOF2CalibrationConstants TOF2Constants()
{
    KORU::QOR::CTOF2CalibrationConstants cc(TOFConstants());
    cc.c3 = 1e-6;
    cc.dm = 0.5;
    return cc;
}

// Temperature-compensated TOF constants valid at 20 degrees with a factor of
// 10 ppm per degree, measured at `measured` degrees (one sensor).
inline KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants TCTOFConstants(double measured = 20.0)
{
    KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(TOFConstants(), false, 1, {20.0}, {measured}, {10.0});
    return cc;
}

inline KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants TCTOF2Constants(double measured = 20.0)
{
    KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(TOF2Constants(), false, 2, {20.0, 30.0}, {measured, 30.0}, {10.0, 5.0});
    return cc;
}

inline KORU::QOR::CICRCalibrationConstants ICRConstants()
{
    KORU::QOR::CICRCalibrationConstants cc;
    cc.option = 4;
    cc.pointCount = 1024;
    cc.lowFrequency = 1000.0;
    cc.bandwidth = 1e6;
    cc.C = 1e8;
    cc.B = -50.0;
    return cc;
}

// Mode 14 of the space-charge corrected ICR calibrator: effective B =
// -50 + 4 r for the relative space charge r of the spectrum (0.5 here).
inline KORU::QOR::CICRSpaceChargeCorrectionCalibrationConstants ICRSpaceChargeConstants()
{
    KORU::QOR::CICRCalibrationConstants icr = ICRConstants();
    icr.option = 14;
    KORU::QOR::CICRSpaceChargeCorrectionCalibrationConstants cc;
    cc.option = 14;
    cc.SetICRConstants(icr);
    cc.SetSpaceChargeReference(200.0);
    cc.SetSpaceChargeCoefficients({4.0, 0.0, 0.0, 1.0, 0.0});
    cc.SetSpaceChargeValue(300.0);
    return cc;
}

// PSD type 3 over a TOF axis of one time unit per index: fragment mass
// F(x) = 0.5 x of the TOF mass x over the indices 50 .. 5000.
inline KORU::QOR::CPSDCalibrationConstants PSDConstants()
{
    KORU::QOR::CTOFCalibrationConstants tof;
    tof.m_timebase = 1.0;
    tof.c1 = 1e6;
    tof.option = 1;
    KORU::QOR::CPSDCalibrationConstants cc;
    cc.SetType3(tof, 2.0, 1.0, 10.0, 50, 5000);
    return cc;
}

inline KORU::QOR::CHalberdCalibrationConstants IonTrapConstants()
{
    KORU::QOR::CHalberdCalibrationConstants cc;
    cc.c0 = 50.0;
    cc.c1 = 2.0;
    cc.c2 = 1e-4;
    cc.startPoint = 10.0;
    cc.samplingRate = 2.0;
    cc.option = 2;
    return cc;
}

inline KORU::QOR::CLinearCalibrationConstants LinearConstants()
{
    return KORU::QOR::CLinearCalibrationConstants(100.0, 0.25);
}

struct CalibratorCase
{
    const char* name;
    std::function<CCalibrator()> make;
};

inline std::vector<CalibratorCase> AllCalibrators()
{
    return {
        {"TOF", [] { return CCalibrator(TOFConstants()); }},
        {"TOF2", [] { return CCalibrator(TOF2Constants()); }},
        {"ICR", [] { return CCalibrator(ICRConstants()); }},
        {"Linear", [] { return CCalibrator(LinearConstants()); }},
        {"IonTrap", [] { return CCalibrator(IonTrapConstants()); }},
        {"TemperatureCompensatedTOF", [] { return CCalibrator(TCTOFConstants(23.0)); }},
        {"TemperatureCompensatedTOF2", [] { return CCalibrator(TCTOF2Constants(23.0)); }},
        {"ICRSpaceCharge", [] { return CCalibrator(ICRSpaceChargeConstants()); }},
    };
}

inline ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformatorFactorySerialization> FactorySerialization()
{
    RegisterClasses();
    return ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactorySerialization>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationTransformatorFactorySerializationClassId, kVersion));
}

// The transformator of a facade's binary state; empty when there is none.
inline ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> FromState(const std::vector<uint8_t>& bytes)
{
    ZOP::CZOPPtr<ZOP::IObject> object;
    FactorySerialization()->Deserialize(object, bytes);
    return ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(object);
}

inline ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> FromCalibrator(CCalibrator calibrator)
{
    std::vector<uint8_t> bytes;
    calibrator.Serialize(bytes);
    return FromState(bytes);
}

// A transformator made straight from a facade, keeping every constant (the
// binary state does not carry all of them); empty for an uncalibrated one.
inline ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> Direct(const CCalibrator& calibrator)
{
    if (!calibrator.IsCalibrated())
    {
        return {};
    }
    return ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformator>(calibrator, 0.0);
}

// The current constants of a transformator's facade.
template <class C> C ConstantsOf(const ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>& t)
{
    C constants;
    Koru::WUN::AsOwnTransformator(t)->GetCalibrator().GetCalibConstants(constants);
    return constants;
}

// The message of the object-model exception that f throws; fails the test
// when f throws none.
inline std::string ZOPMessage(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZOP::CZOPPtr<ZOP::IException>& e)
    {
        return ZOP::GetExceptionText(e);
    }
    ADD_FAILURE() << "no object-model exception";
    return {};
}

} // namespace KORU::TEST::WUN
