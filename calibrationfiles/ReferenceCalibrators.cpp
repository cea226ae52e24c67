/*
 * Keeps calibrators in a list that is searched from front to back by polarity key, and moves that
 * list in and out of a versioned binary record. Read turns three generations of stored calibrators
 * into one transformator form and filters the entries before they replace the current ones, while
 * Write emits only the newest form. Lookup, merging and status matching share the rule in
 * PolarityKeysMatch, so entry order decides the result where several keys match. The append
 * methods derive status records from the entries, and new records get their curve code from
 * ClassifyCalibrationType.
 */
#include "calibrationfiles/ReferenceCalibrators.h"

#include "calibrationfiles/CalibratorRecords.h"
#include "calibrationfiles/RecordHead.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TransformationUtilities.h"
#include "toolbox/core/CalibrationCodes.h"

#include <sstream>
#include <typeinfo>

namespace GENERIC = KORU::DRL::GENERIC;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;
using GENERIC::OBinaryBase;

using namespace KORU::QOR::CalibrationModes;

namespace
{

constexpr int32_t kAnyPolarity = 2;

const CMagicNumber& CollectionTag()
{
    static const CMagicNumber tag("CReferenceCalibrators");
    return tag;
}

const CMagicNumber& EntryTag()
{
    static const CMagicNumber tag("ReferenceCalibrator");
    return tag;
}

// One "ReferenceCalibrator" entry record; the entry starts from its defaults.
void ReadEntry(IBinaryBase& stream, ReferenceCalibrator& entry)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, EntryTag());
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2}, {0, 3});
    GENERIC::Read(stream, entry.m_PolarityKey);
    GENERIC::Read(stream, entry.m_SecondKey);
    if (version == CVersionNumber(0, 1))
    {
        std::string text;
        // The whole text leaves the stream before it is parsed, so the parser cannot consume bytes
        // of the next entry.
        GENERIC::Read(stream, text);
        std::istringstream input(text);
        ReadTransformatorFromText(input, entry.m_Transformator);
    }
    else if (version == CVersionNumber(0, 2))
    {
        std::vector<uint8_t> state;
        GENERIC::ReadArray(stream, state);
        const std::unique_ptr<KORU::QOR::CCalibrator> calibrator =
            KORU::QOR::CCalibrator::CreateFromBinaryState(state);
        // Without a calibrator the transformator stays empty; the state bytes are already
        // consumed, so the next entry still reads correctly, and Read later drops this one.
        if (calibrator)
        {
            TryConvertToTransformator(*calibrator, entry.m_Transformator);
        }
    }
    else
    {
        // Only 0.3 can get here, because the version check above has rejected everything else.
        ReadReferenceCalibratorRecord(stream, entry.m_Transformator);
    }
}

// A temperature-compensated TOF2 calibrator whose compensation holds exactly
// one calibration temperature: the older records stored such calibrators in
// a form that cannot be used.
bool IsSingleTemperatureTOF2(const CalibrationTransformatorPtr& transformator)
{
    // The transformator is dereferenced without a check, so callers must rule out an empty one
    // first.
    if (transformator->GetCalibrationMode() != kModeTOF2TemperatureCompensated)
    {
        return false;
    }
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional> functional;
    transformator->GetFunctionalConstants(functional);
    const Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsFunctionalTemperatureCompensation>
        compensation(functional);
    // Functional constants without the temperature-compensation interface do not count as
    // single-temperature, so such an entry is kept.
    if (!compensation)
    {
        return false;
    }
    std::vector<double> values;
    compensation->GetFirstValueList(values);
    return values.size() == 1;
}

} // namespace

bool PolarityKeysMatch(int64_t first, int64_t second)
{
    // The 64-bit parameters hold both int32 and uint32 keys unchanged: an unset key of -1 does not
    // equal 4294967295. The relation is not transitive: 0 matches 2 and 2 matches 1, but 0 does
    // not match 1.
    return first == second || first == kAnyPolarity || second == kAnyPolarity;
}

void CReferenceCalibrators::Add(int32_t& polarityKey, int32_t& secondKey,
                                CalibrationTransformatorPtr& transformator)
{
    // Existing keys are not checked, so an entry added behind a matching one stays hidden from
    // Find.
    m_Entries.push_back(ReferenceCalibrator{polarityKey, secondKey, transformator});
}

void CReferenceCalibrators::AddEntry(const ReferenceCalibrator& entry)
{
    m_Entries.push_back(entry);
}

bool CReferenceCalibrators::Find(uint32_t& polarityKey, uint32_t& /*secondKey*/,
                                 const CalibrationTransformatorPtr*& found) const
{
    found = nullptr;
    for (const ReferenceCalibrator& entry : m_Entries)
    {
        if (PolarityKeysMatch(entry.m_PolarityKey, polarityKey))
        {
            // The pointer refers into the entry vector, so it must not be used after a call that
            // adds, merges or reads entries.
            found = &entry.m_Transformator;
            return true;
        }
    }
    return false;
}

// Only entries are merged; the status list and the flag of this collection stay as they are.
bool CReferenceCalibrators::Merge(const IReferenceCalibrators& other)
{
    // The cast throws before any entry has been changed.
    const auto& incoming = dynamic_cast<const CReferenceCalibrators&>(other);
    // A copy, so that merging a collection into itself is well defined.
    const std::vector<ReferenceCalibrator> entries = incoming.m_Entries;
    for (const ReferenceCalibrator& entry : entries)
    {
        bool replaced = false;
        // Entries appended earlier in this call are scanned too, so of two incoming entries with
        // key 0 merged into an empty collection, the second overwrites the transformator of the
        // first. With own keys 0 and 1, an incoming key 2 updates only the entry in front.
        for (ReferenceCalibrator& own : m_Entries)
        {
            if (PolarityKeysMatch(own.m_PolarityKey, entry.m_PolarityKey))
            {
                own.m_Transformator = entry.m_Transformator;
                replaced = true;
                break;
            }
        }
        if (!replaced)
        {
            m_Entries.push_back(entry);
        }
    }
    return true;
}

bool CReferenceCalibrators::MergeFrom(const IReferenceCalibrators& other)
{
    return Merge(other);
}

OBinaryBase& CReferenceCalibrators::Write(OBinaryBase& stream) const
{
    // The field order here and in the entry writer must stay in step with the 0.3 branches of Read
    // and ReadEntry. Entries with key 2 are written too, although Read drops them again.
    CALIBRATIONFILES::WriteRecordHead(stream, CollectionTag(), {0, 3});
    GENERIC::WriteArray(stream, m_Entries,
                        [](OBinaryBase& s, const ReferenceCalibrator& entry)
                        {
                            CALIBRATIONFILES::WriteRecordHead(s, EntryTag(), {0, 3});
                            GENERIC::Write(s, entry.m_PolarityKey);
                            GENERIC::Write(s, entry.m_SecondKey);
                            WriteReferenceCalibratorRecord(s, entry.m_Transformator);
                        });
    WriteCalibrationStati(stream, m_CalibrationStatusList);
    return stream;
}

void CReferenceCalibrators::Read(IBinaryBase& stream)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, CollectionTag());
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2}, {0, 3});
    // Reading into a local vector leaves the current entries untouched when an entry record is
    // malformed and raises an exception.
    std::vector<ReferenceCalibrator> entries;
    GENERIC::ReadArray(stream, entries, ReadEntry, CALIBRATIONFILES::RecordHeadBytes);
    // The age test uses the version of the collection record, not the versions of the individual
    // entries.
    const bool olderRecord = version < CVersionNumber(0, 3);
    // Walking backwards keeps the indexes still to be visited valid after an erase. With three
    // entries i takes 2, 1, 0, and with none the body never runs, so the unsigned index is not
    // used after wrapping.
    for (size_t i = entries.size(); i-- > 0;)
    {
        const ReferenceCalibrator& entry = entries[i];
        // The test for an empty transformator must come before IsSingleTemperatureTOF2, which
        // dereferences it.
        if (entry.m_PolarityKey == kAnyPolarity || !entry.m_Transformator ||
            (olderRecord && IsSingleTemperatureTOF2(entry.m_Transformator)))
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    m_Entries = std::move(entries);
    // A 0.1 record ends after its entries; reading a status record here would consume bytes that
    // belong to whatever follows.
    if (!(version == CVersionNumber(0, 1)))
    {
        ReadCalibrationStati(stream, m_CalibrationStatusList);
    }
}

void CReferenceCalibrators::AppendMatchingCalibrationStatus(CalibrationStatusList& output,
                                                            const IReferenceCalibrators* other,
                                                            GENERIC::CDateTimeTZI time, uint32_t code,
                                                            const std::string& text) const
{
    if (other == nullptr)
    {
        return;
    }
    const CalibrationStatusList& statusList = other->GetCalibrationStatusList();
    for (const ReferenceCalibrator& entry : m_Entries)
    {
        for (const CCalibrationStatus& status : statusList)
        {
            // One status can serve several entries: a status with key 2 is copied once for an
            // entry with key 0 and again for one with key 1. An entry without a matching status
            // adds nothing.
            if (PolarityKeysMatch(status.m_PolarityKey, entry.m_PolarityKey))
            {
                CCalibrationStatus copy = status;
                copy.SetStatus(code, text);
                copy.m_Time = time;
                // Taken from the source status, because the time in the copy has just been
                // overwritten.
                copy.m_PreviousTime = status.m_Time;
                output.push_back(std::move(copy));
                break;
            }
        }
    }
}

void CReferenceCalibrators::AppendCalibrationStatus(CalibrationStatusList& output, GENERIC::CDateTimeTZI time,
                                                    uint32_t code, const std::string& text) const
{
    for (const ReferenceCalibrator& entry : m_Entries)
    {
        CCalibrationStatus status;
        status.SetStatus(code, text);
        status.m_Time = time;
        status.m_PolarityKey = entry.m_PolarityKey;
        // A negative second key wraps in this conversion, so -1 is stored as 4294967295.
        status.m_SecondKey = static_cast<uint32_t>(entry.m_SecondKey);
        status.m_Transformator4 = entry.m_Transformator;
        status.m_CalibrationType = ClassifyCalibrationType(entry.m_Transformator);
        output.push_back(std::move(status));
    }
}

uint32_t ClassifyCalibrationType(const CalibrationTransformatorPtr& transformator)
{
    namespace Utilities = Koru::WUN::Utilities;
    constexpr uint32_t kNoForm = 0xFFFF;
    if (!transformator)
    {
        return kNoForm;
    }
    // This test comes before the type code, so an HPC transformator yields 2 whatever its type
    // code is.
    if (Utilities::IsHPC(transformator))
    {
        return 2;
    }
    const int32_t type = transformator->GetCalibrationTypeCode();
    if (type == 1 || type == 5)
    {
        return 1;
    }
    if (type == 25)
    {
        return 3;
    }
    // Only type code -1 goes on to the mode and curve tests; a code of 7, for example, returns 0
    // here without looking at the curve.
    if (type != -1)
    {
        return 0;
    }
    const int32_t mode = transformator->GetCalibrationMode();
    if (mode == kModeTOF || mode == kModeTOFTemperatureCompensated)
    {
        if (Utilities::IsQuadratic(transformator))
        {
            return 1;
        }
        return Utilities::IsLinear(transformator) ? 0 : kNoForm;
    }
    if (mode == kModeTOF2 || mode == kModeTOF2TemperatureCompensated)
    {
        // The first test that holds decides the code, so the enhanced forms take precedence over
        // the plain ones. A curve that fails the first test but passes the cubic enhanced one
        // gives 6.
        if (Utilities::IsQuadraticEnhanced(transformator))
        {
            return 5;
        }
        if (Utilities::IsCubicEnhanced(transformator))
        {
            return 6;
        }
        if (Utilities::IsQuadratic(transformator))
        {
            return 1;
        }
        return Utilities::IsLinear(transformator) ? 0 : kNoForm;
    }
    return 0;
}
