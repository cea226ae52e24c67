/*
 * Converts between the CCalibrator facade and object-model transformators in both directions, with
 * the binary calibrator state as the bridge. The bytes build the target object; then the
 * temperature-compensation factors, the index offset and the index bounds are carried over one by
 * one. Bounds belong to a separate checker object around the transformator, which is created or
 * looked for last. The serialization factory and the TOF utilities are created on first use and
 * shared by later calls.
 */
#include "toolbox/calibration/WUN2QORConversion.h"

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Koru::WUN::Transformation
{

using namespace KORU::QOR::CalibrationModes;

using KORU::QOR::CCalibrator;

namespace
{

constexpr const char* kVersion = WunClassVersion;
constexpr int32_t kUnboundedLower = std::numeric_limits<int32_t>::min();
constexpr int32_t kUnboundedUpper = std::numeric_limits<int32_t>::max();

// The nearest whole number, halves away from zero, so that a whole offset
// or bound comes back as itself also when it is negative (x + 0.5
// truncated toward zero would turn -3 into -2); values beyond the 32-bit
// range (and NaN, which gives 0) are saturated instead of converted with
// undefined results.
int32_t ToWholeIndex(double x)
{
    const double rounded = std::round(x);
    // NaN has to be caught first, since it fails both range comparisons below and would reach the
    // cast.
    if (std::isnan(rounded))
    {
        return 0;
    }
    if (rounded <= static_cast<double>(kUnboundedLower))
    {
        return kUnboundedLower;
    }
    if (rounded >= static_cast<double>(kUnboundedUpper))
    {
        return kUnboundedUpper;
    }
    // Only values strictly inside the range get here: -2.5 has become -3 and 2.5 has become 3,
    // while 3e9 was already cut to 2147483647.
    return static_cast<int32_t>(rounded);
}

// The temperature-compensation factors of a compensated facade.
std::vector<double> FactorsOf(const CCalibrator& calibrator, int32_t mode)
{
    // Any mode other than the TOF one is read as TOF2, so callers must have checked
    // IsTemperatureCompensated first.
    if (mode == kModeTOFTemperatureCompensated)
    {
        KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants constants;
        calibrator.GetCalibConstants(constants);
        return constants.Factor;
    }
    KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants constants;
    calibrator.GetCalibConstants(constants);
    return constants.Factor;
}

// The facade's constants with their factors replaced by v (when v holds
// any), applied again.
template <class TC> void ReapplyFactors(CCalibrator& calibrator, const std::vector<double>& v)
{
    TC constants;
    calibrator.GetCalibConstants(constants);
    // An empty list leaves the facade's own factors in place; the constants are set again all the
    // same.
    if (!v.empty())
    {
        constants.Factor = v;
    }
    calibrator.SetCalibConstants(constants);
}

ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation>
CompensationOf(const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& functional)
{
    return ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation>(functional);
}

} // namespace

ZOP::CZOPPtr<ICalibrationTransformatorFactorySerialization> GetTransformatorFactorySerialization()
{
    // A function-local static is initialised once, on the first call, even with several threads.
    // Whatever that call obtained, an empty pointer included, is returned from then on.
    static const ZOP::CZOPPtr<ICalibrationTransformatorFactorySerialization> factory =
        ZOP::CZOPDynPtr<ICalibrationTransformatorFactorySerialization>(
            ZOP::CreateZOPObject(CalibrationTransformatorFactorySerializationClassId, kVersion));
    return factory;
}

ZOP::CZOPPtr<ICalibrationTOFUtilities> GetTOFUtilities()
{
    static const ZOP::CZOPPtr<ICalibrationTOFUtilities> utilities = ZOP::CZOPDynPtr<ICalibrationTOFUtilities>(
        ZOP::CreateZOPObject(CalibrationTOFUtilitiesClassId, kVersion));
    return utilities;
}

double ConvertTOFConstant(double c1)
{
    return GetTOFUtilities()->ConvertToToolboxTOFConstant(c1);
}

ZOP::CZOPPtr<ICalibrationTransformatorIndexBoundsChecker>
CreateIndexBoundsChecker(ZOP::CZOPPtr<ICalibrationTransformator> transformator, double lower, double upper)
{
    const ZOP::ZOPArguments arguments{ZOP::CZOPPtr<ZOP::IObject>(transformator), ZOP::MakeReal64(lower),
                                      ZOP::MakeReal64(upper)};
    return ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker>(
        ZOP::CreateZOPObjectWithArgs(CalibrationTransformatorIndexBoundsCheckerClassId, kVersion, arguments));
}

ZOP::CZOPPtr<ICalibrationTransformator> ToTransformator(const CCalibrator& calibrator)
{
    CCalibrator facade = calibrator;
    std::vector<uint8_t> bytes;
    facade.Serialize(bytes);

    ZOP::CZOPPtr<ZOP::IObject> object;
    GetTransformatorFactorySerialization()->Deserialize(object, bytes);
    ZOP::CZOPPtr<ICalibrationTransformator> transformator =
        ZOP::CZOPDynPtr<ICalibrationTransformator>(object);
    // The deserialized object may not offer the transformator interface; the caller then gets an
    // empty pointer and has to test for it.
    if (!transformator)
    {
        return {};
    }

    const int32_t mode = transformator->GetCalibrationMode();
    if (IsTemperatureCompensated(mode))
    {
        const std::vector<double> factors = FactorsOf(facade, mode);
        if (!factors.empty())
        {
            ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
            transformator->GetFunctionalConstants(functional);
            CompensationOf(functional)->SetFactorList(factors);
            // Handing the changed constants back makes the factors count even if
            // GetFunctionalConstants gave out a copy.
            transformator->SetFunctionalConstants(functional);
        }
    }

    // The offset is set before any wrapping, so it goes to the transformator itself and not to the
    // checker.
    transformator->SetIndexOffset(static_cast<double>(facade.GetIndexOffset()));

    int32_t lower = kUnboundedLower;
    int32_t upper = kUnboundedUpper;
    facade.GetIndexBounds(lower, upper);
    // Only both extremes together mean unbounded. With lower 0 and upper 2147483647 a checker is
    // still created.
    if (lower == kUnboundedLower && upper == kUnboundedUpper)
    {
        return transformator;
    }
    return CreateIndexBoundsChecker(transformator, lower, upper);
}

CCalibrator ToCalibrator(ZOP::CZOPPtr<ICalibrationTransformator> transformator)
{
    if (!transformator)
    {
        // An empty transformator is not an error here: the caller gets a calibrator constructed
        // from the code 5.
        return CCalibrator(5u);
    }

    std::vector<uint8_t> bytes;
    ZOP::CZOPPtr<IAdditionalParameter> parameter;
    transformator->GetAdditionalParameter(parameter);
    // An additional parameter with reference info selects the record with the reference key;
    // anything else takes the plain form.
    if (ZOP::CZOPDynPtr<IAdditionalParameterReferenceInfo>(parameter))
    {
        GetTransformatorFactorySerialization()->SerializeWithReferenceKey(transformator, bytes, 0, 0, 0, 0);
    }
    else
    {
        GetTransformatorFactorySerialization()->Serialize(transformator, bytes);
    }

    std::unique_ptr<CCalibrator> facade = CCalibrator::CreateFromBinaryState(bytes);

    const int32_t mode = transformator->GetCalibrationMode();
    if (IsTemperatureCompensated(mode))
    {
        ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
        transformator->GetFunctionalConstants(functional);
        std::vector<double> factors;
        CompensationOf(functional)->GetFactorList(factors);
        // The constants type has to fit the facade's mode, the same split that FactorsOf makes in
        // the other direction.
        if (mode == kModeTOFTemperatureCompensated)
        {
            ReapplyFactors<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(*facade, factors);
        }
        else
        {
            ReapplyFactors<KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants>(*facade, factors);
        }
    }

    // The facade takes whole offsets, so a fractional one is rounded: 1.6 becomes 2.
    facade->SetIndexOffset(ToWholeIndex(transformator->GetIndexOffset()));

    // Only the checker offers bounds. For a bare transformator the facade keeps those it got from
    // CreateFromBinaryState.
    ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker> checker(transformator);
    if (checker)
    {
        // A negative upper bound turns into a large unsigned value, which
        // the facade takes as unbounded.
        facade->SetIndexBounds(ToWholeIndex(checker->GetLowerIndexBound()),
                               static_cast<uint32_t>(ToWholeIndex(checker->GetUpperIndexBound())));
    }
    return CCalibrator(*facade);
}

void GetMainCalibConstants(ZOP::CZOPPtr<ICalibrationTransformator> transformator, double& c0, double& c1,
                           double& c2)
{
    if (!transformator)
    {
        // The outputs keep the caller's values in this case, so the caller should set them
        // beforehand.
        return;
    }
    ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
    transformator->GetFunctionalConstants(functional);
    // The cubic form includes the quadratic one; only its quadratic part is read.
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationQuadratic> quadratic(functional);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationLinear> linear(functional);
    // The quadratic view is tried first because constants may offer both forms, and the linear
    // branch would set c2 to 0.
    if (quadratic)
    {
        c0 = quadratic->GetConstantCoefficient();
        c1 = quadratic->GetLinearCoefficient();
        c2 = quadratic->GetQuadraticCoefficient();
    }
    else if (linear)
    {
        c0 = linear->GetConstantCoefficient();
        c1 = linear->GetLinearCoefficient();
        c2 = 0.0;
    }
    else
    {
        throw std::runtime_error("cannot extract main calib constants");
    }
    switch (transformator->GetCalibrationMode())
    {
    case 1:
    case 9:
    case 12:
    case 13:
        // The conversion follows both branches and touches c1 only. In modes other than these
        // four, c1 is returned as read.
        c1 = ConvertTOFConstant(c1);
        break;
    default:
        break;
    }
}

} // namespace Koru::WUN::Transformation
