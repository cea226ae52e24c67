// Noise results, single-ion properties and the ion-noise parameter.
#include "foundation/DrlException.h"
#include "foundation/TaggedRecord.h"
#include "toolbox/core/Function.h"
#include "toolbox/filters/noise/NoiseResults.h"
#include "toolbox/filters/noise/SingleIonProperties.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using namespace KORU::QOR;
namespace GENERIC = KORU::DRL::GENERIC;

// The results are asked through their common base, so the answers tested are those a caller gets
// without knowing which form it holds. GetNoiseAt stays out of the loop because an empty function
// result answers it with 0.0.
TEST(NoiseResults, DefaultResultsAnswerNaNAndTheirTypeIds)
{
    const CNoiseResultByVector byVector;
    const CNoiseResultByCFunction byFunction;
    const INoiseEstimationResult* results[] = {&byVector, &byFunction};
    for (const INoiseEstimationResult* result : results)
    {
        // NaN compares unequal to itself, so an equality check could not confirm it; isnan has to
        // be used.
        EXPECT_TRUE(std::isnan(result->GetMeanNoise()));
        EXPECT_TRUE(std::isnan(result->GetMinimumNoise()));
        EXPECT_TRUE(std::isnan(result->GetNoiseAtIndex(0)));
    }
    EXPECT_EQ(byVector.GetType(), 16u);
    EXPECT_EQ(byFunction.GetType(), 17u);
    // A function result without a function answers 0.0, not NaN.
    EXPECT_EQ(byFunction.GetNoiseAt(5.0), 0.0);
    EXPECT_EQ(byFunction.GetNoiseAtMass(5.0), 0.0);
}

TEST(NoiseResults, EachFormAnswersTheOtherQuestionWithNaN)
{
    CNoiseResultByVector byVector;
    // The caller hands over the mean and minimum next to the series: (1 + 2 + 4) / 3 = 7/3 and 1.
    byVector.SetNoise({1.0, 2.0, 4.0}, 7.0 / 3.0, 1.0);
    EXPECT_EQ(byVector.GetNoiseAtIndex(2), 4.0);
    EXPECT_TRUE(std::isnan(byVector.GetNoiseAt(2.0)));
    // Past the end there is no noise to give.
    EXPECT_TRUE(std::isnan(byVector.GetNoiseAtIndex(3)));
    EXPECT_EQ(byVector.GetMeanNoise(), 7.0 / 3.0);
    EXPECT_EQ(byVector.GetMinimumNoise(), 1.0);

    RegisterFunctionObjects();
    uint32_t status = 0;
    // The line runs from (0, 1) to (10, 21), a slope of 2, so at 5 it gives 1 + 2 * 5 = 11.
    const CFunction line(2, {0.0, 10.0}, {1.0, 21.0}, &status);
    ASSERT_EQ(status, 1u);
    CNoiseResultByCFunction byFunction;
    byFunction.Set(line, 11.0, 1.0);
    EXPECT_DOUBLE_EQ(byFunction.GetNoiseAt(5.0), 11.0);
    // An index is not turned into a position: 5 gives NaN here although the line has a value at
    // 5.0.
    EXPECT_TRUE(std::isnan(byFunction.GetNoiseAtIndex(5)));
    EXPECT_EQ(byFunction.GetMeanNoise(), 11.0);
}

TEST(NoiseResults, ClonesStayUnchangedWhenTheSourceIsRefilled)
{
    CNoiseResultByVector byVector;
    byVector.SetNoise({1.0, 2.0}, 1.5, 1.0);
    const auto vectorClone = byVector.Clone();
    // The refill is shorter than the first series. A clone sharing its storage with the source
    // would have no index 1 left and could not answer 2.0.
    byVector.SetNoise({9.0}, 9.0, 9.0);
    EXPECT_EQ(vectorClone->GetNoiseAtIndex(1), 2.0);
    EXPECT_EQ(vectorClone->GetMeanNoise(), 1.5);

    RegisterFunctionObjects();
    uint32_t status = 0;
    CNoiseResultByCFunction byFunction;
    // Equal values at both ends make a constant, so the clone must give 3 at 0.5, and 8 there
    // would mean that it follows its source.
    byFunction.SetNoise(CFunction(2, {0.0, 1.0}, {3.0, 3.0}, &status), 3.0, 3.0);
    const auto functionClone = byFunction.Clone();
    byFunction.SetNoise(CFunction(2, {0.0, 1.0}, {8.0, 8.0}, &status), 8.0, 8.0);
    EXPECT_DOUBLE_EQ(functionClone->GetNoiseAt(0.5), 3.0);
    EXPECT_EQ(functionClone->GetMinimumNoise(), 3.0);
    EXPECT_EQ(functionClone->GetType(), 17u);
}

std::vector<uint8_t> BytesOf(const GENERIC::CBinary& buffer)
{
    // Two pointers cannot initialise uint8_t elements, so the braces select the iterator-range
    // constructor and copy the whole buffer.
    return {buffer.Data(), buffer.Data() + buffer.GetCount()};
}

TEST(SingleIonProperties, DefaultObjectWritesTagVersionAndZeros)
{
    GENERIC::CBinary out;
    out << CSingleIonProperties();
    // The tag comes first, low byte first, the same 0xbfa06ee4 that the wrong-tag message below
    // names. Version 1.0 follows as two 16-bit halves, 1 and 0.
    std::vector<uint8_t> expected = {0xe4, 0x6e, 0xa0, 0xbf, 0x01, 0x00, 0x00, 0x00};
    // 4 bytes of tag, 4 of version and 8 reals of 8 bytes make 72. A real of +0.0 is all zero
    // bytes, so the padding stands for the eight defaults.
    expected.resize(72, 0);
    EXPECT_EQ(BytesOf(out), expected);
    EXPECT_EQ(CSingleIonProperties().GetType(), 15u);
}

TEST(SingleIonProperties, ReadsBackAllEightValues)
{
    // The eight values differ from each other, so two reals swapped between writing and reading
    // would show. All are exact in binary, which allows comparison without a tolerance.
    const CSingleIonProperties source(1.5, -2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.25);
    GENERIC::CBinary out;
    out << source;
    GENERIC::CBinaryReader in(out);
    CSingleIonProperties read;
    in >> read;
    EXPECT_EQ(read.GetValues(), source.GetValues());
    EXPECT_EQ(read.GetIntercept(), 1.5);
    EXPECT_EQ(read.GetSlope(), -2.0);
    // The reader must stop exactly behind the last real, or a record following in the same stream
    // would be read from the wrong place.
    EXPECT_TRUE(in.AtEnd());
}

// The 72 bytes of properties (1, 2, ... 8), altered by the case.
GENERIC::CBinary Stream(void (*alter)(std::vector<uint8_t>&))
{
    // A valid stream is written first and then altered as plain bytes, so each case differs from a
    // readable stream only by its own change. The callback is a plain function pointer, which a
    // lambda can become only without captures.
    GENERIC::CBinary out;
    out << CSingleIonProperties(1, 2, 3, 4, 5, 6, 7, 8);
    std::vector<uint8_t> bytes = BytesOf(out);
    alter(bytes);
    GENERIC::CBinary altered;
    // The size is taken after the alteration, so a case that shortens the vector also shortens the
    // stream.
    altered.Write(bytes.data(), bytes.size());
    return altered;
}

TEST(SingleIonProperties, RefusedStreamsLeaveTheObjectUnchanged)
{
    // The streams carry 1 to 8 and the target holds nines, so even one real stored before the
    // refusal would be seen.
    const CSingleIonProperties original(9, 9, 9, 9, 9, 9, 9, 9);
    {
        // Version 1.1, the reals following in the same layout.
        CSingleIonProperties target = original;
        // Byte 6 is the low byte of the second version half, which turns 1.0 into 1.1.
        const GENERIC::CBinary bytes = Stream([](std::vector<uint8_t>& b) { b[6] = 1; });
        GENERIC::CBinaryReader in(bytes);
        try
        {
            in >> target;
            FAIL() << "version 1.1 was read";
        }
        catch (int code)
        {
            // The version refusal is thrown as a bare int, unlike the tag refusal below; a handler
            // for exception classes would not catch it.
            EXPECT_EQ(code, 42);
        }
        EXPECT_EQ(target.GetValues(), original.GetValues());
    }
    {
        CSingleIonProperties target = original;
        // Flipping all bits of the first byte makes 0xe4 into 0x1b, so the stream fails at the
        // tag, before version or reals matter.
        const GENERIC::CBinary bytes = Stream([](std::vector<uint8_t>& b) { b[0] ^= 0xff; });
        GENERIC::CBinaryReader in(bytes);
        try
        {
            in >> target;
            FAIL() << "a wrong tag was read";
        }
        catch (const GENERIC::CDrlSuppException& e)
        {
            EXPECT_EQ(e.GetSuppCode(), 25u);
            EXPECT_NE(e.GetMessage().find("but expected 0xbfa06ee4 (CSingleIonProperties)"), std::string::npos)
                << e.GetMessage();
        }
        EXPECT_EQ(target.GetValues(), original.GetValues());
    }
    {
        // Cut inside the sixth real.
        CSingleIonProperties target = original;
        // 8 + 40 + 3 = 51 bytes: the header and five whole reals are readable and the sixth breaks
        // off. The five good values must not reach the target either.
        const GENERIC::CBinary bytes = Stream([](std::vector<uint8_t>& b) { b.resize(8 + 5 * 8 + 3); });
        GENERIC::CBinaryReader in(bytes);
        EXPECT_ANY_THROW(in >> target);
        EXPECT_EQ(target.GetValues(), original.GetValues());
    }
}

TEST(IonNoiseParameter, DefaultsAndKind)
{
    CIonNoiseParameter parameter;
    EXPECT_EQ(parameter.GetType(), 56u);
    EXPECT_EQ(parameter.GetNoiseKind(), 1);
    EXPECT_EQ(parameter.GetNoiseFactor(), 3.0);
    // The factor can be changed without affecting the noise kind, which stays 1.
    parameter.SetNoiseFactor(5.0);
    EXPECT_EQ(parameter.GetNoiseKind(), 1);
    const SIonNoiseSettings& settings = parameter.GetSettings();
    EXPECT_EQ(settings.m_Variant, 1u);
    EXPECT_EQ(settings.m_dDeviationFactor, 3.7599424119465006);
    EXPECT_EQ(settings.m_dUnnamed, 3.0);
    EXPECT_EQ(settings.m_dWidening, 1.5);
    EXPECT_EQ(settings.m_dBinWidth, 1.0);
    EXPECT_EQ(settings.m_BlockLength, 1u);
    EXPECT_EQ(parameter.GetProperties().GetValues(), CSingleIonProperties().GetValues());
}

TEST(IonNoiseParameter, CloneAndAssignTakeEveryField)
{
    SIonNoiseSettings settings;
    // Each value set here differs from its default in the test above, so a field left out by Clone
    // or Assign would show up as that default.
    settings.m_Variant = 2;
    settings.m_dDeviationFactor = 2.5;
    settings.m_dWidening = 0.75;
    settings.m_dBinWidth = 0.5;
    settings.m_BlockLength = 4;
    CIonNoiseParameter source(CSingleIonProperties(1, 2, 3, 4, 5, 6, 7, 8), settings);
    // The noise factor is no constructor argument and is set separately; 6 differs from the
    // default 3 and so proves that it is copied too.
    source.SetNoiseFactor(6.0);

    const auto clone = source.Clone();
    // A clone of another class makes the reference cast throw std::bad_cast, which fails the test.
    // The reference points into the clone, which therefore has to outlive the loop.
    const auto& copy = dynamic_cast<const CIonNoiseParameter&>(*clone);
    CIonNoiseParameter assigned;
    assigned.Assign(source);
    for (const CIonNoiseParameter* p : std::vector<const CIonNoiseParameter*>{&copy, &assigned})
    {
        EXPECT_EQ(p->GetNoiseKind(), 1);
        EXPECT_EQ(p->GetType(), 56u);
        EXPECT_EQ(p->GetNoiseFactor(), 6.0);
        EXPECT_EQ(p->GetProperties().GetValues(), source.GetProperties().GetValues());
        EXPECT_EQ(p->GetSettings().m_Variant, 2u);
        EXPECT_EQ(p->GetSettings().m_dDeviationFactor, 2.5);
        EXPECT_EQ(p->GetSettings().m_dWidening, 0.75);
        EXPECT_EQ(p->GetSettings().m_dBinWidth, 0.5);
        EXPECT_EQ(p->GetSettings().m_BlockLength, 4u);
    }
    // Self-assignment must not lose the values the object is reading from.
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.GetNoiseFactor(), 6.0);
}

} // namespace
