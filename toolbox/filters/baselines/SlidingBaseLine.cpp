/*
 * Follows a trace with a level that moves by a small share of each accepted point's distance, and
 * gives out the distance to that level as the corrected value. Filter hands the whole vector to
 * Run, which checks the range, lets Initialise find the start level and step on a fresh start,
 * derives the decay constants and then walks the points in order. Level, bands, counters and sums
 * stay in m_State between calls, so the pieces of a growing trace must arrive in order.
 */
#include "toolbox/filters/baselines/SlidingBaseLine.h"

#include "toolbox/core/Distributions.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/estimators/BaseLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

constexpr double kDefaultTimeConstant = 5000.0;
constexpr size_t kInitialWindow = 4000;

// The smallest positive distance between neighbouring values of the
// window; 0 when they are all equal.
double SmallestPositiveStep(const std::vector<double>& data, size_t start, size_t length)
{
    double smallest = 0.0;
    for (size_t i = start + 1; i < start + length; ++i)
    {
        const double d = std::abs(data[i] - data[i - 1]);
        // A result of 0 also means that nothing was found yet, so the first positive difference is
        // taken whatever its size. For 5, 5, 7, 8 the differences are 0, 2, 1 and the result is 1.
        if (d > 0.0 && (smallest == 0.0 || d < smallest))
        {
            smallest = d;
        }
    }
    return smallest;
}

void Write(std::vector<double>* output, size_t i, double value)
{
    if (output != nullptr)
    {
        (*output)[i] = value;
    }
}

} // namespace

CSldBaseLineImp::CSldBaseLineImp()
{
    m_pParameter = std::make_unique<CSlidingBaseLineParameter>();
}

void CSldBaseLineImp::ClearState()
{
    m_State = SState();
}

void CSldBaseLineImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    if (AcceptParameter(parameter, status, kBaseLineParameterRefused, true))
    {
        // The state holds settings read from the old parameter; without clearing it the next run
        // would go on with them.
        ClearState();
        WriteStatus(status, 1);
    }
}

// The limits use the two fractions, so Initialise must have read those before. With t = 5000 and
// fractions 0.1 and 0.6 the decay is 0.9998 and the limits are 500 and 3000.
void CSldBaseLineImp::SetTimeConstant(double t)
{
    m_State.m_dTimeConstant = t;
    m_State.m_dInverseTime = 1.0 / t;
    m_State.m_dDecay = 1.0 - m_State.m_dInverseTime;
    m_State.m_dBelowLimit = t * m_State.m_dBelowFraction;
    m_State.m_dAboveLimit = t * m_State.m_dAboveFraction;
    static_cast<CBaseLineResult&>(*m_pResult).SetTimeConstant(t);
}

uint32_t CSldBaseLineImp::Initialise(const std::vector<double>& data, size_t start, size_t length)
{
    const auto& parameter = dynamic_cast<const CSlidingBaseLineParameter&>(*m_pParameter);
    m_State.m_bZeroOutput = false;
    parameter.GetZeroOutput(m_State.m_bZeroOutput);
    m_State.m_dBelowFraction = 0.1;
    m_State.m_dAboveFraction = 0.6;
    parameter.GetBelowFraction(m_State.m_dBelowFraction);
    parameter.GetAboveFraction(m_State.m_dAboveFraction);
    double t = 0.0;
    // A time constant that is not a positive number would divide by zero or
    // turn the level's weights around: it counts as not given.
    if (parameter.GetTimeConstant(t) && t > 0.0 && std::isfinite(t))
    {
        SetTimeConstant(t);
        m_State.m_bTimeConstantGiven = true;
    }
    double fraction = 0.0;
    if (parameter.GetOption1(fraction))
    {
        m_State.m_dPercent = static_cast<double>(FractionToPercent(fraction));
    }
    const std::vector<double> window(data.begin() + static_cast<std::ptrdiff_t>(start),
                                     data.begin() + static_cast<std::ptrdiff_t>(start + length));
    const auto count = static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
    m_State.m_dBase = 0.0;
    m_State.m_dStep = 0.0;
    uint32_t status = 1;
    double spread = 0.0;
    if (!parameter.GetStartLevel(m_State.m_dBase))
    {
        status = static_cast<uint32_t>(RobustLevelAndSpread(window, count, m_State.m_dBase, spread));
        m_State.m_dStep = spread;
    }
    if (status != 1)
    {
        return status;
    }
    if (!parameter.GetStartStep(m_State.m_dStep))
    {
        double difference = 0.0;
        const CDistributions distributions;
        if (distributions.MeanAbsoluteDifference(window, 0, static_cast<uint32_t>(count), 1, 1.0, 1.5, difference) ==
                1 &&
            difference != 0.0)
        {
            m_State.m_dStep = difference;
        }
        else
        {
            // A mean difference of 0 is no use as a step, so the robust spread takes its place.
            // The level found along with it is dropped; the start level stays.
            double level = 0.0;
            status = static_cast<uint32_t>(RobustLevelAndSpread(window, count, level, m_State.m_dStep));
            if (status != 1)
            {
                return status;
            }
        }
    }
    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    // The result gets the step before the minimum or the replacement for 0 changes it.
    result.SetStartStep(m_State.m_dStep);
    result.SetStartLevel(m_State.m_dBase);
    double minimum = 0.0;
    if (parameter.GetMinimumStep(minimum))
    {
        m_State.m_dStep = std::max(m_State.m_dStep, minimum);
    }
    else if (m_State.m_dStep == 0.0)
    {
        // Bands grow only by the step: a step of 0 (a flat start, such as a
        // trace that begins with zeros) would freeze them for good.
        m_State.m_dStep = SmallestPositiveStep(data, start, length);
    }
    return 1;
}

void CSldBaseLineImp::Run(const std::vector<double>* data, std::vector<double>* output, size_t start, size_t end,
                          uint32_t* status)
{
    // A started run continues when start is not later than the next point due. With last index 99,
    // a start of 0 goes on at point 100, while a start of 150 leaves a gap and begins afresh.
    const bool continues = m_State.m_bStarted && static_cast<size_t>(m_State.m_nLastIndex) + 1 > start;
    size_t from = start;
    if (continues)
    {
        from = static_cast<size_t>(m_State.m_nLastIndex) + 1;
    }
    else
    {
        m_State.m_bStarted = false;
    }
    if (data == nullptr || m_pParameter == nullptr)
    {
        WriteStatus(status, kSlidingMissingData);
        return;
    }
    const size_t n = data->size();
    if (end >= n || start >= n || end < start || (output != nullptr && output->size() != n))
    {
        WriteStatus(status, kSlidingBadRange);
        return;
    }
    if (continues)
    {
        WriteStatus(status, 1);
    }
    // Index 0 is also the cleared value, so it cannot serve as proof that points were done.
    if (end <= m_State.m_nLastIndex && m_State.m_nLastIndex != 0)
    {
        return;
    }
    const size_t count = end - start + 1;
    if (!m_State.m_bStarted)
    {
        // The start window is 4000 points or a 25th of the range, whichever is more, cut to the
        // range: 1000 points give 1000, 50000 give 4000 and 200000 give 8000.
        const size_t length = std::min(count, std::max(kInitialWindow, count / 25));
        const uint32_t initialised = Initialise(*data, start, length);
        WriteStatus(status, initialised);
        if (initialised != 1)
        {
            return;
        }
    }
    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    if (!m_State.m_bTimeConstantGiven)
    {
        // Without a given constant this is worked out again on a continued run, so with a
        // percentage it follows the length of the range: 100000 points at 5 give 20000, while
        // 10000 points give the default 5000.
        SetTimeConstant(m_State.m_dPercent == 0.0 ? kDefaultTimeConstant
                                          : std::max(kDefaultTimeConstant, static_cast<double>(count) / m_State.m_dPercent));
    }
    if (!m_State.m_bStarted)
    {
        m_State.m_dSum = 0.0;
        m_State.m_dSumSquares = 0.0;
        m_State.m_nAccepted = 0;
        // The counters start at their limits, so the first point outside a band already widens it.
        // This needs the limits set just above.
        m_State.m_dAboveCounter = m_State.m_dAboveLimit;
        m_State.m_dBelowCounter = m_State.m_dBelowLimit;
        m_State.m_dUpperBand = m_State.m_dStep;
        m_State.m_dLowerBand = m_State.m_dStep;
    }
    m_State.m_bStarted = true;
    for (size_t i = from; i <= end; ++i)
    {
        // The value is copied and measured before the point moves the level, so output may
        // overwrite data.
        const double v = (*data)[i];
        const double d = v - m_State.m_dBase;
        if (d > m_State.m_dUpperBand)
        {
            Write(output, i, d);
            m_State.m_dAboveCounter += 1.0;
            // If every point lies above the band the counter climbs towards t, so the limit acts
            // as a share of recent points: at 0.6 the band widens once roughly 60 percent of them
            // lie above it.
            if (m_State.m_dAboveCounter > m_State.m_dAboveLimit)
            {
                m_State.m_dUpperBand += m_State.m_dStep;
            }
        }
        else
        {
            // This branch also takes the points below the lower band, so the zero option blanks
            // them too.
            Write(output, i, m_State.m_bZeroOutput ? 0.0 : d);
            if (d < -m_State.m_dLowerBand)
            {
                m_State.m_dBelowCounter += 1.0;
                if (m_State.m_dBelowCounter > m_State.m_dBelowLimit)
                {
                    m_State.m_dLowerBand += m_State.m_dStep;
                }
            }
            else
            {
                m_State.m_dBase += d * m_State.m_dInverseTime;
                ++m_State.m_nAccepted;
                m_State.m_dSum += v;
                m_State.m_dSumSquares += v * v;
            }
        }
        // A band narrows only while its counter is under the limit, and stops once it is no wider
        // than the step.
        if (m_State.m_dLowerBand > m_State.m_dStep && m_State.m_dBelowCounter < m_State.m_dBelowLimit)
        {
            m_State.m_dLowerBand *= m_State.m_dDecay;
        }
        if (m_State.m_dUpperBand > m_State.m_dStep && m_State.m_dAboveCounter < m_State.m_dAboveLimit)
        {
            m_State.m_dUpperBand *= m_State.m_dDecay;
        }
        m_State.m_dAboveCounter *= m_State.m_dDecay;
        m_State.m_dBelowCounter *= m_State.m_dDecay;
    }
    // The sums cover the accepted points since the start, not just this call. Accepted values 1,
    // 2, 3 give a variance of 14 / 3 - 4 = 0.667, a noise of 0.816 and a level of 2.449.
    double noise = m_State.m_dStep;
    if (m_State.m_nAccepted >= 2)
    {
        const double accepted = static_cast<double>(m_State.m_nAccepted);
        const double mean = m_State.m_dSum / accepted;
        const double variance = m_State.m_dSumSquares / accepted - mean * mean;
        // Rounding can leave a tiny negative variance: no spread then.
        noise = variance > 0.0 ? std::sqrt(variance) : 0.0;
    }
    result.SetBaseLevel(m_State.m_dBase);
    result.SetLevel(3.0 * noise);
    m_State.m_nLastIndex = static_cast<uint32_t>(std::min<size_t>(end, std::numeric_limits<uint32_t>::max()));
}

void CSldBaseLineImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (y == nullptr)
    {
        Run(nullptr, nullptr, 0, 0, status);
        return;
    }
    // An empty y gives an end index beyond the data: 701.
    Run(y, y, 0, y->empty() ? 0 : y->size() - 1, status);
}

} // namespace KORU::QOR
