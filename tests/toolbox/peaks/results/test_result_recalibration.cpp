// The calibrator facade on peak records and peak lists.

#include "SumPlaceholders.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Checks that CCalibrator recalibrates whole records and results as its single-value methods
// recalibrate numbers. Constants and Recalibrating build a calibrator whose saved and current
// constants differ; the tests work out expected numbers with the scalar calls and then run
// records, peak lists, WISP results and sum results through the overloads of RecalibrateMass and
// RecalibrateMasses. Status 1 means success. A single record without a mass is refused and left as
// it was. AssignReferencePeaks is tested apart, for which of its outputs it empties.
CTOFCalibrationConstants Constants(double c1)
{
    CTOFCalibrationConstants cc;
    cc.delay = 1000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 50.0;
    cc.c1 = c1;
    cc.c2 = 1e-3;
    return cc;
}

// A TOF facade whose saved constants differ from the current ones by 80 ppm
// in c1.
CCalibrator Recalibrating()
{
    CCalibrator calibrator(Constants(1e6));
    // The order matters: the first constants have to be saved before the new ones replace them, or
    // there would be no difference to recalibrate by. c1 goes from 1000000 to 1000080.
    calibrator.SaveCalibConstants();
    calibrator.SetCalibConstants(Constants(1e6 * 1.00008));
    // An ASSERT macro cannot be used in a function that returns a value, so a failure here is
    // recorded and the test goes on.
    EXPECT_EQ(calibrator.GetCalibrationError(), 1u);
    return calibrator;
}

tagPeakFinderResult Record(bool width, bool borders)
{
    tagPeakFinderResult r;
    r.SetMass(800.0);
    r.SetArea(50.0);
    if (width)
    {
        r.SetFwhm(0.02);
    }
    if (borders)
    {
        r.SetLeftIndex(20000.0);
        r.SetRightIndex(20040.0);
    }
    return r;
}

TEST(PeakRecordRecalibration, MassAndWidthFollowTheirOwnFormsAndTheAreaItsRule)
{
    CCalibrator calibrator = Recalibrating();
    double mass = 800.0;
    ASSERT_EQ(calibrator.RecalibrateMass(mass), 1u);
    // Without a real shift, a recalibration that did nothing would pass the mass comparison below.
    ASSERT_NE(mass, 800.0);
    double width = 0.02;
    // The width is converted at 800.0, the mass before the shift, and a record has to do the same.
    ASSERT_EQ(calibrator.RecalibrateMassWidth(800.0, width), 1u);
    // With neither width nor borders, the area is scaled by the factor that a small trial width of
    // 0.001 at the same mass undergoes.
    double probe = 0.001;
    ASSERT_EQ(calibrator.RecalibrateMassWidth(800.0, probe), 1u);
    double borderArea = 50.0;
    ASSERT_EQ(calibrator.RecalibrateArea(20000.0, 20040.0, borderArea), 1u);

    // The first row has both width and borders and expects the border result, so borders win over
    // the width, and the width over the trial factor.
    const struct
    {
        const char* name;
        bool width;
        bool borders;
        double area;
    } cases[] = {
        {"borders", true, true, borderArea},
        {"width", true, false, 50.0 * width / 0.02},
        {"neither", false, false, 50.0 * probe / 0.001},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tagPeakFinderResult r = Record(c.width, c.borders);
        EXPECT_EQ(calibrator.RecalibrateMass(r), 1u);
        EXPECT_DOUBLE_EQ(r.m_dMass, mass);
        if (c.width)
        {
            EXPECT_DOUBLE_EQ(r.m_dFwhm, width);
        }
        EXPECT_DOUBLE_EQ(r.m_dArea, c.area);
        EXPECT_NE(r.m_dArea, 50.0);
    }
}

TEST(PeakRecordRecalibration, RefusesARecordWithoutMassAndAnUncalibratedFacade)
{
    CCalibrator calibrator = Recalibrating();
    tagPeakFinderResult noMass;
    noMass.SetArea(3.0);
    EXPECT_EQ(calibrator.RecalibrateMass(noMass), CalibrationStatus::kPeakWithoutMass);
    EXPECT_EQ(noMass.m_dArea, 3.0);

    CCalibrator uncalibrated(1u);
    tagPeakFinderResult r = Record(true, false);
    EXPECT_EQ(uncalibrated.RecalibrateMass(r), CalibrationStatus::kNotCalibrated);
    EXPECT_EQ(r.m_dMass, 800.0);
}

TEST(PeakRecordRecalibration, PeakListGoesRecordByRecord)
{
    CCalibrator calibrator = Recalibrating();
    CPeakFinderResult list;
    list.AppendPeak(Record(true, false));
    list.AppendPeak(tagPeakFinderResult()); // no mass: its 108 is ignored
    EXPECT_EQ(calibrator.RecalibrateMasses(list), 1u);
    tagPeakFinderResult expected = Record(true, false);
    // The single-record call gives the expected values, so list and record must agree exactly,
    // without rounding slack.
    calibrator.RecalibrateMass(expected);
    EXPECT_EQ(list.GetMass(0), expected.m_dMass);
    EXPECT_EQ(list.GetFwhm(0), expected.m_dFwhm);
    EXPECT_FALSE(list.GetPeaks()[1].m_bHasMass);
}

TEST(AssignReferencePeaks, BaseBodyEmptiesTheOutputsAndAnotherStatusIsReturnedUnforwarded)
{
    CCalibrator calibrator(Constants(1e6));
    std::vector<double> measured{1.0};
    std::vector<double> references{2.0};
    std::vector<double> further{3.0};
    std::vector<tagPeakFinderResult> peaks(2);
    // The outputs start filled so that emptying shows. This overload takes the extra vector
    // further and leaves it alone.
    EXPECT_EQ(calibrator.AssignReferencePeaks({500.0}, measured, references, further, peaks, {"GlyGly"}, 0, 0.1), 1u);
    EXPECT_TRUE(measured.empty());
    EXPECT_TRUE(references.empty());
    EXPECT_TRUE(peaks.empty());
    EXPECT_EQ(further, std::vector<double>{3.0});

    // A status other than 1 makes the call stop early: it hands 103 back, and references and peaks
    // keep what they held.
    calibrator.SetStatus(103);
    measured = {1.0};
    references = {2.0};
    peaks.resize(2);
    EXPECT_EQ(calibrator.AssignReferencePeaks({500.0}, measured, references, peaks, {"GlyGly"}, 0, 0.1), 103u);
    EXPECT_TRUE(measured.empty()); // emptied before the guard
    EXPECT_EQ(references, std::vector<double>{2.0});
    EXPECT_EQ(peaks.size(), 2u);
}

TEST(WispRecordRecalibration, EveryMassWidthAndAreaFieldFollowsTheRecordRules)
{
    CCalibrator calibrator = Recalibrating();
    double mass = 800.0;
    calibrator.RecalibrateMass(mass);
    double iso = 1599.0;
    calibrator.RecalibrateMass(iso);
    std::vector<double> pattern{800.0, 800.5};
    calibrator.RecalibrateMasses(pattern);
    double width = 0.02;
    calibrator.RecalibrateMassWidth(800.0, width);
    // Tau is treated as a width at the record's mass of 800.0, not at the mass of 1599.0.
    double tau = 0.004;
    calibrator.RecalibrateMassWidth(800.0, tau);
    double borderArea = 60.0;
    calibrator.RecalibrateArea(20000.0, 20040.0, borderArea);

    tagWispFinderResult r;
    r.SetMass(800.0);
    r.SetFwhm(0.02);
    r.SetArea(50.0);         // the inherited area stays
    r.SetLeftIndex(1.0);     // the inherited borders are not used
    r.m_dMIsoMass = 1599.0;
    r.m_bHasMIsoMass = true;
    r.m_dMassExtra5 = 3.0; // unset: untouched
    r.m_vPatternMasses = {800.0, 800.5};
    r.m_bHasPatternMasses = true;
    r.m_dTauEmg = 0.004;
    r.m_bHasTauEmg = true;
    r.m_dWispArea = 60.0;
    r.m_bHasWispArea = true;
    r.m_dAreaExtra2 = 60.0;
    r.m_bHasAreaExtra2 = true;
    // Copied before the WISP borders are set, so this record has to fall back on scaling by width:
    // 60.0 * width / 0.02.
    tagWispFinderResult byWidth = r;

    r.m_dWispLeftIndex = 20000.0;
    r.m_bHasWispLeftIndex = true;
    r.m_dWispRightIndex = 20040.0;
    r.m_bHasWispRightIndex = true;
    ASSERT_EQ(calibrator.RecalibrateMass(r), 1u);
    EXPECT_DOUBLE_EQ(r.m_dMass, mass);
    EXPECT_DOUBLE_EQ(r.m_dMIsoMass, iso);
    EXPECT_EQ(r.m_dMassExtra5, 3.0);
    EXPECT_EQ(r.m_vPatternMasses, pattern);
    EXPECT_DOUBLE_EQ(r.m_dFwhm, width);
    EXPECT_DOUBLE_EQ(r.m_dTauEmg, tau);
    EXPECT_DOUBLE_EQ(r.m_dWispArea, borderArea);
    EXPECT_DOUBLE_EQ(r.m_dAreaExtra2, borderArea);
    EXPECT_EQ(r.m_dArea, 50.0);

    // Without its own borders the areas scale with the width.
    ASSERT_EQ(calibrator.RecalibrateMass(byWidth), 1u);
    EXPECT_DOUBLE_EQ(byWidth.m_dWispArea, 60.0 * width / 0.02);

    tagWispFinderResult noMass;
    noMass.m_dWispArea = 1.0;
    noMass.m_bHasWispArea = true;
    EXPECT_EQ(calibrator.RecalibrateMass(noMass), CalibrationStatus::kPeakWithoutMass);
    EXPECT_EQ(noMass.m_dWispArea, 1.0);
}

TEST(ResultRecalibration, WispAndSumResults)
{
    CCalibrator calibrator = Recalibrating();
    double mass = 800.0;
    calibrator.RecalibrateMass(mass);
    double width = 0.02;
    calibrator.RecalibrateMassWidth(800.0, width);

    CWispResult wisp;
    tagWispFinderResult r;
    r.SetMass(800.0);
    wisp.AppendWispPeak(r);
    wisp.AppendWispPeak(tagWispFinderResult());
    EXPECT_EQ(calibrator.RecalibrateMasses(wisp), 1u);
    EXPECT_DOUBLE_EQ(wisp.GetMass(0), mass);

    CSumPeakFinderResult sum;
    sum.SetFwhms({0.02});
    // A sum result without a mass column is refused as a whole and its width stays, whereas a list
    // skips the peaks without mass and still returns 1.
    EXPECT_EQ(calibrator.RecalibrateMasses(sum), CalibrationStatus::kPeakWithoutMass);
    EXPECT_EQ(sum.GetFwhm(0), 0.02);
    // The width set above is still in place as given, so it is converted once, together with the
    // columns added here.
    sum.SetMasses({800.0});
    sum.SetAreas({50.0});
    sum.SetColumn(SumColumn::LeftIndex, {20000.0});
    sum.SetColumn(SumColumn::RightIndex, {20040.0});
    double area = 50.0;
    calibrator.RecalibrateArea(20000.0, 20040.0, area);
    EXPECT_EQ(calibrator.RecalibrateMasses(sum), 1u);
    EXPECT_DOUBLE_EQ(sum.GetMass(0), mass);
    EXPECT_DOUBLE_EQ(sum.GetFwhm(0), width);
    EXPECT_DOUBLE_EQ(sum.GetArea(0), area);

    // The -1.0 of a peak without width, area or borders stays -1.0, so the
    // records made from the result still lack them.
    CSumPeakFinderResult placeholders = SumWithPlaceholders(800.0, 0.02, 50.0, 20000.0, 20040.0);
    EXPECT_EQ(calibrator.RecalibrateMasses(placeholders), 1u);
    ExpectPlaceholdersKept(placeholders, mass, width, area, 50.0);
}

} // namespace
} // namespace KORU::TEST::PEAKS
