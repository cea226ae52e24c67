/*
 * Turns the constants of three kinds of calibrator into byte records and back. Each writer settles
 * its counts and offsets before it appends, because the header names places that come after it.
 * Each reader notes the record start, takes the header fields in sequence, fetches the sections
 * through their offsets and then seeks to the end of the record, so that whatever follows can be
 * read next. The values go into fresh constants that replace the caller's object in the last
 * statement, so an exception on the way leaves that object as it was.
 */
#include "toolbox/calibration/FragmentStateRecords.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/TOFStateFields.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <limits>

namespace KORU::QOR::FragmentStateRecords
{

namespace
{

using namespace CalibrationErrors;

// The TOF fields take the first 40 bytes of either header. In a PSD record 32 + 8 + 4 + 12 + 6 + 2
// bytes follow, which makes 104; in a KITE record 48 + 8 + 1 + 1 + 4 + 2, also 104. The value is
// both the size a reader requires and the offset of the first section, so it must change together
// with the fields written.
constexpr uint32_t kPSDHeader = 104;
constexpr uint32_t kKITEHeader = 104;

uint16_t CountOf(const std::vector<double>& values)
{
    return CheckedCount16(values.size());
}

// Sections laid out one after the other from `start`; an empty one gets
// offset 0.
std::vector<uint32_t> Offsets(uint32_t start, const std::vector<uint16_t>& counts)
{
    // With start 104 and counts 3, 0 and 2 the offsets are 104, 0 and 128: an empty section does
    // not move `at`, and the third begins right after the 24 bytes of the first. Even full
    // sections of 65535 doubles stay far inside uint32_t.
    std::vector<uint32_t> offsets;
    uint32_t at = start;
    for (uint16_t count : counts)
    {
        offsets.push_back(count != 0 ? at : 0);
        at += 8u * count;
    }
    return offsets;
}

void WriteTOF(CByteBufferWriter& writer, const CTOFCalibrationConstants& tof)
{
    WriteTOFStateFields(writer, tof);
}

// A fresh TOF part (option word -1) from five doubles.
CTOFCalibrationConstants ReadTOF(CByteBufferReader& reader)
{
    CTOFCalibrationConstants tof;
    ReadTOFStateFields(reader, tof);
    return tof;
}

} // namespace

void WritePSD(CByteBufferWriter& writer, const CPSDCalibrationConstants& cc)
{
    const int32_t type = cc.GetPSDType();
    if (type < 1 || type > 3)
    {
        throw CQORBaseException(kWrongKind);
    }
    CTOFCalibrationConstants tof;
    std::vector<double> s1, s2, s3;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    int32_t first = 0, last = 0;
    // Types 1 and 3 share a getter; for type 3 the coefficients are dropped again, so its three
    // counts and offsets are 0. Type 2 leaves s1 empty and uses s2 and s3: with 2 and 3 values the
    // offsets become 0, 104 and 120.
    if (type == 2)
    {
        cc.GetType2Parameters(tof, s2, s3, a, b, c, d, first, last);
    }
    else
    {
        cc.GetType1Parameters(tof, s1, a, b, c, first, last);
        if (type == 3)
        {
            s1.clear();
        }
    }
    // Counting raises for an oversized section, so it has to come before WriteTOF; later on, part
    // of a record would already be in the writer.
    const std::vector<uint16_t> counts = {CountOf(s1), CountOf(s2), CountOf(s3)};
    const std::vector<uint32_t> offsets = Offsets(kPSDHeader, counts);
    WriteTOF(writer, tof);
    writer.WriteDouble(a);
    writer.WriteDouble(b);
    writer.WriteDouble(c);
    writer.WriteDouble(type == 2 ? d : 0.0);
    writer.WriteI32(first);
    writer.WriteI32(last);
    writer.WriteU32(static_cast<uint32_t>(type));
    for (uint32_t offset : offsets)
    {
        writer.WriteU32(offset);
    }
    for (uint16_t count : counts)
    {
        writer.WriteU16(count);
    }
    writer.WriteU16(0);
    // The vectors must follow in the order of `counts` and without gaps, because Offsets has
    // already fixed their places.
    writer.WriteDoubleVector(s1);
    writer.WriteDoubleVector(s2);
    writer.WriteDoubleVector(s3);
}

void ReadPSD(CByteBufferReader& reader, CPSDCalibrationConstants& cc)
{
    const size_t start = reader.GetOffset();
    // One check covers the whole header, so the field reads below cannot run out of bytes halfway.
    reader.Require(kPSDHeader);
    const CTOFCalibrationConstants tof = ReadTOF(reader);
    const double a = reader.ReadDouble();
    const double b = reader.ReadDouble();
    const double c = reader.ReadDouble();
    const double d = reader.ReadDouble();
    // Signed: the same bytes as unsigned indices up to 2^31 - 1.
    const int32_t first = reader.ReadI32();
    const int32_t last = reader.ReadI32();
    const uint32_t type = reader.ReadU32();
    uint32_t offsets[3];
    uint16_t counts[3];
    for (uint32_t& offset : offsets)
    {
        offset = reader.ReadU32();
    }
    for (uint16_t& count : counts)
    {
        count = reader.ReadU16();
    }
    reader.Skip(2);
    // Starts just behind the header, which is the right end for a record without sections. The
    // same variable goes through all three section reads, and the Seek after them places the
    // reader behind the record.
    size_t end = reader.GetOffset();
    std::vector<double> sections[3];
    for (size_t k = 0; k < 3; ++k)
    {
        ReadOffsetDoubles(reader, start, offsets[k], counts[k], sections[k], end);
    }
    reader.Seek(end);

    CPSDCalibrationConstants read;
    // The option word is not part of the record, so it is carried over before the final assignment
    // replaces the whole object.
    read.option = cc.option;
    // The array counts from 0: type 1 uses sections[0], type 2 uses sections[1] and sections[2]
    // together with d, and type 3 takes the scalars alone.
    if (type == 1)
    {
        read.SetType1(tof, sections[0], a, b, c, first, last);
    }
    else if (type == 2)
    {
        read.SetType2(tof, sections[1], sections[2], a, b, c, d, first, last);
    }
    else
    {
        read.SetType3(tof, a, b, c, first, last);
    }
    cc = read;
}

void WriteKITE(CByteBufferWriter& writer, const CKITECalibrationConstants& cc)
{
    // Counted first, so that a list that is too long raises before the TOF fields are appended.
    const uint16_t count = CountOf(cc.coefficients);
    WriteTOF(writer, cc.tofConstants);
    writer.WriteDouble(cc.calibrationParentMass);
    writer.WriteDouble(cc.rangeLow);
    writer.WriteDouble(cc.rangeHigh);
    writer.WriteDouble(cc.parentMass);
    writer.WriteDouble(cc.tKite);
    writer.WriteDouble(cc.tKiteAdjusted);
    writer.WriteI32(cc.tofOption1);
    writer.WriteI32(cc.tofOption2);
    writer.WriteU8(cc.tofFlag ? 1 : 0);
    writer.WriteU8(0);
    // Unlike in a PSD record, the offset is 104 even for an empty list; the count of 0 then says
    // that no coefficients follow.
    writer.WriteU32(kKITEHeader);
    writer.WriteU16(count);
    writer.WriteDoubleVector(cc.coefficients);
}

void ReadKITE(CByteBufferReader& reader, CKITECalibrationConstants& cc)
{
    const size_t start = reader.GetOffset();
    reader.Require(kKITEHeader);
    const CTOFCalibrationConstants tof = ReadTOF(reader);
    const double calibrationParentMass = reader.ReadDouble();
    const double rangeLow = reader.ReadDouble();
    const double rangeHigh = reader.ReadDouble();
    const double parentMass = reader.ReadDouble();
    const double tKite = reader.ReadDouble();
    const double tKiteAdjusted = reader.ReadDouble();
    const int32_t option1 = reader.ReadI32();
    const int32_t option2 = reader.ReadI32();
    const bool flag = reader.ReadU8() != 0;
    reader.Skip(1);
    const uint32_t offset = reader.ReadU32();
    const uint16_t count = reader.ReadU16();
    size_t end = reader.GetOffset();
    std::vector<double> coefficients;
    ReadOffsetDoubles(reader, start, offset, count, coefficients, end);
    reader.Seek(end);

    CKITECalibrationConstants read;
    read.option = -1;
    read.SetCalibration(coefficients, calibrationParentMass, rangeLow, rangeHigh);
    read.SetTOFConstants(tof, parentMass, tKite, option1, option2, false);
    // Both readings of the record keep the two integers and the flag as
    // written (the setter's flag form would zero the integers).
    read.tofOption1 = option1;
    read.tofOption2 = option2;
    read.tofFlag = flag;
    // SetTOFConstants receives tKite but not the adjusted value, so the stored one is set
    // separately and after it.
    read.SetTKiteAdjusted(tKiteAdjusted);
    cc = read;
}

namespace
{

// TOF fields, 3 doubles, 4 integers, the flag with 3 zero bytes, 2 counts and 3 offsets: 40 + 24 +
// 16 + 4 + 4 + 12 = 100. The record header below is 24 + 2 + 2 + 4 = 32.
constexpr uint32_t kKite2Header = 100;
constexpr uint32_t kPolynomialHeader = 32;

uint32_t PolynomialRecordSize(const CCalibPolynomial& p)
{
    // Must agree with what WritePolynomialRecord appends, since WriteKite2 derives its offsets
    // from it: 3 coefficients take 32 + 24 = 56 bytes.
    return kPolynomialHeader + 8u * static_cast<uint32_t>(p.coefficients.size());
}

void WritePolynomialRecord(CByteBufferWriter& writer, const CCalibPolynomial& p)
{
    writer.WriteDouble(p.parentMass);
    writer.WriteDouble(p.aux1);
    writer.WriteDouble(p.aux2);
    writer.WriteU16(0);
    // The cast would cut off a count above 65535; WriteKite2 rules that out with CheckedCount16
    // for each polynomial before it calls this.
    writer.WriteU16(static_cast<uint16_t>(p.coefficients.size()));
    writer.WriteU32(kPolynomialHeader);
    writer.WriteDoubleVector(p.coefficients);
}

// A polynomial record from the reader's position: its coefficients lie at
// the record start plus the record-header size, so a longer record header
// of another writer is skipped. A header size below 32 would place the
// coefficients inside the header: 1106.
CCalibPolynomial ReadPolynomialRecord(CByteBufferReader& reader)
{
    const size_t start = reader.GetOffset();
    reader.Require(kPolynomialHeader);
    CCalibPolynomial p;
    p.parentMass = reader.ReadDouble();
    p.aux1 = reader.ReadDouble();
    p.aux2 = reader.ReadDouble();
    reader.Skip(2);
    const uint16_t count = reader.ReadU16();
    const uint32_t headerSize = reader.ReadU32();
    // Without coefficients, or with a header size of 0, the polynomial stays empty and the reader
    // stands 32 bytes after the start. Otherwise it stops behind the last coefficient.
    if (count != 0 && headerSize != 0)
    {
        if (headerSize < kPolynomialHeader)
        {
            throw CQORBaseException(kReadShort);
        }
        reader.Seek(start + headerSize);
        reader.ReadDoubleVector(count, p.coefficients);
    }
    return p;
}

} // namespace

void WriteKite2(CByteBufferWriter& writer, const CKite2CalibrationConstants& cc)
{
    // Every count is checked before the first byte is appended.
    const uint16_t locals = CheckedCount16(cc.localPolynomials.size());
    const uint16_t c0 = CheckedCount16(cc.c0Coefficients.size());
    // `end` runs ahead over the record still to be written. With 3 global coefficients it is 100 +
    // 56 = 156, the offset of the first local record; two locals with 2 coefficients each add 48
    // apiece, so the c0 coefficients begin at 252.
    uint32_t end = kKite2Header + PolynomialRecordSize(cc.globalPolynomial);
    // The result is dropped; the call is here for the exception it raises on too many
    // coefficients.
    CheckedCount16(cc.globalPolynomial.coefficients.size());
    uint32_t localOffset = 0;
    if (locals != 0)
    {
        localOffset = end;
        for (const CCalibPolynomial& p : cc.localPolynomials)
        {
            CheckedCount16(p.coefficients.size());
            end += PolynomialRecordSize(p);
        }
    }
    const uint32_t c0Offset = c0 != 0 ? end : 0;
    WriteTOF(writer, cc.tofConstants);
    writer.WriteDouble(cc.parentMass);
    writer.WriteDouble(cc.tKite);
    writer.WriteDouble(cc.tKiteAdjusted);
    writer.WriteI32(cc.polynomialMode);
    writer.WriteI32(cc.polynomialOption);
    writer.WriteI32(cc.tofOption1);
    writer.WriteI32(cc.tofOption2);
    writer.WriteU8(cc.tofFlag ? 1 : 0);
    const uint8_t zeros[3] = {};
    writer.WriteBytes(zeros, sizeof zeros);
    writer.WriteU16(locals);
    writer.WriteU16(c0);
    // The global record is written even when its polynomial is empty, so its offset is the same in
    // each record and is not set to 0.
    writer.WriteU32(kKite2Header);
    writer.WriteU32(localOffset);
    writer.WriteU32(c0Offset);
    WritePolynomialRecord(writer, cc.globalPolynomial);
    for (const CCalibPolynomial& p : cc.localPolynomials)
    {
        WritePolynomialRecord(writer, p);
    }
    writer.WriteDoubleVector(cc.c0Coefficients);
}

void ReadKite2(CByteBufferReader& reader, CKite2CalibrationConstants& cc)
{
    const size_t start = reader.GetOffset();
    reader.Require(kKite2Header);
    const CTOFCalibrationConstants tof = ReadTOF(reader);
    const double parentMass = reader.ReadDouble();
    const double tKite = reader.ReadDouble();
    const double tKiteAdjusted = reader.ReadDouble();
    const int32_t mode = reader.ReadI32();
    const int32_t polynomialOption = reader.ReadI32();
    const int32_t option1 = reader.ReadI32();
    const int32_t option2 = reader.ReadI32();
    const bool flag = reader.ReadU8() != 0;
    reader.Skip(3);
    const uint16_t localCount = reader.ReadU16();
    const uint16_t c0Count = reader.ReadU16();
    const uint32_t globalOffset = reader.ReadU32();
    const uint32_t localOffset = reader.ReadU32();
    const uint32_t c0Offset = reader.ReadU32();
    size_t end = reader.GetOffset();

    // The global record has no count in the header and is read in every case. Taking the maximum
    // for `end` afterwards allows the parts to lie in another order than WriteKite2 gives them.
    reader.Seek(start + globalOffset);
    const CCalibPolynomial global = ReadPolynomialRecord(reader);
    end = std::max(end, reader.GetOffset());
    std::vector<CCalibPolynomial> locals;
    if (localCount != 0)
    {
        reader.Seek(start + localOffset);
        // Each record needs at least its header: a count beyond the bytes
        // left allocates nothing.
        reader.RequireElements(localCount, kPolynomialHeader);
        locals.reserve(localCount);
        for (uint16_t k = 0; k < localCount; ++k)
        {
            // The header locates just the first local record; each further one is read from where
            // the previous read stopped, so they must follow one another directly.
            locals.push_back(ReadPolynomialRecord(reader));
        }
        end = std::max(end, reader.GetOffset());
    }
    std::vector<double> c0;
    ReadOffsetDoubles(reader, start, c0Offset, c0Count, c0, end);
    reader.Seek(end);

    CKite2CalibrationConstants read;
    read.option = cc.option;
    read.SetPolynomials(locals, global, c0, mode, polynomialOption);
    read.SetTOFConstants(tof, parentMass, tKite, option1, option2, flag);
    read.SetTKiteAdjusted(tKiteAdjusted);
    cc = read;
}

} // namespace KORU::QOR::FragmentStateRecords
