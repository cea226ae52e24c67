// Spectra and parameters for the tests of the standard peak search and the
// standard finder: axes, Gaussian and triangular peaks, and a parameter
// whose noise is a known constant (a linear calibration with a constant
// noise function, so that the search reads the noise function instead of
// the histogram level of the data).
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/StandardPeakFinder.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace KORU::TEST::FINDERS
{

// x[i] = start + step i.
inline std::vector<double> Axis(size_t n, double start = 0.0, double step = 1.0)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = start + step * static_cast<double>(i);
    }
    return x;
}

// A Gaussian of the height at the index centre with sigma in points.
inline void AddGaussian(std::vector<double>& y, double centre, double sigma, double height)
{
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double z = (static_cast<double>(i) - centre) / sigma;
        y[i] += height * std::exp(-0.5 * z * z);
    }
}

// A triangle of the height at the index apex, falling to 0 at halfBase
// points to either side: its width at half height is halfBase points.
inline void AddTriangle(std::vector<double>& y, size_t apex, size_t halfBase, double height)
{
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double d = std::fabs(static_cast<double>(i) - static_cast<double>(apex));
        if (d < static_cast<double>(halfBase))
        {
            y[i] += height * (1.0 - d / static_cast<double>(halfBase));
        }
    }
}

// mass = start + step * index.
inline TransformatorDoublePtr LinearAxis(double start = 0.0, double step = 1.0)
{
    return Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(start, step);
}

// A parameter whose noise is `noise` at every position (at least 1.0, the
// floor of the noise segments), derivative width `width` points, on the
// linear axis of the calibration.
inline QOR::CStandardFinderParameter KnownNoiseParameter(int32_t width, double noise = 1.0,
                                                         TransformatorDoublePtr axis = LinearAxis())
{
    // The constant noise function needs the function objects.
    QOR::RegisterPeakFinders();
    QOR::CStandardFinderParameter parameter;
    parameter.SetCalibrationTransformator(axis);
    parameter.SetOption5(noise);
    parameter.SetPeakWidth(1.0);
    parameter.SetPeakWidthPoints(static_cast<uint32_t>(width));
    return parameter;
}

// Prepares the core on the spectrum with the parameter (a copy of a core
// would not keep its derivatives).
inline void Prepare(QOR::CPeakFinder& finder, const std::vector<double>& x, const std::vector<double>& y,
                    const QOR::CStandardFinderParameter& parameter)
{
    QOR::RegisterPeakFinders();
    finder.SetData(x, y, 0.0);
    finder.Find(parameter);
}

inline std::vector<double> PositionsOf(const QOR::CMSPeakList& list)
{
    std::vector<double> out;
    for (const QOR::CMSPeakEntry& e : list)
    {
        out.push_back(e.m_dPosition);
    }
    return out;
}

} // namespace KORU::TEST::FINDERS
