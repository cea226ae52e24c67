// The model spectrum of the final records: the sum of their pattern models
// over their own index ranges, cut to the detection vector.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

// A Gaussian record at `mass` (axis: 1000 + 0.1 index) over lind .. rind.
tagWispFinderResult Modelled(double mass, double height, double width, double lind, double rind)
{
    // The start and end indexes are doubles, so a test can pass fractional, inverted or NaN
    // bounds. The record carries one pattern line whose mass and height match its own, so one
    // Gauss() call gives its whole expected contribution.
    tagWispFinderResult r = Record(mass, height, 5.0);
    r.m_dMIsoMass = mass;
    r.m_vPatternMasses = {mass};
    r.m_vPatternIntensities = {height};
    r.m_dWidthExtra2 = width;
    r.m_dWispLeftIndex = lind;
    r.m_dWispRightIndex = rind;
    return r;
}

// The height is the value at the mean, not an area: one width away the curve has dropped to
// exp(-0.5), about 0.607 of it.
double Gauss(double x, double mean, double width, double height)
{
    const double z = (x - mean) / width;
    return height * std::exp(-0.5 * z * z);
}

double MassAt(size_t i)
{
    return 1000.0 + 0.1 * static_cast<double>(i);
}

} // namespace

// The vector starts at 5.0, so the zeros show that the call clears old content even when there is
// nothing to add.
TEST(WispModelSpectrum, EmptyListZeroesTheVector)
{
    SDetectionBench b;
    b.detect.assign(100, 5.0);
    uint32_t status = 0;
    b.Stage().BuildModelSpectrum(b.context, status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(b.detect, std::vector<double>(100, 0.0));
}

TEST(WispModelSpectrum, OverlappingRecordsAddAndRecordsStayUnchanged)
{
    SDetectionBench b;
    tagWispFinderResult first = Modelled(1002.0, 10.0, 0.1, 10.0, 30.0);
    // tauEMG 0 chooses the Gaussian even with an EMG width set.
    first.m_dSigmaEmg = 0.5;
    first.m_bHasSigmaEmg = true;
    // The fractional bounds select indexes 20 to 40. Truncating 19.6 would take in index 19, where
    // this Gaussian is still 4 * exp(-4.5), about 0.044, far above the tolerance.
    const tagWispFinderResult second = Modelled(1002.5, 4.0, 0.2, 19.6, 40.4);
    tagWispFinderResult bare = Modelled(1003.0, 4.0, 0.2, 20.0, 40.0);
    bare.m_vPatternMasses.clear();
    bare.m_vPatternIntensities.clear();
    b.context.m_Result.AddWispPeak(first);
    // The record without lines sits between the two modelled ones, so a loop that stopped at it
    // would lose the second contribution.
    b.context.m_Result.AddWispPeak(bare);
    b.context.m_Result.AddWispPeak(second);
    // A copy taken before the call, because the list read afterwards is held by reference.
    const std::vector<tagWispFinderResult> before = b.context.m_Result.GetWispPeakList();
    uint32_t status = 0;
    b.Stage().BuildModelSpectrum(b.context, status);
    // The record without pattern lines adds nothing and fails nothing.
    EXPECT_EQ(status, 1u);
    for (size_t i = 0; i < 100; ++i)
    {
        double expected = 0.0;
        if (i >= 10 && i <= 30)
        {
            // Indexes 20 to 30 belong to both ranges and get the sum. At index 22 that is 10 *
            // exp(-2) + 4 * exp(-1.125), about 1.353 + 1.299 = 2.652.
            expected += Gauss(MassAt(i), 1002.0, 0.1, 10.0);
        }
        if (i >= 20 && i <= 40)
        {
            expected += Gauss(MassAt(i), 1002.5, 0.2, 4.0);
        }
        EXPECT_NEAR(b.detect[i], expected, 1e-9) << i;
    }
    const std::vector<tagWispFinderResult>& after = b.context.m_Result.GetWispPeaks();
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
    {
        EXPECT_TRUE(after[k].IsEqualWisp(before[k], 1e-12, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12)) << k;
        EXPECT_EQ(after[k].m_vPatternMasses, before[k].m_vPatternMasses);
    }
}

TEST(WispModelSpectrum, EmgMassMovesTheModel)
{
    SDetectionBench b;
    tagWispFinderResult r = Modelled(1002.0, 10.0, 0.1, 10.0, 30.0);
    // The pattern line stays listed at 1002.0 while the model is centred on 1002.01. At index 20
    // this gives 10 * exp(-0.005), about 9.950 instead of 10, a difference the tolerance cannot
    // hide.
    r.m_dMassExtra2 = 1002.01;
    r.m_bHasMassExtra2 = true;
    b.context.m_Result.AddWispPeak(r);
    uint32_t status = 0;
    b.Stage().BuildModelSpectrum(b.context, status);
    for (size_t i = 10; i <= 30; ++i)
    {
        EXPECT_NEAR(b.detect[i], Gauss(MassAt(i), 1002.01, 0.1, 10.0), 1e-9) << i;
    }
}

TEST(WispModelSpectrum, RangesAreCutToTheVector)
{
    struct Case
    {
        const char* name;
        double lind;
        double rind;
        size_t from;
        size_t to; // inclusive; from > to: nothing added
    };
    // Bad ranges are not errors: inverted bounds are not swapped, a NaN bound adds nothing, and
    // the status is 1 in each case.
    const Case cases[] = {{"past the end", 90.0, 140.0, 90, 99},
                          {"below the start", -12.0, 5.0, 0, 5},
                          {"inverted", 30.0, 20.0, 1, 0},
                          {"wholly outside", 120.0, 140.0, 1, 0},
                          {"not a number", std::nan(""), 20.0, 1, 0}};
    for (const Case& c : cases)
    {
        // A new bench for each case keeps the records of earlier cases out of the sum.
        SDetectionBench b;
        b.context.m_Result.AddWispPeak(Modelled(1009.5, 10.0, 1.0, c.lind, c.rind));
        uint32_t status = 0;
        b.Stage().BuildModelSpectrum(b.context, status);
        EXPECT_EQ(status, 1u) << c.name;
        for (size_t i = 0; i < 100; ++i)
        {
            const bool inside = c.from <= c.to && i >= c.from && i <= c.to;
            EXPECT_NEAR(b.detect[i], inside ? Gauss(MassAt(i), 1009.5, 1.0, 10.0) : 0.0, 1e-9) << c.name << " " << i;
        }
    }
}

TEST(WispModelSpectrum, WithoutDetectionVectorNothingHappens)
{
    CWispRunContext context;
    context.m_pWorkspace = std::make_unique<CWispWorkspace>(
        nullptr, Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.1));
    // A record is present, so the 417 below cannot come from an empty list.
    context.m_Result.AddWispPeak(Modelled(1002.0, 10.0, 0.1, 10.0, 30.0));
    uint32_t status = 0;
    context.m_DetectPeaks->BuildModelSpectrum(context, status);
    EXPECT_EQ(status, 417u);
}

TEST(WispModelSpectrum, ALongerVectorKeepsItsTail)
{
    // The last search had 50 points; the caller's vector holds 100.
    class CFiftyPoints : public CWispP_DetectPeaks
    {
    public:
        CFiftyPoints() { m_nPoints = 50; }
    };
    SDetectionBench b;
    CFiftyPoints stage;
    b.detect.assign(100, 5.0);
    stage.SetUp(b.context, &b.detect, 100, 0.0, 2.0, 0.0, 1e9, 0, 49);
    // The range 40 to 60 straddles the 50-point limit, with the maximum at index 45. Index 49
    // still gets 10 * exp(-0.32), about 7.26.
    b.context.m_Result.AddWispPeak(Modelled(1004.5, 10.0, 0.5, 40.0, 60.0));
    uint32_t status = 0;
    stage.BuildModelSpectrum(b.context, status);
    EXPECT_EQ(status, 1u);
    // Index 10 lies within the 50 points but outside the record, so it is cleared.
    EXPECT_EQ(b.detect[10], 0.0);
    EXPECT_NEAR(b.detect[45], 10.0, 1e-9);
    EXPECT_NEAR(b.detect[49], Gauss(MassAt(49), 1004.5, 0.5, 10.0), 1e-9);
    // Clearing the whole vector would leave 0 here, and adding the model past the limit would
    // change the 5.0 as well.
    EXPECT_EQ(b.detect[50], 5.0);
    EXPECT_EQ(b.detect[99], 5.0);
}
