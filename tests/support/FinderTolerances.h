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
// finder that does not report that property); a finder that is not held to
// the weak peaks (`weakPeaks` false) is checked on the strong ones only.
//
// The WISP finders (types 2 and 9) report one record per isotope pattern,
// at the pattern's monoisotopic m/z: on lone Gaussian peaks their pattern
// fit explains each peak by an averagine pattern whose monoisotopic peak
// lies one isotope spacing below it from about 1,850 on, where the
// averagine's second isotope is the higher. Their rows run on the
// isotope-pattern variant of the spectrum (`isotopePatterns`,
// FinderIsotopeSpectrumFixture.h), where each true peak is the monoisotopic
// line of an averagine pattern of charge 1 and carries the pattern's height
// and area, and on the time-of-flight axis only (`linearAxis` false). On
// the linear axis both take the spectrum class of linear and PSD spectra
// (4): there the WISP-2 finder reports the heights with the spectrum's
// floor of 500 on them (up to 44 % high) and 32 records of the floor and
// the patterns' tails up to 245 times the noise, and the WISP finder takes
// about 90 s per search in a sanitizer build, with heights up to 64 % low
// and widths up to 2.8 times too wide. A row that is not held to the true
// peaks that a higher pattern overlaps (`overlappedPeaks` false) skips them
// in every check.
#pragma once

#include "tests/support/FinderSpectrumFixture.h"

#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/CorrEnhPeakFinderParameter.h"
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/filters/noise/SingleIonProperties.h"
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"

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
    // Whether every weak peak must be found and placed.
    bool weakPeaks = true;
    // Whether the finder searches the isotope-pattern variant of the
    // spectrum (else the lone Gaussians).
    bool isotopePatterns = false;
    // Whether the row also runs on the linear axis (else on the
    // time-of-flight axis only).
    bool linearAxis = true;
    // Whether the true peaks that a higher one overlaps must be found and
    // measured.
    bool overlappedPeaks = true;
};

// A finder parameter of the type on the spectrum's axis with the given
// signal-to-noise threshold.
template <class TParameter>
std::unique_ptr<TParameter> CalibrationAndThresholdSettings(const SFinderSpectrum& spectrum, double threshSN)
{
    auto p = std::make_unique<TParameter>();
    p->SetCalibrationTransformator(spectrum.axis);
    p->SetThreshSN(threshSN);
    return p;
}

// The same with the spectrum's typical peak width and the threshold 2.5.
template <class TParameter>
std::unique_ptr<TParameter> WidthAndThresholdSettings(const SFinderSpectrum& spectrum)
{
    auto p = CalibrationAndThresholdSettings<TParameter>(spectrum, 2.5);
    p->SetPeakWidth(spectrum.TypicalPeakWidth());
    return p;
}

// The same with a median baseline as the baseline parameter.
template <class TParameter>
std::unique_ptr<TParameter> MedianBaseLineSettings(const SFinderSpectrum& spectrum)
{
    auto p = WidthAndThresholdSettings<TParameter>(spectrum);
    KORU::QOR::CMedianBaseLineParameter median;
    p->SetBaseLineParameter(&median);
    return p;
}

// The sum finder as the calibration tools run it: a median baseline, a
// peak width, a signal-to-noise threshold.
inline std::unique_ptr<KORU::QOR::CParameter> SumFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    return MedianBaseLineSettings<KORU::QOR::CSumPeakFinderParameter>(spectrum);
}

// The ion-noise sum finder with the same settings and a single-ion noise
// parameter: the noise of every data point from the single-ion estimation.
inline std::unique_ptr<KORU::QOR::CParameter>
IonNoiseSumFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    auto p = MedianBaseLineSettings<KORU::QOR::CSumPeakFinderParameter>(spectrum);
    p->SetNoiseParameter(std::make_shared<KORU::QOR::CIonNoiseParameter>());
    return p;
}

// The enhanced sum finder with the same settings, its median baseline as
// the second baseline parameter (the one it filters with), and the overlap
// fraction 1: what the subtraction of a peak leaves (its model has one
// width, the spectrum's peaks 6 to 20 points) lies under the modelled tail
// and is not recorded again.
inline std::unique_ptr<KORU::QOR::CParameter> EnhSumFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    auto p = WidthAndThresholdSettings<KORU::QOR::CEnhSumPeakFinderParameter>(spectrum);
    KORU::QOR::CMedianBaseLineParameter median;
    p->SetSecondBaseLineParameter(&median);
    p->SetShapeSecondWidth(1.0);
    return p;
}

// The correlation-enhanced finder: its filter chain and search are fixed,
// only the calibration and the threshold are its own. The internal sum
// finder rates crests against the noise of the enhanced spectrum, whose
// smoothing (sigma 10 points) makes neighbouring noise values alike: at 2.5
// it records about 2,270 noise crests, at 10 only the true peaks.
inline std::unique_ptr<KORU::QOR::CParameter> CorrEnhFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    return CalibrationAndThresholdSettings<KORU::QOR::CCorrEnhPeakFinderParameter>(spectrum, 10.0);
}

// The standard finder with the same settings: its median baseline takes the
// floor off the intensities it reports.
inline std::unique_ptr<KORU::QOR::CParameter> StandardFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    return MedianBaseLineSettings<KORU::QOR::CStandardFinderParameter>(spectrum);
}

// The folder-format finder with the same settings: the median baseline is
// removed from the intensities before its walk.
inline std::unique_ptr<KORU::QOR::CParameter> TorveFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    return MedianBaseLineSettings<KORU::QOR::CTorvePeakFinderParameter>(spectrum);
}

// The FTMS finder takes no baseline: its picker measures heights above a
// local base of its own (the squared median of the noise maxima's heights,
// about 85 on this spectrum), so every height carries the rest of the
// spectrum's floor of 500. A threshold of 3 keeps every noise maximum out.
inline std::unique_ptr<KORU::QOR::CParameter> FTMSFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    return CalibrationAndThresholdSettings<KORU::QOR::CFTMSPeakFinderParameter>(spectrum, 3.0);
}

// The WISP finder as a user runs it on a time-of-flight spectrum: the
// calibration alone, which makes the spectrum class 1 (every peak of charge
// 1, with the chemical-noise smoothing), and the default signal-to-noise
// threshold of 3 against the noise that its median baseline measures.
inline std::unique_ptr<KORU::QOR::CParameter> WispFinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    auto p = std::make_unique<KORU::QOR::CWispParameter>();
    p->SetCalibrationTransformator(spectrum.axis);
    return p;
}

// The WISP-2 finder with the calibration alone: the default charge limit of
// a time-of-flight spectrum (2) and its default thresholds.
inline std::unique_ptr<KORU::QOR::CParameter> Wisp2FinderEndToEndSettings(const SFinderSpectrum& spectrum)
{
    auto p = std::make_unique<KORU::QOR::CWisp2Parameter>();
    p->SetCalibrationTransformator(spectrum.axis);
    return p;
}

inline const std::vector<SFinderEndToEndRow>& FinderEndToEndRows()
{
    static const std::vector<SFinderEndToEndRow> rows = {
        {4, "sum", 0.05, 0.03, 0.05, 0.05, 0.25, 10.0, false, SumFinderEndToEndSettings},
        // Reached on both axes: position 0.0014, height 0.0105 (the highest
        // data point of a narrow peak lies below its top), fwhm 0.0143, area
        // 0.0108, weak peaks 0.061.
        {1, "standard", 0.005, 0.02, 0.03, 0.02, 0.1, 10.0, false, StandardFinderEndToEndSettings},
        // Reached: position 0.0101 (the vertex of a parabola through the
        // three top points only), height 0.0073, fwhm 0.0121, area 0.0103,
        // weak peaks 0.18 (three noisy top points of a low peak).
        {6, "folder", 0.02, 0.015, 0.02, 0.02, 0.25, 10.0, false, TorveFinderEndToEndSettings},
        // Reached on both axes: position 0.0011, height 0.0105, fwhm 0.0121,
        // area 0.0030, weak peaks 0.054 (the sum finder's detection and
        // evaluation, with its own noise).
        {100, "ionnoise", 0.005, 0.02, 0.03, 0.01, 0.1, 10.0, false, IonNoiseSumFinderEndToEndSettings},
        // Reached: position 0.38, height 0.92, fwhm 0.26, area 0.0030; 9 of
        // the 10 weak peaks on the time-of-flight axis. The model has the one
        // width it is given (12 points); for a peak up to about 1.3 times
        // wider the model fit resolves the rising flank a few points before
        // the crest with a fraction of the height, and the crest then lies
        // under that candidate's tail. Areas and widths come from the
        // area-and-width calculator on the data and stay close.
        {5, "enhanced", 0.4, 0.95, 0.3, 0.01, 0.0, 10.0, false, EnhSumFinderEndToEndSettings, false},
        // Reached: position 0.0010, weak peaks 0.031; height -0.45 to +0.27
        // (the intensity of the unfiltered spectrum smoothed with sigma 4
        // points: lower on narrow peaks, and it keeps the floor of 500);
        // fwhm +0.45 to +2.93 (measured by the sum finder on the enhanced
        // spectrum, which the autocorrelation and the smoothing widen, most
        // for the narrowest peaks); the Gaussian area, fwhm times height
        // times sigma per fwhm times sqrt(2 pi), +0.34 to +1.84.
        {7, "correlation", 0.005, 0.5, 3.0, 2.0, 0.05, 10.0, false, CorrEnhFinderEndToEndSettings},
        // Reached: position 0.0101; height 0.376, the floor's 415 above the
        // picker's local base on the lowest strong peak (10^3), falling to
        // 0.004 at 10^5; fwhm 0.924, the width comes from the curvature of
        // the three top points (with the same lifted height), which the noise
        // flattens on a wide low peak (13.5 points, height 1100). The picker
        // reports no areas (0), and its threshold on a root of the
        // heights of maxima above their minima keeps most weak peaks (10 to
        // 20 times the noise) out at a threshold that admits no noise.
        {10, "ftms", 0.02, 0.40, 0.95, std::nullopt, 0.0, 10.0, false, FTMSFinderEndToEndSettings, false},
        // On the isotope patterns, time-of-flight axis. Reached: position
        // 0.0286, height 0.0142, fwhm 0.0218, weak peaks 0.0296. The area
        // agrees with the pattern's within 0.025 up to about 1,800 and falls
        // below it from there on by the ratio of the monoisotopic line to the
        // highest one, to -0.367 at 2,929: reached 0.367. The highest record
        // that is no true pattern is 10.3 times the noise: the second line
        // (41) of the weak pattern at 2,212.2 (overlapped, 4.2 below a
        // pattern 350 times higher), reported as a monoisotopic peak of its
        // own. The overlapped patterns (at 1,287.7, 1,604.8, 2,212.2 and
        // 2,535.1) are found but for that weak one, which is placed on its
        // second line.
        {2, "wisp", 0.04, 0.02, 0.03, 0.4, 0.04, 15.0, true, WispFinderEndToEndSettings, true, true, false, false},
        // On the isotope patterns, time-of-flight axis. Reached: position
        // 0.0057, height 0.0096, fwhm 0.0109; the engine reports no areas
        // (0). Of the weak patterns it misses the lowest (43, 10.8 times the
        // noise, at 1,102), and places the others within 0.032. The highest
        // record that is no true pattern is 18.4 times the noise: the
        // seventh line (0.26 %) of the pattern of height 28,441 at 1,637,
        // below the cut of the engine's patterns, reported as a peak of its
        // own. Of the overlapped patterns it drops the one of height 2,534 at
        // 2,535.1 (2.6 below one 20 times and 6.5 above one 39 times higher;
        // found when both are removed) and reports the one of 1,100 at
        // 1,287.7 (2.9 above one of 2,270, on whose fourth line its
        // monoisotopic line lies) 28 % too low.
        {9, "wisp2", 0.01, 0.015, 0.015, std::nullopt, 0.0, 20.0, true, Wisp2FinderEndToEndSettings, false, true,
         false, false},
    };
    return rows;
}

} // namespace KORU::TEST
