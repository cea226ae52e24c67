// The smoothed sum-peak search of linear spectra over the recording top-hat
// filter and sum finder: the settings, the running median the finder
// searches, the raise of the peak intensities and the refusals.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

// Every test starts from the same ten-point spectrum, whose masses come from the calibrator the
// search is given. Tests with several cases call SetUp again between them, so whatever a case
// changes must be restored there.
class SmoothedSumSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallSearchDoubles();
        m_Calibrator = CCalibrator(KORU::TEST::WUN::LinearConstants());
        m_Parameter = ParameterWith(m_Calibrator);
        m_Intensities = {5.0, 9.0, 4.0, 3.0, 8.0, 2.0, 7.0, 1.0, 6.0, 12.0};
        // SetUp also runs in the middle of tests. Without the clear a second run would append ten
        // more masses to the old ones.
        m_Masses.clear();
        for (uint32_t i = 0; i < m_Intensities.size(); ++i)
        {
            m_Masses.push_back(m_Calibrator.IndexToMass(i));
        }
        // The pointer is null before each search, so a result found afterwards was made by that
        // search.
        m_pPeaks.reset();
    }

    // The count is taken from the intensities alone, so a test that shortens them must shorten the
    // masses too.
    bool Search()
    {
        return DeisotopingEngine::FindPeaksSmoothedSum(m_Masses.data(), m_Intensities.data(),
                                                       static_cast<uint32_t>(m_Intensities.size()), m_pPeaks,
                                                       m_Parameter);
    }
    // Peaks at these data points with these intensities.
    void FinderFinds(const std::vector<uint32_t>& points, const std::vector<double>& intensities)
    {
        // The two columns are set independently. A test may hand over more intensities than points
        // to get peaks without a mass.
        Script().peakMasses.clear();
        for (const uint32_t i : points)
        {
            Script().peakMasses.push_back(m_Calibrator.IndexToMass(i));
        }
        Script().peakIntensities = intensities;
    }
    std::vector<double> Intensities() const
    {
        std::vector<double> out;
        m_pPeaks->GetAbsIntensities(out);
        return out;
    }

    // This is only a starting value; SetUp assigns the linear calibration before a test body runs.
    CCalibrator m_Calibrator{5u};
    CWisp2Parameter m_Parameter;
    std::vector<double> m_Masses;
    std::vector<double> m_Intensities;
    std::shared_ptr<CBasePeakFinderResult> m_pPeaks;
};

} // namespace

TEST_F(SmoothedSumSearch, SettingsReachTheFilterAndTheSumFinder)
{
    // The noise of 3 and the subtraction of 1 are easy to follow: the first must arrive in the
    // finder's noise function, the second in the values it searches.
    Script().noise = ConstantFunction(3.0);
    Script().subtract = 1.0;
    ASSERT_TRUE(Search());
    EXPECT_EQ(Script().Sequence(),
              (std::vector<std::string>{"filter.SetParameter", "filter.Filter", "filter.GetResult",
                                        "finder.SetParameter", "finder.Find", "finder.GetResult"}));
    const auto& t = ParameterOf<CTopHatBaseLineParameter>(Script().Of("filter.SetParameter").at(0));
    EXPECT_EQ(t.GetPreset(), 3);
    EXPECT_TRUE(t.GetUseIonNoise());
    // Before each getter the variable holds another value than the expected one, so a getter that
    // returns true without writing fails the check.
    bool flag = true;
    EXPECT_TRUE(t.GetMedianOffset(flag) && !flag);
    double v = 1.0;
    EXPECT_TRUE(t.GetMinimumRelativeWidth(v) && v == 0.0);
    EXPECT_TRUE(t.GetPreFilter(flag) && flag);
    EXPECT_TRUE(t.GetClipNegative(flag) && !flag);
    TransformatorPtr transformator;
    ASSERT_TRUE(t.GetCalibrationTransformator(transformator));
    EXPECT_EQ(transformator->GetCalibrationMode(), 4);

    const SCall* set = Script().Of("finder.SetParameter").at(0);
    EXPECT_EQ(set->type, 4u);
    const auto& p = ParameterOf<CSumPeakFinderParameter>(set);
    CFunction noise;
    ASSERT_TRUE(p.GetOption5Function(noise));
    std::vector<double> values;
    noise.GetValues({200.0}, values);
    EXPECT_EQ(values.at(0), 3.0);
    EXPECT_TRUE(p.GetThreshSN(v) && v == 2.0);
    EXPECT_TRUE(p.GetRelativeThresholdBasePeak(v) && v == 0.0);
    uint32_t points = 0;
    EXPECT_TRUE(p.GetPeakWidthPoints(points) && points == 5u);
    // The parameter block sets no mass range here, so the finder's parameter must report both
    // limits as unset.
    EXPECT_FALSE(p.GetMassRangeLow(v));
    EXPECT_FALSE(p.GetMassRangeHigh(v));
    ASSERT_TRUE(p.GetCalibrationTransformator(transformator));
    EXPECT_EQ(transformator->GetCalibrationMode(), 4);

    // The finder searches the running median of the baseline-subtracted
    // values, without positions.
    std::vector<double> subtracted = m_Intensities;
    for (double& y : subtracted)
    {
        y -= 1.0;
    }
    std::vector<double> median;
    // The expectation is computed with the library's own filter, so this pins the arguments of the
    // smoothing and not its arithmetic. The later comparison with the subtracted values shows that
    // smoothing changed something.
    ASSERT_EQ(RunningPercentileFilter(subtracted, 5, 0.5, median, true, false), 1u);
    const SCall* find = Script().Of("finder.Find").at(0);
    EXPECT_FALSE(find->hadX);
    EXPECT_EQ(find->y, median);
    EXPECT_NE(find->y, subtracted);
    // The caller's intensities stay.
    EXPECT_EQ(m_Intensities, (std::vector<double>{5.0, 9.0, 4.0, 3.0, 8.0, 2.0, 7.0, 1.0, 6.0, 12.0}));
}

TEST_F(SmoothedSumSearch, MassRangeOfTheBlockIsPassedOn)
{
    // Each limit is set to its own value, so swapped limits would be noticed.
    m_Parameter.SetMassRangeLow(100.5);
    m_Parameter.SetMassRangeHigh(101.5);
    ASSERT_TRUE(Search());
    const auto& p = ParameterOf<CSumPeakFinderParameter>(Script().Of("finder.SetParameter").at(0));
    double v = 0.0;
    EXPECT_TRUE(p.GetMassRangeLow(v) && v == 100.5);
    EXPECT_TRUE(p.GetMassRangeHigh(v) && v == 101.5);
}

TEST_F(SmoothedSumSearch, PeakIntensitiesAreRaisedToTheRawMaximumWithinTwoPoints)
{
    // Raw: 5 9 4 3 8 2 7 1 6 12. A peak at point 0 sees 5, 9, 4; one at
    // point 9 sees 1, 6, 12; one at point 4 sees 4, 3, 8, 2, 7 but stands
    // above them; one at 5 sees 3, 8, 2, 7, 1.
    FinderFinds({0, 9, 4, 5}, {1.0, 2.0, 20.0, 8.0});
    // Subtracting 100 makes every baseline-corrected value negative. The first peak can only rise
    // from 1 to 9 if the raise reads the raw intensities; from corrected ones it would see at most
    // -91 and stay at 1.
    Script().subtract = 100.0;
    ASSERT_TRUE(Search());
    EXPECT_EQ(Intensities(), (std::vector<double>{9.0, 12.0, 20.0, 8.0}));
}

TEST_F(SmoothedSumSearch, PeaksWithoutAnIndexOrBeyondTheSpectrumReadNothingOutside)
{
    // An intensity column longer than the mass column: the peaks beyond
    // the masses have no index and keep their intensity. A peak far beyond
    // the last point has no raw points; one just beyond sees the last.
    FinderFinds({1, 500, 10}, {1.0, 2.0, 3.0, 4.0, 5.0});
    ASSERT_TRUE(Search());
    // Point 1 sees points 0 to 3, so 1 becomes 9. Point 10 sees only points 8 and 9 (6 and 12), so
    // 3 becomes 12. Point 500 and the two peaks without a mass keep 2, 4 and 5.
    EXPECT_EQ(Intensities(), (std::vector<double>{9.0, 2.0, 12.0, 4.0, 5.0}));

    // Masses the calibration cannot convert.
    SetUp();
    Script().peakMasses = {std::numeric_limits<double>::quiet_NaN(), -1e300};
    Script().peakIntensities = {1.0, 2.0};
    ASSERT_TRUE(Search());
    // Only the count is checked: both peaks must stay in the result, whatever their intensities.
    EXPECT_EQ(Intensities().size(), 2u);
}

TEST_F(SmoothedSumSearch, RefusedFilterStepsGiveFalseBeforeAnySearch)
{
    struct SCase
    {
        const char* name;
        // The member pointer selects which one of the filter's three steps refuses in a case.
        uint32_t SSearchScript::*status;
    };
    const SCase cases[] = {{"SetParameter", &SSearchScript::filterParameterStatus},
                           {"Filter", &SSearchScript::filterStatus},
                           {"GetResult", &SSearchScript::filterResultStatus}};
    for (const SCase& c : cases)
    {
        SetUp();
        Script().*c.status = 1940;
        EXPECT_FALSE(Search()) << c.name;
        EXPECT_TRUE(Script().Of("finder.SetParameter").empty()) << c.name;
        // A refused search still leaves the caller an empty result object rather than a null
        // pointer.
        ASSERT_TRUE(m_pPeaks);
        EXPECT_EQ(m_pPeaks->GetNumPeaks(), 0u);
    }
    // Two points: the filter refuses them.
    SetUp();
    m_Intensities.resize(2);
    m_Masses.resize(2);
    EXPECT_FALSE(Search());
    EXPECT_TRUE(Script().Of("finder.SetParameter").empty());
}

TEST_F(SmoothedSumSearch, MissingNoiseFunctionIsNoFailureAndWritesNoMessage)
{
    testing::internal::CaptureStdout();
    const bool found = Search();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(found);
    const auto& p = ParameterOf<CSumPeakFinderParameter>(Script().Of("finder.SetParameter").at(0));
    // The finder is still given a noise function when the filter has none, and that function
    // evaluates to 0.
    CFunction noise;
    ASSERT_TRUE(p.GetOption5Function(noise));
    std::vector<double> values;
    noise.GetValues({200.0}, values);
    EXPECT_EQ(values.at(0), 0.0);
}

TEST_F(SmoothedSumSearch, NoCalibrationOrAFailingFinderGivesFalse)
{
    m_Parameter = CWisp2Parameter();
    EXPECT_FALSE(Search());
    // Without a calibrator the search gives up before it touches the filter, so the script has
    // recorded no call at all.
    EXPECT_TRUE(Script().calls.empty());
    SetUp();
    // Here the filter and the earlier finder steps go through and only fetching the result fails,
    // which must still turn the return value to false.
    Script().finderResultStatus = 9;
    EXPECT_FALSE(Search());
}
