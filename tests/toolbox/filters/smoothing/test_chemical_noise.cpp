// Chemical-noise smoothing (filter type 10).
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "tests/support/TransformatorDoubles.h"
#include "tests/wun/TransformatorStubs.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/ChemicalNoise.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace KORU::QOR;

// mass = first + index / pointsPerUnit.
class CUnitTransformator final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    CUnitTransformator(double first, double pointsPerUnit) : m_First(first), m_PointsPerUnit(pointsPerUnit) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CUnitTransformator>(m_First, m_PointsPerUnit);
    }
    void GetText(std::string& text) const override { text = "unit"; }
    double IndexToMass(int32_t index) const override
    {
        return m_First + static_cast<double>(index) / m_PointsPerUnit;
    }
    double MassWidthToIndexWidth(double, double width) const override { return width * m_PointsPerUnit; }
    void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& indices) const override
    {
        indices.clear();
        for (const double m : masses)
        {
            indices.push_back((m - m_First) * m_PointsPerUnit);
        }
    }

private:
    double m_First;
    double m_PointsPerUnit;
};

struct SRun
{
    uint32_t status = 0;
    std::vector<double> y;
    std::vector<double> level;
};

SRun Smooth(std::vector<double> y, double first, double pointsPerUnit, double reduction = 0.0,
            bool calibrated = true, int32_t history = 5)
{
    RegisterSmoothingFilters();
    CChemNoiseParameter parameter;
    if (calibrated)
    {
        parameter.SetCalibrationTransformator(
            Koru::ZOP::NewZOPObject<CUnitTransformator>(first, pointsPerUnit));
    }
    parameter.SetReduction(reduction);
    parameter.SetHistoryLength(history);
    SRun run;
    CFilter filter(10, parameter, &run.status);
    filter.Filter(nullptr, &y, &run.status);
    run.y = std::move(y);
    CSmoothingResult result;
    uint32_t ignored = 0;
    filter.GetResult(result, &ignored);
    result.GetData(run.level);
    return run;
}

std::vector<double> Ripple(size_t n, double level, double amplitude, double period, double phase)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = level + amplitude * std::cos(6.283185307179586 * (static_cast<double>(i) - phase) / period);
    }
    return y;
}

TEST(ChemicalNoise, RippleOfOneMassUnitIsRemovedAfterTheHistoryFills)
{
    // 20 points per mass unit from mass 100: the boundaries k - 0.25 lie at
    // 15 + 20 j, every window is 40 points long.
    const std::vector<double> u = Ripple(1200, 1000.0, 50.0, 20.0, 3.0);
    const SRun run = Smooth(u, 100.0, 20.0);
    ASSERT_EQ(run.status, 1u);
    ASSERT_EQ(run.level.size(), u.size());
    // The first H = 5 nominal masses see zeros in the history and change
    // nothing: up to the start of window 5 at 115 every value is its input.
    for (size_t i = 0; i < 115; ++i)
    {
        EXPECT_EQ(run.y[i], u[i]) << i;
    }
    // From window 5 on the fitted ripple is subtracted wherever the
    // correction reaches 2.
    size_t corrected = 0;
    for (size_t i = 115; i < 1155; ++i)
    {
        if (std::fabs(u[i] - 1000.0) >= 2.0)
        {
            EXPECT_NEAR(run.y[i], 1000.0, 1e-9) << i;
            ++corrected;
        }
        EXPECT_NEAR(run.level[i], 50.0, 1e-6) << i;
    }
    EXPECT_GT(corrected, 900u);
}

TEST(ChemicalNoise, FlatSpectrumWithFractionalPeriodStaysFlat)
{
    // 10.3 points per mass unit: a window of 21 points is no whole number of
    // periods; the constant level must not leak into the fit.
    const std::vector<double> u(1030, 1000.0);
    const SRun run = Smooth(u, 100.0, 10.3);
    ASSERT_EQ(run.status, 1u);
    EXPECT_EQ(run.y, u);
    for (const double v : run.level)
    {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(ChemicalNoise, MassesAboveTheLimitKeepTheReducedInput)
{
    // Masses 3950 .. 4059.95; the last nominal mass is 3998, its window
    // starts at (3997.75 - 3950) * 20 = 955 and ends before 995.
    const std::vector<double> u = Ripple(2200, 500.0, 30.0, 20.0, 0.0);
    const SRun run = Smooth(u, 3950.0, 20.0, 0.5);
    ASSERT_EQ(run.status, 1u);
    for (size_t i = 995; i < u.size(); ++i)
    {
        EXPECT_EQ(run.y[i], 0.5 * u[i]) << i;
        EXPECT_EQ(run.level[i], 0.0) << i;
    }
}

TEST(ChemicalNoise, FullReductionZeroesPointsOutsideTheWindows)
{
    const std::vector<double> u = Ripple(1200, 1000.0, 50.0, 20.0, 3.0);
    const SRun run = Smooth(u, 100.0, 20.0, 1.0);
    ASSERT_EQ(run.status, 1u);
    for (size_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ(run.y[i], 0.0) << i;
    }
    // In the first windows nothing is corrected, so the level is the
    // largest smoothed intensity, which is the window's largest input.
    EXPECT_EQ(run.level[20], 1050.0);
}

TEST(ChemicalNoise, RefusalsLeaveTheIntensitiesUnchanged)
{
    const std::vector<double> u = Ripple(1200, 1000.0, 50.0, 20.0, 3.0);
    const struct
    {
        const char* name;
        std::vector<double> y;
        double first;
        double pointsPerUnit;
        bool calibrated;
        uint32_t status;
    } cases[] = {
        {"no calibration", u, 100.0, 20.0, false, kSmoothingBadInput},
        {"no intensities", {}, 100.0, 20.0, true, kSmoothingBadInput},
        // Masses 100 .. 105.995: kLast - kFirst = 103 - 101 < 5.
        {"fewer than H + 1 nominal masses", u, 100.0, 200.0, true, kChemNoiseTooFewMasses},
        // 0.5 points per mass unit.
        {"fewer than one point per mass unit", u, 100.0, 0.5, true, kChemNoiseTooFewPoints},
    };
    for (const auto& c : cases)
    {
        const SRun run = Smooth(c.y, c.first, c.pointsPerUnit, 0.5, c.calibrated);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.y, c.y) << c.name;
        EXPECT_TRUE(run.level.empty()) << c.name;
    }
}

TEST(ChemicalNoise, ACalibrationWhoseConversionsThrowGivesTheExceptionStatusAndKeepsTheIntensities)
{
    using Kind = KORU::TEST::CThrowingTransformatorDouble::Kind;
    const std::vector<double> u = Ripple(1200, 1000.0, 50.0, 20.0, 3.0);
    for (Kind kind : {Kind::Standard, Kind::ObjectModel})
    {
        RegisterSmoothingFilters();
        CChemNoiseParameter parameter;
        ASSERT_TRUE(parameter.SetCalibrationTransformator(
            KORU::TEST::MakeThrowingTransformator(kind, /*cloneThrows=*/false)));
        uint32_t status = 0;
        CFilter filter(10, parameter, &status);
        std::vector<double> y = u;
        filter.Filter(nullptr, &y, &status);
        EXPECT_EQ(status, kFilterException);
        EXPECT_EQ(y, u);
    }
}

TEST(ChemicalNoise, WindowLongerThanTheSpectrumIsSkipped)
{
    // One point per mass unit: every window would be 32 points long, more
    // than the 30 points of the spectrum, so none is processed.
    const std::vector<double> u = Ripple(30, 100.0, 10.0, 1.0, 0.0);
    const SRun run = Smooth(u, 100.0, 1.0);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.y, u);
}

} // namespace
