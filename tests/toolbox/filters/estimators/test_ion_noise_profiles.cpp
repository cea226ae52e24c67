// The ion-noise profile functions over the single-ion noise model.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/ToolboxCodes.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/IonNoiseProfiles.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

// mass = 100 + 0.25 i.
CCalibrator Linear()
{
    return CCalibrator(KORU::TEST::WUN::LinearConstants());
}

double Mean(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double e : v)
    {
        sum += e;
    }
    // An empty vector would divide 0.0 by 0 and give NaN, so callers check the number of profiles
    // first and pass one that has points.
    return sum / static_cast<double>(v.size());
}

// A spectrum with a raised baseline and peaks, in counts well above the
// model's zero threshold.
std::vector<double> Spectrum()
{
    std::vector<double> y = Noise(2000, 20.0, 5, 100.0);
    AddPeak(y, 500.0, 3000.0, 3.0);
    AddPeak(y, 1400.0, 5000.0, 3.0);
    return y;
}

// Both levels start at -1.0 and the baseline function at -9.0, so a test can tell an output that
// was written from one that was left alone. GoogleTest builds a new fixture for each test, which
// restores these marks.
class IonNoiseProfiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterNoiseEstimatorServices();
        // A single node at 0.0 makes the function constant: the tests read -9.0 back at 1.0 and at
        // 300.0, far from the node.
        m_Baseline.Init(1, {0.0}, {-9.0}, nullptr);
    }
    CFunction m_Noise;
    CFunction m_Baseline;
    double m_NoiseLevel = -1.0;
    double m_BaselineLevel = -1.0;
    std::vector<std::vector<double>> m_Profiles;
};

TEST_F(IonNoiseProfiles, WithoutBaselineOnlyTheNoiseOutputsChange)
{
    CCalibrator calibrator = Linear();
    const std::vector<double> y = Spectrum();
    ASSERT_EQ(EstimateIonNoiseProfiles(y, calibrator, m_Noise, m_NoiseLevel, false, m_Baseline, m_BaselineLevel,
                                       true, 0.0, m_Profiles),
              1u);
    ASSERT_EQ(m_Profiles.size(), 1u);
    CCalibrator reference = Linear();
    // The vectors are compared exactly, without tolerance. The reference run has its own
    // calibrator, so nothing the first run may have done to the other one can reach it.
    EXPECT_EQ(m_Profiles, SingleIonNoiseProfiles(y, reference, false, false, true, 0.0));
    // The noise is the last profile with or without a baseline, so back() fits both layouts.
    const std::vector<double>& noise = m_Profiles.back();
    EXPECT_DOUBLE_EQ(m_NoiseLevel, Mean(noise));
    for (size_t i = 0; i < y.size(); i += 97)
    {
        // The function is read at the mass of point i, for example 124.25 for i = 97, so it must
        // return the profile value of that point and not a blend of neighbours.
        EXPECT_NEAR(m_Noise.GetValue(100.0 + 0.25 * static_cast<double>(i), 0), noise[i], 1e-9) << i;
    }
    // With the baseline flag false, both baseline outputs must still hold their start marks.
    EXPECT_DOUBLE_EQ(m_BaselineLevel, -1.0);
    EXPECT_DOUBLE_EQ(m_Baseline.GetValue(300.0, 0), -9.0);
}

TEST_F(IonNoiseProfiles, WithBaselineTheProfileBeforeTheLastIsTheBaseline)
{
    CCalibrator calibrator = Linear();
    const std::vector<double> y = Spectrum();
    // The baseline flag is true here, which puts a second profile in front of the noise.
    ASSERT_EQ(EstimateIonNoiseProfiles(y, calibrator, m_Noise, m_NoiseLevel, true, m_Baseline, m_BaselineLevel,
                                       false, 0.0, m_Profiles),
              1u);
    ASSERT_EQ(m_Profiles.size(), 2u);
    const std::vector<double>& baseline = m_Profiles[0];
    const std::vector<double>& noise = m_Profiles[1];
    EXPECT_DOUBLE_EQ(m_NoiseLevel, Mean(noise));
    EXPECT_DOUBLE_EQ(m_BaselineLevel, Mean(baseline));
    // A baseline near the offset of 100, below the noise profile's maximum.
    EXPECT_GT(m_BaselineLevel, 50.0);
    EXPECT_LT(m_BaselineLevel, 200.0);
    for (size_t i = 0; i < y.size(); i += 101)
    {
        const double mass = 100.0 + 0.25 * static_cast<double>(i);
        EXPECT_NEAR(m_Noise.GetValue(mass, 0), noise[i], 1e-9) << i;
        EXPECT_NEAR(m_Baseline.GetValue(mass, 0), baseline[i], 1e-9) << i;
    }
}

TEST_F(IonNoiseProfiles, TheTransformatorFormsConvertAsTheCalibrator)
{
    KORU::TEST::WUN::RegisterClasses();
    const std::vector<double> y = Spectrum();
    CCalibrator calibrator = Linear();
    CFunction noise;
    double level = 0.0;
    std::vector<std::vector<double>> profiles;
    // This overload takes no baseline arguments; its calibrator results are the reference for the
    // transformator run below.
    ASSERT_EQ(EstimateIonNoiseProfiles(y, calibrator, noise, level, true, 0.0, profiles), 1u);

    const TransformatorPtr transformator = KORU::TEST::WUN::FromCalibrator(Linear());
    ASSERT_TRUE(transformator);
    ASSERT_EQ(EstimateIonNoiseProfiles(y, transformator, m_Noise, m_NoiseLevel, true, 0.0, m_Profiles), 1u);
    EXPECT_EQ(m_Profiles, profiles);
    EXPECT_DOUBLE_EQ(m_NoiseLevel, level);
    // Mass 250 is point 600, as 100 + 0.25 * 600 = 250.
    EXPECT_NEAR(m_Noise.GetValue(250.0, 0), noise.GetValue(250.0, 0), 1e-9);

    ASSERT_EQ(EstimateIonNoiseProfiles(y, transformator, m_Noise, m_NoiseLevel, true, m_Baseline, m_BaselineLevel,
                                       false, 0.0, m_Profiles),
              1u);
    // m_Profiles still held one profile from the call before, so a size of 2 shows that the old
    // content is replaced; appending would give 3.
    EXPECT_EQ(m_Profiles.size(), 2u);
}

TEST_F(IonNoiseProfiles, ASpectrumWithoutPointsGivesNoProfileAndLevelZero)
{
    CCalibrator calibrator = Linear();
    // The value 4.0 marks the noise function, so the check after the failed call can show that it
    // was not rebuilt.
    m_Noise.Init(1, {0.0}, {4.0}, nullptr);
    EXPECT_EQ(EstimateIonNoiseProfiles({}, calibrator, m_Noise, m_NoiseLevel, true, m_Baseline, m_BaselineLevel,
                                       false, 0.0, m_Profiles),
              CODES::kFunctionConditionFailed);
    // The noise level is the one checked output that changes on this failure, from -1.0 to 0.0;
    // both functions and the baseline level keep their marks.
    EXPECT_DOUBLE_EQ(m_NoiseLevel, 0.0);
    EXPECT_DOUBLE_EQ(m_Noise.GetValue(1.0, 0), 4.0);
    EXPECT_DOUBLE_EQ(m_Baseline.GetValue(1.0, 0), -9.0);
    EXPECT_DOUBLE_EQ(m_BaselineLevel, -1.0);
}

} // namespace
