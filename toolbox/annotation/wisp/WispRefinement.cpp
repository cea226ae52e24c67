// The joint refit of the accepted records: every record's isotope-pattern
// model, fitted together with the records whose ranges touch its own, gives
// the record's final position, intensity scale and model profile.
#include "objectmodel/ZopException.h"
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/functions/PatternFunctors.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace KORU::QOR
{

namespace
{

// Records whose ranges lie closer than this many points are fitted together.
constexpr int64_t kGroupGap = 5;
// A fitted factor from this value on leaves the record's intensities as
// they are.
constexpr double kMaxIntensityFactor = 10.0;
// Status of a record whose masses could not be converted.
constexpr uint32_t kWispConversionFailed = 407;

// trunc(value) clamped to 0 .. points - 1; 0 for a value that is not a
// number.
int64_t ClampedIndex(double value, size_t points)
{
    const double t = std::trunc(value);
    if (!(t > 0.0))
    {
        return 0;
    }
    const auto last = static_cast<double>(points - 1);
    return static_cast<int64_t>(std::min(t, last));
}

// The record's model profile dropped.
void ClearProfile(tagWispFinderResult& r)
{
    r.m_vMassExtra1.clear();
    r.m_bHasVMassExtra1 = false;
    r.m_vIntensityExtra1.clear();
    r.m_bHasVIntensityExtra1 = false;
}

} // namespace

void CWispP_DetectPeaks::FitPatternGroups(const std::vector<tagWispFinderResult>& records,
                                          const TransformatorPtr& transformator, const std::vector<double>& work,
                                          std::vector<double>& positions, std::vector<double>& factors,
                                          uint32_t& status)
{
    const size_t N = records.size();
    positions.assign(N, 0.0);
    factors.assign(N, 1.0);
    const size_t points = work.size();
    if (N == 0 || points == 0 || !transformator)
    {
        return;
    }
    std::vector<int64_t> L(N);
    std::vector<int64_t> R(N);
    std::vector<std::unique_ptr<CPatternFunctor>> models(N);
    for (size_t i = 0; i < N; ++i)
    {
        const tagWispFinderResult& r = records[i];
        positions[i] = r.m_vPatternMasses.empty() ? 0.0 : r.m_vPatternMasses.front();
        L[i] = ClampedIndex(r.m_dWispLeftIndex, points);
        R[i] = ClampedIndex(r.m_dWispRightIndex, points);
        try
        {
            models[i] = MakePatternModel(r);
        }
        catch (...)
        {
            status = kWispObjectMissing;
            throw;
        }
    }

    // A chain of touching ranges can span the whole spectrum: it is fitted
    // in parts of a bounded size, cut where neighbours are farthest apart.
    const std::vector<size_t> ends = BoundedPatternGroupEnds(L, R, PatternGroupEnds(L, R), kMaxJointPatterns);
    // Every group is set up here in record order (its members, their
    // bounds, its mass axis), fitted on its own, then taken over in record
    // order again: the groups share no member and no data that a fit
    // writes, so that their fits run in parallel and the result is that of
    // fitting them one after another.
    struct SGroup
    {
        std::vector<double> parameters;
        std::vector<CPatternFunctor*> members;
        std::vector<size_t> fitted;
        std::vector<double> axis;
        std::vector<double> window;
        // 0: nothing taken; 1: fitted; 2: the parameters were refused, which
        // ends the refit at this group.
        int outcome = 0;
        std::exception_ptr error;
    };
    std::vector<SGroup> groups(ends.size());
    for (size_t e = 0, g = 0; e < ends.size(); g = ends[e], ++e)
    {
        const size_t end = ends[e];
        int64_t lo = L[g];
        int64_t hi = R[g];
        for (size_t k = g; k < end; ++k)
        {
            lo = std::min(lo, L[k]);
            hi = std::max(hi, R[k]);
        }
        SGroup& group = groups[e];
        for (size_t k = g; k < end; ++k)
        {
            if (models[k] && factors[k] > 0.5 && L[k] < R[k])
            {
                group.parameters.push_back(positions[k]);
                group.parameters.push_back(factors[k]);
                models[k]->SetLowerBound(static_cast<double>(L[k] - lo));
                models[k]->SetUpperBound(static_cast<double>(R[k] - lo));
                group.members.push_back(models[k].get());
                group.fitted.push_back(k);
            }
        }
        if (group.members.empty())
        {
            continue;
        }
        transformator->IndexRangeToMasses(static_cast<int32_t>(lo), static_cast<int32_t>(hi), group.axis);
        group.window.assign(work.begin() + lo, work.begin() + hi + 1);
    }
    const auto count = static_cast<int64_t>(groups.size());
#pragma omp parallel for schedule(dynamic, 1) default(none) shared(groups, count) if (count > 1)
    for (int64_t e = 0; e < count; ++e)
    {
        SGroup& group = groups[static_cast<size_t>(e)];
        if (group.members.empty())
        {
            continue;
        }
        try
        {
            // The pattern set with free positions: its weights are solved
            // linearly at every step, its position offsets fitted.
            CParameterFunctor functor(CParameterFunctor::kPatternSet, group.members, 2);
            if (functor.SetParameters(group.parameters) != group.parameters.size())
            {
                group.outcome = 2;
                continue;
            }
            if (group.axis.size() != group.window.size() || functor.Fit(group.axis, group.window, -1) != 1)
            {
                continue;
            }
            functor.GetParameters(group.parameters);
            group.outcome = 1;
        }
        catch (...)
        {
            group.error = std::current_exception();
        }
    }
    for (SGroup& group : groups)
    {
        if (group.error)
        {
            std::rethrow_exception(group.error);
        }
        if (group.outcome == 2)
        {
            return;
        }
        if (group.outcome != 1)
        {
            continue;
        }
        const std::vector<double>& parameters = group.parameters;
        for (size_t q = 0; q < group.fitted.size() && 2 * q + 1 < parameters.size(); ++q)
        {
            const size_t k = group.fitted[q];
            TakeFittedPattern(parameters[2 * q], parameters[2 * q + 1], group.axis.front(), group.axis.back(),
                              positions[k], factors[k]);
        }
    }
}

std::vector<size_t> CWispP_DetectPeaks::PatternGroupEnds(const std::vector<int64_t>& left,
                                                         const std::vector<int64_t>& right)
{
    std::vector<size_t> ends;
    const size_t N = std::min(left.size(), right.size());
    for (size_t g = 0; g < N;)
    {
        size_t end = g + 1;
        // Against the record right before, not the group's widest end.
        while (end < N && left[end] - right[end - 1] < kGroupGap)
        {
            ++end;
        }
        ends.push_back(end);
        g = end;
    }
    return ends;
}

std::vector<size_t> CWispP_DetectPeaks::BoundedPatternGroupEnds(const std::vector<int64_t>& left,
                                                                const std::vector<int64_t>& right,
                                                                const std::vector<size_t>& ends, size_t maxMembers)
{
    const size_t N = std::min(left.size(), right.size());
    const size_t bound = std::max<size_t>(maxMembers, 1);
    std::vector<size_t> bounded;
    // Parts still to cut, [first, end); the left part is taken first, so
    // that the ends come out in record order.
    std::vector<std::pair<size_t, size_t>> open;
    size_t g = 0;
    for (const size_t group : ends)
    {
        const size_t end = std::min(group, N);
        if (end <= g)
        {
            continue;
        }
        open.emplace_back(g, end);
        g = end;
        while (!open.empty())
        {
            const auto [first, last] = open.back();
            open.pop_back();
            if (last - first <= bound)
            {
                bounded.push_back(last);
                continue;
            }
            // Twice the distance to the middle, to stay in integers.
            auto offMiddle = [first = first, last = last](size_t k)
            {
                const auto twice = static_cast<int64_t>(2 * k);
                const auto middle = static_cast<int64_t>(first + last);
                return twice > middle ? twice - middle : middle - twice;
            };
            size_t cut = first + 1;
            for (size_t k = first + 2; k < last; ++k)
            {
                const int64_t gap = left[k] - right[k - 1];
                const int64_t best = left[cut] - right[cut - 1];
                if (gap > best || (gap == best && offMiddle(k) < offMiddle(cut)))
                {
                    cut = k;
                }
            }
            open.emplace_back(cut, last);
            open.emplace_back(first, cut);
        }
    }
    return bounded;
}

void CWispP_DetectPeaks::TakeFittedPattern(double p, double f, double first, double last, double& position,
                                           double& factor)
{
    if (!std::isfinite(p))
    {
        // Neither below nor above the axis: the start position stays, the
        // pattern counts no more.
        factor = 0.0;
        return;
    }
    position = p;
    factor = p < first || p > last || !(f >= 0.0) ? 0.0 : f;
}

void CWispP_DetectPeaks::EnhanceResults(uint32_t, CWispResult& result, TransformatorPtr transformator,
                                        std::vector<double>& detectOut, const std::vector<double>& work,
                                        const std::vector<double>& y, uint32_t& status)
{
    status = kWispSuccess;
    if (!result.SortByKey(1))
    {
        return;
    }
    const std::vector<double> intensities(work.begin(),
                                          work.begin() + static_cast<std::ptrdiff_t>(std::min(work.size(), y.size())));
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    std::vector<double> positions;
    std::vector<double> factors;
    FitPatternGroups(records, transformator, intensities, positions, factors, status);
    // The values of the data points; a longer vector keeps its tail.
    std::fill(detectOut.begin(), detectOut.begin() + static_cast<std::ptrdiff_t>(std::min(detectOut.size(), y.size())),
              0.0);
    if (!transformator)
    {
        return;
    }
    const size_t points = intensities.size();
    for (size_t i = 0; i < records.size(); ++i)
    {
        tagWispFinderResult& r = records[i];
        if (r.m_vPatternMasses.empty())
        {
            ClearProfile(r);
            continue;
        }
        // Moved to the fitted position.
        const double d = positions[i] - r.m_vPatternMasses.front();
        r.m_dMassExtra2 += d;
        r.m_dMassExtra1 += d;
        r.m_dMass += d;
        const int32_t index = transformator->MassToIndex(r.m_dMass);
        const uint32_t onData =
            points == 0 ? 0 : static_cast<uint32_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(points) - 1));
        r.m_nWispIndex = onData;
        r.m_bHasWispIndex = true;
        r.SetIndex(onData);
        r.m_dMIsoMass = r.m_dMass;
        r.m_dMassExtra3 += d;
        for (double& m : r.m_vPatternMasses)
        {
            m += d;
        }
        // Scaled by the fitted factor.
        const double f = factors[i];
        if (f < kMaxIntensityFactor)
        {
            for (double* v : {&r.m_dAbsIntensity, &r.m_dIntensityExtra1, &r.m_dIntensityExtra2, &r.m_dSignalToNoise,
                              &r.m_dWispArea, &r.m_dArea, &r.m_dAreaExtra2})
            {
                *v *= f;
            }
            for (double& v : r.m_vPatternIntensities)
            {
                v *= f;
            }
        }
        std::unique_ptr<CPatternFunctor> model;
        try
        {
            model = MakePatternModel(r);
        }
        catch (...)
        {
            status = kWispObjectMissing;
            throw;
        }
        // The profile over the record's range cut to the data; a cut range
        // becomes the record's range, so that index 0 of the profile stays
        // at the record's left index.
        const double first = std::trunc(r.m_dWispLeftIndex + 0.5);
        const double last = std::trunc(r.m_dWispRightIndex + 0.5);
        ClearProfile(r);
        if (points > 0 && first <= last && last >= 0.0 && first <= static_cast<double>(points - 1))
        {
            const double from = std::max(first, 0.0);
            const double to = std::min(last, static_cast<double>(points - 1));
            if (from != first)
            {
                r.m_dWispLeftIndex = from;
                r.m_dLeftIndex = from;
            }
            if (to != last)
            {
                r.m_dWispRightIndex = to;
                r.m_dRightIndex = to;
            }
            const auto start = static_cast<size_t>(from);
            try
            {
                transformator->IndexRangeToMasses(static_cast<int32_t>(from), static_cast<int32_t>(to),
                                                  r.m_vMassExtra1);
                r.m_bHasVMassExtra1 = true;
                model->Values(r.m_vMassExtra1, r.m_vIntensityExtra1);
                r.m_vIntensityExtra1.resize(r.m_vMassExtra1.size(), 0.0);
                r.m_bHasVIntensityExtra1 = true;
                for (size_t k = 0; k < r.m_vIntensityExtra1.size() && start + k < detectOut.size(); ++k)
                {
                    detectOut[start + k] += r.m_vIntensityExtra1[k];
                }
            }
            catch (const std::exception&)
            {
                ClearProfile(r);
                status = kWispConversionFailed;
            }
            catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
            {
                ClearProfile(r);
                status = kWispConversionFailed;
            }
        }
        if (r.m_bHasMassExtra2)
        {
            for (double& m : r.m_vPatternMasses)
            {
                m += r.m_dMass - r.m_dMassExtra2;
            }
        }
    }
}

} // namespace KORU::QOR
