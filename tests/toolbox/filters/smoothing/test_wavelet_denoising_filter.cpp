// The wavelet denoising filter (type 26): the values taken for unset fields,
// refused settings that keep the intensities, short and single-point
// spectra, x completed from the calibration, and the noise function of the
// convex-hull baseline (type 21, a recording double here) when the
// parameter has none.
#include "tests/toolbox/filters/smoothing/DenoisingSignal.h"
#include "tests/support/ConstantFunctionImp.h"
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/WaveletDenoising.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::FILTERS;

namespace
{

CFunction Constant(double value)
{
    return KORU::TEST::ConstantFunction(value);
}

using DenoisingFixture::Signal;

std::vector<double> Indices(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(i);
    return x;
}

// Builds the filter from the parameter and runs it on y in place. x may be null, which leaves the
// filter to complete it from the calibration. The construction status is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value. Tests with a hull double
// register it before this call, so registering the smoothing filters must leave type 21 as it is.
uint32_t RunFilter(const CWaveletDenoisingVerbatimParameter& p, const std::vector<double>* x, std::vector<double>& y)
{
    RegisterSmoothingFilters();
    uint32_t status = 0;
    CFilter filter(26, p, &status);
    EXPECT_EQ(status, 1u);
    filter.Filter(x, &y, &status);
    return status;
}

// Stands in for the convex-hull baseline: records the x values it was
// given and hands out a constant noise function, or fails with its status.
class CHullDouble : public CBaseLineFilterImp
{
public:
    CHullDouble() { m_pParameter = std::make_unique<CConvexHullV2BaseLineParameter>(); }
    void Filter(const std::vector<double>* x, std::vector<double>*, uint32_t* status) override
    {
        // The values are copied because the test looks at them after the filter run has ended. A
        // null x is recorded as an empty vector.
        s_x = x != nullptr ? *x : std::vector<double>{};
        // The noise function is set even when a failing status follows, so a caller has to go by
        // the status and not by the presence of a function.
        static_cast<CBaseLineResult&>(*m_pResult).SetNoiseFunction(Constant(s_level));
        WriteStatus(status, s_status);
    }
    // The creator makes the instance and the test has no handle on it, so inputs and records are
    // shared through static members.
    static inline std::vector<double> s_x;
    static inline double s_level = 0.0;
    static inline uint32_t s_status = 1;
};

// Statics outlive a test, so status, recorded x and noise level are all set again here before the
// creator for type 21 is replaced.
void RegisterHullDouble(uint32_t status)
{
    CHullDouble::s_status = status;
    CHullDouble::s_x.clear();
    CHullDouble::s_level = 0.4;
    RegisterFilterCreator(21, [] { return std::make_unique<CHullDouble>(); });
}

TEST(WaveletDenoisingFilter, UnsetFieldsDenoiseByCoifletFourOverTwoLevelsHardWithGuidanceTwo)
{
    CWaveletDenoisingVerbatimParameter p;
    p.SetNoiseFunction(Constant(0.3));
    const std::vector<double> x = Indices(100);
    std::vector<double> y = Signal(100);
    std::vector<double> expected = y;
    uint32_t status = 0;
    const CWavelet coiflet4(2, status);
    // The guide is the noise function sampled at each x, here 100 times 0.3. The settings spell
    // out what the unset fields must stand for: 2 levels, shrinkage 1, estimator 0, guidance 2,
    // mode 0.
    ASSERT_EQ(coiflet4.Denoise(expected, std::vector<double>(100, 0.3), 2, 1, 0, 2, 0, 1.0), 1);
    // Denoise leaves its vector padded, whereas the filter returns as many intensities as it was
    // given.
    expected.resize(100);
    ASSERT_EQ(RunFilter(p, &x, y), 1u);
    ASSERT_EQ(y.size(), 100u);
    EXPECT_EQ(y, expected);
    // Without this check a filter that changed nothing could pass if the thresholds happened to
    // remove nothing.
    EXPECT_NE(y, Signal(100));
}

TEST(WaveletDenoisingFilter, EstimatorZeroWithoutGuidanceKeepsShortAndSinglePointSpectra)
{
    CWaveletDenoisingVerbatimParameter p;
    p.SetNoiseFunction(Constant(1.0));
    // The field is unsigned, so -1 is stored as its wrapped value and has to be read back as
    // guidance -1. It replaces the default guidance 2, which would threshold with the noise
    // function.
    p.SetNoiseGuidance(static_cast<uint32_t>(-1));
    for (size_t n : {size_t{1}, size_t{5}, size_t{64}})
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = Indices(n);
        std::vector<double> y = Signal(n);
        ASSERT_EQ(RunFilter(p, &x, y), 1u);
        ASSERT_EQ(y.size(), n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], Signal(n)[i], 1e-9);
    }
}

TEST(WaveletDenoisingFilter, RefusedSettingsLeaveTheIntensities)
{
    struct Case
    {
        const char* what;
        void (*set)(CWaveletDenoisingVerbatimParameter&);
        bool withX;
        uint32_t status;
    };
    // The statuses 5 to 8 are those of the denoising itself, passed on unchanged. An unusable
    // family and a missing x give the filter's own 1990.
    const Case cases[] = {
        {"family 19", [](CWaveletDenoisingVerbatimParameter& p) { p.SetWaveletType(19); }, true, 1990},
        {"shrinkage 2", [](CWaveletDenoisingVerbatimParameter& p) { p.SetShrinkage(2); }, true, 5},
        {"estimator 8", [](CWaveletDenoisingVerbatimParameter& p) { p.SetNoiseEstimator(8); }, true, 6},
        {"guidance 3", [](CWaveletDenoisingVerbatimParameter& p) { p.SetNoiseGuidance(3); }, true, 7},
        {"padding 2", [](CWaveletDenoisingVerbatimParameter& p) { p.SetPaddingMode(2); }, true, 8},
        {"no x, no calibration", [](CWaveletDenoisingVerbatimParameter&) {}, false, 1990},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CWaveletDenoisingVerbatimParameter p;
        p.SetNoiseFunction(Constant(0.3));
        p.SetNoiseEstimator(3);
        // The case's change comes after the common settings, so that estimator 8 is not
        // overwritten by estimator 3.
        c.set(p);
        const std::vector<double> x = Indices(100);
        std::vector<double> y = Signal(100);
        EXPECT_EQ(RunFilter(p, c.withX ? &x : nullptr, y), c.status);
        EXPECT_EQ(y, Signal(100));
    }
}

TEST(WaveletDenoisingFilter, WithoutANoiseFunctionTheHullBaselineGetsXFromTheCalibration)
{
    KORU::TEST::WUN::RegisterClasses();
    RegisterHullDouble(1);
    CWaveletDenoisingVerbatimParameter p;
    ASSERT_TRUE(p.SetCalibrator(TOFCalibrator()));
    std::vector<double> y = Signal(100);
    // x is null, so the filter has to compute it from the calibrator before it can ask the hull
    // baseline for noise.
    ASSERT_EQ(RunFilter(p, nullptr, y), 1u);
    EXPECT_EQ(y.size(), 100u);

    std::vector<double> masses;
    // The index range includes both ends: 0 to 99 gives 100 masses, one for each intensity.
    ASSERT_EQ(TOFCalibrator().IndexRangeToMasses(0, 99, masses), 1u);
    EXPECT_EQ(CHullDouble::s_x, masses);

    // Guidance 2 with the hull's constant noise level of 0.4.
    std::vector<double> expected = Signal(100);
    uint32_t status = 0;
    ASSERT_EQ(CWavelet(2, status).Denoise(expected, std::vector<double>(100, 0.4), 2, 1, 0, 2, 0, 1.0), 1);
    expected.resize(100);
    EXPECT_EQ(y, expected);
}

TEST(WaveletDenoisingFilter, AFailingHullBaselinePassesItsStatusAndKeepsTheIntensities)
{
    RegisterHullDouble(1941);
    CWaveletDenoisingVerbatimParameter p;
    const std::vector<double> x = Indices(50);
    std::vector<double> y = Signal(50);
    // The baseline's 1941 arrives as it is and is not turned into 1990.
    EXPECT_EQ(RunFilter(p, &x, y), 1941u);
    EXPECT_EQ(y, Signal(50));
}

} // namespace
