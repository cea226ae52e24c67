/*
 * Runs the least-squares fit of the space-charge calibrator on small sets of records and checks
 * the constants, the deviations written back and the refusals. A record holds raw positions,
 * reference masses, weights and, if it has one, a space-charge value. Helpers build records from
 * fixture arrays or from an exact model and pass them on as a list of pointers. The fit takes the
 * mean space charge of the records as its reference, solves for the constants together with the
 * terms in r, and must leave the earlier constants in place when it fails. The last tests cover
 * the record classes on their own.
 */
#include "IcrSpaceChargeTestSupport.h"

#include "fixtures/space_charge_fit_fixtures.inc"

#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/BaseException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

using namespace IcrSpaceChargeTest;

namespace
{

using Record = CICRSpaceChargeCorrectionCalibrateData;

// The line break at the end belongs to the message and is compared with it.
const std::string kSolveFailed = "solving equations failed for space charge correction\n";

// Omitted or empty weights become 1.0 for each raw position, so a test that wants a record without
// weights has to call SetWeights({}) afterwards. A null space leaves the record without a value,
// which is not the same as a value of 0.0.
Record MakeRecord(std::vector<double> raws, std::vector<double> masses, const double* space,
                  std::vector<double> weights = {})
{
    Record r;
    r.SetWeights(weights.empty() ? std::vector<double>(raws.size(), 1.0) : weights);
    r.SetRawPositions(raws);
    r.SetReferenceMasses(masses);
    if (space != nullptr)
    {
        r.SetSpaceChargeValue(*space);
    }
    return r;
}

// The pointer carries no length, so the caller must keep from + count inside the array.
std::vector<double> Slice(const double* values, size_t from, size_t count)
{
    return std::vector<double>(values + from, values + from + count);
}

// The list points into records and owns nothing, so records must stay alive and must not grow
// while the list is in use. The elements cannot be const because the calibrator writes mass
// deviations back into them.
std::vector<CBaseCalibrateData*> List(std::vector<Record>& records)
{
    std::vector<CBaseCalibrateData*> list;
    for (Record& r : records)
    {
        list.push_back(&r);
    }
    return list;
}

CICRSpaceChargeCorrectionCalibrationConstants ConstantsOf(const CCalibrator& facade)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc;
    facade.GetCalibConstants(cc);
    return cc;
}

// The fixtures keep three points per record in one flat array, so record 1 starts at position 3.
// It takes two records with different space charge to tell k0 from B: with a single one r would be
// the same at each point.
std::vector<Record> Mode14Records(const double* raws)
{
    std::vector<Record> records;
    for (size_t k = 0; k < 2; ++k)
    {
        records.push_back(MakeRecord(Slice(raws, 3 * k, 3), Slice(kMode14Masses, 3 * k, 3), &kMode14Spaces[k]));
    }
    return records;
}

// Records of mode 25 or 35 on f = A / m^2 + (C + k1 r) / m + B + k0 r with
// the given weights; the last record may carry no space-charge value.
std::vector<Record> ExactInverseMassRecords(bool lastWithoutValue)
{
    // The mean 110 gives r of about -0.55, -0.09 and 0.64. Without the last value the mean is (50
    // + 100 + 0) / 3 = 50, so the first two records have r = 0 and r = 1, and the third is set to
    // 0.
    const double spaces[] = {50.0, 100.0, 180.0};
    const double masses[3][4] = {{150, 300, 600, 1000}, {200, 400, 800, 1200}, {250, 450, 650, 900}};
    // A record without value counts in the mean with 0.0.
    const double mean = lastWithoutValue ? 50.0 : 110.0;
    std::vector<Record> records;
    for (size_t k = 0; k < 3; ++k)
    {
        const bool hasValue = !(lastWithoutValue && k == 2);
        const double r = hasValue ? (spaces[k] - mean) / mean : 0.0;
        std::vector<double> f, m, w;
        for (size_t i = 0; i < 4; ++i)
        {
            const double mass = masses[k][i];
            m.push_back(mass);
            f.push_back(-2e7 / (mass * mass) + (1e8 + 3e4 * r) / mass + 10.0 + 5.0 * r);
            // The weights run from 1.0 to 3.5. Points lying exactly on the model leave no
            // residual, so the weights cannot move the solution, but the second stage of mode 35
            // needs them to be there.
            w.push_back(1.0 + 0.5 * static_cast<double>(i + k));
        }
        records.push_back(MakeRecord(f, m, hasValue ? &spaces[k] : nullptr, w));
    }
    return records;
}

// Mode 14 solves for B, C and k0, with the mean 200 of both records as reference. A must come out
// as exactly 0, and the coefficient list always has five slots here: k0 goes into slot 0, and slot
// 3 is expected to be 1.0.
TEST(IcrSpaceChargeFit, Mode14FitsTheNumPyLeastSquaresSolution)
{
    struct Case
    {
        const char* name;
        const double* raws;
        double b, c, k0;
    };
    const Case cases[] = {
        {"exact", kMode14ExactRaws, kMode14ExactB, kMode14ExactC, kMode14ExactK0},
        {"noisy", kMode14NoisyRaws, kMode14NoisyB, kMode14NoisyC, kMode14NoisyK0},
    };
    for (const Case& c : cases)
    {
        CCalibrator facade(Constants(14, 0.0, 0.0, 1.0));
        std::vector<Record> records = Mode14Records(c.raws);
        ASSERT_TRUE(facade.Calibrate(0, List(records))) << c.name;
        EXPECT_EQ(facade.GetCalibrationError(), 1u) << c.name;
        const CICRSpaceChargeCorrectionCalibrationConstants cc = ConstantsOf(facade);
        EXPECT_DOUBLE_EQ(cc.spaceChargeReference, 200.0) << c.name;
        EXPECT_NEAR(cc.icrConstants.B, c.b, 1e-6) << c.name;
        EXPECT_NEAR(cc.icrConstants.C, c.c, 1e-3) << c.name;
        EXPECT_EQ(cc.icrConstants.A, 0.0) << c.name;
        ASSERT_EQ(cc.spaceChargeCoefficients.size(), 5u) << c.name;
        EXPECT_NEAR(cc.spaceChargeCoefficients[0], c.k0, 1e-6) << c.name;
        EXPECT_EQ(cc.spaceChargeCoefficients[3], 1.0) << c.name;
        EXPECT_TRUE(cc.icrConstants.rootFlag);
        // The facade wrote each record's deviations at its own space charge.
        std::vector<double> deviations;
        records[1].GetMassDeviations(deviations);
        ASSERT_EQ(deviations.size(), 3u) << c.name;
        // Compares the pointers to pick the exact row. Noisy data keep real deviations, so the
        // check against zero would fail there.
        if (c.raws == kMode14ExactRaws)
        {
            for (double d : deviations)
            {
                EXPECT_NEAR(d, 0.0, 1e-6) << c.name;
            }
        }
    }
}

// Twelve points in three records stand against five unknowns. The fixture lists the solution in
// the order B, C, A, k0, k1, which is not the order of the constants' arguments.
TEST(IcrSpaceChargeFit, Mode25FitsTheWeightedNumPySolution)
{
    std::vector<Record> records;
    for (size_t k = 0; k < 3; ++k)
    {
        records.push_back(
            MakeRecord(Slice(kMode25Raws, 4 * k, 4), Slice(kMode25Masses, 4 * k, 4), &kMode25Spaces[k]));
    }
    CCalibrator facade(Constants(25, 0.0, 0.0, 1.0));
    ASSERT_TRUE(facade.Calibrate(0, List(records)));
    const CICRSpaceChargeCorrectionCalibrationConstants cc = ConstantsOf(facade);
    // The tolerances are relative because the constants differ widely in size. fabs keeps the
    // tolerance positive where the solution may be negative.
    EXPECT_NEAR(cc.icrConstants.B, kMode25Solution[0], 1e-6 * std::fabs(kMode25Solution[0]));
    EXPECT_NEAR(cc.icrConstants.C, kMode25Solution[1], 1e-9 * kMode25Solution[1]);
    EXPECT_NEAR(cc.icrConstants.A, kMode25Solution[2], 1e-6 * std::fabs(kMode25Solution[2]));
    EXPECT_NEAR(cc.spaceChargeCoefficients[0], kMode25Solution[3], 1e-6 * std::fabs(kMode25Solution[3]));
    EXPECT_NEAR(cc.spaceChargeCoefficients[1], kMode25Solution[4], 1e-6 * std::fabs(kMode25Solution[4]));
}

// Data exactly on the first-stage model leave no residual for the second
// stage, also for a record without space-charge value, which both stages
// evaluate at r = 0.
TEST(IcrSpaceChargeFit, Mode35SecondStageFindsNoResidualOnExactData)
{
    // Slots 2 and 4 are the ones the second stage would fill from a residual, so they have to come
    // out near zero, while A and k0 return the model's -2e7 and 5. Without the last value r still
    // takes both 0 and 1, which is enough to tell k0 from B.
    for (const bool lastWithoutValue : {false, true})
    {
        std::vector<Record> records = ExactInverseMassRecords(lastWithoutValue);
        CCalibrator facade(Constants(35, 0.0, 0.0, 1.0));
        ASSERT_TRUE(facade.Calibrate(0, List(records))) << lastWithoutValue;
        const CICRSpaceChargeCorrectionCalibrationConstants cc = ConstantsOf(facade);
        EXPECT_NEAR(cc.icrConstants.A, -2e7, 1.0) << lastWithoutValue;
        EXPECT_NEAR(cc.spaceChargeCoefficients[0], 5.0, 1e-6) << lastWithoutValue;
        EXPECT_NEAR(cc.spaceChargeCoefficients[2], 0.0, 1e-5) << lastWithoutValue;
        EXPECT_NEAR(cc.spaceChargeCoefficients[4], 0.0, 1e-5) << lastWithoutValue;
        // The calibrator converts after the fit: its status is not left at
        // the "not calibrated" of the first run's refused conversions.
        EXPECT_EQ(facade.GetCalibrationError(), 1u);
        EXPECT_GT(facade.DIndexToRaw(10.0), 0.0);
    }
}

// Each row makes the equations unsolvable in another way and expects the same exception. The
// constants start with reference 200, while the records have a mean of 0, 100 or 110, so a fit
// that stored its new reference before solving would be noticed.
TEST(IcrSpaceChargeFit, FailedFitsLeaveTheConstantsAsTheyWere)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        std::vector<Record> records;
    };
    const double s1 = 100.0;
    std::vector<Case> cases;
    // One spectrum without space charge: the r column is zero.
    cases.push_back({"no space-charge term", 14,
                     {MakeRecord({1e5, 2e5, 3e5}, {1000.0, 500.0, 333.0}, nullptr)}});
    // Mode 33's u^2 / r term has no value at r = 0.
    cases.push_back({"mode 33 at r = 0", 33,
                     {MakeRecord({1e5, 2e5, 3e5, 4e5}, {1000.0, 500.0, 333.0, 250.0}, &s1)}});
    // Without weights the second stage of mode 35 has no equations.
    {
        std::vector<Record> records = ExactInverseMassRecords(false);
        for (Record& r : records)
        {
            // Removed afterwards because MakeRecord would turn empty weights into ones.
            r.SetWeights({});
        }
        cases.push_back({"mode 35 second stage", 35, records});
    }
    for (Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibrationConstants before = Mode14WithCorrection();
        // The mode to fit comes from the constants already loaded, so each row puts its own mode
        // into them.
        before.icrConstants.option = c.mode;
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(before);
        CCalibrator owner(5u);
        try
        {
            imp.Calibrate(owner, 0, List(c.records));
            ADD_FAILURE() << c.name << ": no exception";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), kSolveFailed) << c.name;
        }
        CICRSpaceChargeCorrectionCalibrationConstants after;
        imp.GetCalibConstants(after);
        EXPECT_EQ(after.spaceChargeReference, 200.0) << c.name;
        EXPECT_EQ(after.spaceChargeCoefficients, before.spaceChargeCoefficients) << c.name;
        EXPECT_EQ(after.icrConstants, before.icrConstants) << c.name;
    }
}

// The foreign record stands between two good ones. Calibrate has to refuse the list before it
// changes the constants, while CalcErrorInPPM works through the list in order and raises only when
// it reaches the foreign record. The record in front then already has its deviations, which the
// last lines check.
TEST(IcrSpaceChargeFit, RecordOfAnotherClassIsRefusedBeforeAnythingChanges)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Mode14WithCorrection());
    std::vector<Record> good = Mode14Records(kMode14ExactRaws);
    CKite2CalibrateData foreign;
    std::vector<CBaseCalibrateData*> list = {&good[0], &foreign, &good[1]};
    CCalibrator owner(5u);
    for (int pass = 0; pass < 2; ++pass)
    {
        try
        {
            if (pass == 0)
            {
                imp.Calibrate(owner, 0, list);
            }
            else
            {
                imp.CalcErrorInPPM(owner, list);
            }
            ADD_FAILURE() << "no exception";
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_EQ(e.GetTitle(), "BaseException");
            EXPECT_EQ(e.GetText(), "cast of cd failed");
        }
    }
    CICRSpaceChargeCorrectionCalibrationConstants after;
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.spaceChargeReference, 200.0);
    // The error pass had reached the first record.
    std::vector<double> deviations;
    good[0].GetMassDeviations(deviations);
    EXPECT_EQ(deviations.size(), 3u);
}

// A list that is empty or holds only null pointers gives false and no exception.
TEST(IcrSpaceChargeFit, ListsWithoutRecordsAndUnevenRecords)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Mode14WithCorrection());
    CCalibrator owner(5u);
    EXPECT_FALSE(imp.Calibrate(owner, 0, std::vector<CBaseCalibrateData*>{}));
    EXPECT_FALSE(imp.Calibrate(owner, 0, std::vector<CBaseCalibrateData*>{nullptr, nullptr}));

    // Longer weight and mass lists than raw positions: the fit runs over the
    // complete pairs, without reading past any list.
    std::vector<Record> records = Mode14Records(kMode14ExactRaws);
    // Record 0 ends up with 3 raw positions, 4 masses and 9 weights, so 3 complete pairs remain
    // and the added mass 1500 must have no influence.
    std::vector<double> masses;
    records[0].GetReferenceMasses(masses);
    masses.push_back(1500.0);
    records[0].SetReferenceMasses(masses);
    records[0].SetWeights(std::vector<double>(9, 1.0));
    // A record without weights still has to take part in this fit. If it were dropped, r would be
    // the same for all remaining points and k0 could not be told from B.
    records[1].SetWeights({});
    EXPECT_TRUE(imp.Calibrate(owner, 0, List(records)));
    CICRSpaceChargeCorrectionCalibrationConstants after;
    imp.GetCalibConstants(after);
    EXPECT_NEAR(after.icrConstants.B, kMode14ExactB, 1e-6);
    EXPECT_NEAR(after.spaceChargeCoefficients[0], kMode14ExactK0, 1e-6);
}

// The fit wants one reference more than it has constants to find: mode 4 with B and C needs 3,
// mode 5 with A, B and C needs 4. With one fewer the call returns false, although the equations
// could just be solved.
TEST(IcrSpaceChargeFit, ModesWithoutSpaceChargeTermNeedEnoughReferences)
{
    struct Case
    {
        int32_t mode;
        size_t references;
        bool fitted;
    };
    const Case cases[] = {{4, 2, false}, {4, 3, true}, {5, 3, false}, {5, 4, true}, {3, 4, true}, {6, 3, false}};
    const double masses[] = {200.0, 400.0, 700.0, 1000.0};
    for (const Case& c : cases)
    {
        // Exact data of A = 1e6 (not in mode 4), B = 10, C = 1e8.
        const double a = c.mode == 4 ? 0.0 : 1e6;
        // The raw values come from the calibrator's own MassToRaw, so the fit has to recover
        // exactly the relation that the conversions use in that mode.
        CICRSpaceChargeCorrectionCalibImp truth = Calibrated(Constants(c.mode, a, 10.0, 1e8));
        std::vector<double> raws, refs;
        for (size_t i = 0; i < c.references; ++i)
        {
            refs.push_back(masses[i]);
            raws.push_back(truth.MassToRaw(masses[i]));
        }
        CCalibrator facade(Constants(c.mode, 0.0, 0.0, 1.0));
        EXPECT_EQ(facade.Calibrate(raws, refs), c.fitted) << c.mode << " " << c.references;
        if (c.fitted)
        {
            const CICRSpaceChargeCorrectionCalibrationConstants cc = ConstantsOf(facade);
            EXPECT_NEAR(cc.icrConstants.C, 1e8, 1e-2) << c.mode;
            EXPECT_NEAR(facade.RawToMass(raws[0]), masses[0], 1e-9 * masses[0]) << c.mode;
        }
    }
}

// A correction is a pair of kind and amount. Option 9 stores kind 1 with the mean difference in
// mass: 100 against 99 and 200 against 201 differ by 1 in opposite directions, so the mean is 0.
// Option 8 stores kind 2 with the mean relative difference in ppm.
TEST(IcrSpaceChargeFit, OnePointCorrections)
{
    // Mode 2 with A = 0, B = N = 1: raw value and mass are equal.
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(2, 0.0, 1.0, 0.0, 1, 1.0));
    CCalibrator owner(5u);
    EXPECT_TRUE(imp.CalibrateWithOption(owner, 9, {100.0, 200.0}, {99.0, 201.0}));
    CICRSpaceChargeCorrectionCalibrationConstants cc;
    imp.GetCalibConstants(cc);
    EXPECT_EQ(cc.correction, (std::vector<double>{1.0, 0.0}));

    // Option 8 with every converted mass at or below 1e-10.
    CICRSpaceChargeCorrectionCalibImp reciprocal = Calibrated(Constants(4, 0.0, 10.0, 1e8));
    // 99990 converts to exactly 1000, so this puts a known correction of {1, 0} in place before
    // the refused call.
    reciprocal.CalibrateWithOption(owner, 9, {99990.0}, {1000.0});
    // These convert to 1e8 / -190 and 1e8 / -290, both negative. No pair is left for the mean, so
    // the call returns false and the correction set before stays.
    EXPECT_FALSE(reciprocal.CalibrateWithOption(owner, 8, {-200.0, -300.0}, {1000.0, 500.0}));
    reciprocal.GetCalibConstants(cc);
    EXPECT_EQ(cc.correction, (std::vector<double>{1.0, 0.0}));

    // Option 8 over the shorter list: the mean deviation in ppm.
    EXPECT_TRUE(reciprocal.CalibrateWithOption(owner, 8, {99990.0, -50.0, 7.0}, {1000.01, 2.0}));
    // The first pair gives (1000.01 - 1000) / 1000 = 10 ppm. -50 converts to a negative mass and
    // is left out of both sum and count, and 7 has no reference. The divisor is the converted
    // mass: dividing by 1000.01 would give 9.9999 and miss the tolerance.
    reciprocal.GetCalibConstants(cc);
    ASSERT_EQ(cc.correction.size(), 2u);
    EXPECT_EQ(cc.correction[0], 2.0);
    EXPECT_NEAR(cc.correction[1], 10.0, 1e-6);
}

// Each record is evaluated with its own value against the stored reference 200, and a record
// without value at r = 0. 99986 fits only the value 400, where r = 1: at r = 0 it would convert to
// 1e8 / 99996, about 40 ppm too high. The last record is back at the reference and would show it
// if the r before it stayed in use. The null entry is skipped.
TEST(IcrSpaceChargeFit, DeviationsAreEvaluatedAtEachRecordsSpaceCharge)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Mode14WithCorrection());
    CCalibrator owner(5u);
    const double atReference = 200.0;
    const double doubled = 400.0;
    // r = 0 gives B = 10, r = 1 gives B = 14.
    std::vector<Record> records = {
        MakeRecord({99990.0, 49990.0, 5.0}, {1000.0, 0.0}, nullptr),
        MakeRecord({99986.0}, {1000.0}, &doubled),
        MakeRecord({99990.0}, {1000.0}, &atReference),
    };
    std::vector<CBaseCalibrateData*> list = {&records[0], nullptr, &records[1], &records[2]};
    imp.CalcErrorInPPM(owner, list);
    std::vector<double> d;
    records[0].GetMassDeviations(d);
    // Two pairs are complete, since the third raw position has no mass. A reference mass of 0
    // cannot serve as divisor, so its deviation is given as 0.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], 0.0, 1e-9);
    EXPECT_EQ(d[1], 0.0);
    records[1].GetMassDeviations(d);
    EXPECT_NEAR(d.at(0), 0.0, 1e-9);
    records[2].GetMassDeviations(d);
    EXPECT_NEAR(d.at(0), 0.0, 1e-9);
}

// --- Records ------------------------------------------------------------------------

TEST(CalibrateDataRecords, BaseVectorsAreIndependentValues)
{
    CICRSpaceChargeCorrectionCalibrateData r;
    // Not empty at the start, so an empty result shows that the getter replaces the contents and
    // does not append.
    std::vector<double> out = {1.0};
    r.GetRawPositions(out);
    EXPECT_TRUE(out.empty());
    r.SetRawPositions({1.0, 2.0});
    r.GetReferenceMasses(out);
    EXPECT_TRUE(out.empty());
    r.SetMassDeviations({3.0});
    r.GetRawPositions(out);
    EXPECT_EQ(out, (std::vector<double>{1.0, 2.0}));
    // An assignment that cleared its target before copying would lose the vectors when an object
    // is assigned to itself.
    CICRSpaceChargeCorrectionCalibrateData& self = r;
    r = self;
    r.GetMassDeviations(out);
    EXPECT_EQ(out, std::vector<double>{3.0});
}

// Fields, vectors, fit settings and the trace switch are copied, but the trace text is not: a copy
// starts with an empty trace and the original keeps its own. Copy constructor and assignment are
// separate paths, so the loop checks a result of each.
TEST(CalibrateDataRecords, Kite2CopyKeepsItsFieldsAndStartsItsOwnTrace)
{
    CKite2CalibrateData original;
    EXPECT_EQ(original.GetParentMass(), 1000.0);
    EXPECT_EQ(original.GetTKite(), 10000.0);
    EXPECT_EQ(original.GetCalibrationMode(), 10u);
    original.SetRawPositions({1.0});
    original.SetReferenceMasses({2.0});
    original.SetMassDeviations({3.0});
    original.SetParentMass(1500.0);
    original.SetTKite(42.0);
    // The getter returns a reference, so this assignment changes the record itself.
    original.GetFitSettings() = {1, 2, 3};
    original.SetTraceEnabled(1);
    original.GetTrace() << "Parent;TKite;";

    CKite2CalibrateData copy(original);
    CKite2CalibrateData assigned;
    assigned = original;
    for (CKite2CalibrateData* r : {&copy, &assigned})
    {
        EXPECT_EQ(r->GetTraceEnabled(), 1);
        EXPECT_EQ(r->GetTrace().str(), "");
        EXPECT_EQ(r->GetParentMass(), 1500.0);
        EXPECT_EQ(r->GetTKite(), 42.0);
        EXPECT_EQ(r->GetFitSettings(), (std::vector<int32_t>{1, 2, 3}));
        std::vector<double> v;
        r->GetRawPositions(v);
        EXPECT_EQ(v, std::vector<double>{1.0});
        r->GetReferenceMasses(v);
        EXPECT_EQ(v, std::vector<double>{2.0});
        r->GetMassDeviations(v);
        EXPECT_EQ(v, std::vector<double>{3.0});
    }
    EXPECT_EQ(original.GetTrace().str(), "Parent;TKite;");
}

// The point count follows the shortest list: five positions, five masses and four intensities give
// 4. The weights, which are not set here, come back with 4 entries as well.
TEST(CalibrateDataRecords, SpaceChargeRecordPointCountAndValue)
{
    CICRSpaceChargeCorrectionCalibrateData r;
    // Starts at 7, so the 0.0 shows that the getter writes its output even when it answers false.
    double value = 7.0;
    EXPECT_FALSE(r.GetSpaceChargeValue(value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(r.GetCalibrationMode(), 11u);
    r.SetRawPositions(std::vector<double>(5, 1.0));
    r.SetReferenceMasses(std::vector<double>(5, 1.0));
    r.SetIntensities(std::vector<double>(4, 1.0));
    EXPECT_EQ(r.GetPointCount(), 4u);
    std::vector<double> w;
    r.GetWeights(w);
    EXPECT_EQ(w.size(), 4u);
    // 0.0 is a value like any other. Whether a value is present is kept apart from the number, and
    // a copy has to carry that too.
    r.SetSpaceChargeValue(0.0);
    EXPECT_TRUE(r.GetSpaceChargeValue(value));
    const CICRSpaceChargeCorrectionCalibrateData copy = r;
    EXPECT_TRUE(copy.GetSpaceChargeValue(value));
    EXPECT_EQ(copy.GetPointCount(), 4u);
}

} // namespace
