// The WISP finder's search near one mass over the pipeline double: its
// refusals, the window it searches, the choice of the pattern that explains
// the mass, and the parameters given back as they were.
#include "tests/toolbox/peaks/finders/wisp/WispFinderTestSupport.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace WispFinderTest;

namespace
{

// The values FindPeakAtMass changes and gives back.
struct SState
{
    // Optional, so that a value the caller never set differs from one set to any number; a search
    // that left its own bound behind would show up.
    std::optional<double> threshSN, low, high;
    std::optional<uint32_t> limit;

    // A getter that returns false leaves the member empty; d and u are shared between the calls
    // and read only after a getter returned true.
    static SState Of(const CWispParameter& p)
    {
        SState s;
        double d = 0.0;
        uint32_t u = 0;
        if (p.GetThreshSN(d))
        {
            s.threshSN = d;
        }
        if (p.GetMassRangeLow(d))
        {
            s.low = d;
        }
        if (p.GetMassRangeHigh(d))
        {
            s.high = d;
        }
        if (p.GetMaxNumberOfPeaks(u))
        {
            s.limit = u;
        }
        return s;
    }
    // Compares all four members exactly, without a tolerance: the values must be given back, not
    // recomputed.
    bool operator==(const SState&) const = default;
};

class NearMass : public WispFinderFixture
{
protected:
    // A finder over 100 .. 200 (10001 points) with stored data.
    void Store(CWispParameter given = Calibrated(3))
    {
        // A failed assertion here leaves only Store, not the test that called it.
        ASSERT_EQ(Prepare(m_Finder, given), 1u);
        uint32_t status = 0;
        m_Finder.SetData(&m_Spectrum.x, &m_Spectrum.y, &status);
        ASSERT_EQ(status, 1u);
        // Cleared last, so that the calls a test sees come from its own FindPeakAtMass and not
        // from the preparation.
        WispScript().calls.clear();
    }

    CFinder m_Finder{2};
    SSpectrum m_Spectrum = Spectrum(10001);
};

} // namespace

TEST_F(NearMass, RefusesWithoutDataCalibrationOrAFittingResult)
{
    // The order matters: the calibration refusal can be seen only before Prepare, and the one for
    // missing data only before Store.
    uint32_t status = 0;
    CWispResult result;
    // Before any SetParameter: no calibration.
    EXPECT_FALSE(m_Finder.FindPeakAtMass(150.0, result, &status));
    EXPECT_EQ(status, 407u);
    // Calibrated, nothing stored.
    ASSERT_EQ(Prepare(m_Finder, Calibrated(3)), 1u);
    EXPECT_FALSE(m_Finder.FindPeakAtMass(150.0, result, &status));
    EXPECT_EQ(status, 417u);

    // A result of another type: 405 and false before anything is searched.
    Store();
    // This record would fit the mass 150, so the untouched result below comes from the refusal and
    // not from a search that found nothing.
    WispScript().records = {Pattern({150.0}, {100.0}, 9.0)};
    CSumPeakFinderResult sum;
    EXPECT_FALSE(m_Finder.FindPeakAtMass(150.0, sum, &status));
    EXPECT_EQ(status, 405u);
    EXPECT_TRUE(WispScript().calls.empty());
    EXPECT_EQ(sum.GetPeakCount(), 0u);

    // SetData without one vector: 414.
    m_Finder.SetData(nullptr, &m_Spectrum.y, &status);
    EXPECT_EQ(status, 414u);
}

TEST_F(NearMass, WindowLiesAroundTheMassWithTheCallersBoundsWhereTheyAreWide)
{
    struct SCase
    {
        // Each bound is judged by its own distance from the mass: 140 and 165 are 10 and 15 away
        // from 150 and are kept, 145 and 155 are only 5 away and give 130 and 170. The window is
        // then cut to the data, as 110 - 20 = 90 becomes 100.
        std::optional<double> low, high;
        double mass;
        double windowLow, windowHigh;
    };
    const SCase cases[] = {
        {{}, {}, 150.0, 130.0, 170.0},
        {140.0, 165.0, 150.0, 140.0, 165.0},
        // Closer than 8 to the mass: out to 20.
        {145.0, 155.0, 150.0, 130.0, 170.0},
        // Further than 20: in to 20.
        {100.0, 300.0, 150.0, 130.0, 170.0},
        // The data's ends.
        {{}, {}, 110.0, 100.0, 130.0},
        {{}, {}, 195.0, 175.0, 200.0},
    };
    for (const SCase& c : cases)
    {
        CWispParameter given = Calibrated(3);
        if (c.low)
        {
            given.SetMassRangeLow(*c.low);
        }
        if (c.high)
        {
            given.SetMassRangeHigh(*c.high);
        }
        Store(given);
        // Read from the finder after Store, not from the given parameters, so it is the state
        // right before the search that must come back.
        const SState before = SState::Of(Imp(m_Finder).m_Parameter);
        CWispResult result;
        uint32_t status = 0;
        // No record is scripted in this test, so a completed search answers false with status 1;
        // false alone doesn't mean failure.
        EXPECT_FALSE(m_Finder.FindPeakAtMass(c.mass, result, &status));
        EXPECT_EQ(status, 1u);
        // The parameters as they were when the detection stage ran, the only moment at which the
        // temporary window is visible.
        const SState seen = SState::Of(WispScript().atDetect);
        // An unset bound becomes -1, which no expected window contains, and so fails the
        // comparison.
        EXPECT_DOUBLE_EQ(seen.low.value_or(-1.0), c.windowLow) << c.mass;
        EXPECT_DOUBLE_EQ(seen.high.value_or(-1.0), c.windowHigh) << c.mass;
        // The search runs with its own threshold of 2 and a limit of 50 peaks, whatever the caller
        // has set; both are undone afterwards.
        EXPECT_EQ(seen.threshSN, 2.0);
        EXPECT_EQ(seen.limit, 50u);
        // Given back as they were, also the bounds the caller left unset.
        EXPECT_EQ(SState::Of(Imp(m_Finder).m_Parameter), before) << c.mass;
    }
}

TEST_F(NearMass, WindowsTooShortOrBeyondTheDataAreNotSearched)
{
    // Stored once for both masses: neither may add a call, so the list must still be empty after
    // the second.
    Store();
    const SState before = SState::Of(Imp(m_Finder).m_Parameter);
    // 81: the window 100 .. 101; 230: it starts beyond the last mass, 200.
    for (const double mass : {81.0, 230.0})
    {
        CWispResult result;
        uint32_t status = 0;
        EXPECT_FALSE(m_Finder.FindPeakAtMass(mass, result, &status)) << mass;
        // A window that can't be searched counts as nothing found, not as an error.
        EXPECT_EQ(status, 1u);
        EXPECT_TRUE(WispScript().calls.empty()) << mass;
        EXPECT_EQ(SState::Of(Imp(m_Finder).m_Parameter), before) << mass;
    }
}

TEST_F(NearMass, PatternPeakNearTheMassDecidesWithTheFirstPeakCountedEightTimes)
{
    struct SCase
    {
        const char* what;
        std::vector<tagWispFinderResult> records;
        // Index into records of the pattern that must win.
        int chosen; // -1: none
    };
    // A candidate's first peak counts eight times when it is held against the bar, but the bar it
    // then sets is its plain intensity. In the first case the bar is 100 and not 800, so the later
    // peak of 700 wins; in the second, 8 x 20 = 160 passes 100, while the later peak of 90 in the
    // third does not.
    const SCase cases[] = {
        {"a later peak of a pattern beats a first peak below eight times it",
         {Pattern({150.1}, {100.0}, 5.0), Pattern({149.0, 150.2}, {30.0, 700.0}, 5.0)},
         1},
        {"100 then 20: the bar is the plain 100, 8 x 20 passes it",
         {Pattern({150.0}, {100.0}, 5.0), Pattern({150.1}, {20.0}, 5.0)},
         1},
        {"a later peak must pass the plain intensity",
         {Pattern({150.0}, {100.0}, 5.0), Pattern({149.0, 150.1}, {1.0, 90.0}, 5.0)},
         0},
        {"below the entry threshold (3, not the search's 2) a record is not taken",
         {Pattern({150.0}, {100.0}, 2.9), Pattern({150.2}, {10.0}, 3.0)},
         1},
        {"0.6 away or more is too far",
         {Pattern({150.61}, {100.0}, 5.0), Pattern({149.39}, {100.0}, 5.0)},
         -1},
        {"within 0.6 below", {Pattern({149.45}, {100.0}, 5.0)}, 0},
        {"a pattern counts only the peaks with both mass and intensity",
         {Pattern({149.0, 150.0}, {5.0}, 5.0)},
         -1},
        {"no records", {}, -1},
    };
    for (const SCase& c : cases)
    {
        // The finder is shared by the cases, so each one starts from fresh parameters and an empty
        // call list.
        Store();
        WispScript().records = c.records;
        CWispResult result;
        uint32_t status = 0;
        const bool found = m_Finder.FindPeakAtMass(150.0, result, &status);
        EXPECT_EQ(status, 1u) << c.what;
        EXPECT_EQ(found, c.chosen >= 0) << c.what;
        if (c.chosen >= 0)
        {
            ASSERT_EQ(result.GetWispPeaks().size(), 1u) << c.what;
            // The patterns within a case differ in their masses, so these identify the chosen
            // record.
            EXPECT_EQ(result.GetWispPeaks()[0].m_vPatternMasses,
                      c.records[static_cast<size_t>(c.chosen)].m_vPatternMasses)
                << c.what;
            // The finder's own result holds the chosen record alone.
            EXPECT_EQ(Imp(m_Finder).m_Result.GetWispPeaks().size(), 1u) << c.what;
        }
    }
}

TEST_F(NearMass, ChosenRecordGoesToAPeakListAsAPlainRecord)
{
    Store();
    // Only the first peak is within 0.6 of 150.2. The list must get one entry for the whole
    // pattern, not one for each of its peaks.
    tagWispFinderResult record = Pattern({150.0, 151.0}, {60.0, 40.0}, 5.0);
    record.SetAbsIntensity(60.0);
    WispScript().records = {record};
    CPeakFinderResult list;
    uint32_t status = 0;
    EXPECT_TRUE(m_Finder.FindPeakAtMass(150.2, list, &status));
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(list.GetPeaks().size(), 1u);
    EXPECT_EQ(list.GetPeaks()[0].m_dMass, 150.0);
    EXPECT_EQ(list.GetPeaks()[0].m_dAbsIntensity, 60.0);
}

TEST_F(NearMass, SearchesACopyOfTheStoredSpectrumAndPassesAFailedSearch)
{
    // Class 1 smooths what it searches: the stored intensities stay.
    CWispParameter given = Calibrated(1);
    for (size_t i = 0; i < m_Spectrum.y.size(); ++i)
    {
        // A wave of period 1, or 100 points, around 100: smoothing could leave a constant spectrum
        // unchanged, and a write into the stored data would go unnoticed.
        m_Spectrum.y[i] = 100.0 + 20.0 * std::sin(2.0 * std::numbers::pi * m_Spectrum.x[i]);
    }
    Store(given);
    CWispResult result;
    uint32_t status = 0;
    m_Finder.FindPeakAtMass(150.0, result, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(*Imp(m_Finder).GetStoredY(), m_Spectrum.y);
    // Compares addresses: the stages must have been given another vector than the stored one, even
    // if the values were equal.
    EXPECT_NE(WispScript().run.y, Imp(m_Finder).GetStoredY());

    // A stage status ends the search with it.
    const SState before = SState::Of(Imp(m_Finder).m_Parameter);
    WispScript().abInitioStatus = 2;
    // A record that would be chosen, so that false can only come from the failed stage.
    WispScript().records = {Pattern({150.0}, {100.0}, 9.0)};
    EXPECT_FALSE(m_Finder.FindPeakAtMass(150.0, result, &status));
    EXPECT_EQ(status, 2u);
    // The parameters are given back on the failure path too, or the next search would start with
    // the narrowed window.
    EXPECT_EQ(SState::Of(Imp(m_Finder).m_Parameter), before);
}
