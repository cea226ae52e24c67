// The WISP finder (type 2) as a user runs it: through the finder handle,
// over the real annotation pipeline, with a real time-of-flight calibration
// and parameters the finder completes itself, on profiles of averagine
// isotope patterns from the isotope calculator.
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::MakeIsotopeProfile;
using KORU::TEST::SIsotopeProfile;

namespace
{

class WispFinderEndToEnd : public ::testing::Test
{
protected:
    // As a program that links the WISP finders does: their registration
    // alone (which also gives the parameters the built-in periodic table).
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
    }

    static CWispParameter ParameterFor(const SIsotopeProfile& profile)
    {
        CWispParameter p;
        p.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(profile.constants)));
        p.SetChargeLimit(4);
        return p;
    }
};

} // namespace

TEST_F(WispFinderEndToEnd, ChargeTwoAveragineIsAnnotatedAtItsMonoisotopicMassAndCharge)
{
    // Charge limit 4 makes the TOF spectrum of class 8 (multiply charged);
    // class 1, the default, annotates every peak as charge 1.
    const SIsotopeProfile profile = MakeIsotopeProfile({{2400.0, 2, 1e4}}, 0, 1250.0);
    const KORU::TEST::SIsotopeProfilePattern& pattern = profile.patterns.front();
    auto source = std::make_unique<CFinder>(2);
    uint32_t status = 0;
    source->SetParameter(ParameterFor(profile), &status);
    ASSERT_EQ(status, 1u);
    source->SetData(&profile.masses, &profile.intensities, &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> y = profile.intensities;
    source->Find(&profile.masses, &y, &status);
    ASSERT_EQ(status, 1u);
    CWispResult result;
    source->GetResult(result, &status);
    ASSERT_EQ(status, 1u);
    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    ASSERT_FALSE(records.empty());
    const auto strongest = std::max_element(records.begin(), records.end(),
                                            [](const tagWispFinderResult& a, const tagWispFinderResult& b)
                                            { return a.m_dAbsIntensity < b.m_dAbsIntensity; });
    EXPECT_EQ(strongest->m_nCharge, 2);
    EXPECT_LE(std::fabs(strongest->m_dMass - pattern.monoMz), 0.5 * profile.Fwhm(pattern.monoMz));
    // Every other record is noise or the pattern's far tail: below 1 % of it.
    for (const tagWispFinderResult& r : records)
    {
        if (&r != &*strongest)
        {
            EXPECT_LT(r.m_dAbsIntensity, 0.01 * strongest->m_dAbsIntensity) << r.m_dMass;
        }
    }

    // The copy of the finder owns a copy of the workspace that the real
    // stages filled and of the stored spectrum, and finds the pattern near
    // its mass after the source is gone.
    CFinder copy(*source);
    auto& sourceImp = dynamic_cast<CWispFinderImp&>(*source->CreateImplementation());
    auto& copied = dynamic_cast<CWispFinderImp&>(*copy.CreateImplementation());
    ASSERT_TRUE(copied.m_pWorkspace);
    ASSERT_TRUE(sourceImp.m_pWorkspace);
    EXPECT_NE(copied.m_pWorkspace.get(), sourceImp.m_pWorkspace.get());
    EXPECT_FALSE(sourceImp.m_pWorkspace->m_PeakList.empty());
    EXPECT_EQ(copied.m_pWorkspace->m_PeakList.size(), sourceImp.m_pWorkspace->m_PeakList.size());
    EXPECT_EQ(copied.m_pWorkspace->m_vBuffer1, sourceImp.m_pWorkspace->m_vBuffer1);
    source.reset();
    CWispResult near;
    EXPECT_TRUE(copy.FindPeakAtMass(pattern.monoMz, near, &status));
    EXPECT_EQ(status, 1u);
    ASSERT_FALSE(near.GetWispPeaks().empty());
    EXPECT_EQ(near.GetWispPeaks().front().m_nCharge, 2);
    EXPECT_LE(std::fabs(near.GetWispPeaks().front().m_dMass - pattern.monoMz), 0.5 * profile.Fwhm(pattern.monoMz));
}
