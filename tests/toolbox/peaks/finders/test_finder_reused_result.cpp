// A result object that a caller reuses across spectra: after every finder's
// search it holds the peaks of that search only, an empty result after a
// search that found nothing, and a finder refuses a result class that it
// does not serve, leaving it as it was.

#include "tests/support/FinderIsotopeSpectrumFixture.h"
#include "tests/support/FinderTolerances.h"

#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// A short time-of-flight spectrum of a few strong peaks (isotope patterns
// for the WISP finders), and a flat one of the same points.
SFixtureSettings ShortSpectrum()
{
    SFixtureSettings s;
    s.points = 20000;
    s.strong = 6;
    s.weak = 0;
    s.lowMass = 800.0;
    s.highMass = 1300.0;
    return s;
}

const SFinderSpectrum& Peaks(bool isotopePatterns)
{
    static const SFinderSpectrum lone = MakeFinderSpectrum(EFixtureAxis::TimeOfFlight, ShortSpectrum());
    static const SFinderSpectrum patterns = MakeFinderIsotopeSpectrum(EFixtureAxis::TimeOfFlight, ShortSpectrum());
    return isotopePatterns ? patterns : lone;
}

class FinderReusedResult : public ::testing::TestWithParam<size_t>
{
protected:
    static void SetUpTestSuite() { RegisterWispFinders(); }

    const SFinderEndToEndRow& Row() const { return FinderEndToEndRows()[GetParam()]; }
    bool IsWisp() const { return Row().finderType == 2 || Row().finderType == 9; }
    const SFinderSpectrum& Spectrum() const { return Peaks(Row().isotopePatterns); }

    // The status of SetParameter with the row's settings for the spectrum.
    uint32_t Prepare(CFinder& finder) const
    {
        uint32_t status = 0;
        const std::unique_ptr<CParameter> parameter = Row().settings(Spectrum());
        finder.SetParameter(*parameter, &status);
        return status;
    }

    // One search of y with the row's settings for the spectrum; the status.
    uint32_t Find(CFinder& finder, const SFinderSpectrum& spectrum, std::vector<double> y) const
    {
        uint32_t status = 0;
        finder.Find(Row().withPositions ? &spectrum.masses : nullptr, &y, &status);
        return status;
    }
};

TEST_P(FinderReusedResult, ASearchThatFindsNothingEmptiesTheCallersResult)
{
    const SFinderSpectrum& spectrum = Spectrum();
    CFinder finder(Row().finderType);
    ASSERT_EQ(Prepare(finder), 1u);
    ASSERT_EQ(Find(finder, spectrum, spectrum.intensities), 1u);
    // The WISP finders hand out WISP results and peak lists, the others
    // peak lists and sum results.
    CPeakFinderResult list;
    CSumPeakFinderResult sums;
    CWispResult records;
    CBasePeakFinderResult& sum = IsWisp() ? static_cast<CBasePeakFinderResult&>(records) : sums;
    uint32_t status = 0;
    finder.GetResult(list, &status);
    ASSERT_EQ(status, 1u);
    finder.GetResult(sum, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_GT(list.GetNumPeaks(), 0u);
    ASSERT_GT(sum.GetNumPeaks(), 0u);

    // The same objects after a search of the flat floor: whatever the
    // finder answers, none of the first spectrum's peaks is handed out.
    Find(finder, spectrum, std::vector<double>(spectrum.intensities.size(), spectrum.baseline));
    finder.GetResult(list, &status);
    EXPECT_EQ(list.GetNumPeaks(), 0u) << "status " << status;
    finder.GetResult(sum, &status);
    EXPECT_EQ(sum.GetNumPeaks(), 0u) << "status " << status;
}

// The finders other than the WISP ones, which serve the WISP result.
class FinderForeignResult : public FinderReusedResult
{
};

TEST_P(FinderForeignResult, AResultClassTheFinderDoesNotServeIsRefusedAndKept)
{
    const SFinderSpectrum& spectrum = Spectrum();
    CFinder finder(Row().finderType);
    ASSERT_EQ(Prepare(finder), 1u);
    uint32_t status = 0;
    CWispResult foreign;
    foreign.AppendWispPeak(tagWispFinderResult());
    // Before any search, after one that found peaks and after one that
    // found none.
    for (const bool flat : {false, false, true})
    {
        finder.GetResult(foreign, &status);
        EXPECT_NE(status, 1u) << flat;
        EXPECT_EQ(foreign.GetWispPeaks().size(), 1u) << flat;
        Find(finder, spectrum,
             flat ? std::vector<double>(spectrum.intensities.size(), spectrum.baseline) : spectrum.intensities);
    }
}

std::string RowName(const ::testing::TestParamInfo<size_t>& param)
{
    const SFinderEndToEndRow& row = FinderEndToEndRows()[param.param];
    return std::string(row.name) + "_type" + std::to_string(row.finderType);
}

std::vector<size_t> RowsWithoutWispResults()
{
    std::vector<size_t> rows;
    for (size_t k = 0; k < FinderEndToEndRows().size(); ++k)
    {
        const uint32_t type = FinderEndToEndRows()[k].finderType;
        if (type != 2 && type != 9)
        {
            rows.push_back(k);
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Finders, FinderReusedResult, ::testing::Range<size_t>(0, FinderEndToEndRows().size()),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Finders, FinderForeignResult, ::testing::ValuesIn(RowsWithoutWispResults()), RowName);

} // namespace
} // namespace KORU::TEST::FINDERS
