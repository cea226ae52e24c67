/*
 * Creates the two calibration factories by class id and version, then views each through its own
 * interface.
 */
#include "objectmodel/wun/CalibrationFactories.h"

#include "objectmodel/ZopClassRegistry.h"

namespace KORU::OMRA
{

TransformatorFactorySerializationPtr CreateCalibrationTransformatorFactorySerialization()
{
    // The view converts to the plain pointer type on return without loss, because CZOPDynPtr adds
    // no data members of its own.
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactorySerialization>(
        Koru::ZOP::CreateZOPObject(Koru::WUN::CalibrationTransformatorFactorySerializationClassId,
                                   CalibrationFactoryVersion));
}

TransformatorFactoryPtr CreateCalibrationTransformatorFactory()
{
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactory>(Koru::ZOP::CreateZOPObject(
        Koru::WUN::CalibrationTransformatorFactoryClassId, CalibrationFactoryVersion));
}

} // namespace KORU::OMRA
