// Profile spectra of peptide-like isotope patterns for the deisotoping
// finders: averagine molecules (the averaged building block C 4.9384
// H 7.7583 N 1.3577 O 1.4773 S 0.0417, counts rounded to whole atoms) with
// `charge` added protons, their isotope peaks from the isotope calculator
// (method 5, grouped at the instrument's resolution), and a Gaussian of full
// width at half maximum m/z / resolution on every isotope peak, sampled at
// the masses of a real time-of-flight calibration from index 0 on, over a
// constant baseline with Gaussian noise from the fixed-seed generator of the
// finder fixtures.
#pragma once

#include "tests/support/FinderSpectrumFixture.h"
#include "tests/support/TofConstants.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/chemistry/isotopes/SimulateIsotopePattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KORU::TEST
{

// The mass of the averaged building block.
inline constexpr double kAveragineBlockMass = 111.1254;

// The formula of an averagine molecule of about `neutralMass` with `protons`
// hydrogens added, and at least `leastSulfur` sulfur atoms (none written
// when the count is 0).
inline std::string AveragineFormula(double neutralMass, int32_t protons, long leastSulfur = 1)
{
    const double n = neutralMass / kAveragineBlockMass;
    const auto count = [n](double perBlock) { return static_cast<long>(std::lround(perBlock * n)); };
    const long sulfur = std::max(leastSulfur, count(0.0417));
    return "C" + std::to_string(count(4.9384)) + "H" + std::to_string(count(7.7583) + protons) + "N" +
           std::to_string(count(1.3577)) + "O" + std::to_string(count(1.4773)) +
           (sulfur > 0 ? "S" + std::to_string(sulfur) : std::string());
}

// One pattern of the profile, as generated.
struct SIsotopeProfilePattern
{
    int32_t charge = 0;
    double monoMz = 0.0;  // the lightest isotope peak's m/z
    double height = 0.0;  // of the highest isotope peak
    std::vector<double> peakMz;
    std::vector<double> peakHeights;
};

struct SIsotopeProfile
{
    // The axis: mass of index i is calibrator.IndexToMass(i).
    KORU::QOR::CTOFCalibrationConstants constants;
    std::vector<double> masses;
    std::vector<double> intensities;
    double resolution = 0.0;
    double baseline = 0.0;
    double noise = 0.0;
    std::vector<SIsotopeProfilePattern> patterns;

    // The full width at half maximum of the profile peaks at `mz`.
    double Fwhm(double mz) const { return mz / resolution; }
};

// A time-of-flight axis (mass = c1 t^2 form with an offset and a small
// quadratic term) of 5 to 16 points per peak width at resolution 20000
// between about 500 and 4000 m/z.
inline KORU::QOR::CTOFCalibrationConstants IsotopeProfileAxis()
{
    return TofCalibrationConstants(1000.0, 0.1);
}

// A time-of-flight axis from 800 m/z at index 0: time = 50 + sqrt(1e12 /
// 1e6 m) + 1e-3 m, index i at 28,335 + 0.2172 i; about 2,500 m/z at index
// 100,000 and 5,140 at 200,000, 6 to 12 points per peak width at resolution
// 10,000 up to 2,500 m/z.
inline KORU::QOR::CTOFCalibrationConstants TofAxisFrom800()
{
    return TofCalibrationConstants(28335.0, 0.2172);
}

struct SIsotopePatternSpec
{
    double neutralMass = 0.0;
    int32_t charge = 0;
    double height = 0.0;
};

// The isotope peaks of the averagine molecule of `spec` from the isotope
// calculator (method 5, grouped at the resolution), the highest one of the
// spec's height.
inline SIsotopeProfilePattern AveragineIsotopePattern(const SIsotopePatternSpec& spec, double resolution)
{
    SIsotopeProfilePattern pattern;
    pattern.charge = spec.charge;
    pattern.height = spec.height;
    std::vector<double> mz;
    std::vector<double> abundance;
    KORU::QOR::CalculateIsotopePeaks(AveragineFormula(spec.neutralMass, spec.charge), mz, abundance, spec.charge,
                                     1e-4, resolution);
    const double top = *std::max_element(abundance.begin(), abundance.end());
    pattern.monoMz = *std::min_element(mz.begin(), mz.end());
    for (size_t k = 0; k < mz.size(); ++k)
    {
        pattern.peakMz.push_back(mz[k]);
        pattern.peakHeights.push_back(spec.height * abundance[k] / top);
    }
    return pattern;
}

// The profile of `count` points of the time-of-flight axis `constants`
// from index 0 on, with a Gaussian of full width at half maximum m/z /
// resolution on every isotope peak of `patterns` (their peakMz and
// peakHeights), over the baseline with Gaussian noise of the seeded
// generator.
inline SIsotopeProfile MakeIsotopeProfileOf(const KORU::QOR::CTOFCalibrationConstants& constants, size_t count,
                                            std::vector<SIsotopeProfilePattern> patterns, double resolution,
                                            double baseline, double noise, uint64_t seed)
{
    SIsotopeProfile profile;
    profile.constants = constants;
    profile.resolution = resolution;
    profile.baseline = baseline;
    profile.noise = noise;
    KORU::QOR::CCalibrator calibrator(profile.constants);
    profile.masses.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        profile.masses[i] = calibrator.IndexToMass(static_cast<uint32_t>(i));
    }
    profile.intensities.assign(count, baseline);
    for (const SIsotopeProfilePattern& pattern : patterns)
    {
        for (size_t k = 0; k < pattern.peakMz.size(); ++k)
        {
            const double mz = pattern.peakMz[k];
            const double h = pattern.peakHeights[k];
            const double fwhm = profile.Fwhm(mz);
            const auto from = std::lower_bound(profile.masses.begin(), profile.masses.end(), mz - 5.0 * fwhm);
            for (auto it = from; it != profile.masses.end() && *it < mz + 5.0 * fwhm; ++it)
            {
                const double d = (*it - mz) / fwhm;
                profile.intensities[static_cast<size_t>(it - profile.masses.begin())] +=
                    h * std::exp(-4.0 * std::log(2.0) * d * d);
            }
        }
    }
    profile.patterns = std::move(patterns);
    CFixtureRandom random(seed);
    for (double& v : profile.intensities)
    {
        v += noise * random.Normal();
    }
    return profile;
}

// The profile of `count` points (or up to the index of `highMz` when count
// is 0) of the isotope profile axis with the given patterns.
inline SIsotopeProfile MakeIsotopeProfile(const std::vector<SIsotopePatternSpec>& specs, size_t count, double highMz,
                                          double resolution = 20000.0, double baseline = 20.0, double noise = 2.0,
                                          uint64_t seed = 20240611)
{
    const KORU::QOR::CTOFCalibrationConstants constants = IsotopeProfileAxis();
    if (count == 0)
    {
        count = static_cast<size_t>(KORU::QOR::CCalibrator(constants).MassToDIndex(highMz));
    }
    std::vector<SIsotopeProfilePattern> patterns;
    for (const SIsotopePatternSpec& spec : specs)
    {
        patterns.push_back(AveragineIsotopePattern(spec, resolution));
    }
    return MakeIsotopeProfileOf(constants, count, std::move(patterns), resolution, baseline, noise, seed);
}

} // namespace KORU::TEST
