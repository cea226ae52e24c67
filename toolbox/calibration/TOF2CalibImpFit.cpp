// The standard calibration of the TOF2 calibrator and its mass-offset fits.
// The fits work in the root-mass coordinate u = sqrt(m + dm), with m the
// reference mass after the HPC step, where the time model is the polynomial
// t = c0 + A u + c2 u^2 + c3 u^3 and a fitted A gives c1 = 1e12 / A^2.
#include "toolbox/calibration/DMFitFunctor.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/BrentSolver.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Constants that a fit may store: all finite and a positive mass scale.
bool Storable(double c0, double c1, double c2, double c3, double dm)
{
    // A zero slope makes c1 infinite and fails the finiteness test, while a negative mass in the
    // one-point case makes c1 negative and fails the sign test.
    return AllFinite({c0, c1, c2, c3, dm}) && c1 > 0.0;
}

} // namespace

// --- Mass-offset residual --------------------------------------------------------------

double CDMFitFunctor::Value(double x)
{
    // Fits the polynomial of order m_nOrder at the trial offset x and returns its weighted
    // root-mean-square time residual. Each successful fit overwrites m_vCoefficients, so after a
    // search they belong to the last trial, not necessarily to the best one.
    const size_t n = m_vRawMasses.size();
    if (m_vTimes.size() != n || m_vWeights.size() != n)
    {
        // The integer parameter is the failure flag: a value other than 1 means that some
        // evaluation failed. It is not reset here, so a caller sets it to 1 before a series of
        // evaluations and tests it afterwards.
        SetIntegerParameter(2400);
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::vector<double> u(n);
    for (size_t i = 0; i < n; ++i)
    {
        u[i] = std::sqrt(x + m_vRawMasses[i]);
    }
    CPolynomialFit fit;
    uint32_t status = fit.SetData(u, m_vTimes, static_cast<uint32_t>(m_nOrder));
    if (status == 1)
    {
        fit.SetWeights(m_vWeights);
        status = fit.Fit();
    }
    if (status != 1)
    {
        SetIntegerParameter(status);
        return std::numeric_limits<double>::quiet_NaN();
    }
    fit.GetCoefficients(m_vCoefficients);

    std::vector<double> p;
    fit.Evaluate(u, p);
    double sum = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double r = p[i] - m_vTimes[i];
        sum += m_vWeights[i] * r * r;
        weights += m_vWeights[i];
    }
    // With unit weights, residuals of 3 and 4 give sqrt(25 / 2), about 3.54. Weights that sum to
    // zero give a non-finite value without touching the failure flag, so callers must also test
    // the result itself.
    return std::sqrt(sum / weights);
}

// The return value is 1 even when single entries are NaN; a failed entry shows only in its value
// and in the integer parameter.
uint32_t CDMFitFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        out[i] = Value(x[i]);
    }
    return 1;
}

// --- Mass-offset fits ---------------------------------------------------------------------

bool CTOF2CalibImp::EstimateMassOffset(const std::vector<double>& rawMasses, const std::vector<double>& times,
                                       const std::vector<double>& weights, double& dm)
{
    const size_t n = rawMasses.size();
    if (times.size() != n || weights.size() != n || n == 0)
    {
        return false;
    }
    // The cubic term takes up the c2 part of the time, since c2 u^2 multiplied by x grows like
    // x^3. It needs a fourth coefficient, so it is used only from five points on.
    const uint32_t order = n > 4 ? 3 : 2;
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = std::sqrt(rawMasses[i]);
        // Multiplying by x turns the offset's contribution to the time, about A dm / (2 x), into a
        // constant that the polynomial can fit.
        y[i] = times[i] * x[i];
    }
    CPolynomialFit fit;
    if (fit.SetData(x, y, order) != 1)
    {
        return false;
    }
    fit.SetWeights(weights);
    if (fit.Fit() != 1)
    {
        return false;
    }
    std::vector<double> a;
    fit.GetCoefficients(a);
    // t x ~ A dm / 2 + c0 x + A x^2 for a small offset, so a0 / a2 ~ dm / 2.
    const double estimate = 2.0 * a[0] / a[2];
    // For example, a0 = 0.5 and a2 = 100 give an estimate of 0.01. A vanishing a2 makes the
    // quotient infinite or NaN and ends the estimate here.
    if (!std::isfinite(estimate))
    {
        return false;
    }
    const double rmin = *std::min_element(rawMasses.begin(), rawMasses.end());
    double d = estimate;
    // With a smallest raw mass of 100 the limits are -10 and 10, so an estimate of 25 becomes 10.
    // A smallest mass of 0 forces the offset to 0.
    if (!(d < 0.1 * rmin))
    {
        d = 0.1 * rmin;
    }
    if (!(d > -0.1 * rmin))
    {
        d = -0.1 * rmin;
    }
    dm = d;
    return true;
}

bool CTOF2CalibImp::FitWithMassOffset(int order, const std::vector<double>& times,
                                      const std::vector<double>& rawMasses,
                                      const std::vector<double>& weights, double& dm, bool searchOffset,
                                      std::vector<double>& coefficients)
{
    CDMFitFunctor functor;
    functor.m_vRawMasses = rawMasses;
    functor.m_vTimes = times;
    functor.m_vWeights = weights;
    functor.m_nOrder = order;
    functor.m_vCoefficients.assign(static_cast<size_t>(order) + 1, 0.0);
    functor.SetIntegerParameter(1);

    double offset = dm;
    if (searchOffset)
    {
        double dm0 = 0.0;
        if (!EstimateMassOffset(rawMasses, times, weights, dm0))
        {
            return false;
        }
        // The window reaches five times |dm0| to both sides and is widened to include -0.1 and
        // 0.1, so it has a width even for dm0 = 0. For dm0 = 0.05 it runs from -0.2 to 0.3. As
        // |dm0| is at most a tenth of the smallest raw mass, lo stays above minus that mass
        // whenever the mass exceeds 0.1, which keeps the root arguments positive.
        const double s = 5.0 * std::fabs(dm0);
        const double lo = std::min(dm0 - s, -0.1);
        const double hi = std::max(dm0 + s, 0.1);
        offset = dm0;
        uint32_t status = 1;
        CBrentSolver().Minimize(lo, hi, functor, order == 2 ? 1e-4 : 1e-12, offset, status);
        // One failed trial is enough to discard the search result, even if the solver reports
        // success; the fit then goes on with the first estimate.
        if (status != 1 || functor.GetIntegerParameter() != 1)
        {
            offset = dm0;
        }
        // A result at the edge of the window is no minimum inside it, so the offset is dropped. In
        // a window from -0.2 to 0.3 this concerns values below -0.198 or above 0.297. The fallback
        // dm0 lies well inside and passes.
        if (offset > 0.99 * hi || offset < 0.99 * lo)
        {
            offset = 0.0;
        }
        const double rmin = *std::min_element(rawMasses.begin(), rawMasses.end());
        // The wide window can still yield an offset that is large against the lightest reference:
        // with a smallest raw mass of 1, an offset of 0.4 is replaced by 0.
        if (std::fabs(offset) > 0.3 * rmin)
        {
            offset = 0.0;
        }
    }

    // The polynomial at the final offset; a failed evaluation there gives no
    // result, not the coefficients of an earlier trial.
    functor.SetIntegerParameter(1);
    const double residual = functor.Value(offset);
    // The residual test also catches weights that sum to zero, and the size test lets callers
    // index the coefficients up to the order.
    if (functor.GetIntegerParameter() != 1 || !std::isfinite(residual) ||
        functor.m_vCoefficients.size() != static_cast<size_t>(order) + 1)
    {
        return false;
    }
    for (double c : functor.m_vCoefficients)
    {
        if (!std::isfinite(c))
        {
            return false;
        }
    }
    coefficients = functor.m_vCoefficients;
    dm = offset;
    return true;
}

bool CTOF2CalibImp::FitScaledWithMassOffset(int order, const std::vector<double>& times,
                                            const std::vector<double>& rawMasses,
                                            const std::vector<double>& weights, double& offset,
                                            bool searchOffset, std::vector<double>& a)
{
    // The size of the weights is not tested here; the functor refuses a mismatch, and so does the
    // estimate when the offset is searched.
    if (rawMasses.empty() || times.size() != rawMasses.size())
    {
        return false;
    }
    if (!FitWithMassOffset(order, times, rawMasses, weights, offset, searchOffset, a))
    {
        return false;
    }
    // A = 2000 gives c1 = 1e12 / 4e6 = 250000, and A = 0 gives infinity. By this point a already
    // holds the new coefficients, so callers read it only after success.
    const double scale = 1e12 / (a[1] * a[1]);
    if (!std::isfinite(scale))
    {
        return false;
    }
    a[1] = scale;
    return true;
}

bool CTOF2CalibImp::CalibrateQuadraticDM(const std::vector<double>& times,
                                         const std::vector<double>& rawMasses,
                                         const std::vector<double>& weights, double& c0, double& c1,
                                         double& c2, double& dm, bool searchOffset)
{
    // The search works on a copy, so dm keeps its value when the fit fails.
    double offset = dm;
    std::vector<double> a;
    if (!FitScaledWithMassOffset(2, times, rawMasses, weights, offset, searchOffset, a))
    {
        return false;
    }
    c0 = a[0];
    c1 = a[1];
    c2 = a[2];
    dm = offset;
    return true;
}

bool CTOF2CalibImp::CalibrateCubicDM(const std::vector<double>& times, const std::vector<double>& rawMasses,
                                     const std::vector<double>& weights, double& c0, double& c1, double& c2,
                                     double& c3, double& dm, bool searchOffset)
{
    double offset = dm;
    std::vector<double> a;
    if (!FitScaledWithMassOffset(3, times, rawMasses, weights, offset, searchOffset, a))
    {
        return false;
    }
    c0 = a[0];
    c1 = a[1];
    c2 = a[2];
    c3 = a[3];
    dm = offset;
    return true;
}

// --- Standard calibration ----------------------------------------------------------------

bool CTOF2CalibImp::Calibrate(CCalibrator& owner, const std::vector<double>& times,
                              const std::vector<double>& masses)
{
    return CalibrateDefault(owner, times, masses, true);
}

bool CTOF2CalibImp::CalibrateDefault(CCalibrator&, const std::vector<double>& times,
                                     const std::vector<double>& masses, bool searchOffset)
{
    const size_t n = times.size();
    if (masses.size() != n)
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    // The fits work on local copies, so a branch that leaves a constant alone, such as c0 and dm
    // with one point, carries the current value through to the final store.
    double c0 = m_cc.c0;
    double c1 = m_cc.c1;
    double c2 = m_cc.c2;
    double c3 = m_cc.c3;
    double dm = m_cc.dm;
    if (n == 0)
    {
        return false;
    }

    // The least-squares line or parabola in the root mass with the current
    // offset; false when the regression has no solution.
    auto lineOrParabola = [&]()
    {
        std::vector<double> u(n);
        for (size_t i = 0; i < n; ++i)
        {
            u[i] = std::sqrt(HPCMassToRawMass(masses[i]) + dm);
        }
        CCentralService service;
        double a = 0.0, b = 0.0, c = 0.0;
        // For option 1 the line fit leaves c at 0, which clears c2; any other option fits the
        // parabola.
        const uint32_t status =
            m_cc.option == 1 ? service.FitLine(u, times, a, b) : service.FitQuadratic(u, times, a, b, c);
        if (status != 1)
        {
            return false;
        }
        c0 = a;
        c1 = 1e12 / (b * b);
        c2 = c;
        c3 = 0.0;
        return true;
    };

    bool ok = true;
    if (n == 1)
    {
        // Solves t = c0 + sqrt(m * 1e12 / c1) for c1 with c0 kept. For c0 = 100, t = 2100 and an
        // offset mass of 4, d is 2000 and c1 = 4e12 / 4e6 = 1e6.
        const double d = times[0] - c0;
        c1 = (HPCMassToRawMass(masses[0]) + dm) * 1e12 / (d * d);
        c2 = 0.0;
        c3 = 0.0;
    }
    else if (n == 2)
    {
        const double m0 = HPCMassToRawMass(masses[0]) + dm;
        const double m1 = HPCMassToRawMass(masses[1]) + dm;
        if (m0 < 0.0 || m1 < 0.0)
        {
            m_nStatus = kNotCalibrated;
            return false;
        }
        const double u0 = std::sqrt(m0);
        const double u1 = std::sqrt(m1);
        // The slope between the two points is A. Offset masses 4 and 9 at times 2100 and 3100 give
        // A = 1000, c0 = 2100 - 2 * 1000 = 100 and c1 = 1e6.
        const double a = (times[0] - times[1]) / (u0 - u1);
        c0 = times[0] - u0 * a;
        c1 = 1e12 / (a * a);
        c2 = 0.0;
        c3 = 0.0;
    }
    else if (n == 3)
    {
        ok = lineOrParabola();
    }
    else
    {
        // This tests the masses as passed in, before the HPC step, whereas the two-point case
        // tests them after it and with dm added.
        for (double m : masses)
        {
            if (m < 0.0)
            {
                m_nStatus = kNotCalibrated;
                return false;
            }
        }
        if (searchOffset)
        {
            std::vector<double> raw(n);
            for (size_t i = 0; i < n; ++i)
            {
                raw[i] = HPCMassToRawMass(masses[i]);
            }
            const std::vector<double> weights(n, 1.0);
            // The cubic has four coefficients and the offset as a fifth unknown, so it needs five
            // points; the quadratic with its offset needs four. The option stored here also steers
            // later fits through lineOrParabola.
            if (n >= 5)
            {
                m_cc.option = 3;
                ok = CalibrateCubicDM(times, raw, weights, c0, c1, c2, c3, dm, true);
            }
            else
            {
                m_cc.option = 2;
                ok = CalibrateQuadraticDM(times, raw, weights, c0, c1, c2, dm, true);
                // The quadratic fit does not return c3, and the local copy still holds the
                // previous cubic term.
                c3 = 0.0;
            }
        }
        else
        {
            ok = lineOrParabola();
        }
    }

    // A degenerate reference set (one time at c0, equal times or masses, a
    // negative offset mass) gives no usable constants: they stay as they
    // were.
    if (!ok || !Storable(c0, c1, c2, c3, dm))
    {
        return false;
    }
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    m_cc.c3 = c3;
    m_cc.dm = dm;
    m_bValid = true;
    // Other status values survive a successful fit. CheckConstants reads m_cc, so it has to run
    // after the new constants are stored, and its result becomes the status.
    if (m_nStatus == kNotCalibrated)
    {
        SetStatus(1);
        m_nStatus = m_cc.CheckConstants();
    }
    return true;
}

} // namespace KORU::QOR
