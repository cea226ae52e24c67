/*
 * Runs FinalFit on small peak lists and checks which records it leaves in the caller's vector.
 * PeakList turns three parallel columns into the input type, and the patterns come either from a
 * fixed three-peak fake, whose fits can be worked out by hand, or from the real averaged peptide
 * block for the fixture list. FinalFit replaces the content of the vector, so a test may hand in
 * old records or call it twice. AcceptedMasses then reduces the records to masses in record order,
 * which lets many of the tests compare plain vectors.
 */
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include "tests/toolbox/annotation/deisotoping/FakeIsotopePattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;
using KORU::QOR::Testing::CFakeIsotopePattern;
using KORU::QOR::Testing::PatternsOf;

namespace
{

#include "fixtures/pattern_fit_peaks.inc"

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CSumPeakFinderResult PeakList(const std::vector<double>& mass, const std::vector<double>& intensity,
                              const std::vector<double>& signalToNoise)
{
    CSumPeakFinderResult result;
    result.SetMasses(mass);
    result.SetAbsIntensities(intensity);
    result.SetSignalToNoises(signalToNoise);
    result.SetFwhms(std::vector<double>(mass.size(), 0.05));
    std::vector<double> area = intensity;
    for (double& a : area)
    {
        a *= 0.05;
    }
    result.SetAreas(area);
    return result;
}

std::shared_ptr<const IsotopePatternList> FakePatterns()
{
    return PatternsOf(std::make_shared<CFakeIsotopePattern>(std::vector<double>{1.0, 0.6, 0.25}));
}

// The building-block pattern the engine uses: the averaged peptide block
// over 0 to 5000 Da.
std::shared_ptr<const IsotopePatternList> RepresentativePatterns()
{
    // The steps build on each other: table, compositions, distributions, lookup tables. Their
    // return codes are checked with EXPECT because ASSERT needs a function returning void; after a
    // failed step the function therefore carries on and still returns the pattern.
    auto pattern = std::make_shared<CRepresentativeIsotopePattern>();
    pattern->m_pPerioTab = CPerioTab::GetInstance();
    EXPECT_EQ(pattern->SetCompositions("", CWisp2Parameter::kDefaultBuildingBlock, 0.0, 5000.0, 100.0, 0.0025), 0u);
    EXPECT_EQ(pattern->Calculate_Distributions(), 0u);
    EXPECT_EQ(pattern->BuildLookupTables(1.0), 0u);
    return PatternsOf(pattern);
}

// Keeps the record order and drops records that are not accepted, so a comparison with its result
// checks order and number of the accepted ones but says nothing about rejected ones.
std::vector<double> AcceptedMasses(const std::vector<CInternalResults>& results)
{
    std::vector<double> masses;
    for (const CInternalResults& r : results)
    {
        if (r.GetAccepted())
        {
            masses.push_back(r.GetMass());
        }
    }
    return masses;
}

} // namespace

TEST(PatternFitStage, EmptyPeakListLeavesNothingAndEarlierRecordsGo)
{
    // Four default records stand for an earlier run; they have to go even though there is nothing
    // to fit.
    std::vector<CInternalResults> results(4);
    FinalFit(CSumPeakFinderResult(), FakePatterns(), results, CWisp2Parameter());
    EXPECT_TRUE(results.empty());
}

TEST(PatternFitStage, OnlyLowMassPeaksGiveSinglePeakRecords)
{
    const CSumPeakFinderResult peaks = PeakList({50.0, 80.0, 120.0}, {10.0, 20.0, 30.0}, {5.0, 6.0, 7.0});
    std::vector<CInternalResults> results;
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    EXPECT_EQ(AcceptedMasses(results), (std::vector<double>{50.0, 80.0, 120.0}));
}

TEST(PatternFitStage, PeakAtTheRangeBoundaryIsReportedOnce)
{
    // 130.0 belongs to the fitted range only; a lone peak there fits its own
    // intensity (S/N 10 passes the threshold of 3).
    const CSumPeakFinderResult peaks = PeakList({100.0, 130.0}, {10.0, 50.0}, {5.0, 10.0});
    std::vector<CInternalResults> results;
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    // If both mass ranges took the boundary peak, the result would be 100.0, 130.0, 130.0 and this
    // comparison would fail.
    EXPECT_EQ(AcceptedMasses(results), (std::vector<double>{100.0, 130.0}));
}

TEST(PatternFitStage, NaNMassIsDroppedByBothRanges)
{
    // A NaN compares false with both range bounds. Its peak has the highest intensity and S/N of
    // the three, so a threshold cannot be what removes it.
    const CSumPeakFinderResult peaks = PeakList({100.0, kNaN, 500.0}, {10.0, 99.0, 50.0}, {5.0, 50.0, 10.0});
    std::vector<CInternalResults> results;
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    EXPECT_EQ(AcceptedMasses(results), (std::vector<double>{100.0, 500.0}));
}

TEST(PatternFitStage, RerunEmptiesTheListFirst)
{
    const CSumPeakFinderResult peaks = PeakList({100.0, 500.0}, {10.0, 50.0}, {5.0, 10.0});
    std::vector<CInternalResults> results;
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    // Stops here if the first run is off, since the next count proves something only from a known
    // start: records appended by the second run would make 4.
    ASSERT_EQ(results.size(), 2u);
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    EXPECT_EQ(results.size(), 2u);
    FinalFit(PeakList({}, {}, {}), FakePatterns(), results, CWisp2Parameter());
    EXPECT_TRUE(results.empty());
}

TEST(PatternFitStage, OverlappingPatternsAreSeparatedOnTheFakePattern)
{
    // Two patterns 1.00235 apart, amplitudes 1000 and 800: the shared peaks
    // hold the sums.
    const double a = 1000.0;
    const double b = 800.0;
    const double s = 1.00235;
    // The four intensities come to 1000, 1400, 730 and 200. The second peak is higher than the
    // first although its own pattern is the weaker one, so height alone does not separate them.
    const CSumPeakFinderResult peaks =
        PeakList({700.0, 700.0 + s, 700.0 + 2 * s, 700.0 + 3 * s},
                 {a, 0.6 * a + b, 0.25 * a + 0.6 * b, 0.25 * b}, {100.0, 100.0, 50.0, 20.0});
    std::vector<CInternalResults> results;
    FinalFit(peaks, FakePatterns(), results, CWisp2Parameter());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results[0].GetMass(), 700.0, 1e-9);
    EXPECT_NEAR(results[1].GetMass(), 700.0 + s, 1e-9);
    // The fake pattern's largest entry is 1.0, so the largest pattern intensity equals the fitted
    // amplitude itself.
    EXPECT_NEAR(results[0].GetMaxPatternIntensity(), a, 1e-6);
    EXPECT_NEAR(results[1].GetMaxPatternIntensity(), b, 1e-6);
}

TEST(PatternFitStage, PeptideClustersGiveOneRecordEachAtTheirMonoisotopicMass)
{
    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> sn;
    for (const CFixturePeak& p : kPatternFitPeaks)
    {
        mass.push_back(p.mass);
        intensity.push_back(p.intensity);
        sn.push_back(p.signalToNoise);
    }
    std::vector<CInternalResults> results;
    FinalFit(PeakList(mass, intensity, sn), RepresentativePatterns(), results, CWisp2Parameter());
    const std::vector<double> accepted = AcceptedMasses(results);
    // Within 0.01 of the monoisotopic masses (merged peaks move by a few
    // thousandths), one record per peptide, among them the two weak ladder
    // peptides, and none on a noise peak.
    std::vector<double> expected(std::begin(kPatternFitMonoisotopic), std::end(kPatternFitMonoisotopic));
    // Guards the indexing below. The masses are compared index by index without sorting, so the
    // records have to come in the order of kPatternFitMonoisotopic.
    ASSERT_EQ(accepted.size(), expected.size()) << ::testing::PrintToString(accepted);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(accepted[i], expected[i], 0.01);
    }
    for (double noise : kPatternFitNoise)
    {
        for (double m : accepted)
        {
            EXPECT_GT(std::fabs(m - noise), 0.3) << noise;
        }
    }
    (void)kPatternFitFalseStep;
}
