/*
 * Puts three estimators behind the filter interface, each changing y in place. The mean baseline
 * subtracts a profile and fills a result object, while the other two overwrite y with their output
 * and have no result to fetch. These two also read their settings through a pointer to the
 * caller's parameter at run time, so SetParameter has to come before Filter for the settings to
 * count.
 */
#include "toolbox/filters/baselines/ProfileFilters.h"

#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/estimators/IonNoiseProfiles.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <memory>

namespace KORU::QOR
{

CMeanBaseLineImp::CMeanBaseLineImp()
{
    m_pParameter = std::make_unique<CMeanBaselineParameter>();
}

void CMeanBaseLineImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    // Written first so that the early return below already carries the right status.
    WriteStatus(status, kNoCalibration);
    const auto* parameter = dynamic_cast<const CBaseFilterParameter*>(m_pParameter.get());
    std::unique_ptr<CCalibrator> calibrator;
    if (parameter == nullptr || !parameter->GetCalibrator(calibrator) || !calibrator)
    {
        return;
    }
    // Stands in for a missing y, so the estimate can still run; the empty test further down then
    // returns before y is dereferenced.
    static const std::vector<double> kNone;
    const std::vector<double>& intensities = y != nullptr ? *y : kNone;
    CFunction noise;
    CFunction baseline;
    double noiseLevel = 0.0;
    double baselineLevel = 0.0;
    std::vector<std::vector<double>> profiles;
    const uint32_t estimate = EstimateIonNoiseProfiles(intensities, *calibrator, noise, noiseLevel, true, baseline,
                                                       baselineLevel, false, 0.0, profiles);
    WriteStatus(status, estimate);
    // Profiles of a spectrum without points hold nothing to subtract.
    if (profiles.size() < 2 || intensities.empty())
    {
        WriteStatus(status, kMeanBaseLineNoCurves);
        return;
    }
    // The baseline is the last but one profile: index 0 of two, index 1 of three. Points beyond
    // the curve's end keep their value.
    const std::vector<double>& curve = profiles[profiles.size() - 2];
    for (size_t i = 0; i < y->size() && i < curve.size(); ++i)
    {
        (*y)[i] -= curve[i];
    }
    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    result.SetNoiseFunction(noise);
    result.SetLevel(noiseLevel);
    result.SetBaselineFunction(baseline);
}

void CCalculateRunningMedian::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (y == nullptr)
    {
        return;
    }
    uint32_t window = 10000;
    double fraction = 0.5;
    bool flag = true;
    // The cast gives null both for no parameter and for one of another class; the defaults above
    // then apply.
    if (const auto* parameter = dynamic_cast<const CRunningMedianParameter*>(m_pReferenced))
    {
        parameter->GetWindow(window);
        parameter->GetFraction(fraction);
        parameter->GetFlag(flag);
    }
    // A separate buffer lets every window read original values and leaves y intact on refusal.
    std::vector<double> output(y->size(), 0.0);
    const uint32_t percentile = RunningPercentileFilter(*y, window, fraction, output, true, flag);
    if (percentile != 1)
    {
        // A window longer than the spectrum, or a refused fraction: the
        // spectrum stays rather than turning into zeros.
        WriteStatus(status, percentile);
        return;
    }
    if (output.size() == y->size())
    {
        *y = std::move(output);
    }
}

void CCalculateRunningMedian::SetParameter(const CParameter& parameter, uint32_t*)
{
    // Only the address is kept, so later changes to the caller's object take effect at the next
    // run.
    m_pReferenced = &parameter;
}

void CCalculateRunningMedian::GetResult(CBaseFilterResult&, uint32_t*) {}

void CCalculateHistogramNoiseV2::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t*)
{
    if (m_pReferenced == nullptr || x == nullptr || y == nullptr || x->empty() || x->size() != y->size())
    {
        return;
    }
    double start = 0.0;
    // The last x is the upper end of the data only when x ascends.
    double end = x->back();
    m_pReferenced->GetRangeStart(start);
    m_pReferenced->GetRangeEnd(end);
    double level = 0.0;
    CFunction noise;
    CHistogramNoiseV2().Estimate(*x, *y, start, end, false, false, 20, 1.0, {}, level, noise, 0, false, false, false,
                                 false, false, 2);
    // y is the estimate's input and is overwritten only now, once the noise function exists.
    noise.GetValues(*x, *y);
}

void CCalculateHistogramNoiseV2::SetParameter(const CParameter& parameter, uint32_t*)
{
    // A parameter of another class stores null, which drops the earlier reference and makes Filter
    // leave y alone.
    m_pReferenced = dynamic_cast<const CBaseFilterParameter*>(&parameter);
}

void CCalculateHistogramNoiseV2::GetResult(CBaseFilterResult&, uint32_t*) {}

} // namespace KORU::QOR
