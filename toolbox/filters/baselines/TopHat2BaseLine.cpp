/*
 * Estimates a baseline by a morphological opening with one width for the whole spectrum.
 * FixedWidth turns the middle mass into an odd number of points, and RunningOpening works with it
 * on an extended copy (EstimateBaseline) or directly on part of the data
 * (EstimateBaselineInRange). The estimates need m_Transformator to be set and refuse without it.
 * The diagnostic hook is shared by all filters of the process and guarded by one mutex.
 */
#include "toolbox/filters/baselines/TopHat2BaseLine.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/numerics/RunningMinMax.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

namespace KORU::QOR
{

namespace
{

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Take HookMutex before touching the returned reference; the function itself does not lock.
TopHatDiagnosticHook& Hook()
{
    static TopHatDiagnosticHook hook;
    return hook;
}

} // namespace

void SetTopHatDiagnosticHook(TopHatDiagnosticHook hook)
{
    const std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

int32_t CTopHat2BaseLineImp::FixedWidth(const TransformatorPtr& transformator, int32_t n,
                                        double minimumRelativeWidth, bool stretch)
{
    const double mc = (transformator->IndexToMass(n - 1) + transformator->IndexToMass(0)) / 2.0;
    double e = std::log10(mc) - 2.0;
    // The negated test also catches a logarithm that is not a number. A middle mass of 1000 or
    // less gives e = 1; 10000 gives e = 2 and f = 1.3 * 1.3 = 1.69.
    if (!(e >= 1.0))
    {
        e = 1.0;
    }
    const double f = std::pow(stretch ? 1.15 : 1.3, e);
    // Signed differences: a calibration may give the indexes in either
    // order, and an unsigned difference would wrap.
    int64_t w = (static_cast<int64_t>(transformator->MassToIndex(mc * f)) -
                 static_cast<int64_t>(transformator->MassToIndex(mc / f))) /
                5;
    if (minimumRelativeWidth != 0.0)
    {
        const double d = mc * minimumRelativeWidth / 2.0;
        w = std::max(w, static_cast<int64_t>(transformator->MassToIndex(mc + d)) -
                            static_cast<int64_t>(transformator->MassToIndex(mc - d)));
    }
    // The cap leaves room for the step to an odd width. With n = 11 the plain form may go from 10
    // to 11, still below its 12 extended values; the stretch form stops at 9.
    w = std::min<int64_t>(w, static_cast<int64_t>(n) - (stretch ? 2 : 1));
    if (w % 2 == 0)
    {
        w += 1;
    }
    return static_cast<int32_t>(std::max<int64_t>(w, 1));
}

uint32_t CTopHat2BaseLineImp::EstimateBaseline(std::vector<double>& data, double minimumRelativeWidth)
{
    if (!m_Transformator || data.empty() || data.size() >= static_cast<size_t>(INT32_MAX))
    {
        return kTopHatOpeningRefused;
    }
    const auto n = static_cast<int32_t>(data.size());
    const int32_t width = FixedWidth(m_Transformator, n, minimumRelativeWidth);
    const size_t extended = data.size() + 1;
    std::vector<double> opened;
    try
    {
        // Reserving the full length first means that neither the copy nor the added value
        // allocates again outside this try block.
        opened.reserve(extended);
    }
    catch (const std::bad_alloc&)
    {
        throw EXCEPTION::COutOfMemory(__FILE__, __LINE__, extended * sizeof(double));
    }
    opened.assign(data.begin(), data.end());
    // The value after the last point repeats it, so that the opening of the
    // last points sees no made-up value.
    opened.push_back(data.back());
    // The opening works on the copy, so a refusal leaves data as it was.
    if (RunningOpening(opened.data(), n + 1, width) != 0)
    {
        return kTopHatOpeningRefused;
    }
    for (size_t k = 0; k < data.size(); ++k)
    {
        data[k] = opened[k + 1];
    }

    TopHatDiagnosticHook hook;
    {
        // The hook is copied under the lock but called after its release, so it may install
        // another hook without a deadlock.
        const std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook)
    {
        const auto lowest = std::min_element(opened.begin(), opened.end());
        const auto p = static_cast<int64_t>(lowest - opened.begin());
        const double v = *lowest;
        std::vector<double> gradients(extended, 0.0);
        for (size_t i = 0; i < extended; ++i)
        {
            const int64_t distance = static_cast<int64_t>(i) - p;
            // Distances are negative before the minimum. Opened values 4, 2, 5 give the gradients
            // -2, 0, 3.
            gradients[i] = distance == 0 ? 0.0 : (opened[i] - v) / static_cast<double>(distance);
        }
        hook(opened, gradients);
    }
    return 1;
}

uint32_t CTopHat2BaseLineImp::EstimateBaselineInRange(std::vector<double>& data, int32_t start, int32_t count,
                                                      double minimumRelativeWidth, bool preFilter)
{
    if (!m_Transformator || data.size() < 2 || data.size() >= static_cast<size_t>(INT32_MAX) || start < 0 ||
        count < 1 || static_cast<int64_t>(start) + count > static_cast<int64_t>(data.size()))
    {
        return kTopHatOpeningRefused;
    }
    const auto n = static_cast<int32_t>(data.size());
    const int32_t width = FixedWidth(m_Transformator, n, minimumRelativeWidth, true);
    if (preFilter)
    {
        // The pre-filter runs over the whole vector, not just the range that is opened afterwards.
        const uint32_t status = PreFilter(data);
        if (status != 1)
        {
            return status;
        }
    }
    return RunningOpening(data.data() + start, count, width) == 0 ? 1 : kTopHatOpeningRefused;
}

uint32_t CTopHat2BaseLineImp::RunBaselineEstimate(const std::vector<double>&, std::vector<double>& data, int32_t,
                                                  int32_t, uint32_t, double minimumRelativeWidth, bool)
{
    // Range, preset and pre-filter are ignored here: the whole vector is opened, and the calling
    // Filter subtracts only its range.
    return EstimateBaseline(data, minimumRelativeWidth);
}

} // namespace KORU::QOR
