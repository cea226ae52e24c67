// The numbered calibration options of the TOF2 calibrator: each fits or
// adjusts some of the constants in the root-mass coordinate
// u = sqrt(m + dm) (m after the HPC step), where t = a0 + a1 u + a2 u^2 +
// a3 u^3 with a0 = c0, a1 = A = sqrt(1e12 / c1), a2 = c2 and a3 = c3.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Stores a computed constant; false (nothing stored) when it is not finite.
bool Put(double& field, double value)
{
    if (!std::isfinite(value))
    {
        return false;
    }
    field = value;
    return true;
}

// c1 of a fitted A; false when A is too small to give one.
bool PutC1FromA(double& c1, double a)
{
    return std::fabs(a) > 1e-8 && Put(c1, 1e12 / (a * a));
}

} // namespace

bool CTOF2CalibImp::CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                                        const std::vector<double>& masses)
{
    return CalibrateWithOptionWeighted(owner, option, times, masses, std::vector<double>(times.size(), 1.0));
}

bool CTOF2CalibImp::CommonEnd(bool ok)
{
    AcceptFit();
    return ok;
}

bool CTOF2CalibImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                                const std::vector<double>& times,
                                                const std::vector<double>& masses,
                                                const std::vector<double>& weights)
{
    switch (option)
    {
    case 0:
        return Calibrate(owner, times, masses);
    case 14:
        return CalibrateDefault(owner, times, masses, true);
    case 19:
        m_cc.c3 = 0.0;
        m_cc.dm = 0.0;
        return CalibrateDefault(owner, times, masses, false);
    default:
        break;
    }

    const size_t n = times.size();
    if (masses.size() != n)
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    for (double m : masses)
    {
        if (m < 0.0)
        {
            m_nStatus = kNotCalibrated;
            return false;
        }
    }
    std::vector<double> u(n);
    for (size_t i = 0; i < n; ++i)
    {
        u[i] = std::sqrt(HPCMassToRawMass(masses[i]) + m_cc.dm);
    }
    const bool noHigher = option == 11;
    const double a2Held = noHigher ? 0.0 : m_cc.c2;
    const double a3Held = noHigher ? 0.0 : m_cc.c3;
    CPolynomialFit fit;
    fit.SetData(u, times, 3);
    fit.SetCoefficientMode(0, 2);
    fit.SetCoefficientValue(a2Held, 2);
    fit.SetCoefficientMode(0, 3);
    fit.SetCoefficientValue(a3Held, 3);
    if (n == 0)
    {
        return false;
    }

    auto handOver = [&](int32_t next)
    { return CalibrateWithOptionWeighted(owner, next, times, masses, weights); };
    switch (option)
    {
    case 5:
        if (n == 1)
        {
            return handOver(1);
        }
        if (n == 2)
        {
            return handOver(11);
        }
        break;
    case 6:
        if (n <= 2)
        {
            return handOver(11);
        }
        break;
    case 7:
        if (n == 1)
        {
            return handOver(11);
        }
        if (n >= 3)
        {
            return handOver(5);
        }
        break;
    case 15:
    case 17:
        if (n <= 3)
        {
            return handOver(6);
        }
        break;
    case 16:
        if (n <= 4)
        {
            return handOver(15);
        }
        break;
    case 20:
        m_cc.dm = 0.0;
        return handOver(11);
    case 21:
        m_cc.dm = 0.0;
        return handOver(6);
    case 22:
        return handOver(n < 5 ? 3 : 16);
    default:
        break;
    }

    // The option works on a copy that replaces the constants only when it
    // succeeds; a fit without solution or a non-finite constant fails it.
    CTOF2CalibrationConstants next = m_cc;
    std::vector<double> a;
    auto runFit = [&](bool robust)
    {
        if ((robust ? fit.FitRobust() : fit.Fit()) != 1)
        {
            return false;
        }
        fit.GetCoefficients(a);
        return true;
    };
    const double m1 = HPCMassToRawMass(masses[0]) + m_cc.dm;
    const double t1 = times[0];
    std::vector<double> rawMasses(n);
    for (size_t i = 0; i < n; ++i)
    {
        rawMasses[i] = HPCMassToRawMass(masses[i]);
    }

    bool ok = false;
    switch (option)
    {
    case 1:
        if (n == 1)
        {
            if (!(m1 > 0.0))
            {
                break;
            }
            const double higher = next.c2 * m1 + next.c3 * m1 * std::sqrt(m1);
            if (next.c1 > 1e-8)
            {
                ok = Put(next.c0, t1 - (std::sqrt(m1 * 1e12 / next.c1) + higher));
            }
            else if (next.c1 == 0.0)
            {
                ok = Put(next.c0, t1 - higher);
            }
        }
        else
        {
            double aHeld = 0.0;
            if (std::fabs(next.c1) > 1e-8)
            {
                aHeld = std::sqrt(1e12 / std::fabs(next.c1));
            }
            else if (next.c1 != 0.0)
            {
                break;
            }
            fit.SetCoefficientMode(0, 1);
            fit.SetCoefficientValue(aHeld, 1);
            ok = runFit(false) && Put(next.c0, a[0]);
        }
        break;
    case 2:
    {
        double s = 0.0;
        double r = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double ui = u[i];
            const double residual = times[i] - (next.c0 + next.c2 * ui * ui + next.c3 * ui * ui * ui);
            s += ui * ui;
            r += ui * residual;
        }
        ok = s > 1e-10 && PutC1FromA(next.c1, r / s);
        break;
    }
    case 3:
    case 11:
        if (n == 1)
        {
            if (!(m1 > 0.0))
            {
                break;
            }
            const double r = t1 - (next.c0 + a2Held * m1 + a3Held * m1 * std::sqrt(m1));
            ok = std::fabs(r) > 1e-8 && Put(next.c1, m1 * 1e12 / (r * r));
        }
        else
        {
            ok = runFit(false) && PutC1FromA(next.c1, a[1]) && Put(next.c0, a[0]);
        }
        if (ok && option == 11)
        {
            next.c2 = 0.0;
            next.c3 = 0.0;
        }
        break;
    case 4:
        if (n < 10)
        {
            ok = CalibrateWithOption(owner, 6, times, masses);
            return CommonEnd(ok);
        }
        fit.SetCoefficientMode(1, 2);
        ok = runFit(true) && PutC1FromA(next.c1, a[1]) && Put(next.c0, a[0]) && Put(next.c2, a[2]);
        next.c3 = 0.0;
        break;
    case 5:
    case 6:
        // Three or more points (fewer were handed over above).
        fit.SetCoefficientMode(1, 2);
        ok = runFit(false) && PutC1FromA(next.c1, a[1]) && Put(next.c0, a[0]) && Put(next.c2, a[2]);
        next.c3 = 0.0;
        break;
    case 7:
        // Two points: c0 held.
        fit.SetCoefficientMode(0, 0);
        fit.SetCoefficientValue(next.c0, 0);
        fit.SetCoefficientMode(1, 2);
        ok = runFit(false) && PutC1FromA(next.c1, a[1]) && Put(next.c2, a[2]);
        next.c3 = 0.0;
        break;
    case 12:
    case 13:
    {
        std::vector<double> calculated;
        const uint32_t status = owner.MassToRaw(masses, calculated);
        m_nStatus = status;
        if (status != 1 || calculated.empty())
        {
            break;
        }
        const double tCalc = Mean(calculated);
        const double tMeas = Mean(times);
        if (option == 12)
        {
            ok = Put(next.c0, tMeas + next.c0 - tCalc);
        }
        else
        {
            const double q = tCalc / tMeas;
            ok = tMeas != 0.0 && Put(next.c1, q * next.c1 * q);
        }
        break;
    }
    case 15:
        ok = CalibrateQuadraticDM(times, rawMasses, weights, next.c0, next.c1, next.c2, next.dm, true) &&
             std::fabs(next.c1) > 1e-8;
        next.c3 = 0.0;
        break;
    case 16:
    case 17:
        ok = CalibrateCubicDM(times, rawMasses, weights, next.c0, next.c1, next.c2, next.c3, next.dm,
                              option == 16) &&
             std::fabs(next.c1) > 1e-8;
        break;
    case 18:
    {
        // Moves the mass offset by the weighted mean mass error. Every time
        // needs a weight and a mass, and the weights a non-zero sum.
        if (weights.size() < n)
        {
            break;
        }
        if (!m_bValid)
        {
            m_nStatus = kNotCalibrated;
            break;
        }
        const double w = std::accumulate(weights.begin(), weights.end(), 0.0);
        if (w == 0.0 || !std::isfinite(w))
        {
            break;
        }
        double d = 0.0;
        bool converted = true;
        for (size_t i = 0; i < n && converted; ++i)
        {
            double m = 0.0;
            converted = MassOfTime(times[i], false, m);
            d += weights[i] * (rawMasses[i] - HPCRawMassToMass(m));
        }
        ok = converted && Put(next.dm, next.dm - d / w);
        break;
    }
    default:
        // 8, 9, 10 and every unknown option.
        break;
    }

    if (ok)
    {
        m_cc = next;
    }
    return CommonEnd(ok);
}

} // namespace KORU::QOR
