// The pattern fit through the engine's run: width model 4 on a peak list
// handed in, with the engine's own building-block patterns, thresholds,
// WISP records and deconvolution.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include "tests/wun/WunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

namespace
{

#include "fixtures/pattern_fit_peaks.inc"

} // namespace

TEST(PatternFitRun, PeptidePeakListGivesOneRecordPerPeptideAndNoneOnNoise)
{
    // The parameter block takes its calibration through the
    // calibration-interface classes.
    KORU::TEST::WUN::RegisterClasses();
    // mass = 100 + 0.25 i over 9000 points reaches 2350.
    CCalibrator linear(KORU::TEST::WUN::LinearConstants());
    std::vector<double> masses;
    std::vector<double> intensities(9000, 0.0);
    for (uint32_t i = 0; i < intensities.size(); ++i)
    {
        masses.push_back(linear.IndexToMass(i));
    }
    CWisp2Parameter parameter;
    parameter.SetCalibrator(linear);
    parameter.SetOption17(4);

    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> sn;
    for (const CFixturePeak& p : kPatternFitPeaks)
    {
        mass.push_back(p.mass);
        intensity.push_back(p.intensity);
        sn.push_back(p.signalToNoise);
    }
    auto list = std::make_shared<CSumPeakFinderResult>();
    list->SetMasses(mass);
    list->SetAbsIntensities(intensity);
    list->SetSignalToNoises(sn);
    list->SetFwhms(std::vector<double>(mass.size(), 0.05));
    std::vector<double> area = intensity;
    for (double& a : area)
    {
        a *= 0.05;
    }
    list->SetAreas(area);
    std::shared_ptr<CBasePeakFinderResult> peaks = list;

    DeisotopingEngine engine;
    CWispResult result;
    ASSERT_EQ(engine.Run(masses.data(), intensities.data(), static_cast<uint32_t>(masses.size()), peaks, parameter,
                         result),
              0u);
    std::vector<double> found;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        found.push_back(r.m_dMass);
    }
    std::sort(found.begin(), found.end());
    // Within 0.01 of each monoisotopic mass, the two weak ladder peptides
    // among them; none on a noise peak, the one 95.037114 above a peptide
    // included.
    const std::vector<double> expected(std::begin(kPatternFitMonoisotopic), std::end(kPatternFitMonoisotopic));
    ASSERT_EQ(found.size(), expected.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(found[i], expected[i], 0.01);
    }
    for (double noise : kPatternFitNoise)
    {
        for (double m : found)
        {
            EXPECT_GT(std::fabs(m - noise), 0.3) << noise;
        }
    }
    EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                             [](double m) { return std::fabs(m - kPatternFitFalseStep) < 0.3; }));
}
