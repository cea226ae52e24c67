// The FTMS peak finder: its threshold factor from the parameter, the
// columns of its result, the conversion to masses, the search near one mass
// and its refusals.

#include "tests/support/TransformatorDoubles.h"
#include "tests/toolbox/peaks/finders/ftms/FTMSSpectra.h"
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/peaks/finders/FTMSFinderImp.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;
using KORU::TEST::FTMS::GaussPeak;
using KORU::TEST::FTMS::NoisyProfile;

// Peaks with symmetric tops on integer points, so that their positions are
// exact; on the axis below the first two lie one mass unit apart (225 and
// 226), the third at 662.5.
const std::vector<GaussPeak> kTruth = {{2000.0, 1.0, 1000.0}, {2016.0, 1.0, 800.0}, {9000.0, 3.0, 400.0}};

std::vector<double> Spectrum()
{
    // A floor without jitter around the peaks keeps their tops symmetric.
    auto y = NoisyProfile(12000, {});
    for (const GaussPeak& p : kTruth)
    {
        for (int d = -20; d <= 20; ++d)
        {
            y[static_cast<size_t>(p.centre + d)] = 10.0;
        }
    }
    for (const GaussPeak& p : kTruth)
    {
        for (int d = -20; d <= 20; ++d)
        {
            const double z = d / p.sigma;
            y[static_cast<size_t>(p.centre + d)] += p.height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

// mass = 100 + index / 16.
constexpr double kIntercept = 100.0;
constexpr double kSlope = 0.0625;

TransformatorPtr Axis(double intercept, double slope)
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(intercept, slope);
}

struct FactorCase
{
    const char* what;
    std::optional<double> percent;
    std::optional<double> threshSN;
    uint32_t status;
    double factor;
};

TEST(FTMSFinderParameter, TheThresholdFactorComesFromThePercentageOrTheSignalToNoiseThreshold)
{
    const FactorCase cases[] = {
        {"s/n 3", std::nullopt, 3.0, 1, 4.446},
        {"neither", std::nullopt, std::nullopt, kFTMSNoThreshold, 2.964},
        {"50 %", 50.0, std::nullopt, 1, 0.0},
        // The standard normal quantile of 0.99 times 1.482.
        {"99 %", 99.0, 3.0, 1, 3.447647549328526},
    };
    for (const FactorCase& c : cases)
    {
        CFTMSPeakFinderParameter p;
        if (c.percent)
        {
            p.SetOption1(*c.percent);
        }
        if (c.threshSN)
        {
            p.SetThreshSN(*c.threshSN);
        }
        CFTMSFinderImp finder;
        EXPECT_EQ(finder.GetThresholdFactor(), 2.5) << c.what;
        uint32_t status = 0;
        finder.SetParameter(p, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_NEAR(finder.GetThresholdFactor(), c.factor, 1e-14) << c.what;
    }
}

TEST(FTMSFinderParameter, RefusalsLeaveTheParameterAndTheFactorUnchanged)
{
    CFTMSPeakFinderParameter good;
    good.SetThreshSN(3.0);
    good.SetCalibrationTransformator(Axis(kIntercept, kSlope));
    const double inf = std::numeric_limits<double>::infinity();
    const double percents[] = {0.0, 100.0, -5.0, 150.0, std::nan(""), inf, -inf};
    for (const double percent : percents)
    {
        CFTMSFinderImp finder;
        uint32_t status = 0;
        finder.SetParameter(good, &status);
        ASSERT_EQ(status, 1u);
        CFTMSPeakFinderParameter bad;
        bad.SetOption1(percent);
        finder.SetParameter(bad, &status);
        EXPECT_EQ(status, kFTMSBadPercentage) << percent;
        EXPECT_EQ(finder.GetThresholdFactor(), 3.0 * 1.482) << percent;
        // The kept parameter still converts to masses.
        auto y = Spectrum();
        finder.Find(nullptr, &y, &status);
        EXPECT_TRUE(finder.GetSumResult().HoldsColumn(SumColumn::Mass)) << percent;
    }

    CFTMSFinderImp finder;
    uint32_t status = 0;
    finder.SetParameter(good, &status);
    finder.SetParameter(CStandardFinderParameter(), &status);
    EXPECT_EQ(status, kFTMSWrongParameter);
    EXPECT_EQ(finder.GetThresholdFactor(), 3.0 * 1.482);
}

TEST(FTMSFinder, WithoutCalibrationTheColumnsStayInPointsAndTheMassColumnAbsent)
{
    CFTMSPeakFinderParameter p;
    p.SetThreshSN(3.0);
    CFTMSFinderImp finder;
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    auto y = Spectrum();
    const auto before = y;
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, before) << "the intensities are read only";
    const CSumPeakFinderResult& r = finder.GetSumResult();
    EXPECT_FALSE(r.HoldsColumn(SumColumn::Mass));
    for (const SumColumn c : {SumColumn::DoubleIndex, SumColumn::AbsIntensity, SumColumn::Fwhm,
                              SumColumn::Area, SumColumn::SignalToNoise})
    {
        EXPECT_TRUE(r.HoldsColumn(c));
    }
    EXPECT_FALSE(r.HoldsColumn(SumColumn::LeftIndex));
    ASSERT_EQ(r.GetNumPeaks(), kTruth.size());
    std::vector<double> index;
    r.GetDoubleIndexes(index);
    for (size_t k = 0; k < kTruth.size(); ++k)
    {
        EXPECT_EQ(index[k], kTruth[k].centre) << k;
        EXPECT_EQ(r.GetArea(static_cast<uint32_t>(k)), 0.0);
        // From the curvature of three points: near the Gaussian's width.
        EXPECT_NEAR(r.GetFwhm(static_cast<uint32_t>(k)), 2.35482 * kTruth[k].sigma,
                    0.2 * 2.35482 * kTruth[k].sigma);
    }
}

TEST(FTMSFinder, WithCalibrationPositionsAndWidthsBecomeMasses)
{
    CFTMSPeakFinderParameter p;
    p.SetThreshSN(3.0);
    CFTMSFinderImp points;
    uint32_t status = 0;
    points.SetParameter(p, &status);
    p.SetCalibrationTransformator(Axis(kIntercept, kSlope));
    CFTMSFinderImp masses;
    masses.SetParameter(p, &status);
    auto y = Spectrum();
    points.Find(nullptr, &y, &status);
    masses.Find(nullptr, &y, &status);
    const CSumPeakFinderResult& a = points.GetSumResult();
    const CSumPeakFinderResult& b = masses.GetSumResult();
    ASSERT_EQ(b.GetNumPeaks(), kTruth.size());
    for (uint32_t k = 0; k < kTruth.size(); ++k)
    {
        EXPECT_EQ(b.GetMass(k), kIntercept + kSlope * kTruth[k].centre);
        EXPECT_NEAR(b.GetFwhm(k), kSlope * a.GetFwhm(k), 1e-12);
        EXPECT_EQ(b.GetAbsIntensity(k), a.GetAbsIntensity(k));
    }
}

TEST(FTMSFinder, AnEmptySpectrumGivesAnEmptyResult)
{
    CFTMSFinderImp finder;
    std::vector<double> empty;
    uint32_t status = 0;
    for (std::vector<double>* y : {&empty, static_cast<std::vector<double>*>(nullptr)})
    {
        status = 0;
        finder.Find(nullptr, y, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(finder.GetSumResult().GetNumPeaks(), 0u);
    }
}

class FTMSFinderAtMass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFTMSPeakFinderParameter p;
        p.SetThreshSN(3.0);
        p.SetCalibrationTransformator(Axis(kIntercept, kSlope));
        uint32_t status = 0;
        m_Finder.SetParameter(p, &status);
        const auto y = Spectrum();
        m_Finder.SetData(nullptr, &y, &status);
        ASSERT_EQ(m_Finder.GetSumResult().GetNumPeaks(), kTruth.size());
    }

    CFTMSFinderImp m_Finder;
};

TEST_F(FTMSFinderAtMass, TheNearestRowWinsAndTheFirstOfTwoEqualOnes)
{
    const std::pair<double, double> cases[] = {
        {225.2, 225.0}, {225.8, 226.0}, {225.5, 225.0}, {662.9, 662.5}};
    for (const auto& [mass, expected] : cases)
    {
        CPeakFinderResult list;
        uint32_t status = 0;
        EXPECT_TRUE(m_Finder.FindPeakAtMass(mass, list, &status)) << mass;
        EXPECT_EQ(status, 1u);
        ASSERT_EQ(list.GetNumPeaks(), 1u) << mass;
        EXPECT_EQ(list.GetMass(0), expected) << mass;
        EXPECT_EQ(list.GetPeaks()[0].m_dIndex, (expected - kIntercept) / kSlope);
        EXPECT_EQ(list.GetArea(0), 0.0);
    }
    CSumPeakFinderResult sum;
    uint32_t status = 0;
    EXPECT_TRUE(m_Finder.FindPeakAtMass(226.4, sum, &status));
    ASSERT_EQ(sum.GetNumPeaks(), 1u);
    EXPECT_EQ(sum.GetMass(0), 226.0);
    EXPECT_EQ(m_Finder.GetSumResult().GetNumPeaks(), kTruth.size()) << "the finder keeps its rows";
}

TEST_F(FTMSFinderAtMass, NoRowInTheWindowAnswersFalseWithAnEmptyResult)
{
    CPeakFinderResult list;
    list.Resize(3);
    uint32_t status = 0;
    EXPECT_FALSE(m_Finder.FindPeakAtMass(400.0, list, &status));
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), 0u);
}

TEST_F(FTMSFinderAtMass, AResultOfAnotherClassIsRefusedUntouched)
{
    CWispResult wisp;
    wisp.Resize(2);
    uint32_t status = 0;
    EXPECT_FALSE(m_Finder.FindPeakAtMass(225.0, wisp, &status));
    EXPECT_EQ(status, kFTMSWrongResult);
    EXPECT_EQ(wisp.GetNumPeaks(), 2u);
    m_Finder.GetResult(wisp, &status);
    EXPECT_EQ(status, kFTMSWrongResult);
    EXPECT_EQ(wisp.GetNumPeaks(), 2u);
}

TEST_F(FTMSFinderAtMass, GetResultFillsPeakListsAndSumResults)
{
    CPeakFinderResult list;
    CSumPeakFinderResult sum;
    uint32_t status = 0;
    m_Finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    m_Finder.GetResult(sum, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(list.GetNumPeaks(), kTruth.size());
    ASSERT_EQ(sum.GetNumPeaks(), kTruth.size());
    for (uint32_t k = 0; k < kTruth.size(); ++k)
    {
        EXPECT_EQ(list.GetMass(k), sum.GetMass(k));
        EXPECT_EQ(list.GetSignalToNoise(k), sum.GetSignalToNoise(k));
    }
}

TEST(FTMSFinderHandle, TypeTenIsRegisteredAndACopyStartsWithTheInitialFactor)
{
    RegisterPeakFinders();
    CFinder handle(10);
    CFTMSPeakFinderParameter p;
    p.SetOption1(99.0);
    uint32_t status = 0;
    handle.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    auto y = Spectrum();
    handle.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    CSumPeakFinderResult sum;
    handle.GetResult(sum, &status);
    EXPECT_EQ(sum.GetNumPeaks(), kTruth.size());

    auto* imp = dynamic_cast<CFTMSFinderImp*>(handle.CreateImplementation());
    ASSERT_NE(imp, nullptr);
    const CFTMSFinderImp copy(*imp);
    EXPECT_EQ(copy.GetThresholdFactor(), 2.5);
    EXPECT_EQ(copy.GetSumResult().GetNumPeaks(), kTruth.size());
}

} // namespace
} // namespace KORU::TEST::FINDERS
