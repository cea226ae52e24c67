/*
 * Wraps a non-empty transformator in an index bounds checker; when none is made, the unrestricted
 * input comes back, so a non-empty result does not prove a window.
 */
#include "toolbox/annotation/wisp/WispTransformator.h"

#include "toolbox/calibration/WUN2QORConversion.h"

namespace KORU::QOR
{

TransformatorPtr RestrictToIndexRange(const TransformatorPtr& transformator, uint32_t first, uint32_t last)
{
    if (!transformator)
    {
        return transformator;
    }
    TransformatorPtr restricted = Koru::WUN::Transformation::CreateIndexBoundsChecker(
        transformator, static_cast<double>(first), static_cast<double>(last));
    return restricted ? restricted : transformator;
}

} // namespace KORU::QOR
