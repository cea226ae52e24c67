// The standard finder (type 1) through the finder handle: its parameter
// completion, positions from the calibration, the copy into peak records,
// the peak limit, border intensities, the mass correction, the search near
// one mass and the refit.

#include "tests/toolbox/peaks/finders/StandardFinderTestSupport.h"

#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/IntensityCorrections.h"
#include "toolbox/peaks/finders/StandardFinderImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Loaded into a status before a call, so that a call which leaves its status unwritten fails the
// comparison with 1 instead of passing by accident.
constexpr uint32_t kUntouched = 77;
// mass = 1000 + 0.5 index.
constexpr double kStart = 1000.0;
// At this step index 40 lies at mass 1020 and index 120 at 1060, the two peak positions most tests
// below rely on.
constexpr double kStep = 0.5;

// A linear axis whose index-range conversion gives one mass too few.
class CShortRangeDouble final : public CAxisTransformatorDouble
{
public:
    CShortRangeDouble() : CAxisTransformatorDouble({kStart, kStep, 0.0, 1.0, 4}) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        // Cloning must give this same class. A clone of the base type would lose the shortened
        // conversion below and the test using it would see a complete axis.
        return Koru::ZOP::NewZOPObject<CShortRangeDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "short range double"; }
    void IndexRangeToMasses(int32_t first, int32_t last, std::vector<double>& masses) const override
    {
        CAxisTransformatorDouble::IndexRangeToMasses(first, last, masses);
        // Dropping the last mass makes the count differ from the number of points, for example 199
        // masses for 200 intensities. The range asked for must hold at least one index, since
        // pop_back on an empty vector is undefined.
        masses.pop_back();
    }

private:
    double MassOfRaw(double raw) const override { return m_Values.a + m_Values.b * raw; }
    // Inverse of MassOfRaw, so mass 1060 gives raw position 120. The slope b must not be zero.
    double RawOfMass(double mass) const override { return (mass - m_Values.a) / m_Values.b; }
};

// The two vectors run in parallel: x[i] is the position of intensity y[i]. Tests that need unequal
// lengths cut a copy instead of changing the pair.
struct Spectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

// Triangles of half-base 6 points at the indexes with the heights.
Spectrum Triangles(size_t n, const std::vector<size_t>& apexes, const std::vector<double>& heights)
{
    Spectrum s{Axis(n, kStart, kStep), std::vector<double>(n, 0.0)};
    // The loop runs over the apexes and reads heights unchecked, so heights needs at least as many
    // entries. Apexes less than 12 points apart would overlap at their flanks.
    for (size_t i = 0; i < apexes.size(); ++i)
    {
        AddTriangle(s.y, apexes[i], 6, heights[i]);
    }
    return s;
}

// The known noise of 1.0 makes signal to noise numerically equal to the intensity, which the
// record test uses. The calibration agrees with the x axis of Triangles, so both give the same
// masses.
CStandardFinderParameter Calibrated(int32_t width = 2)
{
    return KnownNoiseParameter(width, 1.0, LinearAxis(kStart, kStep));
}

// The same parameter without the calibration (its noise is then the
// histogram level; the minimum intensity keeps the flanks' noise out).
CStandardFinderParameter Uncalibrated(int32_t width = 2)
{
    CStandardFinderParameter parameter;
    parameter.SetPeakWidth(1.0);
    // This has to follow SetPeakWidth, because setting the width in mass clears the width in
    // points.
    parameter.SetPeakWidthPoints(static_cast<uint32_t>(width));
    parameter.SetMinimumIntensity(10.0);
    return parameter;
}

CFinder Standard(const CStandardFinderParameter& parameter)
{
    // Registration comes before the handle is made, so that the finder type is known when the
    // handle asks for it. It runs again for each finder a test creates.
    RegisterPeakFinders();
    CFinder finder(kStandardFinderType);
    uint32_t status = kUntouched;
    finder.SetParameter(parameter, &status);
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ(status, 1u);
    return finder;
}

const CStandardFinderImp& Imp(CFinder& finder)
{
    // The cast to a reference throws std::bad_cast if the handle holds another implementation, so
    // a wrong type ends the test instead of yielding a null pointer. Callers use the reference
    // while the finder is still alive.
    return dynamic_cast<const CStandardFinderImp&>(*finder.CreateImplementation());
}

CPeakFinderResult ResultOf(CFinder& finder)
{
    CPeakFinderResult result;
    uint32_t status = kUntouched;
    finder.GetResult(result, &status);
    // A status of 1 is demanded here, so a test that expects GetResult to fail has to call it
    // directly, as RefusedSpectraGiveTheirStatus does.
    EXPECT_EQ(status, 1u);
    return result;
}

// The order of the result is kept and not sorted, so comparing these masses with a list also
// checks the order of the peaks.
std::vector<double> Masses(const CPeakFinderResult& result)
{
    std::vector<double> masses;
    for (const auto& peak : result.GetPeaks())
    {
        masses.push_back(peak.m_dMass);
    }
    return masses;
}

// y is taken by value, which gives Find a modifiable copy and lets tests pass braces such as {1.0,
// 9.0, 1.0}. x stays a pointer because null is a case of its own. A null y cannot be expressed
// here, so such tests call the finder directly.
uint32_t Find(CFinder& finder, const std::vector<double>* x, std::vector<double> y)
{
    uint32_t status = kUntouched;
    finder.Find(x, &y, &status);
    return status;
}

TEST(StandardFinder, ParameterOfAnotherClassIsRefusedAndTheOwnKept)
{
    CStandardFinderParameter own;
    // Completion would fill in 0.0 for a missing minimum, so 7.0 shows that the earlier parameter
    // survived and was not replaced by defaults.
    own.SetMinimumIntensity(7.0);
    CFinder finder = Standard(own);
    uint32_t status = kUntouched;
    finder.SetParameter(CSumPeakFinderParameter(), &status);
    EXPECT_EQ(status, kStandardWrongParameter);
    double minimum = 0.0;
    EXPECT_TRUE(Imp(finder).GetParameter().GetMinimumIntensity(minimum));
    EXPECT_EQ(minimum, 7.0);
}

// The getter of the parameter reports the value as set.
template <class Owner, class T>
void ExpectSet(const CStandardFinderParameter& p, bool (Owner::*getter)(T&) const, T expected)
{
    // T is deduced from both the getter and the expected value, so the literals must match
    // exactly, such as 5u for an unsigned getter. Owner is a separate template parameter because
    // some getters belong to the base class and some to the derived one.
    T value{};
    EXPECT_TRUE((p.*getter)(value));
    EXPECT_EQ(value, expected);
}

TEST(StandardFinder, ParameterIsCompletedWithDefaults)
{
    CStandardFinderParameter given;
    // Only the width in points is given here. Completion then sets the missing mass width to 0.0,
    // and that step discards the 5, as the check on GetPeakWidthPoints shows.
    given.SetPeakWidthPoints(5);
    given.SetMaxNumberOfPeaks(3);
    CFinder finder = Standard(given);
    const CStandardFinderParameter& p = Imp(finder).GetParameter();
    ExpectSet(p, &CBaseFinderParameter::GetPeakWidth, 0.0);
    // Setting the peak width clears the width in points.
    uint32_t points = 0;
    EXPECT_FALSE(p.GetPeakWidthPoints(points));
    ExpectSet(p, &CBaseFinderParameter::GetRelativeThresholdBasePeak, 0.0);
    ExpectSet(p, &CBaseFinderParameter::GetMinimumIntensity, 0.0);
    ExpectSet(p, &CBaseFinderParameter::GetMaximumIntensity, 8.98846567431158e307);
    ExpectSet(p, &CBaseFinderParameter::GetCentroidLevelPercent, 80.0);
    ExpectSet(p, &CStandardFinderParameter::GetOption2, 0u);
    ExpectSet(p, &CStandardFinderParameter::GetOption1, 1u);
    ExpectSet(p, &CBaseFinderParameter::GetOption9, 4u);
    double floor = 0.0;
    EXPECT_FALSE(p.GetOption6(floor));

    // Given values stay.
    CStandardFinderParameter own;
    // With the mass width given as well, completion has no reason to set it, and the 5 points set
    // next survive.
    own.SetPeakWidth(0.3);
    own.SetPeakWidthPoints(5);
    // These values differ from the defaults checked above (0 against 1, 3 against 0, 50 against
    // 80, 7 against 4), so a default written over a given value would be noticed.
    own.SetOption1(0);
    own.SetOption2(3);
    own.SetCentroidLevelPercent(50.0);
    own.SetMaxNumberOfPeaks(3);
    own.SetOption9(7);
    CFinder other = Standard(own);
    const CStandardFinderParameter& q = Imp(other).GetParameter();
    ExpectSet(q, &CBaseFinderParameter::GetPeakWidthPoints, 5u);
    ExpectSet(q, &CStandardFinderParameter::GetOption1, 0u);
    ExpectSet(q, &CStandardFinderParameter::GetOption2, 3u);
    ExpectSet(q, &CBaseFinderParameter::GetCentroidLevelPercent, 50.0);
    ExpectSet(q, &CBaseFinderParameter::GetOption9, 7u);
}

TEST(StandardFinder, SixValueNoiseDescriptorSetsTheNoiseFloors)
{
    struct Case
    {
        std::vector<double> descriptor;
        bool set;
        double floorA;
        double floorB;
    };
    // With exactly six values, element 3 becomes option 6 and element 5 becomes option 7, here 3.0
    // and 5.0. Five or seven values leave both options unset, and the outputs keep their initial
    // 0.0.
    const Case cases[] = {{{1.0, 2.0, 0.0, 3.0, 0.0, 5.0}, true, 3.0, 5.0},
                          {{1.0, 2.0, 0.0, 3.0, 0.0}, false, 0.0, 0.0},
                          {{1.0, 2.0, 0.0, 3.0, 0.0, 5.0, 6.0}, false, 0.0, 0.0}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter given;
        given.SetOption8(c.descriptor);
        CFinder finder = Standard(given);
        const CStandardFinderParameter& p = Imp(finder).GetParameter();
        double a = 0.0;
        double b = 0.0;
        EXPECT_EQ(p.GetOption6(a), c.set) << c.descriptor.size();
        EXPECT_EQ(p.GetOption7(b), c.set) << c.descriptor.size();
        EXPECT_DOUBLE_EQ(a, c.floorA);
        EXPECT_DOUBLE_EQ(b, c.floorB);
    }
}

TEST(StandardFinder, PeakLimitWithoutKeyKeepsTheMostIntense)
{
    std::vector<size_t> apexes;
    std::vector<double> heights;
    for (size_t i = 0; i < 15; ++i)
    {
        apexes.push_back(20 + 30 * i);
        // Since 7 and 15 share no factor, i * 7 % 15 takes each value from 0 to 14 once. The
        // heights are thus distinct, from 100 to 240, and scrambled against mass: 100, 170, 240,
        // 160 and so on.
        heights.push_back(100.0 + static_cast<double>((i * 7) % 15) * 10.0);
    }
    const Spectrum s = Triangles(480, apexes, heights);
    CStandardFinderParameter parameter = Calibrated();
    parameter.SetMaxNumberOfPeaks(10);
    CFinder finder = Standard(parameter);
    ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
    const CPeakFinderResult result = ResultOf(finder);
    ASSERT_EQ(result.GetPeaks().size(), 10u);
    std::vector<double> expected = heights;
    // The ten largest heights run from 240 down to 150. The found intensities are compared without
    // sorting, so the limited list must also come out in descending intensity, not in the mass
    // order of an unlimited search.
    std::sort(expected.begin(), expected.end(), std::greater<>());
    expected.resize(10);
    std::vector<double> found;
    for (const auto& peak : result.GetPeaks())
    {
        found.push_back(peak.m_dAbsIntensity);
    }
    EXPECT_EQ(found, expected);
}

TEST(StandardFinder, RecordsCarryTheEntriesInDescendingMassOrder)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    CFinder finder = Standard(Calibrated());
    ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
    const CPeakFinderResult result = ResultOf(finder);
    ASSERT_EQ(result.GetPeaks().size(), 2u);
    EXPECT_EQ(Masses(result), (std::vector<double>{kStart + 120 * kStep, kStart + 40 * kStep}));
    for (const auto& peak : result.GetPeaks())
    {
        EXPECT_TRUE(peak.m_bHasMass && peak.m_bHasAbsIntensity && peak.m_bHasSignalToNoise && peak.m_bHasFwhm &&
                    peak.m_bHasArea && peak.m_bHasLeftIndex && peak.m_bHasRightIndex && peak.m_bHasLeftY &&
                    peak.m_bHasRightY);
        EXPECT_FALSE(peak.m_bHasIndex);
        // A triangle of half-base 6 falls to half its height 3 points from the apex on either
        // side, so the full width is 6 points or 3.0 in mass.
        EXPECT_NEAR(peak.m_dFwhm, 6.0 * kStep, 1e-9);
        EXPECT_EQ(peak.m_dSignalToNoise, peak.m_dAbsIntensity);
        // The border indexes are stored as doubles, hence the cast. The record's border intensity
        // must equal the input at that very point, with no interpolation.
        EXPECT_EQ(peak.m_dLeftY, s.y[static_cast<size_t>(peak.m_dLeftIndex)]);
        EXPECT_EQ(peak.m_dRightY, s.y[static_cast<size_t>(peak.m_dRightIndex)]);
        EXPECT_GT(peak.m_dArea, 0.0);
    }
}

TEST(StandardFinder, PositionsComeFromTheCalibrationWithoutXOrOfAnotherLength)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    const std::vector<double> shorter(s.x.begin(), s.x.begin() + 150);
    // This axis has the right length but other values: index 120 is at 120.0 instead of 1060. The
    // first mass therefore tells whether the given x or the calibration supplied the positions.
    const std::vector<double> shifted = Axis(200, 0.0, 1.0);
    struct Case
    {
        const char* what;
        const std::vector<double>* x;
        double first;
    };
    const Case cases[] = {{"absent", nullptr, kStart + 120 * kStep},
                          {"shorter", &shorter, kStart + 120 * kStep},
                          {"given", &shifted, 120.0}};
    for (const Case& c : cases)
    {
        CFinder finder = Standard(Calibrated());
        ASSERT_EQ(Find(finder, c.x, s.y), 1u) << c.what;
        const std::vector<double> masses = Masses(ResultOf(finder));
        ASSERT_EQ(masses.size(), 2u) << c.what;
        EXPECT_NEAR(masses[0], c.first, 1e-9) << c.what;
    }
}

TEST(StandardFinder, RefusedSpectraGiveTheirStatus)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    const std::vector<double> shorter(s.x.begin(), s.x.begin() + 150);
    struct Case
    {
        const char* what;
        CStandardFinderParameter parameter;
        const std::vector<double>* x;
        bool y;
        uint32_t status;
        size_t peaksAfter;
    };
    CStandardFinderParameter throwing = Calibrated();
    throwing.SetCalibrationTransformator(Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(
        CThrowingTransformatorDouble::Kind::ObjectModel, false));
    CStandardFinderParameter throwingStandard = Calibrated();
    throwingStandard.SetCalibrationTransformator(Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(
        CThrowingTransformatorDouble::Kind::Standard, false));
    CStandardFinderParameter shortRange = Calibrated();
    shortRange.SetCalibrationTransformator(Koru::ZOP::NewZOPObject<CShortRangeDouble>());
    CStandardFinderParameter emptyCalibration = Uncalibrated();
    // An empty pointer is set on purpose: an option that is present but holds no transformator
    // must be treated like a missing calibration.
    emptyCalibration.SetCalibrationTransformator(TransformatorDoublePtr());
    // The previous search found two peaks; a refusal keeps them, except
    // a length mismatch without calibration, which leaves none (and whose
    // status GetResult then reports).
    const Case cases[] = {
        {"no intensities", Uncalibrated(), &s.x, false, kStandardNoIntensities, 2},
        {"no x, no calibration", Uncalibrated(), nullptr, true, kStandardNoCalibration, 2},
        {"no x, empty calibration", emptyCalibration, nullptr, true, kStandardNoCalibration, 2},
        {"conversion throws", throwing, nullptr, true, kStandardNoCalibration, 2},
        {"conversion throws a standard exception", throwingStandard, nullptr, true, kStandardNoCalibration, 2},
        {"conversion short", shortRange, nullptr, true, kStandardNoCalibration, 2},
        {"shorter x, no calibration", Uncalibrated(), &shorter, true, kStandardLengthMismatch, 0},
    };
    for (const Case& c : cases)
    {
        CFinder finder = Standard(Uncalibrated());
        // Each case starts with a fresh finder and a successful search, so there are two old peaks
        // whose fate can be checked after the refused one.
        ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
        ASSERT_EQ(ResultOf(finder).GetPeaks().size(), 2u);
        uint32_t status = kUntouched;
        finder.SetParameter(c.parameter, &status);
        std::vector<double> y = s.y;
        status = kUntouched;
        // Called directly because the helper Find cannot pass null intensities.
        finder.Find(c.x, c.y ? &y : nullptr, &status);
        EXPECT_EQ(status, c.status) << c.what;
        // A refusal before the search hands out the previous peaks; the
        // search that had begun to replace them reports its failure.
        CPeakFinderResult after;
        status = kUntouched;
        finder.GetResult(after, &status);
        EXPECT_EQ(status, c.peaksAfter == 0 ? c.status : 1u) << c.what;
        EXPECT_EQ(after.GetPeaks().size(), c.peaksAfter) << c.what;
    }
}

TEST(StandardFinder, EmptySpectrumGivesAnEmptyResult)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    for (const bool calibrated : {false, true})
    {
        CFinder finder = Standard(calibrated ? Calibrated() : Uncalibrated());
        ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
        const std::vector<double> none;
        EXPECT_EQ(Find(finder, &none, {}), 1u);
        EXPECT_TRUE(ResultOf(finder).GetPeaks().empty());
        if (calibrated)
        {
            // The search is repeated so that there are peaks to clear again; otherwise the empty
            // result could be left over from the previous call. This part needs the calibration
            // because x is null.
            ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
            EXPECT_EQ(Find(finder, nullptr, {}), 1u);
            EXPECT_TRUE(ResultOf(finder).GetPeaks().empty());
        }
        // One point, and equal ends, find nothing.
        EXPECT_EQ(Find(finder, &s.x, {5.0}), calibrated ? 1u : kStandardLengthMismatch);
        const std::vector<double> flat{3.0, 4.0, 3.0};
        // The middle intensity of 9 is a clear apex, yet no peak may be reported because the axis
        // begins and ends at the same position, 3.0.
        EXPECT_EQ(Find(finder, &flat, {1.0, 9.0, 1.0}), 1u);
        EXPECT_TRUE(ResultOf(finder).GetPeaks().empty());
    }
}

TEST(StandardFinder, AreaThatIsNotAFiniteNumberStaysUnset)
{
    // Two equal positions inside the peak: the integration refuses an axis
    // that does not increase strictly.
    Spectrum s = Triangles(120, {30, 80}, {300.0, 500.0});
    // The second triangle covers indexes 74 to 86, so the repeated position falls inside it and
    // leaves the first one, around index 30, intact. In the result the damaged peak is entry 0,
    // because the higher mass comes first.
    s.x[82] = s.x[81];
    CFinder finder = Standard(Uncalibrated());
    ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
    const CPeakFinderResult result = ResultOf(finder);
    ASSERT_EQ(result.GetPeaks().size(), 2u);
    EXPECT_FALSE(result.GetPeaks()[0].m_bHasArea);
    EXPECT_TRUE(result.GetPeaks()[0].m_bHasFwhm);
    EXPECT_TRUE(result.GetPeaks()[1].m_bHasArea);
}

TEST(StandardFinder, ResultIsCopiedIntoPeakListsAndSumResultsOnly)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    CFinder finder = Standard(Calibrated());
    // Asking before any search is not an error: the status is 1 and the list is empty.
    EXPECT_TRUE(ResultOf(finder).GetPeaks().empty());
    ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
    CSumPeakFinderResult sum;
    uint32_t status = kUntouched;
    finder.GetResult(sum, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sum.GetNumPeaks(), 2u);
    EXPECT_DOUBLE_EQ(sum.GetMass(0), kStart + 120 * kStep);
    CWispResult wisp;
    status = kUntouched;
    finder.GetResult(wisp, &status);
    // The refused result object must also stay empty, so the class is checked before anything is
    // copied.
    EXPECT_EQ(status, kStandardWrongResult);
    EXPECT_EQ(wisp.GetNumPeaks(), 0u);
}

TEST(StandardFinder, MassCorrectionNeedsACalibration)
{
    const Spectrum s = Triangles(200, {40, 120}, {3000.0, 50000.0});
    tagIntensityCorrection correction;
    correction.scanCount = 2;
    correction.coefficients = {5.0, 2.0, 1.0};
    correction.offsetDivisor = 1.0;
    correction.offsetNumerator = 0.0;

    CStandardFinderParameter plain = Uncalibrated();
    plain.SetOption10(correction);
    CFinder uncorrected = Standard(plain);
    // Unlike a refusal before the search, this failure comes with new peaks: GetResult still
    // succeeds and hands them out with their masses uncorrected.
    EXPECT_EQ(Find(uncorrected, &s.x, s.y), kStandardNoCalibration);
    EXPECT_EQ(Masses(ResultOf(uncorrected)), (std::vector<double>{kStart + 120 * kStep, kStart + 40 * kStep}));

    CStandardFinderParameter calibrated = Calibrated();
    calibrated.SetOption10(correction);
    CFinder corrected = Standard(calibrated);
    ASSERT_EQ(Find(corrected, &s.x, s.y), 1u);
    const CPeakFinderResult result = ResultOf(corrected);
    ASSERT_EQ(result.GetPeaks().size(), 2u);
    // The correction on the fractional data positions, back to masses.
    const TransformatorDoublePtr axis = LinearAxis(kStart, kStep);
    std::vector<double> positions{120.0, 40.0};
    // Intensities and positions are paired by index and follow the result order, highest mass
    // first. The expected values come from the correction function itself, so the test covers its
    // use on data positions and the conversion back to mass, not its formula.
    ASSERT_EQ(CorrectPositionsByIntensity(correction, axis, {50000.0, 3000.0}, positions), 1u);
    EXPECT_NEAR(result.GetPeaks()[0].m_dMass, axis->DIndexToMass(positions[0]), 1e-9);
    EXPECT_NEAR(result.GetPeaks()[1].m_dMass, axis->DIndexToMass(positions[1]), 1e-9);
    // Guards against a correction that moves nothing, with which the two comparisons above would
    // pass even if the finder skipped it.
    EXPECT_NE(result.GetPeaks()[0].m_dMass, kStart + 120 * kStep);
}

TEST(StandardFinder, PeakAtMassNeedsStoredDataAndAPeakResult)
{
    CFinder finder = Standard(Calibrated());
    CPeakFinderResult list;
    uint32_t status = kUntouched;
    // FindPeakAtMass works on the spectrum put in by SetData, so it fails on a finder that has had
    // none.
    EXPECT_FALSE(finder.FindPeakAtMass(1020.0, list, &status));
    EXPECT_EQ(status, kStandardNoStoredData);

    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    status = kUntouched;
    finder.SetData(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);
    CWispResult wisp;
    status = kUntouched;
    EXPECT_FALSE(finder.FindPeakAtMass(1020.0, wisp, &status));
    EXPECT_EQ(status, kStandardWrongResult);
}

TEST(StandardFinder, PeakAtMassIsTheNearestInTheWindowWithBorderIntensities)
{
    // Peaks at 1020 and 1060; the window reaches 1 % of the mass (plus
    // margins) beyond the neighbours of the mass's point, Flag1 a further
    // 4 %.
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    struct Case
    {
        double mass;
        bool wide;
        bool found;
        double peak;
    };
    // At 1040 one percent is about 10, which reaches neither peak. With the further 4 percent the
    // window is about 52 to each side and holds both peaks, so the distance decides: 1045 is 15
    // from 1060 and 25 from 1020, and 1035 is the mirror case.
    const Case cases[] = {{1021.0, false, true, 1020.0}, {1058.0, false, true, 1060.0},
                          {1040.0, false, false, 0.0},   {1045.0, true, true, 1060.0},
                          {1035.0, true, true, 1020.0}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter parameter = Calibrated();
        parameter.SetFlag1(c.wide);
        CFinder finder = Standard(parameter);
        uint32_t status = kUntouched;
        finder.SetData(&s.x, &s.y, &status);
        ASSERT_EQ(status, 1u);
        CPeakFinderResult before;
        // One blank record is put in beforehand. A miss must leave it there, and a hit must
        // replace it, so the list has one entry either way and the mass check tells the two apart.
        before.AppendPeak(tagPeakFinderResult());
        CPeakFinderResult list = before;
        status = kUntouched;
        EXPECT_EQ(finder.FindPeakAtMass(c.mass, list, &status), c.found) << c.mass;
        EXPECT_EQ(status, 1u) << c.mass;
        if (!c.found)
        {
            EXPECT_EQ(list.GetPeaks().size(), 1u);
            continue;
        }
        ASSERT_EQ(list.GetPeaks().size(), 1u) << c.mass;
        const tagPeakFinderResult& peak = list.GetPeaks()[0];
        EXPECT_NEAR(peak.m_dMass, c.peak, 1e-9) << c.mass;
        // Left and right y are intensities of the spectrum, not positions.
        ASSERT_TRUE(peak.m_bHasLeftY && peak.m_bHasRightY);
        EXPECT_EQ(peak.m_dLeftY, s.y[static_cast<size_t>(peak.m_dLeftIndex)]);
        EXPECT_EQ(peak.m_dRightY, s.y[static_cast<size_t>(peak.m_dRightIndex)]);
        // A mass here would be at least 1000, so a value below 1 rules out a position. It also
        // places the border at the foot of the peak, as one point up the flank is already 50 or
        // more.
        EXPECT_LT(peak.m_dLeftY, 1.0);
        // The finder's result is that one peak too; a sum result takes it
        // as well.
        EXPECT_EQ(Masses(ResultOf(finder)), Masses(list));
        CSumPeakFinderResult sum;
        status = kUntouched;
        EXPECT_TRUE(finder.FindPeakAtMass(c.mass, sum, &status));
        EXPECT_EQ(sum.GetNumPeaks(), 1u);
    }
}

TEST(StandardFinder, StoredSpectrumWithShorterIntensitiesIsSearchedWithinThem)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    // The cut at 130 points keeps the peak at index 120 whole, since its flank ends at 126.
    const std::vector<double> y(s.y.begin(), s.y.begin() + 130);
    CFinder finder = Standard(Calibrated());
    uint32_t status = kUntouched;
    finder.SetData(&s.x, &y, &status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(Imp(finder).GetCore().Size(), 130u);
    // A mass beyond the stored points looks next to the last of them.
    CPeakFinderResult list;
    // The last x is 1099.5, while the last stored point, index 129, lies at 1064.5. Searching from
    // there finds the peak at 1060.
    EXPECT_TRUE(finder.FindPeakAtMass(s.x.back(), list, &status));
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(Masses(list), std::vector<double>{1060.0});
}

TEST(StandardFinder, RefusedStoreKeepsTheStoredSpectrum)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    CFinder finder = Standard(Calibrated());
    uint32_t status = kUntouched;
    finder.SetData(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);
    CStandardFinderParameter throwing = Calibrated();
    throwing.SetCalibrationTransformator(Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(
        CThrowingTransformatorDouble::Kind::Standard, false));
    finder.SetParameter(throwing, &status);
    // The length of 50 differs from the stored 200, so the size of the core reveals whether the
    // refused data got in.
    const std::vector<double> other(50, 1.0);
    status = kUntouched;
    // Null x forces the conversion through the calibration, which throws. The exception has to end
    // as a status and must not leave the finder.
    finder.SetData(nullptr, &other, &status);
    EXPECT_EQ(status, kStandardNoCalibration);
    status = kUntouched;
    finder.SetData(&s.x, nullptr, &status);
    EXPECT_EQ(status, kStandardNoIntensities);
    EXPECT_EQ(Imp(finder).GetCore().Size(), 200u);
}

TEST(StandardFinder, RefitMovesThePeaksOntoTheGaussianCentres)
{
    Spectrum s{Axis(300, kStart, kStep), std::vector<double>(300, 0.0)};
    // Centres between grid points are needed here: the highest sample near 80.3 is index 80, off
    // by 0.15 in mass, far beyond the 1e-6 allowed after the refit.
    AddGaussian(s.y, 80.3, 4.0, 800.0);
    AddGaussian(s.y, 200.7, 5.0, 600.0);
    for (const bool withX : {true, false})
    {
        CFinder finder = Standard(Calibrated(3));
        ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
        uint32_t status = kUntouched;
        // Without x the positions come from the calibration, which describes the same axis, so
        // both passes must reach the same values.
        finder.RefinePeaks(withX ? &s.x : nullptr, &s.y, &status);
        EXPECT_EQ(status, 1u);
        const CPeakFinderResult result = ResultOf(finder);
        ASSERT_EQ(result.GetPeaks().size(), 2u);
        EXPECT_NEAR(result.GetPeaks()[0].m_dMass, kStart + 200.7 * kStep, 1e-6);
        EXPECT_NEAR(result.GetPeaks()[1].m_dMass, kStart + 80.3 * kStep, 1e-6);
        EXPECT_NEAR(result.GetPeaks()[1].m_dAbsIntensity, 800.0, 1e-4);
        // The full width at half maximum of a Gaussian is 2.35482 times its sigma. For a sigma of
        // 4 points at a step of 0.5 that gives about 4.71 in mass.
        EXPECT_NEAR(result.GetPeaks()[1].m_dFwhm, 4.0 * kStep * 2.35482, 1e-4);
    }
    CFinder finder = Standard(Uncalibrated());
    uint32_t status = kUntouched;
    finder.RefinePeaks(&s.x, nullptr, &status);
    EXPECT_EQ(status, kStandardNoIntensities);
    finder.RefinePeaks(nullptr, &s.y, &status);
    EXPECT_EQ(status, kStandardNoCalibration);
}

TEST(StandardFinder, CopiedHandleKeepsTheResult)
{
    const Spectrum s = Triangles(200, {40, 120}, {300.0, 500.0});
    CFinder finder = Standard(Calibrated());
    ASSERT_EQ(Find(finder, &s.x, s.y), 1u);
    CFinder copy(finder);
    EXPECT_EQ(Masses(ResultOf(copy)), Masses(ResultOf(finder)));
    // The copy searches on its own.
    EXPECT_EQ(Find(copy, &s.x, std::vector<double>(200, 0.0)), 1u);
    EXPECT_TRUE(ResultOf(copy).GetPeaks().empty());
    EXPECT_EQ(ResultOf(finder).GetPeaks().size(), 2u);
}

} // namespace
} // namespace KORU::TEST::FINDERS
