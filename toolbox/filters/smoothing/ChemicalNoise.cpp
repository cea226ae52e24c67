/*
 * Fits a sinusoid with a period of one mass unit to a short window at each nominal mass and
 * subtracts it from the intensities. Filter checks the input, turns the nominal masses into
 * fractional point positions and local periods through the calibration transformator, then walks
 * the windows in rising mass. Every fit reads the untouched copy u while results go to smoothed,
 * so overlapping windows do not feed into each other and the later one wins. The amplitude history
 * and the level derived from it do pass from window to window, so the order matters.
 */
#include "toolbox/filters/smoothing/ChemicalNoise.h"

#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace KORU::QOR
{

CChemicalNoiseSmoothImp::CChemicalNoiseSmoothImp()
{
    // Filter casts this object to CChemNoiseParameter by reference, which throws std::bad_cast for
    // an object of another type.
    m_pParameter = std::make_unique<CChemNoiseParameter>();
}

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// The window of one nominal mass.
struct SWindow
{
    size_t start;
    size_t length;
    double period;
};

// The sinusoid tables of the last window length; reused while the length
// stays, even when the period differs a little.
struct STables
{
    void Prepare(size_t length, double period)
    {
        // Only the length is compared, so the first period seen with a length stays in force until
        // the length changes. Windows have at least 20 points, so the initial 0 makes the first
        // call fill the tables.
        if (length == m_Length)
        {
            return;
        }
        m_Length = length;
        cosT.resize(length);
        sinT.resize(length);
        for (size_t i = 0; i < length; ++i)
        {
            cosT[i] = std::cos(static_cast<double>(i) * kTwoPi / period);
            sinT[i] = std::sin(static_cast<double>(i) * kTwoPi / period);
        }
    }

    std::vector<double> cosT;
    std::vector<double> sinT;
    size_t m_Length = 0;
};

} // namespace

void CChemicalNoiseSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    const auto& parameter = dynamic_cast<const CChemNoiseParameter&>(*m_pParameter);
    double reduction = 0.0;
    parameter.GetReduction(reduction);
    const double f = 1.0 - reduction;
    TransformatorPtr transformator;
    if (y == nullptr || y->empty() || !parameter.GetCalibrationTransformator(transformator) || !transformator)
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    int32_t history = 5;
    parameter.GetHistoryLength(history);
    const size_t n = y->size();
    const std::vector<double> u = *y;

    const double mLow = transformator->IndexToMass(0);
    const double mHigh = std::min(transformator->IndexToMass(static_cast<int32_t>(n - 1)), kChemNoiseMassLimit);
    // Stopping two masses short leaves room for a two-period window that starts a quarter unit
    // below kLast.
    const double kLast = std::trunc(mHigh) - 2.0;
    double kFirst = std::trunc(mLow);
    // Finds the first nominal mass whose lower edge lies inside the data: for mLow 500.3 the edge
    // 499.75 fails and 500.75 passes, so kFirst becomes 501.
    while (kFirst - 0.25 < mLow)
    {
        kFirst += 1.0;
    }
    const double p0 = transformator->MassWidthToIndexWidth((mHigh + (kFirst - 0.25)) * 0.5, 1.0);
    uint32_t refusal = 0;
    // The negated comparison also refuses NaN masses. Past these tests history is at least 2 and
    // there are at least three nominal masses, which the casts to size_t below rely on.
    if (!(kLast - kFirst >= history))
    {
        refusal = kChemNoiseTooFewMasses;
    }
    else if (history < 2)
    {
        refusal = kChemNoiseShortHistory;
    }
    else if (!(p0 >= 1.0))
    {
        refusal = kChemNoiseTooFewPoints;
    }
    if (refusal != 0)
    {
        // The input stays as it came, also on these exits.
        WriteStatus(status, refusal);
        return;
    }

    const auto count = static_cast<size_t>(kLast - kFirst) + 1;
    std::vector<double> bounds(count);
    for (size_t j = 0; j < count; ++j)
    {
        bounds[j] = kFirst + static_cast<double>(j) - 0.25;
    }
    std::vector<double> fractional;
    transformator->MassesToDIndices(bounds, fractional);
    std::vector<double> periods(count, p0);
    // The distance between neighbouring edges is the local period in points. The last edge has no
    // successor and takes the period before it.
    for (size_t j = 0; j + 1 < count && j + 1 < fractional.size(); ++j)
    {
        periods[j] = fractional[j + 1] - fractional[j];
    }
    if (count >= 2)
    {
        periods[count - 1] = periods[count - 2];
    }

    std::vector<double> smoothed(n);
    // Points outside every window keep this scaled value; a window overwrites it with the unscaled
    // intensity less its correction.
    for (size_t i = 0; i < n; ++i)
    {
        smoothed[i] = f * u[i];
    }
    std::vector<double> levels(n, 0.0);
    const auto h = static_cast<size_t>(history);
    std::vector<double> amplitudes(h + 1, 0.0);
    size_t processed = 0;
    double level = 0.0;
    STables tables;
    std::vector<double> window;
    for (size_t j = 0; j < count && j < fractional.size(); ++j)
    {
        const double start = fractional[j] + 0.5;
        double p = periods[j];
        if (!(p >= 1.0))
        {
            p = p0;
        }
        double periodsInWindow = 2.0;
        // Doubles until the window spans at least 20 points: p = 3 goes through 6 and 12 to 24,
        // while p = 12.3 stays at two periods and gives 25 points. The loop ends because p is at
        // least 1 here.
        while (periodsInWindow * p < 20.0)
        {
            periodsInWindow *= 2.0;
        }
        const double lengthValue = std::trunc(periodsInWindow * p + 0.5);
        // A window as long as the spectrum has no valid start: skip it.
        if (!(lengthValue < static_cast<double>(n)) || !(start >= 0.0))
        {
            continue;
        }
        const auto length = static_cast<size_t>(lengthValue);
        size_t t = start < static_cast<double>(n) ? static_cast<size_t>(start) : n;
        // The length is below n at this point, so the start moved back from the end cannot become
        // negative.
        if (t + length >= n)
        {
            t = n - length - 1;
        }
        tables.Prepare(length, p);
        window.assign(u.begin() + static_cast<std::ptrdiff_t>(t),
                      u.begin() + static_cast<std::ptrdiff_t>(t + length));
        // The fit is made to the window less its mean: a window that is not a
        // whole number of periods would otherwise let a constant level leak
        // into both coefficients and write a ripple into flat data.
        double mean = 0.0;
        for (const double v : window)
        {
            mean += v;
        }
        mean /= static_cast<double>(length);
        double c = 0.0;
        double s = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            c += tables.cosT[i] * (window[i] - mean);
            s += tables.sinT[i] * (window[i] - mean);
        }
        // Over whole periods a sinusoid of height A makes these doubled sums A * length in
        // magnitude. For A = 10 and 25 points, amplitude is then 50, while c and s shrink to
        // coefficients of magnitude 10. The extra sqrt(length) cancels later in target /
        // amplitude.
        c *= 2.0;
        s *= 2.0;
        const double amplitude = std::sqrt(c * c + s * s) / std::sqrt(static_cast<double>(length));
        c /= static_cast<double>(length);
        s /= static_cast<double>(length);

        double lo = amplitudes[0];
        double hi = amplitudes[0];
        amplitudes[h] = amplitude;
        // lo and hi cover the h amplitudes before this window and its own. During the first h
        // windows a starting zero is still among them, so lo is 0 and nothing is subtracted.
        for (size_t i = 0; i < h; ++i)
        {
            amplitudes[i] = amplitudes[i + 1];
            lo = std::min(lo, amplitudes[i + 1]);
            hi = std::max(hi, amplitudes[i + 1]);
        }
        if (processed < h)
        {
            level = 0.0;
            ++processed;
        }
        double target = 0.0;
        // With h = 5 and amplitudes 10, 11, 12, 13, 14 and 14.5, hi is below 15, so level becomes
        // 12 and the full 14.5 goes. If the next amplitude is 40, the test fails and only 12 / 40
        // of the fitted sinusoid is taken.
        if (hi <= 1.5 * lo)
        {
            level = std::min(1.2 * lo, amplitude);
            target = amplitude;
        }
        else
        {
            target = std::min(level, amplitude);
        }
        double largest = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            double value = u[t + i];
            if (amplitude > 0.0)
            {
                const double correction = (c * tables.cosT[i] + s * tables.sinT[i]) * (target / amplitude);
                // The limit works point by point, so the parts of a ripple near its zero crossings
                // stay in the data.
                if (std::fabs(correction) >= 2.0)
                {
                    value = u[t + i] - correction;
                }
            }
            smoothed[t + i] = value;
            largest = std::max(largest, f < 1e-05 ? std::fabs(value) : std::fabs(value - u[t + i]));
        }
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(t),
                  levels.begin() + static_cast<std::ptrdiff_t>(t + length), largest);
    }
    *y = std::move(smoothed);
    static_cast<CSmoothingResult&>(*m_pResult).SetValues(levels);
}

} // namespace KORU::QOR
