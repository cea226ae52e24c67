#include "toolbox/filters/baselines/MedianBaseLine.h"

#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"
#include "toolbox/filters/estimators/BaseLine.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/IonNoiseProfiles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

// The noise modes that do not come from the baseline object.
constexpr uint32_t kHistogramNoiseMode = 4;
constexpr uint32_t kIonNoiseMode = 5;

} // namespace

CMedianBaseLineImp::CMedianBaseLineImp()
{
    m_pParameter = std::make_unique<CMedianBaseLineParameter>();
}

void CMedianBaseLineImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kMedianMissingY);
        return;
    }
    const size_t count = y->size();
    if (count < 2 || count > static_cast<size_t>(INT32_MAX) || (x != nullptr && x->size() != count))
    {
        WriteStatus(status, kMedianBadSpectrum);
        return;
    }
    const auto n = static_cast<int32_t>(count);
    const auto& parameter = static_cast<const CMedianBaseLineParameter&>(*m_pParameter);
    // Option1 and Option2 exist in both bases: the window options are the
    // baseline part's, the segment count the histogram part's.
    const auto& windowOptions = static_cast<const CBaseLineParameter&>(parameter);
    const auto& histogram = static_cast<const CHistogramNoiseParameter&>(parameter);

    bool ownCalibration = false;
    const TransformatorPtr transformator = RunTransformator(parameter, x, count, &ownCalibration);
    if (!transformator)
    {
        WriteStatus(status, kMedianBadSpectrum);
        return;
    }

    double option1 = 0.14;
    windowOptions.GetOption1(option1);
    int32_t b0 = 0;
    int32_t b1 = 0;
    const bool bounded = GetTransformatorIndexBounds(transformator, b0, b1);
    double low = transformator->IndexToMass(0);
    double high = transformator->IndexToMass(n - 1);
    parameter.GetRangeStart(low);
    parameter.GetRangeEnd(high);
    if (bounded)
    {
        const double first = transformator->IndexToMass(b0);
        const double last = transformator->IndexToMass(b1);
        low = std::max(low, first);
        high = std::min(high, last);
        high = std::max(high, first);
        low = std::min(low, last);
    }

    uint32_t noiseMode = 0;
    parameter.GetNoiseMode(noiseMode);
    CBaseLine baseLine(transformator);
    double meanNoise = -1.0;
    const int32_t percent = FractionToPercent(option1);
    // A range start below the data would let the subtraction write before
    // y; the index range is kept inside the data.
    const int32_t i0 = std::clamp(transformator->MassToIndex(low), 0, n - 1);
    int32_t i1 = transformator->MassToIndex(high);
    if (static_cast<uint32_t>(i1) > static_cast<uint32_t>(n - 1))
    {
        i1 = n - 1;
    }
    const double span = static_cast<double>(i1) - static_cast<double>(i0);
    double windows = 0.0;
    double perWindow = 0.0;
    double width = 0.0;
    if (parameter.GetCentreMassPerWindow(perWindow) && perWindow > 0.0)
    {
        windows = std::trunc((high + low) / 2.0 / perWindow + 0.5);
    }
    else if (windowOptions.GetOption2(width) && width > 0.0)
    {
        const double centre = (high + low) / 2.0;
        windows = std::trunc(span / (transformator->MassToDIndex(centre + width / 2.0) -
                                     transformator->MassToDIndex(centre - width / 2.0)) +
                             0.5);
    }
    else
    {
        windows = std::min(static_cast<double>(percent), std::max(1.0, std::trunc(span / 1000.0)));
    }

    CFunction baselineFunction;
    CFunction noiseFunction;
    double fraction = 0.5;
    parameter.GetPercentile(fraction);

    // Without x, or with the run's own calibration, the masses lie on the
    // calibration's line; with a held one the caller's x is read as it stands.
    std::vector<double> calibrated;
    const bool fromCalibration = x == nullptr || ownCalibration;
    if (fromCalibration)
    {
        transformator->IndexRangeToMasses(0, n - 1, calibrated);
    }
    const std::vector<double>& masses = fromCalibration ? calibrated : *x;

    const uint32_t computed = baseLine.Compute(masses, *y, baselineFunction, noiseFunction, noiseMode,
                                               (high - low) / windows, i0, i1, &meanNoise, fraction);
    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    if (computed != 1)
    {
        result.SetBaselineFunction(CFunction());
        result.SetNoiseFunction(CFunction());
        if (meanNoise != -1.0)
        {
            result.SetLevel(meanNoise);
        }
        WriteStatus(status, computed);
        return;
    }

    std::vector<double> baseline;
    baselineFunction.GetValues(masses, baseline);
    for (auto i = static_cast<size_t>(i0); i <= static_cast<size_t>(i1) && i < count; ++i)
    {
        (*y)[i] -= baseline[i];
    }

    if (noiseMode == kHistogramNoiseMode)
    {
        // Version 3 whatever the histogram settings choose, with their
        // segments, floor, ramp, flank factor and run length. It takes twice
        // the median of each segment as the level; the residual left by a
        // baseline of window medians is centred on 0, so its median is about
        // 0 whatever the noise. The estimate runs on the residual's
        // magnitudes: twice their median is about 1.35 standard deviations
        // of the noise. A profile whose residual is mostly 0 (zero-filled or
        // counting data) still gets its floor.
        std::vector<double> magnitudes(count);
        for (size_t i = 0; i < count; ++i)
        {
            magnitudes[i] = std::fabs((*y)[i]);
        }
        SHistogramNoiseChoice choice;
        choice.version = 3;
        histogram.GetOption2(choice.maxSegments);
        histogram.GetOption3(choice.floor);
        histogram.GetOptionVector(choice.floorRamp);
        histogram.GetOption12(choice.flankFactor);
        histogram.GetOption13(choice.minRunLength);
        double level = 0.0;
        WriteStatus(status, EstimateHistogramNoise(choice, masses, magnitudes, low, high, level, noiseFunction));
    }
    else if (noiseMode == kIonNoiseMode)
    {
        // The run always has a transformator here (its own linear one when
        // the parameter holds none), so the calibration-based noise runs.
        double level = 0.0;
        std::vector<std::vector<double>> profiles;
        EstimateIonNoiseProfiles(*y, transformator, noiseFunction, level, true, 0.0, profiles);
    }

    result.SetBaselineFunction(baselineFunction);
    result.SetNoiseFunction(noiseFunction);
    if (meanNoise != -1.0)
    {
        result.SetLevel(meanNoise);
    }
}

} // namespace KORU::QOR
