// The Kite2 calibration fit from records: settings, the concatenating
// options, the global, C0 and local polynomials, and the trace.
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/Kite2Fit.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include "fixtures/kite2_fit_trace.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

using namespace KORU::QOR;
using namespace Kite2Test;

namespace
{

using V = std::vector<double>;

const V kMasses = {70.0, 147.11, 262.3, 401.7, 588.2, 743.9};

CKite2CalibImp Calibrated(const CKite2CalibrationConstants& cc = Kite2Constants())
{
    CKite2CalibImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

const CKite2CalibrationConstants& Current(const CKite2CalibImp& imp)
{
    // This is a reference into imp and follows later fits. Tests that compare before and after
    // therefore store a copy.
    return imp.GetConstants();
}

std::vector<CBaseCalibrateData*> List(const std::vector<std::unique_ptr<CKite2CalibrateData>>& records)
{
    // The pointers do not own the records, so the vector of unique_ptr has to outlive the
    // Calibrate call that uses this list.
    std::vector<CBaseCalibrateData*> list;
    for (const auto& r : records)
    {
        list.push_back(r.get());
    }
    return list;
}

// c0(P) = 2 sqrt(P) + 0.01 P, then c1 = 1000 and c2 = 0.02: the local
// polynomials whose constant terms follow the C0 polynomial (0, 2, 0.01).
V KnownLocal(double parent)
{
    // Seen as a polynomial in x = sqrt(P), the constant term is 0 + 2x + 0.01x^2. For P = 1600, x
    // is 40 and the term is 80 + 16 = 96.
    return {2.0 * std::sqrt(parent) + 0.01 * parent, 1000.0, 0.02};
}

std::unique_ptr<CKite2CalibrateData> KnownRecord(double parent, double tKite, const V& masses = kMasses)
{
    // The times are computed from the masses with the known polynomial, so a correct fit has to
    // give that polynomial back. The same tKite goes into the record and into the times; different
    // values would spoil the match.
    return Record(parent, tKite, TimesOf(masses, tKite, KnownLocal(parent)), masses);
}

// Records the lists the concatenating options hand on.
class CRecordingKite2 : public CKite2CalibImp
{
public:
    bool CalibrateWithOption(CCalibrator&, int32_t option, const V& raws, const V& masses) override
    {
        // Calibrate reaches this override through the virtual call, so no fit runs. A second call
        // replaces the lists of the first one instead of adding to them.
        m_nOption = option;
        m_vRaws = raws;
        m_vMasses = masses;
        return true;
    }
    int32_t m_nOption = -1;
    V m_vRaws;
    V m_vMasses;
};

// A record whose fragments reach near its parent mass, so that the C0
// polynomial is read inside its range.
V MassesUpTo(double parent)
{
    // For P = 2400 this adds 2160. For P = 800 it adds 720, which is below 743.9, so the last
    // entry is not necessarily the largest.
    V masses = kMasses;
    masses.push_back(0.9 * parent);
    return masses;
}

// The texts and numbers of a trace line, in order: a number as %g writes it,
// or the text up to the next number.
std::vector<std::string> Runs(const std::string& line)
{
    static const std::regex number(R"([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?|[-+]?(?:nan|inf))");
    std::vector<std::string> runs;
    // Index -1 yields the text between matches and 0 the match itself, so "70;1.5" gives "70", ";"
    // and "1.5". A line that starts with a number, or has two adjacent matches, yields an empty
    // text run, which is dropped.
    for (std::sregex_token_iterator it(line.begin(), line.end(), number, {-1, 0}), end; it != end; ++it)
    {
        if (it->length() > 0)
        {
            runs.push_back(*it);
        }
    }
    return runs;
}

bool IsNumber(const std::string& run)
{
    char* end = nullptr;
    std::strtod(run.c_str(), &end);
    // The whole run must be consumed: the first test rejects a run without any number, the second
    // one with text after it.
    return end != run.c_str() && *end == '\0';
}

// Equal texts, and numbers written as %g writes them that differ by at most
// one unit in the sixth significant digit, or by 1e-7: the reference solves
// with other methods, so that a value on a rounding boundary may print one
// unit apart, and residuals of times near 1e4 (TimeDiff, MassDiff) agree to
// about 1e-8 only.
::testing::AssertionResult SameTraceLine(const std::string& got, const std::string& expected)
{
    if (got == expected)
    {
        return ::testing::AssertionSuccess();
    }
    const std::vector<std::string> a = Runs(got);
    const std::vector<std::string> b = Runs(expected);
    // A different number of runs means a different line structure, and the loop is then skipped,
    // so the index stays valid for both lists.
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
    {
        if (a[i] == b[i])
        {
            continue;
        }
        // Runs that differ may still match if both are numbers. Differing words or separators end
        // the comparison at once.
        if (!IsNumber(a[i]) || !IsNumber(b[i]))
        {
            same = false;
            break;
        }
        const double x = std::strtod(a[i].c_str(), nullptr);
        const double y = std::strtod(b[i].c_str(), nullptr);
        char printed[64];
        // Printing the parsed value again checks the format as well as the size: "1.50" is refused
        // because %g writes "1.5".
        std::snprintf(printed, sizeof printed, "%g", x);
        // For y = 743.9 the exponent is 2 - 5 = -3, so the unit is 0.001. Zero has no logarithm
        // and gets unit 0, which leaves the 1e-7 limit.
        const double unit = y == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(y))) - 5.0);
        // The factor 1.0001 leaves room for binary rounding when the values are exactly one unit
        // apart. Below 0.01 the unit is at most 1e-8, so the fixed 1e-7 decides. A NaN against a
        // number fails, since its comparison is false.
        same = a[i] == printed && std::fabs(x - y) <= std::max(1.0001 * unit, 1e-7);
    }
    if (same)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got \"" << got << "\", expected \"" << expected << "\"";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream is(text);
    // A newline at the end of the text adds no empty line, but empty lines inside the text are
    // kept and count in the comparison.
    for (std::string line; std::getline(is, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(Kite2FitSettings, SettingsGiveOrdersAndSwitches)
{
    struct Case
    {
        std::vector<int32_t> settings;
        uint32_t global, inner, final;
        bool keep, globalFit, c0, zero;
    };
    // A missing final order follows the global one as it was given: {8} and {8, 3} end with 8, and
    // {0} ends with 0 although its global order is raised to 1. Fourth values of 10 and -2 give
    // the default switches, and 15 differs from 5 just in keepGlobal. A list of five numbers is
    // ignored as a whole. A setting of -1 turns into the largest unsigned value.
    const Case cases[] = {
        {{}, 6, 2, 6, false, true, true, true},
        {{8}, 8, 2, 8, false, true, true, true},
        {{8, 3}, 8, 3, 8, false, true, true, true},
        {{8, 3, 5}, 8, 3, 5, false, true, true, true},
        {{4, 1, 3, 13}, 4, 1, 3, true, false, false, true},
        {{4, 1, 3, 1}, 4, 1, 3, false, false, true, true},
        {{4, 1, 3, 2}, 4, 1, 3, false, false, true, false},
        {{4, 1, 3, 4}, 4, 1, 3, false, true, true, false},
        {{4, 1, 3, 5}, 4, 1, 3, false, true, false, true},
        {{4, 1, 3, 10}, 4, 1, 3, false, true, true, true},
        {{4, 1, 3, 15}, 4, 1, 3, true, true, false, true},
        {{4, 1, 3, -2}, 4, 1, 3, false, true, true, true},
        {{1, 2, 3, 4, 5}, 6, 2, 6, false, true, true, true},
        // A global order of 0 is taken as 1: G(x) = x - D(x) needs the term.
        {{0}, 1, 2, 0, false, true, true, true},
        {{-1}, 0xFFFFFFFFu, 2, 0xFFFFFFFFu, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        const CKite2FitSettings s = ReadKite2FitSettings(c.settings);
        SCOPED_TRACE(::testing::PrintToString(c.settings));
        EXPECT_EQ(s.globalOrder, c.global);
        EXPECT_EQ(s.innerOrder, c.inner);
        EXPECT_EQ(s.finalOrder, c.final);
        EXPECT_EQ(s.keepGlobal, c.keep);
        EXPECT_EQ(s.globalFit, c.globalFit);
        EXPECT_EQ(s.c0Step, c.c0);
        EXPECT_EQ(s.zeroIntercept, c.zero);
    }
}

TEST(Kite2Fit, EmptyListReturnsFalseAndChangesNothing)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    // A copy, since the comparison below has to see the state from before the two calls.
    const CKite2CalibrationConstants before = Current(imp);
    EXPECT_FALSE(imp.Calibrate(owner, 0u, {}));
    EXPECT_FALSE(imp.Calibrate(owner, 10u, {}));
    EXPECT_EQ(Current(imp), before);
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(Kite2Fit, OtherOptionsHandOnTheConcatenatedPairsOfEveryRecord)
{
    CCalibrator owner(Kite2Constants());
    CRecordingKite2 imp;
    auto a = Record(1000.0, 50.0, {1.0, 2.0, 3.0}, {10.0, 20.0, 30.0});
    auto b = Record(1200.0, 60.0, {4.0, 5.0, 6.0}, {40.0, 50.0, 60.0});
    // The null entry is skipped, and the pairs keep the order of the list. Option 10 arrives
    // unchanged at the override.
    EXPECT_TRUE(imp.Calibrate(owner, 10u, {a.get(), nullptr, b.get()}));
    EXPECT_EQ(imp.m_nOption, 10);
    EXPECT_EQ(imp.m_vRaws, (V{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    EXPECT_EQ(imp.m_vMasses, (V{10.0, 20.0, 30.0, 40.0, 50.0, 60.0}));

    // Four times and two masses give two pairs; a record of another class
    // gives its pairs as well.
    auto c = Record(1000.0, 50.0, {1.0, 2.0, 3.0, 4.0}, {10.0, 20.0});
    CICRSpaceChargeCorrectionCalibrateData icr;
    icr.SetRawPositions({7.0});
    icr.SetReferenceMasses({70.0, 80.0});
    // Each record is cut to the shorter of its two lists before it is appended: two pairs from the
    // first and one from the second. Cutting after joining would pair time 3.0 with mass 70.0.
    EXPECT_TRUE(imp.Calibrate(owner, 3u, {c.get(), &icr}));
    EXPECT_EQ(imp.m_vRaws, (V{1.0, 2.0, 7.0}));
    EXPECT_EQ(imp.m_vMasses, (V{10.0, 20.0, 70.0}));
}

TEST(Kite2Fit, Mode0StoresTheIdentityGlobalPolynomialAtParentMass2465)
{
    for (const int32_t order : {3, 0})
    {
        CKite2CalibImp imp = Calibrated();
        CCalibrator owner(Kite2Constants());
        auto r = KnownRecord(1200.0, 50.0);
        // The fourth setting 0 selects the mode tested here. Order 3 gives {0, 1, 0, 0}; order 0
        // is raised to 1 and gives {0, 1}, the smallest polynomial that can hold the identity.
        r->GetFitSettings() = {order, 2, 2, 0};
        ASSERT_TRUE(imp.Calibrate(owner, 0u, {r.get()}));
        const CCalibPolynomial& global = Current(imp).globalPolynomial;
        const size_t size = order == 0 ? 2 : static_cast<size_t>(order) + 1;
        V identity(size, 0.0);
        identity[1] = 1.0;
        EXPECT_EQ(global.coefficients, identity) << order;
        EXPECT_EQ(global.parentMass, 2465.0);
        // The normalised range: the smallest fragment above 60.0 and the
        // largest, each times 2465 / P.
        EXPECT_DOUBLE_EQ(global.aux1, 70.0 * 2465.0 / 1200.0);
        EXPECT_DOUBLE_EQ(global.aux2, 743.9 * 2465.0 / 1200.0);
        EXPECT_EQ(imp.GetStatus(), 1u);
    }
}

TEST(Kite2Fit, LocalPolynomialsComeInTheOrderOfTheirParentMasses)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    std::vector<std::unique_ptr<CKite2CalibrateData>> records;
    // The parent masses are given out of order on purpose of the check: stored locals must be
    // ascending, whatever the order of the records.
    for (const double p : {1500.0, 800.0, 2000.0})
    {
        records.push_back(KnownRecord(p, 50.0));
    }
    ASSERT_TRUE(imp.Calibrate(owner, 0u, List(records)));
    const std::vector<CCalibPolynomial>& locals = Current(imp).localPolynomials;
    ASSERT_EQ(locals.size(), 3u);
    EXPECT_EQ(locals[0].parentMass, 800.0);
    EXPECT_EQ(locals[1].parentMass, 1500.0);
    EXPECT_EQ(locals[2].parentMass, 2000.0);
}

TEST(Kite2Fit, RecordsMadeFromKnownLocalPolynomialsAreRecovered)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    std::vector<std::unique_ptr<CKite2CalibrateData>> records;
    for (const double p : {2400.0, 800.0, 1500.0})
    {
        // Each record gets its own tKite, 64 for P = 2400, 48 for 800 and 55 for 1500, so the fit
        // has to use the value of the record at hand and not a shared one.
        records.push_back(KnownRecord(p, 40.0 + p / 100.0, MassesUpTo(p)));
    }
    // The first record in the list supplies the settings for the whole fit. Final order 2 gives
    // three coefficients, as many as KnownLocal has.
    records.front()->GetFitSettings() = {3, 2, 2, 0};
    ASSERT_TRUE(imp.Calibrate(owner, 0u, List(records)));
    const CKite2CalibrationConstants& cc = Current(imp);
    ASSERT_EQ(cc.localPolynomials.size(), 3u);
    for (const CCalibPolynomial& local : cc.localPolynomials)
    {
        const V expected = KnownLocal(local.parentMass);
        ASSERT_EQ(local.coefficients.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(local.coefficients[k], expected[k], 1e-6) << local.parentMass << " " << k;
        }
        // Local polynomials run over the root of the fragment mass, so their range ends are roots
        // too. For P = 800 the upper end comes from 743.9, since 0.9 * 800 is just 720.
        EXPECT_DOUBLE_EQ(local.aux1, std::sqrt(70.0));
        EXPECT_DOUBLE_EQ(local.aux2, std::sqrt(std::max(743.9, 0.9 * local.parentMass)));
    }
    ASSERT_EQ(cc.c0Coefficients.size(), 3u);
    // The intercept is exactly 0 and not merely near it, because the zero intercept is imposed and
    // not fitted.
    EXPECT_EQ(cc.c0Coefficients[0], 0.0);
    EXPECT_NEAR(cc.c0Coefficients[1], 2.0, 1e-6);
    EXPECT_NEAR(cc.c0Coefficients[2], 0.01, 1e-6);
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(Kite2Fit, OneRecordGivesTheC0SlopeThroughTheOrigin)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    auto r = KnownRecord(1600.0, 50.0);
    ASSERT_TRUE(imp.Calibrate(owner, 0u, {r.get()}));
    const V& c0 = Current(imp).c0Coefficients;
    ASSERT_EQ(c0.size(), 3u);
    EXPECT_EQ(c0[0], 0.0);
    // A single point fixes one unknown: the slope is 96 / 40 = 2.4, and the quadratic term stays
    // 0.
    EXPECT_NEAR(c0[1], KnownLocal(1600.0)[0] / 40.0, 1e-8);
    EXPECT_EQ(c0[2], 0.0);
}

TEST(Kite2Fit, FragmentsOfMass60AndTimesThatAreNotNumbersAreLeftOut)
{
    const V masses = {60.0, 147.11, 262.3, 401.7, 588.2, 743.9, 990.1};
    CKite2CalibImp plain = Calibrated();
    CKite2CalibImp withOff = Calibrated();
    CCalibrator owner(Kite2Constants());
    auto a = KnownRecord(1200.0, 50.0, masses);
    auto b = KnownRecord(1200.0, 50.0, masses);
    // A time no polynomial of the others would give, and a fragment whose
    // time is not a number: neither is used.
    V times;
    b->GetRawPositions(times);
    // Index 0 is the fragment of mass 60.0. If the limit included 60.0, this shift of 5000 would
    // bend the fit and the comparison with the plain record would fail.
    times[0] += 5000.0;
    times.push_back(std::nan(""));
    b->SetRawPositions(times);
    V withNaN = masses;
    withNaN.push_back(300.0);
    b->SetReferenceMasses(withNaN);
    b->SetTraceEnabled(1);
    ASSERT_TRUE(plain.Calibrate(owner, 0u, {a.get()}));
    ASSERT_TRUE(withOff.Calibrate(owner, 0u, {b.get()}));
    const CCalibPolynomial& p = Current(plain).localPolynomials.at(0);
    const CCalibPolynomial& q = Current(withOff).localPolynomials.at(0);
    ASSERT_EQ(p.coefficients.size(), q.coefficients.size());
    for (size_t k = 0; k < p.coefficients.size(); ++k)
    {
        // Exact equality is expected, since both fits should work on the same six pairs once the
        // unused ones are gone.
        EXPECT_EQ(p.coefficients[k], q.coefficients[k]) << k;
    }
    EXPECT_DOUBLE_EQ(p.aux1, std::sqrt(147.11));
    const std::string trace = b->GetTrace().str();
    // The trace lists the used fragments, one line each beginning with the mass, so the line for
    // 60 has to be missing while the one for 147.11 is there.
    EXPECT_EQ(trace.find("\n60;"), std::string::npos);
    EXPECT_NE(trace.find("\n147.11;"), std::string::npos);
}

TEST(Kite2Fit, OnlyKite2RecordsWithAFragmentAbove60TakePart)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    CICRSpaceChargeCorrectionCalibrateData foreign;
    foreign.SetRawPositions({1.0, 2.0});
    foreign.SetReferenceMasses({100.0, 200.0});
    // The first Kite2 record gives settings and trace, although it has no
    // fragment to fit and is left out.
    auto small = Record(1000.0, 50.0, {10.0, 20.0}, {30.0, 60.0});
    // Final order 2 from this record explains the three coefficients found below in the fit of the
    // other one.
    small->GetFitSettings() = {3, 2, 2, 0};
    small->SetTraceEnabled(1);
    auto good = KnownRecord(1200.0, 50.0);
    ASSERT_TRUE(imp.Calibrate(owner, 0u, {nullptr, &foreign, small.get(), good.get()}));
    const CKite2CalibrationConstants& cc = Current(imp);
    ASSERT_EQ(cc.localPolynomials.size(), 1u);
    EXPECT_EQ(cc.localPolynomials[0].parentMass, 1200.0);
    EXPECT_EQ(cc.localPolynomials[0].coefficients.size(), 3u);
    EXPECT_NE(small->GetTrace().str().find("KITE2 calibration Done. ErrorCode:1\n"), std::string::npos);

    // Nothing left to fit: false, nothing changed, nothing written.
    CKite2CalibImp other = Calibrated();
    const CKite2CalibrationConstants before = Current(other);
    auto unusable = Record(1000.0, 50.0, {10.0}, {50.0});
    unusable->SetTraceEnabled(1);
    // Mass 500.0 would pass the limit of 60, so it is the parent mass of 0 that rules this record
    // out.
    auto zeroParent = Record(0.0, 50.0, {1000.0}, {500.0});
    EXPECT_FALSE(other.Calibrate(owner, 0u, {nullptr, &foreign, unusable.get(), zeroParent.get()}));
    EXPECT_EQ(Current(other), before);
    EXPECT_TRUE(unusable->GetTrace().str().empty());
}

TEST(Kite2Fit, RecordsThatDoNotTakePartKeepTheirLocalEntry)
{
    CKite2CalibrationConstants cc = Kite2Constants();
    // Two old entries, at parent masses 700 and 1000, let the test tell a kept entry from a
    // replaced one.
    cc.SetPolynomials({Poly({1.0, 2.0}, 700.0, 0.0, 1.0), Poly({100.0, 1000.0, 0.01}, 1000.0, 1.0, 60.0)},
                      Poly({0.0, 1.0}, 2465.0, 0.0, 9000.0), {}, 1, 1);
    CKite2CalibImp imp = Calibrated(cc);
    CCalibrator owner(Kite2Constants());
    // Sorted, the unequal record (P 700) comes first and keeps entry 0.
    auto unequal = Record(700.0, 50.0, {1.0, 2.0, 3.0}, {100.0, 200.0});
    auto good = KnownRecord(1200.0, 50.0);
    good->GetFitSettings() = {3, 2, 2, 0};
    ASSERT_TRUE(imp.Calibrate(owner, 0u, {good.get(), unequal.get()}));
    const std::vector<CCalibPolynomial>& locals = Current(imp).localPolynomials;
    ASSERT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals[0], Poly({1.0, 2.0}, 700.0, 0.0, 1.0));
    // The good record is second after sorting, so its result replaces entry 1, and the old parent
    // mass 1000 gives way to 1200.
    EXPECT_EQ(locals[1].parentMass, 1200.0);
}

TEST(Kite2Fit, GlobalOrderFromANegativeSettingIsRefusedWith104)
{
    CKite2CalibImp imp = Calibrated();
    CCalibrator owner(Kite2Constants());
    const CKite2CalibrationConstants before = Current(imp);
    auto r = KnownRecord(1200.0, 50.0);
    // The -1 becomes the unsigned order 0xFFFFFFFF. The fit has to refuse it before it stores
    // anything, as the unchanged constants show.
    r->GetFitSettings() = {-1};
    EXPECT_FALSE(imp.Calibrate(owner, 0u, {r.get()}));
    EXPECT_EQ(imp.GetStatus(), 104u);
    EXPECT_EQ(Current(imp), before);
}

TEST(Kite2Fit, CalibrateTakesParentMassAndTKiteFromTheConstants)
{
    CKite2CalibrationConstants cc = Kite2Constants(1500.0, 50.0);
    // The adjusted 55.0 takes the place of 50.0. The times below are made with 55.0, so a fit that
    // used the unadjusted value would not match.
    cc.SetTKiteAdjusted(55.0);
    CCalibrator facade(cc);
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    const V times = TimesOf(kMasses, 55.0, KnownLocal(1500.0));
    ASSERT_TRUE(facade.Calibrate(times, kMasses));
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    CKite2CalibrationConstants fitted;
    facade.GetCalibConstants(fitted);
    ASSERT_EQ(fitted.localPolynomials.size(), 1u);
    EXPECT_EQ(fitted.localPolynomials[0].parentMass, 1500.0);
    // The fit reproduces the times under the calibrator's conversions.
    for (size_t i = 0; i < kMasses.size(); ++i)
    {
        // The tolerance is relative, one part in a million of the mass, so 70.0 is held to 7e-5
        // and 743.9 to about 7.4e-4.
        EXPECT_NEAR(facade.RawToMass(times[i]), kMasses[i], 1e-6 * kMasses[i]) << i;
    }

    // The weighted form: option 0 is the same fit, another option (not 10)
    // fails.
    EXPECT_TRUE(facade.CalibrateWithOptionWeighted(0, times, kMasses, V(times.size(), 2.0)));
    EXPECT_FALSE(facade.CalibrateWithOptionWeighted(3, times, kMasses, V(times.size(), 1.0)));
}

TEST(Kite2Fit, TraceOfTwoRecordsEqualsTheReference)
{
    CKite2CalibImp imp = Calibrated(Kite2Constants(1500.0, 50.0));
    CCalibrator owner(Kite2Constants());
    auto first = Record(kTraceParent0, kTraceTKite0, V(std::begin(kTraceTimes0), std::end(kTraceTimes0)),
                        V(std::begin(kTraceMasses0), std::end(kTraceMasses0)));
    auto second = Record(kTraceParent1, kTraceTKite1, V(std::begin(kTraceTimes1), std::end(kTraceTimes1)),
                         V(std::begin(kTraceMasses1), std::end(kTraceMasses1)));
    // Final order 3 gives the four coefficients per local polynomial that the comparison below
    // relies on.
    first->GetFitSettings() = {3, 2, 3, 0};
    first->SetTraceEnabled(1);
    // The error state of the stream is cleared first.
    first->GetTrace().setstate(std::ios::failbit);
    ASSERT_TRUE(imp.Calibrate(owner, 0u, {first.get(), second.get()}));
    ASSERT_EQ(imp.GetStatus(), 1u);

    const std::vector<std::string> got = Lines(first->GetTrace().str());
    const std::vector<std::string> expected = Lines(kKite2FitTrace);
    // The sizes are asserted first because the loop indexes both lists with the same counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        ASSERT_TRUE(SameTraceLine(got[i], expected[i])) << "line " << i + 1;
    }
    EXPECT_TRUE(second->GetTrace().str().empty());

    // The fitted polynomials agree with the reference's to 1e-5 time units
    // over their range (times near 4e4), and so does the C0 polynomial at
    // both parent masses.
    const auto value = [](const double* c, size_t n, double x)
    {
        double v = 0.0;
        // Horner's scheme from the highest power down. Testing k before the decrement lets the
        // unsigned counter end at 0 without wrapping round inside the loop.
        for (size_t k = n; k-- > 0;)
        {
            v = v * x + c[k];
        }
        return v;
    };
    const CKite2CalibrationConstants& cc = Current(imp);
    // In these arrays the first two numbers are the ends of the range and the four coefficients
    // follow from index 2, lowest power first.
    const double* locals[] = {kTraceLocal0, kTraceLocal1};
    const double parents[] = {kTraceLocalParent0, kTraceLocalParent1};
    ASSERT_EQ(cc.localPolynomials.size(), 2u);
    ASSERT_EQ(cc.c0Coefficients.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        const CCalibPolynomial& p = cc.localPolynomials[i];
        EXPECT_EQ(p.parentMass, parents[i]);
        EXPECT_NEAR(p.aux1, locals[i][0], 1e-12);
        EXPECT_NEAR(p.aux2, locals[i][1], 1e-12);
        ASSERT_EQ(p.coefficients.size(), 4u);
        for (int step = 0; step <= 10; ++step)
        {
            // Eleven evenly spaced points, both ends included. Curves are compared instead of
            // coefficients, since small opposite changes in several coefficients can cancel in the
            // value.
            const double x = p.aux1 + (p.aux2 - p.aux1) * step / 10.0;
            EXPECT_NEAR(value(p.coefficients.data(), 4, x), value(locals[i] + 2, 4, x), 1e-5) << i << " " << x;
        }
        // The C0 polynomial takes the root of the parent mass as its argument, not the mass
        // itself.
        const double root = std::sqrt(parents[i]);
        EXPECT_NEAR(value(cc.c0Coefficients.data(), 3, root), value(kTraceC0, 3, root), 1e-6) << i;
    }
    EXPECT_EQ(cc.c0Coefficients[0], 0.0);
}
