// Fixtures of the QEL adapter tests: companion files written with the
// companion writer of the QEL container layer, extension items made from
// serialisable records, and a linear transformator for single-value
// conversions.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/SerializableData.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/QELRecords.h"
#include "formats/qel/QuickInfoRecord.h"
#include "foundation/BinaryStream.h"
#include "foundation/Guid.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

inline const KORU::DRL::GENERIC::CGuid kAdapterAnalysis("6A0E1C53-2B77-4E0B-8C36-0F5D3E9B1A42");

// An extension item holding the record as its kind serialises it.
inline ExtensionRecord ItemOf(const ISerializableData& data)
{
    ExtensionRecord item;
    data.GetClassGuid(item.m_Guid);
    data.Serialize(item.m_Payload);
    return item;
}

// An item of the record's kind whose payload is the given bytes.
inline ExtensionRecord ItemWithPayload(const ISerializableData& kind, const std::vector<uint8_t>& bytes)
{
    ExtensionRecord item;
    kind.GetClassGuid(item.m_Guid);
    item.m_Payload.Write(bytes.data(), bytes.size());
    return item;
}

// Writes "analysis.qel_xtr" of a folder: head, table head and the entries;
// the writer stays open (an acquisition still running) until it goes.
class CQuickInfoFileWriter
{
public:
    explicit CQuickInfoFileWriter(const std::string& folder) : m_Writer(ResourceType::QuickInfoFileHead)
    {
        m_Writer.Open(folder, "analysis.qel_xtr", kAdapterAnalysis);
        CBlockWriter head;
        QuickInfoTableHead().Encode(head);
        m_Writer.WriteFramed(head);
    }
    CQuickInfoFileWriter& Add(QuickInfoEntry entry)
    {
        CBlockWriter body;
        entry.Encode(body);
        m_Writer.WriteFramed(body);
        return *this;
    }

private:
    CAcquisitionWritableFile m_Writer;
};

inline QuickInfoEntry EntryOf(uint64_t timeStamp, uint32_t spectrumNumber, uint32_t segmentNumber)
{
    QuickInfoEntry entry;
    entry.Record.TimeStamp = timeStamp;
    entry.Record.SpectrumNumber = spectrumNumber;
    entry.Record.SegmentNumber = segmentNumber;
    return entry;
}

// mass = offset + slope x raw, and back.
class CLinearTransformator final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    CLinearTransformator(double offset, double slope) : m_Offset(offset), m_Slope(slope) {}

    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CLinearTransformator>(m_Offset, m_Slope);
    }
    void GetText(std::string& text) const override { text = "linear"; }
    double GetIndexOffset() const override { return 0.0; }
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 4; }
    void SetIndexOffset(double) override {}

    double RawToMass(double raw) const override { return m_Offset + m_Slope * raw; }
    double MassToRaw(double mass) const override { return (mass - m_Offset) / m_Slope; }
    void RawToMasses(const std::vector<double>& raw, std::vector<double>& masses) const override
    {
        masses.clear();
        for (const double r : raw)
        {
            masses.push_back(RawToMass(r));
        }
    }
    void IndicesToMasses(const std::vector<uint32_t>& indices, std::vector<double>& masses) const override
    {
        masses.clear();
        for (const uint32_t i : indices)
        {
            masses.push_back(RawToMass(static_cast<double>(i)));
        }
    }

private:
    double m_Offset;
    double m_Slope;
};

inline CalibrationTransformatorPtr MakeLinear(double offset, double slope)
{
    return Koru::ZOP::NewZOPObject<CLinearTransformator>(offset, slope);
}

} // namespace KORU::OMRA::QEL::TEST
