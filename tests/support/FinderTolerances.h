// The end-to-end tolerances of the peak finders on the shared spectrum of
// FinderSpectrumFixture.h, one row per finder type with the settings it
// runs with. A finder joins the end-to-end test with one row here: its type
// id, its tolerances and a function that makes its parameter for a
// spectrum.
//
// Every row is held to: each true peak is found (the nearest found peak
// within one true width of it), and each found peak higher than
// `falsePeakNoise` times the noise is a true peak. Strong peaks: the mass
// within `position` true widths, the height, the width and the area (mass
// units) within the relative tolerances; weak peaks: the mass within
// `weakPosition` true widths. A tolerance left empty is not checked (for a
// finder that does not report that property).
#pragma once

#include "tests/support/FinderSpectrumFixture.h"

#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace KORU::TEST
{

struct SFinderEndToEndRow
{
    uint32_t finderType = 0;
    const char* name = "";
    // Strong peaks: in true widths, relative, relative, relative.
    double position = 0.0;
    std::optional<double> height;
    std::optional<double> fwhm;
    std::optional<double> area;
    // Weak peaks: in true widths.
    double weakPosition = 0.0;
    // Found peaks above this many noise standard deviations must be true.
    double falsePeakNoise = 10.0;
    // Whether Find receives the masses as x (else the finder computes them).
    bool withPositions = false;
    std::function<std::unique_ptr<KORU::QOR::CParameter>(const SFinderSpectrum&)> settings;
};

// The sum finder as the calibration tools run it: a median baseline, a
// peak width, a signal-to-noise threshold.
inline std::unique_ptr<KORU::QOR::CParameter> SumFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    auto p = std::make_unique<KORU::QOR::CSumPeakFinderParameter>();
    p->SetCalibrationTransformator(spectrum.axis);
    p->SetPeakWidth(spectrum.TypicalPeakWidth());
    p->SetThreshSN(2.5);
    KORU::QOR::CMedianBaseLineParameter median;
    p->SetBaseLineParameter(&median);
    return p;
}

inline const std::vector<SFinderEndToEndRow>& FinderEndToEndRows()
{
    static const std::vector<SFinderEndToEndRow> rows = {
        {4, "sum", 0.05, 0.03, 0.05, 0.05, 0.25, 10.0, false, SumFinderEndToEndSettings},
    };
    return rows;
}

} // namespace KORU::TEST
