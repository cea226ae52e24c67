/*
 * Checks how KITE, Kite2 and Kite3 calibration constants derive their effective polynomials,
 * report whether they are complete and survive a trip through text and binary state records. The
 * helpers set polynomials first and TOF constants second, and the tests read the derived
 * polynomials after both steps. Text tests write to a string stream and read into a new object.
 * Record tests write to a byte vector, look at fixed offsets, then shift, patch or cut those bytes
 * and read them again, so a change to a field's position or size in a record breaks them.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/CalibratorModes.h"
#include "toolbox/calibration/FragmentStateRecords.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include "StateBytes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KORU::QOR;
using namespace StateBytes;

namespace
{

CCalibPolynomial Poly(std::vector<double> c, double parent, double aux1 = 1.0, double aux2 = 3.0)
{
    // The default aux values 1.0 and 3.0 differ, so a test can tell the two apart after scaling: a
    // factor of 2 gives 2.0 and 6.0.
    CCalibPolynomial p;
    p.coefficients = std::move(c);
    p.parentMass = parent;
    p.aux1 = aux1;
    p.aux2 = aux2;
    return p;
}

CTOFCalibrationConstants Tof()
{
    CTOFCalibrationConstants tof;
    tof.delay = 10.0;
    tof.m_timebase = 0.5;
    tof.c0 = 0.1;
    tof.c1 = 1e6;
    return tof;
}

CKite2CalibrationConstants Kite2(const std::vector<CCalibPolynomial>& locals, double parent, int32_t mode = 1,
                                 const std::vector<double>& c0 = {}, const CCalibPolynomial& global = {})
{
    // The polynomials carry the parent masses they were fitted at, while the target parent mass
    // arrives with the TOF constants. The moved polynomials therefore depend on both calls.
    CKite2CalibrationConstants cc;
    cc.SetPolynomials(locals, global, c0, mode, 0);
    cc.SetTOFConstants(Tof(), parent, 250.0, 3, 900, false);
    return cc;
}

TEST(Kite2Constants, LocalPolynomialMovesByTheRootOfTheMassRatio)
{
    // The factor is sqrt(4000 / 1000) = 2, and coefficient k is multiplied by 2^(1 - k): 1 becomes
    // 2, 2 stays, 3 becomes 1.5. Both aux values grow by the same factor.
    const CKite2CalibrationConstants cc = Kite2({Poly({1, 2, 3}, 1000.0)}, 4000.0);
    EXPECT_EQ(cc.parentPolynomial.coefficients, (std::vector<double>{2, 2, 1.5}));
    EXPECT_EQ(cc.parentPolynomial.aux1, 2.0);
    EXPECT_EQ(cc.parentPolynomial.aux2, 6.0);
    EXPECT_EQ(cc.parentPolynomial.parentMass, 4000.0);
    EXPECT_EQ(cc.CheckConstants(), 1u);
}

TEST(Kite2Constants, GlobalPolynomialMovesFromItsOwnParentMass)
{
    // Unlike a local polynomial, the global one scales by the mass ratio itself, 2000 / 1000 = 2,
    // and not by its root. The same powers then give {2, 2, 1.5}.
    const CKite2CalibrationConstants cc = Kite2({Poly({1, 2}, 1000.0)}, 2000.0, 1, {}, Poly({1, 2, 3}, 1000.0));
    EXPECT_EQ(cc.scaledGlobalPolynomial.coefficients, (std::vector<double>{2, 2, 1.5}));
    EXPECT_EQ(cc.scaledGlobalPolynomial.aux1, 2.0);
    EXPECT_EQ(cc.scaledGlobalPolynomial.aux2, 6.0);
}

TEST(Kite2Constants, NeighboursMixOnlyInMode0)
{
    // The target 1500 lies halfway between 1000 and 2000, so both neighbours get weight 0.5 in
    // mode 0. Mode 1 uses the first polynomial alone. Both neighbours are moved to the target mass
    // before they are mixed.
    const std::vector<CCalibPolynomial> locals = {Poly({1, 2, 3}, 1000.0), Poly({3, 4, 5}, 2000.0)};
    const CCalibPolynomial a = locals[0].MovedByRoot(1500.0);
    const CCalibPolynomial b = locals[1].MovedByRoot(1500.0);
    const CKite2CalibrationConstants mixed = Kite2(locals, 1500.0, 0);
    const CKite2CalibrationConstants single = Kite2(locals, 1500.0, 1);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(mixed.parentPolynomial.coefficients[k], 0.5 * a.coefficients[k] + 0.5 * b.coefficients[k]);
        EXPECT_DOUBLE_EQ(single.parentPolynomial.coefficients[k], a.coefficients[k]);
    }
    // The aux values are not averaged: the mixed polynomial takes aux1 from the lower neighbour.
    EXPECT_EQ(mixed.parentPolynomial.aux1, a.aux1);
}

TEST(Kite2Constants, NeighboursOfEqualParentMassAreNotMixed)
{
    // Weights taken from the distance between the neighbours would divide by 1000 - 1000 = 0, so
    // the first polynomial has to be used by itself even in mode 0.
    const std::vector<CCalibPolynomial> locals = {Poly({1, 2, 3}, 1000.0), Poly({3, 4, 5}, 1000.0)};
    const CKite2CalibrationConstants cc = Kite2(locals, 900.0, 0);
    const CCalibPolynomial a = locals[0].MovedByRoot(900.0);
    EXPECT_EQ(cc.parentPolynomial.coefficients, a.coefficients);
}

TEST(Kite2Constants, C0PolynomialGivesCoefficientZeroUnlessMode3)
{
    for (const int32_t mode : {0, 1, 3})
    {
        // The C0 polynomial is evaluated at the root of the parent mass: 5 + 1 * sqrt(400) = 25.
        // The local polynomial already sits at mass 400, so mode 3 shows its own coefficient 1.0
        // unscaled.
        const CKite2CalibrationConstants cc = Kite2({Poly({1, 2, 3}, 400.0)}, 400.0, mode, {5.0, 1.0});
        EXPECT_EQ(cc.parentPolynomial.coefficients[0], mode == 3 ? 1.0 : 25.0) << mode;
    }
    // A selected polynomial without coefficients keeps none.
    const CKite2CalibrationConstants empty = Kite2({Poly({}, 400.0)}, 400.0, 1, {5.0, 1.0});
    EXPECT_TRUE(empty.parentPolynomial.coefficients.empty());
    EXPECT_EQ(empty.CheckConstants(), 109u);
}

TEST(Kite2Constants, ValidationNeedsBothPartsAndTwoCoefficients)
{
    EXPECT_EQ(CKite2CalibrationConstants().CheckConstants(), 109u);
    // One coefficient is a constant with no slope and gives 109 although both parts are set. The
    // next case has enough coefficients but lacks the TOF part.
    EXPECT_EQ(Kite2({Poly({1}, 1000.0)}, 1000.0).CheckConstants(), 109u);
    CKite2CalibrationConstants noTof;
    noTof.SetPolynomials({Poly({1, 2}, 1000.0)}, {}, {}, 1, 0);
    EXPECT_EQ(noTof.CheckConstants(), 109u);
}

TEST(Kite2Constants, TextRoundTripGivesAnEqualObject)
{
    CKite2CalibrationConstants cc = Kite2({Poly({1.25, 2.5, 3.75}, 1000.0), Poly({3, 4, 5}, 2000.0)}, 1500.0, 0,
                                          {5.0, 1.0}, Poly({0.5, 1e-3}, 2465.0));
    // An adjusted value different from tKite (251.5 against 250.0) makes the text carry both.
    cc.SetTKiteAdjusted(251.5);
    std::stringstream text;
    CKite2CalibrationConstants::WriteText(text, cc);
    CKite2CalibrationConstants read;
    CKite2CalibrationConstants::ReadText(text, read);
    EXPECT_TRUE(read == cc);

    // Through the facade's text form as well.
    std::stringstream facadeText;
    CCalibrator facade(5u);
    CalibratorModes::WriteConstantsText(facadeText, cc);
    CKite2CalibrationConstants again;
    CalibratorModes::ReadConstantsText(facadeText, again);
    EXPECT_TRUE(again == cc);
}

TEST(Kite2Constants, TextWithAHugePolynomialCountFailsWithoutAllocating)
{
    std::stringstream text;
    text << "V1.0CKite2CalibrationConstants ";
    CTOFCalibrationConstants::WriteText(text, Tof());
    // The count is followed by a single polynomial tag and no data, so the reader has to stop with
    // 1103 instead of reserving room for four billion entries.
    text << "4000000000 V1.0CCalibPolynomial";
    CKite2CalibrationConstants read;
    try
    {
        CKite2CalibrationConstants::ReadText(text, read);
        FAIL() << "no exception";
    }
    catch (const CQORSerializeException& e)
    {
        EXPECT_EQ(e.GetCode(), 1103u);
    }
}

TEST(Kite2Constants, ForeignPolynomialTagLeavesThePolynomialUnchanged)
{
    CCalibPolynomial p = Poly({1, 2}, 5.0);
    std::stringstream text("V2.0CCalibPolynomial 1 2 3");
    // An unknown version tag is no stream error here: the caller gets its old values back and has
    // to compare them if it needs to know whether anything was read.
    CCalibPolynomial::ReadText(text, p);
    EXPECT_FALSE(text.fail());
    EXPECT_EQ(p, Poly({1, 2}, 5.0));
}

TEST(Kite3Constants, NeighboursAlwaysMixAndTextRoundTrips)
{
    CKite3CalibrationConstants cc;
    // Kite3 takes no mode argument. Its result is compared with a Kite2 object in mode 0, the mode
    // that mixes neighbours.
    cc.SetPolynomials({Poly({1, 2, 3}, 1000.0), Poly({3, 4, 5}, 2000.0)});
    cc.SetTOFConstants(Tof(), 1500.0, 250.0, 0, 0, true);
    const CKite2CalibrationConstants kite2 =
        Kite2({Poly({1, 2, 3}, 1000.0), Poly({3, 4, 5}, 2000.0)}, 1500.0, 0);
    EXPECT_EQ(cc.parentPolynomial, kite2.parentPolynomial);
    EXPECT_EQ(cc.GetCalibrationMode(), 14u);
    EXPECT_EQ(CalibratorModes::FacadeModeOfConstants(cc.GetCalibrationMode()), 5u);
    std::stringstream text;
    CKite3CalibrationConstants::WriteText(text, cc);
    CKite3CalibrationConstants read;
    CKite3CalibrationConstants::ReadText(text, read);
    EXPECT_TRUE(read == cc);
}

// --- State records ------------------------------------------------------------------




std::vector<uint8_t> Kite2Record(const CKite2CalibrationConstants& cc)
{
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    FragmentStateRecords::WriteKite2(writer, cc);
    return bytes;
}

TEST(Kite2Record, LayoutOfTheSections)
{
    // Without local polynomials and C0 values the record is 100 fixed bytes, a 32-byte polynomial
    // header and four doubles, 164 bytes in all. Offset 0 marks an absent section.
    const CKite2CalibrationConstants bare = Kite2({}, 1000.0, 1, {}, Poly({1, 2, 3, 4}, 2465.0));
    const std::vector<uint8_t> bareBytes = Kite2Record(bare);
    EXPECT_EQ(bareBytes.size(), 132u + 8u * 4u);
    EXPECT_EQ(U32At(bareBytes, 88), 100u);
    EXPECT_EQ(U32At(bareBytes, 92), 0u);
    EXPECT_EQ(U32At(bareBytes, 96), 0u);

    // Sections follow each other without gaps: the global one takes 32 + 7 * 8 = 88 bytes from 100
    // to 188, the locals take 56 + 72 = 128 bytes up to 316, and two C0 doubles end the record at
    // 332.
    const CKite2CalibrationConstants full = Kite2({Poly({1, 2, 3}, 1000.0), Poly({1, 2, 3, 4, 5}, 2000.0)}, 1500.0,
                                                  0, {5.0, 1.0}, Poly({1, 2, 3, 4, 5, 6, 7}, 2465.0));
    const std::vector<uint8_t> bytes = Kite2Record(full);
    EXPECT_EQ(U32At(bytes, 88), 100u);
    EXPECT_EQ(U32At(bytes, 92), 188u);
    EXPECT_EQ(U32At(bytes, 96), 316u);
    EXPECT_EQ(U16At(bytes, 84), 2u);
    EXPECT_EQ(U16At(bytes, 86), 2u);
    EXPECT_EQ(bytes.size(), 316u + 16u);
    // The polynomial record carries its header size.
    EXPECT_EQ(U32At(bytes, 100 + 28), 32u);
}

TEST(Kite2Record, RoundTripKeepsEffectiveTKiteAndBothParts)
{
    CKite2CalibrationConstants cc = Kite2({Poly({1, 2, 3}, 1000.0), Poly({1, 2, 4}, 2000.0)}, 1500.0, 0, {5.0, 1.0},
                                          Poly({0.5, 1e-3}, 2465.0));
    cc.SetTKiteAdjusted(251.5);
    // The two objects start with different options, and the reader keeps its own 3, which shows
    // that reading does not overwrite this field.
    cc.option = 7;
    const std::vector<uint8_t> bytes = Kite2Record(cc);
    CKite2CalibrationConstants read;
    read.option = 3;
    CByteBufferReader reader(bytes);
    FragmentStateRecords::ReadKite2(reader, read);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read.tKiteAdjusted, 251.5);
    EXPECT_EQ(read.tKite, 250.0);
    EXPECT_EQ(read.polynomialsSet, 1);
    EXPECT_EQ(read.tofSet, 1);
    EXPECT_EQ(read.option, 3);
    EXPECT_EQ(read.tofOption2, 900);
    EXPECT_EQ(read.localPolynomials, cc.localPolynomials);
    // The record has sections for the global, local and C0 values but none for the derived
    // polynomials, so equality here means that reading works them out again.
    EXPECT_EQ(read.parentPolynomial, cc.parentPolynomial);
    EXPECT_EQ(read.scaledGlobalPolynomial, cc.scaledGlobalPolynomial);
}

TEST(Kite2Record, LargerPolynomialHeaderIsSkipped)
{
    const CKite2CalibrationConstants cc = Kite2({}, 1000.0, 1, {}, Poly({1, 2, 3}, 2465.0));
    std::vector<uint8_t> bytes = Kite2Record(cc);
    // The global polynomial starts at 100, so its coefficients start at 132 and its header size is
    // stored at 128. Eight filler bytes and a stored size of 40 move the coefficients to 140.
    bytes.insert(bytes.begin() + 132, 8, 0xAB);
    PutU32(bytes, 128, 40);
    CKite2CalibrationConstants read;
    CByteBufferReader reader(bytes);
    FragmentStateRecords::ReadKite2(reader, read);
    EXPECT_EQ(read.globalPolynomial.coefficients, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Kite2Record, DamagedRecordsRaise1106AndChangeNothing)
{
    const CKite2CalibrationConstants cc =
        Kite2({Poly({1, 2, 3}, 1000.0)}, 1000.0, 1, {5.0, 1.0}, Poly({1, 2, 3}, 2465.0));
    const std::vector<uint8_t> good = Kite2Record(cc);
    // The four cases are half of the last C0 double missing, a header size of 16 below the
    // required 32, an offset close to the 32-bit limit, where adding a size would wrap round, and
    // 99 of the 100 fixed bytes.
    std::vector<uint8_t> cutInC0(good.begin(), good.end() - 4);
    std::vector<uint8_t> smallHeader = good;
    PutU32(smallHeader, 128, 16);
    std::vector<uint8_t> farLocals = good;
    PutU32(farLocals, 92, 0xFFFFFFF0u);
    std::vector<uint8_t> header(good.begin(), good.begin() + 99);
    for (std::vector<uint8_t>* bytes : {&cutInC0, &smallHeader, &farLocals, &header})
    {
        CKite2CalibrationConstants kept = Kite2({Poly({9, 9}, 500.0)}, 500.0);
        CByteBufferReader reader(*bytes);
        try
        {
            FragmentStateRecords::ReadKite2(reader, kept);
            ADD_FAILURE() << "no exception";
        }
        catch (const CQORBaseException& e)
        {
            EXPECT_EQ(e.GetCode(), 1106u);
        }
        EXPECT_EQ(kept.localPolynomials.at(0).coefficients, (std::vector<double>{9, 9}));
    }
}

TEST(Kite2Record, TooManyValuesRaise1105BeforeAnyByte)
{
    // 65536 is one more than a 16-bit count can hold. The check has to come before the first
    // write, or the caller's buffer would be left with part of a record.
    const CKite2CalibrationConstants cc =
        Kite2({Poly({1, 2}, 1000.0)}, 1000.0, 1, std::vector<double>(65536, 1.0));
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    try
    {
        FragmentStateRecords::WriteKite2(writer, cc);
        FAIL() << "no exception";
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1105u);
    }
    EXPECT_TRUE(bytes.empty());
}

TEST(KiteRecord, LayoutAndOffsetsFollowedWhenReading)
{
    CKITECalibrationConstants cc;
    cc.SetCalibration({1.0, 2.0, 3.0}, 1000.0, 5.0, 50.0);
    cc.SetTOFConstants(Tof(), 800.0, 12.0, 4, 900, false);
    // Set by hand after SetTOFConstants, so that the value read back differs from the false passed
    // above.
    cc.tofFlag = true;
    cc.SetTKiteAdjusted(12.5);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    FragmentStateRecords::WriteKITE(writer, cc);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(U32At(bytes, 98), 104u);
    EXPECT_EQ(U16At(bytes, 102), 3u);

    std::vector<uint8_t> moved = bytes;
    // Sixteen zero bytes between the fixed part and the coefficients move these from 104 to 120. A
    // reader that assumed 104 would return zeros first.
    moved.insert(moved.begin() + 104, 16, 0);
    PutU32(moved, 98, 120);
    CKITECalibrationConstants read;
    CByteBufferReader reader(moved);
    FragmentStateRecords::ReadKITE(reader, read);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read.coefficients, cc.coefficients);
    EXPECT_EQ(read.tofOption1, 4);
    EXPECT_EQ(read.tofOption2, 900);
    EXPECT_TRUE(read.tofFlag);
    EXPECT_EQ(read.tKiteAdjusted, 12.5);
    EXPECT_EQ(read.option, -1);
    EXPECT_EQ(read.effectiveCoefficients, cc.effectiveCoefficients);

    CKITECalibrationConstants none;
    // With no coefficients the record is just its 104 fixed bytes.
    none.SetTOFConstants(Tof(), 800.0, 12.0, 0, 0, false);
    std::vector<uint8_t> empty;
    CByteBufferWriter emptyWriter(empty);
    FragmentStateRecords::WriteKITE(emptyWriter, none);
    EXPECT_EQ(empty.size(), 104u);
}

} // namespace
