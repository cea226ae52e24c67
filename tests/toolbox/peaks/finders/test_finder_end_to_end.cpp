// Every finder type of the tolerance table on the shared end-to-end
// spectrum, on both axes: each true peak is found, nothing high is found
// that is not a peak, and positions, heights, widths and areas agree with
// the generated peaks within the finder's tolerances.

#include "tests/support/FinderTolerances.h"

#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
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

class FinderEndToEnd : public ::testing::TestWithParam<std::tuple<size_t, EFixtureAxis>>
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    const SFinderEndToEndRow& Row() const { return FinderEndToEndRows()[std::get<0>(GetParam())]; }
    const SFinderSpectrum& Spectrum() const { return FinderSpectrum(std::get<1>(GetParam())); }

    std::vector<tagPeakFinderResult> Search() const
    {
        const SFinderEndToEndRow& row = Row();
        const SFinderSpectrum& spectrum = Spectrum();
        CFinder finder(row.finderType);
        uint32_t status = 0;
        const std::unique_ptr<CParameter> parameter = row.settings(spectrum);
        finder.SetParameter(*parameter, &status);
        EXPECT_EQ(status, 1u);
        std::vector<double> y = spectrum.intensities;
        finder.Find(row.withPositions ? &spectrum.masses : nullptr, &y, &status);
        EXPECT_EQ(status, 1u);
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        std::vector<tagPeakFinderResult> found;
        for (const tagPeakFinderResult& peak : result.GetPeaks())
        {
            if (peak.m_bHasMass)
            {
                found.push_back(peak);
            }
        }
        return found;
    }
};

TEST_P(FinderEndToEnd, FindsEveryPeakAndNothingElseHigh)
{
    const SFinderSpectrum& spectrum = Spectrum();
    const std::vector<tagPeakFinderResult> found = Search();
    for (const SFixturePeak& peak : spectrum.peaks)
    {
        if (!peak.strong && !Row().weakPeaks)
        {
            continue;
        }
        const int64_t k = Nearest(found, peak.mass);
        ASSERT_GE(k, 0);
        EXPECT_LE(std::fabs(found[static_cast<size_t>(k)].m_dMass - peak.mass), peak.fwhmMass)
            << "peak at mass " << peak.mass << " (height " << peak.height << ") not found";
    }
    const double high = Row().falsePeakNoise * spectrum.noise;
    for (const tagPeakFinderResult& f : found)
    {
        if (!(f.m_dAbsIntensity > high))
        {
            continue;
        }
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
        const int64_t k = Nearest(found, peak.mass);
        ASSERT_GE(k, 0);
        const tagPeakFinderResult& f = found[static_cast<size_t>(k)];
        const std::string where = "peak at mass " + std::to_string(peak.mass) + ", width " +
                                  std::to_string(peak.fwhmPoints) + " points, height " +
                                  std::to_string(peak.height);
        if (!peak.strong)
        {
            if (!row.weakPeaks)
            {
                continue;
            }
            EXPECT_LE(std::fabs(f.m_dMass - peak.mass), row.weakPosition * peak.fwhmMass) << where;
            continue;
        }
        EXPECT_LE(std::fabs(f.m_dMass - peak.mass), row.position * peak.fwhmMass) << where;
        if (row.height)
        {
            EXPECT_LE(std::fabs(f.m_dAbsIntensity / peak.height - 1.0), *row.height) << where;
        }
        if (row.fwhm)
        {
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

std::vector<size_t> RowIndexes()
{
    std::vector<size_t> indexes(FinderEndToEndRows().size());
    for (size_t k = 0; k < indexes.size(); ++k)
    {
        indexes[k] = k;
    }
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Finders, FinderEndToEnd,
                         ::testing::Combine(::testing::ValuesIn(RowIndexes()),
                                            ::testing::Values(EFixtureAxis::Linear,
                                                              EFixtureAxis::TimeOfFlight)),
                         [](const ::testing::TestParamInfo<FinderEndToEnd::ParamType>& param)
                         {
                             const SFinderEndToEndRow& row = FinderEndToEndRows()[std::get<0>(param.param)];
                             return std::string(row.name) + "_type" + std::to_string(row.finderType) +
                                    (std::get<1>(param.param) == EFixtureAxis::Linear ? "_linear" : "_tof");
                         });

} // namespace
} // namespace KORU::TEST::FINDERS
