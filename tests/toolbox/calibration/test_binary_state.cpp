/*
 * Pins the byte layout of a calibrator's binary state and the codes raised for states that cannot
 * be read. Most cases write a state from a calibrated TOF object, check it at fixed offsets or
 * damage a copy, and read it back through CreateFromBinaryState. A plain state is a 4 byte head
 * (type code, then HPC flag, low byte first), the class record, an HPC record if flagged, and a 24
 * byte options record, so a longer record moves everything behind it.
 */
#include "CalibratorTestSupport.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

// Gives 0 when nothing is raised, for a null result as well as for an object, so a state that
// yields null has to be compared with nullptr directly.
uint32_t CreateCode(const std::vector<uint8_t>& bytes)
{
    try
    {
        CCalibratorImp::CreateFromBinaryState(bytes);
    }
    catch (const CQORBaseException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// Each call starts a new reader, so offsets count from the start of the state, head included: 12
// is 8 bytes into the class record.
double DoubleAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    CByteBufferReader reader(bytes);
    reader.Seek(offset);
    return reader.ReadDouble();
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    CByteBufferReader reader(bytes);
    reader.Seek(offset);
    return reader.ReadU32();
}

} // namespace

TEST(BinaryState, FourByteSpecialStates)
{
    EXPECT_EQ(CreateCode({0x00, 0x00, 0x00, 0x00}), 1109u);
    // Type 0xFFFF with flag 0 means no calibrator and gives null. Flag 1 announces an HPC record
    // that is not there (1106), and flag 0xFFFF is refused as a value (1109).
    EXPECT_EQ(CCalibratorImp::CreateFromBinaryState(std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}), nullptr);
    EXPECT_EQ(CreateCode({0xFF, 0xFF, 0x01, 0x00}), 1106u);
    EXPECT_EQ(CreateCode({0xFF, 0xFF, 0xFF, 0xFF}), 1109u);
    EXPECT_EQ(CreateCode({0xFF, 0xFF, 0x00}), 1106u);
    EXPECT_EQ(CreateCode({}), 1106u);
    // Values between the type codes are refused as unknown; a known code
    // without its class record lacks bytes.
    EXPECT_EQ(CreateCode({0x05, 0x00, 0x00, 0x00}), 1109u);
    EXPECT_EQ(CreateCode({0x0D, 0x00, 0x00, 0x00}), 1109u);
    EXPECT_EQ(CreateCode({0x01, 0x01, 0x00, 0x00}), 1106u);
}

TEST(BinaryState, TOFStateLayout)
{
    CTOFCalibImp imp = CalibratedTOF(1e-3);
    // The three old bytes must be replaced: a writer that appended would give 71 bytes, not 68.
    std::vector<uint8_t> bytes{9, 9, 9};
    imp.WriteBinaryState(bytes);
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2] | bytes[3], 0);
    const CTOFCalibrationConstants cc = TOFConstants(1e-3);
    EXPECT_EQ(DoubleAt(bytes, 4), cc.delay);
    EXPECT_EQ(DoubleAt(bytes, 12), cc.m_timebase);
    EXPECT_EQ(DoubleAt(bytes, 20), cc.c0);
    EXPECT_EQ(DoubleAt(bytes, 28), cc.c1);
    EXPECT_EQ(DoubleAt(bytes, 36), cc.c2);
    // The options record opens with a two byte marker at 4 + 40 = 44; its first value follows at
    // 48.
    EXPECT_EQ(bytes[44], 0xAC);
    EXPECT_EQ(bytes[45], 0xBF);
    EXPECT_EQ(U32At(bytes, 48), 2u); // option 1: the fit order
    EXPECT_EQ(U32At(bytes, 52), 0u);
    for (size_t i = 56; i < 68; ++i)
    {
        EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST(BinaryState, TOFStateReadsBack)
{
    CTOFCalibImp imp = CalibratedTOF(1e-3);
    std::vector<uint8_t> bytes;
    imp.WriteBinaryState(bytes);
    const std::unique_ptr<CCalibratorImp> back = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    const auto& cc = dynamic_cast<const CTOFCalibrationConstants&>(*back->GetCalibConstantsRef());
    EXPECT_EQ(cc, TOFConstants(1e-3));
    EXPECT_EQ(back->GetOption1(), 2u);

    // A state that ends after the class record is complete; the options keep
    // their defaults.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 44);
    const std::unique_ptr<CCalibratorImp> shortState = CCalibratorImp::CreateFromBinaryState(head);
    const auto& sc = dynamic_cast<const CTOFCalibrationConstants&>(*shortState->GetCalibConstantsRef());
    EXPECT_EQ(sc.c1, cc.c1);
    EXPECT_EQ(sc.option, -1);

    // Trailing bytes after the options record are accepted.
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_NE(CCalibratorImp::CreateFromBinaryState(longer), nullptr);
}

TEST(BinaryState, TruncatedAndDamagedStatesAreRefused)
{
    CTOFCalibImp imp = CalibratedTOF();
    std::vector<uint8_t> bytes;
    imp.WriteBinaryState(bytes);
    // 4 leaves the head alone, 20 and 43 end inside the class record, 45 splits the marker and 67
    // lacks the last options byte. 44 is not in the list because a state of that length is
    // complete.
    for (size_t cut : {size_t(4), size_t(20), size_t(43), size_t(45), size_t(67)})
    {
        EXPECT_EQ(CreateCode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))),
                  1106u)
            << cut;
    }
    std::vector<uint8_t> badMagic = bytes;
    badMagic[44] = 0xAD;
    EXPECT_EQ(CreateCode(badMagic), 1111u);
    std::vector<uint8_t> badFlag = bytes;
    // The low byte of the HPC flag; 2 is neither absent (0) nor present (1) and gets the same code
    // as an unknown type.
    badFlag[2] = 2;
    EXPECT_EQ(CreateCode(badFlag), 1109u);
}

TEST(BinaryState, HPCRecordTravelsBetweenClassRecordAndOptions)
{
    CTOFCalibImp imp = CalibratedTOF();
    imp.SetHPCData(CHPCData({0.01, 2e-5, -1e-9}, 0.5, 0.25, 100.0, 3000.0, true));
    std::vector<uint8_t> bytes;
    imp.WriteBinaryState(bytes);
    // Head, class record, 40 fixed HPC bytes, three coefficients of 8 bytes, options. The marker
    // therefore moves from 44 to 44 + 64 = 108.
    ASSERT_EQ(bytes.size(), 4u + 40u + 40u + 24u + 24u);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[44 + 34], 3); // coefficient count
    EXPECT_EQ(bytes[44 + 64], 0xAC);

    const std::unique_ptr<CCalibratorImp> back = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_TRUE(back->HPC_IsSet());
    EXPECT_EQ(*back->GetHPCDataRef(), *imp.GetHPCDataRef());
    back->SetStatus(1);
    // 50 and 5000 lie outside the record's range of 100 to 3000, the other two inside, so the
    // mapping is compared on both sides of the limits.
    for (double m : {50.0, 500.0, 2500.0, 5000.0})
    {
        EXPECT_DOUBLE_EQ(back->HPCMassToRawMass(m), imp.HPCMassToRawMass(m)) << m;
    }
    // A record whose count claims more coefficients than the bytes hold.
    std::vector<uint8_t> lying = bytes;
    // The count now claims at least 65535 coefficients, over 500000 bytes, and must be checked
    // against the bytes that are left.
    lying[44 + 34] = 0xFF;
    lying[44 + 35] = 0xFF;
    EXPECT_EQ(CreateCode(lying), 1106u);
}

TEST(BinaryState, ReferenceKeyForm)
{
    CTOFCalibImp imp = CalibratedTOF();
    std::vector<uint8_t> bytes;
    imp.WriteRefKeyBinaryState(bytes, 1, 2, 3, 4);
    ASSERT_EQ(bytes.size(), 72u);
    // The head carries the key's type 4 in place of the TOF type 1. After reading, the two are
    // reported apart: 4 as the key's calibration type, 1 as the calibrator's own.
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[44], 1);
    EXPECT_EQ(bytes[45], 2);
    // Parts 3 and 4 are stored in swapped order; the reader swaps them back, so the getters return
    // 3 and 4 as written.
    EXPECT_EQ(bytes[46], 4);
    EXPECT_EQ(bytes[47], 3);
    EXPECT_EQ(U32At(bytes, 56), 0xFFFFFFFFu);

    const std::unique_ptr<CCalibratorImp> back = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_TRUE(back->HasRefCalibKey());
    EXPECT_EQ(back->GetRefCalibKeyPart1(), 1);
    EXPECT_EQ(back->GetRefCalibKeyPart2(), 2);
    EXPECT_EQ(back->GetRefCalibKeyPart3(), 3);
    EXPECT_EQ(back->GetRefCalibKeyPart4(), 4);
    EXPECT_EQ(back->GetRefKeyCalibrationType(), 4);
    EXPECT_EQ(back->GetCalibrationType(), 1);
}

TEST(BinaryState, SplitStateAndItsRecreation)
{
    CTOFCalibImp imp = CalibratedTOF(1e-3);
    // Both start with values other than the expected 1 and 0, so the split has to write them. The
    // body is the 68 byte state without its 4 byte head.
    uint16_t type = 0, flag = 7;
    std::vector<uint8_t> body;
    imp.SplitBinaryState(type, flag, body);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(body.size(), 64u);
    const std::unique_ptr<CCalibratorImp> back = CCalibratorImp::CreateFromSplitState(type, flag, body);
    EXPECT_EQ(dynamic_cast<const CTOFCalibrationConstants&>(*back->GetCalibConstantsRef()),
              TOFConstants(1e-3));
}

TEST(BinaryState, BaseOperationsOfCalibratorsWithoutThem)
{
    CTOFCalibImp imp = CalibratedTOF();
    double a, b;
    try
    {
        imp.GetLinearParameters(a, b);
        ADD_FAILURE();
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1108u);
    }
    // Unlike GetLinearParameters, which raises, these report an unsupported operation by their
    // return code. The 3.0 shows that the refused range query leaves its output alone.
    EXPECT_EQ(imp.Set_DeCALConstant(1.0), 105u);
    a = 3.0;
    EXPECT_EQ(imp.Get_DistCALConstantRange(a, b), 105u);
    EXPECT_EQ(a, 3.0);
    std::vector<double> masses{1.0, 2.0}, out;
    // Without an own mapping the masses are copied unchanged and the call still reports success.
    EXPECT_EQ(imp.AppMassToMass(masses, out), 1u);
    EXPECT_EQ(out, masses);
}
