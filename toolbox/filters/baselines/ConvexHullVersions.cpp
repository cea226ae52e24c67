/*
 * Supplies the options and the noise estimate that the shared convex-hull worker leaves to its two
 * derived versions. Each constructor installs the parameter class that the casts in ReadOptions
 * and EstimateNoise later demand. Both estimates end in StoreNoise, which runs on the corrected y
 * and writes to the result object; the versions differ only in how the estimator is chosen.
 */
#include "toolbox/filters/baselines/ConvexHullVersions.h"

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/estimators/HistogramNoise.h"

#include <memory>

namespace KORU::QOR
{

namespace
{

// The estimate's level and function go into the result whatever its status.
uint32_t StoreNoise(const SHistogramNoiseChoice& choice, const std::vector<double>& x, const std::vector<double>& y,
                    double start, double end, CBaseFilterResult& result)
{
    // Starts at zero so that a defined level is stored even if the estimator returns without
    // writing one.
    double level = 0.0;
    CFunction function;
    const uint32_t status = EstimateHistogramNoise(choice, x, y, start, end, level, function);
    // The cast is unchecked: the filter's result object must be a CBaseLineResult.
    auto& baseline = static_cast<CBaseLineResult&>(result);
    baseline.SetNoiseFunction(function);
    baseline.SetLevel(level);
    return status;
}

} // namespace

CConvexHullBaseLineV2Imp::CConvexHullBaseLineV2Imp()
{
    m_pParameter = std::make_unique<CConvexHullV2BaseLineParameter>();
}

void CConvexHullBaseLineV2Imp::ReadOptions(bool& clipNegative, double& minAnchorDistance) const
{
    // A reference cast throws std::bad_cast if the parameter held is of another class.
    const auto& p = dynamic_cast<const CConvexHullV2BaseLineParameter&>(*m_pParameter);
    p.GetClipNegative(clipNegative);
    p.GetMinAnchorDistance(minAnchorDistance);
}

uint32_t CConvexHullBaseLineV2Imp::EstimateNoise(const std::vector<double>& x, const std::vector<double>& y,
                                                 double startValue, double endValue, uint32_t)
{
    const auto& p = dynamic_cast<const CConvexHullV2BaseLineParameter&>(*m_pParameter);
    SHistogramNoiseChoice choice;
    // These values go in before the getters run, so a getter that leaves its argument alone keeps
    // linear mode and 100 segments.
    choice.version = 1;
    choice.logarithmic = false;
    choice.maxSegments = 100;
    choice.floor = 1.0;
    p.GetNoiseLogarithmic(choice.logarithmic);
    p.GetNoiseMaxSegments(choice.maxSegments);
    return StoreNoise(choice, x, y, startValue, endValue, *m_pResult);
}

CConvexHullBaseLineV3Imp::CConvexHullBaseLineV3Imp()
{
    m_pParameter = std::make_unique<CConvexHullV3BaseLineParameter>();
}

void CConvexHullBaseLineV3Imp::ReadOptions(bool& clipNegative, double& minAnchorDistance) const
{
    const auto& p = dynamic_cast<const CConvexHullV3BaseLineParameter&>(*m_pParameter);
    p.GetClipNegative(clipNegative);
    p.GetMinAnchorDistance(minAnchorDistance);
}

uint32_t CConvexHullBaseLineV3Imp::EstimateNoise(const std::vector<double>& x, const std::vector<double>& y,
                                                 double startValue, double endValue, uint32_t)
{
    const auto& p = dynamic_cast<const CConvexHullV3BaseLineParameter&>(*m_pParameter);
    // No defaults are set here: the whole choice comes from the parameter.
    return StoreNoise(ChooseHistogramNoise(p), x, y, startValue, endValue, *m_pResult);
}

} // namespace KORU::QOR
