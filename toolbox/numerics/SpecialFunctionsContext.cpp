/*
 * Sets up the context object's sentinel values and supplies the small numeric steps that larger
 * distribution code builds on: moving probabilities between natural and log scale and between
 * tails, summing series and polynomials, rounding, integer powers and the inverse hyperbolic
 * tangent. The constructors and the assignment run InitMachineValues, because the NaN and infinity
 * tests compare against the fields it fills. Trouble is reported through the caller's status word
 * where a method takes one; the others answer with a sentinel or drop the code.
 */
#include "toolbox/numerics/SpecialFunctions.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace KORU::QOR
{

CSpecialFunctions::CSpecialFunctions()
{
    InitMachineValues();
}

CSpecialFunctions::CSpecialFunctions(const CSpecialFunctions& other) : m_vWilcoxon(other.m_vWilcoxon)
{
    InitMachineValues();
}

// The const members rule out a defaulted assignment. Only the Wilcoxon table is copied; the target
// keeps its own remembered log-beta and t values, which are keyed by their arguments.
CSpecialFunctions& CSpecialFunctions::operator=(const CSpecialFunctions& other)
{
    if (this != &other)
    {
        m_vWilcoxon = other.m_vWilcoxon;
        InitMachineValues();
    }
    return *this;
}

CSpecialFunctions::~CSpecialFunctions() = default;

double CSpecialFunctions::NaNSentinel()
{
    // -1.797693134862314e+308: nine units in the last place above -DBL_MAX.
    const uint64_t bits = 0xFFEFFFFFFFFFFFF6ULL;
    double value = 0.0;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules. The pattern is
    // a finite number, so it takes part in ordinary ordered comparisons.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double CSpecialFunctions::PosInf()
{
    return DBL_MAX;
}

double CSpecialFunctions::NegInf()
{
    return -DBL_MAX;
}

// Must run before any other member is used: the fields start at 0.0, and with that value IsNaN
// would report 0 as not-a-number.
void CSpecialFunctions::InitMachineValues()
{
    m_dMachineNaN = NaNSentinel();
    m_dMachinePosInf = PosInf();
    m_dMachineNegInf = NegInf();
    m_dMachineNaNCompare = NaNSentinel();
}

// Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
double CSpecialFunctions::Trunc(double x)
{
    return x >= 0.0 ? std::floor(x) : std::ceil(x);
}

double CSpecialFunctions::RefuseDomain(uint32_t* status) const
{
    *status = 4101;
    return m_dMachineNaN;
}

double CSpecialFunctions::ProbZero(int logP) const
{
    return logP ? m_dMachineNegInf : 0.0;
}

double CSpecialFunctions::ProbOne(int logP) const
{
    return logP ? 0.0 : 1.0;
}

double CSpecialFunctions::TailZero(int lowerTail, int logP) const
{
    return lowerTail ? ProbZero(logP) : ProbOne(logP);
}

double CSpecialFunctions::TailOne(int lowerTail, int logP) const
{
    return lowerTail ? ProbOne(logP) : ProbZero(logP);
}

double CSpecialFunctions::ProbValue(int logP, double x)
{
    return logP ? std::log(x) : x;
}

double CSpecialFunctions::ProbExp(int flag, double x)
{
    return flag ? std::exp(x) : x;
}

double CSpecialFunctions::ProbLog(int logP, double p)
{
    return logP ? p : std::log(p);
}

// Computes e^x / sqrt(f); on the log scale this becomes x - log(f) / 2, which never forms e^x and
// so cannot underflow there.
double CSpecialFunctions::ExpOverSqrt(int logP, double f, double x)
{
    return logP ? x - std::log(f) / 2.0 : std::exp(x) / std::sqrt(f);
}

double CSpecialFunctions::TailValue(int lowerTail, int logP, double p)
{
    return ProbValue(logP, LowerValue(lowerTail, p));
}

bool CSpecialFunctions::IsInvalidProb(int logP, double p)
{
    if (logP)
    {
        return p > 0.0;
    }
    // Written as a negated range test so that an IEEE NaN, which fails both comparisons, counts as
    // invalid.
    return !(p >= 0.0 && p <= 1.0);
}

double CSpecialFunctions::LowerTailProb(int lowerTail, int logP, double p)
{
    uint32_t ignored = 1;
    if (!logP)
    {
        return lowerTail ? p : 1.0 - p;
    }
    // The upper tail arrives as log p, so the lower one is 1 - e^p. Through Expm1 a p of -1e-20
    // still yields 1e-20, where the plain difference would give 0.
    return lowerTail ? std::exp(p) : -Expm1(&ignored, p);
}

double CSpecialFunctions::UpperTailProb(int lowerTail, int logP, double p)
{
    uint32_t ignored = 1;
    if (!logP)
    {
        return lowerTail ? 1.0 - p : p;
    }
    return lowerTail ? -Expm1(&ignored, p) : std::exp(p);
}

double CSpecialFunctions::Log1MinusExp(uint32_t* status, double p) const
{
    // log(1 - e^p): through expm1 near 0, where 1 - e^p cancels, and
    // through log1p further out, where e^p is small.
    if (p > -m_dLn2)
    {
        return std::log(-Expm1(status, p));
    }
    return Log1p(status, -std::exp(p));
}

// Gives the log of the lower-tail probability whichever tail and scale p is in; TailComplementLog
// does the same for the upper tail. Log1p keeps the digits of a small p that 1 - p would lose.
double CSpecialFunctions::TailLog(uint32_t* status, int lowerTail, int logP, double p)
{
    if (lowerTail)
    {
        return logP ? p : std::log(p);
    }
    return logP ? Log1MinusExp(status, p) : Log1p(status, -p);
}

double CSpecialFunctions::TailComplementLog(uint32_t* status, int lowerTail, int logP, double p)
{
    if (lowerTail)
    {
        return logP ? Log1MinusExp(status, p) : Log1p(status, -p);
    }
    return logP ? p : std::log(p);
}

void CSpecialFunctions::SwapTails(int lowerTail, double x, double& cum, double& ccum)
{
    if (x > 0.0)
    {
        // Saved first, since cum may be overwritten before ccum receives its old value.
        const double oldCum = cum;
        if (lowerTail)
        {
            cum = ccum;
        }
        ccum = oldCum;
    }
}

// Adds coefficient magnitudes from the last one backwards and returns the index at which the sum
// first exceeds eta. With {1, 0.1, 0.01} and eta 0.05 the sums are 0.01 and 0.11, so the result is
// 1.
int CSpecialFunctions::ChebyshevInit(const double* coef, int n, double eta)
{
    if (n < 1)
    {
        return 0;
    }
    double err = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        err += std::fabs(coef[i]);
        if (err > eta)
        {
            return i;
        }
    }
    return 0;
}

double CSpecialFunctions::ChebyshevEval(uint32_t* status, double x, const double* coef, int n) const
{
    // The negated interval also turns away a NaN x.
    if (n < 1 || n > 1000 || !(x >= -1.1 && x <= 1.1))
    {
        return RefuseDomain(status);
    }
    const double t = 2.0 * x;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        b2 = b1;
        b1 = b0;
        b0 = t * b1 - b2 + coef[i];
    }
    // Clenshaw's recurrence ends here with the constant term halved: a single coefficient c gives
    // c / 2.
    return (b0 - b2) * 0.5;
}

// Horner's scheme, highest power first; coef must hold degree + 1 entries.
double CSpecialFunctions::PolyEval(double x, const double* coef, int degree)
{
    double r = coef[0];
    for (int i = 1; i <= degree; ++i)
    {
        r = r * x + coef[i];
    }
    return r;
}

// As PolyEval, but with an implied leading coefficient of 1, so coef holds only degree entries and
// degree must be at least 1.
double CSpecialFunctions::PolyEval1(double x, const double* coef, int degree)
{
    double r = x + coef[0];
    for (int i = 1; i < degree; ++i)
    {
        r = r * x + coef[i];
    }
    return r;
}

double CSpecialFunctions::RoundHalfEven(double x)
{
    // nearbyint under round-to-nearest-even is exact for every double,
    // also at and beyond 2^31 and between 2^52 and 2^53.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
    {
        std::fesetround(FE_TONEAREST);
    }
    const double r = std::nearbyint(x);
    if (mode != FE_TONEAREST)
    {
        std::fesetround(mode);
    }
    return r;
}

double CSpecialFunctions::RoundDigits(double x, double digits)
{
    // Keeps 10^d within the range of a double.
    if (digits > 308.0)
    {
        digits = 308.0;
    }
    const double rounded = std::floor(digits + 0.5);
    // Far negative digit counts round everything to 0 in any case.
    const int d = rounded < -400.0 ? -400 : static_cast<int>(rounded);
    const double s = x >= 0.0 ? 1.0 : -1.0;
    const double a = std::fabs(x);
    auto powerOfTen = [](int e) {
        double result = 1.0;
        double base = 10.0;
        while (e > 0)
        {
            if (e & 1)
            {
                result *= base;
            }
            base *= base;
            e >>= 1;
        }
        return result;
    };
    if (d == 0)
    {
        return s * RoundHalfEven(a);
    }
    if (d < 0)
    {
        const double p = powerOfTen(-d);
        return s * RoundHalfEven(a / p) * p;
    }
    const double p = powerOfTen(d);
    if (a == std::floor(a) || a >= 9.2233720368547758e18)
    {
        return x;
    }
    // Only the fraction is scaled, so the product cannot overflow and the integer part keeps its
    // digits. For 2.625 and 2 digits, 0.625 * 100 = 62.5 rounds to 62, giving 2.62.
    const double i = std::floor(a);
    return s * (i + RoundHalfEven((a - i) * p) / p);
}

double CSpecialFunctions::PowInt(double x, int32_t n) const
{
    if (IsNaN(x) || x >= m_dMachinePosInf || x <= m_dMachineNegInf)
    {
        return x;
    }
    if (n == 0)
    {
        return 1.0;
    }
    // Widened to 64 bits because negating the smallest int32_t would overflow.
    int64_t e = n;
    if (e < 0)
    {
        x = 1.0 / x;
        e = -e;
    }
    double result = 1.0;
    // Squares x once per bit of e and multiplies in the set bits: e = 5 (binary 101) takes x and
    // x^4.
    while (e != 0)
    {
        if (e & 1)
        {
            result *= x;
        }
        e >>= 1;
        x *= x;
    }
    return result;
}

double CSpecialFunctions::Atanh(double x) const
{
    if (IsNaN(x) || x >= m_dMachinePosInf || x <= m_dMachineNegInf || x == 0.0)
    {
        return x;
    }
    const double a = std::fabs(x);
    if (a >= 1.0)
    {
        if (x == 1.0)
        {
            return m_dMachinePosInf;
        }
        if (x == -1.0)
        {
            return m_dMachineNegInf;
        }
        return m_dMachineNaN;
    }
    // The first omitted term, x^3 / 3, is below 3.4e-22 here.
    if (a < 1e-7)
    {
        return x;
    }
    if (a >= 0.5)
    {
        return 0.5 * std::log((1.0 + x) / (1.0 - x));
    }
    static const double P[] = {-0.8540743319296693, 12.042686138407237, -46.12528841987327, 65.45667286765443,
                               -30.909253937986694};
    static const double Q[] = {-19.563884937691167, 108.93809214714027, -249.8394013258936, 252.00667569134455,
                               -92.72776181396011};
    const double z = x * x;
    // The rational function in x^2 stands for the series after x; at z = 0 its ratio is 1/3, the
    // series' next coefficient. It avoids the logarithm of a quotient near 1, which loses digits
    // for small x.
    return x + x * z * PolyEval(z, P, 4) / PolyEval1(z, Q, 5);
}

} // namespace KORU::QOR
