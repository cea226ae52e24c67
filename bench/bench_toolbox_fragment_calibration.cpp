// The fragment calibrators learning from data, each benchmark reporting
// items per second:
// - the Kite2 fit of 20 records of 30 fragments (default settings: two
//   global evaluations of ten iterations, the C0 step, the final local
//   polynomials; items: fits), beside the bare loop of the same 440 local
//   least-squares fits of the records' points without the inversions;
// - AssignReferencePeaks of 20 references on a Kite2 profile of 100,000
//   points (items: calls), its mass axis built once per call, with a simple
//   local-maximum search standing in for the WISP finder behind the search
//   slot; beside the bare mass axis of the same 100,000 points.
#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/numerics/PolynomialFit.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kRecords = 20;
constexpr size_t kFragments = 30;
constexpr size_t kPoints = 100000;
constexpr size_t kReferences = 20;
// Local fits of the default fit: 2 x 10 global iterations, the C0 step and
// the final polynomials, each over every record.
constexpr size_t kLocalFitsPerRecord = 22;

// t - 50 = 100 + 1000 sqrt(m) + 0.01 m at parent mass 1500; index = time.
CKite2CalibrationConstants Constants()
{
    return Kite2Test::Kite2Constants(1500.0, 50.0, {100.0, 1000.0, 0.01}, false, static_cast<int32_t>(kPoints));
}

struct CRecords
{
    std::vector<std::unique_ptr<CKite2CalibrateData>> owned;
    std::vector<CBaseCalibrateData*> list;
};

CRecords MakeRecords()
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.2);
    CRecords r;
    for (size_t i = 0; i < kRecords; ++i)
    {
        const double parent = 800.0 + 100.0 * static_cast<double>(i);
        const double tKite = 50.0 + static_cast<double>(i);
        std::vector<double> masses, times;
        for (size_t j = 0; j < kFragments; ++j)
        {
            const double m = 70.0 + (parent - 70.0) * static_cast<double>(j) / (kFragments - 1);
            const double c = m * (1.0 + 4e-7 * m * 2465.0 / parent);
            masses.push_back(m);
            times.push_back(tKite + 2.0 * std::sqrt(parent) + 0.01 * parent + 1000.0 * std::sqrt(c) + 0.02 * c +
                            noise(random));
        }
        auto record = std::make_unique<CKite2CalibrateData>();
        record->SetParentMass(parent);
        record->SetTKite(tKite);
        record->SetRawPositions(times);
        record->SetReferenceMasses(masses);
        r.list.push_back(record.get());
        r.owned.push_back(std::move(record));
    }
    return r;
}

void Kite2Fit(benchmark::State& state)
{
    const CKite2CalibrationConstants cc = Constants();
    const CRecords records = MakeRecords();
    CCalibrator owner(cc);
    for (auto _ : state)
    {
        CKite2CalibImp imp;
        imp.SetCalibConstants(cc);
        benchmark::DoNotOptimize(imp.Calibrate(owner, 0u, records.list));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The bare loop: the local fits of the records' points alone.
void Kite2FitBareLocalFits(benchmark::State& state)
{
    const CRecords records = MakeRecords();
    std::vector<std::vector<double>> xs, ys;
    for (const CBaseCalibrateData* record : records.list)
    {
        const auto* r = dynamic_cast<const CKite2CalibrateData*>(record);
        std::vector<double> t, m, x, y;
        r->GetRawPositions(t);
        r->GetReferenceMasses(m);
        for (size_t j = 0; j < m.size(); ++j)
        {
            x.push_back(std::sqrt(m[j]));
            y.push_back(t[j] - r->GetTKite());
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    for (auto _ : state)
    {
        for (size_t pass = 0; pass < kLocalFitsPerRecord; ++pass)
        {
            for (size_t i = 0; i < xs.size(); ++i)
            {
                CPolynomialFit fit;
                fit.SetData(xs[i], ys[i], 2);
                fit.Fit();
                std::vector<double> c;
                fit.GetCoefficients(c);
                benchmark::DoNotOptimize(c.data());
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A stand-in for the WISP finder: the local maxima of the window, by
// absolute intensity and by goodness (the height over its neighbours).
class CLocalMaximumSearch : public IReferencePeakSearch
{
public:
    explicit CLocalMaximumSearch(const CReferencePeakSearchSetup& setup)
        : m_Masses(setup.masses), m_Intensities(setup.intensities)
    {
    }
    CReferencePeakSearchResult Search(double low, double high) override
    {
        std::vector<tagWispFinderResult> found;
        const auto first = std::lower_bound(m_Masses.begin(), m_Masses.end(), low) - m_Masses.begin();
        const auto last = std::upper_bound(m_Masses.begin(), m_Masses.end(), high) - m_Masses.begin();
        for (auto i = std::max<std::ptrdiff_t>(first, 1); i + 1 < std::min<std::ptrdiff_t>(last, kPointsSigned()); ++i)
        {
            const auto k = static_cast<size_t>(i);
            const double y = m_Intensities[k];
            if (y > m_Intensities[k - 1] && y >= m_Intensities[k + 1] && y > 10.0)
            {
                tagWispFinderResult p;
                p.SetMass(m_Masses[k]);
                p.SetAbsIntensity(y);
                p.SetGoodness(y - 0.5 * (m_Intensities[k - 1] + m_Intensities[k + 1]));
                found.push_back(p);
            }
        }
        return Kite2Test::SortedResult(std::move(found));
    }

private:
    static std::ptrdiff_t kPointsSigned() { return static_cast<std::ptrdiff_t>(kPoints); }

    const std::vector<double>& m_Masses;
    const std::vector<double>& m_Intensities;
};

std::unique_ptr<IReferencePeakSearch> OpenLocalMaximumSearch(const CReferencePeakSearchSetup& setup)
{
    return std::make_unique<CLocalMaximumSearch>(setup);
}

// A profile of Gaussian peaks (four points wide) at the references, on the
// calibration's own mass axis.
struct CProfile
{
    std::vector<double> intensities;
    std::vector<double> references;
};

CProfile MakeProfile(CCalibrator& facade)
{
    CProfile p;
    p.intensities.assign(kPoints, 1.0);
    for (size_t k = 0; k < kReferences; ++k)
    {
        const double mass = 100.0 + 90.0 * static_cast<double>(k);
        p.references.push_back(mass);
        const double centre = facade.MassToDIndex(mass + 0.05);
        const auto c = static_cast<size_t>(centre);
        for (size_t i = c - 10; i <= c + 10 && i < kPoints; ++i)
        {
            const double d = (static_cast<double>(i) - centre) / 4.0;
            p.intensities[i] += 1000.0 * std::exp(-0.5 * d * d);
        }
    }
    return p;
}

void AssignReferencePeaks(benchmark::State& state)
{
    CCalibrator facade(Constants());
    const CProfile profile = MakeProfile(facade);
    SetReferencePeakSearchOpener(&OpenLocalMaximumSearch);
    size_t found = 0;
    for (auto _ : state)
    {
        std::vector<double> measured;
        std::vector<double> references = profile.references;
        std::vector<tagPeakFinderResult> peaks;
        facade.AssignReferencePeaks(profile.intensities, measured, references, peaks, {}, 0, 0.5);
        found = measured.size();
    }
    SetReferencePeakSearchOpener(nullptr);
    if (found != kReferences)
    {
        state.SkipWithError("not every reference found its peak");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The bare reference: the mass axis of the same points alone.
void AssignReferencePeaksBareMassAxis(benchmark::State& state)
{
    CCalibrator facade(Constants());
    std::vector<double> indices(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        indices[i] = static_cast<double>(i);
    }
    for (auto _ : state)
    {
        std::vector<double> axis;
        facade.DIndexToMass(indices, axis);
        benchmark::DoNotOptimize(axis.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(Kite2Fit)->Unit(benchmark::kMillisecond);
BENCHMARK(Kite2FitBareLocalFits)->Unit(benchmark::kMillisecond);
BENCHMARK(AssignReferencePeaks)->Unit(benchmark::kMillisecond);
BENCHMARK(AssignReferencePeaksBareMassAxis)->Unit(benchmark::kMillisecond);
