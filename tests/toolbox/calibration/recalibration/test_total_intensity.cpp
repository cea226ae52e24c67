// The total intensity of a spectrum: the plain sum, the sum after the median
// baseline filter (the real filter of type 5), and the summed peaks of a sum
// peak search, run through a test double registered as finder type 4 that
// records what it is handed and hands back the peaks a test gives it, and
// through the library's own sum peak finder over a known spectrum.
#include "ToolsTestSupport.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using namespace KORU::QOR;
using Values = std::vector<double>;

namespace
{

constexpr uint32_t kSumFinderType = 4;
constexpr uint32_t kUntouched = 77;

// What the sum-finder double is told to answer and what it was handed.
struct SSumFinderScript
{
    uint32_t parameterStatus = 1;
    uint32_t findStatus = 1;
    uint32_t resultStatus = 1;
    CPeakFinderResult peaks;
    std::optional<CSumPeakFinderParameter> parameter;
    std::optional<Values> x;
    std::optional<Values> y;
};

SSumFinderScript& Script()
{
    static SSumFinderScript script;
    return script;
}

class CSumFinderDouble final : public CFinderBaseImp
{
public:
    CSumFinderDouble() = default;
    CSumFinderDouble(const CSumFinderDouble&) = default;

    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        if (const auto* own = dynamic_cast<const CSumPeakFinderParameter*>(&parameter))
        {
            Script().parameter = *own;
        }
        *status = Script().parameterStatus;
    }
    void SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status) override
    {
        *status = 1;
    }
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        Script().x = x != nullptr ? std::optional<Values>(*x) : std::nullopt;
        Script().y = y != nullptr ? std::optional<Values>(*y) : std::nullopt;
        if (y != nullptr)
        {
            y->assign(y->size(), -1.0); // works on the copy, not on the caller's data
        }
        *status = Script().findStatus;
    }
    bool FindPeakAtMass(double, CBasePeakFinderResult&, uint32_t*) override { return false; }
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override
    {
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result))
        {
            *list = Script().peaks;
        }
        *status = Script().resultStatus;
    }
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }
};

tagPeakFinderResult Peak(double absi, std::optional<double> s2n)
{
    tagPeakFinderResult p;
    p.SetAbsIntensity(absi);
    if (s2n)
    {
        p.SetSignalToNoise(*s2n);
    }
    return p;
}

class TotalIntensity : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClasses();
        RegisterBaseLineFilters();
    }
    void SetUp() override
    {
        Script() = SSumFinderScript();
        RegisterFinderClass<CSumFinderDouble>(kSumFinderType);
    }
    void TearDown() override { RegisterFinderCreator(kSumFinderType, {}); }

    // mass = 500 + 0.01 x index.
    const CCalibrator m_Calibrator = LinearFacade(500.0, 0.01);
    const CCalibrationTools m_Tools{};
};

// A level of 100 under noise of standard deviation 2, with three narrow
// peaks of 155,000 counts in all on it.
Values PeaksOnALevel(size_t n)
{
    std::mt19937 engine(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    Values y(n);
    for (double& v : y)
    {
        v = 100.0 + noise(engine);
    }
    const double heights[] = {40000.0, 90000.0, 25000.0};
    const size_t at[] = {n / 5, n / 2, 4 * n / 5};
    for (size_t k = 0; k < 3; ++k)
    {
        y[at[k] - 1] += heights[k] / 4.0;
        y[at[k]] += heights[k] / 2.0;
        y[at[k] + 1] += heights[k] / 4.0;
    }
    return y;
}

} // namespace

TEST_F(TotalIntensity, WithoutIntensitiesEveryModeGives1904AndZero)
{
    const Values masses{500.0, 500.01};
    for (const uint32_t mode : {0U, 1U, 2U, 3U})
    {
        SCOPED_TRACE(mode);
        uint32_t status = kUntouched;
        EXPECT_EQ(m_Tools.GetTotalIntensity(mode, m_Calibrator, &masses, nullptr, &status), 0.0);
        EXPECT_EQ(status, 1904U);
        status = kUntouched;
        EXPECT_EQ(m_Tools.GetTotalIntensity(mode, CalibrationTransformatorPtr(), nullptr, nullptr, &status),
                  0.0);
        EXPECT_EQ(status, 1904U);
    }
    EXPECT_FALSE(Script().parameter.has_value()); // nothing was run
}

TEST_F(TotalIntensity, ThePlainSumAndUnknownModesNeedNoCalibration)
{
    const Values y{1.5, 2.25, -0.75, 4.0};
    const struct
    {
        uint32_t mode;
        Values y;
        double total;
    } cases[] = {{2, y, 7.0}, {2, {}, 0.0}, {3, y, 0.0}, {99, y, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        uint32_t status = kUntouched;
        EXPECT_EQ(m_Tools.GetTotalIntensity(c.mode, CalibrationTransformatorPtr(), nullptr, &c.y, &status),
                  c.total);
        EXPECT_EQ(status, 1U);
        EXPECT_EQ(m_Tools.GetTotalIntensity(c.mode, CalibrationTransformatorPtr(), nullptr, &c.y, nullptr),
                  c.total);
    }
}

TEST_F(TotalIntensity, FoundPeaksCountAboveASignalToNoiseOf13)
{
    Script().peaks.AppendPeak(Peak(100.0, 1.3)); // exactly 1.3: out
    Script().peaks.AppendPeak(Peak(20.0, 1.3000001));
    Script().peaks.AppendPeak(Peak(3.0, 50.0));
    Script().peaks.AppendPeak(Peak(1000.0, std::nullopt)); // no ratio: out
    Script().peaks.AppendPeak(Peak(400.0, 0.5));
    const Values masses{500.0, 500.01, 500.02, 500.03};
    const Values y{1.0, 2.0, 3.0, 4.0};
    uint32_t status = kUntouched;
    EXPECT_EQ(m_Tools.GetTotalIntensity(1, m_Calibrator, &masses, &y, &status), 23.0);
    EXPECT_EQ(status, 1U);

    // The finder got copies of the caller's data and the parameter set up
    // for the search: calibration, threshold 1.0, peak width 2 points and a
    // median baseline with the calibration.
    EXPECT_EQ(y, (Values{1.0, 2.0, 3.0, 4.0}));
    ASSERT_TRUE(Script().x && Script().y);
    EXPECT_EQ(*Script().x, masses);
    EXPECT_EQ(*Script().y, y);
    ASSERT_TRUE(Script().parameter);
    const CSumPeakFinderParameter& p = *Script().parameter;
    double thresh = 0.0;
    EXPECT_TRUE(p.GetThreshSN(thresh));
    EXPECT_EQ(thresh, 1.0);
    uint32_t width = 0;
    EXPECT_TRUE(p.GetPeakWidthPoints(width));
    EXPECT_EQ(width, 2U);
    TransformatorPtr calibration;
    ASSERT_TRUE(p.GetCalibrationTransformator(calibration) && calibration);
    EXPECT_NEAR(calibration->IndexToMass(100), 501.0, 1e-9);
    CBaseFilterParameter* baseline = nullptr;
    ASSERT_TRUE(p.GetBaseLineParameter(baseline));
    ASSERT_NE(dynamic_cast<CMedianBaseLineParameter*>(baseline), nullptr);
    TransformatorPtr baselineCalibration;
    ASSERT_TRUE(baseline->GetCalibrationTransformator(baselineCalibration) && baselineCalibration);
    EXPECT_NEAR(baselineCalibration->IndexToMass(100), 501.0, 1e-9);
}

TEST_F(TotalIntensity, WithoutMassesTheIndexesMassesUnderTheCalibrationAreUsed)
{
    const Values y(6, 1.0);
    for (const bool facade : {true, false})
    {
        SCOPED_TRACE(facade);
        uint32_t status = kUntouched;
        if (facade)
        {
            m_Tools.GetTotalIntensity(1, m_Calibrator, nullptr, &y, &status);
        }
        else
        {
            m_Tools.GetTotalIntensity(1, Koru::WUN::Transformation::ToTransformator(m_Calibrator), nullptr,
                                      &y, &status);
        }
        EXPECT_EQ(status, 1U);
        ASSERT_TRUE(Script().x);
        ASSERT_EQ(Script().x->size(), 6U);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_NEAR((*Script().x)[i], 500.0 + 0.01 * static_cast<double>(i), 1e-9);
        }
    }

    // No calibration to take them from: 100 and nothing run.
    Script().x.reset();
    for (const uint32_t mode : {0U, 1U})
    {
        uint32_t status = kUntouched;
        EXPECT_EQ(m_Tools.GetTotalIntensity(mode, CCalibrator(5), nullptr, &y, &status), 0.0);
        EXPECT_EQ(status, 100U);
    }
    EXPECT_FALSE(Script().x.has_value());
}

TEST_F(TotalIntensity, FinderFailuresShowInTheStatusAndTheLaterOneWins)
{
    Script().peaks.AppendPeak(Peak(8.0, 10.0));
    const Values masses{500.0, 500.01};
    const Values y{1.0, 2.0};
    const struct
    {
        uint32_t parameter, find, result, expected;
    } cases[] = {{1200, 1, 1, 1200}, {1, 1300, 1, 1300}, {1200, 1300, 1, 1300}, {1200, 1300, 1400, 1400}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Script().parameterStatus = c.parameter;
        Script().findStatus = c.find;
        Script().resultStatus = c.result;
        uint32_t status = kUntouched;
        // The peaks the finder hands back still count.
        EXPECT_EQ(m_Tools.GetTotalIntensity(1, m_Calibrator, &masses, &y, &status), 8.0);
        EXPECT_EQ(status, c.expected);
    }

    // No finder of type 4: the handle's 102 from every step, and no peaks.
    RegisterFinderCreator(kSumFinderType, {});
    uint32_t status = kUntouched;
    EXPECT_EQ(m_Tools.GetTotalIntensity(1, m_Calibrator, &masses, &y, &status), 0.0);
    EXPECT_EQ(status, 102U);
}

TEST_F(TotalIntensity, TheMedianBaselineIsSubtractedFromACopyBeforeTheSum)
{
    const Values y = PeaksOnALevel(5000);
    Values masses(y.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        masses[i] = 500.0 + 0.01 * static_cast<double>(i);
    }
    const Values kept = y;
    uint32_t status = kUntouched;
    const double plain = m_Tools.GetTotalIntensity(2, m_Calibrator, &masses, &y, &status);
    EXPECT_NEAR(plain, 5000 * 100.0 + 155000.0, 1000.0);
    const double filtered = m_Tools.GetTotalIntensity(0, m_Calibrator, &masses, &y, &status);
    EXPECT_EQ(status, 1U);
    EXPECT_EQ(y, kept);
    // The level goes, the peaks stay.
    EXPECT_NEAR(filtered, 155000.0, 1000.0);
    // It is the sum the filter leaves with the calibration handed over.
    CMedianBaseLineParameter parameter;
    parameter.SetCalibrator(m_Calibrator);
    CFilter filter(5);
    Values direct = y;
    filter.SetParameter(parameter, &status);
    filter.Filter(&masses, &direct, &status);
    ASSERT_EQ(status, 1U);
    double sum = 0.0;
    for (const double v : direct)
    {
        sum += v;
    }
    EXPECT_DOUBLE_EQ(filtered, sum);
    // The same on the masses of the indexes.
    EXPECT_DOUBLE_EQ(m_Tools.GetTotalIntensity(0, m_Calibrator, nullptr, &y, &status), sum);
    EXPECT_EQ(status, 1U);

    // A spectrum the filter refuses: its status and 0.0.
    const Values one{5.0};
    const Values oneMass{500.0};
    EXPECT_EQ(m_Tools.GetTotalIntensity(0, m_Calibrator, &oneMass, &one, &status), 0.0);
    EXPECT_EQ(status, 1904U);
    const Values shortMasses{500.0, 500.01};
    EXPECT_EQ(m_Tools.GetTotalIntensity(0, m_Calibrator, &shortMasses, &y, &status), 0.0);
    EXPECT_EQ(status, 1904U);
}

// The library's own sum peak finder (registered again over the double).
class TotalIntensityWithTheSumFinder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClasses();
        RegisterPeakFinders();
    }
    void SetUp() override { RegisterFinderClass<CSumPeakFinderImp>(kSumFinderType); }

    const CCalibrator m_Calibrator = LinearFacade(500.0, 0.01);
    const CCalibrationTools m_Tools{};
};

TEST_F(TotalIntensityWithTheSumFinder, ThePeaksAboveASignalToNoiseOf13AreSummedAboveTheBaseline)
{
    // Three peaks of tops 20,000, 45,000 and 12,500 over a level of 100 with
    // noise of deviation 2: the median baseline takes the level away, so
    // the tops count without it.
    const Values y = PeaksOnALevel(5000);
    const Values kept = y;
    uint32_t status = kUntouched;
    const double total = m_Tools.GetTotalIntensity(1, m_Calibrator, nullptr, &y, &status);
    EXPECT_EQ(status, 1U);
    EXPECT_EQ(y, kept);
    EXPECT_NEAR(total, 77500.0, 20.0);

    // The same search run directly also finds crests of the noise, with
    // ratios of at most 1.3, which the total leaves out.
    CSumPeakFinderParameter parameter;
    parameter.SetCalibrator(m_Calibrator);
    parameter.SetThreshSN(1.0);
    parameter.SetPeakWidthPoints(2);
    CMedianBaseLineParameter baseline;
    baseline.SetCalibrator(m_Calibrator);
    parameter.SetBaseLineParameter(&baseline);
    CFinder finder(kSumFinderType);
    Values copy = y;
    finder.SetParameter(parameter, &status);
    ASSERT_EQ(status, 1U);
    finder.Find(nullptr, &copy, &status);
    ASSERT_EQ(status, 1U);
    CPeakFinderResult result;
    finder.GetResult(result, &status);
    ASSERT_EQ(status, 1U);
    Values counted;
    size_t below = 0;
    double sum = 0.0;
    for (const tagPeakFinderResult& peak : result.GetPeakList())
    {
        ASSERT_TRUE(peak.m_bHasSignalToNoise);
        if (peak.m_dSignalToNoise > 1.3)
        {
            counted.push_back(peak.m_dMass);
            sum += peak.m_dAbsIntensity;
        }
        else
        {
            ++below;
        }
    }
    EXPECT_GT(below, 0U);
    ASSERT_EQ(counted.size(), 3U);
    const double masses[] = {510.0, 525.0, 540.0};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(counted[k], masses[k], 0.01) << k;
    }
    EXPECT_DOUBLE_EQ(total, sum);
}
