#include "toolbox/core/CentralService.h"

#include "toolbox/core/PolynomialFitSource.h"
#include "toolbox/core/QORException.h"
#include "toolbox/core/Selection.h"
#include "toolbox/core/SplineNumerics.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

class CCentralServiceImp
{
public:
    uint32_t FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1) const
    {
        if (x.size() != y.size())
        {
            return CODES::kLengthsDiffer;
        }
        const double n = static_cast<double>(x.size());
        double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            sx += x[i];
            sxx += x[i] * x[i];
            sy += y[i];
            sxy += x[i] * y[i];
        }
        const double d = n * sxx - sx * sx;
        if (d == 0.0)
        {
            a0 = 0.0;
            a1 = 0.0;
            return CODES::kSingularSystem;
        }
        a0 = (sxx * sy - sxy * sx) / d;
        a1 = (n * sxy - sy * sx) / d;
        return CODES::kSuccess;
    }

    uint32_t FitQuadratic(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1,
                          double& a2) const
    {
        a0 = a1 = a2 = 0.0;
        if (x.size() != y.size())
        {
            return CODES::kLengthsDiffer;
        }
        if (x.size() < 3)
        {
            return CODES::kTooFewValues;
        }
        // The normal equations are set up in u = (x - xm) / xs, with xm the
        // mean and xs the largest distance from it, and in y less its mean:
        // over raw x the sums up to x^4 of a narrow window far from 0 agree
        // in nearly all their digits and the elimination loses them all,
        // whereas in u the system is well conditioned wherever the points
        // spread over their window.
        const size_t n = x.size();
        double xm = 0.0, ym = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            xm += x[i];
            ym += y[i];
        }
        xm /= static_cast<double>(n);
        ym /= static_cast<double>(n);
        double xs = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            xs = std::max(xs, std::fabs(x[i] - xm));
        }
        // All x at one value, or an x that is not finite: no parabola.
        if (!(xs > 0.0) || !std::isfinite(xs) || !std::isfinite(xm))
        {
            return CODES::kSingularSystem;
        }
        // Normal equations | s0 s1 s2 | |b0|   | t0 |
        //                  | s1 s2 s3 | |b1| = | t1 |
        //                  | s2 s3 s4 | |b2|   | t2 |
        // for y - ym = b0 + b1 u + b2 u^2.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double u = (x[i] - xm) / xs;
            const double u2 = u * u;
            s0 += 1.0;
            s1 += u;
            s2 += u2;
            s3 += u2 * u;
            s4 += u2 * u2;
        }
        const double m00 = s2 * s4 - s3 * s3;
        const double m01 = s1 * s4 - s3 * s2;
        const double m02 = s1 * s3 - s2 * s2;
        const double det = s0 * m00 - s1 * m01 + s2 * m02;
        if (det == 0.0 || !std::isfinite(det))
        {
            return CODES::kSingularSystem;
        }
        // The right-hand sides of the values less the parabola so far, and
        // the parabola moved by their solution. The second pass solves for
        // the residuals of the first, whose sums are small and carry few
        // rounding errors: over many points the rounding of the first
        // pass's sums, not the data, would otherwise decide the last digits.
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        for (int pass = 0; pass < 2; ++pass)
        {
            double t0 = 0.0, t1 = 0.0, t2 = 0.0;
            for (size_t i = 0; i < n; ++i)
            {
                const double u = (x[i] - xm) / xs;
                const double v = (y[i] - ym) - (b0 + (b1 + b2 * u) * u);
                t0 += v;
                t1 += u * v;
                t2 += u * u * v;
            }
            const double d0 = t0 * m00 - s1 * (t1 * s4 - s3 * t2) + s2 * (t1 * s3 - s2 * t2);
            const double d1 = s0 * (t1 * s4 - t2 * s3) - t0 * m01 + s2 * (s1 * t2 - t1 * s2);
            const double d2 = s0 * (s2 * t2 - s3 * t1) - s1 * (s1 * t2 - t1 * s2) + t0 * m02;
            b0 += d0 / det;
            b1 += d1 / det;
            b2 += d2 / det;
        }
        // Back to x: with r = xm / xs,
        // y = ym + b0 - b1 r + b2 r^2 + (b1 - 2 b2 r) x / xs + b2 x^2 / xs^2.
        const double r = xm / xs;
        a2 = b2 / xs / xs;
        a1 = (b1 - 2.0 * b2 * r) / xs;
        a0 = ym + (b0 - (b1 - b2 * r) * r);
        return CODES::kSuccess;
    }

    uint32_t Percentile(const std::vector<double>& values, uint32_t count, double fraction, double& percentile,
                        double* deviation) const
    {
        return SelectPercentile(values, count, fraction, percentile, deviation);
    }
};

CCentralService::CCentralService() = default;
CCentralService::~CCentralService() = default;

CCentralServiceImp& CCentralService::Imp()
{
    if (!m_pImp)
    {
        m_pImp = std::make_unique<CCentralServiceImp>();
    }
    return *m_pImp;
}

uint32_t CCentralService::FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a0,
                                  double& a1)
{
    return Imp().FitLine(x, y, a0, a1);
}

uint32_t CCentralService::FitQuadratic(const std::vector<double>& x, const std::vector<double>& y, double& a0,
                                       double& a1, double& a2)
{
    return Imp().FitQuadratic(x, y, a0, a1, a2);
}

uint32_t CCentralService::GetPercentile(const std::vector<double>& values, uint32_t count, double& percentile,
                                        double fraction)
{
    return Imp().Percentile(values, count, fraction, percentile, nullptr);
}

uint32_t CCentralService::GetPercentileAndDeviation(const std::vector<double>& values, uint32_t count,
                                                    double& percentile, double& deviation, double fraction)
{
    return Imp().Percentile(values, count, fraction, percentile, &deviation);
}

namespace
{

// The code raised when no library filled the polynomial-fit slot: "Function
// not implemented".
constexpr uint32_t kPolynomialFitMissing = 1108;

} // namespace

void CCentralService::FitPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                                    uint32_t order, std::vector<double>& coefficients,
                                    std::vector<double>& second)
{
    uint32_t status = 1;
    const PolynomialFitRoutine fit = GetPolynomialFitRoutine();
    if (fit == nullptr)
    {
        // No numerics library in the program (or its archive linked by hand
        // without the load-time object): this member reports no status, and
        // zeros would pass for a fit, so the missing fit is raised.
        throw CQORBaseException(kPolynomialFitMissing);
    }
    fit(x, y, order, coefficients, second, status);
}

uint32_t CCentralService::GetSplineSecondDerivatives(const std::vector<double>& x,
                                                     const std::vector<double>& y, double firstSlope,
                                                     double lastSlope, std::vector<double>& secondDerivatives)
{
    return SplineSecondDerivatives(x, y, firstSlope, lastSlope, secondDerivatives);
}

} // namespace KORU::QOR
