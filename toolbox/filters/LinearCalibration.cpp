/*
 * Builds a linear calibration in stages: an axis gives a first x and a step, these become a
 * functional constants object, and that object and a physical one become the arguments of a
 * transformator. An unusable axis travels through the stages as an empty pointer, so a caller
 * needs to test only the final result. No state is kept here between calls.
 */
#include "toolbox/filters/LinearCalibration.h"

#include "toolbox/calibration/TransformationUtilities.h"
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

namespace KORU::QOR
{

FunctionalLinearConstantsPtr CreateFunctionalLinearCalibrationConstants(double firstX, double step)
{
    if (!IsUsableLinearAxis(firstX, step))
    {
        return {};
    }
    // Arguments go by position, first x before step. Both are wrapped as the same kind of object,
    // so the compiler would not notice a swap.
    const Koru::ZOP::ZOPArguments arguments{Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(firstX)),
                                            Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(step))};
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsFunctionalLinear>(Koru::ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::FunctionalLinearCalibrationConstantsClassId, Koru::WUN::WunClassVersion, arguments));
}

PhysicalLinearConstantsPtr CreatePhysicalLinearCalibrationConstants()
{
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsPhysicalLinear>(Koru::ZOP::CreateZOPObject(
        Koru::WUN::PhysicalLinearCalibrationConstantsClassId, Koru::WUN::WunClassVersion));
}

LinearTransformatorPtr CreateLinearCalibrationTransformator(FunctionalLinearConstantsPtr functional,
                                                            PhysicalLinearConstantsPtr physical)
{
    // Stops the empty constants of an unusable axis here, before they can become arguments of a
    // transformator.
    if (!functional || !physical)
    {
        return {};
    }
    const Koru::ZOP::ZOPArguments arguments{Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(functional),
                                            Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(physical)};
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(Koru::ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::LinearCalibrationTransformatorClassId, Koru::WUN::WunClassVersion, arguments));
}

LinearTransformatorPtr CreateLinearCalibrationFromAxis(const std::vector<double>* x, size_t n)
{
    // These defaults stand when x is null. In that case n is not looked at, so even n = 0 gives
    // the index calibration.
    double firstX = 0.0;
    double step = 1.0;
    if (x != nullptr)
    {
        // The lower limit keeps the divisor n - 1 from being zero, or from wrapping round for n =
        // 0; the upper one keeps x[n - 1] inside the vector.
        if (n < 2 || n > x->size())
        {
            return {};
        }
        firstX = (*x)[0];
        // Only the two end points count. For x = {100, 100.5, 101.5, 103} and n = 4 the step is 3
        // / 3 = 1, so index 1 maps to 101 and not to 100.5.
        step = ((*x)[n - 1] - (*x)[0]) / static_cast<double>(n - 1);
    }
    // The constants objects go once the transformator holds their data.
    return CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(firstX, step),
                                                CreatePhysicalLinearCalibrationConstants());
}

bool GetTransformatorIndexBounds(const LinearTransformatorPtr& transformator, int32_t& first, int32_t& last)
{
    if (!transformator)
    {
        return false;
    }
    const auto utilities = Koru::WUN::Utilities::GetCalibrationUtilities();
    return utilities && utilities->GetIndexBounds(transformator, first, last);
}

} // namespace KORU::QOR
