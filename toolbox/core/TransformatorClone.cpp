/*
 * Clones a calibration transformator through its own Clone and throws when the resulting pointer
 * is empty, so a caller gets an empty pointer back only for an empty argument.
 */
#include "toolbox/core/TransformatorClone.h"

#include "toolbox/core/BaseException.h"

namespace KORU::QOR
{

Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>
CloneCalibrationTransformator(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>& transformator)
{
    if (!transformator)
    {
        return {};
    }
    Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator> clone(transformator->Clone());
    if (!clone)
    {
        KORU_QOR_THROW_BASE_EXCEPTION("the clone of the calibration transformator is no transformator");
    }
    return clone;
}

} // namespace KORU::QOR
