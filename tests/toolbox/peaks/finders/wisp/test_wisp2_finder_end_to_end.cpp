// The WISP-2 finder (type 9) as a user runs it: through the finder handle,
// over the real deisotoping engine, with a real time-of-flight calibration
// and parameters the finder completes itself, on profiles of averagine
// isotope patterns from the isotope calculator.
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::MakeIsotopeProfile;
using KORU::TEST::SIsotopeProfile;
using KORU::TEST::SIsotopeProfilePattern;

namespace
{

constexpr double kProton = 1.00727646688;

CWisp2Parameter ParameterFor(const SIsotopeProfile& profile, std::optional<uint32_t> chargeLimit = std::nullopt)
{
    CWisp2Parameter p;
    p.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(profile.constants)));
    if (chargeLimit)
    {
        p.SetChargeLimit(*chargeLimit);
    }
    return p;
}

class Wisp2FinderEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
    }

    // One search through the handle: its status, the caller's intensities
    // as given, and the result handed out as WISP records.
    static CWispResult Search(CFinder& finder, const CWisp2Parameter& parameter, const SIsotopeProfile& profile)
    {
        uint32_t status = 0;
        finder.SetParameter(parameter, &status);
        EXPECT_EQ(status, 1u);
        std::vector<double> y = profile.intensities;
        finder.Find(&profile.masses, &y, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(y, profile.intensities);
        CWispResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        return result;
    }
};

// The record of the generated pattern: its monoisotopic m/z within half the
// profile's width, its charge, the top isotope's height within 5 % (the
// noise is 2, the heights 10^4), the neutral mass of its deconvolution
// pattern within the charge's multiple of that tolerance.
void ExpectRecordOf(const CWispResult& result, const SIsotopeProfilePattern& pattern, double fwhm,
                    const std::string& where)
{
    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    ASSERT_EQ(records.size(), 1u) << where;
    const tagWispFinderResult& r = records.front();
    EXPECT_EQ(r.m_nCharge, pattern.charge) << where;
    EXPECT_LE(std::fabs(r.m_dMass - pattern.monoMz), 0.5 * fwhm) << where << ": mass " << r.m_dMass;
    EXPECT_LE(std::fabs(r.m_dAbsIntensity / pattern.height - 1.0), 0.05) << where;
    ASSERT_EQ(result.GetPatternRecords().size(), 1u) << where;
    double neutral = 0.0;
    ASSERT_TRUE(result.GetPatternRecords().front().GetNeutralMass(neutral)) << where;
    const double z = pattern.charge;
    EXPECT_LE(std::fabs(neutral - z * (pattern.monoMz - kProton)), z * 0.5 * fwhm) << where;
}

} // namespace

TEST_F(Wisp2FinderEndToEnd, AveraginePatternsAreDeisotopedAtTheirMonoisotopicMassAndCharge)
{
    struct SCase
    {
        double neutralMass;
        int32_t charge;
        // The charge limit of the parameters; unset: the default of the
        // spectrum class (2 for a time-of-flight spectrum).
        std::optional<uint32_t> chargeLimit;
    };
    const SCase cases[] = {
        {2400.0, 2, std::nullopt},
        {1500.0, 1, std::nullopt},
        {3600.0, 3, 3u},
        {5200.0, 4, 4u},
    };
    for (const SCase& c : cases)
    {
        const double mz = c.neutralMass / c.charge + kProton;
        const SIsotopeProfile profile = MakeIsotopeProfile({{c.neutralMass, c.charge, 1e4}}, 0, mz + 20.0);
        const std::string where = std::to_string(c.neutralMass) + " Da, charge " + std::to_string(c.charge);
        CFinder finder(9);
        const CWispResult result = Search(finder, ParameterFor(profile, c.chargeLimit), profile);
        ExpectRecordOf(result, profile.patterns.front(), profile.Fwhm(profile.patterns.front().monoMz), where);
    }
}

TEST_F(Wisp2FinderEndToEnd, APatternAboveTheChargeLimitIsNotReportedAtItsCharge)
{
    const SIsotopeProfile profile = MakeIsotopeProfile({{3600.0, 3, 1e4}}, 0, 1250.0);
    CFinder finder(9);
    const CWispResult result = Search(finder, ParameterFor(profile), profile);
    // Its isotope peaks may be reported on their own, as charge 1.
    EXPECT_FALSE(result.GetWispPeaks().empty());
    for (const auto& r : result.GetWispPeaks())
    {
        EXPECT_LE(r.m_nCharge, 2);
    }
}

TEST_F(Wisp2FinderEndToEnd, OneFinderSearchesTwoSpectraAndHandsOutPlainPeaks)
{
    // Two patterns, then one: the second search replaces the first's
    // records; the plain peak list holds the monoisotopic peaks.
    const SIsotopeProfile two = MakeIsotopeProfile({{2400.0, 2, 1e4}, {1800.0, 1, 5e3}}, 0, 1900.0);
    const SIsotopeProfile one = MakeIsotopeProfile({{2400.0, 2, 1e4}}, 0, 1900.0, 20000.0, 20.0, 2.0, 7);
    CFinder finder(9);
    const CWispResult first = Search(finder, ParameterFor(two), two);
    EXPECT_EQ(first.GetWispPeaks().size(), 2u);
    const CWispResult second = Search(finder, ParameterFor(one), one);
    ExpectRecordOf(second, one.patterns.front(), one.Fwhm(one.patterns.front().monoMz), "second search");

    CPeakFinderResult plain;
    uint32_t status = 0;
    finder.GetResult(plain, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(plain.GetPeaks().size(), 1u);
    EXPECT_NEAR(plain.GetPeaks()[0].m_dMass, one.patterns.front().monoMz, 0.5 * one.Fwhm(one.patterns.front().monoMz));
}

TEST_F(Wisp2FinderEndToEnd, SpectraWithoutPeaksGiveSuccessAndAnEmptyResult)
{
    // After a search that found the pattern: noise alone, a constant level
    // and zeros (in which the peak search finds nothing at all) are
    // searches that found nothing, not failed peak searches.
    const SIsotopeProfile pattern = MakeIsotopeProfile({{2400.0, 2, 1e4}}, 0, 1250.0);
    const SIsotopeProfile noise = MakeIsotopeProfile({}, 0, 1250.0);
    struct SCase
    {
        const char* name;
        std::vector<double> y;
    };
    const SCase cases[] = {
        {"noise", noise.intensities},
        {"constant", std::vector<double>(noise.masses.size(), 20.0)},
        {"zeros", std::vector<double>(noise.masses.size(), 0.0)},
    };
    for (const SCase& c : cases)
    {
        CFinder finder(9);
        ASSERT_EQ(Search(finder, ParameterFor(pattern), pattern).GetWispPeaks().size(), 1u);
        std::vector<double> y = c.y;
        uint32_t status = 0;
        finder.Find(&noise.masses, &y, &status);
        EXPECT_EQ(status, 1u) << c.name;
        CWispResult result;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u) << c.name;
        EXPECT_TRUE(result.GetWispPeaks().empty()) << c.name;
    }
}

TEST_F(Wisp2FinderEndToEnd, ACopyOfASearchedFinderHoldsItsRecordsAndSearchesAlike)
{
    const SIsotopeProfile profile = MakeIsotopeProfile({{2400.0, 2, 1e4}}, 0, 1250.0);
    auto source = std::make_unique<CFinder>(9);
    const CWispResult searched = Search(*source, ParameterFor(profile), profile);
    ASSERT_EQ(searched.GetWispPeaks().size(), 1u);

    CFinder copy(*source);
    source.reset();
    uint32_t status = 0;
    CWispResult held;
    copy.GetResult(held, &status);
    ASSERT_EQ(held.GetWispPeaks().size(), 1u);
    EXPECT_EQ(held.GetWispPeaks()[0].m_dMass, searched.GetWispPeaks()[0].m_dMass);

    std::vector<double> y = profile.intensities;
    copy.Find(&profile.masses, &y, &status);
    EXPECT_EQ(status, 1u);
    CWispResult again;
    copy.GetResult(again, &status);
    ASSERT_EQ(again.GetWispPeaks().size(), 1u);
    EXPECT_EQ(again.GetWispPeaks()[0].m_dMass, searched.GetWispPeaks()[0].m_dMass);
    EXPECT_EQ(again.GetWispPeaks()[0].m_nCharge, 2);
}
