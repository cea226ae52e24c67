// The wavelet filter bank and its transforms: family tables, perfect
// reconstruction of every family, the worked examples, padding, the level
// cap, the accessors and statuses, and PyWavelets' periodic decimated and
// stationary transforms.
#include "WaveletFixture.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace WaveletFixture;

namespace
{

const double kSqrt2 = std::sqrt(2.0);

// The fixed seed repeats the same numbers on every run with one standard library. Another library
// may turn the same generator into other normal values, so tests should compare results with the
// input and not with literal numbers.
std::vector<double> RandomVector(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist;
    std::vector<double> v(n);
    for (double& e : v)
        e = dist(gen);
    return v;
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    // Unequal lengths give infinity, so every "less than tolerance" check fails and the loop never
    // reads past the shorter vector.
    if (a.size() != b.size())
        return INFINITY;
    double m = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

// True when ours[j] == sign * scale * ref[(j + shift) mod n] for some shift and sign.
bool MatchesUpToShiftAndSign(const std::vector<double>& ours, const double* ref, size_t n, double scale, double tol)
{
    if (ours.size() != n)
        return false;
    // Tries all n rotations with both signs, and one pair must fit every element. The inner loop
    // stops at the first miss, which keeps the search cheap at the 64 points used here.
    for (size_t shift = 0; shift < n; ++shift)
        for (double sign : {1.0, -1.0})
        {
            bool ok = true;
            for (size_t j = 0; j < n && ok; ++j)
                ok = std::abs(ours[j] - sign * scale * ref[(j + shift) % n]) <= tol;
            if (ok)
                return true;
        }
    return false;
}

// Expected facts for one family index. Taps, offset and first tap describe the decomposition
// low-pass; `orthogonal` means that reconstruction uses the very same taps.
struct FamilyRow
{
    uint32_t index;
    const char* name;
    size_t taps;
    int32_t offset;
    double firstTap; // of h
    bool orthogonal;
};

// In every row the offset is half the tap count less one, for example 40 / 2 - 1 = 19. First taps
// with a closed form are written as multiples of the root of two, the others to ten decimals.
const FamilyRow kFamilyRows[] = {
    {0, "Burt Adelson", 6, 2, -0.05 * kSqrt2, false},
    {1, "Coiflet 2", 6, 2, -0.0727326195, true},
    {2, "Coiflet 4", 12, 5, 0.0163873365, true},
    {3, "Coiflet 6", 18, 8, -0.0037935129, true},
    {4, "Daubechies 2", 4, 1, 0.4829629131, true},
    {5, "Daubechies 3", 6, 2, 0.3326705530, true},
    {6, "Daubechies 4", 8, 3, 0.2303778133, true},
    {7, "Daubechies 5", 10, 4, 0.1601023980, true},
    {8, "Daubechies 6", 12, 5, 0.1115407434, true},
    {9, "Daubechies 8", 16, 7, 0.0544158422, true},
    {10, "Daubechies 10", 20, 9, 0.0266700579, true},
    {11, "Daubechies 12", 24, 11, 0.0131122580, true},
    {12, "Daubechies 20", 40, 19, 0.0007799536, true},
    {13, "Haar", 2, 0, 0.5 * kSqrt2, true},
    {14, "Pseudo Coiflet 4,4", 14, 6, -kSqrt2 / 512, false},
    {15, "Spline 2,2", 6, 2, -kSqrt2 / 8, false},
    {16, "Spline 2,4", 10, 4, 3 * kSqrt2 / 128, false},
    {17, "Spline 3,3", 8, 3, 3 * kSqrt2 / 64, false},
    {18, "Spline 3,7", 16, 7, 35 * kSqrt2 / 16384, false},
};

TEST(WaveletBank, FamilyNamesTapsAndNormalisationHold)
{
    for (const FamilyRow& row : kFamilyRows)
    {
        SCOPED_TRACE(row.name);
        uint32_t status = 0;
        CWaveletTransform w(row.index, status);
        ASSERT_EQ(status, 1u);
        EXPECT_EQ(w.Name(), row.name);
        const auto& h = w.DecompositionLowPass();
        ASSERT_EQ(h.m_vCoefficients.size(), row.taps);
        EXPECT_EQ(h.m_Offset, row.offset);
        // Half a unit in the tenth decimal, the largest rounding error of the literals in the
        // table.
        EXPECT_NEAR(h.m_vCoefficients[0], row.firstTap, 5e-11);
        for (const CWaveletFilter* f : {&w.DecompositionLowPass(), &w.ReconstructionLowPass()})
        {
            const auto& t = f->m_vCoefficients;
            // Taps that sum to the root of two scale a constant signal by that factor at each
            // decimated level.
            EXPECT_NEAR(std::accumulate(t.begin(), t.end(), 0.0), kSqrt2, 5e-11);
            if (row.orthogonal)
            {
                // Unit energy is asked only of orthogonal families; the other rows, such as the
                // splines, have different filters for the two directions.
                EXPECT_NEAR(std::inner_product(t.begin(), t.end(), t.begin(), 0.0), 1.0, 2e-11);
            }
        }
        if (row.orthogonal)
        {
            EXPECT_EQ(w.ReconstructionLowPass().m_vCoefficients, h.m_vCoefficients);
        }
    }
}

TEST(WaveletBank, HighPassFiltersAreTheAlternatingMirrorOfTheOtherLowPass)
{
    // Family 17 is chosen because its low-pass filters differ in length, 8 and 4 taps, so the size
    // of a high-pass filter shows which low-pass it was made from.
    uint32_t status = 0;
    const CWavelet w(17, status);
    const auto& h = w.DecompositionLowPass().m_vCoefficients;      // 8 taps, offset 3
    const auto& gr = w.ReconstructionHighPass();                    // from h
    ASSERT_EQ(gr.m_vCoefficients.size(), 8u);
    // The offset is taps less the source's offset less 2, so 3 here. The taps are the source
    // reversed with odd positions negated: position 7 takes -h[0] and position 6 takes h[1].
    EXPECT_EQ(gr.m_Offset, 8 - 3 - 2);
    EXPECT_DOUBLE_EQ(gr.m_vCoefficients[7], -h[0]);
    EXPECT_DOUBLE_EQ(gr.m_vCoefficients[6], h[1]);
    const auto& g = w.DecompositionHighPass(); // from h~: 4 taps, offset 1
    ASSERT_EQ(g.m_vCoefficients.size(), 4u);
    // The same rule on the short filter: 4 - 1 - 2 = 1.
    EXPECT_EQ(g.m_Offset, 1);
    EXPECT_DOUBLE_EQ(g.m_vCoefficients[3], -w.ReconstructionLowPass().m_vCoefficients[0]);
}

TEST(WaveletBank, DefaultIsHaarAndAnIndexAboveEighteenKeepsTheFamily)
{
    CWavelet w;
    EXPECT_EQ(w.Name(), "Haar");
    ASSERT_EQ(w.SelectWavelet(4), 1);
    // This 4 is the refusal status, the same one the constructor reports below, and not the family
    // index 4 selected just before.
    EXPECT_EQ(w.SelectWavelet(19), 4);
    EXPECT_EQ(w.Name(), "Daubechies 2");
    EXPECT_EQ(w.DecompositionLowPass().m_vCoefficients.size(), 4u);

    uint32_t status = 0;
    CWaveletTransform bad(19, status);
    EXPECT_EQ(status, 4u);
    // A refused constructor leaves the filters empty and does not fall back to Haar, so the status
    // must be checked before use.
    EXPECT_TRUE(bad.DecompositionLowPass().m_vCoefficients.empty());
}

class WaveletFamily : public ::testing::TestWithParam<uint32_t>
{
};

// 64 is 2 to the 6th, so six halvings end at a single sample. Each level count runs through the
// decimated, packed and stationary forms, which must agree with each other as well as give back
// the input.
TEST_P(WaveletFamily, EveryTransformReconstructsOverOneToSixLevels)
{
    uint32_t status = 0;
    const CWaveletTransform w(GetParam(), status);
    ASSERT_EQ(status, 1u);
    const std::vector<double> x = RandomVector(64, GetParam() + 1);
    for (int32_t levels = 1; levels <= 6; ++levels)
    {
        SCOPED_TRACE(levels);
        CWaveletCoefficients c;
        ASSERT_EQ(w.Decompose(x, levels, c), 1);
        ASSERT_EQ(c.m_vDetails.size(), static_cast<size_t>(levels));
        EXPECT_EQ(c.m_vApproximation.size(), 64u >> levels);
        std::vector<double> back;
        ASSERT_EQ(w.Reconstruct(c, back), 1);
        EXPECT_LT(MaxDifference(back, x), 1e-9);

        std::vector<double> packed, work, unpacked;
        ASSERT_EQ(w.TransformPacked(x, packed, work, true, levels), 1);
        // The packed layout is [a_L | d_L | ... | d_1] of the same pyramid.
        std::vector<double> layout = c.m_vApproximation;
        // Details are stored finest first, but the packed layout wants the coarsest first, so the
        // loop runs from the last entry. Testing before the decrement lets the unsigned index
        // reach 0 without wrapping. With two levels the blocks hold 16, 16 and 32 values.
        for (size_t l = c.m_vDetails.size(); l-- > 0;)
            layout.insert(layout.end(), c.m_vDetails[l].begin(), c.m_vDetails[l].end());
        // Tighter than the round-trip limit, since both sides are results of the same analysis and
        // no inverse is involved.
        EXPECT_LT(MaxDifference(packed, layout), 1e-12);
        ASSERT_EQ(w.TransformPacked(packed, unpacked, work, false, levels), 1);
        EXPECT_LT(MaxDifference(unpacked, x), 1e-9);

        CWaveletCoefficients s;
        ASSERT_EQ(w.DecomposeStationary(x, levels, s), 1);
        // The stationary transform does not halve, so the details keep the length of the signal at
        // every level.
        for (const auto& d : s.m_vDetails)
            EXPECT_EQ(d.size(), 64u);
        ASSERT_EQ(w.ReconstructStationary(s, back), 1);
        EXPECT_LT(MaxDifference(back, x), 1e-9);

        std::vector<std::vector<double>> approximations;
        ASSERT_EQ(w.StationaryApproximations(x, levels, approximations), 1);
        // One more entry than levels, because entry 0 is the input itself. The last entry must
        // equal the approximation that the stationary decomposition returns.
        ASSERT_EQ(approximations.size(), static_cast<size_t>(levels) + 1);
        EXPECT_EQ(approximations[0], x);
        EXPECT_LT(MaxDifference(approximations.back(), s.m_vApproximation), 1e-15);
    }
}

// The end of the range is excluded, so the last index tested is kFamilyCount - 1.
INSTANTIATE_TEST_SUITE_P(AllFamilies, WaveletFamily, ::testing::Range(0u, CWavelet::kFamilyCount));

TEST(WaveletBank, HaarAnalysisOfOnesGivesRootTwoAndZeroDetails)
{
    const CWavelet w;
    std::vector<double> a, d;
    ASSERT_EQ(w.AnalysisStep({1, 1, 1, 1}, a, d), 1);
    ASSERT_EQ(a.size(), 2u);
    // Each output takes two samples with both taps at 0.7071, so 1 and 1 give 1.4142. Their
    // difference, and with it the detail, is 0.
    EXPECT_NEAR(a[0], kSqrt2, 1e-15);
    EXPECT_NEAR(a[1], kSqrt2, 1e-15);
    EXPECT_NEAR(d[0], 0.0, 1e-15);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
}

TEST(WaveletBank, DaubechiesTwoWrapsAroundOneSampleBeforeTheStart)
{
    uint32_t status = 0;
    const CWavelet w(4, status);
    const auto& t = w.DecompositionLowPass().m_vCoefficients;
    // Powers of ten make a sample read from the wrong place change the sum clearly.
    const std::vector<double> x = {1, 10, 100, 1000};
    std::vector<double> a, d;
    ASSERT_EQ(w.AnalysisStep(x, a, d), 1);
    // The offset of 1 puts the first tap one sample early: output k pairs tap j with x[(2k + j -
    // 1) mod 4]. So k = 0 begins at x[3] and k = 1 at x[1].
    EXPECT_NEAR(a[0], t[0] * x[3] + t[1] * x[0] + t[2] * x[1] + t[3] * x[2], 1e-12);
    EXPECT_NEAR(a[1], t[0] * x[1] + t[1] * x[2] + t[2] * x[3] + t[3] * x[0], 1e-12);
}

TEST(WaveletBank, PaddingGoldens)
{
    struct Case
    {
        std::vector<double> in;
        int32_t mode;
        int32_t status;
        std::vector<double> out;
    };
    // Mode 0 fills with zeros and mode 1 repeats the last value. The result has at least two
    // entries, so one value becomes two, and empty input, which has no last value, becomes two
    // zeros. A length that is already a power of two stays. An unknown mode gives 8 and changes
    // nothing.
    const Case cases[] = {
        {{}, 1, 1, {0, 0}},
        {{5}, 1, 1, {5, 5}},
        {{1, 2, 3}, 0, 1, {1, 2, 3, 0}},
        {{1, 2, 3, 4, 5}, 1, 1, {1, 2, 3, 4, 5, 5, 5, 5}},
        {{1, 2, 3, 4}, 0, 1, {1, 2, 3, 4}},
        {{1, 2, 3}, 2, 8, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // Padding works in place, so the table row is copied first.
        std::vector<double> v = c.in;
        EXPECT_EQ(CWavelet::PadToPowerOfTwo(v, c.mode), c.status);
        EXPECT_EQ(v, c.out);
    }
}

TEST(WaveletBank, RefusedShapesReportTheirStatus)
{
    const CWavelet w;
    std::vector<double> out, work;
    // Status 14 reports an approximation and a detail of different lengths, in the decimated and
    // the stationary inverse alike.
    EXPECT_EQ(w.SynthesisStep({1, 2}, {1}, out), 14);
    EXPECT_EQ(w.StationaryInverseStep({1, 2}, {1}, out, 1), 14);
    // Status 3 reports data too short to halve even once: a single point going forward, nothing at
    // all going back.
    EXPECT_EQ(w.TransformPacked({7}, out, work, true, 1), 3);
    EXPECT_EQ(w.TransformPacked({}, out, work, false, 1), 3);
    std::vector<double> x = {1, 2, 3};
    CWaveletCoefficients c;
    // The mode is checked before x is touched: with a valid one the three points would have grown
    // to four.
    EXPECT_EQ(w.PadAndDecompose(x, c, 1, 5), 8);
    EXPECT_EQ(x.size(), 3u);
}

TEST(WaveletBank, MoreLevelsThanTheLengthHalvesIntoAreCapped)
{
    uint32_t status = 0;
    const CWavelet w(4, status);
    const std::vector<double> x = RandomVector(8, 3);
    CWaveletCoefficients c;
    ASSERT_EQ(w.Decompose(x, 4, c), 1);
    // Eight samples halve 8, 4, 2, 1, so the fourth level asked for is dropped and the call still
    // succeeds. At the last step the four taps wrap round two samples, and reconstruction must
    // hold there too.
    ASSERT_EQ(c.m_vDetails.size(), 3u);
    EXPECT_EQ(c.m_vApproximation.size(), 1u);
    std::vector<double> back;
    ASSERT_EQ(w.Reconstruct(c, back), 1);
    EXPECT_LT(MaxDifference(back, x), 1e-12);

    // Forward and inverse agree on the level count for a count below 1 or beyond the cap.
    for (int32_t levels : {-1, 0, 4, 40})
    {
        SCOPED_TRACE(levels);
        std::vector<double> packed, work, unpacked;
        ASSERT_EQ(w.TransformPacked(x, packed, work, true, levels), 1);
        ASSERT_EQ(w.TransformPacked(packed, unpacked, work, false, levels), 1);
        EXPECT_LT(MaxDifference(unpacked, x), 1e-12);
    }
    // Lengths beyond 32 bits must count correctly. The 1 is a size_t because shifting an int by 39
    // is undefined.
    EXPECT_EQ(CWavelet::MaxLevels(size_t{1} << 39), 39);
    // A length between powers of two rounds down, and a single sample has no level at all.
    EXPECT_EQ(CWavelet::MaxLevels((size_t{1} << 31) + 1), 31);
    EXPECT_EQ(CWavelet::MaxLevels(1), 0);
}

TEST(WaveletBank, PaddedTransformsRoundTripAnOddLength)
{
    uint32_t status = 0;
    const CWavelet w(2, status);
    std::vector<double> x = RandomVector(50, 9);
    // The padding call grows x from 50 to 64 in place, so the input is copied before it for the
    // comparison at the end.
    const std::vector<double> original = x;
    CWaveletCoefficients c;
    ASSERT_EQ(w.PadAndDecompose(x, c, 3, 1), 1);
    ASSERT_EQ(x.size(), 64u);
    std::vector<double> back(50);
    ASSERT_EQ(w.PadAndReconstruct(c, back), 1);
    // Reconstruction returns the padded length, not the 50 entries that `back` began with. The
    // caller has to remember the original length and cut the tail.
    ASSERT_EQ(back.size(), 64u);
    back.resize(50);
    EXPECT_LT(MaxDifference(back, original), 1e-9);

    std::vector<double> in = original, packed, unpacked(50);
    // The packed route repeats the round trip with zero filling. The level count of 3 must be
    // given again to the inverse.
    ASSERT_EQ(w.PadAndTransformPacked(in, packed, 3, 0), 1);
    ASSERT_EQ(w.PadAndInversePacked(packed, unpacked, 3), 1);
    unpacked.resize(50);
    EXPECT_LT(MaxDifference(unpacked, original), 1e-9);
}

TEST(WaveletBank, AccessorsCheckTheLevelStructureAndIndex)
{
    // Each value equals its own position. At level 2 the layout is a2 = {0, 1}, d2 = {2, 3}, d1 =
    // {4, 5, 6, 7}, so entry 1 of d2 is 3 and entry 3 of d1 is 7.
    const std::vector<double> packed = {0, 1, 2, 3, 4, 5, 6, 7};
    double v = -1;
    EXPECT_EQ(CWavelet::GetPackedApproximation(packed, 2, 1, v), 1);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(CWavelet::GetPackedDetail(packed, 2, 1, v), 1);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(CWavelet::GetPackedDetail(packed, 1, 3, v), 1);
    EXPECT_EQ(v, 7.0);
    // Status 10 is an index outside its block, 13 a level or length that does not fit: eight
    // values have no fourth level, and six cannot be halved twice.
    EXPECT_EQ(CWavelet::GetPackedApproximation(packed, 2, 2, v), 10);
    EXPECT_EQ(CWavelet::GetPackedDetail(packed, 4, 0, v), 13);
    EXPECT_EQ(CWavelet::GetPackedApproximation({1, 2, 3, 4, 5, 6}, 2, 0, v), 13);
    // Here the last argument counts from the start of the whole array, so 6 reads the value 6 and
    // 8 is one past the end. The size beside it must match the level: 8 halved once is 4, and 3 is
    // refused.
    EXPECT_EQ(CWavelet::GetPackedCoefficient(packed, 1, 0, 4, 6, v), 1);
    EXPECT_EQ(v, 6.0);
    EXPECT_EQ(CWavelet::GetPackedCoefficient(packed, 1, 0, 4, 8, v), 10);
    EXPECT_EQ(CWavelet::GetPackedCoefficient(packed, 1, 0, 3, 1, v), 13);

    CWaveletCoefficients c;
    c.m_vApproximation = {10, 11};
    // Levels count from 1 while the vector counts from 0, so level 2 is {5, 6} and its entry 1 is
    // 6. Levels 0 and 3 do not exist.
    c.m_vDetails = {{1, 2, 3, 4}, {5, 6}};
    EXPECT_EQ(CWavelet::GetDetail(c, 2, 1, v), 1);
    EXPECT_EQ(v, 6.0);
    EXPECT_EQ(CWavelet::GetDetail(c, 3, 0, v), 13);
    EXPECT_EQ(CWavelet::GetDetail(c, 0, 0, v), 13);
    EXPECT_EQ(CWavelet::GetDetail(c, 1, 4, v), 10);
    EXPECT_EQ(CWavelet::GetApproximation(c, 2, 1, v), 1);
    EXPECT_EQ(v, 11.0);
    // Only the deepest approximation is kept, so level 1 is refused although its details exist.
    EXPECT_EQ(CWavelet::GetApproximation(c, 1, 0, v), 13);
    EXPECT_EQ(CWavelet::GetApproximation(c, 2, -1, v), 10);
}

// PyWavelets convolves with its decomposition filters where the bank
// correlates with its low-pass tables, and places the origin elsewhere:
// each level matches up to a circular shift and, for details, a sign.
TEST(WaveletBank, DecomposeMatchesPeriodicWavedecPerLevel)
{
    const std::vector<double> x(kSignal, kSignal + 64);
    for (const PywtCase& pc : kPywtCases)
    {
        SCOPED_TRACE(pc.name);
        uint32_t status = 0;
        const CWavelet w(static_cast<uint32_t>(pc.family), status);
        CWaveletCoefficients c;
        ASSERT_EQ(w.Decompose(x, kFixtureLevels, c), 1);
        // Three decimated levels of 64 points leave 32, 16 and 8 details and 8 approximation
        // values. The last entry of m_vDetails is the coarsest, hence index 2 for d3.
        EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vApproximation, pc.a3, 8, 1.0, 1e-9));
        EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vDetails[2], pc.d3, 8, 1.0, 1e-9));
        EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vDetails[1], pc.d2, 16, 1.0, 1e-9));
        EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vDetails[0], pc.d1, 32, 1.0, 1e-9));
    }
}

TEST(WaveletBank, StationaryLevelsMatchSwtDividedByRootTwoPerLevel)
{
    const std::vector<double> x(kSignal, kSignal + 64);
    for (const PywtCase& pc : kPywtCases)
    {
        SCOPED_TRACE(pc.name);
        uint32_t status = 0;
        const CWavelet w(static_cast<uint32_t>(pc.family), status);
        // Indexed by level - 1 below, so kFixtureLevels must not exceed the three entries in each
        // table.
        const double* approximations[] = {pc.sa1, pc.sa2, pc.sa3};
        const double* details[] = {pc.sd1, pc.sd2, pc.sd3};
        for (int32_t level = 1; level <= kFixtureLevels; ++level)
        {
            SCOPED_TRACE(level);
            CWaveletCoefficients c;
            // Decomposed anew for each level, because a result holds the approximation of its
            // deepest level alone.
            ASSERT_EQ(w.DecomposeStationary(x, level, c), 1);
            // The reference grows by the root of two per level against these results, so it is
            // scaled by 0.7071, 0.5 and 0.3536 at levels 1, 2 and 3.
            const double scale = std::pow(kSqrt2, -level);
            EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vApproximation, approximations[level - 1], 64, scale, 1e-9));
            EXPECT_TRUE(MatchesUpToShiftAndSign(c.m_vDetails.back(), details[level - 1], 64, scale, 1e-9));
        }
    }
}

} // namespace
