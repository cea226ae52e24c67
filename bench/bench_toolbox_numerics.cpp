// Transforms, polynomial fit and non-negative least squares of the
// numerical toolbox, each beside a packaged peer or a bare loop on the same
// input: FFTW's own plans for the transforms, the normal equations of the
// cubic by a plain loop, and NNLS on the problem the peer script uses.
#include "toolbox/numerics/Fft.h"
#include "toolbox/numerics/Nnls.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// A repeatable signal without a random generator. Both numbers are prime, so the remainders run
// through all 1009 values before they repeat, and the results lie from -0.5 to just under 0.5. For
// j = 1 the remainder is 856, which gives about 0.348.
std::vector<double> Signal(size_t n)
{
    std::vector<double> x(n);
    for (size_t j = 0; j < n; ++j)
    {
        x[j] = static_cast<double>((j * 7919) % 1009) / 1009.0 - 0.5;
    }
    return x;
}

// Times the round trip with one transform object for all iterations. No call precedes the loop, so
// whatever the first Forward and Backward have to set up is part of the measured time, unlike in
// the forward-only benchmark.
void BM_FftForwardBackward(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<double> x = Signal(n);
    CFFT<double, double> fft(1);
    std::vector<double> re;
    std::vector<double> im;
    std::vector<double> out;
    uint32_t status = 0;
    for (auto _ : state)
    {
        fft.Forward(n, x, &re, &im, &status);
        fft.Backward(n, &re, &im, &out, &status);
        benchmark::DoNotOptimize(out.data());
    }
}

// The peer: FFTW's real-to-complex and back with one plan each, no copies.
void BM_FftwPlainForwardBackward(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<double> x = Signal(static_cast<size_t>(n));
    std::vector<double> out(static_cast<size_t>(n));
    // The spectrum of real input is conjugate symmetric, so FFTW stores only n / 2 + 1 complex
    // values: 500,001 for n = 1,000,000. fftw_malloc gives the alignment that FFTW's SIMD code
    // wants.
    auto* half = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)));
    // Planning with FFTW_ESTIMATE leaves the arrays untouched, so x can be filled before the plan
    // is made. The plan is tied to these addresses; x and out must not be resized while it is in
    // use.
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, x.data(), half, FFTW_ESTIMATE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(n, half, out.data(), FFTW_ESTIMATE);
    for (auto _ : state)
    {
        fftw_execute(forward);
        // The complex-to-real transform may overwrite its input, which does no harm since the
        // forward transform refills half in the next iteration. FFTW does not normalise, so out
        // holds n times the signal.
        fftw_execute(backward);
        benchmark::DoNotOptimize(out.data());
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    // Memory from fftw_malloc has to go back through fftw_free, not free or delete.
    fftw_free(half);
}

// The forward transform alone, and its peer: FFTW's real-to-complex with
// the same plan flags, the plan made once.
void BM_FftForward(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<double> x = Signal(n);
    CFFT<double, double> fft(1);
    std::vector<double> re;
    std::vector<double> im;
    uint32_t status = 0;
    // The plan is made before the timing, as the peer's is.
    fft.Forward(n, x, &re, &im, &status);
    for (auto _ : state)
    {
        fft.Forward(n, x, &re, &im, &status);
        benchmark::DoNotOptimize(re.data());
    }
}

// The array form: the full spectrum as n complex values in the caller's
// array, beside the same peer.
void BM_FftForwardArray(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<double> x = Signal(n);
    CFFTW3Imp<double, double> imp;
    // Room for all n values, not the n / 2 + 1 of the peer: for n = 1 << 20 that is 1,048,576
    // complex numbers against 524,289, so this form writes about twice as much output.
    std::vector<std::complex<double>> out(n);
    uint32_t status = 0;
    // An untimed first call, so that one-time preparation is not charged to the loop.
    imp.ForwardArray(n, x.data(), out.data(), &status);
    for (auto _ : state)
    {
        imp.ForwardArray(n, x.data(), out.data(), &status);
        benchmark::DoNotOptimize(out.data());
    }
}

// Peer of both forward benchmarks. An out-of-place real-to-complex transform preserves its input
// by default, so each iteration works on the same x without a fresh copy.
void BM_FftwR2cForward(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<double> x = Signal(static_cast<size_t>(n));
    auto* half = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)));
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, x.data(), half, FFTW_ESTIMATE);
    for (auto _ : state)
    {
        fftw_execute(forward);
        benchmark::DoNotOptimize(half);
    }
    fftw_destroy_plan(forward);
    fftw_free(half);
}

// Measured plans on both sides: the toolbox's kept plan and FFTW's own. Run
// them in a process of their own: the wisdom a measured plan leaves behind
// also speeds later estimated plans of the same size.
void BM_FftForwardMeasured(benchmark::State& state)
{
    // Has to be switched on before BM_FftForward makes its plan in the untimed first call. It is
    // switched off afterwards so that benchmarks run later in the process go back to the setting
    // the others expect.
    SetFftMeasuredPlans(true);
    BM_FftForward(state);
    SetFftMeasuredPlans(false);
}

// Repeats the peer with a plan chosen by trial runs. The planning time is spent before the loop
// and is not reported.
void BM_FftwR2cForwardMeasured(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<double> x(static_cast<size_t>(n));
    auto* half = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)));
    // FFTW_MEASURE overwrites both arrays while it tries out algorithms, so the signal may only be
    // put in place after this call.
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, x.data(), half, FFTW_MEASURE);
    const std::vector<double> signal = Signal(static_cast<size_t>(n));
    // Copies into the existing storage, because the plan keeps the address of x; swapping in
    // another vector would leave the plan pointing at the wrong memory.
    std::copy(signal.begin(), signal.end(), x.begin());
    for (auto _ : state)
    {
        fftw_execute(forward);
        benchmark::DoNotOptimize(half);
    }
    fftw_destroy_plan(forward);
    fftw_free(half);
}

// The two sizes are 1,000,000 = 2^6 * 5^6, which needs factors of five as well, and 1 << 20 =
// 1,048,576, a pure power of two.
BENCHMARK(BM_FftForward)->Arg(1000000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftForwardArray)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftForwardMeasured)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwR2cForwardMeasured)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwR2cForward)->Arg(1000000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftForwardBackward)->Arg(1000000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwPlainForwardBackward)->Arg(1000000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Fills x with 0 to 0.999999 in steps of 1e-6 and y with a known cubic plus normal noise of
// deviation 0.01. The fixed seed gives the fit and the bare loop the same data.
void Cubic(std::vector<double>& x, std::vector<double>& y)
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> noise(0.0, 0.01);
    const size_t n = 1000000;
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = static_cast<double>(i) / static_cast<double>(n);
        // The coefficients are 1, -2, 3 and -0.5 in rising order: x = 0.5 gives 1 - 1 + 0.75 -
        // 0.0625 = 0.6875 before the noise. A correct fit of degree 3 comes out close to them.
        y[i] = 1.0 - 2.0 * x[i] + 3.0 * x[i] * x[i] - 0.5 * x[i] * x[i] * x[i] + noise(rng);
    }
}

void BM_FitPolynomialCubicMillion(benchmark::State& state)
{
    std::vector<double> x;
    std::vector<double> y;
    Cubic(x, y);
    std::vector<double> c;
    std::vector<double> e;
    uint32_t status = 0;
    for (auto _ : state)
    {
        // The output vectors live outside the loop and are handed in again each time, so the
        // caller adds no construction cost to the fit.
        FitPolynomial(x, y, 3, c, e, status);
        benchmark::DoNotOptimize(c.data());
    }
}

// The bare loop: accumulating the 4 x 4 normal equations of the same fit,
// the least work any cubic least-squares fit has to do.
void BM_CubicNormalEquationsLoop(benchmark::State& state)
{
    std::vector<double> x;
    std::vector<double> y;
    Cubic(x, y);
    for (auto _ : state)
    {
        // Entry (r, c) of the matrix is the sum of x^(r + c), so seven sums, for the powers 0 to
        // 6, supply all 16 entries. t holds the right-hand side, the sums of x^k * y for k = 0 to
        // 3.
        double s[7] = {};
        double t[4] = {};
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Carries x^k from one step to the next, so no power is computed from scratch: for x =
            // 0.5 it takes the values 1, 0.5, 0.25 and so on down to 0.5^6.
            double p = 1.0;
            for (int k = 0; k < 7; ++k)
            {
                s[k] += p;
                if (k < 4)
                {
                    t[k] += p * y[i];
                }
                p *= x[i];
            }
        }
        // Only the sums are formed; the 4 x 4 system is never solved, and that constant cost is
        // tiny beside a million points.
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(t);
    }
}

BENCHMARK(BM_FitPolynomialCubicMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicNormalEquationsLoop)->Unit(benchmark::kMillisecond);

// Times a small dense problem of 200 equations and 20 unknowns with normally distributed entries.
// a0 and b0 keep the pristine problem, while a and b are the copies the solver works on.
void BM_Nnls200x20(benchmark::State& state)
{
    const int m = 200;
    const int n = 20;
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> a0(static_cast<size_t>(m * n));
    std::vector<double> b0(static_cast<size_t>(m));
    for (double& v : a0)
    {
        v = normal(rng);
    }
    for (double& v : b0)
    {
        v = normal(rng);
    }
    std::vector<double> a(a0.size());
    std::vector<double> b(b0.size());
    std::vector<double*> columns(static_cast<size_t>(n));
    std::vector<double> x(static_cast<size_t>(n));
    for (auto _ : state)
    {
        // The algorithm transforms its matrix and right-hand side in place, so each iteration must
        // start from fresh copies, or it would solve the leftovers of the last one. The copying is
        // included in the time.
        a = a0;
        b = b0;
        for (int j = 0; j < n; ++j)
        {
            // The matrix is stored column by column, so column j starts at element j * m: column 3
            // at 600, and the last one, 19, at 3800 of 4000.
            columns[static_cast<size_t>(j)] = a.data() + static_cast<size_t>(j * m);
        }
        double rnorm = 0.0;
        benchmark::DoNotOptimize(NNLS(columns.data(), m, n, b.data(), x.data(), &rnorm, nullptr, nullptr, nullptr));
    }
}

// Reported in microseconds, as the problem is far smaller than the million-point ones.
BENCHMARK(BM_Nnls200x20)->Unit(benchmark::kMicrosecond);

} // namespace

// Distribution functions: one million evaluations each, beside Boost.Math's
// distributions on the same arguments.
#include "toolbox/numerics/SpecialFunctions.h"

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace
{

constexpr size_t kEvaluations = 1000000;

// Evenly spaced arguments that include `from` but never reach `to`: the grid from -6 to 6 has
// steps of 1.2e-5 and ends at 5.999988. For the quantiles, limits of 0.0005 and 0.9995 keep away
// from 0 and 1, where the t quantile is infinite.
std::vector<double> Grid(double from, double to)
{
    std::vector<double> x(kEvaluations);
    for (size_t i = 0; i < kEvaluations; ++i)
    {
        x[i] = from + (to - from) * static_cast<double>(i) / static_cast<double>(kEvaluations);
    }
    return x;
}

// Shared loop of the toolbox and Boost benchmarks. The grid is built as an argument, before the
// timing starts, and the temporary lives until the call returns. Taking f as a template parameter
// lets the compiler inline the lambda, so the wrapper adds the same small cost on both sides.
template <typename F>
void RunGrid(benchmark::State& state, const std::vector<double>& x, F f)
{
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double v : x)
        {
            // The sum makes each result matter; without it the compiler could discard evaluations
            // whose values nobody reads.
            sum += f(v);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_NormalCdfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // The lambda captures sf and status by reference; both outlive RunGrid. The same object serves
    // all calls, so anything it keeps between calls with equal parameters can help here.
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return sf.NormalCdf(&status, v, 0.0, 1.0, 1, 0); });
}

void BM_BoostNormalCdfMillion(benchmark::State& state)
{
    // Defaults to mean 0 and deviation 1, the values given explicitly to NormalCdf. Under Boost's
    // default policy a double is evaluated in long double where that type is wider, which costs
    // time.
    const boost::math::normal_distribution<double> d;
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return boost::math::cdf(d, v); });
}

void BM_TCdfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // A fractional number of degrees of freedom, so shortcuts that hold only for whole numbers do
    // not apply.
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return sf.TCdf(&status, v, 7.5, 1, 0); });
}

void BM_BoostTCdfMillion(benchmark::State& state)
{
    const boost::math::students_t_distribution<double> d(7.5);
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return boost::math::cdf(d, v); });
}

void BM_GammaCdfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    RunGrid(state, Grid(0.001, 20.0), [&](double v) { return sf.GammaCdf(&status, v, 3.3, 1.0, 1, 0); });
}

void BM_BoostGammaCdfMillion(benchmark::State& state)
{
    // Shape 3.3 and scale 1.0, in the order the toolbox call takes them. This is the only Boost
    // peer for the gamma function, and it runs with the default promotion.
    const boost::math::gamma_distribution<double> d(3.3, 1.0);
    RunGrid(state, Grid(0.001, 20.0), [&](double v) { return boost::math::cdf(d, v); });
}

// Boost.Math without promotion to long double: the peer at the precision
// the toolbox itself works in.
using NoPromotion = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

void BM_BoostNormalCdfNoPromotionMillion(benchmark::State& state)
{
    // The policy is the second template argument and changes only the working precision; the
    // distribution is still the standard normal one.
    const boost::math::normal_distribution<double, NoPromotion> d;
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return boost::math::cdf(d, v); });
}

void BM_BetaCdfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    RunGrid(state, Grid(0.0005, 0.9995), [&](double v) { return sf.BetaCdf(&status, v, 2.5, 3.7, 1, 0); });
}

void BM_BoostBetaCdfNoPromotionMillion(benchmark::State& state)
{
    const boost::math::beta_distribution<double, NoPromotion> d(2.5, 3.7);
    RunGrid(state, Grid(0.0005, 0.9995), [&](double v) { return boost::math::cdf(d, v); });
}

// Here the grid holds probabilities, not t values. It is dense around the median and reaches into
// both tails, to 0.0005 on either side.
void BM_TQuantileMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    RunGrid(state, Grid(0.0005, 0.9995), [&](double v) { return sf.TQuantile(&status, v, 7.5, 1, 0); });
}

void BM_BoostTQuantileNoPromotionMillion(benchmark::State& state)
{
    const boost::math::students_t_distribution<double, NoPromotion> d(7.5);
    RunGrid(state, Grid(0.0005, 0.9995), [&](double v) { return boost::math::quantile(d, v); });
}

// Near the centre at a large n, where the quantile's steps evaluate the
// central probability for every step.
void BM_TQuantileCentreLargeDfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // Probabilities from 0.25 to 0.75 with 2000 degrees of freedom give quantiles of only about
    // -0.67 to 0.67, as the distribution is almost normal there.
    RunGrid(state, Grid(0.25, 0.75), [&](double v) { return sf.TQuantile(&status, v, 2000.0, 1, 0); });
}

void BM_BoostTQuantileCentreLargeDfNoPromotionMillion(benchmark::State& state)
{
    const boost::math::students_t_distribution<double, NoPromotion> d(2000.0);
    RunGrid(state, Grid(0.25, 0.75), [&](double v) { return boost::math::quantile(d, v); });
}

// Near the centre with a new n at every call, as tests on many samples
// ask, so that what depends on n alone is formed every time.
void BM_TCdfCentreNewDfMillion(benchmark::State& state)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // The degrees of freedom follow the argument: 3 + 0.5 * 71 = 38.5 at v = -0.5, falling to 3 at
    // v = 0 and rising again. Neighbouring calls differ by about 7e-5, so a result kept for the
    // previous n is of no use.
    RunGrid(state, Grid(-0.5, 0.5), [&](double v) { return sf.TCdf(&status, v, 3.0 + std::fabs(v) * 71.0, 1, 0); });
}

void BM_BoostTCdfCentreNewDfNoPromotionMillion(benchmark::State& state)
{
    RunGrid(state, Grid(-0.5, 0.5), [&](double v) {
        // Boost fixes the degrees of freedom in the constructor, so the distribution has to be
        // made inside the timed lambda to get a new n for each call.
        const boost::math::students_t_distribution<double, NoPromotion> d(3.0 + std::fabs(v) * 71.0);
        return boost::math::cdf(d, v);
    });
}

// Evaluates Boost alone, despite the start of its name: it is the peer without promotion for
// BM_TCdfMillion, with the same grid and the same 7.5 degrees of freedom.
void BM_TCdfNoPromotionBoostMillion(benchmark::State& state)
{
    const boost::math::students_t_distribution<double, NoPromotion> d(7.5);
    RunGrid(state, Grid(-6.0, 6.0), [&](double v) { return boost::math::cdf(d, v); });
}

// Benchmarks run in the order of registration by default, so in this first group each toolbox
// function is followed directly by its Boost peer without promotion.
BENCHMARK(BM_NormalCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostNormalCdfNoPromotionMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BetaCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostBetaCdfNoPromotionMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TQuantileMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostTQuantileNoPromotionMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TQuantileCentreLargeDfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostTQuantileCentreLargeDfNoPromotionMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TCdfCentreNewDfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostTCdfCentreNewDfNoPromotionMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TCdfNoPromotionBoostMillion)->Unit(benchmark::kMillisecond);
// From here on the peers use Boost's default policy, with promotion to long double.
BENCHMARK(BM_BoostNormalCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostTCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GammaCdfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostGammaCdfMillion)->Unit(benchmark::kMillisecond);

} // namespace

// Descriptive statistics with no hot path: their cost at a large size.
#include "toolbox/numerics/StatisticsHelper.h"

namespace
{

void BM_RocCurveMillion(benchmark::State& state)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> scores(1000000);
    std::vector<int32_t> labels(scores.size());
    for (size_t i = 0; i < scores.size(); ++i)
    {
        // About 40 % of the labels are positive. The label is drawn first because the score below
        // depends on it.
        labels[i] = uniform(rng) < 0.4 ? 1 : 0;
        // Positives score from 0.3 to 1.3 and negatives from 0 to 1, so the classes overlap and
        // the curve is not trivial. The expected area is 1 - 0.7^2 / 2 = 0.755.
        scores[i] = uniform(rng) + 0.3 * labels[i];
    }
    CStatisticsHelper helper;
    std::vector<CStatisticsHelper::Point> curve;
    double area = 0.0;
    for (auto _ : state)
    {
        helper.RocCurve(scores, labels, curve, area);
        benchmark::DoNotOptimize(area);
    }
}

void BM_CorrelationMatrix100x10000(benchmark::State& state)
{
    std::mt19937_64 rng(4);
    std::normal_distribution<double> normal(0.0, 1.0);
    // 100 vectors of 10,000 values make 100 * 99 / 2 = 4950 distinct pairs, or about 50 million
    // products for one matrix if each pair is formed once.
    std::vector<std::vector<double>> samples(100, std::vector<double>(10000));
    for (auto& s : samples)
    {
        for (double& v : s)
        {
            // Independent draws, so the correlation of two different vectors scatters around 0 by
            // about 1 / sqrt(10000) = 0.01.
            v = normal(rng);
        }
    }
    CStatisticsHelper helper;
    std::vector<std::vector<double>> matrix;
    for (auto _ : state)
    {
        helper.CorrelationMatrix(samples, matrix);
        benchmark::DoNotOptimize(matrix.data());
    }
}

BENCHMARK(BM_RocCurveMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrelationMatrix100x10000)->Unit(benchmark::kMillisecond);

} // namespace
