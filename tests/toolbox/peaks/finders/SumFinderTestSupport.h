// What the sum peak finder's tests share: a finder whose noise source and
// detector can be run one by one, a parameter set in the sum-intensity
// mode, search states and small spectra.
#pragma once

#include "tests/toolbox/peaks/finders/area/AreaWidthTestSupport.h"

#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace KORU::TEST::FINDERS
{

// The sum finder with its noise source and its result opened to the test.
class CSumFinderProbe : public KORU::QOR::CSumPeakFinderImp
{
public:
    using CSumPeakFinderImp::CSumPeakFinderImp;
    using CSumPeakFinderImp::EstimateNoise;
    using CSumPeakFinderImp::EvaluationNoise;

    KORU::QOR::CSumPeakFinderResult& Result() { return m_Result; }
    KORU::QOR::CSumPeakFinderParameter& Parameter() { return m_Parameter; }
    const std::vector<double>& PeakTops() const { return m_PeakTops; }
    bool HasBaselineFilter() const { return m_pBaselineFilter != nullptr; }
    bool HasAreaWidth() const { return m_pAreaWidth != nullptr; }
};

// A parameter set in the sum-intensity mode, which no public setter
// reaches.
class CSumIntensityParameter : public KORU::QOR::CSumPeakFinderParameter
{
public:
    CSumIntensityParameter() { SetUseSumIntensity(true); }
};

// Detection only: areas and widths switched off.
inline void DetectOnly(KORU::QOR::CSumPeakFinderParameter& parameter)
{
    parameter.SetFlag4(false);
    parameter.SetFlag5(false);
}

// Find on a copy of y (which the baseline filters change); the status.
inline uint32_t FindOn(KORU::QOR::CSumPeakFinderImp& finder, std::vector<double> y)
{
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    return status;
}

// A state over all of y with the given noise and threshold (no noise
// source, no limits).
inline KORU::QOR::SSumSearchState StateFor(const std::vector<double>& y, double noise = 0.0,
                                           double threshold = 0.0)
{
    KORU::QOR::SSumSearchState state;
    state.n = static_cast<uint32_t>(y.size());
    state.first = 0;
    state.last = state.n - 1;
    state.noise = noise;
    state.snThreshold = threshold;
    return state;
}

inline KORU::QOR::SWidthSegments Segments(std::vector<uint32_t> boundaries, std::vector<uint32_t> widths)
{
    KORU::QOR::SWidthSegments segments;
    segments.boundaries = std::move(boundaries);
    segments.widths = std::move(widths);
    return segments;
}

// The triangle of the detection example: one peak at index 5.
inline const std::vector<double>& Triangle()
{
    static const std::vector<double> y{0, 0, 0, 10, 20, 30, 20, 10, 0, 0, 0};
    return y;
}

inline std::vector<double> Column(const KORU::QOR::CSumPeakFinderResult& result, KORU::QOR::SumColumn column)
{
    std::vector<double> values;
    result.GetColumn(column, values);
    return values;
}

} // namespace KORU::TEST::FINDERS
