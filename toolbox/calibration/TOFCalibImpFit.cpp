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
#include <utility>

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

bool CTOFCalibImp::RootMasses(const std::vector<double>& masses, std::vector<double>& x)
{
    x.resize(masses.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        if (masses[i] < 0.0)
        {
            m_nStatus = kNotCalibrated;
            return false;
        }
        x[i] = std::sqrt(HPCMassToRawMass(masses[i]));
    }
    return true;
}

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
        std::vector<double> x;
        if (!RootMasses(masses, x))
        {
            return false;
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

// One optioned fit: the references in root mass, the polynomial fit with
// c2 held (at 0 for option 11 and for a first-order calibration) and a
// handler per option. A handler changes the calibrator's constants and
// returns whether it succeeded; the caller restores them on failure.
class CTOFCalibImp::COptionFit
{
public:
    COptionFit(CTOFCalibImp& imp, int32_t option, const std::vector<double>& times,
               const std::vector<double>& masses, std::vector<double> x)
        : m_Imp(imp), m_Times(times), m_Masses(masses), m_X(std::move(x)),
          m_bNoC2(option == FitOptions::kFitLine || imp.m_cc.option == 1),
          m_dC2Held(m_bNoC2 ? 0.0 : imp.m_cc.c2), m_dM1(imp.HPCMassToRawMass(masses[0]))
    {
        m_Fit.SetData(m_X, times, 2);
        m_Fit.SetCoefficientMode(0, 2);
        m_Fit.SetCoefficientValue(m_dC2Held, 2);
    }

    bool NoC2() const { return m_bNoC2; }
    bool C2Determined() const { return m_bC2Determined; }

    bool Run(CCalibrator& owner, int32_t option)
    {
        using namespace FitOptions;
        switch (option)
        {
        case kFitOffset:
            return Offset();
        case kFitSlope:
            return Slope();
        case kFitOffsetAndSlope:
        case kFitLine:
            return Size() == 1 ? OnePointC1() : TakeFit(false, true, true, false);
        case kFitRobustQuadratic:
            // Too few references for the robust fit: the plain one.
            return Size() < 10 ? m_Imp.CalibrateWithOption(owner, kFitQuadraticOrLine, m_Times, m_Masses)
                               : FullFit(true);
        case kFitQuadratic:
            return Size() == 1 ? OnePointC0() : LineOrFullFit();
        case kFitQuadraticOrLine:
        case kFitOffsetAndSlopeOrCubic:
            return Size() == 1 ? OnePointC1() : LineOrFullFit();
        case kFitSlopeAndQuadratic:
            return SlopeAndQuadratic();
        case kFitShiftOffset:
        case kFitRescale:
            return ShiftOrRescale(owner, option == kFitShiftOffset);
        default:
            return false;
        }
    }

private:
    size_t Size() const { return m_Times.size(); }
    bool OnePointC0() { return m_Imp.OnePointC0(m_Times[0], m_dM1, m_dC2Held); }
    bool OnePointC1() { return m_Imp.OnePointC1(m_Times[0], m_dM1, m_dC2Held); }

    // Runs the polynomial fit and takes the coefficients that it
    // determined; false when the fit or the c1 it gives fails.
    bool TakeFit(bool robust, bool takeC0, bool takeC1, bool takeC2)
    {
        const uint32_t status = robust ? m_Fit.FitRobust() : m_Fit.Fit();
        if (status != 1)
        {
            return false;
        }
        std::vector<double> p;
        m_Fit.GetCoefficients(p);
        CTOFCalibrationConstants& cc = m_Imp.m_cc;
        double c1 = cc.c1;
        if (takeC1 && !C1FromP1(p[1], c1))
        {
            return false;
        }
        if (takeC0)
        {
            cc.c0 = p[0];
        }
        if (takeC1)
        {
            cc.c1 = c1;
        }
        if (takeC2)
        {
            cc.c2 = p[2];
            m_bC2Determined = true;
        }
        return true;
    }

    // All three coefficients, p2 free unless the fit order excludes c2.
    bool FullFit(bool robust)
    {
        const bool withC2 = m_Imp.m_cc.option != 1;
        if (withC2)
        {
            m_Fit.SetCoefficientMode(1, 2);
        }
        return TakeFit(robust, true, true, withC2);
    }

    // Two references give the line (c0 and c1), more the full fit.
    bool LineOrFullFit() { return Size() == 2 ? TakeFit(false, true, true, false) : FullFit(false); }

    // c0 alone, c1 held (a c1 of about 0 has no slope to hold).
    bool Offset()
    {
        if (Size() == 1)
        {
            return OnePointC0();
        }
        const double c1 = m_Imp.m_cc.c1;
        if (!(std::fabs(c1) > 1e-8))
        {
            return false;
        }
        m_Fit.SetCoefficientMode(0, 1);
        m_Fit.SetCoefficientValue(std::sqrt(1e12 / std::fabs(c1)), 1);
        return TakeFit(false, true, false, false);
    }

    // c1 alone: the least-squares slope through the origin of the times
    // less c0 and the held c2 term.
    bool Slope()
    {
        CTOFCalibrationConstants& cc = m_Imp.m_cc;
        double s = 0.0, q = 0.0;
        for (size_t i = 0; i < Size(); ++i)
        {
            s += (m_Times[i] - (m_dC2Held * m_X[i] * m_X[i] + cc.c0)) * m_X[i];
            q += m_X[i] * m_X[i];
        }
        double c1 = 0.0;
        if (q > 1e-10 && C1FromP1(s / q, c1))
        {
            cc.c1 = c1;
            return true;
        }
        return false;
    }

    // One reference: c1; two: c1 and c2 with c0 held; more: the full fit.
    bool SlopeAndQuadratic()
    {
        if (Size() == 1)
        {
            return OnePointC1();
        }
        if (Size() == 2)
        {
            m_Fit.SetCoefficientMode(0, 0);
            m_Fit.SetCoefficientValue(m_Imp.m_cc.c0, 0);
            m_Fit.SetCoefficientMode(1, 2);
            return TakeFit(false, false, true, true);
        }
        return FullFit(false);
    }

    // Moves c0 by the mean time error (shift) or scales c1 by the squared
    // ratio of the mean calculated to the mean measured time.
    bool ShiftOrRescale(CCalibrator& owner, bool shift)
    {
        std::vector<double> calculated;
        const uint32_t status = owner.MassToRaw(m_Masses, calculated);
        m_Imp.m_nStatus = status;
        if (status != 1)
        {
            return false;
        }
        CTOFCalibrationConstants& cc = m_Imp.m_cc;
        const double tCalc = Mean(calculated);
        const double tMeas = Mean(m_Times);
        if (shift)
        {
            cc.c0 = cc.c0 - tCalc + tMeas;
        }
        else
        {
            const double r = tCalc / tMeas;
            cc.c1 = r * cc.c1 * r;
        }
        return true;
    }

    CTOFCalibImp& m_Imp;
    const std::vector<double>& m_Times;
    const std::vector<double>& m_Masses;
    std::vector<double> m_X;
    bool m_bNoC2;
    double m_dC2Held;
    double m_dM1;
    CPolynomialFit m_Fit;
    bool m_bC2Determined = false;
};

bool CTOFCalibImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                               const std::vector<double>& times,
                                               const std::vector<double>& masses, const std::vector<double>&)
{
    if (option == FitOptions::kFitStandard)
    {
        return Calibrate(owner, times, masses);
    }
    if (times.size() != masses.size())
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    const size_t n = times.size();
    std::vector<double> x;
    if (!RootMasses(masses, x))
    {
        return false;
    }
    if (n == 0)
    {
        return false;
    }

    const CTOFCalibrationConstants before = m_cc;
    COptionFit fit(*this, option, times, masses, std::move(x));
    bool ok = fit.Run(owner, option);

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
    else if (!fit.C2Determined() && fit.NoC2())
    {
        m_cc.c2 = 0.0;
    }

    AcceptFit();
    return ok;
}

} // namespace KORU::QOR
