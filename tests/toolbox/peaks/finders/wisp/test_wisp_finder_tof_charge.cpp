// The charge that the WISP finder (type 2) reports for a resolved charge-2
// pattern on a time-of-flight calibration, through the finder handle with
// the parameters it completes itself. A TOF spectrum is of class 1 (singly
// charged ions: every record is accepted only up to charge 1) unless the
// caller sets a charge limit above 2, which makes it class 8, whose workers
// take the charge from the pattern match and accept charges up to the
// limit.
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::SIsotopeProfile;
using KORU::TEST::SIsotopeProfilePattern;

namespace
{

constexpr double kProton = 1.00727646688;
constexpr double kFirstMz = 947.98;

// An averagine pattern of charge 2 whose first line lies at 947.98 m/z (the
// calculator's lines moved as one), with its Gaussian profile on the TOF
// axis from 800 m/z up to 975 m/z, over a baseline of 20 with noise 2.
SIsotopeProfile ChargeTwoProfile(double resolution)
{
    SIsotopeProfilePattern pattern =
        KORU::TEST::AveragineIsotopePattern({2.0 * (kFirstMz - kProton), 2, 1e4}, resolution);
    const double shift = kFirstMz - pattern.monoMz;
    for (double& mz : pattern.peakMz)
    {
        mz += shift;
    }
    pattern.monoMz = kFirstMz;
    const auto axis = KORU::TEST::TofAxisFrom800();
    const auto count = static_cast<size_t>(CCalibrator(axis).MassToDIndex(975.0));
    return KORU::TEST::MakeIsotopeProfileOf(axis, count, {pattern}, resolution, 20.0, 2.0, 20240611);
}

struct SSearch
{
    uint32_t spectrumClass = 0;
    uint32_t maxAcceptedCharge = 0;
    std::vector<tagWispFinderResult> records;
};

SSearch Search(const SIsotopeProfile& profile, std::optional<int32_t> chargeLimit)
{
    CWispParameter p;
    p.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(profile.constants)));
    if (chargeLimit)
    {
        p.SetChargeLimit(*chargeLimit);
    }
    CFinder finder(2);
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    SSearch search;
    const auto& completed = dynamic_cast<CWispFinderImp&>(*finder.CreateImplementation()).m_Parameter;
    completed.GetOption1(search.spectrumClass);
    completed.GetMaxAcceptedCharge(search.maxAcceptedCharge);
    std::vector<double> y = profile.intensities;
    finder.Find(&profile.masses, &y, &status);
    EXPECT_EQ(status, 1u);
    CWispResult result;
    finder.GetResult(result, &status);
    EXPECT_EQ(status, 1u);
    search.records = result.GetWispPeaks();
    return search;
}

class WispFinderTofCharge : public ::testing::TestWithParam<double>
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
    }
};

} // namespace

TEST_P(WispFinderTofCharge, AChargeLimitAboveTwoReportsTheResolvedPatternAtChargeTwo)
{
    const SIsotopeProfile profile = ChargeTwoProfile(GetParam());
    const SSearch search = Search(profile, 3);
    EXPECT_EQ(search.spectrumClass, 8u);
    EXPECT_EQ(search.maxAcceptedCharge, 3u);
    ASSERT_FALSE(search.records.empty());
    const auto strongest = std::max_element(search.records.begin(), search.records.end(),
                                            [](const tagWispFinderResult& a, const tagWispFinderResult& b)
                                            { return a.m_dAbsIntensity < b.m_dAbsIntensity; });
    EXPECT_EQ(strongest->m_nCharge, 2);
    ASSERT_TRUE(strongest->m_bHasMIsoMass);
    EXPECT_LE(std::fabs(strongest->m_dMIsoMass - kFirstMz), 0.5 * profile.Fwhm(kFirstMz));
    // No second record on the pattern's own lines: the half-step line is
    // part of the charge-2 record, not a record of its own.
    for (const tagWispFinderResult& r : search.records)
    {
        if (&r != &*strongest)
        {
            EXPECT_LT(r.m_dAbsIntensity, 0.01 * strongest->m_dAbsIntensity) << r.m_dMass;
        }
    }
}

TEST_P(WispFinderTofCharge, WithoutAChargeLimitTheSpectrumIsSinglyChargedAndNoRecordIsAboveChargeOne)
{
    // Class 1 accepts charge 1 only: the same pattern comes back as records
    // of charge 1 on its lines.
    const SIsotopeProfile profile = ChargeTwoProfile(GetParam());
    for (const std::optional<int32_t> limit : {std::optional<int32_t>(), std::optional<int32_t>(2)})
    {
        const std::string where = limit ? "charge limit 2" : "no charge limit";
        const SSearch search = Search(profile, limit);
        EXPECT_EQ(search.spectrumClass, 1u) << where;
        EXPECT_EQ(search.maxAcceptedCharge, 1u) << where;
        ASSERT_FALSE(search.records.empty()) << where;
        for (const tagWispFinderResult& r : search.records)
        {
            EXPECT_EQ(r.m_nCharge, 1) << where << ": " << r.m_dMass;
        }
        const bool first = std::any_of(search.records.begin(), search.records.end(),
                                       [&profile](const tagWispFinderResult& r)
                                       { return std::fabs(r.m_dMass - kFirstMz) <= 0.5 * profile.Fwhm(kFirstMz); });
        EXPECT_TRUE(first) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, WispFinderTofCharge, ::testing::Values(5000.0, 20000.0),
                         [](const ::testing::TestParamInfo<double>& resolution)
                         { return "R" + std::to_string(static_cast<int>(resolution.param)); });
