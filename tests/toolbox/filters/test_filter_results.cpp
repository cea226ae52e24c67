// Filter results: copying into a caller's result, assignment and reset.

#include "tests/support/ConstantFunctionImp.h"
#include "toolbox/filters/FilterResults.h"

#include <gtest/gtest.h>

namespace KORU::TEST::FILTERS
{
namespace
{

using namespace KORU::QOR;

// Wraps a constant as a CFunction, so a test can tell which function a result holds by evaluating
// it at an arbitrary x.
CFunction Constant(double value)
{
    return ConstantFunction(value);
}

// A foreign class that answers the baseline result's type id.
class CImpostorResult : public CBaseFilterResult
{
public:
    // The id matches CBaseLineResult although the class does not derive from it. A class check
    // resting on GetType alone would accept this object and then treat it as a type it is not.
    uint32_t GetType() const override { return CBaseLineResult::kTypeId; }
    CBaseFilterResult& Assign(const CBaseFilterResult&) override { return *this; }
    void CopyTo(CBaseFilterResult&, uint32_t*) const override {}
    // Stands in the derived part of the object, where a write made as if this were a baseline
    // result could land. A changed value would reveal such a write.
    int m_nMarker = 7;
};

TEST(BaseLineResult, CopyReportsExactlyWhatTheSourceReports)
{
    CBaseLineResult source;
    source.SetLevel(4.5);
    CBaseLineResult target;
    // The target starts with the three parts the source lacks. A copy that only added the source's
    // level would leave them behind, and the getters below would still return true.
    target.SetBaselineFunction(Constant(1.0));
    target.SetNoiseFunction(Constant(2.0));
    target.SetTimeConstant(3.0);

    uint32_t status = 0;
    source.CopyTo(target, &status);
    EXPECT_EQ(status, 1u);
    double level = 0.0;
    EXPECT_TRUE(target.GetLevel(level));
    EXPECT_EQ(level, 4.5);
    CFunction function;
    EXPECT_FALSE(target.GetBaselineFunction(function));
    EXPECT_FALSE(target.GetNoiseFunction(function));
    double value = 0.0;
    EXPECT_FALSE(target.GetTimeConstant(value));
}

TEST(BaseLineResult, CopiedFunctionsAreIndependentClones)
{
    CBaseLineResult source;
    source.SetNoiseFunction(Constant(2.0));
    CBaseLineResult copy(source);
    // Replaces the source's function after the copy was made. The copy must go on giving 2.0, not
    // 9.0.
    source.SetNoiseFunction(Constant(9.0));

    CFunction noise;
    ASSERT_TRUE(copy.GetNoiseFunction(noise));
    EXPECT_EQ(noise.GetValue(10.0, 0), 2.0);
}

TEST(FilterResults, CopyIntoAnotherClassIsRefusedAndLeavesTheTarget)
{
    CBaseLineResult baseline;
    baseline.SetLevel(1.0);
    CSmoothingResult smoothing;
    smoothing.SetData({5.0});
    // Preset to a value that is not expected, so the check proves that CopyTo wrote the status
    // itself.
    uint32_t status = 99;
    baseline.CopyTo(smoothing, &status);
    EXPECT_EQ(status, kResultClassDiffers);
    std::vector<double> data;
    smoothing.GetData(data);
    EXPECT_EQ(data, std::vector<double>{5.0});

    CPeaklistCondensationResult condensation;
    condensation.CopyTo(baseline, &status);
    EXPECT_EQ(status, kCondensationResultClassDiffers);
    double level = 0.0;
    EXPECT_TRUE(baseline.GetLevel(level));
}

TEST(FilterResults, ForeignClassWithTheSameTypeIdIsNotWrittenAsABaselineResult)
{
    CBaseLineResult baseline;
    baseline.SetLevel(1.0);
    CImpostorResult impostor;
    uint32_t status = 99;
    baseline.CopyTo(impostor, &status);
    EXPECT_EQ(status, kResultClassDiffers);
    EXPECT_EQ(impostor.m_nMarker, 7);

    CBaseLineResult target;
    target.SetLevel(2.0);
    // Assign treats a foreign class differently from CopyTo: CopyTo leaves its target alone, while
    // Assign empties the object it is called on. The level 2.0 is therefore gone afterwards.
    target.Assign(impostor);
    double level = 0.0;
    EXPECT_FALSE(target.GetLevel(level)); // reset, nothing copied
}

TEST(FilterResults, AssignOfAnotherClassResetsTheTarget)
{
    CBaseLineResult baseline;
    baseline.SetLevel(1.0);
    baseline.SetNoiseFunction(Constant(1.0));
    baseline.Assign(CSmoothingResult());
    double level = 0.0;
    CFunction function;
    EXPECT_FALSE(baseline.GetLevel(level));
    EXPECT_FALSE(baseline.GetNoiseFunction(function));

    baseline.SetLevel(3.0);
    // Self-assignment must not run into the reset used for other classes, or the level just set
    // would be lost.
    baseline.Assign(baseline);
    EXPECT_TRUE(baseline.GetLevel(level));
}

// Reset leaves vectors and features in place here. Replacing them takes an Assign from an object
// of the same class, which also empties whatever the other object does not have.
TEST(WaveletFeatureResult, ResetKeepsTheDataAndAssignReplacesIt)
{
    CWaveletFeatureExtractionResult result;
    result.SetValuesA({1.0});
    result.SetValuesB({2.0});
    tagWaveletFeature feature;
    feature.m_Coefficient = 0.5;
    feature.m_Index = 3;
    result.SetFeatures({{3, feature}});
    result.Reset();
    std::vector<double> values;
    result.GetValuesA(values);
    EXPECT_EQ(values, std::vector<double>{1.0});
    tagWaveletFeature out;
    EXPECT_EQ(result.GetFeature(3, out), 1u);
    EXPECT_EQ(out, feature);

    CWaveletFeatureExtractionResult other;
    other.SetValuesA({7.0});
    result.Assign(other);
    result.GetValuesA(values);
    EXPECT_EQ(values, std::vector<double>{7.0});
    // The vector still holds 7.0 from the call before, so the getter has to clear the caller's
    // vector even when it has nothing to put in.
    result.GetValuesB(values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(result.GetFeature(3, out), kFeatureNotFound);
}

TEST(WaveletFeatureResult, MissingFeatureGives3608AndLeavesTheRecord)
{
    CWaveletFeatureExtractionResult result;
    tagWaveletFeature out;
    // Marks the caller's record, so a failed lookup that overwrote it with defaults would show.
    out.m_Level = 9;
    EXPECT_EQ(result.GetFeature(0, out), kFeatureNotFound);
    EXPECT_EQ(out.m_Level, 9u);
}

TEST(WaveletFeatureResult, PlainFeatureResultIsAnotherClass)
{
    CWaveletFeatureExtractionResult wavelet;
    CFeatureExtractionResult plain;
    uint32_t status = 99;
    wavelet.CopyTo(plain, &status);
    EXPECT_EQ(status, kResultClassDiffers);
    plain.CopyTo(wavelet, &status);
    EXPECT_EQ(status, kResultClassDiffers);
}

TEST(CondensationResult, CopyTakesTheThreeVectors)
{
    CPeaklistCondensationResult source;
    source.SetMasses({100.0});
    source.SetIntensities({5.0});
    source.SetFrequencies({2.0});
    CPeaklistCondensationResult target;
    // Two old entries in the target show that the copy replaces the vector instead of appending:
    // GetValues1 must give only the source's mass 100.0, and GetValues3 its frequency 2.0.
    target.SetValues1({1.0, 2.0});
    uint32_t status = 0;
    source.CopyTo(target, &status);
    EXPECT_EQ(status, 1u);
    std::vector<double> values;
    target.GetValues1(values);
    EXPECT_EQ(values, std::vector<double>{100.0});
    target.GetValues3(values);
    EXPECT_EQ(values, std::vector<double>{2.0});
}

} // namespace
} // namespace KORU::TEST::FILTERS
