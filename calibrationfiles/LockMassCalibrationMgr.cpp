/*
 * Fills the lock-mass manager from its record: optional parameters, the array of calibration
 * entries and, from version 1.1, a status list. Each entry is a nested record with a version of
 * its own, independent of the manager's, and that version decides how its transformator is
 * decoded. The organizer looks entries up by spectrum number as index, so their order in the array
 * matters.
 */
#include "calibrationfiles/LockMassCalibrationMgr.h"

#include "calibrationfiles/CalibratorRecords.h"
#include "calibrationfiles/RecordHead.h"
#include "objectmodel/wun/CalibrationFactories.h"

namespace GENERIC = KORU::DRL::GENERIC;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;

namespace
{

const CMagicNumber& ManagerTag()
{
    static const CMagicNumber tag("CLockMassCalibrationMgr");
    return tag;
}

const CMagicNumber& DataTag()
{
    static const CMagicNumber tag("CLockMassCalibrationMgr::CCalibrationData");
    return tag;
}

// The process-wide factory-serialization object of the version-1.1
// calibration data, created on first use.
const KORU::OMRA::TransformatorFactorySerializationPtr& FactorySerialization()
{
    // If the creation throws, the static counts as uninitialised and the next call tries again. An
    // empty result is kept for the rest of the process, and the reader of version 1.1 entries
    // tests for it.
    static const KORU::OMRA::TransformatorFactorySerializationPtr factory =
        KORU::OMRA::CreateCalibrationTransformatorFactorySerialization();
    return factory;
}

} // namespace

bool CLockMassCalibrationMgr::HasCalibrationData() const
{
    // The first entry stands for the whole list: if it has no transformator the answer is false,
    // even when later entries have one. The test for an empty list must come first, since front()
    // needs an element.
    return !m_CalibrationData.empty() && m_CalibrationData.front().m_Transformator;
}

void ReadLockMassCalibrationData(IBinaryBase& stream, CLockMassCalibrationMgr::CCalibrationData& data)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, DataTag());
    KORU_CAC_REQUIRE_VERSION(version, {1, 0}, {1, 1}, {1, 2}, {1, 3});
    uint32_t hasCalibrator = 0;
    GENERIC::Read(stream, hasCalibrator);
    if (hasCalibrator != 0)
    {
        // The readers for text and bytes leave their target untouched when decoding fails. Without
        // this reset the entry could keep an earlier transformator as if it came from this record.
        data.m_Transformator.reset();
        if (version == CVersionNumber(1, 0))
        {
            ReadTransformatorFromTaggedText(stream, data.m_Transformator);
        }
        else if (version == CVersionNumber(1, 1))
        {
            std::vector<uint8_t> bytes;
            GENERIC::ReadArray(stream, bytes);
            const auto& factory = FactorySerialization();
            if (!factory)
            {
                KORU_THROW_CAC("The calibration-transformator serialization is not available");
            }
            Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> object;
            // Exceptions of the factory pass to the caller here, while ReadTransformatorBytes,
            // used for 1.2 and 1.3, drops object-model exceptions and leaves the entry empty.
            factory->Deserialize(object, bytes);
            data.m_Transformator = Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(object);
        }
        else
        {
            ReadTransformatorBytes(stream, data.m_Transformator);
        }
    }
    // Entries of versions 1.0 to 1.2 carry a status after the calibrator. It is read to keep the
    // stream aligned with the next entry, and its value is not kept.
    if (!(version == CVersionNumber(1, 3)))
    {
        uint32_t hasStatus = 0;
        GENERIC::Read(stream, hasStatus);
        if (hasStatus != 0)
        {
            CCalibrationStatus dropped;
            ReadCalibrationStatus(stream, dropped);
        }
    }
}

void ReadLockMassCalibrationMgr(CLockMassCalibrationMgr& manager, IBinaryBase& stream)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, ManagerTag());
    KORU_CAC_REQUIRE_VERSION(version, {1, 0}, {1, 1});
    bool hasParameters = false;
    GENERIC::Read(stream, hasParameters);
    if (hasParameters)
    {
        // Read into a local first, so an exception while reading leaves the manager's previous
        // parameters in place.
        CQVMethodMSLockMassRecalibrationParams parameters;
        ReadRecalibrationParams(stream, parameters);
        manager.m_pRecalibrationParams = std::make_shared<CQVMethodMSLockMassRecalibrationParams>(parameters);
    }
    // Each element begins with a record head, so the size of that head is passed along as the
    // least an element takes.
    GENERIC::ReadArray(stream, manager.m_CalibrationData, ReadLockMassCalibrationData,
                       CALIBRATIONFILES::RecordHeadBytes);
    // The status list follows the entries, so it can be read only after the whole array. For
    // version 1.0 the manager's list stays as it was.
    if (version == CVersionNumber(1, 1))
    {
        ReadCalibrationStati(stream, manager.m_CalibrationStatusList);
    }
}
