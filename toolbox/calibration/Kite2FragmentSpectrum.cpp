#include "toolbox/calibration/Kite2FragmentSpectrum.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/Kite2CalibImp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace KORU::QOR
{

namespace Kite2FragmentSpectrum
{

namespace
{

constexpr double kSmallestMassBefore = 69.0;
constexpr double kLargestOpposedShift = 0.3;
constexpr double kDegenerate = 1e-08;
// A = sqrt(100.0) and B = 0.0 when no usable match pins the correction.
constexpr double kUnmatchedMass = 100.0;
constexpr double kSmallestParentMass = 600.0;
constexpr double kLowestWindowEnd = 300.0;
constexpr double kHighestLowerEnd = 400.0;
constexpr double kFirstHalfWidth = 150.0;
constexpr double kHalfWidthStep = 50.0;
constexpr size_t kEnoughPeaks = 10;
constexpr double kSameParentMass = 1.0;

size_t CountInside(const std::vector<double>& masses, double lo, double hi)
{
    return static_cast<size_t>(
        std::count_if(masses.begin(), masses.end(), [lo, hi](double x) { return x >= lo && x <= hi; }));
}

} // namespace

void RemoveShiftOutliers(std::vector<double>& before, std::vector<double>& times, std::vector<double>& after)
{
    const size_t n = std::min({before.size(), times.size(), after.size()});
    before.resize(n);
    times.resize(n);
    after.resize(n);
    if (n <= 1)
    {
        return;
    }
    std::vector<bool> keep(n, true);
    double reference = after[n - 1] - before[n - 1];
    for (size_t i = n - 1; i-- > 0;)
    {
        if (before[i] <= kSmallestMassBefore)
        {
            keep[i] = false;
            continue;
        }
        const double d = after[i] - before[i];
        if (std::fabs(d) > kLargestOpposedShift && d * reference < 0.0)
        {
            keep[i] = false;
            continue;
        }
        reference = d;
    }
    size_t out = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (keep[i])
        {
            before[out] = before[i];
            times[out] = times[i];
            after[out] = after[i];
            ++out;
        }
    }
    before.resize(out);
    times.resize(out);
    after.resize(out);
}

uint32_t MatchLowMassReferenceIons(CCalibrator& f, double tolerance, const std::vector<double>& times, double& a,
                                   double& b)
{
    std::vector<double> masses;
    f.RawToMass(times, masses);
    uint32_t count = 0;
    double massSum = 0.0;
    double shiftSum = 0.0;
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (const double m : kLowMassReferenceIons)
    {
        const double tm = f.MassToRaw(m);
        for (size_t j = 0; j < masses.size() && j < times.size(); ++j)
        {
            if (std::fabs(m - masses[j]) < tolerance)
            {
                const double shift = tm - times[j];
                const double x = std::sqrt(m);
                ++count;
                massSum += m;
                shiftSum += shift;
                sx += x;
                sxx += x * x;
                sy += shift;
                sxy += x * shift;
            }
        }
    }
    a = kUnmatchedMass;
    b = 0.0;
    if (count > 0)
    {
        const double n = static_cast<double>(count);
        a = massSum / n;
        b = shiftSum / n;
        if (count >= 2)
        {
            const double det = sxx * n - sx * sx;
            if (std::fabs(n) <= kDegenerate || std::fabs(det) <= kDegenerate)
            {
                a = kUnmatchedMass;
                b = 0.0;
            }
            else
            {
                const double slope = (sxy * n - sy * sx) / det;
                b = std::sqrt(a) * slope + (sy - slope * sx) / n;
            }
        }
    }
    a = std::sqrt(a);
    return count;
}

bool SelectMidRangeWindow(double parentMass, const std::vector<double>& masses, double& lo, double& hi)
{
    if (!(parentMass > kSmallestParentMass) || !std::isfinite(parentMass))
    {
        return false;
    }
    const double h = parentMass * 0.5;
    // Try k has the half-width 150 + 50 k; its window only grows with k. The
    // first try whose lower end h - w falls below 300.0 is the last. Both the
    // last try and the first try that holds enough masses are found by
    // bisection, so that a huge parent mass costs no more than a small one.
    const auto halfWidth = [](uint64_t k) { return kFirstHalfWidth + kHalfWidthStep * static_cast<double>(k); };
    const auto isLast = [&](uint64_t k) { return h - halfWidth(k) < kLowestWindowEnd; };
    const auto enough = [&](uint64_t k)
    {
        const double w = halfWidth(k);
        return CountInside(masses, std::min(h - w, kHighestLowerEnd), h + w) >= kEnoughPeaks;
    };
    const auto firstWhere = [](uint64_t low, uint64_t high, const auto& holds)
    {
        // The smallest k in [low, high] where holds(k), given holds(high).
        while (low < high)
        {
            const uint64_t mid = low + (high - low) / 2;
            if (holds(mid))
            {
                high = mid;
            }
            else
            {
                low = mid + 1;
            }
        }
        return low;
    };
    // Beyond 2^52 tries the half-width no longer grows; such a parent mass
    // takes the last window there.
    constexpr uint64_t kMostTries = uint64_t{1} << 52;
    const uint64_t last = isLast(kMostTries) ? firstWhere(0, kMostTries, isLast) : kMostTries;
    if (last > 0 && enough(last - 1))
    {
        const double w = halfWidth(firstWhere(0, last - 1, enough));
        lo = std::min(h - w, kHighestLowerEnd);
        hi = h + w;
        return true;
    }
    const double w = h - kLowestWindowEnd;
    lo = h - w;
    hi = h + w;
    return true;
}

uint32_t SelectMidRangePeaks(CCalibrator& f, double parentMass, const std::vector<double>& masses,
                             const std::vector<double>& times, std::vector<double>& x, std::vector<double>& y)
{
    x.clear();
    y.clear();
    double lo = 0.0;
    double hi = 0.0;
    if (!SelectMidRangeWindow(parentMass, masses, lo, hi))
    {
        return 0;
    }
    for (size_t j = 0; j < masses.size() && j < times.size(); ++j)
    {
        const double m = masses[j];
        if (m >= lo && m <= hi)
        {
            x.push_back(std::sqrt(m));
            y.push_back(f.MassToRaw(m) - times[j]);
        }
    }
    return static_cast<uint32_t>(y.size());
}

void CorrectParentCoefficients(std::vector<double>& c, const std::vector<double>& x, const std::vector<double>& y,
                               double a, double b, double parentMass, double dT)
{
    const double s0 = std::sqrt(parentMass);
    double numerator = 0.0;
    double denominator = 0.0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    {
        const double u = x[i] - s0;
        const double v = x[i] - a;
        const double r = y[i] - u * b / (a - s0);
        numerator += r * v * u;
        denominator += (v * u) * (v * u);
    }
    double curvature = 0.0;
    double root = 0.0;
    if (std::fabs(denominator) > kDegenerate)
    {
        curvature = numerator / denominator;
        // A curvature of exactly 0.0 leaves the second root undefined: the
        // correction is then the shift alone, as for a degenerate fit.
        if (curvature != 0.0)
        {
            root = a - b / ((a - s0) * curvature);
        }
    }
    c[0] -= root * curvature * s0 + dT;
    c[1] += (root + s0) * curvature;
    c[2] -= curvature;
}

void StoreLocalPolynomial(std::vector<CCalibPolynomial>& locals, const CCalibPolynomial& corrected,
                          double parentMass)
{
    CCalibPolynomial copy = corrected;
    copy.parentMass = parentMass;
    if (locals.empty())
    {
        locals.push_back(copy);
        return;
    }
    size_t nearest = 0;
    double distance = std::fabs(locals[0].parentMass - parentMass);
    for (size_t i = 1; i < locals.size(); ++i)
    {
        const double d = std::fabs(locals[i].parentMass - parentMass);
        if (d < distance)
        {
            nearest = i;
            distance = d;
        }
    }
    if (distance < kSameParentMass)
    {
        locals[nearest] = copy;
        return;
    }
    const auto at = locals.begin() + static_cast<std::ptrdiff_t>(nearest);
    locals.insert(locals[nearest].parentMass > parentMass ? at : at + 1, copy);
}

} // namespace Kite2FragmentSpectrum

using namespace Kite2FragmentSpectrum;

bool CKite2CalibImp::RecalibrateFragmentSpectrum(double tolerance, CCalibrator& owner, const std::vector<double>& times)
{
    if (times.size() < 3 || m_cc.parentPolynomial.coefficients.size() < 3)
    {
        return false;
    }
    const StatisticalMassRecalibration recalibrate = GetStatisticalMassRecalibration();
    if (recalibrate == nullptr)
    {
        m_nStatus = CalibrationStatus::kNotSupported;
        return false;
    }
    const double parent = m_cc.parentMass;

    // Every conversion goes through a working copy of the facade, so that
    // nothing of this calibrator changes before the correction is fitted.
    // The first conversion is the calibrator's own: the copy holds a clone
    // of it.
    CCalibrator f(owner);
    std::vector<double> masses;
    f.RawToMass(times, masses);
    double dT = 0.0;
    if (masses.size() == times.size() && std::fabs(masses.back() - parent) < tolerance)
    {
        // The last peak is the parent: the working copy's TKite moves so that
        // it lands on the parent mass.
        dT = f.MassToRaw(parent) - times.back();
        CKite2CalibrationConstants pinned;
        f.GetCalibConstants(pinned);
        pinned.SetTKiteAdjusted(pinned.GetTKiteAdjusted() - dT);
        f.SetCalibConstants(pinned);
    }

    std::vector<double> before;
    f.RawToMass(times, before);
    if (before.size() != times.size())
    {
        return false;
    }
    std::vector<double> after = before;
    const bool parentLast = std::fabs(before.back() - parent) < tolerance;
    // Around the engine the masses are scaled by 2 - P / last and back by
    // P / last' (with the last mass the engine gives back), so that the
    // last one ends on P.
    if (parentLast)
    {
        const double k = parent / after.back() - 1.0;
        for (double& x : after)
        {
            x -= k * x;
        }
    }
    recalibrate(after);
    if (after.size() != before.size())
    {
        return false;
    }
    if (parentLast)
    {
        const double k = parent / after.back() - 1.0;
        for (double& x : after)
        {
            x += k * x;
        }
    }

    std::vector<double> kept = times;
    RemoveShiftOutliers(before, kept, after);
    double a = 0.0;
    double b = 0.0;
    MatchLowMassReferenceIons(f, tolerance, kept, a, b);
    std::vector<double> x;
    std::vector<double> y;
    if (SelectMidRangePeaks(f, parent, after, kept, x, y) < 3)
    {
        return false;
    }

    CorrectParentCoefficients(m_cc.parentPolynomial.coefficients, x, y, a, b, parent, dT);
    m_cc.polynomialMode = 3;
    StoreLocalPolynomial(m_cc.localPolynomials, m_cc.parentPolynomial, parent);
    SetCalibConstants(CKite2CalibrationConstants(m_cc));
    return true;
}

} // namespace KORU::QOR
