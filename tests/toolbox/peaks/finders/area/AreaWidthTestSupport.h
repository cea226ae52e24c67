// Spectra, peak records and calibrations for the width-calculator tests.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace KORU::TEST::FINDERS
{

// mass = intercept + slope * index, through the calibration-interface
// library (a linear transformator with functional constants).
inline KORU::QOR::AreaWidthTransformatorPtr LinearAxis(double intercept, double slope)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    auto transformator = Koru::WUN::Transformation::ToTransformator(
        KORU::QOR::CCalibrator(KORU::QOR::CLinearCalibrationConstants(intercept, slope)));
    EXPECT_TRUE(transformator);
    return transformator;
}

// The identity: widths and areas in data points.
inline KORU::QOR::AreaWidthTransformatorPtr IdentityAxis()
{
    return LinearAxis(0.0, 1.0);
}

// A Gaussian of height `height` and standard deviation `sigma` (points)
// centred at `centre`, over n points, on a baseline of `base`.
inline std::vector<double> Gaussian(size_t n, double centre, double sigma, double height, double base = 0.0)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double z = (static_cast<double>(i) - centre) / sigma;
        y[i] = base + height * std::exp(-0.5 * z * z);
    }
    return y;
}

inline void AddGaussian(std::vector<double>& y, double centre, double sigma, double height)
{
    const auto more = Gaussian(y.size(), centre, sigma, height);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] += more[i];
    }
}

// A record as a finder hands it over: top index, fractional position, mass
// and absolute intensity.
inline KORU::QOR::tagPeakFinderResult Located(uint32_t top, double index, double mass, double height)
{
    KORU::QOR::tagPeakFinderResult peak;
    peak.SetPeakPosition(top);
    peak.SetDoubleIndex(index);
    peak.SetMass(mass);
    peak.SetAbsoluteIntensity(height);
    return peak;
}

// The record of the peak whose top is `top` in y, on the given axis.
inline KORU::QOR::tagPeakFinderResult LocatedAt(const std::vector<double>& y, uint32_t top,
                                                const KORU::QOR::AreaWidthTransformatorPtr& axis)
{
    return Located(top, top, axis->DIndexToMass(top), y[top]);
}

} // namespace KORU::TEST::FINDERS
