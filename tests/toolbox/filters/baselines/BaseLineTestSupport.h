// Helpers the baseline tests share.
#pragma once

#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KORU::TEST::FILTERS
{

// n positions first, first + step, ...
inline std::vector<double> Axis(std::size_t n, double first = 0.0, double step = 1.0)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[i] = first + step * static_cast<double>(i);
    }
    return x;
}

// offset + slope per point under sigma 2 noise, with a narrow peak of 100
// (50 on either side) every 250 points, at 125, 375, ...
inline std::vector<double> PeakSpectrum(std::size_t n, double offset, double slope, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, 2.0);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        y[i] = offset + slope * static_cast<double>(i) + normal(engine);
    }
    for (std::size_t c = 125; c + 3 < n; c += 250)
    {
        y[c - 1] += 50.0;
        y[c] += 100.0;
        y[c + 1] += 50.0;
    }
    return y;
}

// The fixture of the baseline filter tests: the calibration-interface
// classes, the function objects and the baseline filters are registered once
// for the suite.
class BaseLineFilterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        KORU::QOR::RegisterFunctionObjects();
        KORU::QOR::RegisterBaseLineFilters();
    }

    // Runs the filter of `type` with p through the handle and returns its
    // status; with `result`, the filter's result is copied into it.
    static std::uint32_t RunFilter(std::uint32_t type, const KORU::QOR::CParameter& p, const std::vector<double>* x,
                                   std::vector<double>* y, KORU::QOR::CBaseFilterResult* result = nullptr)
    {
        KORU::QOR::CFilter filter(type, p, nullptr);
        std::uint32_t status = 0;
        filter.Filter(x, y, &status);
        if (result != nullptr)
        {
            std::uint32_t copied = 0;
            filter.GetResult(*result, &copied);
            EXPECT_EQ(copied, 1u);
        }
        return status;
    }
};

} // namespace KORU::TEST::FILTERS
