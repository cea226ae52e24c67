// A whole deisotoping run on a peak list of peptide-like isotope clusters
// (made by make_cluster_peaks.py beside this file): every cluster gives one
// accepted record with its charge and monoisotopic m/z, and no accepted
// record comes from anything else. The run uses the engine's own
// building-block patterns and a seam for the deconvolution fit. The peak
// list is handed in (TOF and FT-ICR width models), and the same clusters
// as a TOF profile go through the TOF worker's own peak search.
#include "tests/toolbox/annotation/deisotoping/ClusterPeaksFixture.h"
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

// The tolerance of the monoisotopic m/z (the records lie within 0.0004 of
// it): the patterns are the engine's own building-block patterns over its
// own element table, not the fixture's, placed by the observed peaks.
constexpr double kMassTolerance = 0.002;

// A run of the engine (the deconvolution fit left to the seam) on the
// fixture's peak list, handed in; the engine's status.
uint32_t RunOnPeakList(const SClusterPeaks& f, const CWisp2Parameter& parameter, CWispResult& result)
{
    auto list = std::make_shared<CSumPeakFinderResult>();
    list->SetMasses(f.masses);
    list->SetAbsIntensities(f.intensities);
    list->SetSignalToNoises(f.sn);
    list->SetFwhms(f.fwhm);
    list->SetAreas(f.areas);
    std::shared_ptr<CBasePeakFinderResult> peaks = list;
    DeisotopingEngine engine;
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                { return 0u; });
    return engine.Run(nullptr, nullptr, 0, peaks, parameter, result);
}

class DeisotopingEndToEnd : public ::testing::TestWithParam<uint32_t>
{
};

} // namespace

TEST_P(DeisotopingEndToEnd, EveryClusterGivesOneRecordWithItsChargeAndMonoisotopicMass)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const SClusterPeaks f = ReadClusterPeaks();
    ASSERT_GT(f.clusters.size(), 20u);
    CWisp2Parameter parameter = ParameterWith(TofCalibrator());
    parameter.SetOption17(GetParam());
    CWispResult result;
    ASSERT_EQ(RunOnPeakList(f, parameter, result), 0u);

    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    std::vector<int> matches(f.clusters.size(), 0);

    for (const tagWispFinderResult& r : records)
    {
        bool matched = false;
        for (size_t c = 0; c < f.clusters.size(); ++c)
        {
            if (std::fabs(r.m_dMass - f.clusters[c].mono) < kMassTolerance &&
                r.m_nCharge == f.clusters[c].charge)
            {
                ++matches[c];
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << "a record from residue at " << r.m_dMass << " charge " << r.m_nCharge;
    }
    EXPECT_EQ(records.size(), f.clusters.size());
    for (size_t c = 0; c < f.clusters.size(); ++c)
    {
        EXPECT_EQ(matches[c], 1) << "cluster at " << f.clusters[c].mono << " charge " << f.clusters[c].charge;
    }
}

INSTANTIATE_TEST_SUITE_P(WidthModels, DeisotopingEndToEnd, ::testing::Values(5u, 1u));

TEST(DeisotopingEndToEndThresholds, TheLeastPatternGoodnessOfTheBlockKeepsWeakerPatternsOut)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const SClusterPeaks f = ReadClusterPeaks();
    const auto run = [&f](double least)
    {
        CWisp2Parameter parameter = ParameterWith(TofCalibrator());
        parameter.SetOption17(5);
        parameter.SetMinPatternQuality(least);
        CWispResult result;
        EXPECT_EQ(RunOnPeakList(f, parameter, result), 0u);
        size_t charged = 0;
        for (const tagWispFinderResult& r : result.GetWispPeaks())
        {
            charged += r.m_nCharge > 1 ? 1u : 0u;
        }
        return charged;
    };
    // Every cluster above charge 1 passes a least goodness of 0; none passes
    // one no goodness reaches.
    size_t expected = 0;
    for (const auto& c : f.clusters)
    {
        expected += c.charge > 1 ? 1u : 0u;
    }
    EXPECT_EQ(run(0.0), expected);
    EXPECT_EQ(run(1e300), 0u);
}

TEST(DeisotopingEndToEndProfile, TofProfilesOfTheClustersRunThroughTheTofWorker)
{
    // The fixture's peaks as Gaussian profile peaks (FWHM m/z / 20000) on a
    // TOF axis of 5 to 16 points per width, over a baseline of 20 with noise
    // of standard deviation 2; the run searches the peaks itself with the
    // real top-hat baseline and folder-format finder.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    RegisterBaseLineFilters();
    RegisterPeakFinders();
    const SClusterPeaks f = ReadClusterPeaks();
    CCalibrator calibrator(KORU::TEST::WUN::TOFConstants(1000.0, 0.1));
    const uint32_t count = static_cast<uint32_t>(calibrator.MassToDIndex(4100.0));
    std::vector<double> masses(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        masses[i] = calibrator.IndexToMass(i);
    }
    std::mt19937 random(12);
    std::normal_distribution<double> noise(20.0, 2.0);
    std::vector<double> y(count);
    for (double& v : y)
    {
        v = noise(random);
    }
    for (size_t k = 0; k < f.masses.size(); ++k)
    {
        const double m = f.masses[k];
        const double fwhm = m / 20000.0;
        const auto from = std::lower_bound(masses.begin(), masses.end(), m - 4.0 * fwhm);
        for (auto it = from; it != masses.end() && *it < m + 4.0 * fwhm; ++it)
        {
            const double d = (*it - m) / fwhm;
            y[static_cast<size_t>(it - masses.begin())] +=
                f.intensities[k] * std::exp(-4.0 * std::log(2.0) * d * d);
        }
    }
    DeisotopingEngine engine;
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                { return 0u; });
    CWisp2Parameter parameter = ParameterWith(calibrator);
    std::shared_ptr<CBasePeakFinderResult> peaks;
    CWispResult result;
    ASSERT_EQ(engine.Run(masses.data(), y.data(), count, peaks, parameter, result), 0u);
    ASSERT_TRUE(peaks);
    // The profile peaks' centroids carry the sampling of the axis: the
    // records lie within 0.005 of the monoisotopic m/z (0.0006 here).
    std::vector<int> matches(f.clusters.size(), 0);
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        bool matched = false;
        for (size_t c = 0; c < f.clusters.size(); ++c)
        {
            if (std::fabs(r.m_dMass - f.clusters[c].mono) < 0.005 && r.m_nCharge == f.clusters[c].charge)
            {
                ++matches[c];
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << "a record from residue at " << r.m_dMass << " charge " << r.m_nCharge;
    }
    for (size_t c = 0; c < f.clusters.size(); ++c)
    {
        EXPECT_EQ(matches[c], 1) << "cluster at " << f.clusters[c].mono << " charge " << f.clusters[c].charge;
    }
    EXPECT_EQ(result.GetWispPeaks().size(), f.clusters.size());
}
