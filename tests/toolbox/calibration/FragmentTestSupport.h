// Fixtures shared by the fragment calibrator tests (PSD, KITE, Kite2).
#pragma once

#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <utility>
#include <vector>

namespace FragmentTest
{

// A TOF axis of one time unit per index from time `delay`: index i holds
// TOF mass ((i - delay) / 1000)^2 for c1 = 1e6.
inline KORU::QOR::CTOFCalibrationConstants UnitTof(double delay = 0.0, double c1 = 1e6)
{
    KORU::QOR::CTOFCalibrationConstants tof;
    tof.delay = delay;
    tof.m_timebase = 1.0;
    tof.c1 = c1;
    tof.option = 1;
    return tof;
}

// A Kite2 polynomial: coefficients, parent mass and argument range.
inline KORU::QOR::CCalibPolynomial Poly(std::vector<double> c, double parent, double lo, double hi)
{
    KORU::QOR::CCalibPolynomial p;
    p.coefficients = std::move(c);
    p.parentMass = parent;
    p.aux1 = lo;
    p.aux2 = hi;
    return p;
}

// A calibrator of class TImp with the constants applied.
template <class TImp, class TConstants> TImp Calibrated(const TConstants& cc)
{
    TImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

} // namespace FragmentTest
