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

// The option that `option` hands over to for n references, or `option`
// itself when it runs with them.
int32_t HandOverOption(int32_t option, size_t n)
{
    using namespace FitOptions;
    switch (option)
    {
    case kFitQuadratic:
        return n == 1 ? kFitOffset : (n == 2 ? kFitLine : option);
    case kFitQuadraticOrLine:
        return n <= 2 ? kFitLine : option;
    case kFitSlopeAndQuadratic:
        return n == 1 ? kFitLine : (n >= 3 ? kFitQuadratic : option);
    case kFitQuadraticMassOffset:
    case kFitCubicKeptMassOffset:
        return n <= 3 ? kFitQuadraticOrLine : option;
    case kFitCubicMassOffset:
        return n <= 4 ? kFitQuadraticMassOffset : option;
    case kFitLineWithoutMassOffset:
        return kFitLine;
    case kFitQuadraticWithoutMassOffset:
        return kFitQuadraticOrLine;
    case kFitOffsetAndSlopeOrCubic:
        return n < 5 ? kFitOffsetAndSlope : kFitCubicMassOffset;
    default:
        return option;
    }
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

// One optioned fit over at least one reference: the root masses, the
// polynomial fit with a2 and a3 held (at 0 for option 11) and a handler per
// option. A handler works on a copy of the constants, which replaces them
// only when it succeeds; a fit without solution or a non-finite constant
// fails it.
class CTOF2CalibImp::COptionFit
{
public:
    COptionFit(CTOF2CalibImp& imp, int32_t option, const std::vector<double>& times,
               const std::vector<double>& masses, const std::vector<double>& weights)
        : m_Imp(imp), m_Times(times), m_Masses(masses), m_Weights(weights), m_Next(imp.m_cc),
          m_RawMasses(times.size()), m_U(times.size())
    {
        for (size_t i = 0; i < times.size(); ++i)
        {
            m_RawMasses[i] = imp.HPCMassToRawMass(masses[i]);
            m_U[i] = std::sqrt(m_RawMasses[i] + imp.m_cc.dm);
        }
        const bool noHigher = option == FitOptions::kFitLine;
        m_dA2Held = noHigher ? 0.0 : imp.m_cc.c2;
        m_dA3Held = noHigher ? 0.0 : imp.m_cc.c3;
        m_dM1 = m_RawMasses[0] + imp.m_cc.dm;
        m_Fit.SetData(m_U, times, 3);
        m_Fit.SetCoefficientMode(0, 2);
        m_Fit.SetCoefficientValue(m_dA2Held, 2);
        m_Fit.SetCoefficientMode(0, 3);
        m_Fit.SetCoefficientValue(m_dA3Held, 3);
    }

    const CTOF2CalibrationConstants& Result() const { return m_Next; }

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
            return OffsetAndSlope(option == kFitLine);
        case kFitRobustQuadratic:
            return Quadratic(true);
        case kFitQuadratic:
        case kFitQuadraticOrLine:
            // Three or more references (fewer were handed over).
            return Quadratic(false);
        case kFitSlopeAndQuadratic:
            return SlopeAndQuadratic();
        case kFitShiftOffset:
        case kFitRescale:
            return ShiftOrRescale(owner, option == kFitShiftOffset);
        case kFitQuadraticMassOffset:
            return QuadraticMassOffset();
        case kFitCubicMassOffset:
        case kFitCubicKeptMassOffset:
            return CubicMassOffset(option == kFitCubicMassOffset);
        case kFitMoveMassOffset:
            return MoveMassOffset();
        default:
            // 8, 9, 10 and every unknown option.
            return false;
        }
    }

private:
    size_t Size() const { return m_Times.size(); }

    bool RunFit(bool robust)
    {
        if ((robust ? m_Fit.FitRobust() : m_Fit.Fit()) != 1)
        {
            return false;
        }
        m_Fit.GetCoefficients(m_A);
        return true;
    }

    // c0 alone with A held; one reference places c0 under the held terms.
    bool Offset()
    {
        if (Size() == 1)
        {
            const double m1 = m_dM1;
            if (!(m1 > 0.0))
            {
                return false;
            }
            const double higher = m_Next.c2 * m1 + m_Next.c3 * m1 * std::sqrt(m1);
            if (m_Next.c1 > 1e-8)
            {
                return Put(m_Next.c0, m_Times[0] - (std::sqrt(m1 * 1e12 / m_Next.c1) + higher));
            }
            if (m_Next.c1 == 0.0)
            {
                return Put(m_Next.c0, m_Times[0] - higher);
            }
            return false;
        }
        double aHeld = 0.0;
        if (std::fabs(m_Next.c1) > 1e-8)
        {
            aHeld = std::sqrt(1e12 / std::fabs(m_Next.c1));
        }
        else if (m_Next.c1 != 0.0)
        {
            return false;
        }
        m_Fit.SetCoefficientMode(0, 1);
        m_Fit.SetCoefficientValue(aHeld, 1);
        return RunFit(false) && Put(m_Next.c0, m_A[0]);
    }

    // A alone: the least-squares slope through the origin of the times
    // less the held terms.
    bool Slope()
    {
        double s = 0.0;
        double r = 0.0;
        for (size_t i = 0; i < Size(); ++i)
        {
            const double ui = m_U[i];
            const double residual = m_Times[i] - (m_Next.c0 + m_Next.c2 * ui * ui + m_Next.c3 * ui * ui * ui);
            s += ui * ui;
            r += ui * residual;
        }
        return s > 1e-10 && PutC1FromA(m_Next.c1, r / s);
    }

    // c0 and A (one reference: A alone); the line also clears c2 and c3.
    bool OffsetAndSlope(bool line)
    {
        bool ok = false;
        if (Size() == 1)
        {
            const double m1 = m_dM1;
            if (!(m1 > 0.0))
            {
                return false;
            }
            const double r = m_Times[0] - (m_Next.c0 + m_dA2Held * m1 + m_dA3Held * m1 * std::sqrt(m1));
            ok = std::fabs(r) > 1e-8 && Put(m_Next.c1, m1 * 1e12 / (r * r));
        }
        else
        {
            ok = RunFit(false) && PutC1FromA(m_Next.c1, m_A[1]) && Put(m_Next.c0, m_A[0]);
        }
        if (ok && line)
        {
            m_Next.c2 = 0.0;
            m_Next.c3 = 0.0;
        }
        return ok;
    }

    // c0, A and c2 (robust or plain), c3 cleared.
    bool Quadratic(bool robust)
    {
        m_Fit.SetCoefficientMode(1, 2);
        const bool ok = RunFit(robust) && PutC1FromA(m_Next.c1, m_A[1]) && Put(m_Next.c0, m_A[0]) &&
                        Put(m_Next.c2, m_A[2]);
        m_Next.c3 = 0.0;
        return ok;
    }

    // Two references: A and c2 with c0 held, c3 cleared.
    bool SlopeAndQuadratic()
    {
        m_Fit.SetCoefficientMode(0, 0);
        m_Fit.SetCoefficientValue(m_Next.c0, 0);
        m_Fit.SetCoefficientMode(1, 2);
        const bool ok = RunFit(false) && PutC1FromA(m_Next.c1, m_A[1]) && Put(m_Next.c2, m_A[2]);
        m_Next.c3 = 0.0;
        return ok;
    }

    // Moves c0 by the mean time error (shift) or scales c1 by the squared
    // ratio of the mean calculated to the mean measured time.
    bool ShiftOrRescale(CCalibrator& owner, bool shift)
    {
        std::vector<double> calculated;
        const uint32_t status = owner.MassToRaw(m_Masses, calculated);
        m_Imp.m_nStatus = status;
        if (status != 1 || calculated.empty())
        {
            return false;
        }
        const double tCalc = Mean(calculated);
        const double tMeas = Mean(m_Times);
        if (shift)
        {
            return Put(m_Next.c0, tMeas + m_Next.c0 - tCalc);
        }
        const double q = tCalc / tMeas;
        return tMeas != 0.0 && Put(m_Next.c1, q * m_Next.c1 * q);
    }

    bool QuadraticMassOffset()
    {
        const bool ok = m_Imp.CalibrateQuadraticDM(m_Times, m_RawMasses, m_Weights, m_Next.c0, m_Next.c1,
                                                   m_Next.c2, m_Next.dm, true) &&
                        std::fabs(m_Next.c1) > 1e-8;
        m_Next.c3 = 0.0;
        return ok;
    }

    bool CubicMassOffset(bool searchOffset)
    {
        return m_Imp.CalibrateCubicDM(m_Times, m_RawMasses, m_Weights, m_Next.c0, m_Next.c1, m_Next.c2,
                                      m_Next.c3, m_Next.dm, searchOffset) &&
               std::fabs(m_Next.c1) > 1e-8;
    }

    // Moves the mass offset by the weighted mean mass error. Every time
    // needs a weight and a mass, and the weights a non-zero sum.
    bool MoveMassOffset()
    {
        const size_t n = Size();
        if (m_Weights.size() < n)
        {
            return false;
        }
        if (!m_Imp.m_bValid)
        {
            m_Imp.m_nStatus = kNotCalibrated;
            return false;
        }
        const double w = std::accumulate(m_Weights.begin(), m_Weights.end(), 0.0);
        if (w == 0.0 || !std::isfinite(w))
        {
            return false;
        }
        double d = 0.0;
        bool converted = true;
        for (size_t i = 0; i < n && converted; ++i)
        {
            double m = 0.0;
            converted = m_Imp.MassOfTime(m_Times[i], false, m);
            d += m_Weights[i] * (m_RawMasses[i] - m_Imp.HPCRawMassToMass(m));
        }
        return converted && Put(m_Next.dm, m_Next.dm - d / w);
    }

    CTOF2CalibImp& m_Imp;
    const std::vector<double>& m_Times;
    const std::vector<double>& m_Masses;
    const std::vector<double>& m_Weights;
    CTOF2CalibrationConstants m_Next;
    std::vector<double> m_RawMasses;
    std::vector<double> m_U;
    double m_dA2Held = 0.0;
    double m_dA3Held = 0.0;
    double m_dM1 = 0.0;
    CPolynomialFit m_Fit;
    std::vector<double> m_A;
};

bool CTOF2CalibImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                                const std::vector<double>& times,
                                                const std::vector<double>& masses,
                                                const std::vector<double>& weights)
{
    using namespace FitOptions;
    switch (option)
    {
    case kFitStandard:
        return Calibrate(owner, times, masses);
    case kFitDefault:
        return CalibrateDefault(owner, times, masses, true);
    case kFitDefaultWithoutCubic:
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
    if (n == 0)
    {
        return false;
    }

    if (option == kFitLineWithoutMassOffset || option == kFitQuadraticWithoutMassOffset)
    {
        m_cc.dm = 0.0;
    }
    const int32_t handedOver = HandOverOption(option, n);
    if (handedOver != option)
    {
        return CalibrateWithOptionWeighted(owner, handedOver, times, masses, weights);
    }
    if (option == kFitRobustQuadratic && n < 10)
    {
        // Too few references for the robust fit: the plain one.
        return CommonEnd(CalibrateWithOption(owner, kFitQuadraticOrLine, times, masses));
    }

    COptionFit fit(*this, option, times, masses, weights);
    const bool ok = fit.Run(owner, option);
    if (ok)
    {
        m_cc = fit.Result();
    }
    return CommonEnd(ok);
}

} // namespace KORU::QOR
