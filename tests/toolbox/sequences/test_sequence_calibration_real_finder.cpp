// The sequence calibration operation (filter type 20) with the library's
// own sum peak finder (finder type 4): shifted spectra are summed onto the
// reference masses. Skipped while no sum peak finder is registered.
#include "SequenceTestSupport.h"

#include "toolbox/peaks/finders/FinderFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORU::TEST::SEQUENCES
{
namespace
{

TEST(SequenceCalibrationWithTheSumFinder, ShiftedSpectraAreSummedOntoTheReferenceMasses)
{
    RegisterAll();
    if (!CreateFinderImplementation(4))
    {
        GTEST_SKIP() << "the sum peak finder (finder type 4) is not registered";
    }
    const TransformatorPtr tof = Koru::WUN::Transformation::ToTransformator(PlainTOF(14000.0, 1e6));
    const Values references{300.0, 500.0, 800.0, 1100.0, 1400.0};
    const Values x = MassesOf(tof, 0, 26000);
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetReferenceSource(1);
    parameter.SetReferenceMasses(references);
    uint32_t status = 0;
    CFilter filter(20u, parameter, &status);
    ASSERT_EQ(status, 1u);
    for (const double shift : {80e-6, -60e-6, 120e-6})
    {
        Values y(x.size(), 1.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            for (const double m : references)
            {
                const double d = (x[i] - m * (1.0 + shift)) / 0.05;
                y[i] += 1000.0 * std::exp(-0.5 * d * d);
            }
        }
        CSpectrumDataParameter data;
        ASSERT_TRUE(data.SetCalibrationTransformator(tof));
        filter.FilterWithData(&x, &y, data, &status);
        ASSERT_EQ(status, 1u);
    }
    CSpectraSeqFilterResult result;
    filter.GetResult(result, &status);
    ASSERT_EQ(status, 1u);
    Values sumX;
    Values sumY;
    result.GetXValues(sumX);
    result.GetYValues(sumY);
    for (const double m : references)
    {
        // The sum's maximum near each reference lies on it.
        size_t best = 0;
        for (size_t i = 0; i < sumX.size(); ++i)
        {
            if (std::fabs(sumX[i] - m) < 0.5 && sumY[i] > sumY[best])
            {
                best = i;
            }
        }
        ASSERT_GT(best, 0u);
        ASSERT_LT(best + 1, sumX.size());
        // The vertex of the parabola through the maximum and its neighbours.
        const double a = sumY[best - 1];
        const double b = sumY[best];
        const double c = sumY[best + 1];
        const double delta = 0.5 * (a - c) / (a - 2.0 * b + c);
        const double vertex = sumX[best] + delta * (delta >= 0.0 ? sumX[best + 1] - sumX[best]
                                                                  : sumX[best] - sumX[best - 1]);
        EXPECT_NEAR(vertex, m, 20e-6 * m) << m;
    }
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
