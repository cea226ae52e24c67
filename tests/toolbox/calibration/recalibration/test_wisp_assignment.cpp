// The reference assignment of WISP results: the shift of charge-known peaks
// onto their references with their further positions, the recalibration
// through the matched pairs that maps every peak, and the results that stay
// as they were (no charge-known peak, a kind without one reference per mass,
// a fit that fails, references of 0.0); records in any order move as in
// ascending order.
#include "EngineProbe.h"

#include "toolbox/calibration/recalibration/RecalibAssigner.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CWispResult;
using KORU::QOR::RecalibAssigner;
using KORU::QOR::tagWispFinderResult;
using Records = std::vector<tagWispFinderResult>;

namespace
{

constexpr double kCarrier = 1.0;
constexpr double kProton = 1.007276;
constexpr double kPolymerOrigin = 40.999786;
constexpr double kPolymerUnit = 58.04186481;

tagWispFinderResult Peak(double mz, int32_t charge)
{
    tagWispFinderResult r;
    r.SetMass(mz);
    r.m_nCharge = charge;
    r.m_bHasCharge = true;
    r.m_bChargeCertain = true;
    r.m_bHasChargeCertain = true;
    return r;
}

tagWispFinderResult Uncharged(double mz)
{
    tagWispFinderResult r;
    r.SetMass(mz);
    return r;
}

// Every further and extra position set at fixed offsets from the m/z, and
// both position lists.
tagWispFinderResult WithPositions(tagWispFinderResult r)
{
    const double m = r.m_dMass;
    r.m_dMIsoMass = m - 0.5;
    r.m_dMassExtra1 = m - 0.05;
    r.m_dMassExtra2 = m + 0.05;
    r.m_dMassExtra3 = m + 0.25;
    r.m_dMassExtra4 = m + 1.0;
    r.m_dMassExtra5 = m + 2.0;
    r.m_bHasMIsoMass = r.m_bHasMassExtra1 = r.m_bHasMassExtra2 = r.m_bHasMassExtra3 = true;
    r.m_bHasMassExtra4 = r.m_bHasMassExtra5 = true;
    r.m_vPatternMasses = {m, m + 0.5};
    r.m_vMassExtra1 = {m + 1.5};
    r.m_bHasPatternMasses = r.m_bHasVMassExtra1 = true;
    return r;
}

CWispResult Result(const Records& records)
{
    CWispResult result;
    result.SetWispPeaks(records);
    return result;
}

// The lattice kind with a spacing of 1.0002: 1000.0 is assigned 1000.2,
// 1500.0 is assigned 1500.3.
RecalibAssigner Lattice()
{
    RecalibAssigner worker(0);
    worker.SetLatticeSpacing(1.0002);
    return worker;
}

Records Shifted(RecalibAssigner worker, const Records& records, double carrier = kCarrier)
{
    CCalibrator calibrator = LinearFacade(0.0, 0.01);
    CWispResult out;
    worker.AssignWispResult(Result(records), out, calibrator, carrier, 1);
    return out.GetWispPeakList();
}

void ExpectSameMasses(const Records& a, const Records& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].m_dMass, b[i].m_dMass) << i;
        EXPECT_EQ(a[i].m_bHasMass, b[i].m_bHasMass) << i;
        EXPECT_EQ(a[i].m_dMIsoMass, b[i].m_dMIsoMass) << i;
        EXPECT_EQ(a[i].m_vPatternMasses, b[i].m_vPatternMasses) << i;
    }
}

// A member n of the polymer series, as an m/z of charge z.
double PolymerMz(int n, int32_t z)
{
    return (kPolymerOrigin + n * kPolymerUnit - kProton) / z + kProton;
}

} // namespace

TEST(WispAssignment, TheShiftMovesACharge2PeakOntoItsReferenceWithItsFurtherPositions)
{
    const tagWispFinderResult peak = WithPositions(Peak(500.5, 2));
    CWispResult input = Result({peak});
    input.SetSorted(true);
    CCalibrator calibrator = LinearFacade(0.0, 0.01);
    RecalibAssigner worker = Lattice();
    CWispResult output;
    worker.AssignWispResult(input, output, calibrator, kCarrier, 1);
    const Records out = output.GetWispPeakList();
    ASSERT_EQ(out.size(), 1U);
    const tagWispFinderResult& r = out[0];
    // (500.5 - 1) x 2 + 1 = 1000.0 is assigned 1000.2: (1000.2 - 1) / 2 + 1.
    EXPECT_NEAR(r.m_dMass, 500.6, 1e-9);
    EXPECT_NEAR(r.m_dMIsoMass - peak.m_dMIsoMass, 0.1, 1e-9);
    EXPECT_NEAR(r.m_dMassExtra1 - peak.m_dMassExtra1, 0.1, 1e-9);
    EXPECT_NEAR(r.m_dMassExtra2 - peak.m_dMassExtra2, 0.1, 1e-9);
    EXPECT_NEAR(r.m_dMassExtra3 - peak.m_dMassExtra3, 0.1, 1e-9);
    // The two extra positions and the lists stay.
    EXPECT_EQ(r.m_dMassExtra4, peak.m_dMassExtra4);
    EXPECT_EQ(r.m_dMassExtra5, peak.m_dMassExtra5);
    EXPECT_EQ(r.m_vPatternMasses, peak.m_vPatternMasses);
    EXPECT_EQ(r.m_vMassExtra1, peak.m_vMassExtra1);
    EXPECT_FALSE(output.IsSorted());
    // The shift mode leaves the calibrator as it was.
    EXPECT_EQ(calibrator, LinearFacade(0.0, 0.01));
}

TEST(WispAssignment, PeaksWithoutAKnownChargeStayInTheShiftMode)
{
    tagWispFinderResult uncertain = Peak(600.25, 2);
    uncertain.m_bChargeCertain = false;
    tagWispFinderResult noCertainty = Peak(700.25, 2);
    noCertainty.m_bHasChargeCertain = false;
    tagWispFinderResult zero = Peak(800.25, 0);
    tagWispFinderResult noMass = Peak(900.25, 1);
    noMass.m_bHasMass = false;
    const Records records = {WithPositions(Uncharged(500.25)), WithPositions(uncertain),
                             WithPositions(noCertainty), WithPositions(zero), WithPositions(noMass)};
    ExpectSameMasses(Shifted(Lattice(), records), records);
}

TEST(WispAssignment, RecordsHandedInOutOfOrderMoveAsInOrder)
{
    const Records ascending = {WithPositions(Peak(500.5, 2)), Uncharged(1200.0),
                               WithPositions(Peak(1500.0, 1))};
    const Records inOrder = Shifted(Lattice(), ascending);
    ASSERT_EQ(inOrder.size(), 3U);
    EXPECT_NEAR(inOrder[0].m_dMass, 500.6, 1e-9);
    EXPECT_EQ(inOrder[1].m_dMass, 1200.0);
    EXPECT_NEAR(inOrder[2].m_dMass, 1500.3, 1e-9);

    // Descending, and mixed: each record gets its own move, and the output
    // keeps the order handed in.
    for (const std::vector<size_t>& order : {std::vector<size_t>{2, 1, 0}, std::vector<size_t>{1, 2, 0}})
    {
        Records shuffled;
        for (const size_t i : order)
        {
            shuffled.push_back(ascending[i]);
        }
        const Records out = Shifted(Lattice(), shuffled);
        ASSERT_EQ(out.size(), 3U);
        for (size_t k = 0; k < order.size(); ++k)
        {
            EXPECT_EQ(out[k].m_dMass, inOrder[order[k]].m_dMass) << k;
            EXPECT_EQ(out[k].m_dMIsoMass, inOrder[order[k]].m_dMIsoMass) << k;
        }
    }
}

TEST(WispAssignment, AKindWithoutOneReferencePerMassLeavesACopyOfTheInput)
{
    const Records records = {WithPositions(Peak(500.5, 2)), WithPositions(Peak(1500.0, 1))};
    for (const int32_t mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        // The list kind pairs 1000.2 with the first peak only: one reference
        // for two masses.
        RecalibAssigner list(2);
        list.SetReferenceList({1000.1});
        RecalibAssigner unknown(7);
        for (RecalibAssigner* worker : {&list, &unknown})
        {
            CCalibrator calibrator = LinearFacade(0.0, 0.01);
            CWispResult output = Result({Uncharged(1.0)});
            worker->AssignWispResult(Result(records), output, calibrator, kCarrier, mode);
            ExpectSameMasses(output.GetWispPeakList(), records);
            EXPECT_EQ(calibrator, LinearFacade(0.0, 0.01));
        }
    }
}

TEST(WispAssignment, AnOffSeriesPeakIsNeitherShiftedNorFitted)
{
    // Polymer members of charge 1 and 2 measured 0.05 heavy, and one peak
    // off the series, which the polymer kind assigns 0.0.
    const double offSeries = PolymerMz(14, 1) + 20.0;
    const Records records = {Peak(PolymerMz(12, 2) + 0.05, 2), Peak(PolymerMz(12, 1) + 0.05, 1),
                             Peak(offSeries, 1), Peak(PolymerMz(20, 1) + 0.05, 1)};
    const Records out = Shifted(RecalibAssigner(3), records, kProton);
    ASSERT_EQ(out.size(), 4U);
    EXPECT_NEAR(out[0].m_dMass, PolymerMz(12, 2), 1e-6);
    EXPECT_NEAR(out[1].m_dMass, PolymerMz(12, 1), 1e-6);
    EXPECT_EQ(out[2].m_dMass, offSeries);
    EXPECT_NEAR(out[3].m_dMass, PolymerMz(20, 1), 1e-6);
}

TEST(WispAssignment, TheRecalibrationFitsTheMatchedPairsAndMapsEveryPeak)
{
    // A linear calibration whose slope is 50 ppm heavy: every m/z is 50 ppm
    // heavy. On-series peaks of charges 1 and 2, an off-series one and two
    // without a charge.
    constexpr double kSlope = 0.01;
    const double scale = 1.0 + 50e-6;
    const double offSeries = PolymerMz(14, 1) + 20.0;
    Records truth = {WithPositions(Peak(PolymerMz(10, 2), 2)), WithPositions(Uncharged(700.0)),
                     WithPositions(Peak(PolymerMz(12, 1), 1)), WithPositions(Peak(offSeries, 1)),
                     WithPositions(Peak(PolymerMz(30, 2), 2)), WithPositions(Uncharged(1400.0)),
                     WithPositions(Peak(PolymerMz(28, 1), 1))};
    std::sort(truth.begin(), truth.end(),
              [](const tagWispFinderResult& a, const tagWispFinderResult& b)
              { return a.m_dMass < b.m_dMass; });
    Records measured = truth;
    for (tagWispFinderResult& r : measured)
    {
        for (double* v : {&r.m_dMass, &r.m_dMIsoMass, &r.m_dMassExtra1, &r.m_dMassExtra2, &r.m_dMassExtra3,
                          &r.m_dMassExtra4, &r.m_dMassExtra5})
        {
            *v *= scale;
        }
        for (double& v : r.m_vPatternMasses)
        {
            v *= scale;
        }
        for (double& v : r.m_vMassExtra1)
        {
            v *= scale;
        }
    }

    CCalibrator calibrator = LinearFacade(0.0, kSlope * scale);
    RecalibAssigner worker(3);
    CWispResult output;
    worker.AssignWispResult(Result(measured), output, calibrator, kProton, 0);
    EXPECT_EQ(worker.GetCorrection(), 0); // switched on for the assignment only
    ASSERT_EQ(calibrator.GetCalibrationError(), 1U);
    // Had the off-series peak been fitted to 0.0, the line would be far off.
    EXPECT_NEAR(calibrator.IndexToMass(100000), 100000 * kSlope, 1e-6);

    const Records out = output.GetWispPeakList();
    ASSERT_EQ(out.size(), truth.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        SCOPED_TRACE(i);
        const tagWispFinderResult& r = out[i];
        const tagWispFinderResult& t = truth[i];
        EXPECT_NEAR(r.m_dMass, t.m_dMass, 1e-6);
        EXPECT_NEAR(r.m_dMIsoMass, t.m_dMIsoMass, 1e-6);
        EXPECT_NEAR(r.m_dMassExtra3, t.m_dMassExtra3, 1e-6);
        EXPECT_NEAR(r.m_dMassExtra5, t.m_dMassExtra5, 1e-6);
        ASSERT_EQ(r.m_vPatternMasses.size(), 2U);
        EXPECT_NEAR(r.m_vPatternMasses[1], t.m_vPatternMasses[1], 1e-6);
        ASSERT_EQ(r.m_vMassExtra1.size(), 1U);
        EXPECT_NEAR(r.m_vMassExtra1[0], t.m_vMassExtra1[0], 1e-6);
    }
}

TEST(WispAssignment, AFailedFitLeavesThePeaksAsTheyWere)
{
    // Without any charge-known peak the recalibration fits nothing: the
    // calibrator reports the failure and no peak loses its m/z.
    const Records records = {WithPositions(Uncharged(700.0)), WithPositions(Uncharged(1400.0))};
    CCalibrator calibrator = LinearFacade(0.0, 0.01);
    RecalibAssigner worker(3);
    CWispResult output;
    worker.AssignWispResult(Result(records), output, calibrator, kProton, 0);
    EXPECT_NE(calibrator.GetCalibrationError(), 1U);
    ExpectSameMasses(output.GetWispPeakList(), records);

    // The same through one object as input and output.
    CWispResult same = Result(records);
    CCalibrator another = LinearFacade(0.0, 0.01);
    worker.AssignWispResult(same, same, another, kProton, 0);
    ExpectSameMasses(same.GetWispPeakList(), records);
}
