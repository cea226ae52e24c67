// Every finder type of the tolerance table on the shared end-to-end
// spectrum (or its isotope-pattern variant), on both axes or the one its
// row names: each true peak is found, nothing high is found that is not a
// peak, and positions, heights, widths and areas agree with the generated
// peaks within the finder's tolerances.

#include "tests/support/FinderIsotopeSpectrumFixture.h"
#include "tests/support/FinderTolerances.h"

#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// The found peak nearest in mass, or -1.
int64_t Nearest(const std::vector<tagPeakFinderResult>& found, double mass)
{
    // Starting at -1 lets an empty list show in the return value, so callers must check it before
    // using it as an index. The strict comparison keeps the earlier of two equally near peaks, and
    // the list need not be sorted.
    int64_t best = -1;
    for (size_t k = 0; k < found.size(); ++k)
    {
        if (best < 0 ||
            std::fabs(found[k].m_dMass - mass) < std::fabs(found[static_cast<size_t>(best)].m_dMass - mass))
        {
            best = static_cast<int64_t>(k);
        }
    }
    return best;
}

// Each test case is a pair of a row index into the tolerance table and an axis. The fixture turns
// that pair into a spectrum and a configured finder, and both tests run their own search through
// Search(), so they share no finder state.
class FinderEndToEnd : public ::testing::TestWithParam<std::tuple<size_t, EFixtureAxis>>
{
protected:
    // Every finder type with the WISP ones (which also gives their
    // parameters the built-in periodic table).
    static void SetUpTestSuite() { RegisterWispFinders(); }

    const SFinderEndToEndRow& Row() const { return FinderEndToEndRows()[std::get<0>(GetParam())]; }
    const SFinderSpectrum& Spectrum() const
    {
        const EFixtureAxis axis = std::get<1>(GetParam());
        return Row().isotopePatterns ? FinderIsotopeSpectrum(axis) : FinderSpectrum(axis);
    }
    // Whether the row holds the finder to this true peak.
    bool Held(const SFixturePeak& peak) const
    {
        // Each difficulty needs its own permission: a peak that is both weak and overlapped counts
        // only if the row allows weak peaks and overlapped peaks. Peaks not held may be missed,
        // but they stay in the list of true peaks, so finding one is no false peak.
        return (peak.strong || Row().weakPeaks) && (!peak.overlapped || Row().overlappedPeaks);
    }

    std::vector<tagPeakFinderResult> Search() const
    {
        const SFinderEndToEndRow& row = Row();
        const SFinderSpectrum& spectrum = Spectrum();
        CFinder finder(row.finderType);
        uint32_t status = 0;
        const std::unique_ptr<CParameter> parameter = row.settings(spectrum);
        finder.SetParameter(*parameter, &status);
        // The statuses use EXPECT because the ASSERT macros work only in functions returning void.
        // After a failure the search therefore carries on, and the calling test goes on to judge
        // whatever list comes back.
        EXPECT_EQ(status, 1u);
        // Find takes a pointer to a modifiable vector, so it gets a copy and the spectrum, held by
        // const reference, stays as generated.
        std::vector<double> y = spectrum.intensities;
        finder.Find(row.withPositions ? &spectrum.masses : nullptr, &y, &status);
        EXPECT_EQ(status, 1u);
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        std::vector<tagPeakFinderResult> found;
        for (const tagPeakFinderResult& peak : result.GetPeaks())
        {
            // Both tests match peaks by mass, so an entry without one is dropped. It then neither
            // counts as a find nor is checked as a false peak.
            if (peak.m_bHasMass)
            {
                found.push_back(peak);
            }
        }
        return found;
    }
};

// The check runs in both directions: from each held true peak to the nearest find, then from each
// high find to the nearest true peak.
TEST_P(FinderEndToEnd, FindsEveryPeakAndNothingElseHigh)
{
    const SFinderSpectrum& spectrum = Spectrum();
    const std::vector<tagPeakFinderResult> found = Search();
    for (const SFixturePeak& peak : spectrum.peaks)
    {
        if (!Held(peak))
        {
            continue;
        }
        const int64_t k = Nearest(found, peak.mass);
        ASSERT_GE(k, 0);
        // One full width is a loose limit that only decides whether the peak was found; the other
        // test checks the accuracy. Two true peaks may share the same nearest find.
        EXPECT_LE(std::fabs(found[static_cast<size_t>(k)].m_dMass - peak.mass), peak.fwhmMass)
            << "peak at mass " << peak.mass << " (height " << peak.height << ") not found";
    }
    // Finds up to this height may be noise and are ignored. With a factor of 5 and a noise of 20,
    // for example, only finds above 100 must belong to a true peak.
    const double high = Row().falsePeakNoise * spectrum.noise;
    for (const tagPeakFinderResult& f : found)
    {
        // The negated comparison also skips a height that is not a number.
        if (!(f.m_dAbsIntensity > high))
        {
            continue;
        }
        // All true peaks are candidates here, including those the row does not hold the finder to.
        // The result is dereferenced at once, so the spectrum must contain at least one peak.
        const auto nearest =
            std::min_element(spectrum.peaks.begin(), spectrum.peaks.end(),
                             [&f](const SFixturePeak& a, const SFixturePeak& b)
                             { return std::fabs(a.mass - f.m_dMass) < std::fabs(b.mass - f.m_dMass); });
        EXPECT_LE(std::fabs(nearest->mass - f.m_dMass), nearest->fwhmMass)
            << "a peak of height " << f.m_dAbsIntensity << " at mass " << f.m_dMass
            << " is not in the spectrum";
    }
}

TEST_P(FinderEndToEnd, MeasuresThePeaksWithinTheFindersTolerances)
{
    const SFinderEndToEndRow& row = Row();
    const SFinderSpectrum& spectrum = Spectrum();
    const std::vector<tagPeakFinderResult> found = Search();
    for (const SFixturePeak& peak : spectrum.peaks)
    {
        if (!Held(peak))
        {
            continue;
        }
        const int64_t k = Nearest(found, peak.mass);
        ASSERT_GE(k, 0);
        const tagPeakFinderResult& f = found[static_cast<size_t>(k)];
        const std::string where = "peak at mass " + std::to_string(peak.mass) + ", width " +
                                  std::to_string(peak.fwhmPoints) + " points, height " +
                                  std::to_string(peak.height);
        // Weak peaks are judged on position alone, with a tolerance of their own, and skip the
        // height, width and area checks below.
        if (!peak.strong)
        {
            EXPECT_LE(std::fabs(f.m_dMass - peak.mass), row.weakPosition * peak.fwhmMass) << where;
            continue;
        }
        EXPECT_LE(std::fabs(f.m_dMass - peak.mass), row.position * peak.fwhmMass) << where;
        // A row without a value for a quantity leaves it unchecked. The tolerances are relative:
        // 0.03 on a height of 2000 accepts 1940 to 2060.
        if (row.height)
        {
            EXPECT_LE(std::fabs(f.m_dAbsIntensity / peak.height - 1.0), *row.height) << where;
        }
        if (row.fwhm)
        {
            // The flag comes first because the width means something only when it is set; a row
            // with a width tolerance thus also requires the finder to report one.
            ASSERT_TRUE(f.m_bHasFwhm) << where;
            EXPECT_LE(std::fabs(f.m_dFwhm / peak.fwhmMass - 1.0), *row.fwhm) << where;
        }
        if (row.area)
        {
            ASSERT_TRUE(f.m_bHasArea) << where;
            EXPECT_LE(std::fabs(f.m_dArea / peak.areaMass - 1.0), *row.area) << where;
        }
    }
}

// Every row on the axes it runs on.
std::vector<std::tuple<size_t, EFixtureAxis>> RowsAndAxes()
{
    std::vector<std::tuple<size_t, EFixtureAxis>> cases;
    // GoogleTest calls this while it registers the tests, before SetUpTestSuite runs, so building
    // the table must not depend on the finder registration. A row with linearAxis set gives two
    // cases, any other row only the time-of-flight one.
    for (size_t k = 0; k < FinderEndToEndRows().size(); ++k)
    {
        if (FinderEndToEndRows()[k].linearAxis)
        {
            cases.emplace_back(k, EFixtureAxis::Linear);
        }
        cases.emplace_back(k, EFixtureAxis::TimeOfFlight);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Finders, FinderEndToEnd, ::testing::ValuesIn(RowsAndAxes()),
                         [](const ::testing::TestParamInfo<FinderEndToEnd::ParamType>& param)
                         {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, so the row names must keep to these characters. A row
                             // named abc with type 5 becomes abc_type5_linear or abc_type5_tof.
                             const SFinderEndToEndRow& row = FinderEndToEndRows()[std::get<0>(param.param)];
                             return std::string(row.name) + "_type" + std::to_string(row.finderType) +
                                    (std::get<1>(param.param) == EFixtureAxis::Linear ? "_linear" : "_tof");
                         });

} // namespace
} // namespace KORU::TEST::FINDERS
