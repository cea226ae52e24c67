// The WISP finder's parameter set-up: the spectrum class by the calibration
// mode and the defaults that follow from it, the other defaults, the
// statuses 404, 407 and 408, and the settled values reaching the stages.
#include "tests/toolbox/peaks/finders/wisp/WispFinderTestSupport.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace WispFinderTest;

namespace
{

// Returns the fallback whenever the getter returns false, even if the getter wrote to v. An unset
// value can therefore be compared with a table column like any other.
template <class T, class Getter> T Value(Getter get, T fallback)
{
    T v = fallback;
    return get(v) ? v : fallback;
}

// Stands for "unset" in the double columns. It works because none of the real defaults expected
// there is negative.
constexpr double kUnset = -1.0;

} // namespace

TEST_F(WispFinderFixture, SpectrumClassAndItsDefaultsFollowTheCalibrationMode)
{
    // The first three fields are what the caller gives; the others are what the finder must have
    // settled. A zero in givenClass or givenCharges means that the setter is not called at all.
    struct SCase
    {
        int32_t mode;
        int32_t givenClass;   // 0: unset
        int32_t givenCharges; // 0: unset
        uint32_t spectrumClass;
        int32_t chargeLimit;
        // Follows the class as well as the charge limit: it is 1 for classes 1, 2 and 3 although
        // their limit is 2, and the magnitude of the limit for the other rows.
        uint32_t maxAcceptedCharge;
        double option9;
        double option11;
        double window; // Option13, kUnset when unset
        double analogNoise;
    };
    // Mode 1 depends on the charges too: a limit of 2 keeps class 1, a limit of 3 moves the class
    // to 8. Classes 5, 6 and 7 are the ones with 0.05 for Option11 and 100.0 as analog noise;
    // classes 4 and 10 are the ones with a window, 1.3 and 1.4.
    const SCase cases[] = {
        {3, 0, 0, 9, 20, 20, 0.5, 0.01, kUnset, kUnset},
        {11, 0, 0, 9, 20, 20, 0.5, 0.01, kUnset, kUnset},
        {1, 0, 0, 1, 2, 1, 0.5, 0.01, kUnset, kUnset},
        {1, 0, 3, 8, 3, 3, 0.5, 0.01, kUnset, kUnset},
        {1, 0, 2, 1, 2, 1, 0.5, 0.01, kUnset, kUnset},
        {12, 0, 5, 8, 5, 5, 0.5, 0.01, kUnset, kUnset},
        {2, 0, 0, 5, 4, 4, 0.5, 0.05, kUnset, 100.0},
        {4, 0, 0, 4, 1, 1, 0.1, 0.01, 1.3, kUnset},
        {6, 0, 0, 4, 1, 1, 0.1, 0.01, 1.3, kUnset},
        {7, 0, 0, 10, 1, 1, 0.1, 0.01, 1.4, kUnset},
        {10, 0, 0, 10, 1, 1, 0.1, 0.01, 1.4, kUnset},
        {8, 0, 0, 8, 4, 4, 0.5, 0.01, kUnset, kUnset},
        {9, 0, 0, 8, 4, 4, 0.5, 0.01, kUnset, kUnset},
        {13, 0, 0, 8, 4, 4, 0.5, 0.01, kUnset, kUnset},
        // A mode without class leaves the class unset: the defaults of
        // "any other class".
        {14, 0, 0, 0, 2, 2, 0.5, 0.01, kUnset, kUnset},
        // A class the caller gives wins over the mode, also mode 5.
        {1, 6, 0, 6, 2, 2, 0.5, 0.05, kUnset, 100.0},
        {5, 7, 0, 7, 4, 4, 0.5, 0.05, kUnset, 100.0},
        {1, 3, 0, 3, 2, 1, 0.1, 0.01, kUnset, kUnset},
        {1, 2, 0, 2, 2, 1, 0.5, 0.01, kUnset, kUnset},
        // The highest accepted charge counts the charge limit by magnitude.
        {3, 0, -7, 9, -7, 7, 0.5, 0.01, kUnset, kUnset},
    };
    for (const SCase& c : cases)
    {
        CWispParameter given = Parameter(c.mode);
        // Calling the setter with 0 would not be the same as leaving the value unset, and it is
        // the unset state that makes the finder derive the class from the mode.
        if (c.givenClass != 0)
        {
            given.SetOption1(static_cast<uint32_t>(c.givenClass));
        }
        if (c.givenCharges != 0)
        {
            given.SetChargeLimit(c.givenCharges);
        }
        CFinder finder(2);
        const std::string what = "mode " + std::to_string(c.mode) + " class " + std::to_string(c.givenClass) +
                                 " charges " + std::to_string(c.givenCharges);
        // The values read below exist only once the parameters have been accepted, so a row with
        // another status stops the test here.
        ASSERT_EQ(Prepare(finder, given), 1u) << what;
        // This is the finder's own completed copy. The caller's object given is not looked at
        // again.
        const CWispParameter& p = Imp(finder).m_Parameter;
        // The fallback 0 is what lets the row of mode 14 express "no class" as an ordinary
        // expected number.
        EXPECT_EQ(Value<uint32_t>([&](uint32_t& v) { return p.GetOption1(v); }, 0u), c.spectrumClass) << what;
        EXPECT_EQ(Value<int32_t>([&](int32_t& v) { return p.GetChargeLimit(v); }, 0), c.chargeLimit) << what;
        EXPECT_EQ(Value<uint32_t>([&](uint32_t& v) { return p.GetOption10(v); }, 0u), c.maxAcceptedCharge)
            << what;
        // Exact comparison of doubles is fine here, because the expected defaults are plain
        // constants and not results of arithmetic.
        EXPECT_EQ(Value<double>([&](double& v) { return p.GetOption9(v); }, kUnset), c.option9) << what;
        EXPECT_EQ(Value<double>([&](double& v) { return p.GetOption11(v); }, kUnset), c.option11) << what;
        EXPECT_EQ(Value<double>([&](double& v) { return p.GetOption13(v); }, kUnset), c.window) << what;
        // The base class has to be named, since base and derived class use the same OptionN names
        // for different values. The check of the sort key in the next test shows this for Option9.
        EXPECT_EQ(Value<double>([&](double& v) { return p.CBaseFinderParameter::GetOption6(v); }, kUnset),
                  c.analogNoise)
            << what;
        EXPECT_EQ(Imp(finder).GetState(), 1u) << what;
    }
}

TEST_F(WispFinderFixture, EveryOtherUnsetValueGetsItsDefaultAndGivenValuesTheirLimits)
{
    using Check = std::function<void(const CWispParameter&)>;
    // A row changes a fresh parameter object with give, the finder settles it, and check then
    // looks at the finder's copy.
    struct SCase
    {
        const char* what;
        std::function<void(CWispParameter&)> give;
        Check check;
    };
    // Builds a check from a getter and the expected value. Both are captured by value, because the
    // check runs long after this call has returned.
    const auto realIs = [](bool (CWispParameter::*get)(double&) const, double expected) -> Check
    {
        return [get, expected](const CWispParameter& p)
        {
            double v = kUnset;
            EXPECT_TRUE((p.*get)(v));
            EXPECT_EQ(v, expected);
        };
    };
    // Same as realIs for getters declared in the base class. The pointer to a base member can be
    // applied to p because CWispParameter derives from that class.
    const auto baseRealIs = [](bool (CBaseFinderParameter::*get)(double&) const, double expected) -> Check
    {
        return [get, expected](const CWispParameter& p)
        {
            double v = kUnset;
            EXPECT_TRUE((p.*get)(v));
            EXPECT_EQ(v, expected);
        };
    };
    const auto boolIs = [](bool (CWispParameter::*get)(bool&) const, bool expected) -> Check
    {
        return [get, expected](const CWispParameter& p)
        {
            // Starts at the opposite of the expected value, so a getter that returns true without
            // writing anything fails the comparison.
            bool v = !expected;
            EXPECT_TRUE((p.*get)(v));
            EXPECT_EQ(v, expected);
        };
    };
    // For rows that look at a default: the parameter keeps the calibration and nothing else is
    // given.
    const auto nothing = [](CWispParameter&) {};
    // Out-of-range input is moved to the nearest limit and not refused: a low bound of 5 becomes
    // 10, a threshold of 1.0 becomes 1.5, a relative threshold of 150 becomes 99. Values inside
    // the limits stay, such as 120 or 4.0. The start index is the exception, as a given 7 is
    // replaced by 0.
    const SCase cases[] = {
        {"segment factor", nothing, realIs(&CWispParameter::GetSegmentFactor, 0.5)},
        {"given segment factor", [](CWispParameter& p) { p.SetSegmentFactor(0.2); },
         realIs(&CWispParameter::GetSegmentFactor, 0.2)},
        {"from index replaced by 0", [](CWispParameter& p) { p.SetFromIndex(7); },
         [](const CWispParameter& p)
         {
             // Starts at -1 so that the 0 expected below must have come from the getter.
             int32_t v = -1;
             EXPECT_TRUE(p.GetFromIndex(v));
             EXPECT_EQ(v, 0);
         }},
        {"low bound from index 0", nothing, baseRealIs(&CBaseFinderParameter::GetMassRangeLow, 100.0)},
        {"low bound 5 raised to 10", [](CWispParameter& p) { p.SetMassRangeLow(5.0); },
         baseRealIs(&CBaseFinderParameter::GetMassRangeLow, 10.0)},
        {"low bound given", [](CWispParameter& p) { p.SetMassRangeLow(120.0); },
         baseRealIs(&CBaseFinderParameter::GetMassRangeLow, 120.0)},
        {"charge carrier", nothing, realIs(&CWispParameter::GetOption2, 1.0078250321)},
        {"peak limit and its sort key", nothing,
         [](const CWispParameter& p)
         {
             uint32_t limit = 0;
             uint32_t key = 0;
             EXPECT_TRUE(p.GetMaxNumberOfPeaks(limit));
             // The base class's Option9 is an integer sort key, unlike the double that GetOption9
             // of CWispParameter fills in the test above.
             EXPECT_TRUE(p.CBaseFinderParameter::GetOption9(key));
             EXPECT_EQ(limit, 1000u);
             EXPECT_EQ(key, 8u);
         }},
        {"threshold 3", nothing, baseRealIs(&CBaseFinderParameter::GetThreshSN, 3.0)},
        {"threshold 1.0 raised to 1.5", [](CWispParameter& p) { p.SetThreshSN(1.0); },
         baseRealIs(&CBaseFinderParameter::GetThreshSN, 1.5)},
        {"threshold 4 kept", [](CWispParameter& p) { p.SetThreshSN(4.0); },
         baseRealIs(&CBaseFinderParameter::GetThreshSN, 4.0)},
        {"minimum intensity", nothing, baseRealIs(&CBaseFinderParameter::GetMinimumIntensity, 0.0)},
        {"maximum intensity", nothing,
         baseRealIs(&CBaseFinderParameter::GetMaximumIntensity, std::ldexp(1.0, 1023))},
        {"relative threshold", nothing, baseRealIs(&CBaseFinderParameter::GetRelativeThresholdBasePeak, 0.0)},
        {"relative threshold 150 lowered to 99",
         [](CWispParameter& p) { p.SetRelativeThresholdBasePeak(150.0); },
         baseRealIs(&CBaseFinderParameter::GetRelativeThresholdBasePeak, 99.0)},
        {"width threshold", nothing, realIs(&CWispParameter::GetOption12, 0.75)},
        {"removal of rejected records", nothing, boolIs(&CWispParameter::GetOption3, true)},
        {"removal given false", [](CWispParameter& p) { p.SetOption3(false); },
         boolIs(&CWispParameter::GetOption3, false)},
        {"detection mode switch", nothing, boolIs(&CWispParameter::GetOption14, true)},
        {"no analog noise outside the ion-trap classes", nothing,
         [](const CWispParameter& p)
         {
             // Mode 1 settles class 1, which is not an ion-trap class, so the getter has to report
             // the value as unset.
             double v = 0.0;
             EXPECT_FALSE(p.CBaseFinderParameter::GetOption6(v));
         }},
    };
    for (const SCase& c : cases)
    {
        // The expectations sit in shared lambdas, so a failure would otherwise point at the lambda
        // without telling which row it belongs to.
        SCOPED_TRACE(c.what);
        CWispParameter given = Parameter(1);
        // Has to come before Prepare, because that is where defaults and limits are applied to the
        // finder's copy.
        c.give(given);
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, given), 1u);
        c.check(Imp(finder).m_Parameter);
    }

    // Ion-trap classes: a given noise value (either of the two) leaves the
    // analog noise to the caller.
    CWispParameter ionTrap = Parameter(2);
    // Mode 2 settles class 5, which would get 100.0 as analog noise if this value were not given.
    ionTrap.CBaseFinderParameter::SetOption7(3.0);
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, ionTrap), 1u);
    double analog = 0.0;
    EXPECT_FALSE(Imp(finder).m_Parameter.CBaseFinderParameter::GetOption6(analog));
}

TEST_F(WispFinderFixture, BuildingBlocksAreCompletedToTwoStrings)
{
    const std::string average = "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583";
    struct SCase
    {
        // Separates a list that was never given from one that was given empty. Both must end up
        // with the average composition.
        bool set;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Missing strings are filled up to two, and nothing is cut: one string gets an empty second
    // one, and three strings stay three.
    const SCase cases[] = {
        {false, {}, {average, ""}},
        {true, {}, {average, ""}},
        {true, {"C6H10O5"}, {"C6H10O5", ""}},
        {true, {"A", "B"}, {"A", "B"}},
        {true, {"A", "B", "C"}, {"A", "B", "C"}},
    };
    for (const SCase& c : cases)
    {
        CWispParameter given = Parameter(1);
        if (c.set)
        {
            given.SetBuildingBlockStrings(c.given);
        }
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, given), 1u);
        std::vector<std::string> blocks;
        EXPECT_TRUE(Imp(finder).m_Parameter.GetBuildingBlockStrings(blocks));
        EXPECT_EQ(blocks, c.expected) << c.given.size();
    }
}

TEST_F(WispFinderFixture, StageVectorsAreKeptUnlessAllThreeExternalVectorsAreGiven)
{
    // Only their addresses matter, since no search runs in this test. They are declared outside
    // the loop so that the pointers handed to each finder stay valid.
    std::vector<double> baseline, noise, detection;
    struct SCase
    {
        bool baseline, noise, detection, keep;
    };
    // The switch turns false only in the last row. Two external vectors out of three still leave
    // one stage vector that the caller would not receive, so keeping stays on.
    const SCase cases[] = {{false, false, false, true}, {true, false, false, true},
                           {true, true, false, true},   {false, true, true, true},
                           {true, false, true, true},   {true, true, true, false}};
    for (const SCase& c : cases)
    {
        CWispParameter given = Parameter(1);
        if (c.baseline)
        {
            given.SetExternalBaseline(&baseline);
        }
        if (c.noise)
        {
            given.SetExternalNoise(&noise);
        }
        if (c.detection)
        {
            given.SetExternalDetectionData(&detection);
        }
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, given), 1u);
        // The opposite of the expected value, so that the getter must really write it.
        bool keep = !c.keep;
        EXPECT_TRUE(Imp(finder).m_Parameter.GetKeepStageVectors(keep));
        EXPECT_EQ(keep, c.keep) << c.baseline << c.noise << c.detection;
    }

    // A given switch stays.
    CWispParameter given = Parameter(1);
    // No external vector is given here, so the default would be true. Reading false afterwards
    // proves that the caller's choice wins.
    given.SetKeepStageVectors(false);
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, given), 1u);
    bool keep = true;
    EXPECT_TRUE(Imp(finder).m_Parameter.GetKeepStageVectors(keep));
    EXPECT_FALSE(keep);
}

TEST_F(WispFinderFixture, OddPairListGives408WithEveryDefaultCompleted)
{
    CWispParameter given = Parameter(3);
    given.SetPairList({300.0, 301.0, 500.0});
    CFinder finder(2);
    // The odd list does not cut the set-up short: the checks below need class, threshold and
    // detection switch to be completed in spite of the 408.
    EXPECT_EQ(Prepare(finder, given), 408u);
    const CWispParameter& p = Imp(finder).m_Parameter;
    std::vector<double> pairs;
    EXPECT_TRUE(p.GetExcludedMassIntervals(pairs));
    // The list is kept as given, with the unpaired 500.0 neither dropped nor completed.
    EXPECT_EQ(pairs, (std::vector<double>{300.0, 301.0, 500.0}));
    uint32_t spectrumClass = 0;
    bool detectMode = false;
    double sn = 0.0;
    EXPECT_TRUE(p.GetOption1(spectrumClass));
    EXPECT_EQ(spectrumClass, 9u);
    EXPECT_TRUE(p.GetThreshSN(sn));
    EXPECT_TRUE(p.GetDetectModeSwitch(detectMode));
    // The status of the call and the state of the implementation are separate: 408 is reported,
    // yet the state stays 1.
    EXPECT_EQ(Imp(finder).GetState(), 1u);

    // The same finder is used again to show that the 408 does not stick once the list has an even
    // length.
    given.SetPairList({300.0, 301.0, 500.0, 501.0});
    EXPECT_EQ(Prepare(finder, given), 1u);
}

TEST_F(WispFinderFixture, OtherParameterClassesGive404AndChangeNothing)
{
    CFinder finder(2);
    CWispParameter first = Parameter(3);
    // Differs from the default of 3.0, so the checks below can tell a kept value from one that was
    // reset.
    first.SetThreshSN(4.0);
    ASSERT_EQ(Prepare(finder, first), 1u);
    const CWisp2Parameter wisp2;
    const CStandardFinderParameter standard;
    // The element type is spelled out because the two addresses have different pointer types, from
    // which the loop could not deduce a common one.
    for (const CParameter* other : std::initializer_list<const CParameter*>{&wisp2, &standard})
    {
        uint32_t status = 0;
        finder.SetParameter(*other, &status);
        EXPECT_EQ(status, 404u) << other->GetType();
        double sn = 0.0;
        EXPECT_TRUE(Imp(finder).m_Parameter.GetThreshSN(sn));
        EXPECT_EQ(sn, 4.0);
    }
}

TEST_F(WispFinderFixture, NoCalibrationGives407AndKeepsTheIncompleteCopy)
{
    // A transformator that was never set and one set to an empty pointer must be treated alike.
    for (const bool emptyPointer : {false, true})
    {
        CWispParameter given;
        if (emptyPointer)
        {
            given.SetCalibrationTransformator(TransformatorPtr());
        }
        // Below the lower limit of 1.5. Reading back exactly 1.0 shows that the copy was stored
        // but the limits were not applied to it.
        given.SetThreshSN(1.0);
        CFinder finder(2);
        EXPECT_EQ(Prepare(finder, given), 407u) << emptyPointer;
        double sn = 0.0;
        EXPECT_TRUE(Imp(finder).m_Parameter.GetThreshSN(sn));
        EXPECT_EQ(sn, 1.0);
        uint32_t spectrumClass = 0;
        EXPECT_FALSE(Imp(finder).m_Parameter.GetOption1(spectrumClass));
        // Without a calibration the state stays 1, in contrast to calibration mode 5 in the next
        // test, where the state becomes 407 as well.
        EXPECT_EQ(Imp(finder).GetState(), 1u);
    }
}

TEST_F(WispFinderFixture, CalibrationModeFiveGives407AndAStateThatCopiesNoWorkspace)
{
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
    SSpectrum s = Spectrum(500);
    uint32_t status = 0;
    // Stores a spectrum in the finder, and the search after it creates a workspace. The copy
    // further down thus has something that it could take over but must not.
    finder.SetData(&s.x, &s.y, &status);
    finder.Find(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_TRUE(Imp(finder).m_pWorkspace);

    EXPECT_EQ(Prepare(finder, Parameter(5)), 407u);
    // The state matters beyond this call, because the copy below depends on it and comes out
    // without workspace and spectrum.
    EXPECT_EQ(Imp(finder).GetState(), 407u);
    uint32_t spectrumClass = 0;
    // Mode 5 alone yields no class. The first test shows the same mode being accepted when the
    // caller gives class 7.
    EXPECT_FALSE(Imp(finder).m_Parameter.GetOption1(spectrumClass));

    const CFinder copy(finder);
    // CreateImplementation is called on a const handle, hence the const_cast. A dynamic_cast to a
    // reference throws on a wrong type, so no null check is needed.
    auto& copied = dynamic_cast<const CWispFinderImp&>(*const_cast<CFinder&>(copy).CreateImplementation());
    EXPECT_EQ(copied.GetState(), 407u);
    EXPECT_FALSE(copied.m_pWorkspace);
    EXPECT_EQ(copied.GetStoredX(), nullptr);
    EXPECT_EQ(copied.GetStoredY(), nullptr);
}

TEST_F(WispFinderFixture, CompletedValuesReachTheStagesUnderTheirSettledNames)
{
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, Calibrated(10)), 1u);
    SSpectrum s = Spectrum(1000);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);

    // The ab-initio set-up takes the segment factor's default: 0.5 gives
    // 25 segments.
    double factor = 0.0;
    EXPECT_TRUE(WispScript().abInitioSetUp.GetSegmentFactor(factor));
    EXPECT_EQ(factor, 0.5);
    EXPECT_EQ(WispScript().abInitioSegments, 25u);
    // The names the stages read give the finder's defaults.
    const CWispParameter& seen = WispScript().atDetect;
    double window = 0.0, width = 0.0;
    uint32_t maxCharge = 0;
    bool detectMode = false;
    // The value is the 1.4 that the first test reads through GetOption13 for class 10. The other
    // getters below correspond in the same way to Option12, Option10 and Option14.
    EXPECT_TRUE(seen.GetOption8(window));
    EXPECT_EQ(window, 1.4);
    EXPECT_TRUE(seen.GetFwhmThreshold(width));
    EXPECT_EQ(width, 0.75);
    EXPECT_TRUE(seen.GetMaxAcceptedCharge(maxCharge));
    EXPECT_EQ(maxCharge, 1u);
    EXPECT_TRUE(seen.GetDetectModeSwitch(detectMode));
    EXPECT_TRUE(detectMode);
}
