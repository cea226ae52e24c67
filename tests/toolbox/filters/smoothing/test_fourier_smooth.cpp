// Fourier smoothing (type 9): the blocked low-pass against numpy, straight
// lines and constants kept through the detrending and the cross-fades,
// repeated cycles, and the refused settings.
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;

namespace
{

struct FourierCase
{
    size_t n;
    int32_t blockSize, cutOff;
    std::vector<double> y, expected;
};

#include "tests/toolbox/filters/smoothing/fixtures/fourier_fixture.inc"

uint32_t Smooth(std::vector<double>& y, int32_t blockSize, int32_t cutOff, int32_t cycles = 1)
{
    RegisterSmoothingFilters();
    CFourierParameter p;
    p.SetBlockSize(blockSize);
    p.SetCutOff(cutOff);
    p.SetCycles(cycles);
    uint32_t status = 0;
    CFilter filter(9, p, &status);
    EXPECT_EQ(status, 1u);
    filter.Filter(nullptr, &y, &status);
    return status;
}

TEST(FourierSmoothing, BlocksMatchNumpy)
{
    // 100 points in one block; 300 points in blocks at 0, 96 and 172 (the
    // last one shifted by 20); five points in blocks of 2 without overlap.
    for (const FourierCase& c : kFourierCases)
    {
        SCOPED_TRACE(c.n);
        std::vector<double> y = c.y;
        ASSERT_EQ(Smooth(y, c.blockSize, c.cutOff), 1u);
        ASSERT_EQ(y.size(), c.n);
        for (size_t i = 0; i < c.n; ++i)
            EXPECT_NEAR(y[i], c.expected[i], 1e-9) << i;
    }
}

TEST(FourierSmoothing, ConstantsAndStraightLinesStay)
{
    for (size_t n : {size_t{128}, size_t{300}, size_t{5}})
    {
        SCOPED_TRACE(n);
        std::vector<double> constant(n, 7.5), line(n);
        for (size_t i = 0; i < n; ++i)
            line[i] = 3.0 + 0.5 * static_cast<double>(i);
        const std::vector<double> expectedLine = line;
        const int32_t block = n == 5 ? 2 : 128;
        const int32_t cut = n == 5 ? 1 : 10;
        ASSERT_EQ(Smooth(constant, block, cut), 1u);
        ASSERT_EQ(Smooth(line, block, cut), 1u);
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR(constant[i], 7.5, 1e-12) << i;
            EXPECT_NEAR(line[i], expectedLine[i], 1e-10) << i;
        }
    }
}

TEST(FourierSmoothing, EachCycleSmoothsTheResultOfTheLast)
{
    const FourierCase& c = kFourierCases[1];
    std::vector<double> twice = c.y, once = c.expected;
    ASSERT_EQ(Smooth(twice, c.blockSize, c.cutOff, 2), 1u);
    ASSERT_EQ(Smooth(once, c.blockSize, c.cutOff), 1u);
    for (size_t i = 0; i < c.n; ++i)
        EXPECT_NEAR(twice[i], once[i], 1e-10) << i;
}

TEST(FourierSmoothing, RefusedSettingsLeaveTheIntensities)
{
    struct Case
    {
        size_t n;
        int32_t blockSize, cutOff, cycles;
    };
    // The parameter itself refuses Cycles < 1 and raises BlockSize and CutOff to 2 and 0.
    const Case cases[] = {{100, 128, 60, 1}, {1, 128, 0, 1}, {10, 16, 6, 1}};
    for (const Case& c : cases)
    {
        std::vector<double> y(c.n);
        for (size_t i = 0; i < c.n; ++i)
            y[i] = static_cast<double>(i * i % 7);
        const std::vector<double> before = y;
        EXPECT_EQ(Smooth(y, c.blockSize, c.cutOff, c.cycles), 1902u);
        EXPECT_EQ(y, before);
    }
}

} // namespace
