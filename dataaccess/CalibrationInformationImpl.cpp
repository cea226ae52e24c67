/*
 * Serialises calibration information and converts between its optional codes and a
 * SpectrumTypeKey. Writing first sets the optional-tag flag, then checks the lengths of texts and
 * arrays, and only then emits bytes, so a rejected length leaves no partial record. Reading fills
 * local structures and assigns them to the object at the end. The extended record wraps the
 * complete base record, which is why the base part has its own write and read helpers that both
 * classes call.
 */
#include "dataaccess/CalibrationInformationImpl.h"

#include "foundation/TaggedRecord.h"

namespace KORU::OMRA
{
namespace
{
using namespace KORU::DRL::GENERIC;

// One version serves the base and the extended record, so changing it alters the headers of both.
const CVersionNumber RecordVersion(1, 0);

// Adds the bit with OR, so other storage flags survive and repeated calls do no harm.
void SetOptionalTagBit(BinaryBase& stream)
{
    stream.SetStorageFlags(stream.GetStorageFlags() | StorageFlags::OptionalTag);
}

// A text's length field counts its terminating zero byte.
void CheckTextWritable(const BinaryBase& stream, const std::string& text)
{
    // "abc" is checked as length 4 and an empty text as 1. Widening before the addition keeps the
    // sum from wrapping where size_t has 32 bits.
    CheckLengthWritable(stream, static_cast<uint64_t>(text.size()) + 1);
}

// An absent array has no length to check and passes. A present text array is checked for its count
// and then for each text: {"ab", ""} gives the lengths 2, 3 and 1.
template <class T>
void CheckArrayWritable(const BinaryBase& stream, const std::optional<std::vector<T>>& values)
{
    if (!values)
    {
        return;
    }
    CheckLengthWritable(stream, values->size());
    // Must be resolved at compile time, because the loop would not compile for an array of
    // doubles.
    if constexpr (std::is_same_v<T, std::string>)
    {
        for (const std::string& text : *values)
        {
            CheckTextWritable(stream, text);
        }
    }
}

} // namespace

const CMagicNumber& CalibrationInformationBaseImpl::RecordTag()
{
    static const CMagicNumber tag("CalibrationInformationBaseImpl");
    return tag;
}

const CMagicNumber& CalibrationInformationCommonImpl::RecordTag()
{
    static const CMagicNumber tag("CalibrationInformationCommonImpl");
    return tag;
}

// The wildcard differs by field, so 0 is a real value for a code but means absent for the key
// value. A key with polarity 0, both other codes 254 and value 0 leaves only the polarity present.
void CalibrationInformationBaseImpl::SetSpectrumTypeKey(const SpectrumTypeKey& key)
{
    auto assign = [](std::optional<uint32_t>& field, uint32_t value, uint32_t wildcard)
    {
        if (value == wildcard)
        {
            field.reset();
        }
        else
        {
            field = value;
        }
    };
    assign(m_Fields.keyValue, key.KeyValue, SpectrumTypeKey::AnyValue);
    assign(m_Fields.furtherMode, key.FurtherModeCode, SpectrumTypeKey::AnyCode);
    assign(m_Fields.acquisitionMode, key.AcquisitionModeCode, SpectrumTypeKey::AnyCode);
    assign(m_Fields.polarity, key.PolarityCode, SpectrumTypeKey::AnyCode);
}

SpectrumTypeKey CalibrationInformationBaseImpl::GetSpectrumTypeKey() const
{
    SpectrumTypeKey key;
    if (m_Fields.keyValue)
    {
        key.KeyValue = *m_Fields.keyValue;
    }
    if (m_Fields.furtherMode)
    {
        key.FurtherModeCode = *m_Fields.furtherMode;
    }
    if (m_Fields.acquisitionMode)
    {
        key.AcquisitionModeCode = *m_Fields.acquisitionMode;
    }
    if (m_Fields.polarity)
    {
        key.PolarityCode = *m_Fields.polarity;
    }
    return key;
}

// Only the texts vary in length; the numbers, GUIDs and optional scalars need no check.
void CalibrationInformationBaseImpl::CheckBaseLengths(const BinaryBase& stream) const
{
    for (const std::string* text : {&m_Fields.text1, &m_Fields.text2, &m_Fields.text3, &m_Fields.text4,
                                    &m_Fields.text5, &m_Fields.text6, &m_Fields.text7, &m_Fields.text8})
    {
        CheckTextWritable(stream, *text);
    }
}

// Checks no lengths itself, so callers run CheckBaseLengths first. The order of the calls is the
// record format and must match ReadBaseRecord exactly.
void CalibrationInformationBaseImpl::WriteBaseRecord(OBinaryBase& stream) const
{
    SetOptionalTagBit(stream);
    Write(stream, RecordTag());
    Write(stream, RecordVersion);
    Write(stream, m_Fields.text1);
    Write(stream, m_Fields.text2);
    Write(stream, m_Fields.text3);
    Write(stream, m_Fields.number1);
    Write(stream, m_Fields.number2);
    Write(stream, m_Fields.text4);
    Write(stream, m_Fields.text5);
    Write(stream, m_Fields.real1);
    Write(stream, m_Fields.real2);
    Write(stream, m_Fields.real3);
    Write(stream, m_Fields.text6);
    Write(stream, m_Fields.text7);
    Write(stream, m_Fields.text8);
    Write(stream, m_Fields.guid1);
    Write(stream, m_Fields.guid2);
    Write(stream, m_Fields.polarity);
    Write(stream, m_Fields.furtherMode);
    Write(stream, m_Fields.acquisitionMode);
    Write(stream, m_Fields.keyValue);
}

// Returns the values instead of storing them, so the caller decides when the object changes.
CalibrationInformationBaseImpl::Fields CalibrationInformationBaseImpl::ReadBaseRecord(IBinaryBase& stream)
{
    SetOptionalTagBit(stream);
    Read(stream, RecordTag());
    Read(stream, RecordVersion);
    Fields fields;
    Read(stream, fields.text1);
    Read(stream, fields.text2);
    Read(stream, fields.text3);
    Read(stream, fields.number1);
    Read(stream, fields.number2);
    Read(stream, fields.text4);
    Read(stream, fields.text5);
    Read(stream, fields.real1);
    Read(stream, fields.real2);
    Read(stream, fields.real3);
    Read(stream, fields.text6);
    Read(stream, fields.text7);
    Read(stream, fields.text8);
    Read(stream, fields.guid1);
    Read(stream, fields.guid2);
    Read(stream, fields.polarity);
    Read(stream, fields.furtherMode);
    Read(stream, fields.acquisitionMode);
    Read(stream, fields.keyValue);
    return fields;
}

void CalibrationInformationBaseImpl::WriteRecord(OBinaryBase& stream) const
{
    SetOptionalTagBit(stream);
    CheckBaseLengths(stream);
    WriteBaseRecord(stream);
}

void CalibrationInformationBaseImpl::ReadRecord(IBinaryBase& stream)
{
    // The assignment is reached only once the whole record has been read; an exception before it
    // leaves m_Fields untouched.
    m_Fields = ReadBaseRecord(stream);
}

void CalibrationInformationCommonImpl::WriteRecord(OBinaryBase& stream) const
{
    // Set before the checks, so that they see the same flags as the writes that follow.
    SetOptionalTagBit(stream);
    CheckBaseLengths(stream);
    CheckArrayWritable(stream, m_Arrays.real1);
    CheckArrayWritable(stream, m_Arrays.real2);
    CheckArrayWritable(stream, m_Arrays.real3);
    CheckArrayWritable(stream, m_Arrays.texts);
    CheckArrayWritable(stream, m_Arrays.real4);
    CheckArrayWritable(stream, m_Arrays.real5);
    CheckArrayWritable(stream, m_Arrays.real6);

    // Here RecordTag is the extended class's own function, while WriteBaseRecord uses the base
    // one. The stream therefore starts with the extended tag and version, followed by the base tag
    // and version.
    Write(stream, RecordTag());
    Write(stream, RecordVersion);
    WriteBaseRecord(stream);
    Write(stream, m_Arrays.real1);
    Write(stream, m_Arrays.real2);
    Write(stream, m_Arrays.real3);
    Write(stream, m_Arrays.texts);
    Write(stream, m_Arrays.real4);
    Write(stream, m_Arrays.real5);
    Write(stream, m_Arrays.real6);
}

void CalibrationInformationCommonImpl::ReadRecord(IBinaryBase& stream)
{
    SetOptionalTagBit(stream);
    Read(stream, RecordTag());
    Read(stream, RecordVersion);
    // Kept in a local, because one of the arrays may still fail to read after the base fields have
    // succeeded.
    Fields fields = ReadBaseRecord(stream);
    Arrays arrays;
    Read(stream, arrays.real1);
    Read(stream, arrays.real2);
    Read(stream, arrays.real3);
    Read(stream, arrays.texts);
    Read(stream, arrays.real4);
    Read(stream, arrays.real5);
    Read(stream, arrays.real6);
    // Nothing is read from here on, so fields and arrays are replaced together. The transformators
    // keep their values.
    m_Fields = std::move(fields);
    m_Arrays = std::move(arrays);
}

std::shared_ptr<ICalibrationInformationCommon> CreateCalibrationInformationCommon()
{
    return std::make_shared<CalibrationInformationCommonImpl>();
}

namespace CalibrationInformation
{

// Works through the interface, so it accepts any implementation. Unlike GetSpectrumTypeKey it
// starts from the caller's key: with polarity 1 in the key and only key value 5 present in the
// object, the polarity stays 1 and the value becomes 5. An empty pointer changes nothing.
void ApplyKeyFields(SpectrumTypeKey& key, const std::shared_ptr<ICalibrationInformationBase>& information)
{
    if (!information)
    {
        return;
    }
    if (information->HasPolarityCode())
    {
        key.PolarityCode = information->GetPolarityCode();
    }
    if (information->HasAcquisitionModeCode())
    {
        key.AcquisitionModeCode = information->GetAcquisitionModeCode();
    }
    if (information->HasFurtherModeCode())
    {
        key.FurtherModeCode = information->GetFurtherModeCode();
    }
    if (information->HasKeyValue())
    {
        key.KeyValue = information->GetKeyValue();
    }
}

} // namespace CalibrationInformation

} // namespace KORU::OMRA
