// The WISP finder (type 2) on a whole time-of-flight spectrum, as a new
// user runs it: a real TOF calibration behind the transformator, 100,000
// points over 800 to 2,500 m/z, twenty non-overlapping averagine clusters of
// charges 1 to 3 whose isotope lines come from IsoSpec (tof_clusters.txt,
// made by make_tof_clusters.py), Gaussian profiles at resolution 10,000 over
// a baseline of 50 with noise of standard deviation 3, and parameters left at
// their defaults but for the charge limit 3 (which makes the TOF spectrum
// class 8, whose workers take the charge from the pattern match).
#include "tests/support/FixtureFolder.h"
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"
#include "tests/support/OmpThreads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::SIsotopeProfile;
using KORU::TEST::SIsotopeProfilePattern;

#ifndef KORU_WISP_FIXTURES
#define KORU_WISP_FIXTURES ""
#endif

namespace
{

constexpr size_t kPoints = 100000;
constexpr double kResolution = 10000.0;
constexpr double kBaseline = 50.0;
constexpr double kNoise = 3.0;
constexpr double kMassTolerance = 0.01;

// The clusters of tof_clusters.txt, line heights in intensity units.
std::vector<SIsotopeProfilePattern> Clusters()
{
    std::ifstream in(KORU::TEST::FixtureFolder(KORU_WISP_FIXTURES, __FILE__) + "/tof_clusters.txt");
    std::vector<SIsotopeProfilePattern> clusters;
    std::string row;
    while (std::getline(in, row))
    {
        std::istringstream fields(row);
        std::string kind;
        fields >> kind;
        if (kind == "cluster")
        {
            SIsotopeProfilePattern c;
            std::string formula;
            fields >> c.charge >> formula >> c.monoMz >> c.height;
            clusters.push_back(c);
        }
        else if (kind == "line" && !clusters.empty())
        {
            double mz = 0.0;
            double relative = 0.0;
            fields >> mz >> relative;
            clusters.back().peakMz.push_back(mz);
            clusters.back().peakHeights.push_back(relative * clusters.back().height);
        }
    }
    return clusters;
}

const SIsotopeProfile& Spectrum()
{
    static const SIsotopeProfile profile =
        KORU::TEST::MakeIsotopeProfileOf(KORU::TEST::TofAxisFrom800(), kPoints, Clusters(), kResolution, kBaseline, kNoise, 72);
    return profile;
}

// The cluster a record stands for: its monoisotopic m/z within the
// tolerance and its charge.
bool IsRecordOf(const tagWispFinderResult& r, const SIsotopeProfilePattern& c)
{
    return r.m_bHasMIsoMass && r.m_nCharge == c.charge && std::fabs(r.m_dMIsoMass - c.monoMz) <= kMassTolerance;
}

// Whether m/z lies on the cluster: from half a width below its first line to
// half a width above its last line that stands above three noise levels.
bool LiesOnCluster(double mz, const SIsotopeProfilePattern& c, const SIsotopeProfile& s)
{
    double last = c.monoMz;
    for (size_t k = 0; k < c.peakMz.size(); ++k)
    {
        if (c.peakHeights[k] > 3.0 * s.noise)
        {
            last = std::max(last, c.peakMz[k]);
        }
    }
    return mz >= c.monoMz - 0.5 * s.Fwhm(c.monoMz) && mz <= last + 0.5 * s.Fwhm(last);
}

// Exact equality of what a record reports.
void ExpectSameRecords(const std::vector<tagWispFinderResult>& a, const std::vector<tagWispFinderResult>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].m_dMass, b[i].m_dMass) << i;
        EXPECT_EQ(a[i].m_dMIsoMass, b[i].m_dMIsoMass) << i;
        EXPECT_EQ(a[i].m_nCharge, b[i].m_nCharge) << i;
        EXPECT_EQ(a[i].m_dAbsIntensity, b[i].m_dAbsIntensity) << i;
        EXPECT_EQ(a[i].m_dSignalToNoise, b[i].m_dSignalToNoise) << i;
        EXPECT_EQ(a[i].m_vPatternMasses, b[i].m_vPatternMasses) << i;
    }
}

class WispFinderTofSpectrum : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
    }

    static CWispParameter Parameter()
    {
        CWispParameter p;
        p.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(Spectrum().constants)));
        p.SetChargeLimit(3);
        return p;
    }

    // One search of the spectrum through the handle; the result handed out.
    static CWispResult Search(CFinder& finder, const CWispParameter& parameter)
    {
        uint32_t status = 0;
        finder.SetParameter(parameter, &status);
        EXPECT_EQ(status, 1u);
        std::vector<double> y = Spectrum().intensities;
        finder.Find(&Spectrum().masses, &y, &status);
        EXPECT_EQ(status, 1u);
        CWispResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        return result;
    }
};

} // namespace

TEST_F(WispFinderTofSpectrum, EachClusterGivesOneRecordAtItsMonoisotopicMassAndCharge)
{
    const SIsotopeProfile& s = Spectrum();
    ASSERT_EQ(s.patterns.size(), 20u);
    ASSERT_NEAR(s.masses.front(), 800.0, 0.1);
    ASSERT_NEAR(s.masses.back(), 2500.0, 1.0);
    CFinder finder(2);
    const std::vector<tagWispFinderResult> records = Search(finder, Parameter()).GetWispPeaks();

    std::vector<int> found(s.patterns.size(), 0);
    double worst = 0.0;
    size_t unmatched = 0;
    for (const tagWispFinderResult& r : records)
    {
        bool matched = false;
        for (size_t k = 0; k < s.patterns.size(); ++k)
        {
            if (IsRecordOf(r, s.patterns[k]))
            {
                ++found[k];
                worst = std::max(worst, std::fabs(r.m_dMIsoMass - s.patterns[k].monoMz));
                matched = true;
            }
        }
        if (matched)
        {
            continue;
        }
        // Neither on a cluster (an isotope peak of it, or its monoisotopic
        // peak at another charge) nor strong: what is left is a noise
        // maximum, and no noise maximum of 100,000 points reaches five
        // standard deviations.
        for (const SIsotopeProfilePattern& c : s.patterns)
        {
            EXPECT_FALSE(LiesOnCluster(r.m_dMIsoMass, c, s))
                << "record at " << r.m_dMIsoMass << " charge " << r.m_nCharge << " on the cluster at " << c.monoMz
                << " charge " << c.charge;
        }
        EXPECT_LT(r.m_dAbsIntensity, 5.0 * s.noise) << "record at " << r.m_dMIsoMass;
        ++unmatched;
    }
    for (size_t k = 0; k < s.patterns.size(); ++k)
    {
        EXPECT_EQ(found[k], 1) << "cluster at " << s.patterns[k].monoMz << " charge " << s.patterns[k].charge;
    }
    std::printf("%zu records: worst monoisotopic m/z error %.4f; %zu records match no cluster\n", records.size(),
                worst, unmatched);
    RecordProperty("records", static_cast<int>(records.size()));
    RecordProperty("unmatched", static_cast<int>(unmatched));
}

TEST_F(WispFinderTofSpectrum, StageVectorsComeBackOnRequestAndRepeatedRunsGiveTheSameRecords)
{
    const SIsotopeProfile& s = Spectrum();
    const size_t n = s.masses.size();
    CFinder finder(2);
    // Without caller vectors the result holds copies of the stage vectors.
    const CWispResult first = Search(finder, Parameter());
    const std::vector<double> baseline = first.GetIntensityData1();
    const std::vector<double> noise = first.GetIntensityData2();
    const std::vector<double> detection = first.GetIntensityData3();
    ASSERT_EQ(baseline.size(), n);
    ASSERT_EQ(noise.size(), n);
    ASSERT_EQ(detection.size(), n);
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_NEAR(baseline[i], s.baseline, s.noise) << i;
        // The noise of a class-8 spectrum is twice the median magnitude of
        // the intensities less their median baseline, at least the floor
        // 1.0: about 1.35 times the generated level.
        ASSERT_TRUE(std::isfinite(noise[i]) && noise[i] >= 1.0 && noise[i] <= 2.0 * s.noise) << i;
    }
    // The detection vector is the model spectrum of the records: at the top
    // line of every cluster it holds the line's height.
    CCalibrator calibrator(s.constants);
    for (const SIsotopeProfilePattern& c : s.patterns)
    {
        const auto top = static_cast<size_t>(std::max_element(c.peakHeights.begin(), c.peakHeights.end()) -
                                             c.peakHeights.begin());
        const auto at = static_cast<size_t>(std::lround(calibrator.MassToDIndex(c.peakMz[top])));
        ASSERT_LT(at, n);
        const double expected = c.peakHeights[top] * std::exp(-4.0 * std::log(2.0) *
                                                              std::pow((s.masses[at] - c.peakMz[top]) /
                                                                       s.Fwhm(c.peakMz[top]), 2.0));
        EXPECT_NEAR(detection[at], expected, 0.05 * expected) << "cluster at " << c.monoMz;
    }

    // The same finder again, its parameters as the first search left them.
    std::vector<double> y = s.intensities;
    uint32_t status = 0;
    finder.Find(&s.masses, &y, &status);
    EXPECT_EQ(status, 1u);
    CWispResult second;
    finder.GetResult(second, &status);
    ExpectSameRecords(second.GetWispPeaks(), first.GetWispPeaks());
    EXPECT_EQ(second.GetIntensityData1(), baseline);
    EXPECT_EQ(second.GetIntensityData2(), noise);
    EXPECT_EQ(second.GetIntensityData3(), detection);

    // Caller vectors given and the copies switched off: the stages fill the
    // caller's vectors, the result holds none.
    std::vector<double> baselineOut;
    std::vector<double> noiseOut;
    std::vector<double> detectionOut;
    CWispParameter p = Parameter();
    p.SetExternalBaseline(&baselineOut);
    p.SetExternalNoise(&noiseOut);
    p.SetExternalDetectionData(&detectionOut);
    p.SetKeepStageVectors(false);
    const CWispResult third = Search(finder, p);
    ExpectSameRecords(third.GetWispPeaks(), first.GetWispPeaks());
    EXPECT_EQ(baselineOut, baseline);
    EXPECT_EQ(noiseOut, noise);
    EXPECT_EQ(detectionOut, detection);
    EXPECT_TRUE(third.GetIntensityData1().empty());
    EXPECT_TRUE(third.GetIntensityData2().empty());
    EXPECT_TRUE(third.GetIntensityData3().empty());
}

// The refit's groups and each candidate's pattern fits (kind 8 with charge
// limit 3 fits three patterns per candidate) run on the caller's threads:
// one thread and all cores give the same records, bit for bit, in the same
// order, model profiles included. (Kind 1's EMG refit takes minutes in the sanitizer build; its
// model's sections have their own thread test.)
TEST_F(WispFinderTofSpectrum, OneThreadAndAllThreadsGiveBitIdenticalRecords)
{
    const int all = std::max(omp_get_num_procs(), 4);
    for (const uint32_t kind : {8u})
    {
        CWispParameter p = Parameter();
        p.SetOption1(kind);
        std::vector<std::vector<tagWispFinderResult>> runs;
        for (const int threads : {1, all})
        {
            CFinder finder(2);
            runs.push_back(KORU::TEST::OnThreads(threads, [&] { return Search(finder, p).GetWispPeaks(); }));
        }
        ASSERT_FALSE(runs[0].empty()) << kind;
        ExpectSameRecords(runs[1], runs[0]);
        for (size_t i = 0; i < runs[0].size() && i < runs[1].size(); ++i)
        {
            const tagWispFinderResult& a = runs[0][i];
            const tagWispFinderResult& b = runs[1][i];
            EXPECT_EQ(a.m_vPatternIntensities, b.m_vPatternIntensities) << kind << " " << i;
            EXPECT_EQ(a.m_vMassExtra1, b.m_vMassExtra1) << kind << " " << i;
            EXPECT_EQ(a.m_vIntensityExtra1, b.m_vIntensityExtra1) << kind << " " << i;
            EXPECT_EQ(a.m_dWispArea, b.m_dWispArea) << kind << " " << i;
            EXPECT_EQ(a.m_dWispLeftIndex, b.m_dWispLeftIndex) << kind << " " << i;
            EXPECT_EQ(a.m_dWispRightIndex, b.m_dWispRightIndex) << kind << " " << i;
        }
    }
}
