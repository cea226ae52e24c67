// The iterative recalibration: its tolerance schedule, the fit option by the
// span of the matched references, the shift check and what stays when no
// pass is accepted.
#include "EngineProbe.h"

#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::ReCalibReferences;
using Masses = std::vector<double>;

namespace
{

// The tolerances of the passes that ran, from the log.
std::vector<double> PassTolerances(const std::string& log)
{
    std::vector<double> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("dError=");
        if (at != std::string::npos)
        {
            out.push_back(std::stod(line.substr(at + 7)));
        }
    }
    return out;
}

double C0Of(const CCalibrator& c)
{
    KORU::QOR::CTOFCalibrationConstants cc;
    c.GetCalibConstants(cc);
    return cc.c0;
}

struct Spectrum
{
    CCalibrator truth{SpectrumTOF()};
    CCalibrator wrong{SpectrumTOF(1.0 + 80e-6)};
    Masses refs = ReferenceMasses();
    Masses peaks = MeasuredWith(truth, wrong, refs);
};

} // namespace

TEST(ReCalibIteration, TheToleranceHalvesDownToTheSmallestOrFallsByHalfTheTargetStep)
{
    const Spectrum s;
    CEngineProbe e;
    CCalibrator c = s.wrong;
    ReCalibReferences refs = Refs(s.refs);
    Masses peaks = s.peaks;
    EXPECT_EQ(e.IterateRecalibration(1, 320.0, 1, 0, 8, 30.0, 22, c, refs, peaks), 1U);
    EXPECT_EQ(PassTolerances(e.GetLog()), (std::vector<double>{320, 160, 80, 40, 30}));
    EXPECT_EQ(e.m_nStatus, 0U);
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        EXPECT_NEAR(peaks[i], s.refs[i], 1e-6 * s.refs[i]);
        EXPECT_EQ(refs[i].state, 2U);
    }

    CEngineProbe linear;
    linear.m_bLinearToleranceStep = true;
    c = s.wrong;
    refs = Refs(s.refs);
    peaks = s.peaks;
    linear.IterateRecalibration(1, 320.0, 1, 0, 4, 30.0, 22, c, refs, peaks);
    EXPECT_EQ(PassTolerances(linear.GetLog()), (std::vector<double>{320, 305, 290, 275}));

    // A start at the smallest tolerance runs one pass however many cycles.
    CEngineProbe once;
    c = s.wrong;
    peaks = s.peaks;
    once.IterateRecalibration(1, 30.0, 1, 0, 6, 30.0, 22, c, refs, peaks);
    EXPECT_EQ(PassTolerances(once.GetLog()).size(), 1U);
}

TEST(ReCalibIteration, ZeroCyclesOnlySortAndAssignTheList)
{
    const Spectrum s;
    CEngineProbe e;
    CCalibrator c = s.wrong;
    ReCalibReferences refs = Refs({s.refs[3], s.refs[1], s.refs[2]});
    Masses peaks = s.peaks;
    EXPECT_EQ(e.IterateRecalibration(1, 320.0, 1, 0, 0, 30.0, 22, c, refs, peaks), 0U);
    EXPECT_EQ(e.m_nStatus, 2U);
    EXPECT_EQ(refs[0].refMass, s.refs[1]);
    EXPECT_EQ(refs[2].refMass, s.refs[3]);
    EXPECT_EQ(refs[0].state, 1U);
    EXPECT_EQ(refs[0].peakIndex, 1);
    EXPECT_EQ(peaks, s.peaks);
}

TEST(ReCalibIteration, TheSpanOfTheMatchedReferencesChoosesTheFitOption)
{
    // The peaks are measured with c0 off by 0.5: option 2 fits c1 alone and
    // keeps the wrong c0, option 3 fits both; an invalid caller's option 99
    // fails the fit (status 6).
    CCalibrator truth(SpectrumTOF());
    KORU::QOR::CTOFCalibrationConstants off = SpectrumTOF();
    off.c0 = 100.5;
    const CCalibrator wrong(off);
    const struct
    {
        const char* name;
        Masses refs;
        bool fixOnly;
        double c0; // 0 when the fit fails
    } cases[] = {
        {"span 400", {1000.0, 1200.0, 1400.0}, false, 100.5},
        {"span 600", {1000.0, 1300.0, 1600.0}, false, 100.0},
        {"span 1200 with an inner reference", {1000.0, 1600.0, 2200.0}, false, 0.0},
        {"span 1200 without one", {1000.0, 1050.0, 2200.0}, false, 100.0},
        {"span 1200 with one, coefficient held", {1000.0, 1600.0, 2200.0}, true, 100.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEngineProbe e;
        e.SetFixCoefficientOnly(0, c.fixOnly);
        CCalibrator calibrator = wrong;
        ReCalibReferences refs = Refs(c.refs);
        Masses peaks = MeasuredWith(truth, wrong, c.refs);
        const uint32_t result = e.IterateRecalibration(1, 320.0, 1, 0, 1, 30.0, 99, calibrator, refs, peaks);
        if (c.c0 == 0.0)
        {
            EXPECT_EQ(result, 0U);
            EXPECT_EQ(e.m_nStatus, 6U);
            EXPECT_EQ(C0Of(calibrator), 100.5);
        }
        else
        {
            EXPECT_EQ(result, 1U);
            EXPECT_NEAR(C0Of(calibrator), c.c0, 1e-6);
        }
    }
}

TEST(ReCalibIteration, TheShiftCheckRefusesAPeakMovedBeyondTheStartToleranceUnlessModeOne)
{
    // The intercept is off by 0.5: fitting the references near 1000 moves
    // the peak at 10.5 by about 5 %.
    const CCalibrator wrong = LinearFacade(0.5, 1.0);
    for (const int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        CEngineProbe e;
        CCalibrator c = wrong;
        ReCalibReferences refs = Refs({1000.0, 1100.0});
        Masses peaks{10.5, 1000.5, 1100.5};
        const uint32_t result = e.IterateRecalibration(1, 600.0, 2, mode, 1, 30.0, 22, c, refs, peaks);
        if (mode == 0)
        {
            EXPECT_EQ(result, 0U);
            EXPECT_EQ(e.m_nStatus, 1U);
            EXPECT_EQ(peaks, (Masses{10.5, 1000.5, 1100.5}));
            EXPECT_NE(e.GetLog().find(" check fail m= 10.5 "), std::string::npos);
        }
        else
        {
            EXPECT_EQ(result, 1U);
            EXPECT_NEAR(peaks[0], 10.0, 1e-9);
            EXPECT_NEAR(peaks[2], 1100.0, 1e-9);
        }
    }
}

TEST(ReCalibIteration, TooFewMatchesAcceptNothingAndAHeldCoefficientStandsInForTheFit)
{
    const Spectrum s;
    CEngineProbe e;
    CCalibrator c = s.wrong;
    ReCalibReferences refs = Refs(s.refs);
    Masses peaks = s.peaks;
    EXPECT_EQ(e.IterateRecalibration(1, 320.0, 50, 0, 3, 30.0, 22, c, refs, peaks), 0U);
    EXPECT_EQ(e.m_nStatus, 3U);
    EXPECT_EQ(peaks, s.peaks);

    // With the third coefficient held, the starting calibration with that
    // coefficient stands in and is accepted.
    CEngineProbe held;
    held.SetFixCoefficientOnly(0, true);
    held.SetFixedCoefficient(0, 0.0);
    c = s.wrong;
    peaks = s.peaks;
    EXPECT_EQ(held.IterateRecalibration(1, 320.0, 50, 0, 1, 30.0, 22, c, refs, peaks), 1U);
    EXPECT_EQ(held.m_nStatus, 0U);
}

TEST(ReCalibIteration, TheDominantListKeepsItsOrderLowHighMiddle)
{
    // The dominant assignment goes by list position: sorting the list would
    // put the middle reference second and drop the high one instead.
    const Spectrum s;
    CEngineProbe e;
    CCalibrator c = s.wrong;
    ReCalibReferences refs = Refs({s.refs[0], s.refs[19], s.refs[10]});
    Masses peaks = s.peaks;
    peaks.erase(peaks.begin() + 19); // the high reference has no peak
    EXPECT_EQ(e.IterateRecalibration(3, 320.0, 1, 1, 1, 0.0, 22, c, refs, peaks), 1U);
    EXPECT_EQ(refs[0].refMass, s.refs[0]);
    EXPECT_EQ(refs[1].refMass, s.refs[19]);
    EXPECT_EQ(refs[2].refMass, s.refs[10]);
    EXPECT_EQ(refs[0].state, 2U);
    EXPECT_EQ(refs[1].state, 0U);
    EXPECT_EQ(refs[2].state, 0U); // a lone middle is skipped
}
