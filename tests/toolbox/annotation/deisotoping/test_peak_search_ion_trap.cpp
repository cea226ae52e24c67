// The peak searches of ion-trap and temperature-compensated TOF spectra
// over the recording top-hat filter and folder-format finder: the adaptive
// noise level and the alternation amplitudes.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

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

class IonTrapSearch : public ::testing::Test
{
protected:
    // Clears the result holder but leaves the last spectrum in place. Script settings made before
    // this call do not carry over, so the loops below call it first and then set up their case.
    void SetUp() override
    {
        InstallSearchDoubles();
        m_Parameter = ParameterWith(CCalibrator(KORU::TEST::WUN::IonTrapConstants()));
        m_pPeaks.reset();
    }

    // A spectrum of these intensities at the masses 100, 101, ...
    void Spectrum(std::vector<double> intensities)
    {
        // The masses are rebuilt from the new length, which keeps both arrays equally long; index
        // 3 lies at mass 103.
        m_Intensities = std::move(intensities);
        m_Masses.clear();
        for (size_t i = 0; i < m_Intensities.size(); ++i)
        {
            m_Masses.push_back(100.0 + static_cast<double>(i));
        }
    }
    bool Adaptive()
    {
        return DeisotopingEngine::FindPeaksAdaptiveNoise(m_Masses.data(), m_Intensities.data(), Count(), m_pPeaks,
                                                         m_Parameter);
    }
    bool Alternating()
    {
        return DeisotopingEngine::FindPeaksAlternating(m_Masses.data(), m_Intensities.data(), Count(), m_pPeaks,
                                                       m_Parameter);
    }
    uint32_t Count() const { return static_cast<uint32_t>(m_Intensities.size()); }
    // Reads the first recorded call, so a test that searches repeatedly needs SetUp in between to
    // see the later parameter. at(0) throws if the search ended before it reached the finder.
    const CTorvePeakFinderParameter& FinderParameter() const
    {
        return ParameterOf<CTorvePeakFinderParameter>(Script().Of("finder.SetParameter").at(0));
    }
    const CTopHatBaseLineParameter& FilterParameter() const
    {
        return ParameterOf<CTopHatBaseLineParameter>(Script().Of("filter.SetParameter").at(0));
    }

    CWisp2Parameter m_Parameter;
    std::vector<double> m_Masses;
    std::vector<double> m_Intensities;
    std::shared_ptr<CBasePeakFinderResult> m_pPeaks;
};

// The noise level the finder got: the constant, or the function's value
// (NaN without either).
struct SLevel
{
    bool constant = false;
    double value = 0.0;
};

// The constant is asked for first and wins if both are set. The function is sampled at mass 100
// only, which is enough for the constant functions the tests script.
SLevel LevelOf(const CTorvePeakFinderParameter& p)
{
    SLevel level;
    double v = 0.0;
    CFunction f;
    if (p.CBaseFinderParameter::GetOption5(v))
    {
        level.constant = true;
        level.value = v;
    }
    else if (p.GetOption5Function(f))
    {
        std::vector<double> out;
        f.GetValues({100.0}, out);
        level.value = out.at(0);
    }
    else
    {
        // NaN compares unequal to everything, itself included, so a missing level can't pass an
        // EXPECT_EQ by accident; it has to be tested with isnan.
        level.value = std::numeric_limits<double>::quiet_NaN();
    }
    return level;
}

// The top-hat baseline of the adaptive and the alternating search: preset
// 4 without median offset, pre-filter or ion noise, option 4 set, and the
// histogram's points as given.
void ExpectSearchTopHat(const CTopHatBaseLineParameter& t, uint64_t histogramPoints)
{
    EXPECT_EQ(t.GetPreset(), 4);
    // Starts true so that the first getter must write false. After the pre-filter check it is
    // false, so the option 4 getter at the end must in turn write true.
    bool flag = true;
    EXPECT_TRUE(t.GetMedianOffset(flag) && !flag);
    EXPECT_TRUE(t.GetPreFilter(flag) && !flag);
    uint64_t points = 0;
    EXPECT_TRUE(t.CHistogramNoiseParameter::GetOption2(points) && points == histogramPoints);
    EXPECT_FALSE(t.GetUseIonNoise());
    EXPECT_TRUE(t.CBaseLineParameter::GetOption4(flag) && flag);
}

} // namespace

TEST_F(IonTrapSearch, AdaptiveSettingsReachTheDoubles)
{
    // The largest value, 30.5, sets the small level of 0.00305 expected below; the lowest value,
    // 0.5, lies above it, so nothing is zeroed here.
    Spectrum({1.5, 2.5, 30.5, 4.5, 2.5, 1.5, 0.5, 3.5});
    tagIntensityCorrection correction;
    correction.scanCount = 3;
    correction.coefficients = {1.0, 2.0};
    m_Parameter.SetOption10(correction);
    Script().peakMasses = {105.0, 101.0, 103.0};
    Script().peakIntensities = {1.0, 2.0, 3.0};
    ASSERT_TRUE(Adaptive());
    EXPECT_EQ(Script().Sequence(),
              (std::vector<std::string>{"filter.SetParameter", "filter.Filter", "filter.GetResult",
                                        "finder.SetParameter", "finder.Find", "finder.GetResult"}));

    const CTopHatBaseLineParameter& t = FilterParameter();
    ExpectSearchTopHat(t, 25u);
    bool flag = false;
    // Clip from the preset of mode 4.
    EXPECT_TRUE(t.GetClipNegative(flag) && flag);
    double v = 0.0;
    EXPECT_TRUE(t.CHistogramNoiseParameter::GetOption3(v));
    // A ten-thousandth of the largest intensity. The same number goes to the filter as option 3
    // and to the finder as option 7, so both work with one floor.
    EXPECT_DOUBLE_EQ(v, 30.5 * 0.0001);

    const CTorvePeakFinderParameter& p = FinderParameter();
    EXPECT_TRUE(p.GetOption7(v));
    EXPECT_DOUBLE_EQ(v, 30.5 * 0.0001);
    tagIntensityCorrection copied;
    // Both fields are compared, since a correction that arrived with the scan count but no
    // coefficients would otherwise go unnoticed.
    ASSERT_TRUE(p.GetOption10(copied));
    EXPECT_EQ(copied.scanCount, 3u);
    EXPECT_EQ(copied.coefficients, (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(p.GetThreshSN(v) && v == 1.5);
    EXPECT_TRUE(p.GetRelativeThresholdBasePeak(v) && v == 0.0);
    // The adaptive search uses 40 here, whereas the alternating search is expected to use 80.
    EXPECT_TRUE(p.GetCentroidLevelPercent(v) && v == 40.0);
    EXPECT_TRUE(p.GetFlag5(flag) && flag);
    EXPECT_TRUE(p.GetOptionalFactor(v) && v == 0.25);
    uint32_t u = 0;
    EXPECT_TRUE(p.CBaseFinderParameter::GetOption9(u) && u == 6u);
    EXPECT_TRUE(p.GetMaxNumberOfPeaks(u) && u == 20000u);
    TransformatorPtr transformator;
    ASSERT_TRUE(p.GetCalibrationTransformator(transformator));
    EXPECT_EQ(transformator->GetCalibrationMode(), 2);

    // Sorted by mass, whatever the finder's order.
    std::vector<double> masses;
    m_pPeaks->GetMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{101.0, 103.0, 105.0}));
}

// Two steps change the caller's array: low values are set to zero before the filter sees them,
// then the filter's output replaces the whole array. The finder searches that final state.
TEST_F(IonTrapSearch, AdaptiveZeroesLowValuesAndWritesTheFilteredOnesBack)
{
    struct SCase
    {
        const char* name;
        std::vector<double> in;
        std::vector<double> filtered;
    };
    const SCase cases[] = {
        // A negative minimum: everything below its magnitude, 2.
        {"negative minimum", {-2.0, 1.0, 3.0, 1.5, 10.0, 2.5, -1.0}, {0.0, 0.0, 3.0, 0.0, 10.0, 2.5, 0.0}},
        // Otherwise below a ten-thousandth of the largest value.
        {"low threshold", {0.0005, 5.0, 0.002, 10.0}, {0.0, 5.0, 0.002, 10.0}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Spectrum(c.in);
        Script().subtract = 0.25;
        ASSERT_TRUE(Adaptive()) << c.name;
        // The filter's recorded input shows the zeroing on its own, before the scripted
        // subtraction is added to it.
        EXPECT_EQ(Script().Of("filter.Filter").at(0)->y, c.filtered) << c.name;
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            // A zeroed value ends at -0.25: it is not clipped again after the filter.
            EXPECT_EQ(m_Intensities[i], c.filtered[i] - 0.25) << c.name << i;
        }
        EXPECT_EQ(Script().Of("finder.Find").at(0)->y, m_Intensities) << c.name;
    }
}

// Sparse means that more than half of the values are near zero. Sparse data may get a constant
// level, either for whole-number data or from the middle one of the local maxima; otherwise the
// filter's noise function is passed on.
TEST_F(IonTrapSearch, AdaptiveNoiseLevelFollowsTheCharacterOfTheSpectrum)
{
    struct SCase
    {
        const char* name;
        std::vector<double> y;
        // What the filter's scripted noise function returns everywhere.
        double noise;
        // Tells whether the level must arrive as the finder's constant or as its noise function;
        // the two are separate settings, so an equal number in the wrong one fails.
        bool constant;
        double value;
    };
    const SCase cases[] = {
        {"dense: the noise function", {3.0, 5.5, 4.0, 6.5, 2.0, 7.0}, 2.0, false, 2.0},
        {"sparse counting data", {0.0, 0.0, 0.0, 5.0, 0.0, 7.0, 0.0}, 2.0, true, 33.333333333333336},
        {"sparse, maxima large against the noise", {0.0, 0.0, 5.5, 0.0, 7.5, 0.0, 6.5, 0.0, 0.0}, 1.0, true, 6.5},
        {"sparse, even count: the upper middle maximum",
         {0.0, 1.5, 0.0, 2.5, 0.0, 3.5, 0.0, 4.5, 0.0, 0.0, 0.0, 0.0},
         1.0,
         true,
         3.5},
        {"sparse, maxima small against the noise", {0.0, 0.0, 1.5, 0.0, 1.25, 0.0, 0.0}, 100.0, false, 100.0},
        // Exactly half near zero is not sparse: integral data keep the
        // noise function.
        {"2c equal to the count", {0.0, 0.0, 5.0, 6.0}, 2.0, false, 2.0},
        // No local maximum in sparse, non-integral data: the noise
        // function, as for other data.
        {"sparse without a local maximum", {0.0, 0.0, 0.0, 0.5}, 2.0, false, 2.0},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Spectrum(c.y);
        // Has to follow SetUp, which installs the doubles anew.
        Script().noise = ConstantFunction(c.noise);
        ASSERT_TRUE(Adaptive()) << c.name;
        const SLevel level = LevelOf(FinderParameter());
        EXPECT_EQ(level.constant, c.constant) << c.name;
        EXPECT_EQ(level.value, c.value) << c.name;
    }
}

// The finder gets the smaller of the parameter's value and 1.5: 3.0 becomes 1.5 and 1.0 stays. An
// unset value gives 1.5, and both searches obey the same rule.
TEST_F(IonTrapSearch, SignalToNoiseThresholdIsCappedAtOneAndAHalf)
{
    struct SCase
    {
        bool set;
        double value;
        double used;
    };
    for (const SCase& c : {SCase{true, 3.0, 1.5}, SCase{true, 1.0, 1.0}, SCase{false, 0.0, 1.5}})
    {
        for (const bool alternating : {false, true})
        {
            SetUp();
            Spectrum({1.0, 2.0, 3.0, 2.0});
            // The value of the unset case never enters the parameter; its 0.0 shows up only in the
            // failure message.
            if (c.set)
            {
                m_Parameter.SetThreshSN(c.value);
            }
            ASSERT_TRUE(alternating ? Alternating() : Adaptive());
            double v = 0.0;
            EXPECT_TRUE(FinderParameter().GetThreshSN(v));
            EXPECT_EQ(v, c.used) << c.value << alternating;
        }
    }
}

// A window of four neighbouring maxima moves on by one maximum at a time. If the heights go
// alternately up and down, it gives one entry: largest minus smallest height, placed midway
// between the second and third maximum.
TEST(AlternationAmplitudes, FourZigZaggingMaximaGiveTheirSpreadAtTheMiddle)
{
    struct SCase
    {
        const char* name;
        std::vector<double> heights;
        std::vector<double> positions;
        std::vector<double> amplitudes;
    };
    // For 5 1 4 2 6 the first window 5 1 4 2 gives 5 - 1 = 4 at 25, and the second, 1 4 2 6, gives
    // 6 - 1 = 5 at 35. Rising heights do not alternate, and three maxima do not fill a window.
    const SCase cases[] = {
        {"1 3 1 3", {1.0, 3.0, 1.0, 3.0}, {25.0}, {2.0}},
        {"rising", {1.0, 2.0, 3.0, 4.0}, {}, {}},
        {"5 1 4 2 6", {5.0, 1.0, 4.0, 2.0, 6.0}, {25.0, 35.0}, {4.0, 5.0}},
        {"three maxima", {1.0, 3.0, 1.0}, {}, {}},
    };
    for (const SCase& c : cases)
    {
        // Maxima at 10, 20, 30, ...: points every 5 with zeros between.
        std::vector<double> x = {5.0};
        // The leading zero makes the first height an inner point; as the very first value it could
        // not count as a maximum.
        std::vector<double> y = {0.0};
        for (size_t k = 0; k < c.heights.size(); ++k)
        {
            x.push_back(10.0 * static_cast<double>(k + 1));
            y.push_back(c.heights[k]);
            x.push_back(10.0 * static_cast<double>(k + 1) + 5.0);
            y.push_back(0.0);
        }
        // Filled beforehand to show that old content is dropped, also in the cases that yield no
        // entry.
        std::vector<double> positions = {99.0};
        std::vector<double> amplitudes = {99.0};
        DeisotopingEngine::AlternationAmplitudes(x, y, positions, amplitudes);
        EXPECT_EQ(positions, c.positions) << c.name;
        EXPECT_EQ(amplitudes, c.amplitudes) << c.name;
    }
    // Plateaus are no maxima; the ends never are.
    std::vector<double> positions;
    std::vector<double> amplitudes;
    // Only the 4 at position 6 is higher than both neighbours: the pair of 3s is level and the two
    // 9s are ends. One maximum is too few for an entry.
    DeisotopingEngine::AlternationAmplitudes({1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 1, 3, 3, 1, 4, 1, 3, 9}, positions,
                                             amplitudes);
    EXPECT_TRUE(positions.empty());
}

TEST_F(IonTrapSearch, AlternatingFiltersTheAmplitudesAndSearchesTheUnchangedIntensities)
{
    // Maxima 1, 3, 1, 3 at 101, 103, 105, 107: one entry, 2 at 104.
    Spectrum({0.0, 1.0, 0.0, 3.0, 0.0, 1.0, 0.0, 3.0, 0.0});
    const std::vector<double> before = m_Intensities;
    // Would show up in m_Intensities if this search copied filter output back as the adaptive one
    // does.
    Script().subtract = 0.5;
    Script().noise = ConstantFunction(4.0);
    // Set on purpose, so that its absence from the finder's parameter below means it was held back
    // and not merely never given.
    m_Parameter.SetOption10(tagIntensityCorrection());
    Script().peakMasses = {107.0, 103.0};
    Script().peakIntensities = {3.0, 3.0};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Alternating());
    const std::string out = testing::internal::GetCapturedStdout();
    // One entry is too short for the filter: the noise function is missing
    // and reported, and the search goes on; the baseline, which the worker
    // tells the filter to skip, is not reported.
    EXPECT_EQ(out, "Can't get noiseFunction\n");

    const SCall* filter = Script().Of("filter.Filter").at(0);
    EXPECT_TRUE(filter->hadX);
    // The filter works on the amplitude series: the spread 3 - 1 = 2 at 104, midway between the
    // maxima at 103 and 105, and not on the nine points of the spectrum.
    EXPECT_EQ(filter->x, std::vector<double>{104.0});
    EXPECT_EQ(filter->y, std::vector<double>{2.0});
    const CTopHatBaseLineParameter& t = FilterParameter();
    ExpectSearchTopHat(t, 50u);
    double v = 0.0;
    EXPECT_TRUE(t.CHistogramNoiseParameter::GetOption3(v));
    // Derived from the largest original intensity, 3 * 0.0001; the largest amplitude, 2, would
    // give 0.0002.
    EXPECT_DOUBLE_EQ(v, 0.0003);

    // No noise level, noise floor or intensity correction reaches the
    // finder.
    const CTorvePeakFinderParameter& p = FinderParameter();
    // NaN means that neither a constant nor a function was set, although the script offers a noise
    // of 4.
    EXPECT_TRUE(std::isnan(LevelOf(p).value));
    EXPECT_FALSE(p.GetOption7(v));
    tagIntensityCorrection correction;
    EXPECT_FALSE(p.GetOption10(correction));
    EXPECT_TRUE(p.GetCentroidLevelPercent(v) && v == 80.0);
    EXPECT_TRUE(p.GetOptionalFactor(v) && v == 0.25);
    uint32_t u = 0;
    EXPECT_TRUE(p.CBaseFinderParameter::GetOption9(u) && u == 6u);
    EXPECT_TRUE(p.GetMaxNumberOfPeaks(u) && u == 20000u);
    bool flag = false;
    EXPECT_TRUE(p.GetFlag5(flag) && flag);

    // The finder gets the spectrum as it came in, so the filter run has no effect on the values
    // that are searched.
    EXPECT_EQ(Script().Of("finder.Find").at(0)->y, before);
    EXPECT_EQ(m_Intensities, before);
    std::vector<double> masses;
    m_pPeaks->GetMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{103.0, 107.0}));
}

TEST_F(IonTrapSearch, NoCalibrationOrAFailingFinderGivesFalse)
{
    Spectrum({1.0, 2.0, 3.0, 2.0});
    m_Parameter = CWisp2Parameter();
    EXPECT_FALSE(Adaptive());
    EXPECT_FALSE(Alternating());
    // Checked before SetUp renews the record: without a calibration both searches stop before they
    // call the filter or the finder.
    EXPECT_TRUE(Script().calls.empty());
    ASSERT_TRUE(m_pPeaks);

    // Brings the calibration back; without it the two searches below would return false for the
    // earlier reason and never reach the failing Find.
    SetUp();
    Spectrum({1.0, 2.0, 3.0, 2.0});
    Script().findStatus = 7;
    EXPECT_FALSE(Adaptive());
    // Runs without another SetUp, so the failing Find status is still in force for this search.
    EXPECT_FALSE(Alternating());
}
