// Raw-axis values to masses for a whole spectrum: through a TOF calibration
// transformator and through the calibrator facade it owns, so that the cost
// of the transformator layer can be read off directly.
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace Koru;
using KORU::QOR::CCalibrator;

namespace
{

// This count sets both the axis length and the items reported per iteration, so the benchmark's
// item rate reads as points per second.
constexpr std::size_t kPoints = 1000000;

// The delay of 1000 and timebase of 0.5 are repeated as literals in RawAxis; change them in both
// places, or the axis no longer holds this calibration's times for indices 0, 1, 2 and so on.
CCalibrator TOFCalibrator()
{
    KORU::QOR::CTOFCalibrationConstants constants;
    constants.delay = 1000.0;
    constants.m_timebase = 0.5;
    constants.c0 = 50.0;
    constants.c1 = 1e6;
    constants.c2 = 1e-3;
    return CCalibrator(constants);
}

// Flight times of the indices 0 .. kPoints - 1.
const std::vector<double>& RawAxis()
{
    // Built on the first call and then shared by both benchmarks, which fetch it before their
    // timed loops so that filling it is not measured.
    static const std::vector<double> axis = []
    {
        std::vector<double> raw(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i)
        {
            raw[i] = 1000.0 + 0.5 * static_cast<double>(i);
        }
        return raw;
    }();
    return axis;
}

// Serializes the same calibrator the facade benchmark uses and has the factory rebuild it from
// those bytes, so both benchmarks convert with the same constants. The result is null when the
// object does not offer the transformator interface, hence the caller's check.
ZOP::CZOPPtr<WUN::ICalibrationTransformator> TOFTransformator()
{
    WUN::RegisterCalibrationInterfaceClasses();
    const auto factory = ZOP::CZOPDynPtr<WUN::ICalibrationTransformatorFactorySerialization>(
        ZOP::CreateZOPObject(WUN::CalibrationTransformatorFactorySerializationClassId, "2.1.73.0"));
    CCalibrator calibrator = TOFCalibrator();
    std::vector<uint8_t> state;
    calibrator.Serialize(state);
    ZOP::CZOPPtr<ZOP::IObject> object;
    factory->Deserialize(object, state);
    return ZOP::CZOPDynPtr<WUN::ICalibrationTransformator>(object);
}

void BM_RawToMassesFacade(benchmark::State& state)
{
    CCalibrator calibrator = TOFCalibrator();
    const std::vector<double>& raw = RawAxis();
    // Declared outside the loop so that its storage can be reused between iterations.
    std::vector<double> masses;
    for (auto _ : state)
    {
        calibrator.RawToMass(raw, masses);
        // Together with ClobberMemory this makes the compiler treat the masses as read, so the
        // conversion cannot be dropped as dead work.
        benchmark::DoNotOptimize(masses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_RawToMassesFacade)->Unit(benchmark::kMillisecond);

void BM_RawToMassesTransformator(benchmark::State& state)
{
    const ZOP::CZOPPtr<WUN::ICalibrationTransformator> transformator = TOFTransformator();
    if (!transformator)
    {
        state.SkipWithError("no transformator");
        return;
    }
    const std::vector<double>& raw = RawAxis();
    std::vector<double> masses;
    for (auto _ : state)
    {
        transformator->RawToMasses(raw, masses);
        benchmark::DoNotOptimize(masses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_RawToMassesTransformator)->Unit(benchmark::kMillisecond);

} // namespace
