// Three filters that put existing estimators behind the filter interface:
// the mean baseline (type 33) from the ion-noise profiles, the running
// median (type 32) that replaces y by its running quantile, and the noise
// curve (type 31) that replaces y by the version-2 histogram noise function.
//
// The running median and the noise curve keep no parameter of their own:
// SetParameter keeps a reference to the caller's object, which they read at
// every run. The caller keeps that object alive as long as the filter may
// run. Neither writes a status on success, and GetResult does nothing.
#pragma once

#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Fewer than two profiles: no baseline to subtract.
inline constexpr uint32_t kMeanBaseLineNoCurves = 702;

// Subtracts the baseline profile of the ion-noise model from y and stores
// the baseline function, the noise function and the noise level. 1300
// without a calibrator in the parameter, 702 (y and result unchanged) with
// fewer than two profiles, else the estimate's status.
class CMeanBaseLineImp : public CBaseLineFilterImp
{
public:
    CMeanBaseLineImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

// y becomes its running quantile over the window (in points) of a
// referenced CRunningMedianParameter, else of window 10000 and fraction 0.5.
// When the percentile filter refuses, y stays as it was and its status is
// written.
class CCalculateRunningMedian : public CFilterBaseImp
{
public:
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    void GetResult(CBaseFilterResult& result, uint32_t* status) override;

private:
    const CParameter* m_pReferenced = nullptr;
};

// y becomes the version-2 noise function at every x over the referenced
// parameter's x range (0 to the last x when unset). Without a referenced
// filter parameter, or with an x missing, empty or of another length than
// y, y stays as it was.
class CCalculateHistogramNoiseV2 : public CFilterBaseImp
{
public:
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    void GetResult(CBaseFilterResult& result, uint32_t* status) override;

private:
    const CBaseFilterParameter* m_pReferenced = nullptr;
};

} // namespace KORU::QOR
