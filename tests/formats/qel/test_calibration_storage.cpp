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

// The offset decides whether the result can be stored: the tests expect 0.0 to be accepted and
// 1000.0 to be refused. A different c1 gives other masses at the same index, which makes a second,
// distinguishable calibration.
CalibrationTransformatorPtr TofCalibration(double indexOffset, double c1 = 1.0e4)
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, indexOffset, c1);
    return transformator;
}

class CalibrationStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration goes through a static function, so it is not tied to one fixture object.
        // Doing it before each test lets any of them run alone or in any order.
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

// Spectra that share calibration bytes share one deserialisation; each
// still gets a transformator of its own, with the masses of its bytes, that
// a caller may change without reaching the next one.
TEST_F(CalibrationStorage, CopiesOfOneCalibrationAreTransformatorsOfTheirOwn)
{
    // The first two blocks are filled from separate but equal calibrations, so they can match by
    // content and not by being the same object. The third differs in c1.
    CalibrationBlock first;
    CalibrationBlock same;
    CalibrationBlock other;
    SerializeTransformator(first, TofCalibration(0.0));
    SerializeTransformator(same, TofCalibration(0.0));
    SerializeTransformator(other, TofCalibration(0.0, 2.5e4));
    // These two are read without CCalibrationCopies and serve as the reference for the masses it
    // hands out.
    CalibrationTransformatorPtr plain;
    CreateTransformatorFromBlock(first, plain);
    CalibrationTransformatorPtr plainOther;
    CreateTransformatorFromBlock(other, plainOther);
    ASSERT_TRUE(plain && plainOther);

    CCalibrationCopies copies;
    CalibrationTransformatorPtr a;
    CalibrationTransformatorPtr b;
    copies.Create(first, a);
    copies.Create(same, b);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // The change has to come before c is created from the same block. If b were the shared object
    // itself, c would start with the offset 500.0 instead of 0.0.
    b->SetIndexOffset(500.0);
    CalibrationTransformatorPtr c;
    copies.Create(same, c);
    CalibrationTransformatorPtr d;
    copies.Create(other, d);
    ASSERT_TRUE(c && d);
    EXPECT_EQ(c->GetIndexOffset(), 0.0);
    for (const int32_t index : {0, 10, 5000})
    {
        // The comparison is exact, unlike the round trip above: both sides come from equal stored
        // bytes, so no rounding difference is accepted.
        EXPECT_EQ(a->IndexToMass(index), plain->IndexToMass(index)) << index;
        EXPECT_EQ(c->IndexToMass(index), plain->IndexToMass(index)) << index;
        EXPECT_EQ(d->IndexToMass(index), plainOther->IndexToMass(index)) << index;
    }
    // Without this check the comparisons would also hold if both values of c1 gave the same
    // masses, and a mix-up of the blocks would go unnoticed.
    EXPECT_NE(d->IndexToMass(5000), plain->IndexToMass(5000));
}

TEST_F(CalibrationStorage, TransformatorWithIndexOffsetIsRefusedAndNothingIsStored)
{
    CalibrationBlock block;
    // A valid calibration is stored first, so that a refused call which cleared the payload would
    // show as well as one which added to it.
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

    // The variant that takes a key must refuse in the same way and leave the earlier payload at
    // its length.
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
