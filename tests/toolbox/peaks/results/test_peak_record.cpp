// The peak record and its tolerant comparison.

#include "toolbox/core/PeakRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace KORU::TEST::PEAKS
{
namespace
{

using KORU::QOR::tagPeakFinderResult;

// Pins down how two tagPeakFinderResult records compare through IsEqual and what clearing and
// resetting leave behind. The tests build records with Full or from empty ones and pass a
// Tolerances set through Equal, where a negative entry turns its test off. Flags and a set index
// are compared whatever the tolerances; other values count once their test is on and the field is
// set.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kOff = -1.0;

// The members stand in the order of IsEqual's tolerances, and lists such as {0.1, 0.1, 0.1, 0,
// ...} rely on it: three absolute ones first, then six relative ones.
struct Tolerances
{
    double absMass = kOff, absPosition = kOff, absIntensity = kOff, relMass = kOff, relPosition = kOff,
           relIntensity = kOff, relWidth = kOff, relArea = kOff, relQuality = kOff;
};

bool Equal(const tagPeakFinderResult& a, const tagPeakFinderResult& b, const Tolerances& t)
{
    return a.IsEqual(b, t.absMass, t.absPosition, t.absIntensity, t.relMass, t.relPosition, t.relIntensity,
                     t.relWidth, t.relArea, t.relQuality);
}

tagPeakFinderResult Full()
{
    tagPeakFinderResult r;
    r.SetIndex(12);
    r.SetDoubleIndex(12.25);
    r.SetMass(500.0);
    r.SetAbsIntensity(1000.0);
    r.SetSignalToNoise(20.0);
    r.SetLeftIndex(11.0);
    r.SetRightIndex(13.5);
    r.SetFwhm(0.1);
    r.SetArea(40.0);
    r.SetGoodness(0.9);
    r.SetAuxIntensity(3.0);
    r.SetLeftY(10.0);
    r.SetRightY(12.0);
    return r;
}

TEST(PeakRecord, FlagsMustAgreeWhateverTheTolerances)
{
    // An absolute tolerance of 0 would fail on equal values, so this passes because unset fields
    // are not compared.
    EXPECT_TRUE(Equal(tagPeakFinderResult(), tagPeakFinderResult(), Tolerances{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    tagPeakFinderResult withMass;
    withMass.SetMass(100.0);
    EXPECT_FALSE(Equal(withMass, tagPeakFinderResult(), Tolerances{}));

    tagPeakFinderResult a = Full();
    tagPeakFinderResult b = Full();
    b.m_dMass = 900.0; // every test off: values do not matter
    EXPECT_TRUE(Equal(a, b, Tolerances{}));
    b.m_nIndex = 13; // a set index must be equal
    EXPECT_FALSE(Equal(a, b, Tolerances{}));
}

TEST(PeakRecord, AbsoluteTestIsStrictAndRelativeTestIsNot)
{
    const tagPeakFinderResult a = Full();
    // The difference is 0, and 0 < 0 is false while 0 <= 0 is true.
    EXPECT_FALSE(Equal(a, a, Tolerances{.absMass = 0.0}));
    EXPECT_TRUE(Equal(a, a, Tolerances{.relMass = 0.0}));

    // One field in each group moved by 1 (relative distance 1 / (2v + 1)).
    const struct
    {
        const char* name;
        double tagPeakFinderResult::*field;
        Tolerances passes;
        Tolerances fails;
    } cases[] = {
        {"mass abs", &tagPeakFinderResult::m_dMass, {.absMass = 1.01}, {.absMass = 1.0}},
        {"right index abs", &tagPeakFinderResult::m_dRightIndex, {.absPosition = 1.5}, {.absPosition = 0.5}},
        {"right y abs", &tagPeakFinderResult::m_dRightY, {.absIntensity = 2.0}, {.absIntensity = 0.5}},
        {"aux rel", &tagPeakFinderResult::m_dAuxIntensity, {.relIntensity = 1.0 / 7.0}, {.relIntensity = 0.1}},
        {"area rel", &tagPeakFinderResult::m_dArea, {.relArea = 0.02}, {.relArea = 0.01}},
        {"goodness rel", &tagPeakFinderResult::m_dGoodness, {.relQuality = 0.36}, {.relQuality = 0.3}},
        {"fwhm rel", &tagPeakFinderResult::m_dFwhm, {.relWidth = 0.84}, {.relWidth = 0.8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tagPeakFinderResult b = a;
        // The flags stay equal, so the tolerance alone decides. The area goes from 40 to 41, a
        // relative distance of 1 / 81 = 0.0123, between 0.01 and 0.02. For aux, 1 / 7 equals its
        // tolerance and still passes.
        b.*c.field += 1.0;
        EXPECT_TRUE(Equal(a, b, c.passes));
        EXPECT_FALSE(Equal(a, b, c.fails));
    }
}

TEST(PeakRecord, TwoNaNsPassAndANaNAgainstANumberFails)
{
    tagPeakFinderResult a;
    a.SetMass(kNaN);
    tagPeakFinderResult b = a;
    EXPECT_TRUE(Equal(a, b, Tolerances{.absMass = 1.0, .relMass = 1.0}));
    b.SetMass(100.0);
    // Even a huge tolerance does not let a NaN match 100.0.
    EXPECT_FALSE(Equal(a, b, Tolerances{.absMass = 1e9}));
    EXPECT_FALSE(Equal(a, b, Tolerances{.relMass = 1e9}));
}

TEST(PeakRecord, ClearsAndResetTouchOnlyWhatTheySay)
{
    tagPeakFinderResult r = Full();
    r.ClearFwhm();
    r.ClearArea();
    EXPECT_FALSE(r.m_bHasFwhm);
    EXPECT_FALSE(r.m_bHasArea);
    EXPECT_EQ(r.m_dArea, 0.0);
    // The expected record is written field by field, so the check does not lean on the clear
    // methods it tests.
    tagPeakFinderResult expected = Full();
    expected.m_dFwhm = 0.0;
    expected.m_bHasFwhm = false;
    expected.m_dArea = 0.0;
    expected.m_bHasArea = false;
    EXPECT_TRUE(Equal(r, expected, Tolerances{0.1, 0.1, 0.1, 0, 0, 0, 0, 0, 0}));

    r = r; // self-assignment changes nothing
    EXPECT_TRUE(Equal(r, expected, Tolerances{0.1, 0.1, 0.1, 0, 0, 0, 0, 0, 0}));
    r.Reset();
    EXPECT_TRUE(Equal(r, tagPeakFinderResult(), Tolerances{0.1, 0.1, 0.1, 0, 0, 0, 0, 0, 0}));
    // The comparison skips unset fields, so the value behind the cleared flag is checked on its
    // own.
    EXPECT_EQ(r.m_dMass, 0.0);
}

} // namespace
} // namespace KORU::TEST::PEAKS
