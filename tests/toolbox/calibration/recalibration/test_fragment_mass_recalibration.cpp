// The recalibration library's engine behind the fragment calibrators'
// statistical-recalibration slot, alone and in the Kite2 recalibration from
// one fragment spectrum.
#include "toolbox/calibration/recalibration/FragmentMassRecalibration.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

namespace
{

using V = std::vector<double>;

// The statistics table has no per-mass corrections: the expected mass of
// nominal mass k is k x 1.00048.
double Expected(double mass)
{
    return std::round(mass / 1.00048) * 1.00048;
}

} // namespace

TEST(FragmentMassRecalibration, MassesMoveOntoTheirStatisticalMasses)
{
    V masses = {70.07, 120.1, 260.2, 455.3, 533.4, 720.5, 1000.5};
    const V before = masses;
    EXPECT_EQ(RecalibrateFragmentMasses(masses), 1u);
    ASSERT_EQ(masses.size(), before.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_NEAR(masses[i], Expected(before[i]), 1e-9) << before[i];
    }
}

TEST(FragmentMassRecalibration, RegistrationFillsTheSlot)
{
    SetStatisticalMassRecalibration(nullptr);
    RegisterFragmentMassRecalibration();
    RegisterFragmentMassRecalibration();
    EXPECT_EQ(GetStatisticalMassRecalibration(), &RecalibrateFragmentMasses);
}

TEST(FragmentMassRecalibration, FragmentSpectrumRecalibrationWithTheEngine)
{
    RegisterFragmentMassRecalibration();
    // The spectrum: low-mass ions of the table, peaks at statistical masses
    // around half the parent, the parent last. Its times come from the true
    // calibration; the calibrator to correct has a larger curvature.
    const double parent = Expected(1000.0);
    V truth = {70.065, 86.096, 120.08, 175.119};
    for (const double k : {380.0, 401.0, 425.0, 450.0, 472.0, 499.0, 512.0, 530.0, 556.0, 578.0, 604.0, 633.0})
    {
        truth.push_back(Expected(k));
    }
    truth.push_back(parent);
    CCalibrator reference(Kite2Test::Kite2Constants(parent, 50.0, {100.0, 1000.0, 0.01}));
    V times;
    reference.MassToRaw(truth, times);

    CCalibrator facade(Kite2Test::Kite2Constants(parent, 50.0, {100.0, 1000.0, 0.012}));
    const auto error = [&]
    {
        double sum = 0.0;
        for (size_t i = 4; i + 1 < truth.size(); ++i)
        {
            sum += std::fabs(facade.RawToMass(times[i]) - truth[i]);
        }
        return sum;
    };
    const double before = error();
    ASSERT_GT(before, 0.3);
    ASSERT_TRUE(facade.CalibrateWithOption(10, times, {}));
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
    EXPECT_LT(error(), 0.1 * before);
    EXPECT_NEAR(facade.RawToMass(times.back()), parent, 1e-6);
    CKite2CalibrationConstants cc;
    facade.GetCalibConstants(cc);
    EXPECT_EQ(cc.polynomialMode, 3);
    SetStatisticalMassRecalibration(nullptr);
}
