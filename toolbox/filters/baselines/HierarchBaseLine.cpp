#include "toolbox/filters/baselines/HierarchBaseLine.h"

#include "toolbox/core/Function.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

// The noise scale of the residual: 5.75 times the parameter's own Option1.
constexpr double kNoiseScale = 5.75;
// The window fraction when Option1 of the baseline base is unset.
constexpr double kDefaultWindowFraction = 0.14;
// Kind 2: linear between the support points, the end values outside them.
constexpr uint32_t kLinearFunctionKind = 2;

// Drops the first value and appends v: a window that slides by one.
void Slide(std::vector<double>& window, double v)
{
    window.erase(window.begin());
    window.push_back(v);
}

double Taper(const std::vector<double>& q)
{
    return q[0] / 4.0 + q[1] / 2.0 + q[2] / 4.0;
}

// Hands the tapered second-stage value on when three are waiting.
void PassOn(std::vector<SReductionLevel>& levels, size_t level, size_t top, bool last)
{
    SReductionLevel& state = levels[level];
    if (state.secondStage.size() == 3)
    {
        const double value = Taper(state.secondStage);
        const double q2 = state.secondStage[2];
        CHierarchBaseLineImp::PushToLevel(state.positions[0], value, level + 1, top, last, levels);
        state.secondStage.assign(1, q2);
    }
}

// One edge-preserving pass of the batch reduction over w (at least two
// values) into s: each end the mean of its two outer values, each inner
// value a blend of the value made just before it and the next input value,
// weighted by the inverse fourth power of their distances from the centre.
void SmoothBatchPass(const std::vector<double>& w, std::vector<double>& s)
{
    const size_t m = w.size();
    s.resize(m);
    s[0] = (w[0] + w[1]) / 2.0;
    s[m - 1] = (w[m - 2] + w[m - 1]) / 2.0;
    for (size_t k = 1; k + 1 < m; ++k)
    {
        const double l = (w[k - 1] - w[k]) * (w[k - 1] - w[k]);
        const double r = (w[k + 1] - w[k]) * (w[k + 1] - w[k]);
        const double dl = l * l;
        const double dr = r * r;
        double wl = 0.0;
        double wr = 1.0;
        if (dl > 1e-18 && dr > 1e-18)
        {
            wl = 1.0 / dl;
            wr = 1.0 / dr;
        }
        else if (dl <= 1e-18)
        {
            wl = 1.0;
            wr = 0.0;
        }
        const double sum = wl + wr;
        s[k] = (wl * s[k - 1] - sum * w[k] + wr * w[k + 1]) / sum + w[k];
        // A signed comparison: below zero every value is halved.
        if (s[k] > 10.0 * s[k - 1])
        {
            s[k] /= 2.0;
        }
    }
}

// Keeps the first value of a smoothed level (at least three), every second
// one inside as a 1/4, 1/2, 1/4 taper and the last: (m + 1) / 2 values
// whatever the parity of m, with the first and the last position.
void DecimateBatchLevel(const std::vector<double>& s, const std::vector<double>& positions,
                        std::vector<double>& kept, std::vector<double>& keptPositions)
{
    const size_t m = s.size();
    kept.clear();
    keptPositions.clear();
    kept.push_back((s[0] + s[1]) / 2.0);
    keptPositions.push_back(positions[0]);
    for (size_t k = 2; k + 2 < m; k += 2)
    {
        kept.push_back(s[k - 1] / 4.0 + s[k] / 2.0 + s[k + 1] / 4.0);
        keptPositions.push_back(positions[k]);
    }
    kept.push_back((s[m - 2] + s[m - 1]) / 2.0);
    keptPositions.push_back(positions[m - 1]);
}

} // namespace

CHierarchBaseLineImp::CHierarchBaseLineImp()
{
    m_pParameter = std::make_unique<CHierarchBaseLineParameter>();
}

void CHierarchBaseLineImp::AdaptiveStep(const std::vector<double>& window, std::vector<double>& output, int32_t mode)
{
    const double a = window[0];
    const double b = window[1];
    const double c = window[2];
    const bool hasPrevious = !output.empty();
    const double previous = hasPrevious ? output.back() : 0.0;
    const double s0 = (a - b) * (a - b);
    const double s1 = (c - b) * (c - b);
    const double d0 = s0 * s0;
    const double d1 = s1 * s1;
    double wc = 0.0;
    double wp = 1.0;
    if (d0 > 1e-12 && d1 > 1e-12)
    {
        wc = d0 / (d0 + d1);
        wp = d1 / (d0 + d1);
    }
    else if (!(d0 <= 1e-12))
    {
        wc = 1.0;
        wp = 0.0;
    }
    double v = hasPrevious ? wc * c + wp * previous : (a + b) / 2.0;
    if (hasPrevious && std::abs(v) > 10.0 * std::abs(previous))
    {
        v /= 2.0;
    }
    if (mode == 2)
    {
        output.push_back(v);
        return;
    }
    if (output.size() == 3)
    {
        Slide(output, v);
    }
    else if (output.size() == 1)
    {
        const double o = output[0];
        output = {v, o, v};
    }
    else
    {
        output.push_back(v);
    }
}

void CHierarchBaseLineImp::PushToLevel(double position, double value, size_t level, size_t top, bool last,
                                       std::vector<SReductionLevel>& levels)
{
    SReductionLevel& state = levels[level];
    if (level == top)
    {
        state.values.push_back(value);
        state.positions.push_back(position);
        return;
    }
    double p = position;
    double v = value;
    if (state.even == 1 && state.counter == state.half && !state.values.empty())
    {
        v = (v + state.values.back()) / 2.0;
        p = (p + state.positions.back()) / 2.0;
    }
    if (state.even == 1 && state.counter + 1 == state.half)
    {
        // The first of the two middle points of an even count waits to be
        // averaged with the second.
        if (state.values.size() == 3)
        {
            Slide(state.values, v);
        }
        else
        {
            state.values.push_back(v);
        }
        if (state.positions.size() == 4)
        {
            Slide(state.positions, p);
        }
        else
        {
            state.positions.push_back(p);
        }
        ++state.counter;
        return;
    }
    switch (state.values.size())
    {
    case 0:
    case 2:
        state.values.push_back(v);
        state.positions.push_back(p);
        break;
    case 1:
    {
        const double u = state.values[0];
        const double q = state.positions[0];
        state.values = {v, u, v};
        state.positions.assign(4, q);
        break;
    }
    default:
        Slide(state.values, v);
        Slide(state.positions, p);
        break;
    }
    if (state.values.size() == 3)
    {
        AdaptiveStep(state.values, state.firstStage, 1);
        if (state.firstStage.size() == 3)
        {
            AdaptiveStep(state.firstStage, state.secondStage, 2);
            if (state.first == 1 && state.secondStage.size() == 2)
            {
                const double q0 = state.secondStage[0];
                const double q1 = state.secondStage[1];
                state.secondStage = {q1, q0, q1};
                state.first = 0;
            }
            PassOn(levels, level, top, false);
            if (last)
            {
                // Flush: mirror the value window about its end, then the
                // first-stage list, and hand on the level's last point.
                const std::vector<double> w = state.values;
                state.values = {w[1], w[2], w[1]};
                const std::vector<double> q = state.positions;
                state.positions = {q[1], q[2], q[3], q[3]};
                AdaptiveStep(state.values, state.firstStage, 1);
                AdaptiveStep(state.firstStage, state.secondStage, 2);
                PassOn(levels, level, top, false);
                const std::vector<double> f = state.firstStage;
                state.firstStage = {f[1], f[2], f[1]};
                state.positions[0] = state.positions[3];
                AdaptiveStep(state.firstStage, state.secondStage, 2);
                state.secondStage.push_back(state.secondStage[0]);
                PassOn(levels, level, top, true);
            }
        }
    }
    ++state.counter;
}

void CHierarchBaseLineImp::ReduceToSupportPoints(std::vector<double>& y, std::vector<double>& x, int32_t target,
                                                 uint32_t* status)
{
    WriteStatus(status, 1);
    if (static_cast<int64_t>(y.size()) < static_cast<int64_t>(target) + 3 || x.size() != y.size())
    {
        return;
    }
    std::vector<SReductionLevel> levels;
    for (const SPyramidLevelPlan& plan : PlanPyramidLevels(y.size(), target))
    {
        SReductionLevel level;
        level.even = plan.even;
        level.half = plan.half;
        level.outputCount = plan.kept;
        levels.push_back(std::move(level));
    }
    const size_t top = levels.size() - 1;
    for (size_t i = 0; i < y.size(); ++i)
    {
        PushToLevel(x[i], y[i], 0, top, i + 1 == y.size(), levels);
    }
    x = std::move(levels[top].positions);
    y = std::move(levels[top].values);
    if (target <= 2 && y.size() >= 2)
    {
        const size_t q = y.size();
        x = {x[0], x[q - 1]};
        y = {(2.0 * y[0] + y[1]) / 3.0, (2.0 * y[q - 1] + y[q - 2]) / 3.0};
    }
}

void CHierarchBaseLineImp::ReduceToSupportPointsBatch(std::vector<double>& y, std::vector<double>& x, int32_t target,
                                                      uint32_t* status)
{
    WriteStatus(status, 1);
    if (x.size() != y.size())
    {
        WriteStatus(status, kSupportPointsBadInput);
        return;
    }
    const auto limit = static_cast<int64_t>(target);
    const auto n = static_cast<int64_t>(y.size());
    // An even count above the target merges its two middle points once,
    // before the first level; the levels then keep (m + 1) / 2 of their m
    // values each, so that the count of every level is known beforehand.
    const bool merge = n >= 2 && n % 2 == 0 && n > limit;
    // A level needs three values to shrink: two stay two and one cannot be
    // smoothed, so a target below 2 is reached only by the merge of two
    // values into one, and a negative target never.
    for (int64_t m = merge ? n - 1 : n; m > limit; m = (m + 1) / 2)
    {
        if (m < 3)
        {
            WriteStatus(status, kSupportPointsBadInput);
            return;
        }
    }
    std::vector<double> values = y;
    std::vector<double> positions = x;
    if (merge)
    {
        // The merged value stands at the first of the two middle positions.
        const auto h = static_cast<size_t>(n / 2);
        values[h - 1] = (y[h - 1] + y[h]) / 2.0;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(h));
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(h));
    }
    std::vector<double> firstPass;
    std::vector<double> secondPass;
    std::vector<double> keptPositions;
    while (static_cast<int64_t>(values.size()) > limit)
    {
        SmoothBatchPass(values, firstPass);
        SmoothBatchPass(firstPass, secondPass);
        DecimateBatchLevel(secondPass, positions, values, keptPositions);
        positions.swap(keptPositions);
    }
    y = std::move(values);
    x = std::move(positions);
}

std::vector<double> CHierarchBaseLineImp::NoiseSamples(const std::vector<double>& y)
{
    // M applied three times with mirrored ends is the kernel
    // (1, 3, 6, 7, 6, 3, 1) / 27 over the sequence mirrored about its end
    // points; the residual is taken as one integer-weighted sum over 27.
    static constexpr double kWeights[7] = {1.0, 3.0, 6.0, 7.0, 6.0, 3.0, 1.0};
    const auto m = static_cast<int64_t>(y.size());
    std::vector<double> e(y.size(), 0.0);
    if (m < 2)
    {
        return e;
    }
    const int64_t period = 2 * (m - 1);
    auto mirrored = [&](int64_t i) {
        int64_t k = ((i % period) + period) % period;
        return y[static_cast<size_t>(k < m ? k : period - k)];
    };
    for (int64_t i = 0; i < m; ++i)
    {
        double sum = 20.0 * y[static_cast<size_t>(i)];
        for (int64_t d = -3; d <= 3; ++d)
        {
            // The centre's own weight 7 is taken off the 27.
            if (d != 0)
            {
                sum -= kWeights[d + 3] * mirrored(i + d);
            }
        }
        e[static_cast<size_t>(i)] = std::abs(sum) / 27.0;
    }
    return e;
}

void CHierarchBaseLineImp::Filter(const std::vector<double>* x, std::vector<double>* yp, uint32_t* status)
{
    WriteStatus(status, 1);
    if (yp == nullptr || yp->empty())
    {
        return;
    }
    std::vector<double>& y = *yp;
    const auto n = static_cast<int32_t>(std::min<size_t>(y.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    const auto& parameter = dynamic_cast<const CHierarchBaseLineParameter&>(*m_pParameter);
    double factor = 1.0;
    parameter.GetOption1(factor);
    const double scale = kNoiseScale * factor;

    const TransformatorPtr transformator = RunTransformator(parameter, x, static_cast<size_t>(n));
    if (!transformator)
    {
        // An x axis without a linear calibration (not rising): nothing to do.
        return;
    }
    double fraction = kDefaultWindowFraction;
    parameter.CBaseLineParameter::GetOption1(fraction);
    int32_t windows = FractionToPercent(fraction);

    double low = 0.0;
    double high = 0.0;
    if (!parameter.GetRangeStart(low))
    {
        low = transformator->IndexToMass(0);
    }
    if (!parameter.GetRangeEnd(high))
    {
        high = transformator->IndexToMass(n - 1);
    }
    const int32_t i0 = std::clamp(transformator->MassToIndex(low), 0, n - 1);
    int32_t i1 = transformator->MassToIndex(high);
    if (i1 < 0 || i1 > n - 1)
    {
        i1 = n - 1;
    }
    i1 = std::max(i1, i0);

    double massPerWindow = 0.0;
    double width = 0.0;
    if (parameter.GetCentreMassPerWindow(massPerWindow) && massPerWindow > 0.0)
    {
        windows = TruncToInt32((high + low) / 2.0 / massPerWindow + 0.5, -1);
    }
    else if (parameter.CBaseLineParameter::GetOption2(width) && width > 0.0)
    {
        const double centre = (high + low) / 2.0;
        const double span =
            transformator->MassToDIndex(centre + width / 2.0) - transformator->MassToDIndex(centre - width / 2.0);
        windows = TruncToInt32(static_cast<double>(i1 - i0) / span + 0.5, -1);
    }

    const auto m = static_cast<size_t>(i1 - i0 + 1);
    std::vector<double> yr(y.begin() + i0, y.begin() + i1 + 1);
    std::vector<double> xr(m);
    transformator->IndexRangeToMasses(i0, i1, xr);
    if (m < 2 || windows < 0 || static_cast<int64_t>(m) <= windows)
    {
        return;
    }

    std::vector<double> e = NoiseSamples(yr);
    for (double& v : e)
    {
        v *= scale;
    }
    std::vector<double> xb = xr;
    ReduceToSupportPoints(yr, xb, windows, nullptr);
    std::vector<double> xn = xr;
    ReduceToSupportPoints(e, xn, windows, nullptr);

    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    uint32_t made = 1;
    const CFunction baseline(kLinearFunctionKind, xb, yr, &made);
    if (made != 1)
    {
        WriteStatus(status, made);
        return;
    }
    baseline.GetValues(xr, yr);
    for (size_t k = 0; k < m; ++k)
    {
        y[static_cast<size_t>(i0) + k] -= yr[k];
    }
    result.SetBaselineFunction(baseline);

    const CFunction noise(kLinearFunctionKind, xn, e, &made);
    if (made != 1)
    {
        WriteStatus(status, made);
        return;
    }
    noise.GetValues(xr, e);
    double sum = 0.0;
    for (const double v : e)
    {
        sum += std::abs(v);
    }
    result.SetNoiseFunction(noise);
    result.SetLevel(sum / static_cast<double>(m));
}

} // namespace KORU::QOR
