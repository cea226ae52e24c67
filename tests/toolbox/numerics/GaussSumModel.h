// A sum of Gaussians h exp(-((x - c) / s)^2 / 2) with parameters (h, c, s)
// per peak, as a least-squares functor with or without its Jacobian: the
// model of the fitter's tests and benchmark.
#pragma once

#include "toolbox/numerics/LevenbergMarquardt.h"

#include <cmath>
#include <vector>

namespace KORU::QOR::testsupport
{

// Parameters lie flat in triples, so peak k starts at index 3k, and a trailing incomplete triple
// adds nothing to the sum. A zero s would divide by zero.
class CGaussSumModel : public ILeastSquaresFunctor
{
public:
    CGaussSumModel(std::vector<double> p, bool analytic) : m_p(std::move(p)), m_bAnalytic(analytic) {}

    uint32_t GetFreeParameters(std::vector<double>& out) override
    {
        out = m_p;
        return static_cast<uint32_t>(out.size());
    }
    uint32_t SetFreeParameters(const std::vector<double>& in) override
    {
        m_p = in;
        return static_cast<uint32_t>(in.size());
    }
    // On entry y holds the measured values; it leaves as model minus data, so it needs at least
    // x.size() elements.
    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t) override
    {
        for (size_t i = 0; i < x.size(); ++i)
            y[i] = Value(x[i]) - y[i];
        return 0;
    }
    // Returning 0 says that nothing was written to out. Otherwise out is filled parameter by
    // parameter, m entries each: with m = 5, the c of the first peak fills out[5] to out[9].
    uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>&, double* out) override
    {
        if (!m_bAnalytic)
            return 0;
        const size_t m = x.size();
        for (size_t k = 0; k + 2 < m_p.size(); k += 3) {
            for (size_t i = 0; i < m; ++i) {
                const double z = (x[i] - m_p[k + 1]) / m_p[k + 2];
                const double e = std::exp(-0.5 * z * z);
                out[k * m + i] = e;
                // The sign is positive because the residual is model minus data; swapping the
                // difference in Residuals would flip all three columns.
                out[(k + 1) * m + i] = m_p[k] * e * z / m_p[k + 2];
                out[(k + 2) * m + i] = m_p[k] * e * z * z / m_p[k + 2];
            }
        }
        return static_cast<uint32_t>(m * m_p.size());
    }

    double Value(double x) const
    {
        double v = 0.0;
        for (size_t k = 0; k + 2 < m_p.size(); k += 3) {
            const double z = (x - m_p[k + 1]) / m_p[k + 2];
            v += m_p[k] * std::exp(-0.5 * z * z);
        }
        return v;
    }

    std::vector<double> m_p;
    bool m_bAnalytic;
};

} // namespace KORU::QOR::testsupport
