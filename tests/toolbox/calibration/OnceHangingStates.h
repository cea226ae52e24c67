// Calibrators whose stored states once hung or stalled a reader, made with
// the library's own constants and writers: Kite2 calibrators whose search
// bounds lie so far out that the correction-window scan stood still, and
// PSD calibrators whose solve ranges hold 1e8 to 1e11 integers below 2^54,
// each validation once scanning 1e6 of their pairs.
#pragma once

#include "FragmentTestSupport.h"
#include "Kite2TestSupport.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace HangTest
{

using namespace KORU::QOR;

// The search bounds (square roots of masses) of the Kite2 states: their
// squares lie near 8.97e210, some 2e4 doubles apart, so that even a step
// grown with the range is below half the spacing of the doubles there.
constexpr double kFarSearchLower = 2.9947031730249604e105;
constexpr double kFarSearchUpper = 2.9947031730333041e105;

// A Kite2 calibrator whose parent polynomial spans [lower, upper] (by
// default those bounds, with the extend flag set, so that they are the
// search bounds as stored); local coefficients c, mass-correction
// coefficients g.
inline CKite2CalibrationConstants FarOutKite2(std::vector<double> c = {100.0, 1000.0, 0.01},
                                              std::vector<double> g = {0.0, 1.0},
                                              double lower = kFarSearchLower, double upper = kFarSearchUpper,
                                              bool extend = true)
{
    CKite2CalibrationConstants cc = Kite2Test::Kite2Constants(1000.0, 50.0, {}, extend);
    cc.SetPolynomials({FragmentTest::Poly(std::move(c), 1000.0, lower, upper)},
                      FragmentTest::Poly(std::move(g), 2465.0, 0.0, 9000.0), {}, 1, 1);
    return cc;
}

// PSD constants over the unit-time TOF axis of c1 = 1e8 (mass = 1e-4 t^2)
// whose index range covers the TOF masses [low, high]; weights w.
inline CPSDCalibrationConstants WidePsd(int model, double low, double high,
                                        std::vector<double> w = {0.0, 0.5, 0.01})
{
    const CTOFCalibrationConstants tof = FragmentTest::UnitTof(0.0, 1e8);
    const auto index = [](double mass) { return static_cast<int32_t>(std::sqrt(mass / 1e-4)); };
    CPSDCalibrationConstants psd;
    if (model == 1)
    {
        psd.SetType1(tof, w, 2.0, 1.0, 10.0, index(low), index(high));
    }
    else if (model == 2)
    {
        psd.SetType2(tof, w, {0.1, 0.2}, 2.0, 1.5, 10.0, 4.0, index(low), index(high));
    }
    else
    {
        psd.SetType3(tof, 2.0, 1.0, 10.0, index(low), index(high));
    }
    return psd;
}

struct SOnceHanging
{
    // Two Kite2 binary states whole; the class record alone (no options
    // record, which a state may leave out) of one with one coefficient per
    // polynomial; the first calibrator's text.
    std::vector<std::vector<uint8_t>> kite2States;
    std::vector<uint8_t> shortestKite2State;
    std::string kite2Text;
    // A Kite2 state without the extend flag whose stored upper bound lies
    // at -1e15: the search bounds grew from there to the spectrum's times
    // in steps of 10.
    std::vector<uint8_t> belowZeroKite2State;
    // Five PSD calibrators: each model over [2.73e12, 3.50e12], one over
    // [1e8, 2e8], and one over [1e10, 9e10] whose mapping turns to fall
    // near 5e10.
    std::vector<CCalibrator> psd;
};

inline SOnceHanging OnceHanging()
{
    SOnceHanging states;
    CCalibrator kite2(FarOutKite2());
    states.kite2States.resize(2);
    kite2.Serialize(states.kite2States[0]);
    kite2.Serialize(states.kite2Text);
    CCalibrator(FarOutKite2({100.0, 1000.0, 0.01, 1e-6}, {0.0, 1.0, 1e-9})).Serialize(states.kite2States[1]);
    CCalibrator shortest(FarOutKite2({100.0}, {1.0}));
    shortest.Serialize(states.shortestKite2State);
    states.shortestKite2State.resize(states.shortestKite2State.size() - 24);
    CCalibrator(FarOutKite2({100.0, 1000.0, 0.01}, {0.0, 1.0}, -2e15, -1e15, false))
        .Serialize(states.belowZeroKite2State);
    states.psd = {CCalibrator(WidePsd(3, 2.73e12, 3.50e12)), CCalibrator(WidePsd(1, 2.73e12, 3.50e12)),
                  CCalibrator(WidePsd(2, 2.73e12, 3.50e12)), CCalibrator(WidePsd(1, 1e8, 2e8)),
                  CCalibrator(WidePsd(1, 1e10, 9e10, {0.0, 2.0, -1e-5}))};
    return states;
}

} // namespace HangTest
