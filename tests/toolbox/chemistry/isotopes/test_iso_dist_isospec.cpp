// The methods against IsoSpec on a table of formulas, with this library's
// isotope data fed to IsoSpec (make_isospec_fixtures.py).
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// The bins above a floor, by the mass of their lightest-isotopologue offset.
struct SBin
{
    double height;
    double mass;
};

std::vector<SBin> BinsAbove(const std::string& formula, double floor)
{
    std::vector<SBin> bins;
    for (const auto& row : FixtureRows("binned", formula))
    {
        if (row[1] > floor)
        {
            bins.push_back({row[1], row[2]});
        }
    }
    return bins;
}

// Heights within 1e-6; masses within the tolerance where one is given.
void ExpectBins(const SPeaks& peaks, const std::vector<SBin>& bins, double massTolerance, const std::string& what)
{
    ASSERT_EQ(peaks.masses.size(), bins.size()) << what;
    for (size_t i = 0; i < bins.size(); ++i)
    {
        EXPECT_NEAR(peaks.intensities[i], bins[i].height, 1e-6) << what << " bin " << i;
        if (massTolerance > 0.0)
        {
            EXPECT_NEAR(peaks.masses[i], bins[i].mass, massTolerance) << what << " bin " << i;
        }
    }
}

} // namespace

TEST(IsoDistAgainstIsoSpec, UnitMassMethodsMatchTheBinnedIsotopologues)
{
    for (const auto& formula : ReferenceFormulas())
    {
        const auto composition = Formula(formula);
        CIsoDist one(composition, 0);
        one.CalcPeaksCore(0.001);
        ExpectBins(PeaksOf(one), BinsAbove(formula, 0.001), 0.0, formula + " method 1");

        CIsoDist three(composition, 0);
        three.CalcPeaksNewVersion(0.0001);
        ExpectBins(PeaksOf(three), BinsAbove(formula, 0.0001), 1e-6, formula + " method 3");

        // The convolution lists every position down to 1e-99; compare those
        // the fixture covers.
        CIsoDistConvolution convolution(composition);
        convolution.Calculate(1e-99);
        SPeaks convolved;
        for (size_t i = 0; i < convolution.GetMasses()->size(); ++i)
        {
            if ((*convolution.GetIntensities())[i] > 1e-9)
            {
                convolved.masses.push_back((*convolution.GetMasses())[i]);
                convolved.intensities.push_back((*convolution.GetIntensities())[i]);
            }
        }
        ExpectBins(convolved, BinsAbove(formula, 1e-9), 1e-6, formula + " convolution");
    }
}

TEST(IsoDistAgainstIsoSpec, FineStructureListsTheIsotopologuesAboveTheSquaredThreshold)
{
    for (const auto& formula : ReferenceFormulas())
    {
        const auto rows = FixtureRows("fine", formula);
        ASSERT_FALSE(rows.empty()) << formula;
        const double t = rows[0][0];
        CIsoDist seven(Formula(formula), 0);
        seven.CalcPeaksFineStructure(t);
        const auto peaks = PeaksOf(seven);
        ASSERT_TRUE(std::adjacent_find(peaks.masses.begin(), peaks.masses.end(), [](double a, double b) {
                        return !(b - a >= 1e-6);
                    }) == peaks.masses.end())
            << formula << ": masses ascending, merged within 1e-6 u";

        // Every reference isotopologue is listed, also those beyond the last
        // cluster of method 1, apart from those within rounding of t^2, and
        // nothing else is.
        size_t matched = 0;
        for (const auto& row : rows)
        {
            const double mass = row[1];
            const double p = row[2];
            const auto it = std::lower_bound(peaks.masses.begin(), peaks.masses.end(), mass - 1e-6);
            const bool found = it != peaks.masses.end() && std::fabs(*it - mass) < 1e-6;
            if (!found)
            {
                EXPECT_LT(p, t * t * (1.0 + 1e-6)) << formula << " missing " << mass;
                continue;
            }
            ++matched;
            const double ours = peaks.intensities[static_cast<size_t>(it - peaks.masses.begin())];
            // 1e-6 relative, plus what the floors drop: branches at or below
            // the admission floor (1e-9) never reach the isotopologues they
            // would have fed, a few of them per isotopologue.
            EXPECT_NEAR(ours, p, 1e-6 * p + 5e-9) << formula << " at " << mass;
        }
        EXPECT_EQ(matched, peaks.masses.size()) << formula;
    }
}

TEST(IsoDistAgainstIsoSpec, FractionalBuildingBlocksFollowTheReferenceTransform)
{
    // An averagine-like block of about 5 kDa with fractional counts; the
    // product spectrum is not hermitian.
    const auto composition =
        Entries({{"C", 222.228}, {"H", 349.1235}, {"N", 61.0965}, {"O", 66.4785}, {"S", 1.8765}});
    const auto rows = FixtureRows("blockdist", "averagine5k");
    ASSERT_FALSE(rows.empty());
    const auto n = static_cast<size_t>(rows[0][0]);
    ASSERT_EQ(CIsoDist::TransformLengthFor(composition), n);
    CIsoDist dist(composition, 0);
    std::vector<double> d(n);
    ASSERT_EQ(dist.CalcDistribution(composition, d, false), 1U);
    for (const auto& row : rows)
    {
        EXPECT_NEAR(d[static_cast<size_t>(row[1])], row[2], 1e-12) << row[1];
    }
    dist.CalcPeaksNewVersion(0.0001);
    const auto peaks = PeaksOf(dist);
    const auto expected = FixtureRows("blockpeak", "averagine5k");
    ASSERT_EQ(peaks.masses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(peaks.masses[i], expected[i][0], 1e-6) << i;
        EXPECT_NEAR(peaks.intensities[i], expected[i][1], 1e-9) << i;
    }
}
