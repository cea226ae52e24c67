/*
 * Fills and resets quick-information records and their entries. Precursor masses and calibration
 * bytes share one 16-bit record size, so each setter checks its new data together with what the
 * record already holds of the other. The checks come before the first assignment, so a refused
 * value leaves the record unchanged.
 */
#include "formats/qel/objects/QuickInfoOps.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "formats/qel/objects/CalibrationBlockOps.h"
#include "formats/qel/objects/ObjectChecks.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr size_t kMaxPrecursorMasses = 255;
constexpr uint16_t kShortCalibration = 0xFFFF;

// Ten masses and 20 calibration bytes add 4 * 10 + 20 = 60 to the fixed size.
uint64_t StoredRecordSize(size_t masses, size_t calibrationBytes)
{
    return QuickInfoRecord::kFixedSize + 4 * static_cast<uint64_t>(masses) + calibrationBytes;
}

} // namespace

void ResetQuickInfoRecord(QuickInfoRecord& record)
{
    record = QuickInfoRecord();
}

void SetPrecursorMasses(QuickInfoRecord& record, const std::vector<float>& masses)
{
    if (masses.size() > kMaxPrecursorMasses)
    {
        ThrowDoesNotFit(std::to_string(masses.size()) + " precursor masses in a quick-information record");
    }
    CheckU16Field(StoredRecordSize(masses.size(), record.CalibrationData.size()),
                  "quick-information record size");
    record.PrecursorMasses = masses;
}

void GetPrecursorMasses(const QuickInfoRecord& record, std::vector<float>& out)
{
    out = record.PrecursorMasses;
}

void SetCalibration(QuickInfoRecord& record, const CalibrationTransformatorPtr& transformator)
{
    // A null transformator keeps any calibration set earlier.
    if (!transformator)
    {
        return;
    }
    CheckTransformatorStorable(transformator);
    std::vector<uint8_t> bytes;
    InternalTransformatorRegistry::GetSerializationFactory()->Serialize(transformator, bytes);
    // With nothing beyond the four head bytes, both heads get the 0xFFFF marker and old data is
    // dropped.
    if (bytes.size() <= 4)
    {
        record.CalibrationHead1 = kShortCalibration;
        record.CalibrationHead2 = kShortCalibration;
        record.CalibrationData.clear();
        return;
    }
    CheckU16Field(StoredRecordSize(record.PrecursorMasses.size(), bytes.size() - 4),
                  "quick-information record size");
    // Low byte first: 0x34, 0x12 becomes 0x1234. The heads take four bytes, so CalibrationData
    // starts at the fifth.
    record.CalibrationHead1 = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    record.CalibrationHead2 = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    record.CalibrationData.assign(bytes.begin() + 4, bytes.end());
}

void ResetQuickInfoEntry(QuickInfoEntry& entry)
{
    entry.BodySize = 0;
    entry.RecordOffset = 0;
    entry.Reserved = 0;
    entry.ExtensionOffset = 0;
    entry.ExtensionCount = 0;
    ResetQuickInfoRecord(entry.Record);
    entry.Items.clear();
}

} // namespace KORU::OMRA::QEL
