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
        // Normal equations | s0 s1 s2 | |a0|   | t0 |
        //                  | s1 s2 s3 | |a1| = | t1 |
        //                  | s2 s3 s4 | |a2|   | t2 |
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double xi = x[i];
            const double x2 = xi * xi;
            s0 += 1.0;
            s1 += xi;
            s2 += x2;
            s3 += x2 * xi;
            s4 += x2 * x2;
            t0 += y[i];
            t1 += xi * y[i];
            t2 += x2 * y[i];
        }
        const double det = s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
        if (det == 0.0 || !std::isfinite(det))
        {
            return CODES::kSingularSystem;
        }
        const double d0 = t0 * (s2 * s4 - s3 * s3) - s1 * (t1 * s4 - s3 * t2) + s2 * (t1 * s3 - s2 * t2);
        const double d1 = s0 * (t1 * s4 - t2 * s3) - t0 * (s1 * s4 - s3 * s2) + s2 * (s1 * t2 - t1 * s2);
        const double d2 = s0 * (s2 * t2 - s3 * t1) - s1 * (s1 * t2 - t1 * s2) + t0 * (s1 * s3 - s2 * s2);
        a0 = d0 / det;
        a1 = d1 / det;
        a2 = d2 / det;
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
