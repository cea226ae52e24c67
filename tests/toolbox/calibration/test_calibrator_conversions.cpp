/*
 * Checks the conversions between raw time, index and mass that a calibrated facade offers,
 * together with recalibration, ppm errors and fits. Expected values mostly come from the facade
 * itself: a mass goes to a raw value or index and back, or the vector form is compared with the
 * scalar one. Status 1 means success; other codes come with outputs that are zeroed or emptied, so
 * a caller never reads stale numbers. A facade built from mode 1 alone stands for the uncalibrated
 * case and answers 100. The last group about vanishing widths replaces the calibrator inside a
 * facade to count how often it is asked.
 */
#include "CalibratorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

// These two must equal the delay and timebase of the constants behind CalibratedFacade(), or the
// expected indices no longer match.
constexpr double kDelay = 1000.0;
constexpr double kTimebase = 0.5;

// Raw time of an index, which may be fractional or negative: index 3 gives 1000 + 3 * 0.5 =
// 1001.5, index -4 gives 998.
double TimeOfIndex(double i)
{
    return kDelay + i * kTimebase;
}

} // namespace

// The non-zero c2 makes the conversion less simple than a pure square law, so the round trips are
// held to a relative 1e-9 rather than to equality.
TEST(FacadeConversions, ScalarAndVectorFormsAgree)
{
    CCalibrator f = CalibratedFacade(1e-3);
    const std::vector<double> masses{100.0, 500.0, 1000.0};
    std::vector<double> raws, back, dindex;
    std::vector<uint32_t> indices;
    EXPECT_EQ(f.MassToRaw(masses, raws), 1u);
    EXPECT_EQ(f.RawToMass(raws, back), 1u);
    EXPECT_EQ(f.MassToIndex(masses, indices), 1u);
    EXPECT_EQ(f.MassToDIndex(masses, dindex), 1u);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(raws[i], f.MassToRaw(masses[i]));
        EXPECT_NEAR(back[i], masses[i], 1e-9 * masses[i]);
        // Integer indices must agree exactly between both forms, since a difference in rounding
        // would already move a value to the neighbouring index.
        EXPECT_EQ(indices[i], f.MassToIndex(masses[i]));
        EXPECT_NEAR(dindex[i], f.MassToDIndex(masses[i]), 1e-9);
        EXPECT_NEAR(f.DIndexToMass(dindex[i]), masses[i], 1e-9 * masses[i]);
    }
    std::vector<double> m2;
    EXPECT_EQ(f.IndexToMass(indices, m2), 1u);
    EXPECT_DOUBLE_EQ(m2[1], f.IndexToMass(indices[1]));
    EXPECT_EQ(f.DIndexToMass(dindex, m2), 1u);
    // dindex[2] came from mass 1000, so the fractional path leads back to it. IndexToMass above
    // has lost the fraction and is only compared with its scalar form.
    EXPECT_NEAR(m2[2], 1000.0, 1e-6);
}

// Indices outside the window are moved to its nearest edge instead of being refused, in the scalar
// and in the vector forms, and the call still reports 1.
TEST(FacadeConversions, ClampingToTheIndexWindow)
{
    CCalibrator f = CalibratedFacade();
    f.SetIndexBounds(10, 2147483647u);
    // Index 3 lies below the lower bound 10 and is raised to it, while index 1000000 is far under
    // the upper bound and stays.
    EXPECT_EQ(f.RawToIndex(TimeOfIndex(3)), 10u);
    EXPECT_EQ(f.RawToIndex(TimeOfIndex(1e6)), 1000000u);
    EXPECT_DOUBLE_EQ(f.RawToDIndex(TimeOfIndex(2.5)), 10.0);
    std::vector<uint32_t> idx;
    EXPECT_EQ(f.RawToIndex(std::vector<double>{TimeOfIndex(0), TimeOfIndex(20)}, idx), 1u);
    EXPECT_EQ(idx, (std::vector<uint32_t>{10, 20}));

    // A negative lower bound leaves that side open, so -4 survives, 60.5 is cut to 50 and 7.25
    // keeps its fraction.
    f.SetIndexBounds(-1, 50);
    std::vector<double> d;
    EXPECT_EQ(f.RawToDIndex(std::vector<double>{TimeOfIndex(-4), TimeOfIndex(60.5), TimeOfIndex(7.25)}, d),
              1u);
    EXPECT_EQ(d, (std::vector<double>{-4.0, 50.0, 7.25}));
}

// A bad status and a missing calibration are different refusals. The first blocks only some
// directions, the second blocks each conversion tried here, and the vector forms return the code
// that explains it.
TEST(FacadeConversions, RefusalsOfTheGuards)
{
    CCalibrator f = CalibratedFacade();
    f.SetStatus(103);
    // A status other than 1 still converts raw values to indices ...
    EXPECT_EQ(f.RawToIndex(TimeOfIndex(7)), 7u);
    EXPECT_NE(f.MassToRaw(1000.0), 0.0);
    // ... but refuses index to raw.
    EXPECT_EQ(f.IndexToRaw(7u), 0.0);
    // The output starts with one element of 5.0, so the check shows that a refused call resizes it
    // to the input length and overwrites old content with zeros.
    std::vector<double> out{5.0};
    EXPECT_EQ(f.IndexToRaw(std::vector<uint32_t>{1, 2}, out), 103u);
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));

    CCalibrator none(1u);
    std::vector<uint32_t> idx{9};
    EXPECT_EQ(none.MassToIndex(std::vector<double>{1, 2, 3}, idx), 100u);
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 0, 0}));
    // idx still has three elements from the call before and must shrink to the two of this input.
    EXPECT_EQ(none.RawToIndex(std::vector<double>{1, 2}, idx), 100u);
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(none.MassToRaw(3.0), 0.0);
    EXPECT_EQ(none.RawToIndex(3.0), 0u);
}

// The two ends may come in either order, and the result rises from the lower index to the higher.
// Both ends are included, so 20 and 10 give 20 - 10 + 1 = 11 masses.
TEST(FacadeConversions, IndexRangeToMasses)
{
    CCalibrator f = CalibratedFacade();
    std::vector<double> masses;
    EXPECT_EQ(f.IndexRangeToMasses(20, 10, masses), 1u);
    ASSERT_EQ(masses.size(), 11u);
    EXPECT_DOUBLE_EQ(masses.front(), f.IndexToMass(10u));
    EXPECT_DOUBLE_EQ(masses.back(), f.IndexToMass(20u));
    for (size_t i = 1; i < masses.size(); ++i)
    {
        EXPECT_GT(masses[i], masses[i - 1]);
    }

    CCalibrator none(1u);
    // The range itself is valid, so an uncalibrated facade still sizes the output to 11 before it
    // fills it with zeros.
    EXPECT_EQ(none.IndexRangeToMasses(20, 10, masses), 100u);
    EXPECT_EQ(masses, std::vector<double>(11, 0.0));

    // A range that no 32-bit count holds is refused without allocating it.
    masses.assign(3, 1.0);
    EXPECT_EQ(f.IndexRangeToMasses(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                   masses),
              104u);
    EXPECT_TRUE(masses.empty());
    // The range -2 to 2147483647 has 2147483650 entries, more than a signed 32-bit count holds.
    // The size is judged before the calibration, hence 104 and not 100.
    EXPECT_EQ(none.IndexRangeToMasses(-2, std::numeric_limits<int32_t>::max(), masses), 104u);
    // The refusal is handed back by the call alone; the facade's own error stays at 1 and later
    // conversions are not affected.
    EXPECT_EQ(f.GetCalibrationError(), 1u);
}

// A range passes when the masses of neighbouring indices can be told apart, and it fails without a
// calibration.
TEST(FacadeConversions, CheckIndexRange)
{
    CCalibrator f = CalibratedFacade();
    uint32_t first = 100, last = 200;
    EXPECT_TRUE(f.CheckIndexRange(first, last));
    // Neighbouring indices whose times are equal in double give equal masses.
    CTOFCalibrationConstants cc = TOFConstants();
    // Doubles near 1e6 lie about 1.2e-10 apart, over a hundred times the index step of 1e-12.
    // Indices 100 and 101 therefore get the same time, although the constants count as valid.
    cc.delay = 1e6;
    cc.m_timebase = 1e-12;
    CCalibrator flat(cc);
    ASSERT_EQ(flat.GetCalibrationError(), 1u);
    EXPECT_FALSE(flat.CheckIndexRange(first, last));
    CCalibrator none(1u);
    EXPECT_FALSE(none.CheckIndexRange(first, last));
}

// A window that would begin below index 0 is moved up without being shortened. Around index 2 a
// width of 10 would cover -3 to 7 and becomes 0 to 10, whereas around index 50 it stays at 45 to
// 55.
TEST(FacadeConversions, IndexWidthToMassWidthShiftsTheWindowToIndexZero)
{
    CCalibrator f = CalibratedFacade();
    const double mass = f.DIndexToMass(2.0);
    double width = 0.0;
    EXPECT_EQ(f.DIndexWidthToMassWidth(mass, 10.0, width), 1u);
    EXPECT_NEAR(width, f.DIndexToMass(10.0) - f.DIndexToMass(0.0), 1e-9);
    EXPECT_EQ(f.DIndexWidthToMassWidth(f.DIndexToMass(50.0), 10.0, width), 1u);
    EXPECT_NEAR(width, f.DIndexToMass(55.0) - f.DIndexToMass(45.0), 1e-9);
}

// Inverse direction of the width conversion, which also depends on the index bounds. The steps
// share one facade, so each SetIndexBounds call replaces the window left by the step before.
TEST(FacadeConversions, MassWidthToIndexWidth)
{
    CCalibrator f = CalibratedFacade();
    const double mass = f.DIndexToMass(60000.0);
    // Mass is not linear in the index, so a window centred on the mass is not exactly centred on
    // index 60000. That is why the expected 10 carries a tolerance of 1e-3.
    const double w = f.DIndexToMass(60005.0) - f.DIndexToMass(59995.0);
    double iw = 0.0;
    EXPECT_EQ(f.MassWidthToDIndexWidth(mass, w, iw), 1u);
    EXPECT_NEAR(iw, 10.0, 1e-3);

    // Inside a window of bounds.
    f.SetIndexBounds(50000, 70000);
    EXPECT_EQ(f.MassWidthToDIndexWidth(mass, w, iw), 1u);
    EXPECT_NEAR(iw, 10.0, 1e-3);
    // A window narrower than the width.
    f.SetIndexBounds(59999, 60001);
    const double span = f.IndexToMass(60001u) - f.IndexToMass(59999u);
    EXPECT_EQ(f.MassWidthToDIndexWidth(mass, w, iw), 1u);
    // The mass width is scaled by the window's own indices per mass. The count is 60001 - 59999 -
    // 1 = 1 and w is about five times span, so the result is near 5 rather than 10.
    EXPECT_DOUBLE_EQ(iw, (60001 - 59999 - 1) * w / span);
    // A zero result inside the window becomes 1.0.
    f.SetIndexBounds(50000, 70000);
    EXPECT_EQ(f.MassWidthToDIndexWidth(mass, 0.0, iw), 1u);
    EXPECT_EQ(iw, 1.0);
    // An unbounded lower side with a bounded upper one spans more indices
    // than a 32-bit count holds; the count must not wrap negative.
    f.SetIndexBounds(-1, 100u);
    EXPECT_EQ(f.MassWidthToDIndexWidth(mass, 1e30, iw), 1u);
    EXPECT_GT(iw, 0.0);

    CCalibrator none(1u);
    EXPECT_EQ(none.MassWidthToDIndexWidth(mass, w, iw), 100u);
    // iw held a positive width from the step before, so the 0.0 shows that the refusal overwrites
    // it.
    EXPECT_EQ(iw, 0.0);
}

// A TOF calibrator whose masses all lie at one raw value, counting the
// conversions asked of it.
class CFlatTOFCalibImp : public CTOFCalibImp
{
public:
    // Copies the derived object, so a copied facade stays flat. The counter is copied too, and
    // from then on the two count separately.
    std::unique_ptr<CCalibratorImp> Clone() const override
    {
        return std::make_unique<CFlatTOFCalibImp>(*this);
    }
    using CTOFCalibImp::MassToRaw;
    double MassToRaw(double) override
    {
        ++calls;
        return 5000.0;
    }
    int calls = 0;
};

// When a mass width converts to 0 indices, the conversion tries again at masses reduced by the
// factor 0.95. This test limits how far that goes when no mass gives a width.
TEST(FacadeConversions, VanishingMassWidthIsLookedForDownToTheMassOfIndexZeroOnly)
{
    CCalibrator f = CalibratedFacade();
    auto flat = std::make_unique<CFlatTOFCalibImp>();
    flat->SetCalibConstants(TOFConstants());
    // Taken before the move, because flat is empty afterwards. The facade owns the object, so the
    // pointer is valid only while f keeps this implementation.
    CFlatTOFCalibImp* counted = flat.get();
    CCalibratorTestAccess::Install(f, std::move(flat));
    const double m0 = f.IndexToMass(0u);
    double iw = -1.0;
    EXPECT_EQ(f.MassWidthToDIndexWidth(m0 + 1.0, 0.01, iw), 1u);
    // With no width found the call still reports success and returns 0.0; the starting value -1.0
    // proves that it was written.
    EXPECT_EQ(iw, 0.0);
    // Every mass below the one whose window starts at index 0 gives that
    // window again: the search stops there instead of going on until the
    // mass underflows to 0 (some 14000 steps from here).
    EXPECT_LT(counted->calls, 1000);
}

// A TOF calibration whose index 0 lies at mass -0.035: the time of index 0
// lies before the time of mass 0.
CTOFCalibrationConstants IndexZeroBelowMassZero()
{
    CTOFCalibrationConstants cc = TOFConstants();
    cc.c0 = cc.delay + std::sqrt(0.035e12 / cc.c1);
    return cc;
}

// The search for a vanishing width step by step: the mass times 0.95 until
// the width is not 0 or the mass is 0, or no longer changes (the smallest
// subnormal times 0.95 is itself).
double WidthSearchedStepByStep(CCalibrator& f, double mass, double w)
{
    const auto widthAt = [&](double centre)
    {
        const double m0 = f.IndexToMass(0u);
        double lo = centre - w * 0.5;
        double hi = centre + w * 0.5;
        // A window reaching below index 0 is moved to start there with its full width: with m0 at
        // 1.1, a centre of 1.0 and a width of 0.01 give 1.1 to 1.11.
        if (m0 >= lo)
        {
            lo = m0;
            hi = m0 + w;
        }
        return std::fabs(f.MassToDIndex(hi) - f.MassToDIndex(lo));
    };
    double m = mass;
    double result = widthAt(m);
    // A width of 0 vanishes at any mass, so there is nothing to search for and the loop is not
    // entered.
    while (result == 0.0 && w != 0.0 && m != 0.0 && m * 0.95 != m)
    {
        m *= 0.95;
        result = widthAt(m);
    }
    return result;
}

// Masses below 0 move up as the search steps, and their window may leave
// index 0 again; windows that reach across mass 0 still change. The search
// gives what stepping all the way gives, on a calibration whose index 0
// lies below mass 0 and on one whose index 0 lies above it.
TEST(FacadeConversions, VanishingMassWidthSearchGivesWhatEveryStepGives)
{
    CCalibrator belowZero(IndexZeroBelowMassZero());
    ASSERT_NEAR(belowZero.IndexToMass(0u), -0.035, 1e-9);
    CCalibrator aboveZero = CalibratedFacade();
    ASSERT_GT(aboveZero.IndexToMass(0u), 0.0);
    double iw = -1.0;
    // At -3 the window lies below index 0 and is moved to -0.035, where adding 1e-20 changes
    // nothing in double. Only when the steps have passed -0.035 towards 0 can the window move on
    // and reach masses small enough to resolve 1e-20.
    EXPECT_EQ(belowZero.MassWidthToDIndexWidth(-3.0, 1e-20, iw), 1u);
    EXPECT_GT(iw, 0.0) << "a window nearer mass 0 has a width";
    for (CCalibrator* f : {&belowZero, &aboveZero})
    {
        // The masses cover both sides of 0 and both sides of index 0 at -0.035; -0.02 starts
        // between index 0 and mass 0 on the first calibration.
        for (const double mass : {-1000.0, -3.0, -0.02, 3.0, 1000.0})
        {
            for (const double w : {1e-30, 1e-20, 1e-15, 1e-10})
            {
                SCOPED_TRACE(::testing::Message()
                             << "index 0 at " << f->IndexToMass(0u) << ", mass " << mass << ", width " << w);
                iw = -1.0;
                EXPECT_EQ(f->MassWidthToDIndexWidth(mass, w, iw), 1u);
                // Compared for exact equality, so the search has to visit the same masses with the
                // same arithmetic; a closed formula for the final mass would differ in the last
                // bits.
                EXPECT_EQ(iw, WidthSearchedStepByStep(*f, mass, w));
            }
        }
    }
}

// Where every width vanishes, the search below mass 0 stops where every
// further step gives the window it measured: far fewer conversions than the
// some 14000 steps until the mass no longer changes.
TEST(FacadeConversions, VanishingMassWidthBelowMassZeroStopsWhereTheWindowNoLongerMoves)
{
    // The starts lie below index 0, between index 0 and mass 0, and above both. Each gets a new
    // facade, so the counter begins at 0.
    for (const double mass : {-3.0, -0.01, 3.0})
    {
        SCOPED_TRACE(mass);
        CCalibrator f = CalibratedFacade();
        auto flat = std::make_unique<CFlatTOFCalibImp>();
        flat->SetCalibConstants(IndexZeroBelowMassZero());
        CFlatTOFCalibImp* counted = flat.get();
        CCalibratorTestAccess::Install(f, std::move(flat));
        double iw = -1.0;
        EXPECT_EQ(f.MassWidthToDIndexWidth(mass, 0.01, iw), 1u);
        EXPECT_EQ(iw, 0.0);
        EXPECT_LT(counted->calls, 4000);
    }
}

// Saved and current constants are the same here, so going through the raw value and back must
// return the mass, width and area within rounding.
TEST(FacadeRecalibration, EqualConstantsLeaveValuesUnchanged)
{
    CCalibrator f = CalibratedFacade(1e-3);
    f.SaveCalibConstants();
    double mass = 1234.5;
    EXPECT_EQ(f.RecalibrateMass(mass), 1u);
    EXPECT_NEAR(mass, 1234.5, 1e-9);
    double width = 0.05;
    EXPECT_EQ(f.RecalibrateMassWidth(1234.5, width), 1u);
    EXPECT_NEAR(width, 0.05, 1e-9);
    double area = 10.0;
    EXPECT_EQ(f.RecalibrateArea(100.0, 110.0, area), 1u);
    EXPECT_NEAR(area, 10.0, 1e-9);
}

// Recalibration takes a mass to its raw value with the saved constants and back to a mass with the
// current ones. The raw value is what was measured and stays fixed.
TEST(FacadeRecalibration, MassesMoveFromTheSavedToTheCurrentCalibration)
{
    CCalibrator f = CalibratedFacade();
    f.SaveCalibConstants();
    // With c2 = 0 the mass grows in proportion to c1, so the factor 1.0001 moves mass 1000 to
    // about 1000.1.
    f.SetMainCalibConstants(0.1, 1.1e6 * 1.0001, 0.0);
    // A new facade carries the constants that f has just saved, which gives the expected raw value
    // without using the saved set of f.
    CCalibrator saved = CalibratedFacade();
    CCalibrator current = f;
    const double t = saved.MassToRaw(1000.0);
    double mass = 1000.0;
    EXPECT_EQ(f.RecalibrateMass(mass), 1u);
    EXPECT_NEAR(mass, current.RawToMass(t), 1e-9);
    std::vector<double> masses{500.0, 1000.0};
    EXPECT_EQ(f.RecalibrateMasses(masses), 1u);
    EXPECT_NEAR(masses[1], current.RawToMass(t), 1e-9);
    // The current constants are current again afterwards.
    CTOFCalibrationConstants cc;
    f.GetCalibConstants(cc);
    EXPECT_EQ(cc.c1, 1.1e6 * 1.0001);

    std::vector<double> widths{0.01, 0.02};
    EXPECT_EQ(f.RecalibrateMassWidths({500.0, 1000.0}, widths), 1u);
    EXPECT_GT(widths[1], 0.0);
    std::vector<double> areas{5.0, 6.0};
    EXPECT_EQ(f.RecalibrateAreas({100.0, 200.0}, {110.0, 210.0}, areas), 1u);
    EXPECT_GT(areas[0], 0.0);

    CCalibrator none(1u);
    masses = {1.0, 2.0};
    EXPECT_EQ(none.RecalibrateMasses(masses), 100u);
    // The list is changed in place, so a refusal leaves zeros instead of masses that look
    // recalibrated.
    EXPECT_EQ(masses, (std::vector<double>{0.0, 0.0}));
    mass = 3.0;
    EXPECT_EQ(none.RecalibrateMass(mass), 100u);
    EXPECT_EQ(mass, 0.0);
}

TEST(FacadeErrors, ErrorsInPpm)
{
    CCalibrator none(1u);
    // Without a calibration the answer is this fixed huge number, while a reference mass of 0
    // gives 0.0 because no relative error can be formed.
    EXPECT_EQ(none.CalcErrorInPPM(30000.0, 1000.0), 8.98846567431158e307);
    CCalibrator f = CalibratedFacade();
    EXPECT_EQ(f.CalcErrorInPPM(30000.0, 0.0), 0.0);
    const double t = f.MassToRaw(1000.0);
    EXPECT_NEAR(f.CalcErrorInPPM(t, 1000.0), 0.0, 1e-6);
    // The error is the calculated mass minus the reference, relative to the reference: 1000
    // against 1000.001 gives -1 ppm.
    EXPECT_NEAR(f.CalcErrorInPPM(t, 1000.0 * (1 + 1e-6)), -1.0, 1e-6);
    std::vector<double> errors;
    EXPECT_EQ(f.CalcErrorInPPM(std::vector<double>{t, t}, {1000.0, 0.0}, errors), 1u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], 0.0);
    // One raw value and two masses: on refusal the output takes its length from the masses.
    EXPECT_EQ(none.CalcErrorInPPM(std::vector<double>{t}, {1000.0, 2.0}, errors), 100u);
    EXPECT_EQ(errors, (std::vector<double>{0.0, 0.0}));
}

TEST(FacadeErrors, ErrorStatistics)
{
    CCalibrator f = CalibratedFacade();
    const double t = f.MassToRaw(1000.0);
    EXPECT_EQ(f.GetRmsErrorPpm({t}, {1000.0}), 0.0);
    // Two points leave no freedom once two parameters are fitted, and -1.0 marks that no deviation
    // exists.
    EXPECT_EQ(f.GetStandardDeviationPpm({t, t}, {1000.0, 1000.0}, 2), -1.0);
    const double t2 = f.MassToRaw(2000.0);
    // The errors are -1 and 0 ppm. A result of 1.0 means that the squared sum is divided by n - 1
    // = 1; dividing by n would give about 0.71.
    EXPECT_NEAR(f.GetRmsErrorPpm({t, t2}, {1000.0 * (1 + 1e-6), 2000.0}), 1.0, 1e-5);
    EXPECT_GT(f.GetStandardDeviationPpm({t, t2, t}, {1000.0 * (1 + 1e-6), 2000.0, 1000.0}, 1), 0.0);
    EXPECT_EQ(CCalibrator(1u).GetRmsError({t}, {1.0}), 0.0);
}

// The count does not follow the size of the option number, as 16 has five parameters and 22 has
// one, so the pairs are listed.
TEST(FacadeErrors, FitParameterCounts)
{
    struct Case
    {
        uint32_t option;
        int32_t count;
    };
    const Case cases[] = {{0, 1},  {3, 2},  {11, 2}, {20, 2}, {5, 3}, {10, 3}, {21, 3},
                          {14, 4}, {17, 4}, {16, 5}, {22, 1}, {4, 1}, {12, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CCalibrator::GetFitParameterCount(c.option), c.count) << c.option;
    }
    EXPECT_NEAR(CCalibrator::GaussianProbabilityWithin(1.0, 1.0), 0.6826894921370859, 1e-12);
}

TEST(FacadeErrors, CalibrateWithErrorsAndSigma)
{
    CCalibrator truth = CalibratedFacade();
    const std::vector<double> masses{200.0, 600.0, 1200.0, 2500.0};
    std::vector<double> times;
    truth.MassToRaw(masses, times);
    // Moving one time by 0.01 keeps the fit from passing through all four points, which makes
    // sigma greater than 0.
    times[1] += 0.01;
    CCalibrator f = CalibratedFacade();
    std::vector<double> errors{1.0};
    double sigma = 0.0;
    EXPECT_TRUE(f.CalibrateWithOption(6, times, masses, errors, sigma));
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_GT(sigma, 0.0);
    // Four times against one mass are refused, and the outputs of the successful fit before must
    // not survive: errors is emptied and sigma becomes -1.
    EXPECT_FALSE(f.CalibrateWithOption(6, times, {1.0}, errors, sigma));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(sigma, -1.0);
}

TEST(FacadeApparentMass, IdentityOutsideFragmentCalibrators)
{
    CCalibrator f = CalibratedFacade();
    EXPECT_EQ(f.AppMassToMass(500.0), 500.0);
    EXPECT_EQ(f.MassToAppMass(500.0), 500.0);
    std::vector<double> v{1.0, 2.0}, out;
    EXPECT_EQ(f.AppMassToMass(v, out), 1u);
    EXPECT_EQ(out, v);
    CCalibrator none(1u);
    // This form converts in place, so the refusal zeroes the caller's own values.
    EXPECT_EQ(none.AppMassToMass(v), 100u);
    EXPECT_EQ(v, (std::vector<double>{0.0, 0.0}));
}
