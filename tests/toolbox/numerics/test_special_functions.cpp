/*
 * Checks CSpecialFunctions and its coefficient tables against SciPy grids, mpmath values, closed
 * forms and the standard library. Calls that take a status pointer usually start from a status of
 * 1, and a clean result is expected to leave 1 there. Trouble shows as a 41xx code in the status
 * and often in the return value too, as the NaN sentinel or plus or minus DBL_MAX. The SciPy grids
 * come from the fixture include, and ExpectGrid walks them through a lambda that binds the object
 * under test.
 */
#include "toolbox/numerics/SpecialFunctionTables.h"
#include "toolbox/numerics/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using namespace KORU::QOR;

namespace
{

#include "fixtures/special_function_fixtures.inc"

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the sentinel from its bits, since the value matters to the last bit. It lies nine
// representable steps above -DBL_MAX and is an ordinary finite double, so it equals itself and
// EXPECT_EQ works on it, which a real NaN would not allow.
double Sentinel()
{
    const uint64_t bits = 0xFFEFFFFFFFFFFFF6ULL;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void ExpectRelative(double actual, double expected, double tol, const char* what, double arg)
{
    // The bound scales with the expected value: 200 at 1e-14 allows 2e-12. An expected 0 therefore
    // demands an exact 0, and a NaN result fails because the comparison is false.
    EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(expected)) << what << "(" << arg << ") = " << actual
                                                                      << ", expected " << expected;
}

// Every (x, value) row of a SciPy grid within 1e-14 relative.
template <size_t N, typename F>
void ExpectGrid(const double (&grid)[N][2], F f, const char* what)
{
    for (const auto& row : grid)
    {
        uint32_t status = 1;
        ExpectRelative(f(&status, row[0]), row[1], 1e-14, what, row[0]);
    }
}

} // namespace

TEST(SpecialFunctionContext, SentinelsAndTheirTests)
{
    CSpecialFunctions sf;
    EXPECT_EQ(CSpecialFunctions::NaNSentinel(), Sentinel());
    EXPECT_DOUBLE_EQ(Sentinel(), -1.797693134862314e+308);
    EXPECT_TRUE(sf.IsNaN(Sentinel()));
    EXPECT_TRUE(sf.IsNaN(kNaN));
    // -DBL_MAX is only nine steps from the sentinel, so IsNaN has to tell the two apart exactly,
    // without a tolerance.
    EXPECT_FALSE(sf.IsNaN(-DBL_MAX));
    EXPECT_FALSE(sf.IsFinite(DBL_MAX));
    EXPECT_FALSE(sf.IsFinite(-DBL_MAX));
    EXPECT_FALSE(sf.IsFinite(kNaN));
    EXPECT_TRUE(sf.IsFinite(0.0));
}

TEST(SpecialFunctionContext, CopiesCarryTheWilcoxonCounts)
{
    CSpecialFunctions a;
    // Five is the number of partitions of 6 into at most 3 parts of at most 4: 4+2, 4+1+1, 3+3,
    // 3+2+1 and 2+2+2. Asking before the copies are made means they are taken from an object that
    // has already counted.
    EXPECT_EQ(a.WilcoxonCount(6, 3, 4), 5.0);
    CSpecialFunctions b(a);
    CSpecialFunctions c;
    c = a;
    EXPECT_EQ(b.WilcoxonCount(6, 3, 4), 5.0);
    EXPECT_EQ(c.WilcoxonCount(5, 3, 4), 4.0);
    EXPECT_TRUE(c.IsNaN(Sentinel()));
}

TEST(SpecialFunctionContext, ProbabilityScaleHelpers)
{
    CSpecialFunctions sf;
    EXPECT_EQ(sf.TailZero(1, 1), -DBL_MAX);
    EXPECT_EQ(sf.TailZero(0, 0), 1.0);
    EXPECT_EQ(sf.TailOne(0, 1), -DBL_MAX);
    EXPECT_TRUE(CSpecialFunctions::IsInvalidProb(0, kNaN));
    EXPECT_FALSE(CSpecialFunctions::IsInvalidProb(1, kNaN));
    EXPECT_TRUE(CSpecialFunctions::IsInvalidProb(1, 0.1));
    double cum = 1.0;
    double ccum = 2.0;
    // With a first argument of 0 this is no full exchange: ccum takes the 1.0 from cum, while cum
    // keeps its own value instead of receiving 2.0.
    CSpecialFunctions::SwapTails(0, 1.0, cum, ccum);
    EXPECT_EQ(cum, 1.0);
    EXPECT_EQ(ccum, 1.0);
}

TEST(SpecialFunctionContext, TailLogStaysFiniteNearLogZero)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // log(1 - e^-1e-20) = log(1e-20): through expm1, not log1p(-1).
    EXPECT_NEAR(sf.TailLog(&status, 0, 1, -1e-20), std::log(1e-20), 1e-12);
    EXPECT_NEAR(sf.TailComplementLog(&status, 1, 1, -1e-20), std::log(1e-20), 1e-12);
    // e^-50 is about 1.9e-22, so 1 - e^-50 rounds to 1 and a plain log would return 0. The 1e-30
    // tolerance catches that loss.
    EXPECT_NEAR(sf.TailLog(&status, 0, 1, -50.0), -std::exp(-50.0), 1e-30);
    EXPECT_EQ(status, 1u);
}

TEST(ChebyshevSeries, DomainOfTermsAndArgument)
{
    CSpecialFunctions sf;
    const double coef[2] = {2.0, 1.0};
    struct Case
    {
        double x;
        int n;
        bool refused;
    };
    // The argument may overshoot [-1, 1] by 0.1 but not by 0.2. The 1001-term case passes an array
    // of two coefficients, so the count must be refused before any coefficient is read.
    for (const Case& c : {Case{0.5, 0, true}, Case{0.5, 1001, true}, Case{1.2, 2, true}, Case{kNaN, 2, true},
                          Case{1.1, 2, false}, Case{-1.1, 2, false}})
    {
        uint32_t status = 1;
        const double v = sf.ChebyshevEval(&status, c.x, coef, c.n);
        if (c.refused)
        {
            EXPECT_EQ(status, 4101u) << c.x << " " << c.n;
            EXPECT_EQ(v, Sentinel());
        }
        else
        {
            EXPECT_EQ(status, 1u);
            EXPECT_DOUBLE_EQ(v, 1.0 + c.x); // c0/2 + c1 T1(x)
        }
    }
    const double tail[4] = {1.0, 0.1, 0.01, 0.001};
    // Added from the end, 0.001 stays below 0.005, and adding 0.01 gives 0.011, which exceeds it.
    // The result is the index of that 0.01, which is 2.
    EXPECT_EQ(CSpecialFunctions::ChebyshevInit(tail, 4, 0.005), 2);
}

TEST(ChebyshevTables, GeneratedExpansionsMatchThePublishedCoefficients)
{
    using namespace SpecialFunctionTables;
    struct Case
    {
        double actual;
        double published;
    };
    for (const Case& c : {Case{kLnrel[0], 1.037869356274377}, Case{kGamcs[0], 0.00857119559098933}, Case{kGamcs[3], -0.00421983539641856},
                          Case{kAlgmcs[0], 0.16663894804518634}, Case{kAlgmcs[1], -1.384948176067564e-05},
                          Case{kStirlingHalves[1], 0.15342640972002736}, Case{kStirlingHalves[2], 0.08106146679532726},
                          Case{kStirlingHalves[3], 0.05481412105191765},
                          Case{kStirlingHalves[30], 0.005554733551962801}})
    {
        // The tolerance is relative so that coefficients of very different size are held to the
        // same number of digits: about 1.7e-14 for kAlgmcs[0] but 1.4e-18 for kAlgmcs[1].
        EXPECT_NEAR(c.actual, c.published, 1e-13 * std::fabs(c.published)) << c.published;
    }
    // The last coefficients: the published tables depart from the exact
    // expansion below eight significant digits.
    for (const Case& c : {Case{kLnrel[42], 6.353393618023618e-32}, Case{kGamcs[41], -5.793070335782136e-32},
                          Case{kAlgmcs[14], 1.276642195630063e-31}})
    {
        EXPECT_NEAR(c.actual, c.published, 1e-7 * std::fabs(c.published)) << c.published;
    }
    EXPECT_EQ(kStirlingHalves[0], 0.0);
}

TEST(ChebyshevTables, StirlingHalvesAreTheCorrectlyRoundedDoubles)
{
    // mpmath at 60 digits, rounded once to the nearest double; a 17-digit
    // text rounded a second time by the compiler lands an ulp off here.
    using SpecialFunctionTables::kStirlingHalves;
    EXPECT_EQ(kStirlingHalves[5], 0.03316287351993629);
    EXPECT_EQ(kStirlingHalves[9], 0.018488450532673187);
    EXPECT_EQ(kStirlingHalves[11], 0.015134973221917378);
    EXPECT_EQ(SpecialFunctionTables::kAlgmcs[0], 0.16663894804518634);
}

TEST(ElementaryFunctions, Log1pCases)
{
    CSpecialFunctions sf;
    struct Case
    {
        double x;
        double value;
        uint32_t status;
    };
    for (const Case& c : {Case{-1.0, -DBL_MAX, 1}, Case{-1.5, Sentinel(), 4101}, Case{kNaN, Sentinel(), 4101},
                          Case{-0.99999999, std::log(1.0 - 0.99999999), 4104}, Case{0.5, std::log(1.5), 1}, Case{0.0, 0.0, 1}})
    {
        uint32_t status = 1;
        const double v = sf.Log1p(&status, c.x);
        EXPECT_EQ(status, c.status) << c.x;
        EXPECT_NEAR(v, c.value, 1e-15 * std::fabs(c.value)) << c.x;
    }
}

TEST(ElementaryFunctions, MatchScipyLog1pAndExpm1)
{
    CSpecialFunctions sf;
    ExpectGrid(kLog1pGrid, [&](uint32_t* st, double x) { return sf.Log1p(st, x); }, "Log1p");
    ExpectGrid(kExpm1Grid, [&](uint32_t* st, double x) { return sf.Expm1(st, x); }, "Expm1");
    uint32_t status = 1;
    // Computing exp(x) - 1 directly would give 0 here, because exp(1e-300) rounds to 1.
    EXPECT_EQ(sf.Expm1(&status, 1e-300), 1e-300);
    EXPECT_NEAR(sf.Expm1(&status, 1.0), M_E - 1.0, 1e-15);
}

TEST(ElementaryFunctions, RoundingIsHalfEvenEverywhere)
{
    struct Case
    {
        double x;
        double value;
    };
    // The large cases rule out shortcuts: 2147483647.5 does not fit a 32-bit integer, and
    // 4503599627370497 is 2^52 + 1, where adding 0.5 would already round up to the next even
    // number.
    for (const Case& c : {Case{0.5, 0}, Case{1.5, 2}, Case{-1.5, -2}, Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2},
                          Case{2147483647.5, 2147483648.0}, Case{2147483648.5, 2147483648.0},
                          Case{4503599627370497.0, 4503599627370497.0}, Case{-4503599627370497.0, -4503599627370497.0}})
    {
        EXPECT_EQ(CSpecialFunctions::RoundHalfEven(c.x), c.value) << c.x;
    }
}

TEST(ElementaryFunctions, RoundDigitsCases)
{
    // Scaling gives 12.5, a tie that goes to the even 12, hence 0.12 and not 0.13.
    EXPECT_EQ(CSpecialFunctions::RoundDigits(0.125, 2), 0.12);
    EXPECT_EQ(CSpecialFunctions::RoundDigits(1234.5, -2), 1200.0);
    EXPECT_EQ(CSpecialFunctions::RoundDigits(7.0, 3), 7.0);
    EXPECT_EQ(CSpecialFunctions::RoundDigits(-2.675, 0), -3.0);
    // 10^400 is not a finite double, so digit counts above 308 must act like 308.
    EXPECT_EQ(CSpecialFunctions::RoundDigits(0.3, 400), CSpecialFunctions::RoundDigits(0.3, 308));
}

TEST(ElementaryFunctions, PowIntAndAtanh)
{
    CSpecialFunctions sf;
    EXPECT_EQ(sf.PowInt(2.0, 10), 1024.0);
    EXPECT_EQ(sf.PowInt(2.0, -2), 0.25);
    EXPECT_EQ(sf.PowInt(5.0, 0), 1.0);
    EXPECT_EQ(sf.PowInt(DBL_MAX, 2), DBL_MAX);
    EXPECT_EQ(sf.Atanh(1.0), DBL_MAX);
    EXPECT_EQ(sf.Atanh(-1.0), -DBL_MAX);
    EXPECT_EQ(sf.Atanh(2.0), Sentinel());
    EXPECT_NEAR(sf.Atanh(0.25), 0.5 * std::log(5.0 / 3.0), 2e-16);
    EXPECT_NEAR(sf.Atanh(-0.7), std::atanh(-0.7), 1e-15);
    EXPECT_EQ(sf.Atanh(1e-8), 1e-8);
}

TEST(GammaFunction, ExactValuesPolesAndLimits)
{
    CSpecialFunctions sf;
    struct Case
    {
        double x;
        double value;
        uint32_t status;
    };
    const double sqrtPi = std::sqrt(M_PI);
    // Status 4102 covers both poles and overflow, and the value tells them apart: the sentinel at
    // 0 and -2, but DBL_MAX with the sign of x at 1e-309 and -1e-309, whose reciprocals exceed the
    // double range. Underflow at -171.5 gives 0 with its own code, 4105.
    for (const Case& c : {Case{1.0, 1.0, 1}, Case{5.0, 24.0, 1}, Case{0.5, sqrtPi, 1}, Case{-0.5, -2.0 * sqrtPi, 1},
                          Case{-2.0, Sentinel(), 4102}, Case{0.0, Sentinel(), 4102}, Case{171.7, DBL_MAX, 4102},
                          Case{-171.5, 0.0, 4105}, Case{1e-309, DBL_MAX, 4102}, Case{-1e-309, -DBL_MAX, 4102},
                          Case{-2.5, std::tgamma(-2.5), 1}})
    {
        uint32_t status = 1;
        const double v = sf.Gamma(&status, c.x);
        EXPECT_EQ(status, c.status) << c.x;
        EXPECT_NEAR(v, c.value, 4e-16 * std::fabs(c.value)) << c.x;
    }
    uint32_t status = 1;
    // So close to a pole the call still returns a value but reports 4104, and the comparison is
    // loosened from 4e-16 to 1e-6.
    const double nearPole = sf.Gamma(&status, -3.0 + 1e-10);
    EXPECT_EQ(status, 4104u);
    EXPECT_NEAR(nearPole, std::tgamma(-3.0 + 1e-10), 1e-6 * std::fabs(nearPole));
}

TEST(GammaFunction, MatchesScipyGammaAndGammaln)
{
    CSpecialFunctions sf;
    ExpectGrid(kGammaGrid, [&](uint32_t* st, double x) { return sf.Gamma(st, x); }, "Gamma");
    ExpectGrid(kLogGammaGrid, [&](uint32_t* st, double x) { return sf.LogGamma(st, x); }, "LogGamma");
}

TEST(GammaFunction, LogGammaAndCorrectionCases)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    EXPECT_EQ(sf.LogGamma(&status, 0.0), DBL_MAX);
    EXPECT_EQ(status, 4102u);
    // Without this reset, the 4102 from the previous call could satisfy the next check.
    status = 1;
    EXPECT_EQ(sf.LogGamma(&status, -4.0), DBL_MAX);
    EXPECT_EQ(status, 4102u);
    status = 1;
    // The logarithm is about 1e306 * 703.6 = 7e308, beyond DBL_MAX.
    sf.LogGamma(&status, 1e306);
    EXPECT_EQ(status, 4102u);
    status = 1;
    EXPECT_NEAR(sf.LogGamma(&status, 100.0), 359.1342053695754, 1e-13);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.LogGammaCorrection(&status, 9.99), Sentinel());
    EXPECT_EQ(status, 4101u);
    status = 1;
    EXPECT_NEAR(sf.LogGammaCorrection(&status, 1e8), 1.0 / 1.2e9, 1e-25);
}

TEST(GammaFunction, StirlingErrorAndBinomialDeviance)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    EXPECT_EQ(sf.StirlingError(&status, 7.5), SpecialFunctionTables::kStirlingHalves[15]);
    // Stirling's error written out for n = 7.3, with 8.3 = n + 1 and 7.8 = n + 0.5. Unlike 7.5,
    // which is read at index 2 * 7.5 = 15, 7.3 is no half-integer and has no table entry.
    const double direct = std::lgamma(8.3) - 7.8 * std::log(7.3) + 7.3 - 0.9189385332046728;
    EXPECT_NEAR(sf.StirlingError(&status, 7.3), direct, 1e-14);
    // mpmath, 30 digits.
    EXPECT_NEAR(sf.StirlingError(&status, 40.0), 0.0020832899383024217487, 1e-17);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.StirlingError(&status, -1.0), Sentinel());
    EXPECT_EQ(status, 4101u);

    // Starts from a warning code on purpose: BinomialDeviance must write 1 itself on success.
    status = 4104;
    const double near = sf.BinomialDeviance(&status, 10.0, 10.5);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(near, 10.0 * std::log(10.0 / 10.5) + 0.5, 1e-15);
    EXPECT_EQ(sf.BinomialDeviance(&status, 0.0, 3.0), 3.0);
}

TEST(GammaFunction, LogBetaAndChoose)
{
    CSpecialFunctions sf;
    for (const auto& row : kLogBetaGrid)
    {
        uint32_t status = 1;
        ExpectRelative(sf.LogBeta(&status, row[0], row[1]), row[2], 1e-14, "LogBeta", row[0]);
    }
    uint32_t status = 1;
    EXPECT_EQ(sf.LogBeta(&status, 0.0, 3.0), DBL_MAX);
    EXPECT_EQ(sf.LogBeta(&status, 2.0, DBL_MAX), -DBL_MAX);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.LogBeta(&status, -1.0, 3.0), Sentinel());
    EXPECT_EQ(status, 4101u);

    status = 1;
    // The arguments are rounded to whole numbers first, so this is 5 choose 3 = 10.
    EXPECT_EQ(sf.Choose(&status, 5.4, 2.6), 10.0);
    EXPECT_EQ(sf.Choose(&status, 10.0, 3.0), 120.0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.Choose(&status, 3.0, 4.0), Sentinel());
    EXPECT_EQ(status, 4101u);
    status = 1;
    // Beyond the double range: the overflow status, as Gamma gives it.
    EXPECT_EQ(sf.Choose(&status, 3000.0, 1500.0), DBL_MAX);
    EXPECT_EQ(status, 4102u);
    status = 1;
    // About 3e329, much nearer the limit than the case above, which is near 1e901.
    EXPECT_EQ(sf.Choose(&status, 1100.0, 550.0), DBL_MAX);
    EXPECT_EQ(status, 4102u);
}
