// The wavelet feature extraction (type 27): the level cap and the feature
// numbering over a padded spectrum, the supports and their truncated x
// values, positions whose support runs into the padding, and refusals that
// keep the previous result.
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

// The values stay above 3.9, so an intensity of 0 in a record can only mean that none was
// available.
std::vector<double> Signal(size_t n)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = 5.0 + std::sin(0.05 * static_cast<double>(i)) + 0.01 * static_cast<double>(i % 7);
    return y;
}

std::vector<double> Axis(size_t n, double start)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = start + static_cast<double>(i);
    return x;
}

struct Extraction
{
    uint32_t status = 0;
    std::vector<double> approximation, details;
    WaveletFeatureMap features;
};

// The result is read even after a refused run, when it still holds that of the last successful
// one. The filter is passed by reference for this reason: a new one would have no earlier result
// to keep. The status of the run is stored apart from that of GetResult, which must be 1 in both
// cases.
Extraction Extract(CFilter& filter, const std::vector<double>* x, std::vector<double>& y)
{
    Extraction r;
    filter.Filter(x, &y, &r.status);
    CWaveletFeatureExtractionResult result;
    uint32_t s = 0;
    filter.GetResult(result, &s);
    EXPECT_EQ(s, 1u);
    result.GetValuesA(r.approximation);
    result.GetValuesB(r.details);
    result.GetFeatures(r.features);
    return r;
}

TEST(WaveletFeatures, ThousandPointsGiveTenLevelsOneApproximationAndEveryPositionTouchingTheData)
{
    RegisterSmoothingFilters();
    CFilter filter(27);
    const std::vector<double> x = Axis(1000, 100.0);
    std::vector<double> y = Signal(1000);
    const Extraction r = Extract(filter, &x, y);
    ASSERT_EQ(r.status, 1u);
    EXPECT_EQ(y.size(), 1024u); // stays padded

    // Coiflet 4 over 10 levels of the zero-padded data.
    uint32_t s = 0;
    const CWaveletTransform coiflet4(2, s);
    std::vector<double> padded = Signal(1000);
    CWaveletCoefficients c;
    // PadAndDecompose pads its input in place with zeros under mode 0, so the padded vector can be
    // compared with the y that the filter leaves behind.
    ASSERT_EQ(coiflet4.PadAndDecompose(padded, c, 10, 0), 1);
    EXPECT_EQ(y, padded);
    EXPECT_EQ(r.approximation, c.m_vApproximation);
    ASSERT_EQ(r.approximation.size(), 1u);

    // ceil(1000 / 2^l) positions per level: 500 + 250 + 125 + 63 + 32 + 16 +
    // 8 + 4 + 2 + 1. A position whose support starts before point 1000 holds
    // data even when it ends in the padding.
    ASSERT_EQ(r.details.size(), 1001u);
    // The details follow the single approximation, which has key 0. A full decomposition of 1024
    // points has 1023 details, and the 22 that lie wholly in the padding get no record.
    ASSERT_EQ(r.features.size(), 1002u);
    const tagWaveletFeature& approximation = r.features.at(0);
    EXPECT_EQ(approximation.m_Kind, 0u);
    EXPECT_EQ(approximation.m_Level, 10u);
    // The approximation's support is 0 .. 1024, which ends beyond the 1000 x values, so both ends
    // are -1.
    EXPECT_EQ(approximation.m_StartX, -1);
    EXPECT_EQ(approximation.m_EndX, -1);
    EXPECT_EQ(approximation.m_Intensity, 0.0); // no previous record

    size_t k = 0;
    const size_t counts[] = {500, 250, 125, 63, 32, 16, 8, 4, 2, 1};
    for (uint32_t l = 1; l <= 10; ++l)
    {
        for (size_t j = 0; j < counts[l - 1]; ++j, ++k)
        {
            const tagWaveletFeature& f = r.features.at(static_cast<int32_t>(1 + k));
            ASSERT_EQ(f.m_Index, 1 + k);
            ASSERT_EQ(f.m_Kind, 1u);
            ASSERT_EQ(f.m_Level, l);
            ASSERT_EQ(f.m_Position, j);
            ASSERT_EQ(f.m_Coefficient, c.m_vDetails[l - 1][j]);
            ASSERT_EQ(r.details[k], f.m_Coefficient);
            // Position j of level l spans 2^l points. Level 3, position 5 runs from 40 to 48,
            // which gives x 140 and 148 and the intensity at the middle index 44.
            const size_t start = j << l, end = (j + 1) << l;
            // The end is itself looked up in x, so it must be a valid index. Level 3, position 124
            // covers 992 .. 999, all of it data, but its end 1000 has no x and the support counts
            // as unavailable.
            if (end < 1000)
            {
                EXPECT_EQ(f.m_StartX, static_cast<int32_t>(100 + start));
                EXPECT_EQ(f.m_EndX, static_cast<int32_t>(100 + end));
                EXPECT_EQ(f.m_Intensity, y[(start + end) / 2]);
            }
            else
            {
                EXPECT_EQ(f.m_StartX, -1);
                EXPECT_EQ(f.m_EndX, -1);
                // This record has key 1 + k, so key k is the one before it. An unavailable support
                // takes over that record's intensity, and a run of them repeats the last available
                // one.
                EXPECT_EQ(f.m_Intensity, r.features.at(static_cast<int32_t>(k)).m_Intensity);
            }
        }
    }
    // Level 4, position 62 covers points 992 .. 1007.
    const tagWaveletFeature& f = r.features.at(1 + 500 + 250 + 125 + 62);
    EXPECT_EQ(f.m_Level, 4u);
    EXPECT_EQ(f.m_Position, 62u);
}

TEST(WaveletFeatures, SupportsEndingAtTheLastXAreUnavailableAndXIsTruncated)
{
    RegisterSmoothingFilters();
    CWaveletFeatureExtractionParameter p;
    ASSERT_TRUE(p.SetOption1(CWavelet::kHaar));
    // Option 5 sets the number of levels: 3 levels of 1024 points leave 1024 / 8 = 128
    // approximation values.
    ASSERT_TRUE(p.SetOption5(3));
    uint32_t status = 0;
    CFilter filter(27, p, &status);
    ASSERT_EQ(status, 1u);
    // The fraction 0.9 tells truncation from rounding: 512.9 must become 512, not 513.
    const std::vector<double> x = Axis(1024, 0.9);
    std::vector<double> y = Signal(1024);
    const Extraction r = Extract(filter, &x, y);
    ASSERT_EQ(r.status, 1u);
    ASSERT_EQ(r.approximation.size(), 128u);
    ASSERT_EQ(r.details.size(), 512u + 256u + 128u);
    // The approximation at position 64 starts at x 512.9: 512.
    EXPECT_EQ(r.features.at(64).m_StartX, 512);
    EXPECT_EQ(r.features.at(64).m_EndX, 520);
    // The last record of every level ends at 1024, beyond x.
    const int32_t lasts[] = {127, 128 + 511, 128 + 512 + 255, 128 + 512 + 256 + 127};
    // Keys run through the 128 approximations first and then through levels 1, 2 and 3, so the
    // last records are 127, 639, 895 and 1023.
    for (int32_t key : lasts)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(r.features.at(key).m_StartX, -1);
        EXPECT_EQ(r.features.at(key).m_EndX, -1);
        EXPECT_EQ(r.features.at(key).m_Intensity, r.features.at(key - 1).m_Intensity);
        // The neighbour just before is available, so what makes the last record unavailable is its
        // end at index 1024.
        EXPECT_NE(r.features.at(key - 1).m_StartX, -1);
    }
}

TEST(WaveletFeatures, RefusalsKeepThePreviousResult)
{
    RegisterSmoothingFilters();
    CFilter filter(27);
    const std::vector<double> x = Axis(100, 0.0);
    std::vector<double> y = Signal(100);
    const Extraction first = Extract(filter, &x, y);
    ASSERT_EQ(first.status, 1u);

    struct Case
    {
        const char* what;
        uint32_t family, mode;
    };
    // The padding case uses family 2, which is valid, so that the mode alone causes the refusal.
    for (const Case& c : {Case{"family 25", 25, 0}, Case{"family 19", 19, 0}, Case{"padding 2", 2, 2}})
    {
        SCOPED_TRACE(c.what);
        CWaveletFeatureExtractionParameter p;
        p.SetOption1(c.family);
        p.SetOption2(c.mode);
        uint32_t status = 0;
        filter.SetParameter(p, &status);
        // Setting the parameter succeeds even with unusable values. The refusal comes when the
        // filter runs.
        ASSERT_EQ(status, 1u);
        // With 64 points instead of 100, a result that had been replaced would differ from the
        // first one.
        std::vector<double> other = Signal(64);
        const Extraction r = Extract(filter, &x, other);
        EXPECT_EQ(r.status, 1990u);
        EXPECT_EQ(r.approximation, first.approximation);
        EXPECT_EQ(r.details, first.details);
        EXPECT_EQ(r.features, first.features);
    }
}

TEST(WaveletFeatures, WithoutXEverySupportIsUnavailable)
{
    RegisterSmoothingFilters();
    CFilter filter(27);
    std::vector<double> y = Signal(40);
    const Extraction r = Extract(filter, nullptr, y);
    // A missing x is no refusal: the coefficients are still computed and y is still padded, from
    // 40 to 64.
    ASSERT_EQ(r.status, 1u);
    EXPECT_EQ(y.size(), 64u);
    for (const auto& [key, f] : r.features)
    {
        EXPECT_EQ(f.m_StartX, -1);
        // The first record has no predecessor and starts at 0, and each later one takes that 0
        // over.
        EXPECT_EQ(f.m_Intensity, 0.0);
    }
}

} // namespace
