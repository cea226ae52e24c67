/*
 * Builds new calibration transformators by combining functional constants, which carry the
 * calibration, with the physical constants of a measurement. Recalibration takes one of two paths,
 * depending on the reference's mode: a temperature compensator does the work, or the reference's
 * functional constants are joined to the physical ones of the current transformator. A separate
 * conversion turns second-order TOF constants that carry compensation data into
 * temperature-compensated TOF constants. Both paths and the conversion build new objects and then
 * redirect the caller's pointer, leaving the old transformator to its other holders.
 */
#include "calibrationfiles/CalibratorHelper.h"

#include "calibrationfiles/CACException.h"
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/CalibrationFactories.h"
#include "objectmodel/wun/ICalibrationTransformatorFactory.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/core/CalibrationCodes.h"

#include <string>

using namespace Koru;

namespace
{

constexpr const char* kVersion = WUN::WunClassVersion;

} // namespace

CalibrationTransformatorPtr CreateTransformatorFromConstants(const FunctionalConstantsPtr& functional,
                                                             const PhysicalConstantsPtr& physical)
{
    const ZOP::CZOPPtr<WUN::ICalibrationTransformatorFactory> factory =
        KORU::OMRA::CreateCalibrationTransformatorFactory();
    CalibrationTransformatorPtr transformator;
    factory->CreateTransformator(transformator, functional, physical);
    return transformator;
}

// Replaces transformator only on success; on false or an exception it still points to the old one.
// The reference must not be empty, since its mode is read at once.
bool RecalibrateWithReference(CalibrationTransformatorPtr& transformator,
                              const CalibrationTransformatorPtr& reference,
                              const TemperatureCompensatorPtr& compensator)
{
    const int32_t mode = reference->GetCalibrationMode();
    if (KORU::QOR::CalibrationModes::IsTemperatureCompensated(mode))
    {
        // A compensated reference cannot be applied without a compensator, and there is no
        // fallback to the plain path.
        if (!compensator)
        {
            return false;
        }
        // The reference is set on a clone, so the caller's compensator keeps its own reference and
        // can serve further calls. The clone is empty if the copy lacks the compensator interface.
        const ZOP::CZOPDynPtr<WUN::ICalibrationTemperatureCompensator> clone(compensator->Clone());
        if (!clone)
        {
            return false;
        }
        clone->SetReferenceTransformator(reference);
        // Receives the result separately, so a failure inside the call cannot leave transformator
        // half replaced.
        CalibrationTransformatorPtr compensated;
        try
        {
            clone->CreateCompensatedTransformator(compensated, transformator);
        }
        catch (const ZOP::CZOPPtr<ZOP::IException>& e)
        {
            std::string hint;
            if (e)
            {
                // The text of the object-model exception becomes the hint in the new message; if
                // the pointer is empty, the hint stays empty. Exceptions of other types pass
                // through unchanged.
                e->GetText(hint);
            }
            throw CACException("The analysis contains invalid internal data.\n\nThe internal calibration "
                               "information is invalid.\nPlease reload the raw data.\n\n(Hint: '" +
                                   hint + "')",
                               "CalibratorHelper", 64);
        }
        transformator = compensated;
        return true;
    }

    // The functional constants come from the reference and the physical ones from the
    // transformator being recalibrated. Swapping the sources would keep the old calibration and
    // apply it to the reference's measurement conditions. The physical constants are fetched
    // before transformator is overwritten.
    FunctionalConstantsPtr functional;
    reference->GetFunctionalConstants(functional);
    PhysicalConstantsPtr physical;
    transformator->GetPhysicalConstants(physical);
    transformator = CreateTransformatorFromConstants(functional, physical);
    return true;
}

// Source is taken by value, so it holds its own reference and stays valid even if the caller
// passes the same pointer as target. Target is assigned only at the end, after all the checks.
Koru::_Bool MakeTemperatureCompensatedTOFTransformator(CalibrationTransformatorPtr source,
                                                       CalibrationTransformatorPtr& target)
{
    if (!source)
    {
        return false;
    }
    FunctionalConstantsPtr functional;
    source->GetFunctionalConstants(functional);
    const ZOP::CZOPDynPtr<WUN::ICalibrationConstantsFunctionalTOF2> tof2(functional);
    // Queried from the TOF2 view of the same object: the constants must offer both interfaces. An
    // object with only one of them leads to false.
    const ZOP::CZOPDynPtr<WUN::ICalibrationConstantsFunctionalTemperatureCompensation> compensation(tof2);
    if (!tof2)
    {
        return false;
    }
    PhysicalConstantsPtr physical;
    source->GetPhysicalConstants(physical);
    if (!physical || !compensation)
    {
        return false;
    }

    const ZOP::CZOPDynPtr<WUN::ICalibrationConstantsFunctionalTOF1> tof1(tof2);
    // Only coefficients 0 to 2 go into the new constants, together with the two lists and the
    // integer value of the compensation.
    const double k0 = tof1->GetCoefficient(0);
    const double k1 = tof1->GetCoefficient(1);
    const double k2 = tof1->GetCoefficient(2);
    std::vector<double> firstValues;
    compensation->GetFirstValueList(firstValues);
    std::vector<double> factors;
    compensation->GetFactorList(factors);
    const int32_t integerValue = compensation->GetIntegerValue();

    const TemperatureCompensationConstantsPtr created =
        CreateTOFTemperatureCompensationConstants(k0, k1, k2, firstValues, factors, integerValue);
    // Viewed as first-order TOF constants and handed on as functional
    // constants; an object without that view is handed on empty.
    const ZOP::CZOPDynPtr<WUN::ICalibrationConstantsFunctionalTOF1> asTOF1(created);
    target = CreateTransformatorFromConstants(FunctionalConstantsPtr(asTOF1), physical);
    return true;
}

bool ConvertToTemperatureCompensatedTOF(CalibrationTransformatorPtr& transformator)
{
    // A separate target keeps the caller's transformator unchanged when the conversion is refused,
    // for instance because the source is empty or has no TOF2 constants.
    CalibrationTransformatorPtr target;
    if (!MakeTemperatureCompensatedTOFTransformator(transformator, target))
    {
        return false;
    }
    transformator = target;
    return true;
}

TemperatureCompensationConstantsPtr
CreateTOFTemperatureCompensationConstants(double coefficient0, double coefficient1, double coefficient2,
                                          const std::vector<double>& firstValues,
                                          const std::vector<double>& factors, int32_t integerValue)
{
    // The arguments are passed by position: three coefficients, first values, factors, then the
    // integer. The two lists have the same type, so exchanging them would not be caught by the
    // compiler.
    const ZOP::ZOPArguments arguments{ZOP::MakeReal64(coefficient0), ZOP::MakeReal64(coefficient1),
                                      ZOP::MakeReal64(coefficient2), ZOP::MakeReal64Array(firstValues),
                                      ZOP::MakeReal64Array(factors), ZOP::MakeInt32(integerValue)};
    // The created object is returned through its compensation interface; the pointer is empty if
    // the object does not offer it.
    return ZOP::CZOPDynPtr<WUN::ICalibrationConstantsFunctionalTemperatureCompensation>(
        ZOP::CreateZOPObjectWithArgs(WUN::TOFTemperatureCompensationConstantsClassId, kVersion, arguments));
}
