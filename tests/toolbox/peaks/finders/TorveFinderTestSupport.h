// Spectra and parameters for the tests of the folder-format finder.
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/peaks/finders/TorveFinderImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace KORU::TEST::FINDERS
{

struct SGauss
{
    double centre;
    double sigma;
    double height;
};

// Gaussians on a constant floor.
inline std::vector<double> Gaussians(size_t n, const std::vector<SGauss>& peaks, double floor = 0.0)
{
    std::vector<double> y(n, floor);
    for (const SGauss& p : peaks)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const double z = (static_cast<double>(i) - p.centre) / p.sigma;
            y[i] += p.height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

// mass = intercept + slope * index, a test double of mode 4.
inline KORU::QOR::TransformatorPtr LinearDouble(double intercept, double slope)
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(intercept, slope);
}

// mass = intercept + slope * index through the calibration-interface
// library: a transformator with functional constants, which the width
// calculator reads.
inline KORU::QOR::TransformatorPtr LinearAxis(double intercept, double slope)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return Koru::WUN::Transformation::ToTransformator(
        KORU::QOR::CCalibrator(KORU::QOR::CLinearCalibrationConstants(intercept, slope)));
}

// A finder with the parameter adopted (status 1 expected).
inline KORU::QOR::CTorveFinderImp FinderWith(const KORU::QOR::CTorvePeakFinderParameter& p)
{
    KORU::QOR::CTorveFinderImp finder;
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    return finder;
}

// The parameter without the area-and-width evaluation: the walk's own
// borders and widths stay in the records.
inline KORU::QOR::CTorvePeakFinderParameter WalkOnly()
{
    KORU::QOR::CTorvePeakFinderParameter p;
    p.SetFlag4(false);
    p.SetFlag5(false);
    return p;
}

// Find on a copy of y; the status.
inline uint32_t Search(KORU::QOR::CTorveFinderImp& finder, std::vector<double> y)
{
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    return status;
}

// The records of a search of y (status 1 expected).
inline std::vector<KORU::QOR::tagPeakFinderResult>
Records(const std::vector<double>& y, const KORU::QOR::CTorvePeakFinderParameter& p = WalkOnly())
{
    KORU::QOR::CTorveFinderImp finder = FinderWith(p);
    EXPECT_EQ(Search(finder, y), 1u);
    return finder.GetPeakList().GetPeaks();
}

inline std::vector<double> Centroids(const std::vector<KORU::QOR::tagPeakFinderResult>& records)
{
    std::vector<double> out;
    for (const auto& record : records)
    {
        out.push_back(record.m_dIndex);
    }
    return out;
}

} // namespace KORU::TEST::FINDERS
