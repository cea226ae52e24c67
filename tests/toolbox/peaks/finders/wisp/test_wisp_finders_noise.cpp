// The noise behind both WISP finders' signal-to-noise on whole
// time-of-flight profiles: 200,000 points from 800 m/z, five averagine
// patterns of charge 1 (isotope peaks from the isotope calculator) with top
// lines of 10,000 down to 500 at resolution 10,000, over a baseline of 100
// with Gaussian noise of standard deviation 0.5, 5 or 50, every parameter
// at its default but for the calibration (and the charge limit 3 of class
// 8). The noise must follow the generated level, so that the default
// threshold keeps the patterns and drops the noise crests.
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::SIsotopeProfile;
using KORU::TEST::SIsotopeProfilePattern;

namespace
{

constexpr double kProton = 1.00727646688;
constexpr double kResolution = 10000.0;
// Twice the median of |x| for normal x of standard deviation 1: 2 times
// the normal quantile at 0.75.
constexpr double kTwiceMedianMagnitude = 2.0 * 0.6744897501960817;

const SIsotopeProfile& Profile(double sigma)
{
    static std::map<double, SIsotopeProfile> profiles;
    auto it = profiles.find(sigma);
    if (it == profiles.end())
    {
        const double mz[] = {1000.0, 1600.0, 2300.0, 3100.0, 4200.0};
        const double top[] = {10000.0, 5000.0, 2000.0, 1000.0, 500.0};
        std::vector<SIsotopeProfilePattern> patterns;
        for (size_t k = 0; k < 5; ++k)
        {
            patterns.push_back(KORU::TEST::AveragineIsotopePattern({mz[k] - kProton, 1, top[k]}, kResolution));
        }
        it = profiles
                 .emplace(sigma, KORU::TEST::MakeIsotopeProfileOf(KORU::TEST::TofAxisFrom800(), 200000,
                                                                 std::move(patterns), kResolution, 100.0, sigma, 102))
                 .first;
    }
    return it->second;
}

// Whether m/z lies on the pattern: from a width below its first line to a
// width above its last line that stands above three noise levels.
bool OnPattern(double mz, const SIsotopeProfilePattern& c, const SIsotopeProfile& s)
{
    double last = c.monoMz;
    for (size_t k = 0; k < c.peakMz.size(); ++k)
    {
        if (c.peakHeights[k] > 3.0 * s.noise)
        {
            last = std::max(last, c.peakMz[k]);
        }
    }
    return mz >= c.monoMz - s.Fwhm(c.monoMz) && mz <= last + s.Fwhm(last);
}

class WispFindersNoise : public ::testing::TestWithParam<double>
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
    }

    static CWispResult Search(uint32_t type, CBaseFinderParameter& parameter, const SIsotopeProfile& s)
    {
        parameter.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(s.constants)));
        CFinder finder(type);
        uint32_t status = 0;
        finder.SetParameter(parameter, &status);
        EXPECT_EQ(status, 1u);
        std::vector<double> y = s.intensities;
        finder.Find(&s.masses, &y, &status);
        EXPECT_EQ(status, 1u);
        CWispResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        return result;
    }

    // Each pattern's record at its monoisotopic m/z (within half a width),
    // charge 1; no record off the patterns. The m/z of a record by `mz`.
    template <class TMz>
    static std::vector<const tagWispFinderResult*> ExpectPatternsAndNothingElse(const CWispResult& result,
                                                                              const SIsotopeProfile& s, TMz mz,
                                                                              const std::string& where)
    {
        std::vector<const tagWispFinderResult*> found;
        for (const SIsotopeProfilePattern& c : s.patterns)
        {
            const tagWispFinderResult* best = nullptr;
            for (const tagWispFinderResult& r : result.GetWispPeaks())
            {
                if (std::fabs(mz(r) - c.monoMz) <= 0.5 * s.Fwhm(c.monoMz) &&
                    (best == nullptr || r.m_dAbsIntensity > best->m_dAbsIntensity))
                {
                    best = &r;
                }
            }
            EXPECT_NE(best, nullptr) << where << ": pattern at " << c.monoMz;
            if (best != nullptr)
            {
                EXPECT_EQ(best->m_nCharge, 1) << where << ": pattern at " << c.monoMz;
            }
            found.push_back(best);
        }
        for (const tagWispFinderResult& r : result.GetWispPeaks())
        {
            EXPECT_TRUE(std::any_of(s.patterns.begin(), s.patterns.end(),
                                    [&](const SIsotopeProfilePattern& c) { return OnPattern(mz(r), c, s); }))
                << where << ": a record of height " << r.m_dAbsIntensity << " at " << mz(r) << " on no pattern";
        }
        return found;
    }
};

} // namespace

// Class 1 (the default of a TOF calibration) and class 8 (charge limit 3):
// the median baseline's noise is twice the median magnitude of the residual,
// about 1.35 standard deviations, and never below the floor of 1.0.
TEST_P(WispFindersNoise, TheWispFinderKeepsEachPatternAndNoNoiseCrest)
{
    const double sigma = GetParam();
    const SIsotopeProfile& s = Profile(sigma);
    for (const uint32_t spectrumClass : {1u, 8u})
    {
        const std::string where = "sigma " + std::to_string(sigma) + ", class " + std::to_string(spectrumClass);
        CWispParameter parameter;
        if (spectrumClass == 8)
        {
            parameter.SetChargeLimit(3);
        }
        const CWispResult result = Search(2, parameter, s);
        ExpectPatternsAndNothingElse(result, s, [](const tagWispFinderResult& r) { return r.m_dMIsoMass; }, where);
        std::vector<double> noise = result.GetIntensityData2();
        ASSERT_EQ(noise.size(), s.masses.size()) << where;
        std::sort(noise.begin(), noise.end());
        const double expected = std::max(1.0, kTwiceMedianMagnitude * sigma);
        EXPECT_GE(noise.front(), 1.0) << where;
        EXPECT_NEAR(noise[noise.size() / 2], expected, 0.1 * expected) << where;
        EXPECT_LE(noise.back(), 1.2 * expected) << where;
    }
}

// The WISP-2 finder's noise, the top line's height over its signal-to-noise,
// lies within a small factor of the generated level at every level: on the
// 0.5 profile every corrected intensity lies below the single-ion estimate's
// zero limit, and its histogram noise takes over.
TEST_P(WispFindersNoise, TheWisp2FindersNoiseFollowsTheSpectrumsNoise)
{
    const double sigma = GetParam();
    const SIsotopeProfile& s = Profile(sigma);
    const std::string where = "sigma " + std::to_string(sigma);
    CWisp2Parameter parameter;
    const CWispResult result = Search(9, parameter, s);
    const std::vector<const tagWispFinderResult*> found =
        ExpectPatternsAndNothingElse(result, s, [](const tagWispFinderResult& r) { return r.m_dMass; }, where);
    for (size_t k = 0; k < found.size(); ++k)
    {
        if (found[k] == nullptr)
        {
            continue;
        }
        ASSERT_GT(found[k]->m_dSignalToNoise, 0.0) << where;
        const double noise = found[k]->m_dAbsIntensity / found[k]->m_dSignalToNoise;
        EXPECT_GE(noise, sigma) << where << ": pattern at " << s.patterns[k].monoMz;
        EXPECT_LE(noise, 6.0 * sigma) << where << ": pattern at " << s.patterns[k].monoMz;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, WispFindersNoise, ::testing::Values(0.5, 5.0, 50.0),
                         [](const ::testing::TestParamInfo<double>& param)
                         { return "Sigma" + std::to_string(static_cast<int>(param.param * 10.0)) + "Tenths"; });
