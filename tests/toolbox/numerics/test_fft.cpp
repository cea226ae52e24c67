/*
 * Checks a real-input Fourier transform pair and the spectrum arithmetic built on it against
 * stored fixtures, direct FFTW calls and small cases worked by hand. Neither direction scales, so
 * Forward followed by Backward returns the signal times n, and most round trips here compare with
 * that. The calls report through a status: 1 for success, 2001 for a null argument, 2002 for too
 * little data, and 2000 together with an exception when no plan can be made. Two settings, the
 * measured-plan switch and the planner flags, outlive the call that sets them, so tests that
 * change them must set them back.
 */
#include "toolbox/numerics/Fft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "fixtures/fft_fixtures.inc"

using Vec = std::vector<double>;

// Each value depends on its index alone, so Ramp(7) is exactly the first seven values of Ramp(8).
// The length tests rely on this to offer inputs that differ only in size. The sine has no whole
// period in the lengths used and the small sawtooth repeats every 5 samples, which spreads energy
// over many bins.
Vec Ramp(size_t n)
{
    Vec v(n);
    for (size_t j = 0; j < n; ++j)
    {
        v[j] = std::sin(0.3 * static_cast<double>(j)) + 0.01 * static_cast<double>(j % 5);
    }
    return v;
}

} // namespace

// The outputs start at the wrong sizes, one entry and none, so equality with four entries also
// proves that Forward and Backward set the size. Exact comparison is possible because the spectrum
// of an impulse is all ones, and adding those back gives 4 at index 0 and exact cancellation
// elsewhere.
TEST(FftTransforms, UnitImpulseHasFlatSpectrumAndComesBackTimesN)
{
    CFFT<double, double> fft(1);
    Vec re{7.0};
    Vec im;
    uint32_t status = 0;
    fft.Forward(4, {1, 0, 0, 0}, &re, &im, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(re, (Vec{1, 1, 1, 1}));
    EXPECT_EQ(im, (Vec{0, 0, 0, 0}));
    Vec out;
    fft.Backward(4, &re, &im, &out, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(out, (Vec{4, 0, 0, 0}));
}

TEST(FftTransforms, ForwardMatchesNumpy)
{
    struct Case
    {
        size_t n;
        const double* x;
        const double* re;
        const double* im;
    };
    // One object serves all the lengths in turn, so nothing kept from a shorter transform may leak
    // into the next. Length 1 is the degenerate case, 7 an odd prime, and 1024 a power of two.
    CFFT<double, double> fft(1);
    for (const Case& c : {Case{1, kFftInput1, kFftRe1, kFftIm1}, Case{7, kFftInput7, kFftRe7, kFftIm7},
                          Case{1024, kFftInput1024, kFftRe1024, kFftIm1024}})
    {
        Vec re;
        Vec im;
        uint32_t status = 0;
        fft.Forward(c.n, Vec(c.x, c.x + c.n), &re, &im, &status);
        ASSERT_EQ(status, 1u);
        ASSERT_EQ(re.size(), c.n);
        // Rounding error grows with the unscaled sums, so the allowance grows with n: 7e-12 for
        // length 7, about 1e-9 for 1024.
        const double tol = 1e-12 * static_cast<double>(c.n);
        for (size_t k = 0; k < c.n; ++k)
        {
            EXPECT_NEAR(re[k], c.re[k], tol) << "n " << c.n << " bin " << k;
            EXPECT_NEAR(im[k], c.im[k], tol) << "n " << c.n << " bin " << k;
        }
        Vec back;
        fft.Backward(c.n, &re, &im, &back, &status);
        for (size_t j = 0; j < c.n; ++j)
        {
            // The round trip is compared with n times the input because Backward does not divide
            // by n.
            EXPECT_NEAR(back[j], static_cast<double>(c.n) * c.x[j], tol);
        }
    }
}

TEST(FftTransforms, LongPrimeLengthMatchesNumpy)
{
    Vec x(kLongLength);
    for (size_t j = 0; j < kLongLength; ++j)
    {
        // Integer arithmetic makes the input exactly reproducible wherever the reference was
        // computed. For j = 1, 7919 % 1009 is 856, giving 856 / 1009 - 0.5, about 0.348; values
        // stay at or above -0.5 and below 0.5.
        x[j] = static_cast<double>((j * 7919) % 1009) / 1009.0 - 0.5;
    }
    CFFT<double, double> fft(1);
    Vec re;
    Vec im;
    uint32_t status = 0;
    fft.Forward(kLongLength, x, &re, &im, &status);
    ASSERT_EQ(status, 1u);
    const double tol = 1e-12 * static_cast<double>(kLongLength);
    // Only the bins listed in the fixture are compared, as a full reference spectrum of this
    // length would be bulky. The index into re and im is the bin number, while the reference
    // arrays are indexed by position in the list.
    for (size_t i = 0; i < std::size(kLongBins); ++i)
    {
        EXPECT_NEAR(re[kLongBins[i]], kLongRe[i], tol) << kLongBins[i];
        EXPECT_NEAR(im[kLongBins[i]], kLongIm[i], tol) << kLongBins[i];
    }
}

// Long lengths, powers of two that take their own route (over one and
// several runs of mirrored columns) and lengths beside them that do not,
// with estimated and measured plans, give FFTW's real-to-complex spectrum,
// complete and exactly hermitian, in outputs of any previous size, and so
// does the array form.
TEST(FftTransforms, LongLengthsMatchTheDirectTransform)
{
    struct Case
    {
        size_t n;
        bool measured;
    };
    CFFT<double, double> fft(1);
    for (const Case& c : {Case{size_t{1} << 17, false}, Case{144016, false}, Case{size_t{1} << 18, false},
                          Case{size_t{1} << 20, false}, Case{size_t{1} << 17, true}, Case{size_t{1} << 18, true}})
    {
        const size_t n = c.n;
        Vec x = Ramp(n);
        for (size_t j = 0; j < n; j += 97)
        {
            // A spike at every 97th sample adds broadband content to the smooth ramp, so errors in
            // high bins are not hidden by values near zero.
            x[j] += 3.0;
        }
        // A real signal is described by bins 0 to n/2, which is all that FFTW's real-to-complex
        // transform writes: 65537 values for n = 131072. The rest are conjugates of these.
        const size_t half = n / 2 + 1;
        std::vector<std::complex<double>> expect(half);
        // FFTW_ESTIMATE leaves the arrays alone while planning, so x can be filled beforehand; a
        // measuring planner would overwrite it. The out-of-place transform also keeps its input,
        // which matters because x is transformed again below. The cast relies on
        // std::complex<double> having the layout of fftw_complex.
        fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), x.data(),
                                              reinterpret_cast<fftw_complex*>(expect.data()), FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        double norm = 0.0;
        for (size_t k = 0; k < half; ++k)
        {
            norm += std::norm(expect[k]);
        }
        // Doubling the half sum stands in for the mirrored bins, giving roughly the 2-norm of the
        // full spectrum. Bins 0 and n/2 are counted twice, which makes it slightly larger. The
        // worst bin error is judged against this overall size, since a relative error per bin
        // would be meaningless where a bin is almost zero.
        norm = std::sqrt(2.0 * norm);

        // One output is five entries too long and the other empty; Forward must bring both to
        // exactly n.
        Vec re(n + 5, 9.0);
        Vec im;
        uint32_t status = 0;
        SetFftMeasuredPlans(c.measured);
        fft.Forward(n, x, &re, &im, &status);
        // The switch goes back before the first ASSERT, which would leave the test at once and
        // keep measured planning on for later tests.
        SetFftMeasuredPlans(false);
        ASSERT_EQ(status, 1u);
        ASSERT_EQ(re.size(), n);
        ASSERT_EQ(im.size(), n);
        double worst = 0.0;
        for (size_t k = 0; k < half; ++k)
        {
            worst = std::max(worst, std::abs(std::complex<double>(re[k], im[k]) - expect[k]));
        }
        EXPECT_LE(worst, 1e-12 * norm) << n << (c.measured ? " measured" : "");
        // Bins 0 and n/2 are their own mirror images, so their imaginary parts must be exactly
        // zero. All lengths in the list are even, so bin n/2 exists.
        EXPECT_EQ(im[0], 0.0) << n;
        EXPECT_EQ(im[n / 2], 0.0) << n;
        size_t broken = 0;
        for (size_t k = 1; k < half; ++k)
        {
            // Mirrored bins are compared bit for bit, not within a tolerance. The loop starts at 1
            // because n - 0 would lie past the end, and at k = n/2 a bin is compared with itself.
            // Mismatches are counted so that a failure prints one line rather than thousands.
            broken += re[n - k] != re[k] || im[n - k] != -im[k];
        }
        EXPECT_EQ(broken, 0u) << n;

        // The array form, likewise.
        CFFTW3Imp<double, double> imp;
        // Filling with (7, 7) makes any entry that ForwardArray fails to write show up in the
        // checks below.
        std::vector<std::complex<double>> spectrum(n, {7.0, 7.0});
        imp.ForwardArray(n, x.data(), spectrum.data(), &status);
        ASSERT_EQ(status, 1u);
        double worstArray = 0.0;
        for (size_t k = 0; k < half; ++k)
        {
            worstArray = std::max(worstArray, std::abs(spectrum[k] - expect[k]));
        }
        EXPECT_LE(worstArray, 1e-12 * norm) << n << (c.measured ? " measured" : "");
        EXPECT_EQ(spectrum[0].imag(), 0.0) << n;
        EXPECT_EQ(spectrum[n / 2].imag(), 0.0) << n;
        size_t brokenArray = 0;
        for (size_t k = 1; k < half; ++k)
        {
            brokenArray += spectrum[n - k] != std::conj(spectrum[k]);
        }
        EXPECT_EQ(brokenArray, 0u) << n;
    }
}

// Ten values with n = 8 must give exactly what the first eight alone give, so surplus input is
// ignored. Seven values are refused, and both outputs must then keep their old contents and sizes,
// so a caller can check the status without having lost data.
TEST(FftTransforms, ForwardUsesTheFirstNValuesAndRefusesTooFew)
{
    CFFT<double, double> fft(1);
    Vec x = Ramp(10);
    Vec re;
    Vec im;
    uint32_t status = 0;
    fft.Forward(8, x, &re, &im, &status);
    Vec expectRe;
    Vec expectIm;
    fft.Forward(8, Vec(x.begin(), x.begin() + 8), &expectRe, &expectIm, &status);
    EXPECT_EQ(re, expectRe);
    EXPECT_EQ(im, expectIm);

    Vec keepRe{1.0, 2.0};
    Vec keepIm{3.0};
    fft.Forward(8, Ramp(7), &keepRe, &keepIm, &status);
    EXPECT_EQ(status, 2002u);
    EXPECT_EQ(keepRe, (Vec{1.0, 2.0}));
    EXPECT_EQ(keepIm, (Vec{3.0}));
    fft.Forward(8, x, nullptr, &keepIm, &status);
    EXPECT_EQ(status, 2001u);
}

TEST(FftTransforms, BackwardRefusesShortOrNullAndCompletesAHalfSpectrum)
{
    CFFT<double, double> fft(1);
    // For n = 8 the least that determines a real signal is 8 / 2 + 1 = 5 entries. Four are
    // therefore refused, and out keeps its 9.0.
    Vec re(4, 1.0);
    Vec im(4, 0.0);
    Vec out{9.0};
    uint32_t status = 0;
    fft.Backward(8, &re, &im, &out, &status);
    EXPECT_EQ(status, 2002u);
    EXPECT_EQ(out, (Vec{9.0}));
    fft.Backward(8, &re, nullptr, &out, &status);
    EXPECT_EQ(status, 2001u);

    // Only X_0 .. X_4 of a real signal: the missing entries are the
    // conjugates, so the result is the signal itself (times n).
    const Vec x = Ramp(8);
    Vec fullRe;
    Vec fullIm;
    fft.Forward(8, x, &fullRe, &fullIm, &status);
    Vec halfRe(fullRe.begin(), fullRe.begin() + 5);
    Vec halfIm(fullIm.begin(), fullIm.begin() + 5);
    // The output is longer than n on purpose: Backward writes the first n values and does not
    // shrink the vector, whereas Forward sets its outputs to exactly n.
    Vec back(10, -1.0);
    fft.Backward(8, &halfRe, &halfIm, &back, &status);
    EXPECT_EQ(status, 1u);
    for (size_t j = 0; j < 8; ++j)
    {
        EXPECT_NEAR(back[j], 8.0 * x[j], 1e-12);
    }
    EXPECT_EQ(back[8], -1.0); // beyond n: kept
}

TEST(FftTransforms, BackwardOfANonHermitianSpectrumKeepsTheRealPart)
{
    // X = (0, i, 0, 0): x_j = Re(i e^(2 pi i j / 4)) = -sin(pi j / 2).
    CFFT<double, double> fft(1);
    // A hermitian spectrum would need -i at index 3, but a zero is given there. With all four
    // entries present the upper half must be read as supplied: at j = 1, i times i gives -1.
    // Mirroring the lower half instead would give -2.
    Vec re(4, 0.0);
    Vec im{0, 1, 0, 0};
    Vec out;
    uint32_t status = 0;
    fft.Backward(4, &re, &im, &out, &status);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0], 0.0, 1e-15);
    EXPECT_NEAR(out[1], -1.0, 1e-15);
    EXPECT_NEAR(out[2], 0.0, 1e-15);
    EXPECT_NEAR(out[3], 1.0, 1e-15);
}

// Length zero counts as success, not as an error, and clears whatever the outputs held. The
// Backward call here runs on the vectors that Forward has just emptied, so empty input is accepted
// too.
TEST(FftTransforms, ZeroLengthEmptiesTheOutputs)
{
    CFFT<double, double> fft(1);
    Vec re{1.0};
    Vec im{1.0};
    Vec out{1.0};
    uint32_t status = 0;
    fft.Forward(0, {}, &re, &im, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(re.empty());
    EXPECT_TRUE(im.empty());
    fft.Backward(0, &re, &im, &out, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(out.empty());
}

// Switching between 8 and 16 on one object must not mix up plans or work arrays of different
// sizes. The first two calls give the reference, and the rounds then return to each length three
// times. Comparison is exact because the same length and data should repeat the same arithmetic.
TEST(FftTransforms, AlternatingLengthsGiveTheSingleLengthResults)
{
    CFFT<double, double> fft(1);
    uint32_t status = 0;
    Vec re8;
    Vec im8;
    Vec re16;
    Vec im16;
    fft.Forward(8, Ramp(8), &re8, &im8, &status);
    fft.Forward(16, Ramp(16), &re16, &im16, &status);
    for (int round = 0; round < 3; ++round)
    {
        Vec re;
        Vec im;
        fft.Forward(8, Ramp(8), &re, &im, &status);
        EXPECT_EQ(re, re8);
        EXPECT_EQ(im, im8);
        fft.Forward(16, Ramp(16), &re, &im, &status);
        EXPECT_EQ(re, re16);
        EXPECT_EQ(im, im16);
    }
}

TEST(FftTransforms, PlanFailureThrowsWithPrefixAndStatus2000)
{
    CFFT<double, double> fft(1);
    // With FFTW_WISDOM_ONLY the planner returns no plan unless it already has wisdom for the
    // problem, which provokes a planning failure on demand. Length 4099 is used by no other test
    // here, so none of them has planned it earlier.
    SetFftPlannerFlagsForTesting(FFTW_WISDOM_ONLY);
    Vec re;
    Vec im;
    uint32_t status = 0;
    try
    {
        fft.Forward(4099, Ramp(4099), &re, &im, &status);
        // The flags are reset on both paths, before FAIL leaves the test and first thing in the
        // handler; otherwise the later transforms would fail as well.
        SetFftPlannerFlagsForTesting(0);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        SetFftPlannerFlagsForTesting(0);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // message starts with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Error in MKL FFT computation: ", 0), 0u) << e.what();
        EXPECT_EQ(status, 2000u);
    }
    EXPECT_TRUE(re.empty());
    // The same object must work again after a failure. This call also supplies the spectrum for
    // the Backward checks that follow.
    fft.Forward(4099, Ramp(4099), &re, &im, &status);
    EXPECT_EQ(status, 1u);

    // The backward transform writes into the caller's output: a plan that
    // fails leaves it as it was, also when it had to grow.
    Vec out{7.0, 8.0};
    SetFftPlannerFlagsForTesting(FFTW_WISDOM_ONLY);
    // Backward needs a plan of its own, so it fails here although Forward has just succeeded at
    // this length.
    EXPECT_THROW(fft.Backward(4099, &re, &im, &out, &status), std::runtime_error);
    SetFftPlannerFlagsForTesting(0);
    EXPECT_EQ(status, 2000u);
    EXPECT_EQ(out, (Vec{7.0, 8.0}));
    fft.Backward(4099, &re, &im, &out, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(out.size(), 4099u);

    // A long power of two plans its sub-transforms alike, and fails alike.
    Vec longRe;
    Vec longIm;
    SetFftPlannerFlagsForTesting(FFTW_WISDOM_ONLY);
    EXPECT_THROW(fft.Forward(262144, Ramp(262144), &longRe, &longIm, &status), std::runtime_error);
    SetFftPlannerFlagsForTesting(0);
    EXPECT_EQ(status, 2000u);
    EXPECT_TRUE(longRe.empty());
    EXPECT_TRUE(longIm.empty());
}

// Measured plans are made on arrays of their own placed like the caller's:
// they give the spectrum of the estimated plans on aligned and on shifted
// arrays, forward and back.
TEST(FftTransforms, MeasuredPlansTransformAsEstimatedOnes)
{
    for (const size_t n : {size_t{1000}, size_t{4097}})
    {
        // The extra element leaves room for a shift of one. That moves the real data by 8 bytes
        // and the complex data by 16, which changes their alignment for vector instructions.
        Vec x(n + 1);
        for (size_t j = 0; j <= n; ++j)
        {
            x[j] = std::sin(0.37 * static_cast<double>(j)) + 0.01 * static_cast<double>(j % 7);
        }
        CFFTW3Imp<double, double> imp;
        std::vector<std::complex<double>> estimated(n + 1);
        std::vector<std::complex<double>> measured(n + 1);
        Vec backEstimated(n + 1);
        Vec backMeasured(n + 1);
        for (const size_t shift : {size_t{0}, size_t{1}})
        {
            uint32_t status = 0;
            imp.ForwardArray(n, x.data() + shift, estimated.data() + shift, &status);
            // The backward transform overwrites its spectrum: it runs on a copy.
            std::vector<std::complex<double>> spectrum = estimated;
            imp.BackwardArray(n, spectrum.data() + shift, backEstimated.data() + shift, &status);
            SetFftMeasuredPlans(true);
            imp.ForwardArray(n, x.data() + shift, measured.data() + shift, &status);
            EXPECT_EQ(status, 1u);
            for (size_t k = 0; k < n; ++k)
            {
                ASSERT_NEAR(std::abs(measured[k + shift] - estimated[k + shift]), 0.0, 1e-10) << n << " " << k;
            }
            // This may overwrite the measured spectrum, which is why the comparison with the
            // estimated one comes first.
            imp.BackwardArray(n, measured.data() + shift, backMeasured.data() + shift, &status);
            SetFftMeasuredPlans(false);
            for (size_t j = 0; j < n; ++j)
            {
                // The first bound applies to unscaled values, about n times the signal, so it is
                // looser than the second, which is checked after dividing by n.
                ASSERT_NEAR(backMeasured[j + shift], backEstimated[j + shift], 1e-9) << n << " " << j;
                ASSERT_NEAR(backMeasured[j + shift] / static_cast<double>(n), x[j + shift], 1e-12) << n << " " << j;
            }
        }
    }
}

// Each thread has its own transform object and its own length, so what they can still share is
// state behind the objects, such as planning. The references are computed before the threads
// start, and exact equality over 50 rounds would expose any disturbance.
TEST(FftTransforms, TwoThreadsTransformAtOnce)
{
    const Vec x1 = Ramp(4096);
    const Vec x2 = Ramp(1000);
    CFFT<double, double> reference(1);
    Vec expectRe1;
    Vec expectIm1;
    Vec expectRe2;
    Vec expectIm2;
    uint32_t status = 0;
    reference.Forward(x1.size(), x1, &expectRe1, &expectIm1, &status);
    reference.Forward(x2.size(), x2, &expectRe2, &expectIm2, &status);
    bool same1 = true;
    bool same2 = true;
    auto work = [](const Vec& x, const Vec& er, const Vec& ei, bool& same) {
        CFFT<double, double> fft(1);
        for (int round = 0; round < 50; ++round)
        {
            Vec re;
            Vec im;
            uint32_t st = 0;
            fft.Forward(x.size(), x, &re, &im, &st);
            same = same && st == 1 && re == er && im == ei;
        }
    };
    // std::thread copies its arguments, so the reference wrappers are needed for the results to
    // reach same1 and same2. Each flag is written by one thread and read only after the joins.
    std::thread t1(work, std::cref(x1), std::cref(expectRe1), std::cref(expectIm1), std::ref(same1));
    std::thread t2(work, std::cref(x2), std::cref(expectRe2), std::cref(expectIm2), std::ref(same2));
    t1.join();
    t2.join();
    EXPECT_TRUE(same1);
    EXPECT_TRUE(same2);
}

TEST(FftSpectrumOperations, DivideZeroesTinyKernelBins)
{
    CFFT<double, double> fft(1);
    Vec aRe{2, 3, 1};
    Vec aIm{2, 0, 1};
    const Vec bRe{0, 1e-8, 1};
    const Vec bIm{2, 0, 1};
    uint32_t status = 0;
    // The quotient replaces a. Bin 0 is (2 + 2i) / 2i = 1 - i and bin 2 is (1 + i) / (1 + i) = 1.
    // In bin 1 the kernel is only 1e-8, so the result is set to 0 instead of growing to 3e8.
    fft.Divide(&aRe, &aIm, &bRe, &bIm, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(aRe, (Vec{1, 0, 1}));
    EXPECT_EQ(aIm, (Vec{-1, 0, 0}));
    Vec shortIm{1};
    fft.Divide(&aRe, &shortIm, &bRe, &bIm, &status);
    EXPECT_EQ(status, 2002u);
    fft.Divide(&aRe, &aIm, nullptr, &bIm, &status);
    EXPECT_EQ(status, 2001u);
}

TEST(FftSpectrumOperations, MultiplyAndMagnitudes)
{
    CFFT<double, double> fft(1);
    const Vec aRe{1, 0};
    const Vec aIm{2, 1};
    const Vec bRe{3, 0};
    const Vec bIm{4, 1};
    Vec outRe{9};
    Vec outIm;
    uint32_t status = 0;
    // Bin 0 is (1 + 2i)(3 + 4i) = -5 + 10i and bin 1 is i times i = -1. The stale single entry in
    // outRe must be replaced by two.
    fft.Multiply(&outRe, &outIm, &aRe, &aIm, &bRe, &bIm, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(outRe, (Vec{-5, -1}));
    EXPECT_EQ(outIm, (Vec{10, 0}));
    Vec inRe = aRe;
    Vec inIm = aIm;
    fft.MultiplyInPlace(&inRe, &inIm, &bRe, &bIm, &status);
    EXPECT_EQ(inRe, outRe);
    EXPECT_EQ(inIm, outIm);
    const Vec shortB{1};
    fft.Multiply(&outRe, &outIm, &aRe, &aIm, &shortB, &bIm, &status);
    EXPECT_EQ(status, 2002u);
    // The refused Multiply must have left outRe and outIm alone, since these figures come from the
    // earlier product: 25 + 100 = 125 and 1, with sum 126.
    EXPECT_EQ(fft.MaxSquaredMagnitude(&outRe, &outIm, &status), 125.0);
    EXPECT_EQ(fft.SumSquaredMagnitude(&outRe, &outIm, &status), 126.0);
    EXPECT_EQ(fft.MaxSquaredMagnitude(&outRe, &shortB, &status), 0.0);
    EXPECT_EQ(status, 2002u);
    EXPECT_EQ(fft.SumSquaredMagnitude(nullptr, &outIm, &status), 0.0);
    EXPECT_EQ(status, 2001u);
    const Vec empty;
    // An empty spectrum also gives 0.0, so only the status tells it from a refused call.
    EXPECT_EQ(fft.MaxSquaredMagnitude(&empty, &empty, &status), 0.0);
    EXPECT_EQ(status, 1u);
}

TEST(FftSpectrumOperations, DeconvolveByUnitImpulseReturnsTheSignal)
{
    CFFT<double, double> fft(1);
    const Vec signal = Ramp(12);
    Vec impulse(12, 0.0);
    impulse[0] = 1.0;
    Vec out;
    uint32_t status = 0;
    // A unit impulse has magnitude 1 in each bin, above the threshold 0.5, so nothing is zeroed.
    // The result is the signal itself, not 12 times it: unlike Backward, Deconvolve includes the
    // division by n.
    fft.Deconvolve(signal, impulse, out, 0.5, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(out.size(), 12u);
    for (size_t j = 0; j < 12; ++j)
    {
        EXPECT_NEAR(out[j], signal[j], 1e-14);
    }
    // A kernel shorter than the signal is refused rather than padded with zeros.
    fft.Deconvolve(signal, Vec(3, 1.0), out, 0.5, &status);
    EXPECT_EQ(status, 2002u);
}

TEST(FftSpectrumOperations, DeconvolveThresholdsBothHalvesOfTheSpectrum)
{
    // Kernel (1, 0.9, 0, ...): |B_k| falls below 1 at k = 3, 4 and 5, on
    // both halves of the spectrum; all three must be zeroed.
    const size_t n = 8;
    Vec kernel(n, 0.0);
    kernel[0] = 1.0;
    // The squared magnitude is 1.81 + 1.8 cos(pi k / 4): about 0.54 at k = 3 and 5 and 0.01 at k =
    // 4, but 1.81 at k = 2, so the threshold 1.0 separates them clearly.
    kernel[1] = 0.9;
    CFFT<double, double> fft(1);
    const Vec signal = Ramp(n);
    Vec out;
    uint32_t status = 0;
    fft.Deconvolve(signal, kernel, out, 1.0, &status);
    ASSERT_EQ(status, 1u);
    // Reference: divide by hand over all bins with the same rule.
    Vec sRe;
    Vec sIm;
    Vec kRe;
    Vec kIm;
    fft.Forward(n, signal, &sRe, &sIm, &status);
    fft.Forward(n, kernel, &kRe, &kIm, &status);
    size_t zeroed = 0;
    for (size_t k = 0; k < n; ++k)
    {
        if (std::hypot(kRe[k], kIm[k]) < 1.0)
        {
            // Zeroing the kernel bin is enough, because Divide turns a vanishing kernel bin into a
            // zero result.
            kRe[k] = 0.0;
            kIm[k] = 0.0;
            ++zeroed;
        }
    }
    // Bin 4 is its own mirror, so more than one zeroed bin means that a mirrored pair is involved
    // and the test covers both halves.
    ASSERT_GT(zeroed, 1u);
    fft.Divide(&sRe, &sIm, &kRe, &kIm, &status);
    Vec expect;
    fft.Backward(n, &sRe, &sIm, &expect, &status);
    for (size_t j = 0; j < n; ++j)
    {
        EXPECT_NEAR(out[j], expect[j] / static_cast<double>(n), 1e-14);
    }
}

// The odd length 9 has no middle bin that mirrors itself, a layout the long even lengths do not
// cover. BackwardArray may overwrite the spectrum, so the comparison with the vector form has to
// come before it.
TEST(FftTransforms, ArrayFormsMatchTheVectorForms)
{
    CFFTW3Imp<double, double> imp;
    const Vec x = Ramp(9);
    std::vector<std::complex<double>> spectrum(9);
    uint32_t status = 0;
    imp.ForwardArray(9, x.data(), spectrum.data(), &status);
    EXPECT_EQ(status, 1u);
    Vec re;
    Vec im;
    imp.Forward(9, x, &re, &im, &status);
    for (size_t k = 0; k < 9; ++k)
    {
        EXPECT_NEAR(spectrum[k].real(), re[k], 1e-13);
        EXPECT_NEAR(spectrum[k].imag(), im[k], 1e-13);
    }
    Vec back(9);
    imp.BackwardArray(9, spectrum.data(), back.data(), &status);
    EXPECT_EQ(status, 1u);
    for (size_t j = 0; j < 9; ++j)
    {
        EXPECT_NEAR(back[j], 9.0 * x[j], 1e-12);
    }
}
