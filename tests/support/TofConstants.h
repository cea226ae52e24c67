// The time-of-flight calibration constants the tests and benchmarks build
// their axes from: time = c0 + sqrt(1e12 / (c1 m)) + c2 m with c0 50,
// c1 1e6, c2 1e-3 (option 2), at the given delay and time base.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"

namespace KORU::TEST
{

inline KORU::QOR::CTOFCalibrationConstants TofCalibrationConstants(double delay, double timebase)
{
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.delay = delay;
    cc.m_timebase = timebase;
    cc.c0 = 50.0;
    cc.c1 = 1e6;
    cc.c2 = 1e-3;
    cc.option = 2;
    return cc;
}

} // namespace KORU::TEST
