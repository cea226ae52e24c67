// The QEL spectrum condition: head values and their defaults, precursor
// masses and the MS level, the time stamp in microseconds, the calibration
// block, value tables and the block round trip.
#include "LayoutTestSupport.h"
#include "QelObjectTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/SpectrumCondition.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;

namespace
{

VarTabTypeListPtr Types(VarTabTypeList list)
{
    return std::make_shared<const VarTabTypeList>(std::move(list));
}

// The failure inside the try block is recorded, not thrown, so it reaches no handler. An exception
// of another type leaves the helper and fails the calling test.
void ExpectInvalidCalibration(CSpectrumConditionImpl& condition)
{
    CalibrationTransformatorPtr out;
    try
    {
        condition.GetCalibrationTransformator(out);
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRACalibrationException& e)
    {
        EXPECT_EQ(e.GetText(), "invalid calibration");
        EXPECT_EQ(e.GetCode(), 1u);
        EXPECT_EQ(e.GetAdditionalValue(), 5u);
    }
}

// The factory is registered before each test because the condition recreates a stored calibration
// through it. The fixture keeps the pointer so that a test can read how often the factory was
// asked.
class SpectrumCondition : public ::testing::Test
{
protected:
    void SetUp() override { m_Factory = RegisterTestFactory(); }

    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
    // Id 1 is the one defined parameter, and 10 is the time base by which raw time stamps are
    // multiplied.
    CSpectrumConditionImpl m_Condition{Types({{1, VarDataType::Int32}}), 10};
};

} // namespace

TEST_F(SpectrumCondition, FreshConditionHasNoValues)
{
    // The start value 7 differs from every default expected below. An unset code reads as 255, and
    // an unset condition value as -1.
    uint32_t value = 7;
    EXPECT_EQ(m_Condition.GetMsLevel(value), 0u);
    EXPECT_EQ(m_Condition.GetPolarity(value), 255u);
    EXPECT_EQ(m_Condition.GetAcquisitionKind(value), 255u);
    EXPECT_EQ(m_Condition.GetScanMode(value), 255u);
    float real = 0;
    EXPECT_EQ(m_Condition.GetConditionValue(real), -1.0f);
    // Unlike the getters of the value tables, this one clears the list even when the condition has
    // no precursor block.
    std::vector<float> masses{1.0f};
    m_Condition.GetPrecursorMasses(masses);
    EXPECT_TRUE(masses.empty());
    KORU::DRL::GENERIC::CGuid guid;
    EXPECT_FALSE(m_Condition.GetSpectrumGuid(guid));
    ExpectInvalidCalibration(m_Condition);
}

TEST_F(SpectrumCondition, MsLevelCountsThePrecursorsOfAnExistingBlock)
{
    // The level is the number of precursors plus one, so two masses give 3. Without a precursor
    // block it is 0, as in a fresh condition.
    m_Condition.SetPrecursorMasses({500.25f, 250.5f});
    uint32_t level = 0;
    EXPECT_EQ(m_Condition.GetMsLevel(level), 3u);
    std::vector<float> masses;
    m_Condition.GetPrecursorMasses(masses);
    EXPECT_EQ(masses, (std::vector<float>{500.25f, 250.5f}));
    // An empty list still leaves a precursor block, so the level is 0 + 1 = 1 and not the 0 of a
    // fresh condition.
    m_Condition.SetPrecursorMasses({});
    EXPECT_EQ(m_Condition.GetMsLevel(level), 1u);

    m_Condition.SetPrecursorMasses({1.0f});
    // Reset empties the block but keeps it, so a condition that is reused reports level 1 where a
    // new one reports 0.
    m_Condition.Reset();
    EXPECT_EQ(m_Condition.GetMsLevel(level), 1u);

    // The block's count is one byte.
    EXPECT_THROW(m_Condition.SetPrecursorMasses(std::vector<float>(256, 1.0f)), COMRAContentException);
    // 255 masses are the most that fit. The level of 256 no longer fits a byte, so it has to be
    // computed in a wider type than the stored count.
    m_Condition.SetPrecursorMasses(std::vector<float>(255, 1.0f));
    EXPECT_EQ(m_Condition.GetMsLevel(level), 256u);
}

TEST_F(SpectrumCondition, TimeStampIsScaledByTheBase)
{
    int64_t microseconds = 0;
    // With the fixture's base of 10, raw 7 becomes 70 microseconds and raw -3 becomes -30: the
    // stamp is signed. The raw value itself stays unscaled.
    m_Condition.SetTimeStamp(7);
    EXPECT_EQ(m_Condition.GetTimeStampMicroseconds(microseconds), 70);
    m_Condition.SetTimeStamp(-3);
    EXPECT_EQ(m_Condition.GetTimeStampMicroseconds(microseconds), -30);
    EXPECT_EQ(microseconds, -30);
    EXPECT_EQ(m_Condition.GetRawTimeStamp(), -3);
}

TEST_F(SpectrumCondition, CalibrationIsStoredSerialisedAndRecreated)
{
    m_Condition.SetCalibrationTransformator(MakeTestTransformator(3.0, 2.0));
    CalibrationTransformatorPtr out;
    m_Condition.GetCalibrationTransformator(out);
    // Must hold before the pointer is dereferenced below. The cast to a reference would throw if
    // the factory had made another type.
    ASSERT_TRUE(out);
    EXPECT_EQ(dynamic_cast<const CTestTransformator&>(*out).m_Slope, 2.0);

    // A block without a serialised calibration is no calibration: the
    // factory is not asked.
    CSpectrumConditionImpl empty(Types({}), 1);
    // Setting a null calibration creates the calibration block all the same, but without
    // serialised content.
    empty.SetCalibrationTransformator(CalibrationTransformatorPtr());
    EXPECT_TRUE(empty.GetRecord().m_Calibration.has_value());
    // The counter is compared before and after the call, because the exception alone would not
    // show whether the factory had been asked.
    const int asked = m_Factory->m_Deserialized;
    ExpectInvalidCalibration(empty);
    EXPECT_EQ(m_Factory->m_Deserialized, asked);

    // Reset keeps the calibration block with its format word but drops the content, so reading the
    // calibration fails as it does for a fresh condition.
    m_Condition.Reset();
    ASSERT_TRUE(m_Condition.GetRecord().m_Calibration);
    EXPECT_EQ(m_Condition.GetRecord().m_Calibration->m_FormatWord, 16);
    ExpectInvalidCalibration(m_Condition);
}

TEST_F(SpectrumCondition, IntegersPreferTheDefinitionTypedTable)
{
    // Creates the typed integer table, without which the next line would dereference an empty
    // optional.
    m_Condition.AddIntVectorValues({{2, {3}}});
    auto& typed = m_Condition.GetRecord().m_IntTable->m_Entries;
    typed.push_back({0, 5, 0, 0, 0, {50}});
    IntValues out;
    m_Condition.GetIntValues(out);
    EXPECT_EQ(out, (IntValues{{5, 50}}));
    // Id 9 has no definition and is dropped on reading. The typed entry {5, 50} disappears from
    // the result as well, since the definition-typed table now serves alone.
    m_Condition.AddIntValues({{1, 11}, {9, 99}});
    m_Condition.GetIntValues(out);
    EXPECT_EQ(out, (IntValues{{1, 11}}));
    IntListValues vectors;
    // Vectors are still read from the typed table, whether or not a definition-typed one exists.
    m_Condition.GetIntVectorValues(vectors);
    EXPECT_EQ(vectors, (IntListValues{{2, {3}}}));
}

TEST_F(SpectrumCondition, BlockRoundTripKeepsHeadAndSubBlocks)
{
    m_Condition.SetPolarity(1);
    m_Condition.SetAcquisitionKind(2);
    m_Condition.SetScanMode(4);
    m_Condition.SetConditionValue(0.5f);
    m_Condition.SetTimeStamp(123456789);
    m_Condition.SetPrecursorMasses({321.0f});
    m_Condition.SetCalibrationTransformator(MakeTestTransformator(1.0, 1.0));
    // Id 1 is defined as an integer, yet the text comes back below: the type in the definition is
    // not applied to texts.
    m_Condition.AddStringValues({{1, "tag"}});
    // Parent and own number are both stored one higher than they are set, 1 as 2 and 4 as 5. They
    // stand at byte offsets 12 and 16, followed by the spectrum kind at 20.
    SetParentNumber(m_Condition, 1);
    SetOwnNumber(m_Condition, 4);
    m_Condition.SetSpectrumKind(3);
    const std::vector<uint8_t> bytes = Written(m_Condition.GetRecord());
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 2u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 5u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 3u);

    CSpectrumConditionImpl back(Types({{1, VarDataType::Int32}}), 10);
    CBlockReader in(bytes);
    back.ReadBlock(in);
    // For a spectrum this is the parent's number, whereas the segment condition returns its own
    // number from the method of the same name.
    EXPECT_EQ(back.ReadNumberField(), 2u);
    EXPECT_EQ(back.GetNumberField(), 5u);
    uint32_t code = 0;
    EXPECT_EQ(back.GetPolarity(code), 1u);
    EXPECT_EQ(back.GetAcquisitionKind(code), 2u);
    EXPECT_EQ(back.GetScanMode(code), 4u);
    // The block holds the raw stamp; the base is no part of this value and comes from the
    // constructor.
    EXPECT_EQ(back.GetRawTimeStamp(), 123456789);
    EXPECT_EQ(back.GetMsLevel(code), 2u);
    StringValues texts;
    back.GetStringValues(texts);
    EXPECT_EQ(texts, (StringValues{{1, "tag"}}));
    CalibrationTransformatorPtr transformator;
    back.GetCalibrationTransformator(transformator);
    EXPECT_TRUE(transformator);
}
