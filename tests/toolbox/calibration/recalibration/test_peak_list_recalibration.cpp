// The recalibration engine over a peak list: the peaks with mass and
// absolute intensity are recalibrated against the references, the others
// keep their mass, and the caller gets the calibration and the references'
// assignment back.
#include "tests/toolbox/calibration/recalibration/EngineProbe.h"

#include "toolbox/peaks/results/PeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CPeakFinderResult;
using KORU::QOR::ReCalibReferences;
using KORU::QOR::tagPeakFinderResult;

TEST(PeakListRecalibration, PeaksWithoutIntensityKeepTheirMassAndTheOthersAreRecalibrated)
{
    // mass = 0.03 x index, measured 80 ppm heavy.
    const std::vector<double> refs{1000.0, 2000.0, 3000.0};
    CCalibrator truth = LinearFacade(0.0, 0.03);
    CCalibrator wrong = LinearFacade(0.0, 0.03 * (1.0 + 80e-6));
    const std::vector<double> measured = MeasuredWith(truth, wrong, refs);
    CPeakFinderResult list;
    for (size_t i = 0; i < refs.size(); ++i)
    {
        tagPeakFinderResult peak;
        peak.SetMass(measured[i]);
        if (i != 1)
        {
            peak.SetAbsIntensity(50.0);
            peak.SetSignalToNoise(9.0);
        }
        list.GetPeaks().push_back(peak);
    }
    ReCalibReferences references;
    for (const double r : refs)
    {
        references.emplace_back(r, 1.0);
    }
    CEngineProbe e;
    CCalibrator calibrator = wrong;
    ASSERT_EQ(e.RecalibratePeakList(2, references, list, calibrator), 1U);
    const std::vector<tagPeakFinderResult>& peaks = list.GetPeaks();
    EXPECT_NEAR(peaks[0].m_dMass, 1000.0, 1e-6);
    EXPECT_EQ(peaks[1].m_dMass, measured[1]);
    EXPECT_NEAR(peaks[2].m_dMass, 3000.0, 3e-6);
    EXPECT_NEAR(calibrator.RawToMass(truth.MassToRaw(1500.0)), 1500.0, 1e-6);
    // The references come back with the run's assignment: the first and the
    // last are confirmed, the middle one has no peak of its own.
    ASSERT_EQ(references.size(), 3U);
    EXPECT_EQ(references[0].state, 2U);
    EXPECT_EQ(references[2].state, 2U);
    EXPECT_EQ(e.m_vPeaks.size(), 2U);
}

TEST(PeakListRecalibration, AFailedRunLeavesEveryMass)
{
    CPeakFinderResult list;
    tagPeakFinderResult peak;
    peak.SetMass(1234.5);
    peak.SetAbsIntensity(10.0);
    list.GetPeaks().push_back(peak);
    CEngineProbe e;
    e.SetCalibrator(LinearFacade(0.0, 0.03));
    EXPECT_EQ(e.RecalibratePeakList(2, ReCalibReferences{}, list), 0U);
    EXPECT_EQ(list.GetPeaks()[0].m_dMass, 1234.5);
    // A negative method number is refused by the driver.
    EXPECT_EQ(e.RecalibratePeakList(-1, ReCalibReferences{}, list), 0U);
    EXPECT_EQ(e.GetStatus(), 2U);
}
