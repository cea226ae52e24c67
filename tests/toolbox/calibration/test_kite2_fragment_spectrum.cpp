// The Kite2 recalibration from one fragment spectrum: each step on its own,
// then the whole with a stand-in for the recalibration engine.
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/Kite2FragmentSpectrum.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace KORU::QOR;
using namespace KORU::QOR::Kite2FragmentSpectrum;
using namespace Kite2Test;

namespace
{

using V = std::vector<double>;

// A TOF facade whose time t holds mass (t / 1000)^2.
CCalibrator Tof()
{
    return CCalibrator(FragmentTest::UnitTof());
}

V TimesOfMasses(CCalibrator& f, const V& masses)
{
    V times;
    f.MassToRaw(masses, times);
    return times;
}

// The window the growing loop gives, step by step, as a check of the
// bisection.
void GrowingWindow(double parent, const V& masses, double& lo, double& hi)
{
    const double h = parent * 0.5;
    double w = 150.0;
    for (;;)
    {
        lo = std::min(h - w, 400.0);
        hi = h + w;
        bool last = false;
        if (lo < 300.0)
        {
            last = true;
            w = h - 300.0;
            lo = h - w;
            hi = h + w;
        }
        size_t n = 0;
        for (double m : masses)
        {
            n += m >= lo && m <= hi ? 1 : 0;
        }
        if (n >= 10 || last)
        {
            return;
        }
        w += 50.0;
    }
}

// The engine stand-in: masses in [lowShift, highShift] move by `shift`.
double g_dShift = 0.0;
double g_dShiftLow = 0.0;
double g_dShiftHigh = 0.0;
size_t g_nRuns = 0;

uint32_t ShiftingEngine(std::vector<double>& masses)
{
    ++g_nRuns;
    for (double& m : masses)
    {
        if (m >= g_dShiftLow && m <= g_dShiftHigh)
        {
            m += g_dShift;
        }
    }
    return 1;
}

class CEngineInstalled
{
public:
    explicit CEngineInstalled(double shift = 0.0, double low = 0.0, double high = 0.0)
    {
        g_dShift = shift;
        g_dShiftLow = low;
        g_dShiftHigh = high;
        g_nRuns = 0;
        SetStatisticalMassRecalibration(&ShiftingEngine);
    }
    CEngineInstalled(const CEngineInstalled&) = delete;
    CEngineInstalled& operator=(const CEngineInstalled&) = delete;
    ~CEngineInstalled() { SetStatisticalMassRecalibration(nullptr); }
};

// A fragment spectrum of parent mass 1000: low-mass ions, mid-range peaks
// around 500 and the parent last.
const V kSpectrum = {70.065, 86.096, 120.08, 175.119, 260.3, 350.2, 420.7, 455.1, 480.6, 510.2,
                     533.9, 560.4, 590.8, 640.1, 720.5, 830.3, 1000.0};

CKite2CalibrationConstants ConstantsOf(CCalibrator& facade)
{
    CKite2CalibrationConstants cc;
    facade.GetCalibConstants(cc);
    return cc;
}

} // namespace

TEST(Kite2FragmentSpectrumSteps, RemoveShiftOutliers)
{
    struct Case
    {
        const char* name;
        V before;
        V after;
        V keptBefore;
    };
    const Case cases[] = {
        {"none", {}, {}, {}},
        {"one peak stays", {50.0}, {51.0}, {50.0}},
        {"mass before 69.0 goes, the last stays", {69.0, 69.0001, 60.0}, {69.0, 69.0001, 60.0}, {69.0001, 60.0}},
        // 99.7 - 100.0 is the nearest a double difference comes to -0.3 here.
        {"a shift of 0.3 against the reference stays", {100.0, 200.0}, {99.7, 200.1}, {100.0, 200.0}},
        {"a larger shift against it goes", {100.0, 200.0}, {99.6, 200.1}, {200.0}},
        {"a large shift of the same sign stays", {100.0, 200.0}, {101.0, 200.1}, {100.0, 200.0}},
        // 300's shift -0.2 is kept and becomes the reference; 200 and 100
        // (+0.5) go against it.
        {"the reference follows the kept shifts", {100.0, 200.0, 300.0, 400.0}, {100.5, 200.5, 299.8, 400.1},
         {300.0, 400.0}},
        // A removed peak leaves the reference as it was.
        // 200 (-0.5) goes; 100 (-0.4) is judged against +0.1, not -0.5.
        {"a removed peak keeps the reference", {100.0, 200.0, 300.0}, {99.6, 199.5, 300.1}, {300.0}},
    };
    for (const Case& c : cases)
    {
        V before = c.before;
        V after = c.after;
        V times;
        for (size_t i = 0; i < before.size(); ++i)
        {
            times.push_back(1000.0 + static_cast<double>(i));
        }
        RemoveShiftOutliers(before, times, after);
        EXPECT_EQ(before, c.keptBefore) << c.name;
        ASSERT_EQ(times.size(), before.size()) << c.name;
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (size_t i = 0; i < before.size(); ++i)
        {
            const auto at = std::find(c.before.begin(), c.before.end(), before[i]) - c.before.begin();
            EXPECT_EQ(times[i], 1000.0 + static_cast<double>(at)) << c.name;
            EXPECT_EQ(after[i], c.after[static_cast<size_t>(at)]) << c.name;
        }
    }
}

TEST(Kite2FragmentSpectrumSteps, MatchLowMassReferenceIons)
{
    CCalibrator f = Tof();
    double a = 0.0;
    double b = 0.0;

    // No ion within the tolerance.
    EXPECT_EQ(MatchLowMassReferenceIons(f, 0.5, TimesOfMasses(f, {65.0, 300.0}), a, b), 0u);
    EXPECT_EQ(a, 10.0);
    EXPECT_EQ(b, 0.0);

    // One match: A is the root of that table mass, B its time shift.
    V times = TimesOfMasses(f, {70.165, 300.0});
    EXPECT_EQ(MatchLowMassReferenceIons(f, 0.5, times, a, b), 1u);
    EXPECT_DOUBLE_EQ(a, std::sqrt(70.065));
    EXPECT_NEAR(b, f.MassToRaw(70.065) - times[0], 1e-9);

    // Two matches of one table mass: the line is degenerate.
    EXPECT_EQ(MatchLowMassReferenceIons(f, 0.5, TimesOfMasses(f, {70.0, 70.2}), a, b), 2u);
    EXPECT_EQ(a, 10.0);
    EXPECT_EQ(b, 0.0);

    // Two different ions: the line through both shifts, at the root of the
    // mean table mass.
    times = TimesOfMasses(f, {86.2, 147.0});
    EXPECT_EQ(MatchLowMassReferenceIons(f, 0.5, times, a, b), 2u);
    const double x1 = std::sqrt(86.096);
    const double x2 = std::sqrt(147.113);
    const double d1 = f.MassToRaw(86.096) - times[0];
    const double d2 = f.MassToRaw(147.113) - times[1];
    const double mean = (86.096 + 147.113) / 2.0;
    EXPECT_NEAR(a, std::sqrt(mean), 1e-12);
    EXPECT_NEAR(b, d1 + (d2 - d1) * (std::sqrt(mean) - x1) / (x2 - x1), 1e-9);
}

TEST(Kite2FragmentSpectrumSteps, MidRangeWindow)
{
    double lo = 0.0;
    double hi = 0.0;
    EXPECT_FALSE(SelectMidRangeWindow(600.0, {}, lo, hi));
    EXPECT_FALSE(SelectMidRangeWindow(std::numeric_limits<double>::infinity(), {}, lo, hi));
    EXPECT_FALSE(SelectMidRangeWindow(std::nan(""), {}, lo, hi));

    // Parent 700: the first window would start at 200.0, so the only one is
    // [300, 400].
    ASSERT_TRUE(SelectMidRangeWindow(700.0, {}, lo, hi));
    EXPECT_EQ(lo, 300.0);
    EXPECT_EQ(hi, 400.0);

    // Parent 2000: the first try is [400, 1150]; ten masses inside end it.
    V masses(10, 700.0);
    ASSERT_TRUE(SelectMidRangeWindow(2000.0, masses, lo, hi));
    EXPECT_EQ(lo, 400.0);
    EXPECT_EQ(hi, 1150.0);
    // Nine: the window grows by 50.0 at the top, the lower end held at 400.
    masses.back() = 1190.0;
    ASSERT_TRUE(SelectMidRangeWindow(2000.0, masses, lo, hi));
    EXPECT_EQ(lo, 400.0);
    EXPECT_EQ(hi, 1200.0);
    // Never enough: the last window, [300, 1700].
    ASSERT_TRUE(SelectMidRangeWindow(2000.0, {}, lo, hi));
    EXPECT_EQ(lo, 300.0);
    EXPECT_EQ(hi, 1700.0);
    // A huge parent mass ends as well.
    ASSERT_TRUE(SelectMidRangeWindow(1e300, {}, lo, hi));
    EXPECT_EQ(lo, 1e300 * 0.5 - (1e300 * 0.5 - 300.0));
}

TEST(Kite2FragmentSpectrumSteps, MidRangeWindowIsTheWindowOfTheGrowingLoop)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> parentMass(601.0, 6000.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        const double parent = parentMass(random);
        std::uniform_real_distribution<double> mass(0.0, parent);
        V masses(static_cast<size_t>(trial % 40));
        for (double& m : masses)
        {
            m = mass(random);
        }
        double lo = 0.0, hi = 0.0, loopLo = 0.0, loopHi = 0.0;
        ASSERT_TRUE(SelectMidRangeWindow(parent, masses, lo, hi));
        GrowingWindow(parent, masses, loopLo, loopHi);
        EXPECT_EQ(lo, loopLo) << parent;
        EXPECT_EQ(hi, loopHi) << parent;
    }
}

TEST(Kite2FragmentSpectrumSteps, MidRangePeaksAreRootsAndTimeResiduals)
{
    CCalibrator f = Tof();
    const V masses = {250.0, 300.0, 350.5, 400.0, 401.0};
    V times = TimesOfMasses(f, masses);
    times[2] += 3.0;
    V x, y;
    EXPECT_EQ(SelectMidRangePeaks(f, 700.0, masses, times, x, y), 3u);
    EXPECT_EQ(x, (V{std::sqrt(300.0), std::sqrt(350.5), std::sqrt(400.0)}));
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR(y[0], 0.0, 1e-9);
    EXPECT_NEAR(y[1], -3.0, 1e-9);
    EXPECT_EQ(SelectMidRangePeaks(f, 600.0, masses, times, x, y), 0u);
    EXPECT_TRUE(x.empty());
}

TEST(Kite2FragmentSpectrumSteps, CorrectionFit)
{
    const V parent = {100.0, 1000.0, 0.01, 1e-6};
    const double p = 1000.0;
    const double s0 = std::sqrt(p);
    const double a = std::sqrt(100.0);
    const double b = 2.0;
    const double dT = 0.5;

    // Residuals made from a known curvature are fitted exactly: the new
    // polynomial is the old one less q(s) and dT.
    const double c = 0.003;
    const auto q = [&](double s) { return b * (s - s0) / (a - s0) + c * (s - s0) * (s - a); };
    V x = {std::sqrt(420.0), std::sqrt(500.0), std::sqrt(560.0), std::sqrt(600.0)};
    V y;
    for (double s : x)
    {
        y.push_back(q(s));
    }
    V corrected = parent;
    CorrectParentCoefficients(corrected, x, y, a, b, p, dT);
    const auto value = [](const V& coefficients, double s)
    {
        double v = 0.0;
        for (size_t k = coefficients.size(); k-- > 0;)
        {
            v = v * s + coefficients[k];
        }
        return v;
    };
    for (const double s : {a, std::sqrt(500.0), s0, 40.0})
    {
        EXPECT_NEAR(value(corrected, s), value(parent, s) - q(s) - dT, 1e-9) << s;
    }
    EXPECT_EQ(corrected[3], parent[3]);

    // Degenerate: no peaks (denominator 0), or residuals that give a
    // curvature of exactly 0.0: c0 moves by -dT only.
    y.clear();
    for (double s : x)
    {
        y.push_back((s - s0) * b / (a - s0));
    }
    for (const V& residuals : {V{}, y})
    {
        corrected = parent;
        CorrectParentCoefficients(corrected, residuals.empty() ? V{} : x, residuals, a, b, p, dT);
        EXPECT_EQ(corrected, (V{100.0 - dT, 1000.0, 0.01, 1e-6}));
    }
}

TEST(Kite2FragmentSpectrumSteps, LocalPolynomialIsReplacedOrInsertedInOrder)
{
    const CCalibPolynomial corrected = Poly({1.0, 2.0, 3.0}, 0.0, 1.0, 40.0);
    const auto parents = [](const std::vector<CCalibPolynomial>& locals)
    {
        V out;
        for (const CCalibPolynomial& l : locals)
        {
            out.push_back(l.parentMass);
        }
        return out;
    };
    std::vector<CCalibPolynomial> locals;
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), V{1000.0});
    EXPECT_EQ(locals[0].coefficients, (V{1.0, 2.0, 3.0}));

    // Within 1.0 of P: replaced; exactly 1.0 away: inserted beside.
    locals = {Poly({9.0}, 800.0, 0, 1), Poly({9.0}, 999.5, 0, 1), Poly({9.0}, 1500.0, 0, 1)};
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), (V{800.0, 1000.0, 1500.0}));
    EXPECT_EQ(locals[1].coefficients, (V{1.0, 2.0, 3.0}));

    locals = {Poly({9.0}, 800.0, 0, 1), Poly({9.0}, 999.0, 0, 1), Poly({9.0}, 1500.0, 0, 1)};
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), (V{800.0, 999.0, 1000.0, 1500.0}));

    locals = {Poly({9.0}, 800.0, 0, 1), Poly({9.0}, 1001.0, 0, 1)};
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), (V{800.0, 1000.0, 1001.0}));

    // The last entry below P: appended. Equal distances: the first wins.
    locals = {Poly({9.0}, 800.0, 0, 1)};
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), (V{800.0, 1000.0}));
    locals = {Poly({9.0}, 1010.0, 0, 1), Poly({9.0}, 990.0, 0, 1)};
    StoreLocalPolynomial(locals, corrected, 1000.0);
    EXPECT_EQ(parents(locals), (V{1000.0, 1010.0, 990.0}));
}

TEST(Kite2FragmentSpectrum, RefusalsChangeNothing)
{
    struct Case
    {
        const char* name;
        double parent;
        V coefficients;
        V masses;
        bool engine;
        uint32_t status;
    };
    const Case cases[] = {
        {"fewer than three times", 1000.0, {100.0, 1000.0, 0.01}, {450.0, 1000.0}, true, 1},
        {"two coefficients", 1000.0, {100.0, 1000.0}, kSpectrum, true, 1},
        {"parent mass 600", 600.0, {100.0, 1000.0, 0.01}, {120.08, 350.0, 360.0, 370.0, 600.0}, true, 1},
        {"two mid-range peaks", 1000.0, {100.0, 1000.0, 0.01}, {120.08, 450.0, 560.0, 1000.0}, true, 1},
        {"no engine behind the slot", 1000.0, {100.0, 1000.0, 0.01}, kSpectrum, false, 105},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CEngineInstalled> engine;
        if (c.engine)
        {
            engine = std::make_unique<CEngineInstalled>();
        }
        CCalibrator facade(Kite2Constants(c.parent, 50.0, c.coefficients));
        ASSERT_EQ(facade.GetCalibrationError(), 1u) << c.name;
        const CKite2CalibrationConstants before = ConstantsOf(facade);
        const V times = TimesOfMasses(facade, c.masses);
        EXPECT_FALSE(facade.CalibrateWithOption(10, times, {})) << c.name;
        EXPECT_EQ(facade.GetCalibrationError(), c.status) << c.name;
        facade.SetStatus(1);
        EXPECT_EQ(ConstantsOf(facade), before) << c.name;
    }
}

TEST(Kite2FragmentSpectrum, ShiftedSpectrumMovesTheCalibrationOntoItsPeaks)
{
    const CEngineInstalled engine;
    CCalibrator facade(Kite2Constants(1000.0, 50.0));
    facade.SaveCalibConstants();
    // The spectrum was measured 4 time units late: the parent lands 0.25
    // above P and is pinned, the shift of every peak follows.
    V times = TimesOfMasses(facade, kSpectrum);
    for (double& t : times)
    {
        t += 4.0;
    }
    ASSERT_LT(std::fabs(facade.RawToMass(times.back()) - 1000.0), 0.5);
    ASSERT_TRUE(facade.CalibrateWithOption(10, times, {}));
    EXPECT_EQ(g_nRuns, 1u);
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
    EXPECT_TRUE(facade.IsValid());
    for (size_t i = 0; i < kSpectrum.size(); ++i)
    {
        EXPECT_NEAR(facade.RawToMass(times[i]), kSpectrum[i], 1e-6 * kSpectrum[i]) << kSpectrum[i];
    }
    const CKite2CalibrationConstants cc = ConstantsOf(facade);
    EXPECT_EQ(cc.polynomialMode, 3);
    ASSERT_EQ(cc.localPolynomials.size(), 1u);
    EXPECT_EQ(cc.localPolynomials[0], cc.parentPolynomial);
    EXPECT_EQ(cc.parentPolynomial.parentMass, 1000.0);
    EXPECT_NEAR(cc.parentPolynomial.coefficients[0], 104.0, 1e-6);
    // The saved constants are not touched.
    facade.RestoreCalibConstants();
    EXPECT_EQ(ConstantsOf(facade).polynomialMode, 1);
}

TEST(Kite2FragmentSpectrum, EngineAssignmentsBendTheMidRangeWithTheParentFixed)
{
    // The engine moves the mid-range peaks by +0.05: the correction bends
    // the polynomial there while the parent and the matched ion stay.
    const CEngineInstalled engine(0.05, 400.0, 600.0);
    CCalibrator facade(Kite2Constants(1000.0, 50.0));
    const V times = TimesOfMasses(facade, kSpectrum);
    ASSERT_TRUE(facade.CalibrateWithOption(10, times, {}));
    EXPECT_NEAR(facade.RawToMass(times.back()), 1000.0, 1e-6);
    EXPECT_NEAR(facade.RawToMass(times[0]), 70.065, 0.05);
    for (size_t i = 0; i < kSpectrum.size(); ++i)
    {
        if (kSpectrum[i] >= 400.0 && kSpectrum[i] <= 600.0)
        {
            const double moved = facade.RawToMass(times[i]) - kSpectrum[i];
            EXPECT_GT(moved, 0.01) << kSpectrum[i];
            EXPECT_LT(moved, 0.1) << kSpectrum[i];
        }
    }
}
