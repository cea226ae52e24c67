// The context object of the toolbox's special functions: constants, the
// finite sentinels that stand for not-a-number and the infinities, the
// probability-scale helpers, Chebyshev series and elementary functions,
// the Gamma and Beta family, the normal, t, Beta, Gamma, chi-square and F
// distributions and the exact distributions of rank statistics.
//
// Sentinels: +Inf is DBL_MAX, -Inf is -DBL_MAX, NaN is the finite double
// with bit pattern 0xFFEFFFFFFFFFFFF6. A result equal to DBL_MAX means
// +infinity. The code relies on IEEE comparisons (no -ffast-math).
//
// Status: methods write a code only on trouble, into the caller's word
// (which the caller sets to 1): 4101 argument outside the domain, 4102 pole
// or overflow, 4104 precision lost or no convergence (a warning, the value
// is kept), 4105 underflow (0 returned). BinomialDeviance (and so
// TDensity), WilcoxonCdf, KendallCdf and NormalCdfBoth set it to 1 first.
// Every distribution function refuses a NaN argument (sentinel or IEEE)
// with 4101 and the NaN sentinel.
//
// One object per thread: the Wilcoxon count table grows during evaluation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace KORU::QOR
{

class CSpecialFunctions
{
public:
    CSpecialFunctions();
    CSpecialFunctions(const CSpecialFunctions& other);
    CSpecialFunctions& operator=(const CSpecialFunctions& other);
    ~CSpecialFunctions();

    void InitMachineValues();

    // Sentinels and tests.
    static double NaNSentinel();
    static double PosInf();
    static double NegInf();
    // An IEEE NaN compares unordered: !(x < s) && !(x > s) holds for it,
    // and for the sentinel itself.
    bool IsNaN(double x) const { return !(x < m_dMachineNaNCompare) && !(x > m_dMachineNaNCompare); }
    bool IsNaNValue(double x) const { return IsNaN(x); }
    bool IsFinite(double x) const { return !IsNaN(x) && x < m_dMachinePosInf && x > m_dMachineNegInf; }

    static double Max2(double x, double y) { return x >= y ? x : y; }
    static double Min2(double x, double y) { return x >= y ? y : x; }
    static double Trunc(double x);

    // Probability scale (natural or log, lower or upper tail).
    double ProbZero(int logP) const;
    double ProbOne(int logP) const;
    double TailZero(int lowerTail, int logP) const;
    double TailOne(int lowerTail, int logP) const;
    static double LowerValue(int lowerTail, double p) { return lowerTail ? p : 1.0 - p; }
    static double ComplementValue(int lowerTail, double p) { return lowerTail ? 1.0 - p : p; }
    static double ProbValue(int logP, double x);
    static double ProbExp(int flag, double x);
    static double ProbLog(int logP, double p);
    static double ExpOverSqrt(int logP, double f, double x);
    static double TailValue(int lowerTail, int logP, double p);
    static bool IsInvalidProb(int logP, double p);
    double LowerTailProb(int lowerTail, int logP, double p);
    double UpperTailProb(int lowerTail, int logP, double p);
    double TailLog(uint32_t* status, int lowerTail, int logP, double p);
    double TailComplementLog(uint32_t* status, int lowerTail, int logP, double p);
    static void SwapTails(int lowerTail, double x, double& cum, double& ccum);

    // Chebyshev series, polynomials, elementary functions.
    static int ChebyshevInit(const double* coef, int n, double eta);
    double ChebyshevEval(uint32_t* status, double x, const double* coef, int n) const;
    static double PolyEval(double x, const double* coef, int degree);
    static double PolyEval1(double x, const double* coef, int degree);
    double Log1p(uint32_t* status, double x) const;
    double Expm1(uint32_t* status, double x) const;
    static double RoundHalfEven(double x);
    static double RoundDigits(double x, double digits);
    double PowInt(double x, int32_t n) const;
    double Atanh(double x) const;

    // Gamma and Beta family.
    double Gamma(uint32_t* status, double x) const;
    double LogGamma(uint32_t* status, double x) const;
    double LogGammaCorrection(uint32_t* status, double x) const;
    double StirlingError(uint32_t* status, double n) const;
    double BinomialDeviance(uint32_t* status, double x, double np) const;
    // Remembers its last few arguments: a distribution function evaluated
    // again and again with the same shape parameters (a quantile's Newton
    // steps, a grid of points) forms their log-beta once.
    double LogBeta(uint32_t* status, double a, double b) const;
    double LogChoose(uint32_t* status, double n, double k) const;
    double Choose(uint32_t* status, double n, double k) const;

    // Normal and Student t.
    double NormalDensity(uint32_t* status, double x, double mu, double sigma, int giveLog);
    double NormalCdf(uint32_t* status, double x, double mu, double sigma, int lowerTail, int logP);
    void NormalCdfBoth(uint32_t* status, double x, double& cum, double& ccum, int iTail, int logP);
    void NormalTailTerms(uint32_t* status, double X, int logP, double x, double temp, bool lower, bool upper,
                         double& xsq, double& del, double& cum, double& ccum);
    double NormalQuantile(uint32_t* status, double p, double mu, double sigma, int lowerTail, int logP);
    double TDensity(uint32_t* status, double x, double n, int giveLog);
    double TCdf(uint32_t* status, double x, double n, int lowerTail, int logP);
    double TQuantile(uint32_t* status, double p, double n, int lowerTail, int logP);

    // Beta, Gamma, chi-square and F.
    double BetaCdfRaw(uint32_t* status, double x, double a, double b, int lowerTail);
    double BetaCdf(uint32_t* status, double x, double a, double b, int lowerTail, int logP);
    double BetaQuantile(uint32_t* status, double p, double a, double b, int lowerTail, int logP);
    double GammaCdf(uint32_t* status, double x, double shape, double scale, int lowerTail, int logP);
    double GammaQuantile(uint32_t* status, double p, double shape, double scale, int lowerTail, int logP);
    double ChiSquareCdf(uint32_t* status, double x, double df, int lowerTail, int logP);
    double ChiSquareQuantile(uint32_t* status, double p, double df, int lowerTail, int logP);
    double FCdf(uint32_t* status, double x, double df1, double df2, int lowerTail, int logP);
    double FQuantile(uint32_t* status, double p, double df1, double df2, int lowerTail, int logP);

    // Exact distributions of rank statistics.
    double WilcoxonCount(int32_t k, int32_t m, int32_t n);
    double WilcoxonCdf(uint32_t* status, double q, double m, double n, int lowerTail, int logP);
    double WilcoxonQuantile(uint32_t* status, double p, double m, double n, int lowerTail, int logP);
    using KendallTable = std::vector<std::vector<double>>;
    static double KendallCount(int32_t k, int32_t n, KendallTable& table);
    void KendallCdf(uint32_t* status, std::vector<double>& values, uint32_t n);
    static void PairwiseDifferences(const std::vector<double>& x, const std::vector<double>& y,
                                    std::vector<double>& out);

    // Constants of the context.
    const double m_dSqrt2 = 1.4142135623730951;
    const double m_dHalfPi = 1.5707963267948966;
    const double m_dOneOverPi = 0.3183098861837907;
    const double m_dLn2 = 0.6931471805599453;
    const double m_dPi = 3.141592653589793;
    const double m_dSqrt32 = 5.656854249492381;
    const double m_dOneOverSqrt2Pi = 0.3989422804014327;
    const double m_dLnSqrt2Pi = 0.9189385332046728;
    const double m_dLnSqrtHalfPi = 0.22579135264472744;
    const double m_dTwoPi = 6.283185307179586;

private:
    // A distribution function's argument check: 4101 for a NaN.
    bool AnyNaN(uint32_t* status, std::initializer_list<double> values) const
    {
        for (double v : values)
        {
            if (IsNaN(v))
            {
                *status = 4101;
                return true;
            }
        }
        return false;
    }
    double RefuseDomain(uint32_t* status) const;
    double LogBetaUncached(uint32_t* status, double a, double b) const;
    // log of the t density at x from the part that depends on n alone.
    double TLogDensity(double x, double n, double nPart) const;
    // P(0 < T < t) for 0 <= t with t^2 <= min(1, n / 9), and the density at
    // t, both from the density f0 at 0.
    static double TCentre(double t, double n, double f0, double& density);
    // The part of the t density's logarithm that depends on n alone.
    double TDensityPart(uint32_t* status, double n) const;
    // The t density at 0, and the same kept for the next call of the same n.
    double TCentreDensityOf(double n) const;
    double TCentreDensity(double n);
    // log(1 - exp(p)) for p <= 0 without cancellation.
    double Log1MinusExp(uint32_t* status, double p) const;

    double m_dMachineNaN = 0.0;
    double m_dMachinePosInf = 0.0;
    double m_dMachineNegInf = 0.0;
    double m_dMachineNaNCompare = 0.0;
    const double m_dUnderflowResult = 0.0;
    const int32_t m_nGammaTerms = 22;
    const int32_t m_nCorrectionTerms = 5;
    const double m_dCorrectionBig = 94906265.62425156;
    const double m_dCorrectionMax = 3.745194030963158e+306;
    const double m_dHalfPrecision = 1.4901161193847656e-08;
    // The last log-beta values formed without trouble, filled round-robin.
    struct CLogBetaEntry
    {
        // NaN keys match no argument.
        double a = std::numeric_limits<double>::quiet_NaN();
        double b = std::numeric_limits<double>::quiet_NaN();
        double value = 0.0;
    };
    mutable CLogBetaEntry m_aLogBeta[4];
    // What the t quantile forms from its degrees of freedom n alone, kept
    // for the next quantile of the same n: the coefficients of its starting
    // guess and the n-only part of the log t density.
    struct CTQuantileOfN
    {
        // NaN matches no n.
        double n = std::numeric_limits<double>::quiet_NaN();
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double d = 0.0;
        double twoOverN = 0.0;
        double densityPart = 0.0;
    };
    CTQuantileOfN m_tQuantileOfN;
    // The t density at 0 for the t cdf near its centre.
    struct CTCentreDensityOfN
    {
        // NaN matches no n.
        double n = std::numeric_limits<double>::quiet_NaN();
        double value = 0.0;
    };
    CTCentreDensityOfN m_tCentreDensity;
    mutable uint32_t m_nLogBetaNext = 0;
    // table[min(m, n)][max(m, n)][k]: Wilcoxon counts, -1 not yet computed.
    std::vector<std::vector<std::vector<double>>> m_vWilcoxon;
};

} // namespace KORU::QOR
