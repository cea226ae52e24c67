/*
 * Saves and restores the calibrator's constants in two steps each way, with a plain block struct
 * in between. Saving turns the constants into a block, computing counts and offsets, and then
 * appends its bytes; loading parses bytes into a block and builds new constants from it. Writing
 * and reading must handle the fields in the same order, since nothing in the bytes names them.
 * Failures leave as exceptions, not as return values.
 */
#include "toolbox/calibration/ICRSpaceChargeState.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/ICRAxis.h"
#include "toolbox/calibration/ICRSpaceChargeCalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace KORU::QOR
{


CSpaceChargeStateBlock SpaceChargeStateBlockOf(const CICRSpaceChargeCorrectionCalibrationConstants& cc)
{
    CSpaceChargeStateBlock block;
    block.icr = cc.icrConstants;
    block.spaceChargeValue = cc.spaceChargeSet ? cc.spaceChargeValue : 0.0;
    block.spaceChargeReference = cc.spaceChargeReference;
    block.array1 = cc.spaceChargeCoefficients;
    block.array2 = cc.correction;
    block.count1 = CheckedCount16(block.array1.size());
    block.count2 = CheckedCount16(block.array2.size());
    block.offset1 = block.count1 != 0 ? CSpaceChargeStateBlock::kHeaderLength : 0;
    // Array 2 follows array 1 directly: with 5 coefficients and 2 correction values the offsets
    // are 84 and 84 + 40 = 124, and the block ends at 140. Without coefficients array 2 itself
    // starts at 84. Even 65535 coefficients give 524364, well within 32 bits.
    block.offset2 = block.count2 != 0 ? CSpaceChargeStateBlock::kHeaderLength + 8u * block.count1 : 0;
    return block;
}

void WriteSpaceChargeStateBlock(CByteBufferWriter& writer, const CSpaceChargeStateBlock& block)
{
    // The counts are separate fields a caller can change, and a mismatch would make the written
    // offsets and counts misdescribe the arrays.
    if (block.array1.size() != block.count1 || block.array2.size() != block.count2)
    {
        throw CQORBaseException(CalibrationErrors::kWriteRefused);
    }
    ICRAxis::WriteRecord(writer, block.icr);
    writer.WriteDouble(block.spaceChargeValue);
    writer.WriteDouble(block.spaceChargeReference);
    writer.WriteU32(block.offset1);
    writer.WriteU32(block.offset2);
    writer.WriteU16(block.count1);
    writer.WriteU16(block.count2);
    writer.WriteDoubleVector(block.array1);
    writer.WriteDoubleVector(block.array2);
}

void ReadSpaceChargeStateBlock(CSpaceChargeStateBlock& block, CByteBufferReader& reader)
{
    // Taken before any read, because the stored offsets count from the block's start, not the
    // buffer's.
    const size_t start = reader.GetOffset();
    reader.Require(CSpaceChargeStateBlock::kHeaderLength);
    CSpaceChargeStateBlock read;
    ICRAxis::ReadRecord(reader, read.icr);
    read.spaceChargeValue = reader.ReadDouble();
    read.spaceChargeReference = reader.ReadDouble();
    read.offset1 = reader.ReadU32();
    read.offset2 = reader.ReadU32();
    read.count1 = reader.ReadU16();
    read.count2 = reader.ReadU16();
    // The reader stays after the last byte read, whichever array that was.
    size_t last = reader.GetOffset();
    ReadOffsetDoubles(reader, start, read.offset1, read.count1, read.array1, last);
    ReadOffsetDoubles(reader, start, read.offset2, read.count2, read.array2, last);
    reader.Seek(last);
    // Only a completely read block reaches the caller; an exception above leaves the caller's
    // block unchanged.
    block = std::move(read);
}

CICRSpaceChargeCorrectionCalibrationConstants ConstantsOf(const CSpaceChargeStateBlock& block)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc;
    cc.option = block.icr.option;
    if (block.spaceChargeValue != 0.0)
    {
        cc.SetICRConstantsAndSpaceCharge(block.icr, block.spaceChargeValue);
    }
    else
    {
        cc.SetICRConstants(block.icr);
    }
    cc.SetSpaceChargeCoefficients(block.array1);
    cc.SetCorrection(block.array2);
    cc.SetSpaceChargeReference(block.spaceChargeReference);
    return cc;
}

bool CICRSpaceChargeCorrectionCalibImp::WriteState(CByteBufferWriter& writer) const
{
    // The whole block is checked before its first byte is appended.
    const CSpaceChargeStateBlock block = SpaceChargeStateBlockOf(m_cc);
    WriteSpaceChargeStateBlock(writer, block);
    return true;
}

void CICRSpaceChargeCorrectionCalibImp::ReadState(CByteBufferReader& reader)
{
    CSpaceChargeStateBlock block;
    ReadSpaceChargeStateBlock(block, reader);
    // Reached only once parsing and conversion succeed, so a truncated block leaves the current
    // constants in place.
    m_cc = ConstantsOf(block);
}

} // namespace KORU::QOR
