// Raw-to-mass conversion of 1,000,000 raw values through the facade, for
// every calibrator kind.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kValues = 1000000;

CTOFCalibrationConstants Tof()
{
    CTOFCalibrationConstants cc;
    cc.delay = 1000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 0.1;
    cc.c1 = 1.1e6;
    cc.c2 = 1e-3;
    cc.option = 2;
    return cc;
}

CTOF2CalibrationConstants Tof2()
{
    CTOF2CalibrationConstants cc;
    cc.delay = 2000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 12.0;
    cc.c1 = 1e5;
    cc.c2 = 0.8;
    cc.c3 = 1e-4;
    cc.dm = 0.6;
    cc.option = 3;
    return cc;
}

CTOFTemperatureCompensatedCalibrationConstants TofCompensated()
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(Tof(), false, 1, {20.0}, {22.0}, {5.0});
    return cc;
}

CTOF2TemperatureCompensatedCalibrationConstants Tof2Compensated()
{
    CTOF2TemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(Tof2(), false, 2, {20.0, 30.0}, {22.0, 29.0}, {5.0, 2.0});
    return cc;
}

CICRCalibrationConstants Icr(int32_t model = 5)
{
    CICRCalibrationConstants cc;
    cc.option = model;
    cc.A = -2e7;
    cc.B = 10.0;
    cc.C = 1e8;
    cc.rootFlag = true;
    cc.pointCount = 1 << 20;
    cc.lowFrequency = 1e4;
    cc.bandwidth = 1e6;
    return cc;
}

// The same relation in a space-charge corrected mode (14 reciprocal, 15
// quadratic in 1/m, 13 quadratic in 1/f), corrected for a spectrum at 1.5
// times the reference space charge.
CICRSpaceChargeCorrectionCalibrationConstants IcrSpaceCharge(int32_t mode)
{
    CICRCalibrationConstants icr = Icr(mode);
    CICRSpaceChargeCorrectionCalibrationConstants cc;
    cc.option = mode;
    cc.SetICRConstants(icr);
    cc.SetSpaceChargeReference(200.0);
    cc.SetSpaceChargeCoefficients({0.5, 0.0, 0.0, 1.0, 0.0});
    cc.SetSpaceChargeValue(300.0);
    return cc;
}

CLinearCalibrationConstants Linear()
{
    CLinearCalibrationConstants cc(20.0, 0.5);
    cc.option = 0;
    return cc;
}

CHalberdCalibrationConstants IonTrap()
{
    CHalberdCalibrationConstants cc;
    cc.c0 = 12.0;
    cc.c1 = 3.0;
    cc.c2 = 0.02;
    cc.startPoint = 10.25;
    cc.samplingRate = 2.0;
    cc.option = 2;
    return cc;
}

// The fragment calibrators over a TOF axis of one time unit per index
// (TOF mass (i / 1000)^2 at index i), covering the benchmark's indices.
CTOFCalibrationConstants UnitTof()
{
    CTOFCalibrationConstants tof;
    tof.m_timebase = 1.0;
    tof.c1 = 1e6;
    tof.option = 1;
    return tof;
}

// Fragment mass F(x) = x - 0.01 sqrt(x) + 0.5 of the TOF mass.
CPSDCalibrationConstants Psd()
{
    CPSDCalibrationConstants cc;
    cc.SetType1(UnitTof(), {0.5, -0.01, 1.0}, 100.0, 1.0, 100.0, 50, 600000);
    return cc;
}

// F(x) = x + 0.001 x^1.5 of the shifted time.
CKITECalibrationConstants Kite()
{
    CKITECalibrationConstants cc;
    cc.SetCalibration({0.0, 0.0, 1.0, 1e-3}, 800.0, 0.0, 600000.0);
    cc.SetTOFConstants(UnitTof(), 800.0, 5.0, 10, 600000, false);
    return cc;
}

// t - TKite = 100 + 1000 s + 0.01 s^2 for s the square root of the mass,
// with a small mass correction.
CKite2CalibrationConstants Kite2()
{
    CCalibPolynomial local;
    local.coefficients = {100.0, 1000.0, 0.01};
    local.parentMass = 1000.0;
    local.aux1 = 1.0;
    local.aux2 = 600.0;
    CCalibPolynomial global;
    global.coefficients = {0.0, 1.0, 1e-7};
    global.parentMass = 2465.0;
    global.aux2 = 1e6;
    CKite2CalibrationConstants cc;
    cc.SetPolynomials({local}, global, {}, 1, 1);
    cc.SetTOFConstants(UnitTof(), 1000.0, 50.0, 200, 600000, false);
    return cc;
}

const bool kFunctionObjects = (RegisterFunctionObjects(), true);

// The raw values of kValues evenly spaced data indices of the calibration.
void ConvertRawToMass(benchmark::State& state,
                      const std::function<std::unique_ptr<CCalibrationConstants>()>& make)
{
    CCalibrator calibrator(*make());
    std::vector<double> dindices(kValues);
    for (size_t i = 0; i < kValues; ++i)
    {
        dindices[i] = 100.0 + static_cast<double>(i) * 0.5;
    }
    std::vector<double> raws;
    calibrator.DIndexToRaw(dindices, raws);
    std::vector<double> masses;
    if (calibrator.RawToMass(raws, masses) != 1 || calibrator.GetCalibrationError() != 1)
    {
        state.SkipWithError("the calibration does not convert these raw values");
        return;
    }
    for (auto _ : state)
    {
        const uint32_t status = calibrator.RawToMass(raws, masses);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(masses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kValues));
}

// Masses to raw values: the masses of kValues evenly spaced indices back to
// their raw values (the fragment calibrators' vector inverses start each
// solve at the previous root).
void ConvertMassToRaw(benchmark::State& state,
                      const std::function<std::unique_ptr<CCalibrationConstants>()>& make)
{
    CCalibrator calibrator(*make());
    std::vector<double> dindices(kValues);
    for (size_t i = 0; i < kValues; ++i)
    {
        dindices[i] = 1000.0 + static_cast<double>(i) * 0.5;
    }
    std::vector<double> raws;
    calibrator.DIndexToRaw(dindices, raws);
    std::vector<double> masses;
    calibrator.RawToMass(raws, masses);
    std::vector<double> back;
    if (!kFunctionObjects || calibrator.MassToRaw(masses, back) != 1 || calibrator.GetCalibrationError() != 1)
    {
        state.SkipWithError("the calibration does not convert these masses");
        return;
    }
    for (auto _ : state)
    {
        const uint32_t status = calibrator.MassToRaw(masses, back);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kValues));
}

} // namespace

// The fragment calibrators beside the TOF calibration they are built on.
BENCHMARK_CAPTURE(ConvertRawToMass, PSD, [] { return Psd().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, KITE, [] { return Kite().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, Kite2, [] { return Kite2().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertMassToRaw, TOF, [] { return UnitTof().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertMassToRaw, PSD, [] { return Psd().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertMassToRaw, KITE, [] { return Kite().Clone(); })->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(ConvertRawToMass, TOF, [] { return Tof().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, TOF2, [] { return Tof2().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, TemperatureCompensatedTOF, [] { return TofCompensated().Clone(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, TemperatureCompensatedTOF2, [] { return Tof2Compensated().Clone(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICR, [] { return Icr().Clone(); })->Unit(benchmark::kMillisecond);
// The space-charge corrected modes beside the ICR models of the same
// relation: 14 beside 4, 15 beside 5, 13 beside 6.
BENCHMARK_CAPTURE(ConvertRawToMass, ICRModel4, [] { return Icr(4).Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICRSpaceChargeMode14, [] { return IcrSpaceCharge(14).Clone(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICRModel5, [] { return Icr(5).Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICRSpaceChargeMode15, [] { return IcrSpaceCharge(15).Clone(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICRModel6, [] { return Icr(6).Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, ICRSpaceChargeMode13, [] { return IcrSpaceCharge(13).Clone(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, Linear, [] { return Linear().Clone(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRawToMass, IonTrap, [] { return IonTrap().Clone(); })->Unit(benchmark::kMillisecond);
