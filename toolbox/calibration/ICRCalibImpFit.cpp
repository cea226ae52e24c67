// Fits of the ICR calibrator. In reciprocal variables the models are
// polynomials: models 0 and 4 fit f = a0 + a1 / m (B = -a0, C = a1), models 1
// and 5 f = a0 + a1 / m + a2 / m^2, models 3 and 6 m = a0 + a1 / f + a2 / f^2.
#include "toolbox/calibration/ICRCalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

} // namespace

bool CICRCalibImp::Calibrate(CCalibrator&, const std::vector<double>& raws, const std::vector<double>& masses)
{
    const int32_t model = m_cc.option;
    if (model < 0 || model > 6)
    {
        return false;
    }
    const bool massAxis = model == 0 || model == 1 || model == 4 || model == 5;
    const size_t common = std::min(raws.size(), masses.size());
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < common; ++i)
    {
        if (!(raws[i] > 0.0))
        {
            continue;
        }
        const double m = HPCMassToRawMass(masses[i]);
        x.push_back(massAxis ? 1.0 / m : 1.0 / raws[i]);
        y.push_back(massAxis ? raws[i] : m);
    }
    const size_t n = x.size();
    // References that all lie at one raw value determine no relation (the
    // models with the raw value on the fitted axis would get C = 0).
    bool oneRaw = true;
    for (size_t i = 1; i < n && oneRaw; ++i)
    {
        oneRaw = (massAxis ? y[i] == y[0] : x[i] == x[0]);
    }
    if (n > 0 && oneRaw)
    {
        return false;
    }

    CICRCalibrationConstants next = m_cc;
    CCentralService service;
    if ((model == 0 || model == 2 || model == 4) && n >= 3)
    {
        double a0 = 0.0, a1 = 0.0;
        if (service.FitLine(x, y, a0, a1) != 1)
        {
            return false;
        }
        // Model 2 keeps its constants: the fit only has to succeed.
        if (model != 2)
        {
            next.A = 0.0;
            next.B = -a0;
            next.C = a1;
        }
    }
    else if ((model == 1 || model == 3 || model == 5 || model == 6) && n >= 4)
    {
        double a0 = 0.0, a1 = 0.0, a2 = 0.0;
        if (service.FitQuadratic(x, y, a0, a1, a2) != 1)
        {
            return false;
        }
        next.A = a2;
        next.B = a0;
        next.C = a1;
    }
    else
    {
        return false;
    }
    // References at a mass of 0 or with non-finite values give no usable
    // constants.
    if (!std::isfinite(next.A) || !std::isfinite(next.B) || !std::isfinite(next.C))
    {
        return false;
    }

    if (model == 1 || model == 5)
    {
        // The root that reproduces the references better; the conversions'
        // status effects apply.
        double sums[2] = {0.0, 0.0};
        for (int root : {1, 0})
        {
            next.rootFlag = root == 1;
            for (size_t i = 0; i < n; ++i)
            {
                double m = 0.0;
                if (MassOfRaw(next, y[i], m))
                {
                    m = HPCRawMassToMass(m);
                }
                const double d = m - 1.0 / x[i];
                sums[root] += d * d;
            }
        }
        next.rootFlag = sums[0] > sums[1];
    }

    m_cc = next;
    AcceptFit();
    return true;
}

bool CICRCalibImp::CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                       const std::vector<double>& masses)
{
    if (option != 8 && option != 9)
    {
        return Calibrate(owner, raws, masses);
    }
    const int32_t model = m_cc.option;
    bool ok = false;
    if (option == 8)
    {
        // Mean relative mass correction.
        std::vector<double> calculated;
        RawToMass(raws, calculated);
        const size_t common = std::min(calculated.size(), masses.size());
        double s = 0.0;
        size_t count = 0;
        for (size_t i = 0; i < common; ++i)
        {
            if (calculated[i] > 1e-10)
            {
                s += (masses[i] - calculated[i]) / calculated[i];
                ++count;
            }
        }
        if (count > 0)
        {
            const double factor = ((s * 1e6) / static_cast<double>(count)) / 1e6 + 1.0;
            if (model == 0 || model == 1 || model == 4 || model == 5)
            {
                m_cc.A *= factor;
                m_cc.C *= factor;
            }
            else if (model == 3 || model == 6)
            {
                m_cc.A *= factor;
                m_cc.B *= factor;
                m_cc.C *= factor;
            }
            ok = true;
        }
    }
    else
    {
        // Mean raw-value correction.
        // A reference without a frequency (or a calibrator at status 100)
        // leaves 0.0 in its place, which would shift B by that raw value.
        std::vector<double> calculated;
        const uint32_t converted = MassToRaw(masses, calculated);
        const size_t n = std::min(raws.size(), calculated.size());
        if (converted == 1 && n > 0)
        {
            double sum = 0.0;
            for (size_t i = 0; i < n; ++i)
            {
                sum += raws[i] - calculated[i];
            }
            const double mean = sum / static_cast<double>(n);
            if (model == 0 || model == 4)
            {
                m_cc.B -= mean;
            }
            else if (model == 1 || model == 5)
            {
                // Without the quadratic term the mass conversion reads B as
                // models 0 and 4 do.
                m_cc.B += std::fabs(m_cc.A) > 1e-32 ? mean : -mean;
            }
            ok = true;
        }
    }
    m_nStatus = m_cc.CheckConstants();
    return ok;
}

} // namespace KORU::QOR
