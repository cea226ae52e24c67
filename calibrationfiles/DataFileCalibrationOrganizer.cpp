/*
 * Chooses the transformator for a spectrum's recalibrated masses and fills the organizer from its
 * record. The lookup tries the lock-mass entry first and then the reference calibrator; the second
 * path converts the spectrum's transformator to the reference's mode and then recalibrates it, all
 * on a working pointer. The lookups are const and use only what reading has put into the members,
 * so the record has to be read before them. The temperature compensator is created once in the
 * constructor and serves every reference recalibration.
 */
#include "calibrationfiles/DataFileCalibrationOrganizer.h"

#include "calibrationfiles/CalibratorHelper.h"
#include "calibrationfiles/CalibratorManager.h"
#include "calibrationfiles/RecordHead.h"
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/core/CalibrationCodes.h"

namespace GENERIC = KORU::DRL::GENERIC;
namespace WUN = Koru::WUN;
namespace ZOP = Koru::ZOP;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;

using namespace KORU::QOR::CalibrationModes;

namespace
{

// A transformator rebuilt from its own functional constants viewed as TF and
// its physical constants viewed as physical TOF constants.
template <class TF> bool RebuildFromViews(CalibrationTransformatorPtr& transformator)
{
    // Both constants objects are taken from the existing transformator and passed on through
    // narrower interfaces; no values are recomputed. A view the object does not offer becomes an
    // empty pointer in the call to the factory function.
    ZOP::CZOPPtr<WUN::ICalibrationConstantsFunctional> functional;
    transformator->GetFunctionalConstants(functional);
    ZOP::CZOPPtr<WUN::ICalibrationConstantsPhysical> physical;
    transformator->GetPhysicalConstants(physical);
    const ZOP::CZOPPtr<WUN::ICalibrationConstantsFunctional> functionalView = ZOP::CZOPDynPtr<TF>(functional);
    const ZOP::CZOPPtr<WUN::ICalibrationConstantsPhysical> physicalView =
        ZOP::CZOPDynPtr<WUN::ICalibrationConstantsPhysicalTOF>(physical);
    transformator = CreateTransformatorFromConstants(functionalView, physicalView);
    return true;
}

} // namespace

CDataFileCalibrationOrganizer::CDataFileCalibrationOrganizer()
{
    try
    {
        // An object without the compensator interface leaves the member empty, just as an
        // exception does. RecalibrateWithReference then answers false for temperature-compensated
        // references.
        m_TemperatureCompensator = ZOP::CZOPDynPtr<WUN::ICalibrationTemperatureCompensator>(
            ZOP::CreateZOPObject(WUN::CalibrationTemperatureCompensatorClassId, ZOP::ZOPVersion));
    }
    catch (const ZOP::CZOPPtr<ZOP::IException>&)
    {
        // Without the calibration-interface library's compensator the
        // temperature-compensated references cannot be applied; everything
        // else still works.
        m_TemperatureCompensator.reset();
    }
}

bool CDataFileCalibrationOrganizer::HasRecalibrations() const
{
    // Uses the same conditions as GetRecalibrationTransformator and must change together with it.
    // True is only a possibility: an existing collection counts even if it holds no reference for
    // the polarity in question.
    return (m_bUseLockMassCalibration && m_LockMassCalibrationMgr.HasCalibrationData()) ||
           m_pReferenceCalibrators != nullptr;
}

bool CDataFileCalibrationOrganizer::GetRecalibrationTransformator(
    uint32_t spectrumNumber, uint32_t polarityKey, uint32_t modeCode,
    CalibrationTransformatorPtr& transformator) const
{
    // The spectrum number is a zero-based index into the lock-mass entries, and the count check
    // keeps it in range. With 10 entries, spectra 0 to 9 can match and spectrum 10 goes on to the
    // reference calibrators.
    if (m_bUseLockMassCalibration && m_LockMassCalibrationMgr.HasCalibrationData() &&
        spectrumNumber < m_LockMassCalibrationMgr.GetCalibrationDataCount())
    {
        const auto& lockMass = m_LockMassCalibrationMgr.GetCalibrationData(spectrumNumber);
        // Single entries may lack a transformator; such a spectrum falls through to the reference
        // path.
        if (lockMass.m_Transformator)
        {
            transformator = lockMass.m_Transformator;
            return true;
        }
    }
    // This test comes after the lock-mass path because a lock-mass transformator replaces the
    // spectrum's own one and does not need it. The reference path builds on the spectrum's own
    // constants.
    if (!transformator || transformator->GetCalibrationMode() == kModeNone)
    {
        return false;
    }
    if (!m_pReferenceCalibrators)
    {
        return false;
    }
    uint32_t secondKey = modeCode;
    const CalibrationTransformatorPtr* reference = nullptr;
    if (!m_pReferenceCalibrators->Find(polarityKey, secondKey, reference) || reference == nullptr)
    {
        return false;
    }
    // The answer is the real outcome: without a usable reference, or when
    // the spectrum's calibration cannot be brought to the reference's mode,
    // the spectrum has no recalibration and its reader's masses are used.
    return ApplyReferenceCalibrator(transformator, *reference);
}

bool CDataFileCalibrationOrganizer::ApplyReferenceCalibrator(
    CalibrationTransformatorPtr& transformator, const CalibrationTransformatorPtr& reference) const
{
    if (!transformator || !reference)
    {
        return false;
    }
    // Conversion and recalibration put new transformators into this pointer. The caller's pointer
    // is replaced only after both succeeded, so a false result or an exception in between leaves
    // it unchanged.
    CalibrationTransformatorPtr working = transformator;
    const int32_t referenceMode = reference->GetCalibrationMode();
    // Equal modes must skip the conversion, because ConvertToCalibrationMode answers false for a
    // pair such as 9 and 9. A spectrum of mode 1 with a reference of mode 12 is converted first;
    // one of mode 12 with a reference of mode 9 is refused.
    if (working->GetCalibrationMode() != referenceMode &&
        !ConvertToCalibrationMode(static_cast<uint32_t>(referenceMode), working))
    {
        return false;
    }
    if (!RecalibrateWithReference(working, reference, m_TemperatureCompensator))
    {
        return false;
    }
    transformator = working;
    return true;
}

bool CDataFileCalibrationOrganizer::ConvertToCalibrationMode(uint32_t targetMode,
                                                             CalibrationTransformatorPtr& transformator)
{
    if (!transformator)
    {
        return false;
    }
    const int32_t ownMode = transformator->GetCalibrationMode();
    if (targetMode == kModeTOF2 || targetMode == kModeTOF2TemperatureCompensated)
    {
        if (ownMode == kModeTOFTemperatureCompensated)
        {
            // The view follows from the transformator's own mode, not from the target: targets 12
            // and 13 take the same path here.
            return RebuildFromViews<WUN::ICalibrationConstantsFunctionalTemperatureCompensation>(
                transformator);
        }
        if (ownMode == kModeTOF)
        {
            return RebuildFromViews<WUN::ICalibrationConstantsFunctionalTOF1>(transformator);
        }
        // Modes 12 and 13 are not converted into each other, so a spectrum of mode 12 with a
        // reference of mode 13 ends here.
        return false;
    }
    if (targetMode == kModeTOFTemperatureCompensated && ownMode == kModeTOF2TemperatureCompensated)
    {
        // Even for this accepted pair the answer can be false, when the constants needed for the
        // rebuild are not there.
        return ConvertToTemperatureCompensatedTOF(transformator);
    }
    return false;
}

void ReadCalibrationOrganizer(CDataFileCalibrationOrganizer& organizer, IBinaryBase& stream)
{
    static const CMagicNumber tag("CDataFileCalibrationOrganizer");
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, tag);
    KORU_CAC_REQUIRE_VERSION(version, {1, 0}, {1, 1}, {1, 2});
    bool hasReferenceCalibrators = false;
    GENERIC::Read(stream, hasReferenceCalibrators);
    if (hasReferenceCalibrators)
    {
        // An existing collection is kept and read into. Without the flag the pointer stays as it
        // is, null in a new organizer, and the lookups take null as having no references.
        if (!organizer.m_pReferenceCalibrators)
        {
            organizer.m_pReferenceCalibrators = std::make_shared<CReferenceCalibrators>();
        }
        organizer.m_pReferenceCalibrators->Read(stream);
    }
    // No flag precedes this record; it is read in every accepted version.
    ReadLockMassCalibrationMgr(organizer.m_LockMassCalibrationMgr, stream);
    if (version == CVersionNumber(1, 0) || version == CVersionNumber(1, 1))
    {
        bool hasManager = false;
        GENERIC::Read(stream, hasManager);
        if (hasManager)
        {
            uint32_t kind = 0;
            GENERIC::Read(stream, kind);
            if (kind == 0)
            {
                // The temporary manager is there to move the stream past its record, so that the
                // next field is read from the right place.
                CSingleCalibratorManager().Read(stream);
            }
            else if (kind == 1)
            {
                CMultiCalibratorManager().Read(stream);
            }
        }
    }
    // Version 1.1 belongs to both groups, so its manager part has to be read before this flag. For
    // 1.0 the member keeps its value.
    if (version == CVersionNumber(1, 1) || version == CVersionNumber(1, 2))
    {
        GENERIC::Read(stream, organizer.m_bUseLockMassCalibration);
    }
}
