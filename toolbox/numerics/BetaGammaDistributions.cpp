// Beta, Gamma, chi-square and F distributions.
#include "toolbox/numerics/SpecialFunctions.h"

#include <array>
#include <cfloat>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// 1 / i for the first terms of the incomplete beta's power series,
// correctly rounded at compile time.
constexpr int kReciprocals = 512;
// Slot 0 stays 0.0 and is never read, because the series starts at i = 1. The one extra slot is
// what makes index 512 valid.
constexpr std::array<double, kReciprocals + 1> kReciprocal = [] {
    std::array<double, kReciprocals + 1> table{};
    for (size_t i = 1; i < table.size(); ++i)
    {
        table[i] = 1.0 / static_cast<double>(i);
    }
    return table;
}();

} // namespace

// Sums I_y(p, q) as a series in the fractional part of q plus a finite sum over its whole steps.
// Arguments are not checked here: x must lie strictly between 0 and 1 and both shapes must be
// positive, which BetaCdf and BetaQuantile ensure.
double CSpecialFunctions::BetaCdfRaw(uint32_t* status, double x, double pin, double qin, int lowerTail)
{
    constexpr double eps = DBL_EPSILON / 2.0;
    constexpr double sml = DBL_MIN;
    const double lneps = std::log(eps);
    const double lnsml = std::log(sml);
    double y = x;
    double p = pin;
    double q = qin;
    int swap = 0;
    // Above the mean the mirrored problem converges faster, by I_x(p, q) = 1 - I_(1-x)(q, p). With
    // pin = 2, qin = 3 and x = 0.7 the mean is 0.4, so y = 0.3, p = 3, q = 2.
    if (pin / (pin + qin) < x)
    {
        y = 1.0 - x;
        p = qin;
        q = pin;
        swap = 1;
    }
    // True when the sum formed below is the complement of the tail asked for: mirrored with the
    // lower tail, or not mirrored with the upper one.
    const bool swapIsLower = (swap != 0) == (lowerTail != 0);
    // For a tiny y the second series term is lost in rounding, so the leading term y^p / (p B(p,
    // q)) is the whole answer.
    if ((p + q) * y / (p + 1.0) < eps)
    {
        const double xb = p * std::log(Max2(y, sml)) - std::log(p) - LogBeta(status, p, q);
        if (xb > lnsml && y != 0.0)
        {
            return swapIsLower ? -Expm1(status, xb) : std::exp(xb);
        }
        return swapIsLower ? 1.0 : 0.0;
    }
    // ps lies in (0, 1]: q = 3.25 gives 0.25 and q = 3 gives 1. A ps of 0 would make the beta
    // function in the next step infinite.
    double ps = q - std::floor(q);
    if (ps == 0.0)
    {
        ps = 1.0;
    }
    double xb = p * std::log(y) - LogBeta(status, ps, p) - std::log(p);
    double ans = 0.0;
    if (xb >= lnsml)
    {
        ans = std::exp(xb);
        double term = ans * p;
        // With ps = 1 the factor (i - ps) is 0 at i = 1, so every later term vanishes and the
        // leading one is complete.
        if (ps != 1.0)
        {
            // Enough terms for y^n to fall to about 2^-53, and at least 4. For y = 0.5 that is
            // about 53.
            const int n = static_cast<int>(Max2(lneps / std::log(y), 4.0));
            // The ratio of successive terms is formed apart from the term
            // itself, so that the chain from one term to the next is one
            // multiplication and the divisions of all terms overlap; the
            // first terms take 1 / i from the table.
            const int tabled = n < kReciprocals ? n : kReciprocals;
            int i = 1;
            for (; i <= tabled; ++i)
            {
                const double di = i;
                term *= (di - ps) * kReciprocal[static_cast<size_t>(i)] * y;
                ans += term / (p + di);
            }
            for (; i <= n; ++i)
            {
                const double di = i;
                term *= (di - ps) / di * y;
                ans += term / (p + di);
            }
        }
    }
    // Each step of this finite sum lowers the second shape by 1, linking I_y(p, q) to the I_y(p,
    // ps) already in ans.
    if (q > 1.0)
    {
        xb = p * std::log(y) + q * Log1p(status, -y) - LogBeta(status, p, q) - std::log(q);
        // ib counts how many factors of DBL_MIN were taken out of the first term so that exp does
        // not underflow. With xb = -1500 and lnsml near -708.4, ib is 2 and term starts at about
        // e^-83.2.
        int ib = static_cast<int>(Max2(xb / lnsml, 0.0));
        double term = std::exp(xb - ib * lnsml);
        const double c = 1.0 / (1.0 - y);
        // Ratio of the first two terms. When it is at most 1, the later ratios are no larger, so
        // the terms never grow again and the loop may stop early.
        const double p1 = q * c / (p + q - 1.0);
        double finsum = 0.0;
        // q terms at most; beyond 2^31 the loop could not end in any case.
        int n = q < 2147483647.0 ? static_cast<int>(q) : 2147483647;
        // A whole q needs one step fewer, because ps is then 1 and not 0: q = 3 takes 2 steps, q =
        // 3.25 takes 3.
        if (q == static_cast<double>(n))
        {
            --n;
        }
        for (int i = 1; i <= n; ++i)
        {
            // 9007199254740992 is 2^53: the loop ends once a term is negligible against the sum,
            // but only where the terms cannot rise again.
            if (p1 <= 1.0 && term * 9007199254740992.0 <= finsum)
            {
                break;
            }
            term = (q - i + 1) * c * term / (p + q - i);
            // A scaled term above 1 gives one factor of DBL_MIN back. Until ib reaches 0 the true
            // term is too small to count and is not added.
            if (term > 1.0)
            {
                --ib;
                term *= sml;
            }
            if (ib == 0)
            {
                finsum += term;
            }
        }
        ans += finsum;
    }
    if (swapIsLower)
    {
        ans = 1.0 - ans;
    }
    // Rounding in the sums or in 1 - ans can step slightly outside [0, 1].
    return Max2(Min2(ans, 1.0), 0.0);
}

// Settles the points at or beyond the ends of the support exactly, so that BetaCdfRaw only sees x
// inside (0, 1), where its logarithms are finite.
double CSpecialFunctions::BetaCdf(uint32_t* status, double x, double a, double b, int lowerTail, int logP)
{
    if (AnyNaN(status, {x, a, b}) || !(a > 0.0) || !(b > 0.0))
    {
        return RefuseDomain(status);
    }
    if (x <= 0.0)
    {
        return TailZero(lowerTail, logP);
    }
    if (x >= 1.0)
    {
        return TailOne(lowerTail, logP);
    }
    const double v = BetaCdfRaw(status, x, a, b, lowerTail);
    return logP ? std::log(v) : v;
}

// Solves for the smaller tail: a closed approximation gives the start, then Newton steps on
// BetaCdfRaw refine it, each cut until it stays in [0, 1] and below the current bound prev.
double CSpecialFunctions::BetaQuantile(uint32_t* status, double p, double a, double b, int lowerTail, int logP)
{
    if (AnyNaN(status, {p, a, b}))
    {
        return m_dMachineNaN;
    }
    if (IsInvalidProb(logP, p))
    {
        *status = 4101;
        return 0.0;
    }
    // a = 0 or b = 0 is refused here as BetaCdf refuses it.
    if (!(a > 0.0) || !(b > 0.0))
    {
        return RefuseDomain(status);
    }
    const double p_ = LowerTailProb(lowerTail, logP, p);
    if (p_ == 0.0 || p_ == 1.0)
    {
        return p_;
    }
    const double logbeta = LogBeta(status, a, b);
    double alpha = p_;
    double pp = a;
    double qq = b;
    int swap = 0;
    // Mirroring keeps alpha at or below 0.5. For p_ = 0.9 the search finds the 0.1 quantile with
    // the shapes exchanged, and the return line maps it back by 1 - x.
    if (p_ > 0.5)
    {
        // The upper tail taken from p itself, exact on either scale.
        alpha = UpperTailProb(lowerTail, logP, p);
        pp = b;
        qq = a;
        swap = 1;
    }
    // Rational approximation of the normal upper-tail quantile: alpha = 0.05 gives r = 2.448 and y
    // = 1.644.
    double r = std::sqrt(-std::log(alpha * alpha));
    double y = r - (2.30753 + 0.27061 * r) / (1.0 + (0.99229 + 0.04481 * r) * r);
    double x = 0.0;
    if (pp > 1.0 && qq > 1.0)
    {
        r = (y * y - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * pp - 1.0);
        const double t = 1.0 / (2.0 * qq - 1.0);
        const double h = 2.0 / (s + t);
        const double w = y * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
        x = pp / (pp + qq * std::exp(2.0 * w));
    }
    else
    {
        // With a shape at or below 1 the start comes from a chi-square approximation. Where that
        // fails, the leading power of the distribution near one end is inverted instead.
        r = 2.0 * qq;
        double t = 1.0 / (9.0 * qq);
        t = r * std::pow(1.0 - t + y * std::sqrt(t), 3.0);
        if (t <= 0.0)
        {
            x = 1.0 - std::exp((Log1p(status, -alpha) + std::log(qq) + logbeta) / qq);
        }
        else
        {
            t = (4.0 * pp + r - 2.0) / t;
            x = t <= 1.0 ? std::exp((std::log(alpha * pp) + logbeta) / pp) : 1.0 - 2.0 / (t + 1.0);
        }
    }
    // A start at the very edge would make log(x) or log(1 - x) useless in the first step, so the
    // middle is taken.
    if (x < 3e-308 || x > 0.9999999999999998)
    {
        x = 0.5;
    }
    // The tolerance tightens for small alpha and small pp. With pp = 2 and alpha = 0.5 it is
    // 10^-15.625; with alpha = 0.01 the power underflows and the floor 1e-300 holds.
    const double acu = Max2(1e-300, std::pow(10.0, -13.0 - 2.5 / (pp * pp) - 0.5 / (alpha * alpha)));
    r = 1.0 - pp;
    const double t = 1.0 - qq;
    double yprev = 0.0;
    double adj = 1.0;
    double prev = 0.0;
    double tx = x;
    bool converged = false;
    for (int outer = 0; outer < 1000 && !converged; ++outer)
    {
        y = BetaCdfRaw(status, x, pp, qq, 1);
        if (!IsFinite(y))
        {
            return RefuseDomain(status);
        }
        // Newton step: the residual divided by the beta density, whose reciprocal is B(pp, qq)
        // x^(1 - pp) (1 - x)^(1 - qq). r and t hold those exponents.
        y = (y - alpha) * std::exp(logbeta + r * std::log(x) + t * Log1p(status, -x));
        // When the step changes sign the root has been passed, so later steps must be shorter than
        // the last one. yprev = 0 makes the first pass enter here and sets the bound to 1.
        if (y * yprev <= 0.0)
        {
            prev = Max2(std::fabs(adj), 3e-308);
        }
        double g = 1.0;
        // Cuts the step to a third until it is acceptable. From x = 0.2 with y = 0.5 the full step
        // lands at -0.3 and is refused; a third of it lands at 0.033.
        for (int inner = 0; inner < 1000; ++inner)
        {
            adj = g * y;
            if (std::fabs(adj) < prev)
            {
                tx = x - adj;
                if (tx >= 0.0 && tx <= 1.0)
                {
                    if (prev <= acu || std::fabs(y) <= acu)
                    {
                        converged = true;
                        break;
                    }
                    // Exactly 0 or 1 cannot be the next iterate, since the step formula takes
                    // log(x) and log(1 - x).
                    if (tx != 0.0 && tx != 1.0)
                    {
                        break;
                    }
                }
            }
            g /= 3.0;
        }
        if (converged)
        {
            break;
        }
        // The step no longer changes x in double precision, so further rounds would repeat this
        // one.
        if (tx == x)
        {
            converged = true;
            break;
        }
        x = tx;
        yprev = y;
    }
    if (!converged)
    {
        *status = 4104;
    }
    return swap ? 1.0 - x : x;
}

// Builds the logarithm of one tail in arg, from a power series or a continued fraction, and turns
// it into the requested tail at the end. Large shapes go to the normal distribution instead.
double CSpecialFunctions::GammaCdf(uint32_t* status, double x, double alpha, double scale, int lowerTail, int logP)
{
    // A NaN would pass the comparisons below and the continued fraction
    // would then never meet its stopping test.
    if (AnyNaN(status, {x, alpha, scale}) || !(alpha > 0.0) || !(scale > 0.0))
    {
        return RefuseDomain(status);
    }
    x /= scale;
    if (x <= 0.0)
    {
        return TailZero(lowerTail, logP);
    }
    if (alpha > 1000.0)
    {
        // Wilson-Hilferty: the cube root of x / alpha is nearly normal. For x = alpha = 3600, z is
        // 180 / 32400, about 0.0056.
        const double z = 3.0 * std::sqrt(alpha) * (std::cbrt(x / alpha) + 1.0 / (9.0 * alpha) - 1.0);
        return NormalCdf(status, z, 0.0, 1.0, lowerTail, logP);
    }
    if (x > 1e8 * alpha)
    {
        return TailOne(lowerTail, logP);
    }
    int pearson = 0;
    double arg = 0.0;
    // The series gives the lower tail. Here x is below alpha + 1, so each factor x / a is below 1,
    // the terms shrink steadily and the loop ends.
    if (x <= 1.0 || x < alpha)
    {
        pearson = 1;
        arg = alpha * std::log(x) - x - LogGamma(status, alpha + 1.0);
        double c = 1.0;
        double sum = 1.0;
        double a = alpha;
        do
        {
            a += 1.0;
            c = c * x / a;
            sum += c;
        } while (c > DBL_EPSILON);
        arg += std::log(sum);
    }
    else
    {
        // The continued fraction gives the upper tail. pn1 to pn4 hold the last two numerators and
        // denominators, and sum is their newest quotient.
        arg = alpha * std::log(x) - x - LogGamma(status, alpha);
        double a = 1.0 - alpha;
        double b = a + x + 1.0;
        double pn1 = 1.0;
        double pn2 = x;
        double pn3 = x + 1.0;
        double pn4 = x * b;
        double sum = pn3 / pn4;
        for (int n = 1;; ++n)
        {
            a += 1.0;
            b += 2.0;
            const double an = a * n;
            const double pn5 = b * pn3 - an * pn1;
            const double pn6 = b * pn4 - an * pn2;
            // A zero denominator gives no quotient, so the previous sum is kept and the recurrence
            // moves on.
            if (std::fabs(pn6) > 0.0)
            {
                const double osum = sum;
                sum = pn5 / pn6;
                if (std::fabs(osum - sum) <= DBL_EPSILON * Min2(1.0, sum))
                {
                    break;
                }
            }
            pn1 = pn3;
            pn2 = pn4;
            pn3 = pn5;
            pn4 = pn6;
            // Scaling all four values by the same factor leaves their quotients unchanged and
            // keeps the recurrence from overflowing.
            if (std::fabs(pn5) >= 1e37)
            {
                pn1 *= 1e-37;
                pn2 *= 1e-37;
                pn3 *= 1e-37;
                pn4 *= 1e-37;
            }
        }
        arg += std::log(sum);
    }
    // True when arg already is the log of the requested tail: series with lower tail, or continued
    // fraction with upper tail.
    const bool lower = (lowerTail != 0) == (pearson != 0);
    if (logP && lower)
    {
        return arg;
    }
    if (lower)
    {
        return std::exp(arg);
    }
    // 1 - e^arg without cancellation when e^arg is near 1.
    const double v = -Expm1(status, arg);
    return logP ? Log1MinusExp(status, arg) : v;
}

// Searches for ch = 2x / scale, the quantile of a chi-square with v = 2 alpha degrees of freedom.
// One of three starting formulas is chosen by v and p, then Taylor steps against GammaCdf refine
// it, and each exit rescales by scale / 2.
double CSpecialFunctions::GammaQuantile(uint32_t* status, double p, double alpha, double scale, int lowerTail,
                                        int logP)
{
    if (AnyNaN(status, {p, alpha, scale}))
    {
        return m_dMachineNaN;
    }
    if (IsInvalidProb(logP, p))
    {
        *status = 4101;
        return 0.0;
    }
    if (!(alpha > 0.0))
    {
        return RefuseDomain(status);
    }
    const double p_ = LowerTailProb(lowerTail, logP, p);
    const double pUpper = UpperTailProb(lowerTail, logP, p);
    if (p_ < 1e-100)
    {
        return 0.0;
    }
    // A lower-tail probability this close to 1 on the natural scale carries
    // no usable upper tail. Given as the upper tail or on the log scale, the
    // upper tail is exact and the search below finds the finite quantile.
    if (p_ > 0.999999999999 && lowerTail && !logP)
    {
        return m_dMachinePosInf;
    }
    if (!(pUpper > 0.0))
    {
        return m_dMachinePosInf;
    }
    const double v = 2.0 * alpha;
    const double c = alpha - 1.0;
    const double g = LogGamma(status, alpha);
    double ch = 0.0;
    // Inverts the leading term of the lower-tail series. For alpha = 1 and p_ = 0.01 it gives
    // 0.02, against an exact 0.0201. Below 5e-7 the result is returned without refinement.
    if (v < -1.24 * TailLog(status, lowerTail, logP, p))
    {
        ch = std::pow(p_ * alpha * std::exp(g + alpha * m_dLn2), 1.0 / alpha);
        if (ch < 5e-7)
        {
            return scale * ch / 2.0;
        }
    }
    else if (v > 0.32)
    {
        const double z = NormalQuantile(status, p, 0.0, 1.0, lowerTail, logP);
        const double s = 0.222222 / v;
        ch = v * std::pow(z * std::sqrt(s) + 1.0 - s, 3.0);
        // Far in the upper tail the cube formula is replaced by one built on the log of that tail.
        // At alpha = 1, c and g are 0 and just -2 times that log remains.
        if (ch > 2.2 * v + 6.0)
        {
            ch = -2.0 * (TailComplementLog(status, lowerTail, logP, p) - c * std::log(ch / 2.0) + g);
        }
    }
    else
    {
        ch = 0.4;
        const double a = TailComplementLog(status, lowerTail, logP, p) + g + c * m_dLn2;
        double q = 0.0;
        // This start only needs to settle to 1 percent, since the main loop refines it.
        do
        {
            q = ch;
            const double p1 = 1.0 / (1.0 + ch * (4.67 + ch));
            const double p2 = ch * (6.73 + ch * (6.66 + ch));
            const double t = -0.5 + (4.67 + 2.0 * ch) * p1 - (6.73 + ch * (13.32 + 3.0 * ch)) / p2;
            ch -= (1.0 - std::exp(a + ch / 2.0) * p2 * p1) / t;
        } while (std::fabs(q - ch) > 0.01 * std::fabs(ch));
    }
    // The step's residual p_ - P(ch/2) is taken from the upper tail when
    // that is the small one, where 1 - P would cancel.
    const bool useUpper = pUpper < 0.5;
    bool converged = false;
    for (int step = 0; step < 1000; ++step)
    {
        const double q = ch;
        const double p1 = ch / 2.0;
        // GammaCdf reports into a local status, so the caller's is untouched; a failure shows up
        // as a p2 that is not finite.
        uint32_t inner = 1;
        const double p2 = useUpper ? GammaCdf(&inner, p1, alpha, 1.0, 0, 0) - pUpper
                                   : p_ - GammaCdf(&inner, p1, alpha, 1.0, 1, 0);
        if (!IsFinite(p2))
        {
            return m_dMachineNaN;
        }
        // t is the plain Newton step, the residual divided by the chi-square density at ch. s1 to
        // s6 add the higher Taylor terms, which correct for the curvature of the distribution.
        const double t = p2 * std::exp(alpha * m_dLn2 + g + p1 - c * std::log(ch));
        const double b = t / ch;
        const double a = t / 2.0 - b * c;
        const double s1 = (210.0 + a * (140.0 + a * (105.0 + a * (84.0 + a * (70.0 + 60.0 * a))))) / 420.0;
        const double s2 = (420.0 + a * (735.0 + a * (966.0 + a * (1141.0 + 1278.0 * a)))) / 2520.0;
        const double s3 = (210.0 + a * (462.0 + a * (707.0 + 932.0 * a))) / 2520.0;
        const double s4 = (252.0 + a * (672.0 + 1182.0 * a) + c * (294.0 + a * (889.0 + 1740.0 * a))) / 5040.0;
        const double s5 = (84.0 + 2264.0 * a + c * (1175.0 + 606.0 * a)) / 2520.0;
        const double s6 = (120.0 + c * (346.0 + 127.0 * c)) / 5040.0;
        ch += t * (1.0 + t * s1 / 2.0 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
        if (std::fabs(q - ch) < 5e-7 * ch)
        {
            converged = true;
            break;
        }
    }
    if (!converged)
    {
        *status = 4104;
    }
    return scale * ch / 2.0;
}

// A chi-square with df degrees of freedom is a gamma with shape df / 2 and scale 2.
double CSpecialFunctions::ChiSquareCdf(uint32_t* status, double x, double df, int lowerTail, int logP)
{
    return GammaCdf(status, x, df / 2.0, 2.0, lowerTail, logP);
}

double CSpecialFunctions::ChiSquareQuantile(uint32_t* status, double p, double df, int lowerTail, int logP)
{
    return GammaQuantile(status, p, df / 2.0, 2.0, lowerTail, logP);
}

double CSpecialFunctions::FCdf(uint32_t* status, double x, double df1, double df2, int lowerTail, int logP)
{
    if (AnyNaN(status, {x, df1, df2}) || !(df1 > 0.0) || !(df2 > 0.0))
    {
        return RefuseDomain(status);
    }
    if (x <= 0.0)
    {
        return TailZero(lowerTail, logP);
    }
    // With so many denominator degrees of freedom, df1 * F is close to a chi-square with df1
    // degrees. In the mirrored case df2 / F is the chi-square, and as it falls when F grows, the
    // tail flips.
    if (df2 > 400000.0)
    {
        return GammaCdf(status, x * df1, df1 / 2.0, 2.0, lowerTail, logP);
    }
    if (df1 > 400000.0)
    {
        return GammaCdf(status, df2 / x, df2 / 2.0, 2.0, !lowerTail, logP);
    }
    // df2 / (df2 + df1 F) follows Beta(df2/2, df1/2) and decreases in F, hence the negated tail.
    const double v = BetaCdf(status, df2 / (df2 + df1 * x), df2 / 2.0, df1 / 2.0, !lowerTail, logP);
    return std::isnan(v) ? m_dMachineNaN : v;
}

double CSpecialFunctions::FQuantile(uint32_t* status, double p, double df1, double df2, int lowerTail, int logP)
{
    if (AnyNaN(status, {p, df1, df2}) || !(df1 > 0.0) || !(df2 > 0.0))
    {
        return RefuseDomain(status);
    }
    if (IsInvalidProb(logP, p))
    {
        *status = 4101;
        return 0.0;
    }
    // Probability 0 of the lower tail, on either scale, belongs to the left end of the support.
    if (p == TailZero(lowerTail, logP))
    {
        return 0.0;
    }
    if (df2 > 400000.0)
    {
        return GammaQuantile(status, p, df1 / 2.0, 2.0, lowerTail, logP) / df1;
    }
    if (df1 > 400000.0)
    {
        return df2 / GammaQuantile(status, p, df2 / 2.0, 2.0, !lowerTail, logP);
    }
    double v = 0.0;
    if (LowerTailProb(lowerTail, logP, p) < 0.5)
    {
        // Small quantiles: w = df1 F / (df2 + df1 F) follows Beta(df1/2,
        // df2/2) and stays resolved where 1 - w, the Beta quantile used for
        // large F, would round to 1 and give F = 0.
        const double w = BetaQuantile(status, p, df1 / 2.0, df2 / 2.0, lowerTail, logP);
        // Solves w = df1 F / (df2 + df1 F) for F. With w = 0.2, df1 = 4 and df2 = 8, F is 0.25 * 2
        // = 0.5.
        v = w / (1.0 - w) * (df2 / df1);
    }
    else
    {
        const double w = BetaQuantile(status, p, df2 / 2.0, df1 / 2.0, !lowerTail, logP);
        // Here w is df2 / (df2 + df1 F), so the same F = 0.5 comes from w = 0.8.
        v = (1.0 / w - 1.0) * (df2 / df1);
    }
    return std::isnan(v) ? m_dMachineNaN : v;
}

} // namespace KORU::QOR
