// The record assembly of the peak fit on a hand-made fit record and
// pattern over a linear axis (mass = 1000 + 0.01 i): the height test, the
// line masses and their mean, the signal to noise, the EMG part, the
// guarded width conversions and the bounds kept on the data.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace KORU::TEST::PATTERNFIT;

namespace
{

// Checks how AssembleRecord turns a finished fit record and its pattern into the result fields of
// the current peak. The tests start from SRecordRun, which fills the context with one peak, one
// pattern and one Gaussian fit; they change single inputs before calling Assemble and then read
// the result through R. Index values become masses over the 0.01 axis, so position 300.25 must
// come out as 1003.0025. MakeEmg adds a second fit, which then takes over position, height, area
// and width. The returned status is 1 for an assembled record and another number for a refused
// input.
constexpr double kDetected = 100.0;

// The constructor builds an input that is accepted as it stands, so when a test changes one value,
// that value explains the outcome. Looped tests build a new object per case, so no result flag of
// an earlier case can show through.
struct SRecordRun
{
    SRecordRun()
    {
        // The 1000 points cover the masses 1000.00 to 1009.99. kDetected is the intensity of the
        // detected peak that the height test compares with.
        context.m_pWorkspace = Workspace(std::vector<double>(1000, 0.0), 1000.0, 0.01, 5.0, 1003.0, 0.07, kDetected);
        context.m_AbInitioBaseline->SetUp(context.m_Parameter);
        context.m_AbInitioBaseline->GetBaseline()->assign(1000, 7.0);
        context.m_AbInitioBaseline->GetNoise()->assign(1000, 2.0);
        // The workspace shares the baseline's noise vector by pointer, so a test that reassigns
        // GetNoise() also changes what the workspace sees.
        context.m_pWorkspace->m_pNoise = context.m_AbInitioBaseline->GetNoise();
        context.m_pWorkspace->m_dClickPeakValue = 33.0;
        SPattern pattern;
        context.m_pWorkspace->patterns.push_back(pattern.Input());
        context.m_pWorkspace->patterns[0].m_nRefPeak = 1;
        context.m_pWorkspace->patterns[0].m_dMassCorrection = 0.004;
        tagWispFitRecord& f = context.m_FitRecord;
        // A position between two points tells the rounded index 300 apart from the exact index
        // 300.25.
        f.m_dPosition = f.m_dPositionCopy = 300.25;
        f.m_dPositionError = 0.5;
        f.m_dHeight = 400.0;
        f.m_dSigma = f.m_dSigmaCopy = 3.0;
        f.m_dSigmaErrorCopy = 0.2;
        f.m_dChiSquare = 2.0;
        f.m_dArea = 50.0;
        f.m_dFwhm = 0.07;
        f.m_dResolution = 14000.0;
        f.m_dNoise = 5.0;
        f.m_dMassFirst = 1003.01;
        f.m_dMassGroup = 1003.02;
        f.m_dMassShift = -0.01;
        // The segment covers the points 100 to 499. Position 300.25 therefore falls between the
        // entries 200 and 201 of the curve, the two set below.
        f.m_nStartIndex = 100;
        f.m_nSegmentSize = 400;
        // The curve holds 800 values, but only the 400 of the segment reach the record. The larger
        // of the two entries, 390, is the signal of the signal to noise.
        f.m_Curve.assign(800, 0.0);
        f.m_Curve[200] = 380.0;
        f.m_Curve[201] = 390.0;
    }
    // The cast relies on the helper building the workspace with a CLinearTransformator; another
    // transformator type would give a null pointer here.
    CLinearTransformator& Transformator()
    {
        return *dynamic_cast<CLinearTransformator*>(context.m_pWorkspace->m_Transformator.get());
    }
    uint32_t Assemble(uint32_t kind = 1) { return context.m_PeakFit->AssembleRecord(context, kind); }
    tagWispFinderResult& R() { return context.m_CurrentPeak; }
    // Call this before Assemble. Values with a Gaussian counterpart differ from it (300.75 against
    // 300.25, 410 against 400, 60 against 50), so a check shows which fit a field came from.
    void MakeEmg()
    {
        tagWispFitRecord& f = context.m_FitRecord;
        f.m_dEmgPosition = 300.75;
        f.m_dEmgSigma = 2.5;
        f.m_dEmgTau = 2.0;
        f.m_dEmgHeight = 410.0;
        f.m_dEmgChiSquare = 1.5;
        f.m_dAreaCopy = 60.0;
        f.m_dEmgPositionError = 0.4;
        f.m_dEmgSigmaError = 0.3;
        f.m_dEmgTauError = 0.2;
    }

    CWispRunContext context;
};

} // namespace

// The limit is 5 x 100 = 500, and it is included. There is no lower limit, so -3 passes, while NaN
// has to be refused although it is not greater than the limit.
TEST(PeakFitRecord, HeightUpToFiveTimesTheDetectedIntensityIsAccepted)
{
    const struct
    {
        double height;
        uint32_t status;
    } cases[] = {{5.0 * kDetected, 1}, {5.000001 * kDetected, 401}, {NAN, 401}, {-3.0, 1}};
    for (const auto& c : cases)
    {
        SRecordRun run;
        run.context.m_FitRecord.m_dHeight = c.height;
        EXPECT_EQ(run.Assemble(), c.status) << c.height;
        // The fields before the test are written either way.
        EXPECT_TRUE(run.R().m_bHasMIsoMass);
        EXPECT_EQ(run.R().m_bHasIntensityExtra1, c.status == 1) << c.height;
    }
}

TEST(PeakFitRecord, GaussianRecordHoldsTheFitInMassUnits)
{
    SRecordRun run;
    ASSERT_EQ(run.Assemble(), 1u);
    const tagWispFinderResult& r = run.R();
    EXPECT_EQ(r.m_nCharge, 2);
    EXPECT_EQ(r.m_dWidthExtra5, 0.004);
    EXPECT_FALSE(r.m_bFlagExtra1);
    EXPECT_EQ(r.m_nWispIndex, 300u);
    EXPECT_EQ(r.m_nIndex, 300u);
    EXPECT_EQ(r.m_dIndex, 300.25);
    EXPECT_NEAR(r.m_dMIsoMass, 1003.0025, 1e-9);
    EXPECT_NEAR(r.m_dMassExtra1, 1003.0025, 1e-9);
    EXPECT_NEAR(r.m_dSigmaOfMassGauss, 0.005, 1e-12);
    EXPECT_EQ(r.m_dIntensityExtra1, 400.0);
    // absi = height x I[ref] / I[0].
    EXPECT_NEAR(r.m_dAbsIntensity, 320.0, 1e-12);
    EXPECT_EQ(r.m_dValueExtra3, 7.0);
    EXPECT_EQ(r.m_dAuxIntensity, 7.0);
    EXPECT_NEAR(r.m_dMass, 1003.0025, 1e-9);
    EXPECT_EQ(r.m_dFwhm, 0.07);
    EXPECT_EQ(r.m_nExtra4, 4);
    EXPECT_EQ(r.m_dWispArea, 50.0);
    EXPECT_EQ(r.m_dArea, 50.0);
    EXPECT_NEAR(r.m_dSigmaGauss, 0.03, 1e-12);
    EXPECT_NEAR(r.m_dSigmaOfSigmaGauss, 0.002, 1e-12);
    // Without an EMG fit both further widths repeat the Gaussian sigma; the EMG test below expects
    // three different values.
    EXPECT_EQ(r.m_dWidthExtra2, r.m_dSigmaGauss);
    EXPECT_EQ(r.m_dWidthExtra3, r.m_dSigmaGauss);
    EXPECT_EQ(r.m_dWidthExtra4, 14000.0);
    EXPECT_EQ(r.m_dChiSq, 2.0);
    EXPECT_EQ(r.m_dWispLeftIndex, 100.0);
    // The right index is the last point inside the segment, 100 + 400 - 1 = 499, and not one past
    // it.
    EXPECT_EQ(r.m_dWispRightIndex, 499.0);
    EXPECT_EQ(r.m_dRightIndex, 499.0);
    EXPECT_NEAR(r.m_dMassExtra5, 1004.99, 1e-9);
    EXPECT_EQ(r.m_dMeanAbsDeviation, 5.0);
    EXPECT_EQ(r.m_vIntensityExtra1.size(), 400u);
    EXPECT_EQ(r.m_dSignalToNoise, 390.0 / 2.0);
    EXPECT_EQ(r.m_dAcsn, 33.0);
    EXPECT_FALSE(r.m_bHasTauEmg);
    EXPECT_FALSE(r.m_bHasSigmaEmg);
    EXPECT_FALSE(r.m_bHasMassExtra2);
    // The lines start at mMIso.
    ASSERT_EQ(r.m_vPatternMasses.size(), 4u);
    EXPECT_NEAR(r.m_vPatternMasses[0], 1003.0025, 1e-9);
    // Charge 2 halves the line spacing on the mass axis.
    EXPECT_NEAR(r.m_vPatternMasses[1], 1003.0025 + 1.00235 / 2.0, 1e-9);
    EXPECT_NEAR(r.m_vPatternIntensities[2], 320.0 * 0.4, 1e-12);
    double weighted = 0.0;
    for (size_t j = 0; j < 4; ++j)
    {
        weighted += r.m_vPatternMasses[j] * r.m_vPatternIntensities[j];
    }
    // The line intensities are 320 times the pattern's, whose sum is 2.35, so the divisor is the
    // summed line intensity.
    EXPECT_NEAR(r.m_dMassExtra3, weighted / (320.0 * 2.35), 1e-9);
    // The window starts 2.5 x 0.07 = 0.175 below the first line, at index 282.75, which rounds to
    // 283.
    EXPECT_EQ(r.m_nExtra2, static_cast<uint32_t>(std::lround((1003.0025 - 0.175 - 1000.0) / 0.01)));
}

// The first line stands at m_dMassFirst, 1003.01, and the second one spacing above m_dMassGroup,
// 1003.02, whether or not the index moves. The index moves only in the first case, to (1003.01 -
// 1000) / 0.01 = 301.
TEST(PeakFitRecord, KindsFiveToSevenPlaceTheLinesAtTheTwoWidthMasses)
{
    const struct
    {
        uint32_t kind;
        double height;
        double shift;
        double index;
    } cases[] = {
        {5, 400.0, 0.3, 301.0},       // moved to the first-peak mass 1003.01
        {5, 2000000.0, 0.3, 300.25},  // too high to move
        {7, 400.0, 0.1, 300.25},      // too small a shift
        {6, 400.0, 0.3, 300.25},      // kind 6 never moves
    };
    for (const auto& c : cases)
    {
        SRecordRun run;
        // Raises the detected intensity so that the height of 2000000 stays under five times its
        // value; otherwise that case would end with 401 before any line is placed.
        run.context.m_pWorkspace->m_PeakList[0].intensity = 1e7;
        run.context.m_FitRecord.m_dHeight = c.height;
        run.context.m_FitRecord.m_dMassShift = c.shift;
        ASSERT_EQ(run.Assemble(c.kind), 1u) << c.kind;
        EXPECT_NEAR(run.R().m_dIndex, c.index, 1e-9) << c.kind;
        // The shift is recorded for kinds 5 and 7 even where the index stays in place.
        EXPECT_EQ(run.R().m_bHasMzShift, c.kind != 6) << c.kind;
        EXPECT_EQ(run.R().m_vPatternMasses[0], 1003.01) << c.kind;
        EXPECT_NEAR(run.R().m_vPatternMasses[1], 1003.02 + 1.00235 / 2.0, 1e-9) << c.kind;
    }
}

TEST(PeakFitRecord, SignalToNoiseUsesOneForNoNoiseAndZeroForANegativeProfile)
{
    {
        SRecordRun run;
        run.context.m_AbInitioBaseline->GetNoise()->assign(1000, 0.0);
        ASSERT_EQ(run.Assemble(), 1u);
        EXPECT_EQ(run.R().m_dSignalToNoise, 390.0);
    }
    {
        SRecordRun run;
        run.context.m_AbInitioBaseline->GetNoise()->assign(1000, -4.0);
        // The plain quotient -5 / -4 would be a plausible 1.25; the expected 0 shows that a
        // negative profile does not count as signal.
        for (double& v : run.context.m_FitRecord.m_Curve)
        {
            v = -5.0;
        }
        ASSERT_EQ(run.Assemble(), 1u);
        EXPECT_EQ(run.R().m_dSignalToNoise, 0.0);
    }
}

// Height 0 makes all line intensities 0, so the weighted mean would be 0 / 0; the first line's
// mass stands in for it.
TEST(PeakFitRecord, ZeroHeightsGiveTheFirstLineAsMeanMass)
{
    SRecordRun run;
    run.context.m_FitRecord.m_dHeight = 0.0;
    ASSERT_EQ(run.Assemble(), 1u);
    EXPECT_EQ(run.R().m_dMassExtra3, run.R().m_vPatternMasses[0]);
}

// With one line both window ends belong to the same mass: 300.25 - 17.5 = 282.75 rounds to 283,
// and 300.25 + 17.5 = 317.75 rounds to 318.
TEST(PeakFitRecord, OneLinePatternGivesItsMassAndAWindowOfTwoAndAHalfFwhm)
{
    SRecordRun run;
    auto& p = run.context.m_pWorkspace->patterns[0];
    p.massesTheory.resize(1);
    p.intensities.resize(1);
    // The fixture's reference 1 would lie off a pattern of one line and be refused with 401.
    p.m_nRefPeak = 0;
    ASSERT_EQ(run.Assemble(), 1u);
    const tagWispFinderResult& r = run.R();
    EXPECT_EQ(r.m_dMassExtra3, r.m_vPatternMasses[0]);
    EXPECT_EQ(r.m_nExtra2, static_cast<uint32_t>(std::lround((r.m_vPatternMasses[0] - 2.5 * 0.07 - 1000.0) / 0.01)));
    EXPECT_EQ(r.m_nExtra3, static_cast<uint32_t>(std::lround((r.m_vPatternMasses[0] + 2.5 * 0.07 - 1000.0) / 0.01)));
}

// An exception from the transformator must not leave AssembleRecord. The record is still completed
// with status 1, and the widths keep the placeholder 1.0.
TEST(PeakFitRecord, ThrowingWidthConversionsLeaveTheSixWidthsAtOne)
{
    SRecordRun run;
    run.Transformator().throwWidths = true;
    ASSERT_EQ(run.Assemble(), 1u);
    const tagWispFinderResult& r = run.R();
    for (const double v : {r.m_dSigmaOfMassGauss, r.m_dMassErrorExtra1, r.m_dSigmaGauss, r.m_dSigmaOfSigmaGauss,
                           r.m_dWidthExtra2, r.m_dWidthExtra3})
    {
        EXPECT_EQ(v, 1.0);
    }
}

TEST(PeakFitRecord, BoundsOffTheDataAndOffThePatternAreRefused)
{
    struct SCase
    {
        const char* name;
        // A plain function pointer takes the lambdas below only as long as they capture nothing.
        void (*change)(SRecordRun&);
        uint32_t status;
    };
    const SCase cases[] = {
        {"no lines", [](SRecordRun& r) { r.context.m_pWorkspace->patterns[0].massesTheory.clear(); }, 401},
        {"fewer intensities", [](SRecordRun& r) { r.context.m_pWorkspace->patterns[0].intensities.resize(2); }, 401},
        {"reference off the pattern", [](SRecordRun& r) { r.context.m_pWorkspace->patterns[0].m_nRefPeak = 4; },
         401},
        {"segment longer than the curve", [](SRecordRun& r) { r.context.m_FitRecord.m_nSegmentSize = 801; }, 401},
        {"first intensity 0", [](SRecordRun& r) { r.context.m_pWorkspace->patterns[0].intensities[0] = 0.0; }, 401},
        {"detected peak off the list", [](SRecordRun& r) { r.context.m_pWorkspace->m_nPeakIndex = 1; }, 432},
        {"no noise", [](SRecordRun& r) { r.context.m_pWorkspace->m_pNoise = nullptr; }, 417},
    };
    for (const SCase& c : cases)
    {
        SRecordRun run;
        c.change(run);
        EXPECT_EQ(run.Assemble(), c.status) << c.name;
        EXPECT_FALSE(run.R().m_bHasPatternMasses) << c.name;
    }
}

TEST(PeakFitRecord, IndexesFromMassesStayOnTheData)
{
    SRecordRun run;
    auto& p = run.context.m_pWorkspace->patterns[0];
    // A reference line far beyond the data and a window reaching below 0.
    p.massesTheory[1] = 2000.0;
    run.context.m_AbInitioBaseline->GetBaseline()->back() = 9.0;
    // The window now reaches 7.5 to each side. Its lower end 995.5025 would be index -449.75,
    // which has to become 0 and not wrap around in the unsigned field.
    run.context.m_FitRecord.m_dFwhm = 3.0;
    ASSERT_EQ(run.Assemble(), 1u);
    EXPECT_EQ(run.R().m_dValueExtra3, 9.0);
    EXPECT_EQ(run.R().m_nExtra2, 0u);
    EXPECT_EQ(run.R().m_nExtra3, 999u);
}

// The EMG position gives 1000 + 300.75 x 0.01 = 1003.0075. The pattern lines start there, while
// m_dMass and m_dMIsoMass move on to the maximum of the curve.
TEST(PeakFitRecord, EmgFitTakesPositionHeightAreaAndWidthFromTheEmg)
{
    SRecordRun run;
    run.MakeEmg();
    ASSERT_EQ(run.Assemble(), 1u);
    const tagWispFinderResult& r = run.R();
    const double mEmg = 1003.0075;
    EXPECT_EQ(r.m_nExtra1, 301u);
    EXPECT_EQ(r.m_nWispIndex, 301u);
    EXPECT_EQ(r.m_dIndex, 300.75);
    EXPECT_EQ(r.m_dIntensityExtra2, 410.0);
    EXPECT_EQ(r.m_dIntensityExtra1, 410.0);
    EXPECT_NEAR(r.m_dMassExtra2, mEmg, 1e-9);
    EXPECT_NEAR(r.m_dSigmaEmg, 0.025, 1e-12);
    ASSERT_TRUE(r.m_bHasTauEmg);
    EXPECT_NEAR(r.m_dTauEmg, 0.02, 1e-12);
    EXPECT_EQ(r.m_dQualityExtra2, 1.5);
    EXPECT_EQ(r.m_dChiSq, 1.5);
    EXPECT_EQ(r.m_dAreaExtra2, 60.0);
    EXPECT_EQ(r.m_dWispArea, 60.0);
    EXPECT_NEAR(r.m_dSigmaOfMassEmg, 0.004, 1e-12);
    EXPECT_EQ(r.m_dMassErrorExtra1, r.m_dSigmaOfMassEmg);
    EXPECT_NEAR(r.m_dSigmaOfTauEmg, 0.002, 1e-12);
    CRandomDeviates holder;
    double position = 0.0;
    double maximum = 0.0;
    double width = 0.0;
    // The expected maximum and width come from the same EMG function, fed in mass units: sigma 2.5
    // x 0.01 and tau 2.0 x 0.01.
    EMGFullWidthHalfMaximum(holder, position, maximum, width, r.m_dMassExtra2, 0.025, 0.02, 410.0);
    ASSERT_EQ(holder.GetStatus(), 1u);
    EXPECT_NEAR(r.m_dFwhm, width, 1e-12);
    EXPECT_NEAR(r.m_dMass, position, 1e-12);
    EXPECT_EQ(r.m_dMIsoMass, r.m_dMass);
    // A positive tau stretches the peak towards higher masses, so its maximum lies above the EMG
    // position.
    EXPECT_GT(r.m_dMass, mEmg);
    EXPECT_NEAR(r.m_dWidthExtra2, width * 0.424661, 1e-15);
    EXPECT_NEAR(r.m_dWidthExtra4, position / width, 1e-6);
    // This field is now a ratio to the Gaussian sigma, 3.0 x 0.01 = 0.03, and no longer a width.
    EXPECT_NEAR(r.m_dWidthExtra3, width * 0.424661 / 0.03, 1e-9);
    // The lines start at mEMG; their mean is shifted by tau.
    EXPECT_NEAR(r.m_vPatternMasses[0], mEmg, 1e-9);
    double weighted = 0.0;
    double heights = 0.0;
    for (size_t j = 0; j < 4; ++j)
    {
        weighted += r.m_vPatternMasses[j] * r.m_vPatternIntensities[j];
        heights += r.m_vPatternIntensities[j];
    }
    // The mean of an EMG lies tau above its position parameter, hence the added 0.02.
    EXPECT_NEAR(r.m_dMassExtra3, weighted / heights + 0.02, 1e-9);
}

// The ratio to the Gaussian sigma would divide by 0 here. The field keeps the EMG sigma error
// instead, 0.3 x 0.01 = 0.003.
TEST(PeakFitRecord, EmgWithAZeroGaussianWidthKeepsTheSecondWidth)
{
    SRecordRun run;
    run.MakeEmg();
    run.context.m_FitRecord.m_dSigmaCopy = 0.0;
    ASSERT_EQ(run.Assemble(), 1u);
    EXPECT_NEAR(run.R().m_dWidthExtra3, 0.003, 1e-12);
    EXPECT_TRUE(std::isfinite(run.R().m_dWidthExtra3));
}

// When the width search fails, the record falls back to the Gaussian FWHM 0.07 and clears tau, so
// the NaN does not reach the result. The EMG position is still used.
TEST(PeakFitRecord, EmgWidthThatCannotBeFoundDropsTau)
{
    SRecordRun run;
    run.MakeEmg();
    // A NaN decay: the maximum search finds no bracket.
    run.context.m_FitRecord.m_dEmgTau = NAN;
    ASSERT_EQ(run.Assemble(), 1u);
    EXPECT_FALSE(run.R().m_bHasTauEmg);
    EXPECT_EQ(run.R().m_dTauEmg, 0.0);
    EXPECT_EQ(run.R().m_dFwhm, 0.07);
    // Without tau the lines start at mMIso, the mass at the EMG position.
    EXPECT_NEAR(run.R().m_vPatternMasses[0], 1003.0075, 1e-9);
}
