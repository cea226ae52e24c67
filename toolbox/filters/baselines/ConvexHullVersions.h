// The convex-hull baselines versions 2 (type 21) and 3 (type 22): the
// extended construction over an interval moved off zero runs, an Akima
// baseline function in the result, and the noise of a histogram noise
// estimator: the first estimator with the version-2 options, or the one
// that the histogram-noise settings of the version-3 parameter choose. The
// filter's status is the estimator's.
#pragma once

#include "toolbox/filters/baselines/ConvexHullBaseLine.h"

namespace KORU::QOR
{

class CConvexHullBaseLineV2Imp : public CConvexHullBaseLineExtended
{
public:
    CConvexHullBaseLineV2Imp();

protected:
    double Stiffness() const override { return 0.8; }
    void ReadOptions(bool& clipNegative, double& minAnchorDistance) const override;
    EHullForm Form() const override { return EHullForm::Recursive; }
    uint32_t EstimateNoise(const std::vector<double>& x, const std::vector<double>& y, double startValue,
                           double endValue, uint32_t workerStatus) override;
};

class CConvexHullBaseLineV3Imp : public CConvexHullBaseLineExtended
{
public:
    CConvexHullBaseLineV3Imp();

protected:
    void ReadOptions(bool& clipNegative, double& minAnchorDistance) const override;
    EHullForm Form() const override { return EHullForm::Stacked; }
    uint32_t EstimateNoise(const std::vector<double>& x, const std::vector<double>& y, double startValue,
                           double endValue, uint32_t workerStatus) override;
};

} // namespace KORU::QOR
