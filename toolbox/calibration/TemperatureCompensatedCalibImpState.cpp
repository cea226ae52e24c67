// Class records and extension blocks of the temperature-compensated
// calibrators in the binary calibrator state.
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/TOFStateFields.h"
#include "toolbox/calibration/TemperatureCompensatedCalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <limits>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationErrors;
constexpr uint16_t kMeasuredMagic = 0xCFA0;
constexpr uint16_t kCompensationMagic = 0xCFA1;
// Each header size is the sum of the fields its writer puts out and also the offset of the first
// value: 2 + 2 + 4 for the block head plus 4 + 4 + 2 + 2 gives 20, and 8 plus 2 + 2 + 4 + 4 + 4 +
// 2 + 2 gives 28. A new field must change the constant, the writer and the reader together.
constexpr size_t kMeasuredHeader = 20;
constexpr size_t kCompensationHeader = 28;

// The fixed TOF records have room for one value of a list, so they keep the first, with 0.0 for an
// empty list.
double First(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : v.front();
}

// A count that a 16-bit or 32-bit field of the record must hold; refused
// before anything of the record is written.
uint16_t Count16(size_t n)
{
    if (n > std::numeric_limits<uint16_t>::max())
    {
        throw CQORBaseException(kWriteRefused);
    }
    return static_cast<uint16_t>(n);
}

uint32_t Count32(size_t n)
{
    // The limit keeps 80 + 8 * n within 32 bits, 80 being the larger of the two TOF2 fixed parts
    // (68 and 80). It comes to 536870901 values, whose record ends at 4294967288.
    if (n > (std::numeric_limits<uint32_t>::max() - 80) / 8)
    {
        throw CQORBaseException(kWriteRefused);
    }
    return static_cast<uint32_t>(n);
}

void WriteValues(CByteBufferWriter& writer, const std::vector<double>& values)
{
    for (double v : values)
    {
        writer.WriteDouble(v);
    }
}

// n doubles at record start + offset, which must lie inside [record start,
// limit) and inside the input. The reader is left after the values.
std::vector<double> ReadValuesAt(CByteBufferReader& reader, size_t recordStart, uint32_t offset, size_t n,
                                 size_t limit)
{
    const size_t start = recordStart + offset;
    // The offset is tested first because limit - start would wrap around for a start beyond the
    // limit. Dividing the space left avoids an overflowing product: with 24 bytes left, n = 3
    // passes and n = 4 is refused. Both tests precede the allocation, so a large count in the
    // input cannot claim memory without data behind it.
    if (offset > limit - recordStart || n > (limit - start) / 8)
    {
        throw CQORBaseException(kReadShort);
    }
    reader.Seek(start);
    reader.RequireElements(n, 8);
    std::vector<double> values(n);
    for (double& v : values)
    {
        v = reader.ReadDouble();
    }
    return values;
}

// Offset from the reader's origin of the end of its input.
size_t EndOffset(const CByteBufferReader& reader)
{
    return reader.GetOffset() + reader.GetRemaining();
}

CTOFCalibrationConstants TofConstants(double delay, double timebase, double c0, double c1, double c2)
{
    CTOFCalibrationConstants cc;
    cc.delay = delay;
    cc.m_timebase = timebase;
    cc.c0 = c0;
    cc.c1 = c1;
    cc.c2 = c2;
    return cc;
}

// The seven doubles of the TOF2 constants at the head of a TOF2 record.
CTOF2CalibrationConstants ReadTof2Constants(CByteBufferReader& reader)
{
    CTOF2CalibrationConstants cc;
    // The order of these pointers is the order in the record. It has to match the value lists in
    // the TOF2 WriteState and WriteRefKeyState, the latter with the Ref coefficients in the last
    // five places.
    for (double* v : {&cc.delay, &cc.m_timebase, &cc.c0, &cc.c1, &cc.c2, &cc.c3, &cc.dm})
    {
        *v = reader.ReadDouble();
    }
    return cc;
}

// The n doubles at record start + offset of a TOF2 record when it gives
// both offset and count (ReadValuesAt, limited by the input); end moves past
// them.
std::vector<double> ReadRecordValues(CByteBufferReader& reader, size_t recordStart, uint32_t offset, size_t n,
                                     size_t& end)
{
    std::vector<double> values;
    if (offset != 0 && n != 0)
    {
        values = ReadValuesAt(reader, recordStart, offset, n, EndOffset(reader));
        // The maximum keeps end at the furthest byte read, also when a list read later is stored
        // ahead of an earlier one.
        end = std::max(end, reader.GetOffset());
    }
    return values;
}

// Undoes ModeCode for codes 0 and 1; every other code, 255 included, gives mode 0. Mode 3 shares
// code 1 and so returns as 1, unless an extension block read afterwards supplies the mode itself.
int32_t DecodeTofMode(uint32_t code)
{
    return code == 0 ? 2 : (code == 1 ? 1 : 0);
}

// The compensation mode as the constants report it, a stored mode of 0
// resolved from the factors.
int32_t ReportedMode(const CTOFTemperatureCompensatedCalibrationConstants& cc)
{
    int32_t mode = 0;
    std::vector<double> tempCalib, factor;
    double c0 = 0, c1 = 0, c2 = 0;
    cc.GetCompensation(mode, tempCalib, factor, c0, c1, c2);
    return mode;
}

// The head of an extension block: magic, a reserved word and the block's
// total size.
void WriteBlockHead(CByteBufferWriter& writer, uint16_t magic, size_t total)
{
    writer.WriteU16(magic);
    writer.WriteU16(0);
    // The cast loses nothing for the callers here, since 16-bit counts hold the total to at most
    // 28 + 8 * 131070 = 1048588.
    writer.WriteU32(static_cast<uint32_t>(total));
}

// Both offsets count from the reader's origin, end being one past the block's last byte. The value
// offsets stored inside a block count from start.
struct SBlockExtent
{
    size_t start;
    size_t end;
};

// Opens the extension block at the reader's position: its header of
// headerSize bytes must be there, its magic must be the expected one
// (kUnknownMagic otherwise) and its total size must hold the header and fit
// the input (kReadShort otherwise). The reader is left after the total.
SBlockExtent OpenBlock(CByteBufferReader& reader, uint16_t magic, size_t headerSize)
{
    const size_t blockStart = reader.GetOffset();
    reader.Require(headerSize);
    if (reader.ReadU16() != magic)
    {
        throw CQORBaseException(kUnknownMagic);
    }
    reader.ReadU16();
    const uint32_t total = reader.ReadU32();
    // A block at 100 with three measured values has the total 20 + 24 = 44 and ends at 144.
    // ReadValuesAt takes end as its limit, so end must not lie past the input.
    if (total < headerSize || total > EndOffset(reader) - blockStart)
    {
        throw CQORBaseException(kReadShort);
    }
    return {blockStart, blockStart + total};
}

} // namespace

// --- TOF variant ----------------------------------------------------------------------

uint32_t CTOFTemperatureCompensatedCalibImp::ModeCode() const
{
    const int32_t mode = ReportedMode(m_cc);
    switch (mode)
    {
    case 1:
    case 3:
        return 1;
    case 2:
        return 0;
    default:
        return 255;
    }
}

bool CTOFTemperatureCompensatedCalibImp::WriteState(CByteBufferWriter& writer) const
{
    WriteTOFStateFields(writer, m_cc.effective);
    writer.WriteU32(ModeCode());
    writer.WriteDouble(First(m_cc.Meas));
    return true;
}

void CTOFTemperatureCompensatedCalibImp::ReadState(CByteBufferReader& reader)
{
    // Five doubles, the 4-byte code and one more double make 52. m_cc is changed only after the
    // last field has been read.
    reader.Require(52);
    const double delay = reader.ReadDouble();
    const double timebase = reader.ReadDouble();
    const double c0 = reader.ReadDouble();
    const double c1 = reader.ReadDouble();
    const double c2 = reader.ReadDouble();
    const uint32_t code = reader.ReadU32();
    const double meas = reader.ReadDouble();
    m_cc.SetMeasurement(TofConstants(delay, timebase, c0, c1, c2), {meas}, DecodeTofMode(code));
}

// Unlike WriteState, this record takes c0Ref, c1Ref and c2Ref in place of the effective
// coefficients, while delay and timebase still come from the effective constants.
bool CTOFTemperatureCompensatedCalibImp::WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2,
                                                          uint8_t p3, uint8_t p4) const
{
    writer.WriteDouble(m_cc.effective.delay);
    writer.WriteDouble(m_cc.effective.m_timebase);
    writer.WriteDouble(m_cc.c0Ref);
    writer.WriteDouble(m_cc.c1Ref);
    writer.WriteDouble(m_cc.c2Ref);
    writer.WriteU32(ModeCode());
    WriteKey(writer, p1, p2, p3, p4);
    writer.WriteDouble(First(m_cc.TempCalib));
    writer.WriteDouble(First(m_cc.Factor));
    return true;
}

void CTOFTemperatureCompensatedCalibImp::ReadRefKeyState(CByteBufferReader& reader)
{
    reader.Require(64);
    const double delay = reader.ReadDouble();
    const double timebase = reader.ReadDouble();
    const double c0 = reader.ReadDouble();
    const double c1 = reader.ReadDouble();
    const double c2 = reader.ReadDouble();
    const uint32_t code = reader.ReadU32();
    const uint8_t k1 = reader.ReadU8();
    const uint8_t k2 = reader.ReadU8();
    // The fourth key byte comes before the third in the record, and SetKey below receives them in
    // numeric order again. Reading them as 1, 2, 3, 4 would swap the last two.
    const uint8_t k4 = reader.ReadU8();
    const uint8_t k3 = reader.ReadU8();
    const double tempCalib = reader.ReadDouble();
    const double factor = reader.ReadDouble();
    // The record has no up-to-date flag, so true is passed, and its one TempCalib value fills both
    // list arguments.
    m_cc.SetCompensation(TofConstants(delay, timebase, c0, c1, c2), true, DecodeTofMode(code), {tempCalib},
                         {tempCalib}, {factor});
    SetKey(k1, k2, k3, k4);
}

void CTOFTemperatureCompensatedCalibImp::WriteExtensionState(CByteBufferWriter& writer) const
{
    const size_t n = m_cc.Meas.size();
    // A single value already fits the fixed record, so no block is written for it; the reader
    // accepts the missing block through its AtEnd test.
    if (n <= 1)
    {
        return;
    }
    // Counting comes before the block head, so an oversized list throws with no byte of the block
    // in the output.
    const uint16_t count = Count16(n);
    WriteBlockHead(writer, kMeasuredMagic, kMeasuredHeader + 8 * n);
    // The mode goes out unencoded, so modes that ModeCode merges, such as 1 and 3, stay distinct.
    writer.WriteI32(m_cc.compensationMode);
    writer.WriteU32(static_cast<uint32_t>(kMeasuredHeader));
    writer.WriteU16(count);
    writer.WriteU16(0);
    WriteValues(writer, m_cc.Meas);
}

void CTOFTemperatureCompensatedCalibImp::ReadExtensionState(CByteBufferReader& reader)
{
    if (reader.AtEnd())
    {
        return;
    }
    const SBlockExtent block = OpenBlock(reader, kMeasuredMagic, kMeasuredHeader);
    const int32_t mode = reader.ReadI32();
    const uint32_t offset = reader.ReadU32();
    const uint16_t n = reader.ReadU16();
    reader.ReadU16();
    std::vector<double> meas;
    if (offset != 0 && n != 0)
    {
        meas = ReadValuesAt(reader, block.start, offset, n, block.end);
    }
    // This replaces the one-element list and the decoded mode of the fixed record. The constants
    // are passed back as they stand, so ReadState has to run first.
    m_cc.SetMeasurement(m_cc.effective, meas, mode);
    // Reading goes on at the declared end and not after the last value, so extra bytes in the
    // block are skipped and an empty list leaves the reader in the right place too.
    reader.Seek(block.end);
}

void CTOFTemperatureCompensatedCalibImp::WriteRefKeyExtensionState(CByteBufferWriter& writer) const
{
    // The test is on Meas and not on the two lists stored here, so this block is written under the
    // same condition as the one of WriteExtensionState.
    if (m_cc.Meas.size() <= 1)
    {
        return;
    }
    const size_t nT = m_cc.TempCalib.size();
    const size_t nF = m_cc.Factor.size();
    const uint16_t countT = Count16(nT);
    const uint16_t countF = Count16(nF);
    const int32_t mode = ReportedMode(m_cc);

    WriteBlockHead(writer, kCompensationMagic, kCompensationHeader + 8 * (nT + nF));
    writer.WriteU16(m_cc.upToDate ? 1 : 0);
    writer.WriteU16(0);
    writer.WriteI32(mode);
    // An empty list gets offset 0. With nT = 3 and nF = 2, TempCalib starts at 28, Factor at 28 +
    // 24 = 52, and the total is 68.
    writer.WriteU32(nT == 0 ? 0u : static_cast<uint32_t>(kCompensationHeader));
    writer.WriteU32(nF == 0 ? 0u : static_cast<uint32_t>(kCompensationHeader + 8 * nT));
    writer.WriteU16(countT);
    writer.WriteU16(countF);
    WriteValues(writer, m_cc.TempCalib);
    WriteValues(writer, m_cc.Factor);
}

void CTOFTemperatureCompensatedCalibImp::ReadRefKeyExtensionState(CByteBufferReader& reader)
{
    if (reader.AtEnd())
    {
        return;
    }
    const SBlockExtent block = OpenBlock(reader, kCompensationMagic, kCompensationHeader);
    const uint16_t upToDate = reader.ReadU16();
    reader.ReadU16();
    const int32_t mode = reader.ReadI32();
    const uint32_t offsetT = reader.ReadU32();
    const uint32_t offsetF = reader.ReadU32();
    const uint16_t nT = reader.ReadU16();
    const uint16_t nF = reader.ReadU16();
    std::vector<double> tempCalib;
    std::vector<double> factor;
    if (offsetT != 0 && nT != 0)
    {
        tempCalib = ReadValuesAt(reader, block.start, offsetT, nT, block.end);
    }
    if (offsetF != 0 && nF != 0)
    {
        factor = ReadValuesAt(reader, block.start, offsetF, nF, block.end);
    }
    // The stored flag and the unencoded mode take the place of the true and the decoded mode that
    // ReadRefKeyState passed.
    m_cc.SetCompensation(m_cc.effective, upToDate != 0, mode, tempCalib, tempCalib, factor);
    reader.Seek(block.end);
}

// --- TOF2 variant ------------------------------------------------------------------------

bool CTOF2TemperatureCompensatedCalibImp::WriteState(CByteBufferWriter& writer) const
{
    const size_t n = m_cc.Meas.size();
    const uint32_t count = Count32(n);
    const CTOF2CalibrationConstants& e = m_cc.effective;
    for (double v : {e.delay, e.m_timebase, e.c0, e.c1, e.c2, e.c3, e.dm})
    {
        writer.WriteDouble(v);
    }
    writer.WriteI32(m_cc.compensationMode);
    // The TOF2 record carries its whole list itself, right after the fixed part of 7 * 8 + 4 + 4 +
    // 4 = 68 bytes.
    writer.WriteU32(n == 0 ? 0u : 68u);
    writer.WriteU32(count);
    WriteValues(writer, m_cc.Meas);
    return true;
}

void CTOF2TemperatureCompensatedCalibImp::ReadState(CByteBufferReader& reader)
{
    const size_t recordStart = reader.GetOffset();
    reader.Require(68);
    const CTOF2CalibrationConstants cc = ReadTof2Constants(reader);
    const int32_t mode = reader.ReadI32();
    const uint32_t offset = reader.ReadU32();
    const uint32_t n = reader.ReadU32();
    // end starts just after the fixed part and moves only when a list is read, so the Seek below
    // also lands behind a record with an empty list.
    size_t end = reader.GetOffset();
    const std::vector<double> meas = ReadRecordValues(reader, recordStart, offset, n, end);
    reader.Seek(end);
    m_cc.SetMeasurement(cc, meas, mode);
}

bool CTOF2TemperatureCompensatedCalibImp::WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2,
                                                           uint8_t p3, uint8_t p4) const
{
    const size_t nT = m_cc.TempCalib.size();
    const size_t nF = m_cc.Factor.size();
    const uint16_t countT = Count16(nT);
    const uint16_t countF = Count16(nF);
    writer.WriteDouble(m_cc.effective.delay);
    writer.WriteDouble(m_cc.effective.m_timebase);
    for (double v : {m_cc.c0Ref, m_cc.c1Ref, m_cc.c2Ref, m_cc.c3Ref, m_cc.dmRef})
    {
        writer.WriteDouble(v);
    }
    WriteKey(writer, p1, p2, p3, p4);
    writer.WriteU32(0);
    const int32_t mode = m_cc.compensationMode;
    // These codes run the other way from ModeCode: mode 1 is code 0, and modes 2 and 3 are both
    // code 1, so a 3 is read back as 2. The mode is the stored one, not one resolved from the
    // factors.
    writer.WriteU32(mode == 1 ? 0u : ((mode == 2 || mode == 3) ? 1u : 255u));
    writer.WriteU32(nT == 0 ? 0u : 80u);
    // Factor follows TempCalib: with three values each, the offsets are 80 and 104 and the record
    // ends at 128. With nT = 0, Factor itself starts at 80.
    writer.WriteU32(nF == 0 ? 0u : static_cast<uint32_t>(80 + 8 * nT));
    writer.WriteU16(countT);
    writer.WriteU16(countF);
    WriteValues(writer, m_cc.TempCalib);
    WriteValues(writer, m_cc.Factor);
    return true;
}

void CTOF2TemperatureCompensatedCalibImp::ReadRefKeyState(CByteBufferReader& reader)
{
    const size_t recordStart = reader.GetOffset();
    reader.Require(80);
    const CTOF2CalibrationConstants cc = ReadTof2Constants(reader);
    const uint8_t k1 = reader.ReadU8();
    const uint8_t k2 = reader.ReadU8();
    const uint8_t k4 = reader.ReadU8();
    const uint8_t k3 = reader.ReadU8();
    reader.ReadU32();
    const uint32_t code = reader.ReadU32();
    const uint32_t offsetT = reader.ReadU32();
    const uint32_t offsetF = reader.ReadU32();
    const uint16_t nT = reader.ReadU16();
    const uint16_t nF = reader.ReadU16();
    size_t end = reader.GetOffset();
    const std::vector<double> tempCalib = ReadRecordValues(reader, recordStart, offsetT, nT, end);
    const std::vector<double> factor = ReadRecordValues(reader, recordStart, offsetF, nF, end);
    reader.Seek(end);
    // This has to mirror the codes of this variant's WriteRefKeyState; DecodeTofMode would
    // exchange modes 1 and 2 here.
    const int32_t mode = code == 0 ? 1 : (code == 1 ? 2 : 0);
    m_cc.SetCompensation(cc, true, mode, tempCalib, tempCalib, factor);
    SetKey(k1, k2, k3, k4);
}

} // namespace KORU::QOR
