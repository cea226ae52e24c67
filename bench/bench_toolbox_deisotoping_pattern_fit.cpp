// The pattern fit of the deisotoping on a 10,000-peak charge-1 peak list,
// beside the non-negative least-squares solves of its cluster matrices
// alone, and the profile pattern fit on a TOF profile section, beside a
// bare loop over the same grid that reads precomputed index positions.
//
// With KORU_PATTERN_FIT_MATRICES set to a path, the first run writes the
// cluster matrices there (per cluster: "rows columns", then the matrix row
// by row, then the observed vector); bench/peers/pattern_fit_peers.py times
// scipy.optimize.nnls on them.
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"
#include "toolbox/annotation/deisotoping/PatternScoring.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/numerics/NnlsSolvers.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include "bench/BenchRates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;

namespace
{

// Times two pairs: the complete pattern fit of a peak list against its least-squares solves alone,
// and the profile fit against a bare loop over the same shifts. Patterns() feeds PeakList(), and
// both feed ClusterProblems(); each is built on first use and kept for the process, so the solves
// and the complete fit work on the same peaks. CProfileSection makes the synthetic profile for the
// second pair. The bare member of a pair runs first and leaves its rate in a global for the other
// to read.
constexpr size_t kPeaks = 10000;

std::shared_ptr<const IsotopePatternList> Patterns()
{
    static const std::shared_ptr<const IsotopePatternList> patterns = []
    {
        auto pattern = std::make_shared<CRepresentativeIsotopePattern>();
        // The steps build on one another: the table and the compositions go in first, then the
        // distributions are calculated, and the lookup tables come last.
        pattern->m_pPerioTab = CPerioTab::GetInstance();
        pattern->SetCompositions("", CWisp2Parameter::kDefaultBuildingBlock, 0.0, 5000.0, 100.0, 0.0025);
        pattern->Calculate_Distributions();
        pattern->BuildLookupTables(1.0);
        auto list = std::make_shared<IsotopePatternList>();
        list->push_back(pattern);
        // Handing out a pointer to const keeps callers from changing the list that all of them
        // share.
        return std::shared_ptr<const IsotopePatternList>(list);
    }();
    return patterns;
}

// Peptide-like isotope clusters from 500 Da upwards, their monoisotopic
// masses on average 2 Da apart (so that many overlap), with a noise peak now
// and then, cut at 10,000 peaks.
const CSumPeakFinderResult& PeakList()
{
    static const CSumPeakFinderResult list = []
    {
        std::mt19937_64 rng(75);
        // The parameter is the rate, so the mean gap is 1 / 0.5 = 2.
        std::exponential_distribution<double> gap(0.5);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::pair<double, double>> peaks;
        const IsotopePatternList& patterns = *Patterns();
        double mass = 500.0;
        // The surplus of 200 means the resize below always shortens the list and never pads it
        // with zero peaks. It also cuts off the upper end, where clusters not yet generated would
        // have added peaks.
        while (peaks.size() < kPeaks + 200)
        {
            // The mass moves on before the lookup, so a mass without a pattern is passed over and
            // not tried again.
            mass += gap(rng);
            CIsotopePatternAttributes pattern;
            if (patterns[0]->GetIsotopePattern(mass, 3, 1, pattern) != 0)
            {
                continue;
            }
            const double height = 100.0 + 5000.0 * unit(rng);
            for (size_t k = 0; k < pattern.MassesRef().size(); ++k)
            {
                // Heights run from 100 to 5100, scaled by the relative intensity of each isotope.
                peaks.emplace_back(pattern.MassesRef()[k], height * pattern.IntensitiesRef()[k]);
            }
            // About three clusters in ten get a noise peak, 0.5 to 1.5 above the cluster's mass
            // and 20 to 50 high, well below most cluster heights.
            if (unit(rng) < 0.3)
            {
                peaks.emplace_back(mass + 0.5 + unit(rng), 20.0 + 30.0 * unit(rng));
            }
        }
        // Overlapping clusters were appended one after another, so their peaks are out of order
        // until this sort by mass. It must precede the resize, which then keeps the lightest
        // 10,000.
        std::sort(peaks.begin(), peaks.end());
        peaks.resize(kPeaks);
        std::vector<double> m;
        std::vector<double> h;
        std::vector<double> sn;
        for (const auto& [peakMass, height] : peaks)
        {
            m.push_back(peakMass);
            h.push_back(height);
            // A constant noise level of 30 is assumed: a peak of height 3000 gets a ratio of 100.
            sn.push_back(height / 30.0);
        }
        CSumPeakFinderResult result;
        result.SetMasses(m);
        result.SetAbsIntensities(h);
        result.SetSignalToNoises(sn);
        result.SetFwhms(std::vector<double>(m.size(), 0.05));
        result.SetAreas(h);
        return result;
    }();
    return list;
}

struct CClusterProblem
{
    // Row r of the matrix belongs to entry r of the observed vector.
    DenseMatrix matrix;
    DenseVector observed;
};

// The cluster matrices the fit builds for the peak list.
const std::vector<CClusterProblem>& ClusterProblems()
{
    // Writing the matrices to a file is a side effect of this initialiser, so it happens at most
    // once per process and before the clock of the solves starts.
    static const std::vector<CClusterProblem> problems = []
    {
        std::vector<CClusterProblem> out;
        CPeakColumns columns;
        const uint64_t count = CollectPeakColumns(PeakList(), kLowMassEnd, kHighMassEnd, columns);
        ClusterList clusters;
        ClusterPeaks(columns.mass, columns.intensity, kClusterMassGap, kClusterSizeLimit, clusters);
        // One list per collected peak, each holding the single charge 1, so charges stays
        // index-aligned with the columns.
        const ChargeLists charges(static_cast<size_t>(count), std::vector<uint32_t>{1});
        for (const Cluster& cluster : clusters)
        {
            CClusterProblem p;
            // The candidates and row masses are outputs the call needs a place for; the solves do
            // without them, so they are dropped after each cluster.
            std::vector<tagFitCandidate> candidates;
            std::vector<double> rowMasses;
            std::vector<double> observed;
            BuildPatternMatrix(Patterns(), columns.mass, columns.intensity, charges, cluster, kPlacementTolerance,
                               kPlacementTolerance, p.matrix, candidates, rowMasses, observed);
            // The builder delivers a std::vector while the solvers are given a DenseVector, hence
            // the copy element by element.
            p.observed = DenseVector(observed.size());
            for (size_t i = 0; i < observed.size(); ++i)
            {
                p.observed[i] = observed[i];
            }
            out.push_back(std::move(p));
        }
        if (const char* path = std::getenv("KORU_PATTERN_FIT_MATRICES"))
        {
            std::ofstream file(path);
            // 17 significant digits are enough to read back exactly the same double.
            file.precision(17);
            for (const CClusterProblem& p : out)
            {
                file << p.matrix.Rows() << ' ' << p.matrix.Columns() << '\n';
                for (uint64_t r = 0; r < p.matrix.Rows(); ++r)
                {
                    for (uint64_t c = 0; c < p.matrix.Columns(); ++c)
                    {
                        // A blank separates the columns and a newline ends the row, so three
                        // columns give "a b c" on a line of its own.
                        file << p.matrix(r, c) << (c + 1 < p.matrix.Columns() ? ' ' : '\n');
                    }
                }
                for (uint64_t r = 0; r < p.observed.Count(); ++r)
                {
                    file << p.observed[r] << (r + 1 < p.observed.Count() ? ' ' : '\n');
                }
            }
        }
        return out;
    }();
    return problems;
}

double g_dSolveRate = 0.0;

// The two solves of every cluster (whole problem, then the positive
// columns), as the fit runs them, without building or judging anything.
void BM_ClusterNnlsSolves(benchmark::State& state)
{
    const std::vector<CClusterProblem>& problems = ClusterProblems();
    // One solution vector serves all clusters. The second solve receives it as the first left it,
    // so the two calls must keep their order.
    DenseVector x;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const CClusterProblem& p : problems)
        {
            SolveNonNegativeLeastSquares(p.matrix, p.observed, x);
            SolveNonNegativeLeastSquaresOnSubset(p.matrix, p.observed, x);
            benchmark::DoNotOptimize(x.Data());
        }
    }
    // Counted in peaks and not in clusters, so that the rate can be compared with that of the
    // complete fit.
    g_dSolveRate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
    state.counters["clusters"] = static_cast<double>(problems.size());
}

BENCHMARK(BM_ClusterNnlsSolves)->Unit(benchmark::kMillisecond);

void BM_FinalFit10000Peaks(benchmark::State& state)
{
    const CSumPeakFinderResult& peaks = PeakList();
    const std::shared_ptr<const IsotopePatternList> patterns = Patterns();
    const CWisp2Parameter parameter;
    std::vector<CInternalResults> results;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        FinalFit(peaks, patterns, results, parameter);
        benchmark::DoNotOptimize(results.data());
    }
    // With 100,000 peaks per second for the solves and 80,000 for the fit, the ratio is 0.8: the
    // solves would take 80 % of the fit's time.
    const double rate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
    // The share of the run the solves alone would take.
    KORU::BENCH::ReportRatioToBare(state, rate, g_dSolveRate);
    state.counters["records"] = static_cast<double>(results.size());
}

BENCHMARK(BM_FinalFit10000Peaks)->Unit(benchmark::kMillisecond);

// A TOF profile around a 1500 Da pattern: Gaussian isotope peaks 3 points
// wide on a flat floor.
struct CProfileSection
{
    CCalibrator calibrator;
    std::vector<double> profile;
    // Nine entries in ascending mass: five isotope peaks with a zero-intensity point midway
    // between neighbours, the first at 1500 + 0.5 * 1.00235 = 1500.501175. These valley points
    // count against a shift that puts signal between the isotopes.
    std::vector<double> masses;
    std::vector<double> intensities;
    uint32_t low = 0;
    uint32_t high = 0;

    CProfileSection() : calibrator(TofConstants())
    {
        const std::vector<double> relative = {0.8, 1.0, 0.6, 0.3, 0.1};
        for (size_t i = 0; i < relative.size(); ++i)
        {
            if (i > 0)
            {
                masses.push_back(1500.0 + (static_cast<double>(i) - 0.5) * 1.00235);
                intensities.push_back(0.0);
            }
            masses.push_back(1500.0 + static_cast<double>(i) * 1.00235);
            intensities.push_back(relative[i]);
        }
        // The profile reaches well past the highest pattern mass, about 1504.01, even when that is
        // shifted by almost 1, so the interpolation stays inside it.
        const size_t points = calibrator.MassToIndex(1520.0);
        profile.assign(points, 5.0);
        for (size_t i = 0; i < relative.size(); ++i)
        {
            // The peaks sit 0.01 above the pattern's masses, so the best shift is near +0.01 and
            // not at zero.
            const double centre = calibrator.MassToDIndex(1500.01 + static_cast<double>(i) * 1.00235);
            // The window of 60 points spans about ten standard deviations on either side, where
            // the Gaussian has dropped to about 2e-22 and the cut leaves no step. The centre must
            // lie at least 30 points into the profile, or the unsigned subtraction wraps round.
            const size_t from = static_cast<size_t>(centre) - 30;
            for (size_t j = from; j < from + 60; ++j)
            {
                const double d = (static_cast<double>(j) - centre) / 3.0;
                profile[j] += 1000.0 * relative[i] * std::exp(-0.5 * d * d);
            }
        }
        // The limits enclose the pattern at both ends of the shift range: 1500 - 1 = 1499 below
        // and about 1505.01 above.
        low = calibrator.MassToIndex(1499.0);
        high = calibrator.MassToIndex(1506.0);
    }

    // Static because the constructor calls it to initialise the first member, before the others
    // exist.
    static CTOFCalibrationConstants TofConstants()
    {
        CTOFCalibrationConstants cc;
        cc.delay = 1000.0;
        cc.m_timebase = 0.5;
        cc.c0 = 0.1;
        cc.c1 = 1.1e6;
        cc.c2 = 0.0;
        cc.option = 2;
        return cc;
    }
};

double g_dProfileBareRate = 0.0;

// The grid of the profile fit with the index positions of every shift
// precomputed, one linear interpolation and one regularised scale per
// shift: the arithmetic of the fit without its calibrator conversions and
// running maximum.
void BM_ProfileGridBareLoop(benchmark::State& state)
{
    CProfileSection s;
    double dm = 0.0;
    // The step between shifts is the mass width of a quarter of an index step at the first pattern
    // mass. It must be positive, or the loop below would not end.
    s.calibrator.DIndexWidthToMassWidth(s.masses[0], 0.25, dm);
    std::vector<double> shifts;
    for (double shift = -1.0; shift < 1.0; shift += dm)
    {
        shifts.push_back(shift);
    }
    const size_t n = s.masses.size();
    // Stored shift by shift: position k of shift g is at g * n + k, so the timed loop reads memory
    // in sequence.
    std::vector<double> positions(shifts.size() * n);
    for (size_t g = 0; g < shifts.size(); ++g)
    {
        for (size_t k = 0; k < n; ++k)
        {
            positions[g * n + k] = s.calibrator.MassToDIndex(s.masses[k] + shifts[g]);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        double best = 0.0;
        for (size_t g = 0; g < shifts.size(); ++g)
        {
            double sxy = 0.0;
            double syy = 0.0;
            // Room for 16 pattern points; the section has nine, and a longer pattern needs a
            // larger array.
            double observed[16];
            for (size_t k = 0; k < n; ++k)
            {
                const double f = positions[g * n + k];
                const size_t i0 = static_cast<size_t>(f);
                const double r = f - static_cast<double>(i0);
                // Linear interpolation between two neighbours: position 100.25 takes 0.75 of point
                // 100 and 0.25 of point 101.
                observed[k] = (1.0 - r) * s.profile[i0] + r * s.profile[i0 + 1];
                sxy += s.intensities[k] * observed[k];
                syy += observed[k] * observed[k];
            }
            // This scale minimises the squared residuals plus n * a * a, which is the sum chi
            // collects below. The added n also keeps the divisor above zero where the profile is
            // all zero.
            const double a = sxy / (syy + static_cast<double>(n));
            double chi = 0.0;
            for (size_t k = 0; k < n; ++k)
            {
                const double d = s.intensities[k] - a * observed[k];
                chi += d * d + a * a;
            }
            // The score is the inverse of the mean penalty per point, so larger is better.
            best = std::max(best, static_cast<double>(n) / chi);
        }
        benchmark::DoNotOptimize(best);
    }
    g_dProfileBareRate = KORU::BENCH::ReportItems(state, start, static_cast<double>(shifts.size()));
    state.counters["shifts"] = static_cast<double>(shifts.size());
}

BENCHMARK(BM_ProfileGridBareLoop)->Unit(benchmark::kMicrosecond);

void BM_FitPatternToProfile(benchmark::State& state)
{
    CProfileSection s;
    CPatternScoring<double, double> scorer;
    double dm = 0.0;
    s.calibrator.DIndexWidthToMassWidth(s.masses[0], 0.25, dm);
    // The number of shifts from -1 to 1 at the bare loop's step, used as the item count so that
    // both rates are in shifts per second.
    const double shifts = std::ceil(2.0 / dm);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        double score = 0.0;
        double scale = 0.0;
        double ratio = 0.0;
        double lsq = 0.0;
        double shift = 0.0;
        benchmark::DoNotOptimize(scorer.FitPatternToProfile(s.profile, s.calibrator, s.low, s.high, s.masses,
                                                            s.intensities, 1, 1.0, 1.0, score, scale, ratio, lsq,
                                                            shift));
        benchmark::DoNotOptimize(score);
    }
    const double rate = KORU::BENCH::ReportItems(state, start, shifts);
    KORU::BENCH::ReportRatioToBare(state, rate, g_dProfileBareRate);
}

BENCHMARK(BM_FitPatternToProfile)->Unit(benchmark::kMicrosecond);

} // namespace
