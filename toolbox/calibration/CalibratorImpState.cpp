// The binary state envelope of the calibrators and the creation of a
// calibrator from its state.
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/calibration/CalibratorModes.h"
#include "toolbox/core/QORException.h"

namespace KORU::QOR
{

namespace
{

constexpr uint16_t kOptionsMagic = 0xBFAC;
// The fixed part of the record takes 2 + 2 + 4 + 4 + 12 = 24 bytes. The extension state behind it
// is not counted, so this number must change together with the fields written and read below.
constexpr size_t kOptionsRecordLength = 24;

} // namespace

void CCalibratorImp::WriteOptionsRecord(CByteBufferWriter& writer, bool refKey) const
{
    writer.WriteU16(kOptionsMagic);
    writer.WriteU16(0);
    writer.WriteU32(GetOption1());
    // The reference-key form stores all ones in place of the second option. ReadOptionsRecord
    // hands the field to SetOption2 as it stands, so a calibrator loaded from this form is given
    // 0xFFFFFFFF there.
    writer.WriteU32(refKey ? 0xFFFFFFFFu : GetOption2());
    const uint8_t zeros[12] = {};
    writer.WriteBytes(zeros, sizeof zeros);
    if (refKey)
    {
        WriteRefKeyExtensionState(writer);
    }
    else
    {
        WriteExtensionState(writer);
    }
}

void CCalibratorImp::ReadOptionsRecord(CByteBufferReader& reader, bool refKey)
{
    // A state that ends after the class record (or the HPC record) is
    // complete; the options keep their defaults.
    if (reader.AtEnd())
    {
        return;
    }
    reader.Require(kOptionsRecordLength);
    if (reader.ReadU16() != kOptionsMagic)
    {
        throw CQORBaseException(1111);
    }
    // This word and the 12 bytes skipped below are passed over without a check, so nonzero values
    // there do not make a state fail.
    reader.ReadU16();
    const uint32_t option1 = reader.ReadU32();
    const uint32_t option2 = reader.ReadU32();
    reader.Skip(12);
    SetOption1(option1);
    SetOption2(option2);
    if (refKey)
    {
        ReadRefKeyExtensionState(reader);
    }
    else
    {
        ReadExtensionState(reader);
    }
}

void CCalibratorImp::WriteBinaryState(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    CByteBufferWriter writer(bytes);
    writer.WriteU16(GetCalibrationType());
    writer.WriteU16(HPC_IsSet() ? 1 : 0);
    if (!WriteState(writer))
    {
        throw CQORBaseException(1105);
    }
    // The parts follow one another without tags or lengths: head, class record, HPC record if
    // flagged, options record. CreateFromBinaryState reads them in this order, so both sides must
    // change together.
    if (HPC_IsSet())
    {
        m_HPCData.WriteBinary(writer);
    }
    WriteOptionsRecord(writer, false);
}

void CCalibratorImp::WriteRefKeyBinaryState(std::vector<uint8_t>& bytes, uint8_t p1, uint8_t p2, uint8_t p3,
                                            uint8_t p4) const
{
    bytes.clear();
    CByteBufferWriter writer(bytes);
    // CreateForTypeCode has to answer this code with refKey set; otherwise the class record would
    // be read back with ReadState instead of ReadRefKeyState.
    writer.WriteU16(GetRefKeyCalibrationType());
    writer.WriteU16(HPC_IsSet() ? 1 : 0);
    if (!WriteRefKeyState(writer, p1, p2, p3, p4))
    {
        throw CQORBaseException(1105);
    }
    if (HPC_IsSet())
    {
        m_HPCData.WriteBinary(writer);
    }
    WriteOptionsRecord(writer, true);
}

void CCalibratorImp::SplitBinaryState(uint16_t& typeCode, uint16_t& hpcFlag, std::vector<uint8_t>& body) const
{
    std::vector<uint8_t> bytes;
    WriteBinaryState(bytes);
    CByteBufferReader reader(bytes);
    typeCode = reader.ReadU16();
    hpcFlag = reader.ReadU16();
    // The offset 4 is the size of the two 16-bit codes just read. CreateFromSplitState puts them
    // back in front of the body.
    body.assign(bytes.begin() + 4, bytes.end());
}

std::unique_ptr<CCalibratorImp> CCalibratorImp::CreateFromBinaryState(std::span<const uint8_t> bytes)
{
    CByteBufferReader reader(bytes);
    reader.Require(4);
    const uint16_t typeCode = reader.ReadU16();
    const uint16_t hpcFlag = reader.ReadU16();

    bool refKey = false;
    // An unknown code throws here, so a null pointer further down means the empty state and not a
    // failure.
    std::unique_ptr<CCalibratorImp> imp = CalibratorModes::CreateForTypeCode(typeCode, refKey);
    if (imp)
    {
        if (refKey)
        {
            imp->ReadRefKeyState(reader);
        }
        else
        {
            imp->ReadState(reader);
        }
    }
    else
    {
        // Whatever follows the head of an empty state is not read.
        reader.Seek(bytes.size());
    }

    if (hpcFlag == 1)
    {
        CHPCData data;
        data.ReadBinary(reader);
        if (imp)
        {
            imp->SetHPCData(data);
        }
    }
    else if (hpcFlag != 0)
    {
        throw CQORBaseException(1109);
    }

    if (imp)
    {
        imp->ReadOptionsRecord(reader, refKey);
    }
    return imp;
}

std::unique_ptr<CCalibratorImp> CCalibratorImp::CreateFromSplitState(uint16_t typeCode, uint16_t hpcFlag,
                                                                     std::span<const uint8_t> body)
{
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    writer.WriteU16(typeCode);
    writer.WriteU16(hpcFlag);
    writer.WriteBytes(body.data(), body.size());
    // The joined bytes take the same path as a stored state. Type code 0xFFFF with flag 0 and an
    // empty body gives just the four head bytes and returns null.
    return CreateFromBinaryState(bytes);
}

} // namespace KORU::QOR
