// The FT-ICR and TOF peak-search workers over the recording top-hat filter
// and folder-format finder: what each setting is when it reaches the
// doubles, the order of the calls, the copy-back of the TOF worker, the
// messages of a missing function and the failures.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

// Yields 0 both when the getter reports no transformator and when it hands out a null pointer, so
// a missing calibration fails the comparison with 1 instead of dereferencing null.
int32_t ModeOf(const CBaseFinderParameter& p)
{
    TransformatorPtr t;
    return p.GetCalibrationTransformator(t) && t ? t->GetCalibrationMode() : 0;
}

// Filter parameters have their own overload because their base class is a different one from the
// finder's; the 0 for a missing transformator means the same.
int32_t ModeOf(const CBaseFilterParameter& p)
{
    TransformatorPtr t;
    return p.GetCalibrationTransformator(t) && t ? t->GetCalibrationMode() : 0;
}

// Evaluates the function at the single position x. If GetValues leaves the output empty, at(0)
// throws, so the test fails rather than reading past the end.
double ValueOf(const CFunction& f, double x)
{
    std::vector<double> out;
    f.GetValues({x}, out);
    return out.at(0);
}

// Holds one spectrum, its parameter and the result holder for both workers. The peaks a test sees
// come from the script, not from the shape of this spectrum.
class PeakSearch : public ::testing::Test
{
protected:
    // Some tests call this again inside a loop to get a fresh script, call record and parameter
    // for each case. m_pPeaks is not touched here, so a test that needs an empty holder has to
    // reset it.
    void SetUp() override
    {
        InstallSearchDoubles();
        CCalibrator calibrator = TofCalibrator();
        m_Parameter = ParameterWith(calibrator);
        for (uint32_t i = 0; i < 50; ++i)
        {
            m_Masses.push_back(calibrator.IndexToMass(i));
            // Intensities repeat 0, 1, 2, 3, 4, so index 7 holds 2. Such small whole numbers, and
            // their halves, are exact in a double, which lets the tests compare with EXPECT_EQ.
            m_Intensities.push_back(static_cast<double>(i % 5));
        }
    }

    // This worker gets no masses, only intensities, which is why the finder is later expected to
    // have been called without positions.
    bool Icr() { return DeisotopingEngine::FindPeaksIcr(m_Intensities.data(), Count(), m_pPeaks, m_Parameter); }
    bool Tof()
    {
        // Both arrays go in as pointers into the members, so whatever the worker writes back shows
        // up in m_Intensities after the call.
        return DeisotopingEngine::FindPeaksTof(m_Masses.data(), m_Intensities.data(), Count(), m_pPeaks,
                                               m_Parameter);
    }
    // The length is taken from the intensities alone; a test that shortens them must shorten
    // m_Masses too, or the two arrays no longer match.
    uint32_t Count() const { return static_cast<uint32_t>(m_Intensities.size()); }

    CWisp2Parameter m_Parameter;
    std::vector<double> m_Masses;
    std::vector<double> m_Intensities;
    std::shared_ptr<CBasePeakFinderResult> m_pPeaks;
};

} // namespace

TEST_F(PeakSearch, IcrHandsTheTopHatToTheFolderFormatFinder)
{
    Script().peakMasses = {1000.0, 1001.0};
    Script().peakIntensities = {10.0, 20.0};
    // Taken before the call because the worker receives a pointer to the member's own storage and
    // could change it in place.
    const std::vector<double> before = m_Intensities;
    ASSERT_TRUE(Icr());
    // No filter call appears: the top-hat travels inside the finder's parameter as its baseline
    // setting and is not run by the worker itself.
    EXPECT_EQ(Script().Sequence(),
              (std::vector<std::string>{"finder.SetParameter", "finder.Find", "finder.GetResult"}));
    const auto& p = ParameterOf<CTorvePeakFinderParameter>(Script().Of("finder.SetParameter")[0]);
    EXPECT_EQ(Script().calls[0].type, 6u);
    double v = 0.0;
    // Each getter's return value tells whether the setting was made at all, so a threshold
    // explicitly set to 0.0 is told apart from one that was left unset.
    EXPECT_TRUE(p.GetThreshSN(v) && v == 1.5);
    EXPECT_TRUE(p.GetRelativeThresholdBasePeak(v) && v == 0.0);
    EXPECT_TRUE(p.GetCentroidLevelPercent(v) && v == 80.0);
    bool flag = false;
    EXPECT_TRUE(p.GetFlag5(flag) && flag);
    EXPECT_TRUE(p.GetFlag4(flag) && flag);
    EXPECT_EQ(ModeOf(p), 1);
    CFunction noise;
    // With no separate filter run there is no noise function to hand over.
    EXPECT_FALSE(p.GetOption5Function(noise));

    CBaseFilterParameter* baseLine = nullptr;
    ASSERT_TRUE(p.GetBaseLineParameter(baseLine));
    // A cast to a reference throws std::bad_cast on a different type, so a wrong kind of baseline
    // fails here and is not read as a top-hat.
    const auto& topHat = dynamic_cast<const CTopHatBaseLineParameter&>(*baseLine);
    EXPECT_TRUE(topHat.GetMedianOffset(flag) && flag);
    EXPECT_FALSE(topHat.GetOption9());
    EXPECT_EQ(ModeOf(topHat), 1);

    // The finder searched a copy, without positions; the caller's values
    // stay.
    const SCall* find = Script().Of("finder.Find")[0];
    EXPECT_FALSE(find->hadX);
    EXPECT_EQ(find->y, before);
    EXPECT_EQ(m_Intensities, before);
    ASSERT_TRUE(m_pPeaks);
    EXPECT_EQ(m_pPeaks->GetNumPeaks(), 2u);
}

// The median offset is the inverse of the switch and option 9 follows it: true gives offset false
// and option 9 true, while unset and false both give offset true and option 9 false.
TEST_F(PeakSearch, IcrSwitchOnTurnsTheMedianOffsetOffAndSetFalseIsUnset)
{
    struct SCase
    {
        const char* name;
        bool set;
        bool value;
        bool medianOffset;
        bool option9;
    };
    for (const SCase& c : {SCase{"unset", false, false, true, false}, SCase{"set false", true, false, true, false},
                           SCase{"set true", true, true, false, true}})
    {
        // Renews m_Parameter, so the switch of the previous case does not carry over, and makes
        // entry [0] below belong to this case.
        SetUp();
        if (c.set)
        {
            m_Parameter.SetOptionalSwitch(c.value);
        }
        ASSERT_TRUE(Icr()) << c.name;
        const auto& p = ParameterOf<CTorvePeakFinderParameter>(Script().Of("finder.SetParameter")[0]);
        CBaseFilterParameter* baseLine = nullptr;
        ASSERT_TRUE(p.GetBaseLineParameter(baseLine));
        const auto& topHat = dynamic_cast<const CTopHatBaseLineParameter&>(*baseLine);
        // Starts at the opposite of the expected value, so a getter that returns true without
        // writing would be noticed.
        bool flag = !c.medianOffset;
        EXPECT_TRUE(topHat.GetMedianOffset(flag)) << c.name;
        EXPECT_EQ(flag, c.medianOffset) << c.name;
        EXPECT_EQ(topHat.GetOption9(), c.option9) << c.name;
    }
}

TEST_F(PeakSearch, TofSettingsReachTheFilterAndTheFinderInTheirOrder)
{
    Script().noise = ConstantFunction(7.0);
    Script().baseline = ConstantFunction(1.0);
    // Scripted in descending mass so that the ascending order checked at the end can only come
    // from the worker.
    Script().peakMasses = {1200.0, 1000.0};
    Script().peakIntensities = {10.0, 500.0};
    ASSERT_TRUE(Tof());
    // The filter has to finish first, because its noise function becomes a setting of the finder
    // and its output is what the finder searches.
    EXPECT_EQ(Script().Sequence(),
              (std::vector<std::string>{"filter.SetParameter", "filter.Filter", "filter.GetResult",
                                        "finder.SetParameter", "finder.Find", "finder.GetResult"}));

    const auto& topHat = ParameterOf<CTopHatBaseLineParameter>(Script().Of("filter.SetParameter")[0]);
    EXPECT_EQ(ModeOf(topHat), 1);
    EXPECT_EQ(topHat.GetPreset(), 2);
    bool flag = true;
    EXPECT_TRUE(topHat.GetMedianOffset(flag) && !flag);
    uint64_t points = 0;
    // The qualified name selects the option 2 that belongs to the histogram noise base class.
    EXPECT_TRUE(topHat.CHistogramNoiseParameter::GetOption2(points) && points == 20u);
    EXPECT_TRUE(topHat.GetUseIonNoise());
    // The preset's own fill-ins of mode 2.
    EXPECT_TRUE(topHat.GetClipNegative(flag) && !flag);
    EXPECT_TRUE(topHat.GetPreFilter(flag) && flag);
    const SCall* filter = Script().Of("filter.Filter")[0];
    EXPECT_TRUE(filter->hadX);
    EXPECT_EQ(filter->x, m_Masses);

    const auto& p = ParameterOf<CTorvePeakFinderParameter>(Script().Of("finder.SetParameter")[0]);
    CFunction noise;
    ASSERT_TRUE(p.GetOption5Function(noise));
    // The scripted 7.0 arriving here shows that the filter's noise function was passed on to the
    // finder.
    EXPECT_EQ(ValueOf(noise, 1000.0), 7.0);
    double v = 0.0;
    EXPECT_TRUE(p.GetThreshSN(v) && v == 1.0);
    EXPECT_TRUE(p.GetRelativeThresholdBasePeak(v) && v == 0.0);
    EXPECT_TRUE(p.GetCentroidLevelPercent(v) && v == 80.0);
    EXPECT_TRUE(p.GetOptionalFactor(v) && v == 0.5);
    uint32_t window = 0;
    EXPECT_TRUE(p.GetOption8(window) && window == 5u);
    EXPECT_TRUE(p.GetFlag1(flag) && !flag);
    EXPECT_TRUE(p.GetFlag5(flag) && flag);
    EXPECT_EQ(ModeOf(p), 1);
    CBaseFilterParameter* baseLine = nullptr;
    // The filter has already run as a step of its own, so the finder is given no baseline setting,
    // unlike in the ICR search.
    EXPECT_FALSE(p.GetBaseLineParameter(baseLine));

    // The satellite clean-up leaves the peaks in mass order.
    std::vector<double> masses;
    m_pPeaks->GetMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{1000.0, 1200.0}));
}

TEST_F(PeakSearch, TofCopiesTheFilteredIntensitiesBackAlsoWhenTheFinderFails)
{
    Script().subtract = 0.5;
    const std::vector<double> before = m_Intensities;
    // The filter still succeeds and only the later Find fails, which separates the copy-back from
    // the outcome of the search.
    Script().findStatus = 3;
    EXPECT_FALSE(Tof());
    for (size_t i = 0; i < before.size(); ++i)
    {
        // At index 7 the value 2 becomes 1.5, and at index 0 the value 0 becomes -0.5, so negative
        // results are copied back as they are.
        EXPECT_EQ(m_Intensities[i], before[i] - 0.5) << i;
    }
    // The finder searched the filtered values.
    EXPECT_EQ(Script().Of("finder.Find")[0]->y, m_Intensities);
}

TEST_F(PeakSearch, FewerThanThreePointsWriteBothMessagesAndTheSearchGoesOn)
{
    m_Masses.resize(2);
    m_Intensities = {4.0, 6.0};
    Script().subtract = 1.0;
    Script().noise = ConstantFunction(7.0);
    testing::internal::CaptureStdout();
    // The result is kept and checked only after the capture has ended, so that a failure message
    // does not land in the captured text.
    const bool found = Tof();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(found);
    EXPECT_EQ(out, "Can't get baselineFunction\nCan't get noiseFunction\n");
    // Refused by the filter: unchanged, and the finder gets an empty noise
    // function.
    EXPECT_EQ(m_Intensities, (std::vector<double>{4.0, 6.0}));
    const auto& p = ParameterOf<CTorvePeakFinderParameter>(Script().Of("finder.SetParameter")[0]);
    CFunction noise;
    ASSERT_TRUE(p.GetOption5Function(noise));
    // The script offers 7.0, so a 0.0 here shows that the noise of the refused filter run was not
    // used, although the setting itself is present.
    EXPECT_EQ(ValueOf(noise, 1000.0), 0.0);
}

TEST_F(PeakSearch, SpectrumWithoutPeaksGivesAnEmptyListAndTrue)
{
    ASSERT_TRUE(Tof());
    EXPECT_EQ(m_pPeaks->GetNumPeaks(), 0u);
    // Drops the TOF result so that the count below is read from a list the ICR search supplied
    // itself.
    m_pPeaks.reset();
    ASSERT_TRUE(Icr());
    EXPECT_EQ(m_pPeaks->GetNumPeaks(), 0u);
}

TEST_F(PeakSearch, NoCalibrationGivesFalseBeforeAnyCallWithAnEmptyResult)
{
    // A default-constructed parameter carries no calibration.
    m_Parameter = CWisp2Parameter();
    EXPECT_FALSE(Icr());
    // The holder is filled even on failure, so the caller may read the result without a null
    // check. The reset below makes the TOF worker prove the same.
    ASSERT_TRUE(m_pPeaks);
    EXPECT_EQ(m_pPeaks->GetNumPeaks(), 0u);
    m_pPeaks.reset();
    EXPECT_FALSE(Tof());
    ASSERT_TRUE(m_pPeaks);
    EXPECT_TRUE(Script().calls.empty());
}

TEST_F(PeakSearch, EachFailingFinderCallGivesFalse)
{
    struct SCase
    {
        const char* name;
        // A pointer to member lets one table row name the scripted status that is to fail.
        uint32_t SSearchScript::*status;
        // Finder calls made up to and including the failing one: when Find fails there are 2, as
        // GetResult is no longer asked.
        size_t calls;
    };
    const SCase cases[] = {{"SetParameter", &SSearchScript::finderParameterStatus, 1},
                           {"Find", &SSearchScript::findStatus, 2},
                           {"GetResult", &SSearchScript::finderResultStatus, 3}};
    for (const SCase& c : cases)
    {
        for (const bool icr : {true, false})
        {
            SetUp();
            m_pPeaks.reset();
            Script().*c.status = 1234;
            EXPECT_FALSE(icr ? Icr() : Tof()) << c.name << icr;
            // Counts finder calls only, since the TOF worker also records filter calls; this way
            // one number per row holds for both workers.
            EXPECT_EQ(Script().Of("finder.SetParameter").size() + Script().Of("finder.Find").size() +
                          Script().Of("finder.GetResult").size(),
                      c.calls)
                << c.name << icr;
        }
    }
}

TEST_F(PeakSearch, AResultAlreadyInTheHolderIsFilled)
{
    auto own = std::make_shared<CSumPeakFinderResult>();
    m_pPeaks = own;
    Script().peakMasses = {1000.0};
    Script().peakIntensities = {10.0};
    ASSERT_TRUE(Tof());
    // The worker must fill the object it finds and not replace it, so a caller's second pointer to
    // it, and its concrete type, stay valid.
    EXPECT_EQ(m_pPeaks.get(), own.get());
    EXPECT_EQ(own->GetNumPeaks(), 1u);
}
