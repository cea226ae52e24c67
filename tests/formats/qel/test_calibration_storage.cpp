// A spectrum's calibration is stored as the calibrator's binary state. The
// state holds the calibrator alone, so a transformator with an index offset
// is refused before anything is stored: read back, every mass would be
// shifted.
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/CalibrationBlockOps.h"
#include "formats/qel/objects/QuickInfoOps.h"
#include "objectmodel/ZopObject.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

CalibrationTransformatorPtr TofCalibration(double indexOffset)
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, indexOffset, 1.0e4);
    return transformator;
}

class CalibrationStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InternalTransformatorRegistry::RegisterSerializationFactory(
            Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    }
};

TEST_F(CalibrationStorage, TransformatorWithoutIndexOffsetReadsBackWithTheSameMasses)
{
    CalibrationBlock block;
    const CalibrationTransformatorPtr written = TofCalibration(0.0);
    SerializeTransformator(block, written);
    CalibrationTransformatorPtr read;
    CreateTransformatorFromBlock(block, read);
    ASSERT_TRUE(read);
    for (const int32_t index : {0, 10, 5000})
    {
        EXPECT_DOUBLE_EQ(read->IndexToMass(index), written->IndexToMass(index)) << index;
    }
}

TEST_F(CalibrationStorage, TransformatorWithIndexOffsetIsRefusedAndNothingIsStored)
{
    CalibrationBlock block;
    SerializeTransformator(block, TofCalibration(0.0));
    const uint64_t storedBefore = block.m_Payload.GetCount();
    ASSERT_GT(storedBefore, 0u);

    try
    {
        SerializeTransformator(block, TofCalibration(1000.0));
        FAIL() << "an index offset must be refused";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 5u);
    }
    EXPECT_EQ(block.m_Payload.GetCount(), storedBefore);

    EXPECT_THROW(SerializeTransformatorWithKey(block, TofCalibration(1000.0), SpectrumTypeKey()),
                 COMRAContentException);
    EXPECT_EQ(block.m_Payload.GetCount(), storedBefore);
}

TEST_F(CalibrationStorage, QuickInformationRefusesAnIndexOffsetToo)
{
    QuickInfoRecord record;
    EXPECT_THROW(SetCalibration(record, TofCalibration(1000.0)), COMRAContentException);
    EXPECT_TRUE(record.CalibrationData.empty());
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
