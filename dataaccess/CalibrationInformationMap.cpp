/*
 * Reads and writes a map from spectrum type keys to calibration information. Each entry is a key
 * followed by a record whose leading tag tells the base class from the extended one. Reading looks
 * at that tag, creates the matching object and lets it read its own record; writing goes through
 * the virtual WriteRecord.
 */
#include "dataaccess/CalibrationInformationMap.h"

#include "dataaccess/CalibrationInformationImpl.h"
#include "foundation/TaggedRecord.h"

#include <stdexcept>

namespace KORU::OMRA
{
namespace
{
using namespace KORU::DRL::GENERIC;

// An empty pointer fails the cast as well and throws the same error. The cast must be dynamic,
// since C++ forbids a static_cast down from a virtual base.
const CalibrationInformationBaseImpl&
Implementation(const std::shared_ptr<ICalibrationInformationBase>& information)
{
    const auto* implementation = dynamic_cast<const CalibrationInformationBaseImpl*>(information.get());
    if (implementation == nullptr)
    {
        throw std::runtime_error("Unsupported implementation");
    }
    return *implementation;
}

// The smallest entry: a key record and the tag and version of a record.
constexpr uint64_t MinEntrySize = SpectrumTypeKey::RecordSize + 8;

} // namespace

std::shared_ptr<ICalibrationInformationBase> ReadCalibrationInformation(IBinaryBase& stream)
{
    // The tag decides the class; the record is then read again from its tag.
    IHistoryBinary history(stream, true);
    CMagicNumber tag;
    Read(history, tag);
    // ReadRecord expects the tag itself, so the position returns to the start of the recorded
    // bytes.
    history.SetPosition(0);
    history.SetRecording(false);

    std::shared_ptr<CalibrationInformationBaseImpl> information;
    if (tag == CalibrationInformationBaseImpl::RecordTag())
    {
        information = std::make_shared<CalibrationInformationBaseImpl>();
    }
    else if (tag == CalibrationInformationCommonImpl::RecordTag())
    {
        information = std::make_shared<CalibrationInformationCommonImpl>();
    }
    else
    {
        throw std::runtime_error("Unsupported calibration information type for deserializati");
    }
    information->ReadRecord(history);
    return information;
}

void ReadCalibrationInformationMap(CalibrationInformationMap& map, IBinaryBase& stream)
{
    const uint64_t count = ReadCollectionHead(stream, MapMagic(), MinEntrySize);
    // Cleared only after the head has been read. A failure in a later entry leaves the entries
    // read so far in the map.
    map.clear();
    for (uint64_t i = 0; i < count; ++i)
    {
        SpectrumTypeKey key;
        Read(stream, key);
        std::shared_ptr<ICalibrationInformationBase> information = ReadCalibrationInformation(stream);
        // emplace does not overwrite, so a repeated key is reported as an error.
        if (!map.emplace(key, std::move(information)).second)
        {
            throw std::runtime_error("Could not read calibration information - entry double");
        }
    }
}

void WriteCalibrationInformationMap(OBinaryBase& stream, const CalibrationInformationMap& map)
{
    // Checks every entry before the head is written, so an unsupported or empty one leaves the
    // stream without a truncated map.
    for (const auto& entry : map)
    {
        (void)Implementation(entry.second);
    }
    WriteCollectionHead(stream, MapMagic(), map.size());
    for (const auto& [key, information] : map)
    {
        Write(stream, key);
        CalibrationInformation::DispatchImplementation(stream, information);
    }
}

namespace CalibrationInformation
{

void DispatchImplementation(OBinaryBase& stream,
                            const std::shared_ptr<ICalibrationInformationBase>& information)
{
    Implementation(information).WriteRecord(stream);
}

} // namespace CalibrationInformation

} // namespace KORU::OMRA
