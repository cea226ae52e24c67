// The ion-noise sum peak finder (type 100): its noise result from the noise
// function, the baseline result or the single-ion estimation, the detector
// that rates crests against the noise at their data point, the shared
// noise parameter, the width cap and the one estimation per search.
#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/filters/noise/NoiseResults.h"
#include "toolbox/filters/noise/SingleIonProperties.h"
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/SumPeakFinderIonNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Checks a sum peak finder step by step and as a whole. The probe opens EstimateNoise, the stored
// intensities and the result to the tests. A search turns the noise parameter into a noise result
// held in an SSumSearchState, and the detector reads that state to form the signal to noise. Some
// tests prepare the state themselves, others run a search on the probe or on a CFinder made by
// type number. Test and finder share one noise parameter object, which the counting of estimations
// depends on.
class CIonFinderProbe : public CSumPeakFinderImpIonNoise
{
public:
    using CSumPeakFinderImpIonNoise::CSumPeakFinderImpIonNoise;
    using CSumPeakFinderImpIonNoise::EstimateNoise;
    const std::vector<double>& StoredY() const { return m_YData; }
    CSumPeakFinderResult& Result() { return m_Result; }
};

// A single-ion noise parameter that counts how often its kind is asked:
// once per noise estimation.
class CCountingIonNoise : public CIonNoiseParameter
{
public:
    using CIonNoiseParameter::CIonNoiseParameter;
    int32_t GetNoiseKind() const override
    {
        ++m_Calls;
        return CIonNoiseParameter::GetNoiseKind();
    }
    mutable int m_Calls = 0;
};

// A noise parameter of a given kind that is no single-ion parameter.
class CKindNoise : public INoiseParameterAdapter
{
public:
    explicit CKindNoise(int32_t kind) : m_Kind(kind) {}
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CKindNoise>(*this); }
    // Kind 1 is normally answered by a single-ion parameter; this class can answer it without
    // being one, so the kind alone does not justify a down-cast.
    int32_t GetNoiseKind() const override { return m_Kind; }

private:
    int32_t m_Kind;
};

// Centres and sigma count in points, not in mass. The floor is laid once and the peaks are added
// to it, so a height of 1000 over a floor of 10 tops out at 1010.
std::vector<double> Gaussians(size_t n, const std::vector<std::pair<double, double>>& peaks, double sigma,
                              double floor)
{
    std::vector<double> y(n, floor);
    for (const auto& [centre, height] : peaks)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const double z = (static_cast<double>(i) - centre) / sigma;
            y[i] += height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

// The noise result EstimateNoise leaves for y.
SSumSearchState Noise(const CSumPeakFinderParameter& p, std::vector<double> y = std::vector<double>(101, 1.0))
{
    CIonFinderProbe finder(p);
    SSumSearchState state;
    // EstimateNoise runs outside a search here, so the point count and the mass axis must be in
    // the state beforehand.
    state.n = static_cast<uint32_t>(y.size());
    state.transformator = LinearAxis(100.0, 1.0);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The callers
    // therefore assert noiseResult before they read it.
    EXPECT_EQ(finder.EstimateNoise(nullptr, y, state), 1u);
    return state;
}

class IonNoiseSumFinder : public ::testing::Test
{
protected:
    // The tests that make a CFinder by type number need the finders registered first.
    static void SetUpTestSuite() { RegisterPeakFinders(); }
};

// A parameter of another class is refused and nothing of it is taken over: the threshold 7 must
// not be readable afterwards. An accepted one keeps the very noise object it was given, which the
// comparison of addresses shows.
TEST_F(IonNoiseSumFinder, RefusesAnotherParameterTypeAndSharesTheNoiseParameter)
{
    CIonFinderProbe finder;
    uint32_t status = 0;
    CEnhSumPeakFinderParameter other;
    other.SetThreshSN(7.0);
    finder.SetParameter(other, &status);
    EXPECT_EQ(status, kSumFinderWrongParameter);
    double threshold = 0.0;
    EXPECT_FALSE(finder.GetParameterSet().GetThreshSN(threshold));

    CSumPeakFinderParameter p;
    auto noise = std::make_shared<CIonNoiseParameter>(CSingleIonProperties(1.0, 0.0));
    p.SetNoiseParameter(noise);
    finder.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(finder.GetParameterSet().GetNoiseParameter().get(), noise.get());
}

TEST_F(IonNoiseSumFinder, StoresTheIntensitiesOnlyAndSearchesThemWithoutX)
{
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(100.0, 1.0));
    p.SetPeakWidthPoints(3);
    DetectOnly(p);
    CIonFinderProbe finder(p);
    // Index 80 on the axis 100 + i is mass 180, the mass searched for below.
    const std::vector<double> y = Gaussians(201, {{80.0, 50.0}}, 2.0, 0.0);
    // x of another length than y: a finder reading it would fail or read
    // past it.
    const std::vector<double> x(3, 0.0);
    uint32_t status = 0;
    finder.SetData(&x, &y, &status);
    EXPECT_EQ(finder.StoredY(), y);
    CSumPeakFinderResult one;
    EXPECT_TRUE(finder.FindPeakAtMass(180.0, one, &status));
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(one.GetNumPeaks(), 1u);
    EXPECT_NEAR(Column(one, SumColumn::Mass)[0], 180.0, 0.05);
}

TEST_F(IonNoiseSumFinder, NoiseResultFollowsTheNoiseSource)
{
    uint32_t status = 0;
    // Both nodes hold 0.6 and span practically any mass, so the mean noise is 0.6 wherever the
    // function is read.
    const CFunction constant06(1, {-1e300, 1e300}, {0.6, 0.6}, &status);
    ASSERT_EQ(status, 1u);
    struct Case
    {
        const char* name;
        bool function;
        double level; // < 0: none
        bool floor;
        double mean;
        double minimum;
    };
    // With the floor on, the minimum noise is half the mean, 4 to 2 and 0.6 to 0.3; with it off,
    // the minimum equals the mean. Without level or function the noise is 0.
    const Case cases[] = {
        {"kind 0 without baseline", false, -1.0, false, 0.0, 0.0},
        {"function with level 4, floor", true, 4.0, true, 4.0, 2.0},
        {"function 0.6, floor", true, -1.0, true, 0.6, 0.3},
        {"function 0.6, no floor", true, -1.0, false, 0.6, 0.6},
    };
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p;
        if (c.level >= 0.0)
        {
            p.SetOption5(c.level);
        }
        else if (c.function)
        {
            p.SetOption5Function(constant06);
        }
        p.SetOption7(c.floor);
        const SSumSearchState state = Noise(p);
        ASSERT_TRUE(state.noiseResult) << c.name;
        // A plain level, a function and no source at all arrive in the same form of result.
        EXPECT_EQ(state.noiseResult->GetType(), INoiseEstimationResult::kByFunctionTypeId) << c.name;
        EXPECT_DOUBLE_EQ(state.noiseResult->GetMeanNoise(), c.mean) << c.name;
        EXPECT_DOUBLE_EQ(state.noiseResult->GetMinimumNoise(), c.minimum) << c.name;
    }
}

TEST_F(IonNoiseSumFinder, NoiseParameterTheEstimationCannotUseCountsAsKindZero)
{
    // A kind-1 parameter that is no single-ion parameter (the down-cast
    // fails) and an unknown kind: a function-form noise of 0 instead of an
    // empty slot, and a search that runs.
    for (const int32_t kind : {1, 7})
    {
        CSumPeakFinderParameter p;
        p.SetCalibrationTransformator(LinearAxis(100.0, 1.0));
        p.SetNoiseParameter(std::make_shared<CKindNoise>(kind));
        p.SetPeakWidthPoints(3);
        DetectOnly(p);
        const SSumSearchState state = Noise(p);
        ASSERT_TRUE(state.noiseResult) << kind;
        EXPECT_EQ(state.noiseResult->GetType(), INoiseEstimationResult::kByFunctionTypeId);
        EXPECT_DOUBLE_EQ(state.noiseResult->GetMeanNoise(), 0.0);
        EXPECT_DOUBLE_EQ(state.noiseResult->GetMinimumNoise(), 0.0);

        CIonFinderProbe finder(p);
        std::vector<double> y = Gaussians(201, {{100.0, 50.0}}, 2.0, 0.0);
        uint32_t status = 0;
        // No x is passed: the masses come from the calibration transformator in the parameter.
        finder.Find(nullptr, &y, &status);
        EXPECT_EQ(status, 1u) << kind;
        // Without a noise every s/n is the intensity.
        const CSumPeakFinderResult& r = finder.GetSumResult();
        ASSERT_EQ(r.GetNumPeaks(), 1u);
        EXPECT_DOUBLE_EQ(Column(r, SumColumn::SignalToNoise)[0], Column(r, SumColumn::AbsIntensity)[0]);
    }
}

TEST_F(IonNoiseSumFinder, SingleIonNoiseGivesOneValuePerPoint)
{
    CSumPeakFinderParameter p;
    p.SetNoiseParameter(std::make_shared<CIonNoiseParameter>(CSingleIonProperties(2.0, 0.0)));
    const SSumSearchState state = Noise(p, std::vector<double>(300, 5.0));
    ASSERT_TRUE(state.noiseResult);
    ASSERT_EQ(state.noiseResult->GetType(), INoiseEstimationResult::kByVectorTypeId);
    // The cast to a reference throws on a wrong type, so the type is asserted first.
    const auto& values = dynamic_cast<const CNoiseResultByVector&>(*state.noiseResult).GetNoiseValues();
    EXPECT_EQ(values.size(), 300u);
}

TEST_F(IonNoiseSumFinder, CrestIsRatedAgainstTheNoiseOfItsNearestPoint)
{
    // w = 1: D(c) = y[c+1] - y[c-1]; D(10) = 2 and D(11) = -3 put the crest
    // at 10 + 2 / 5 = 10.4, D(10) = 2.5 and D(11) = -2.5 at 10.5.
    struct Case
    {
        double y11;
        double y12;
        double position;
        double sn; // top 5 over noise 1 at index 10 or 100 at index 11
    };
    // Position 10.4 is nearest to index 10 with noise 1, so 5 / 1 = 5. The half 10.5 rounds up to
    // index 11 with noise 100, so 5 / 100 = 0.05. The height stays 5 in both cases, although y[11]
    // is lower.
    for (const Case c : {Case{2.0, 2.0, 10.4, 5.0}, Case{2.5, 2.5, 10.5, 0.05}})
    {
        std::vector<double> y(30, 0.0);
        y[10] = 5.0;
        y[11] = c.y11;
        y[12] = c.y12;
        // The other points get 50, so a rating against a wrong neighbour would show as 5 / 50 =
        // 0.1.
        std::vector<double> noise(30, 50.0);
        noise[10] = 1.0;
        noise[11] = 100.0;
        CIonFinderProbe finder;
        SSumSearchState state = StateFor(y, 0.0, 0.0);
        auto result = std::make_unique<CNoiseResultByVector>();
        result->SetNoise(noise, 50.0, 1.0);
        state.noiseResult = std::move(result);
        ASSERT_EQ(finder.IonNoiseSumDetect(y, Segments({0, 29}, {1}), state, -1), 1u);
        const CSumPeakFinderResult& r = finder.GetSumResult();
        ASSERT_GE(r.GetNumPeaks(), 1u);
        EXPECT_DOUBLE_EQ(Column(r, SumColumn::DoubleIndex)[0], c.position);
        EXPECT_DOUBLE_EQ(Column(r, SumColumn::AbsIntensity)[0], 5.0);
        EXPECT_DOUBLE_EQ(Column(r, SumColumn::SignalToNoise)[0], c.sn);
        EXPECT_DOUBLE_EQ(Column(r, SumColumn::Mass)[0], -1.0);
        // The area column is not held, as the next check shows, yet reading it must still give a
        // row, with -1 in it.
        EXPECT_DOUBLE_EQ(r.ColumnValues(SumColumn::Area)[0], -1.0);
        EXPECT_FALSE(r.HoldsColumn(SumColumn::Area));
    }
}

// The passes of one search must reuse the first noise result, so the kind is asked once and not
// once for each pass. The count can be read through the test's own pointer only because
// SetParameter keeps the same object.
TEST_F(IonNoiseSumFinder, MultiPassSearchEstimatesTheNoiseOnce)
{
    auto noise = std::make_shared<CCountingIonNoise>(CSingleIonProperties(1.0, 0.0));
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(100.0, 0.01));
    p.SetNoiseParameter(noise);
    p.SetPeakWidth(0.1);
    p.SetMultiPass(1);
    CFinder finder(kIonNoiseSumPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> y = Gaussians(4000, {{500.0, 1000.0}, {2500.0, 600.0}}, 4.0, 10.0);
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(noise->m_Calls, 1);
    // The shared object: a second search asks it again.
    y = Gaussians(4000, {{500.0, 1000.0}}, 4.0, 10.0);
    finder.Find(nullptr, &y, &status);
    // The count runs on to 2: a noise result belongs to one search, since new data need a new
    // estimate.
    EXPECT_EQ(noise->m_Calls, 2);
}

TEST_F(IonNoiseSumFinder, PeakWidthIsCappedAtAFiftiethOfTheMiddleMass)
{
    // 100 .. 1100 over 1001 points: 800 is capped at 0.05 * 600 = 30.
    const CIonFinderProbe finder;
    // At one mass unit per point the capped 30 are 30 points; uncapped, the window would take 800
    // of the 1001.
    EXPECT_EQ(finder.MassWidthToPoints(LinearAxis(100.0, 1.0), 1001, 800.0), 30u);
}

// A null pointer and an empty vector end in the same status. No parameter was set either, so the
// missing data are what gets reported.
TEST_F(IonNoiseSumFinder, AbsentIntensitiesGiveNoData)
{
    CFinder finder(kIonNoiseSumPeakFinderType);
    uint32_t status = 0;
    finder.Find(nullptr, nullptr, &status);
    EXPECT_EQ(status, kSumFinderNoData);
    std::vector<double> empty;
    finder.Find(nullptr, &empty, &status);
    EXPECT_EQ(status, kSumFinderNoData);
}

} // namespace
} // namespace KORU::TEST::FINDERS
