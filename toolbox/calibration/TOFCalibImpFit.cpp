// Fits of the TOF calibrator. All fits work in x = sqrt(m') with m' the
// reference mass after the HPC step, where the time model is the polynomial
// t = p0 + p1 x + p2 x^2 with p0 = c0, p1 = sqrt(1e12 / c1) and p2 = c2.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// c1 of a fitted p1; false when p1 is too small to give one.
bool C1FromP1(double p1, double& c1)
{
    if (!(std::fabs(p1) > 1e-8))
    {
        return false;
    }
    c1 = (1e12 / p1) / p1;
    return true;
}

// Coefficients a fit may store: finite, with a positive mass scale.
bool Usable(double c0, double c1, double c2)
{
    return std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2) && c1 > 0.0;
}

double Mean(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

} // namespace

bool CTOFCalibImp::Calibrate(CCalibrator&, const std::vector<double>& times,
                             const std::vector<double>& masses)
{
    if (static_cast<int32_t>(times.size()) != static_cast<int32_t>(masses.size()))
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    const size_t n = times.size();
    if (n < 1)
    {
        return false;
    }
    double c0 = m_cc.c0;
    double c1 = m_cc.c1;
    double c2 = m_cc.c2;
    if (n == 1)
    {
        const double m = HPCMassToRawMass(masses[0]);
        const double d = times[0] - c0;
        c1 = (m * 1e12 / d) / d;
        c2 = 0.0;
    }
    else if (n == 2)
    {
        const double m1 = HPCMassToRawMass(masses[0]);
        const double m2 = HPCMassToRawMass(masses[1]);
        if (m1 < 0.0 || m2 < 0.0)
        {
            m_nStatus = kNotCalibrated;
            return false;
        }
        const double s1 = std::sqrt(m1);
        const double s2 = std::sqrt(m2);
        const double k = (times[0] - times[1]) / (s1 - s2);
        c0 = times[0] - s1 * k;
        c1 = (1e12 / k) / k;
        c2 = 0.0;
    }
    else
    {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i)
        {
            if (masses[i] < 0.0)
            {
                m_nStatus = kNotCalibrated;
                return false;
            }
            x[i] = std::sqrt(HPCMassToRawMass(masses[i]));
        }
        CCentralService service;
        double a = 0.0, b = 0.0, q = 0.0;
        // A regression without solution (all references at one mass) leaves
        // the constants as they were.
        if (m_cc.option == 1)
        {
            if (service.FitLine(x, times, a, b) != 1)
            {
                return false;
            }
        }
        else if (service.FitQuadratic(x, times, a, b, q) != 1)
        {
            return false;
        }
        c0 = a;
        c1 = (1e12 / b) / b;
        c2 = q;
    }
    // A degenerate reference set (a time at c0, equal times or masses, a
    // mass at or below 0) gives no usable constants: they stay as they were.
    if (!Usable(c0, c1, c2))
    {
        return false;
    }
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    m_bValid = true;
    if (m_nStatus == kNotCalibrated)
    {
        SetStatus(1);
        m_nStatus = m_cc.CheckConstants();
    }
    return true;
}

bool CTOFCalibImp::CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                                       const std::vector<double>& masses)
{
    return CalibrateWithOptionWeighted(owner, option, times, masses, std::vector<double>(times.size(), 1.0));
}

bool CTOFCalibImp::OnePointC0(double t, double m, double c2h)
{
    if (!(m > 0.0) || !(m_cc.c1 > 1e-8))
    {
        return false;
    }
    m_cc.c0 = (t - m * c2h) - std::sqrt(1e12 / m_cc.c1 * m);
    return true;
}

bool CTOFCalibImp::OnePointC1(double t, double m, double c2h)
{
    if (!(m > 0.0))
    {
        return false;
    }
    const double d = (t - m_cc.c0) - m * c2h;
    if (!(std::fabs(d) > 1e-8))
    {
        return false;
    }
    m_cc.c1 = (m * 1e12 / d) / d;
    return true;
}

bool CTOFCalibImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                               const std::vector<double>& times,
                                               const std::vector<double>& masses, const std::vector<double>&)
{
    if (option == 0)
    {
        return Calibrate(owner, times, masses);
    }
    if (times.size() != masses.size())
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    const size_t n = times.size();
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (masses[i] < 0.0)
        {
            m_nStatus = kNotCalibrated;
            return false;
        }
        x[i] = std::sqrt(HPCMassToRawMass(masses[i]));
    }
    const bool noC2 = option == 11 || m_cc.option == 1;
    const double c2h = noC2 ? 0.0 : m_cc.c2;
    CPolynomialFit fit;
    fit.SetData(x, times, 2);
    fit.SetCoefficientMode(0, 2);
    fit.SetCoefficientValue(c2h, 2);
    if (n == 0)
    {
        return false;
    }

    const CTOFCalibrationConstants before = m_cc;
    const double m1 = HPCMassToRawMass(masses[0]);
    bool c2Determined = false;

    // Runs the polynomial fit and takes the coefficients that it
    // determined; false when the fit or the c1 it gives fails.
    auto takeFit = [&](bool robust, bool takeC0, bool takeC1, bool takeC2)
    {
        const uint32_t status = robust ? fit.FitRobust() : fit.Fit();
        if (status != 1)
        {
            return false;
        }
        std::vector<double> p;
        fit.GetCoefficients(p);
        double c1 = m_cc.c1;
        if (takeC1 && !C1FromP1(p[1], c1))
        {
            return false;
        }
        if (takeC0)
        {
            m_cc.c0 = p[0];
        }
        if (takeC1)
        {
            m_cc.c1 = c1;
        }
        if (takeC2)
        {
            m_cc.c2 = p[2];
            c2Determined = true;
        }
        return true;
    };
    // All three coefficients, p2 free unless the fit order excludes c2.
    auto fullFit = [&](bool robust)
    {
        if (m_cc.option != 1)
        {
            fit.SetCoefficientMode(1, 2);
        }
        return takeFit(robust, true, true, m_cc.option != 1);
    };

    bool ok = false;
    switch (option)
    {
    case 1:
        if (n == 1)
        {
            ok = OnePointC0(times[0], m1, c2h);
        }
        else if (std::fabs(m_cc.c1) > 1e-8)
        {
            fit.SetCoefficientMode(0, 1);
            fit.SetCoefficientValue(std::sqrt(1e12 / std::fabs(m_cc.c1)), 1);
            ok = takeFit(false, true, false, false);
        }
        break;
    case 2:
    {
        double s = 0.0, q = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            s += (times[i] - (c2h * x[i] * x[i] + m_cc.c0)) * x[i];
            q += x[i] * x[i];
        }
        double c1 = 0.0;
        if (q > 1e-10 && C1FromP1(s / q, c1))
        {
            m_cc.c1 = c1;
            ok = true;
        }
        break;
    }
    case 3:
    case 11:
        ok = n == 1 ? OnePointC1(times[0], m1, c2h) : takeFit(false, true, true, false);
        break;
    case 4:
        if (n < 10)
        {
            ok = CalibrateWithOption(owner, 6, times, masses);
        }
        else
        {
            ok = fullFit(true);
        }
        break;
    case 5:
        ok = n == 1 ? OnePointC0(times[0], m1, c2h)
                    : (n == 2 ? takeFit(false, true, true, false) : fullFit(false));
        break;
    case 6:
    case 22:
        ok = n == 1 ? OnePointC1(times[0], m1, c2h)
                    : (n == 2 ? takeFit(false, true, true, false) : fullFit(false));
        break;
    case 7:
        if (n == 1)
        {
            ok = OnePointC1(times[0], m1, c2h);
        }
        else if (n == 2)
        {
            fit.SetCoefficientMode(0, 0);
            fit.SetCoefficientValue(m_cc.c0, 0);
            fit.SetCoefficientMode(1, 2);
            ok = takeFit(false, false, true, true);
        }
        else
        {
            ok = fullFit(false);
        }
        break;
    case 12:
    case 13:
    {
        std::vector<double> calculated;
        const uint32_t status = owner.MassToRaw(masses, calculated);
        m_nStatus = status;
        if (status != 1)
        {
            break;
        }
        const double tCalc = Mean(calculated);
        const double tMeas = Mean(times);
        if (option == 12)
        {
            m_cc.c0 = m_cc.c0 - tCalc + tMeas;
        }
        else
        {
            const double r = tCalc / tMeas;
            m_cc.c1 = r * m_cc.c1 * r;
        }
        ok = true;
        break;
    }
    default:
        break;
    }

    // A result that is not finite (a mean time of 0 in option 13, references
    // whose root mass is not a number) fails the option as well.
    if (ok && !(std::isfinite(m_cc.c0) && std::isfinite(m_cc.c1) && std::isfinite(m_cc.c2) &&
                (m_cc.c1 == before.c1 || m_cc.c1 > 0.0)))
    {
        ok = false;
    }
    if (!ok)
    {
        m_cc = before;
    }
    else if (!c2Determined && noC2)
    {
        m_cc.c2 = 0.0;
    }

    AcceptFit();
    return ok;
}

} // namespace KORU::QOR
