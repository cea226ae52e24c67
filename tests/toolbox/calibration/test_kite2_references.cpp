// The Kite2 reference operations: the choice among found peaks, the
// assignment through the search slot, the recalibration from reference
// pairs, and the facade's guards of both operations.
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/ReferencePeakAssignment.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace KORU::QOR;
using namespace Kite2Test;

namespace
{

using V = std::vector<double>;
using Peaks = std::vector<tagWispFinderResult>;

// The mass of the peak chosen, or -1.0 for none.
double Chosen(const Peaks& peaks, double reference, double offset, double tolerance, ReferencePeakChoice choice)
{
    // The result stays in a named local because the chosen pointer is read in the return
    // statement. No case uses a negative mass, so -1.0 cannot be mistaken for a peak.
    const CReferencePeakSearchResult found = SortedResult(peaks);
    const tagWispFinderResult* p =
        ChooseReferencePeak(found.byIntensity, found.byGoodness, reference, offset, tolerance, choice);
    return p == nullptr ? -1.0 : p->m_dMass;
}

// Coefficients run from the constant term upwards, in powers of the root of the mass. The tests
// below rely on the parent mass 1000.0 and the time offset 50.0 fixed here.
CKite2CalibrationConstants Constants(std::vector<double> c = {100.0, 1000.0, 0.01})
{
    return Kite2Constants(1000.0, 50.0, std::move(c));
}

// Takes a snapshot by value, so a state read before an operation can be compared with the state
// after it.
CKite2CalibrationConstants ConstantsOf(CCalibrator& facade)
{
    CKite2CalibrationConstants cc;
    facade.GetCalibConstants(cc);
    return cc;
}

// Evaluates the polynomial by Horner's rule from the highest coefficient down. For {100.0, 1000.0,
// 0.01} at s = 20.0, the root of mass 400.0, v runs 0.01, 1000.2, 20104.0. The argument is the
// root, not the mass, and the time offset is not included.
double Value(const std::vector<double>& c, double s)
{
    double v = 0.0;
    // The test reads k before the decrement, so index 0 is still visited and an empty list gives
    // 0.0 without reading an element.
    for (size_t k = c.size(); k-- > 0;)
    {
        v = v * s + c[k];
    }
    return v;
}

// The profile handed to the assignment: its length sets the mass axis
// (index = time; masses up to about 800).
const V kProfile(30000, 1.0);

} // namespace

TEST(ReferencePeakChoice, ChoiceAmongTheFoundPeaks)
{
    using C = ReferencePeakChoice;
    // Every case is searched for the reference 500.0; only the peaks, the offset, the tolerance
    // and the choice vary. An expected value of -1.0 means that no peak may be chosen.
    struct Case
    {
        const char* name;
        Peaks peaks;
        double offset;
        double tolerance;
        C choice;
        double expected;
    };
    // Boundary masses such as 499.75, 500.25 and 500.5 are exact in binary, so the distances
    // really are equal to each other or to the tolerance. The nearest choice includes the
    // tolerance itself, the other one does not. In the goodness cases 80.0 * 0.9 = 72 beats 100.0
    // * 0.5 = 50, while 80.0 * 0.6 = 48 does not. With offset 1.0 the expected mass is 499.0,
    // which puts the far more intense peak at 500.0 outside the tolerance of 0.5.
    const Case cases[] = {
        {"no peak", {}, 0.0, 1.0, C::Nearest, -1.0},
        {"tolerance 0, exact match, nearest", {Peak(500.0, 10.0, 0.5)}, 0.0, 0.0, C::Nearest, 500.0},
        {"tolerance 0, near match, nearest", {Peak(500.001, 10.0, 0.5)}, 0.0, 0.0, C::Nearest, -1.0},
        {"tolerance 0, exact match, other choice", {Peak(500.0, 10.0, 0.5)}, 0.0, 0.0, C::IntensityOrGoodness, -1.0},
        {"exactly at the tolerance, nearest", {Peak(500.5, 10.0, 0.5)}, 0.0, 0.5, C::Nearest, 500.5},
        {"exactly at the tolerance, other", {Peak(500.5, 10.0, 0.5)}, 0.0, 0.5, C::IntensityOrGoodness, -1.0},
        {"equal distances: the more intense", {Peak(499.75, 100.0, 0.9), Peak(500.25, 200.0, 0.1)}, 0.0, 1.0,
         C::Nearest, 500.25},
        {"nearest beats more intense", {Peak(500.4, 900.0, 0.9), Peak(499.9, 10.0, 0.1)}, 0.0, 1.0, C::Nearest,
         499.9},
        {"most intense inside the tolerance", {Peak(501.5, 900.0, 0.9), Peak(500.4, 50.0, 0.1), Peak(499.9, 10.0, 0.1)},
         0.0, 1.0, C::IntensityOrGoodness, 500.4},
        {"goodness x intensity larger: the better scored",
         {Peak(500.1, 100.0, 0.5), Peak(500.2, 80.0, 0.9)}, 0.0, 1.0, C::IntensityOrGoodness, 500.2},
        {"goodness x intensity smaller: the more intense",
         {Peak(500.1, 100.0, 0.5), Peak(500.2, 80.0, 0.6)}, 0.0, 1.0, C::IntensityOrGoodness, 500.1},
        {"masses within 1e-6: the same peak", {Peak(500.1, 100.0, 0.5), Peak(500.1000005, 80.0, 0.9)}, 0.0, 1.0,
         C::IntensityOrGoodness, 500.1},
        {"goodness of at most 1e-6", {Peak(500.1, 100.0, 0.0), Peak(500.2, 80.0, 1e-7)}, 0.0, 1.0,
         C::IntensityOrGoodness, 500.1},
        {"offset: expected at r - o", {Peak(499.0, 10.0, 0.5), Peak(500.0, 100.0, 0.5)}, 1.0, 0.5, C::Nearest, 499.0},
        {"offset, other choice", {Peak(499.0, 10.0, 0.5), Peak(500.0, 100.0, 0.5)}, 1.0, 0.5,
         C::IntensityOrGoodness, 499.0},
    };
    for (const Case& c : cases)
    {
        // Exact comparison is right here: the chosen mass is handed through, not computed.
        EXPECT_EQ(Chosen(c.peaks, 500.0, c.offset, c.tolerance, c.choice), c.expected) << c.name;
    }
}

TEST(ReferencePeakChoice, WindowHalfWidth)
{
    // A negative tolerance does not narrow the window. At 10.0 the half width is still 60.0, but
    // at 10.5 it is 60.0 + 10.5 = 70.5, so the width jumps instead of growing evenly from 60.0.
    EXPECT_EQ(ReferenceSearchHalfWidth(-1.0), 60.0);
    EXPECT_EQ(ReferenceSearchHalfWidth(10.0), 60.0);
    EXPECT_EQ(ReferenceSearchHalfWidth(10.5), 70.5);
}

TEST(Kite2AssignReferencePeaks, KeptReferencesMeasuredMassesAndRecordsStayParallel)
{
    // The index set here should arrive in the output record, which shows that the record comes
    // from the found peak and not just from its mass.
    tagWispFinderResult marked = Peak(700.2, 50.0, 0.5);
    marked.SetIndex(42);
    const CSearchInstalled search({Peak(499.0, 10.0, 0.5), marked, Peak(900.0, 10.0, 0.5)});
    CCalibrator facade(Constants());
    // The old entry must be gone afterwards, since results replace the list and are not appended
    // to it.
    V measured = {1.0};
    // With tolerance 0.5, reference 500.0 and offset 1.0 look for 499.0 and find it. Nothing lies
    // near 600.0, so that reference is dropped. 700.0 takes the peak at 700.2. The three output
    // lists must lose the same entry, or later pairing by position would join a mass to the wrong
    // reference.
    V references = {500.0, 600.0, 700.0};
    // A short offset list counts as padded with 0.0.
    const V offsets = {1.0};
    // Starts longer than the result, so the call also has to shrink the records to the references
    // it kept.
    std::vector<tagPeakFinderResult> peaks(3);
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, offsets, peaks, {"GlyGly", "Ala"}, 1, 0.5),
              1u);
    EXPECT_EQ(references, (V{500.0, 700.0}));
    EXPECT_EQ(measured, (V{499.0, 700.2}));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].m_dMass, 499.0);
    EXPECT_EQ(peaks[1].m_nIndex, 42u);
    EXPECT_TRUE(peaks[1].m_bHasIndex);
    EXPECT_EQ(peaks[1].m_dAbsIntensity, 50.0);

    // One finder for the call, one window of +-60 per reference, the
    // Kite2 settings, the building blocks and one mass per data point.
    const CSearchState& s = SearchState();
    EXPECT_EQ(s.opened, 1u);
    // The count includes 600.0: a window is searched for each reference, whether or not a peak is
    // then kept.
    ASSERT_EQ(s.windows.size(), 3u);
    EXPECT_EQ(s.windows[1], (std::pair<double, double>{540.0, 660.0}));
    EXPECT_EQ(s.settings, ReferencePeakSearchSettings::Kite2);
    EXPECT_EQ(s.buildingBlocks, (std::vector<std::string>{"GlyGly", "Ala"}));
    // The size is asserted first because the next lines index into the axis; a shorter one would
    // be read out of bounds.
    ASSERT_EQ(s.axisSize, kProfile.size());
    EXPECT_NEAR(s.axis[25000], facade.DIndexToMass(25000.0), 1e-9 * s.axis[25000]);
    EXPECT_GT(s.axis[25000], 500.0);
}

TEST(Kite2AssignReferencePeaks, WindowsToleranceAndFinderStatuses)
{
    const CSearchInstalled search({Peak(500.0, 10.0, 0.5), Peak(510.0, 20.0, 0.5)});
    CCalibrator facade(Constants());
    V measured;
    std::vector<tagPeakFinderResult> peaks;

    // Tolerance 10.5: windows of +-70.5; the more intense peak is taken.
    V references = {500.0};
    // Choice 0 goes by intensity or goodness. The peak at 510.0 is 10.0 away, just inside 10.5,
    // and has twice the intensity at the same goodness, so it beats the exact match at 500.0.
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 0, 10.5), 1u);
    EXPECT_EQ(SearchState().windows.back(), (std::pair<double, double>{429.5, 570.5}));
    EXPECT_EQ(measured, V{510.0});

    // A negative tolerance counts as 0.0: only an exact match, and only with
    // the nearest choice.
    references = {500.0};
    // Choice 1 is the nearest peak. Its limit is inclusive, so a distance of 0.0 still passes a
    // tolerance of 0.0.
    facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, -1.0);
    EXPECT_EQ(measured, V{500.0});
    references = {500.0};
    // Choice 2 behaves as the non-nearest choice, whose limit is strict: a distance of 0.0 is not
    // below 0.0, so even the exact match is refused.
    facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 2, -1.0);
    EXPECT_TRUE(references.empty());
    EXPECT_TRUE(measured.empty());

    // A reference whose finder call reports another status than 1 is
    // dropped, whatever the result holds.
    for (int failing = 0; failing < 3; ++failing)
    {
        // Each round spoils one of the three statuses and leaves the other two at their defaults,
        // so every status has to be checked by itself.
        CReferencePeakSearchResult status;
        (failing == 0 ? status.parameterStatus : failing == 1 ? status.findStatus : status.resultStatus) = 101;
        // One scripted status stands against two equal references: one search fails and the other
        // succeeds, leaving one entry.
        SearchState().statuses = {status};
        references = {500.0, 500.0};
        // A failed search costs only its own reference; the operation as a whole still returns 1.
        EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), 1u);
        EXPECT_EQ(references, V{500.0}) << failing;
        EXPECT_EQ(peaks.size(), 1u) << failing;
    }
}

TEST(Kite2AssignReferencePeaks, OverlappingWindowsMayTakeTheSamePeak)
{
    const CSearchInstalled search({Peak(500.1, 10.0, 0.5)});
    CCalibrator facade(Constants());
    V measured;
    // The only peak is 0.1 from the first reference and 0.2 from the second, both within 0.5. A
    // peak is not used up by a match, so measured masses may hold duplicates.
    V references = {500.0, 500.3};
    std::vector<tagPeakFinderResult> peaks;
    facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 0, 0.5);
    EXPECT_EQ(references, (V{500.0, 500.3}));
    EXPECT_EQ(measured, (V{500.1, 500.1}));
}

TEST(Kite2AssignReferencePeaks, EmptyListAndEmptySlot)
{
    CCalibrator facade(Constants());
    V measured = {1.0};
    V references;
    std::vector<tagPeakFinderResult> peaks(2);
    {
        // Installed for this block only, so that the calls after it meet an empty slot.
        const CSearchInstalled search({Peak(500.0, 10.0, 0.5)});
        EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), 1u);
        EXPECT_TRUE(measured.empty());
        EXPECT_TRUE(peaks.empty());
        // With no references the outputs are emptied, but no finder is opened.
        EXPECT_EQ(SearchState().opened, 0u);
    }
    // Without a finder behind the slot: 105, the references and records as
    // they were.
    references = {500.0};
    // The first part emptied the records, so they are filled again; otherwise leaving them alone
    // could not be told from clearing them.
    peaks.resize(2);
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), 105u);
    EXPECT_EQ(references, V{500.0});
    EXPECT_EQ(peaks.size(), 2u);
    // The 105 is only returned. The calibrator's own status stays 1, so it remains usable.
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
}

TEST(Kite2AssignReferencePeaks, CalibratorThatIsNotValidReports100)
{
    const CSearchInstalled search({Peak(500.0, 10.0, 0.5)});
    CCalibrator owner(Constants());
    // This implementation was never given constants. Calling it directly goes past the facade's
    // guard, and the owner passed in is calibrated, so the 100 has to come from the
    // implementation's own check.
    CKite2CalibImp fresh;
    V measured;
    V references = {500.0};
    std::vector<tagPeakFinderResult> peaks;
    EXPECT_EQ(fresh.AssignReferencePeaks(owner, kProfile, measured, references, peaks, {}, 1, 0.5), 100u);
}

TEST(ReferenceOperationsOfTheFacade, GuardsOfBothOperations)
{
    const CSearchInstalled search({Peak(500.0, 10.0, 0.5)});
    struct Case
    {
        const char* name;
        bool implementation;
        uint32_t status;
        uint32_t expected;
    };
    const Case cases[] = {
        {"no implementation", false, 1, 100},
        {"not calibrated", true, 100, 100},
        {"another status", true, 103, 103},
        {"calibrated", true, 1, 1},
    };
    for (const Case& c : cases)
    {
        // The number alone builds a facade without an implementation; its status is therefore not
        // set below.
        CCalibrator facade = c.implementation ? CCalibrator(Constants()) : CCalibrator(5u);
        if (c.implementation)
        {
            facade.SetStatus(c.status);
        }
        V measured = {1.0};
        V references = {500.0};
        std::vector<tagPeakFinderResult> peaks;
        EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), c.expected)
            << c.name;
        // Emptied before the guard; filled only when forwarded.
        EXPECT_EQ(measured, c.expected == 1 ? V{500.0} : V{}) << c.name;

        measured = {1.0};
        references = {500.0};
        // The overload with an offset list has to pass the same guard; an empty list means no
        // offsets.
        EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, {}, peaks, {}, 1, 0.5), c.expected)
            << c.name;

        // Without an implementation there are no constants to read, so the value is a filler that
        // is not compared.
        const CKite2CalibrationConstants before = c.implementation ? ConstantsOf(facade) : Constants();
        EXPECT_EQ(facade.RecalibrateWithReferences({400.0}, {400.5}, 0), c.expected) << c.name;
        // Only refused runs are compared. The calibrated run is meant to change its constants, as
        // one pair moves the adjusted time offset.
        if (c.implementation && c.expected != 1)
        {
            facade.SetStatus(1);
            EXPECT_EQ(ConstantsOf(facade), before) << c.name;
        }
    }
}

TEST(ReferenceOperationsOfTheFacade, BaseBodyOfTheRecalibrationChangesNothing)
{
    CTOFCalibrationConstants tof = FragmentTest::UnitTof();
    CCalibrator facade(tof);
    // Shows that the facade is calibrated, so the result 1 below comes from the forwarded call and
    // not from a guard.
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    const double before = facade.MassToRaw(400.0);
    EXPECT_EQ(facade.RecalibrateWithReferences({400.0}, {401.0}, 0), 1u);
    EXPECT_EQ(facade.MassToRaw(400.0), before);
}

TEST(ReferenceOperationsOfTheFacade, AnExceptionOfTheSearchLeaves101)
{
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit the slot.
    SetReferencePeakSearchOpener([](const CReferencePeakSearchSetup&) -> std::unique_ptr<IReferencePeakSearch>
                                 { throw std::runtime_error("finder failed"); });
    CCalibrator facade(Constants());
    V measured;
    V references = {500.0};
    std::vector<tagPeakFinderResult> peaks;
    // The exception must reach the caller and still leave a failure status behind, so a caller
    // that catches it does not go on with a status of 1.
    EXPECT_THROW(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), std::runtime_error);
    EXPECT_EQ(facade.GetCalibrationError(), 101u);
    // The slot is shared by all tests and no guard object empties it here. The checks above are
    // EXPECT rather than ASSERT, so a failing one cannot return early and leave the throwing
    // opener installed.
    SetReferencePeakSearchOpener(nullptr);
}

TEST(Kite2RecalibrateWithReferences, OnePairMovesTheEffectiveTKite)
{
    CCalibrator facade(Constants());
    // Both times are taken before the recalibration, since the call changes the conversion. From
    // 400.0 to 400.5 the root grows by about 0.0125, worth about 12.5 time units, so the adjusted
    // offset ends near 62.5.
    const double ta = facade.MassToRaw(400.0);
    const double tb = facade.MassToRaw(400.5);
    EXPECT_EQ(facade.RecalibrateWithReferences({400.0}, {400.5}, 0), 1u);
    const CKite2CalibrationConstants cc = ConstantsOf(facade);
    EXPECT_DOUBLE_EQ(cc.tKiteAdjusted, 50.0 + (tb - ta));
    EXPECT_GT(cc.tKiteAdjusted, 50.0);
    // The nominal offset is kept; only the adjusted one carries the correction.
    EXPECT_EQ(cc.tKite, 50.0);
    // The reference's time is now where the measured mass was.
    EXPECT_NEAR(facade.MassToRaw(400.0), tb, 1e-9);
}

TEST(Kite2RecalibrateWithReferences, TwoOrMorePairsLeaveOneLocalPolynomialThroughTheParent)
{
    CCalibrator facade(Constants());
    const V measured = {200.1, 400.3, 799.2};
    V times;
    // The times must be computed with the old constants, because the measured masses are only
    // meaningful under the calibration that produced them.
    facade.MassToRaw(measured, times);
    EXPECT_EQ(facade.RecalibrateWithReferences({200.0, 400.0, 800.0}, measured, 0), 1u);
    const CKite2CalibrationConstants cc = ConstantsOf(facade);
    ASSERT_EQ(cc.localPolynomials.size(), 1u);
    EXPECT_EQ(cc.localPolynomials[0], cc.parentPolynomial);
    EXPECT_TRUE(cc.c0Coefficients.empty());
    const V& p = cc.parentPolynomial.coefficients;
    ASSERT_EQ(p.size(), 3u);
    // The linear coefficient is held. The two conditions checked next are then enough to fix the
    // other two coefficients.
    EXPECT_EQ(p[1], 1000.0);
    // Through (sqrt P, T_last), and residuals that sum to zero.
    EXPECT_NEAR(Value(p, std::sqrt(1000.0)), times.back() - 50.0, 1e-8);
    double sum = 0.0;
    const V references = {200.0, 400.0, 800.0};
    for (size_t i = 0; i < 3; ++i)
    {
        // The times include the offset of 50.0 and the polynomial does not, so it is subtracted
        // before comparing. Signed residuals are summed: single ones may differ from zero as long
        // as they cancel.
        sum += Value(p, std::sqrt(references[i])) - (times[i] - 50.0);
    }
    EXPECT_NEAR(sum, 0.0, 1e-8);
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
}

TEST(Kite2RecalibrateWithReferences, PairsByRankOverTheShorterLength)
{
    // Builds a new facade for each run, so no result rests on an earlier recalibration.
    const auto result = [](const V& references, const V& measured, int32_t option)
    {
        CCalibrator facade(Constants());
        facade.RecalibrateWithReferences(references, measured, option);
        return ConstantsOf(facade);
    };
    const CKite2CalibrationConstants ascending = result({200.0, 400.0, 800.0}, {200.1, 400.3, 799.2}, 0);
    // Both lists are ranked by mass before pairing, so 200.0 meets 200.1 whatever the input order.
    // The option value 7 in the next check makes no difference to the result.
    EXPECT_EQ(result({800.0, 400.0, 200.0}, {200.1, 400.3, 799.2}, 0), ascending);
    EXPECT_EQ(result({800.0, 400.0, 200.0}, {799.2, 200.1, 400.3}, 7), ascending);
    // The fourth reference, 1200.0, has no measured partner and is ignored.
    EXPECT_EQ(result({200.0, 400.0, 800.0, 1200.0}, {200.1, 400.3, 799.2}, 0), ascending);
    // Two pairs must give another result; without this check, a recalibration that did nothing
    // would pass the equalities above.
    EXPECT_NE(result({200.0, 400.0}, {200.1, 400.3}, 0), ascending);
}

TEST(Kite2RecalibrateWithReferences, UnusableInputIsRefusedWith109)
{
    struct Case
    {
        const char* name;
        V coefficients;
        V references;
        V measured;
    };
    // Two coefficients leave no quadratic term to adjust. With both references at the parent mass
    // no pair lies away from the fixed point, so nothing determines the curvature. A NaN has no
    // place in a ranking and would spread into the coefficients.
    const Case cases[] = {
        {"two coefficients", {100.0, 1000.0}, {200.0, 400.0}, {200.1, 400.2}},
        {"every reference at the parent mass", {100.0, 1000.0, 0.01}, {1000.0, 1000.0}, {1000.1, 1000.2}},
        {"a mass that is not a number", {100.0, 1000.0, 0.01}, {200.0, std::nan("")}, {200.1, 400.2}},
    };
    for (const Case& c : cases)
    {
        CCalibrator facade(Constants(c.coefficients));
        const CKite2CalibrationConstants before = ConstantsOf(facade);
        EXPECT_EQ(facade.RecalibrateWithReferences(c.references, c.measured, 0), 109u) << c.name;
        EXPECT_EQ(ConstantsOf(facade), before) << c.name;
        // The refusal is reported by the return value alone; the calibrator stays valid with its
        // old constants.
        EXPECT_EQ(facade.GetCalibrationError(), 1u) << c.name;
    }

    // Empty lists apply the constants again unchanged.
    CCalibrator facade(Constants());
    const CKite2CalibrationConstants before = ConstantsOf(facade);
    // The shorter list sets the number of pairs, so one measured mass without a reference counts
    // as no pairs. That is a success, not a 109.
    EXPECT_EQ(facade.RecalibrateWithReferences({}, {400.0}, 0), 1u);
    EXPECT_EQ(ConstantsOf(facade), before);
}
