/*
 * Answers object-model calls by working on the toolbox calibrator and wrapping what comes out in
 * new transformator objects. Interface pointers that come in are first narrowed to the library's
 * own classes, since these give access to the calibrator or the constants; an object of another
 * class ends in an exception or, in the two query helpers, in a false result. Wherever a
 * transformator is built from functional and physical constants, CombineConstants does the
 * joining. The registration at the end ties class ids to creator functions, which check their
 * arguments before they build an object.
 */
#include "wun/CalibrationServices.h"

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"
#include "wun/CalibrationConstantsObjects.h"
#include "wun/CalibrationTransformator.h"

#include <cmath>
#include <mutex>

namespace Koru::WUN
{

using namespace KORU::QOR::CalibrationModes;

using KORU::QOR::CCalibrator;

namespace
{

constexpr const char* kComponent = "Koru.WUN";

// File and line are taken inside this helper and are therefore the same for every exception thrown
// through it; the function text passed in is what tells the failing operations apart.
[[noreturn]] void Throw(const char* function, const std::string& message, const char* argument = "")
{
    ZOP::ThrowZOPException({kComponent, __FILE__, __LINE__, function, message, argument});
}

[[noreturn]] void ThrowArgument(const char* function, const char* argument)
{
    Throw(function, ZOP::GetZOPConstant("Koru.ZOP.Exception.ArgumentInvalid"), argument);
}

// The reference points into the object that the caller's pointer holds, so it must not be used
// longer than that pointer. A null pointer fails the cast just as a foreign class does and is
// reported under the argument name.
const CCalibrationTransformator&
OwnTransformator(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator, const char* function,
                 const char* argument)
{
    const CCalibrationTransformator* own = AsOwnTransformator(transformator);
    if (own == nullptr)
    {
        ThrowArgument(function, argument);
    }
    return *own;
}

// Only Deserialize passes a key. Transformators built from constants or from the two compatibility
// numbers start without one, and GetAdditionalParameter then gives an empty pointer.
ZOP::CZOPPtr<ICalibrationTransformator> NewTransformator(const CCalibrator& calibrator, double indexOffset,
                                                         std::optional<ReferenceKey> key = std::nullopt)
{
    return ZOP::CZOPPtr<ICalibrationTransformator>(
        ZOP::NewZOPObject<CCalibrationTransformator>(calibrator, indexOffset, key));
}

// Runs a toolbox operation; its exceptions leave as the object model's.
template <class F> void ToolboxCall(const char* function, F&& call)
{
    // Both toolbox exception families are caught by their base class; the message text is kept
    // while the type changes. Other exceptions, such as std::bad_alloc, pass through as they are.
    try
    {
        call();
    }
    catch (const KORU::QOR::CQORBaseException& e)
    {
        Throw(function, e.what());
    }
    catch (const KORU::QOR::EXCEPTION::CBaseException& e)
    {
        Throw(function, e.what());
    }
}

// The transformator of a functional and a physical constants object of this
// library (physical may be null).
ZOP::CZOPPtr<ICalibrationTransformator> TransformatorFromConstants(const ZOP::IObject* functional,
                                                                   const ZOP::IObject* physical,
                                                                   const char* function)
{
    // The cast of a null pointer gives null, so a missing functional object is refused here
    // together with one of another library.
    const auto* ownFunctional = dynamic_cast<const CFunctionalConstantsBase*>(functional);
    if (ownFunctional == nullptr)
    {
        ThrowArgument(function, "functional");
    }
    // A failed cast alone does not tell a missing object from a foreign one. Null is allowed and
    // is passed on, so the error needs both tests: a pointer was given, and it is not of this
    // library.
    const auto* ownPhysical = dynamic_cast<const CPhysicalConstantsBase*>(physical);
    if (physical != nullptr && ownPhysical == nullptr)
    {
        ThrowArgument(function, "physical");
    }
    const CCalibrationParts parts = CombineConstants(*ownFunctional, ownPhysical);
    return NewTransformator(parts.calibrator, parts.indexOffset);
}

// --- Creation arguments.

void RequireCount(const ZOP::ZOPArguments& arguments, size_t count, const char* function)
{
    // The creators below index the argument list without bounds checks of their own, so this has
    // to run before the first access to an element.
    if (arguments.size() != count)
    {
        Throw(function, ZOP::GetZOPConstant("Koru.ZOP.Exception.ArgumentCount"), "arguments");
    }
}

// The view comes out empty when the argument does not offer interface I, and the error then names
// the parameter. The index must lie below the count that RequireCount has confirmed.
template <class I>
ZOP::CZOPDynPtr<I> Argument(const ZOP::ZOPArguments& arguments, size_t index, const char* function,
                            const char* name)
{
    ZOP::CZOPDynPtr<I> view(arguments[index]);
    if (!view)
    {
        ThrowArgument(function, name);
    }
    return view;
}

} // namespace

// --- Factory ---------------------------------------------------------------------------------

ZOP::CZOPPtr<ZOP::IObject> CCalibrationTransformatorFactory::Clone() const
{
    return ZOP::NewZOPObject<CCalibrationTransformatorFactory>();
}

void CCalibrationTransformatorFactory::CreateCompatibilityTransformator(
    ZOP::CZOPPtr<ICalibrationTransformator>& transformator, double first, double second)
{
    // Cleared before anything can fail, so that both the quiet return and the exception below
    // leave the caller with an empty pointer and not with an earlier transformator.
    transformator = ZOP::CZOPPtr<ICalibrationTransformator>();
    KORU::QOR::CTOFCalibrationConstants constants;
    constants.delay = 0.0;
    constants.m_timebase = 1.0;
    constants.c0 = 0.0;
    constants.c1 = second;
    constants.c2 = 0.0;
    CCalibrator calibrator(1u);
    calibrator.SetCalibConstants(constants);
    // Two outcomes are kept apart: a calibrator that holds no calibration at all is an error and
    // throws, whereas one that holds a calibration with an error status is the quiet case that
    // follows.
    if (!calibrator.IsCalibrated())
    {
        Throw("Koru::WUN::ICalibrationTransformatorFactory::CreateCompatibilityTransformator",
              ZOP::GetZOPConstant("Koru.ZOP.Exception.NotAvailable"));
    }
    // Numbers that make no valid calibration (a second value of 0 or less,
    // or one that is not finite; a start that is not finite) give no
    // transformator: older analyses store such values for spectra without
    // a calibration.
    if (calibrator.GetCalibrationError() != KORU::QOR::CalibrationStatus::kSuccess || !std::isfinite(first))
    {
        return;
    }
    // The axis start travels as the index offset and not as part of the calibration constants. It
    // is added to each index before conversion, which is why a start that is not finite had to be
    // turned away above.
    transformator = NewTransformator(calibrator, first);
}

void CCalibrationTransformatorFactory::CreateTransformator(
    ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
    const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& functional,
    const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& physical)
{
    // The result is assigned only after the build has succeeded, so an exception leaves the
    // caller's pointer as it was. An empty physical pointer is allowed, an empty functional one is
    // not.
    transformator = TransformatorFromConstants(functional.get(), physical.get(),
                                               "Koru::WUN::ICalibrationTransformatorFactory::CreateTransformator");
}

// --- Factory-serialization -------------------------------------------------------------------

ZOP::CZOPPtr<ZOP::IObject> CCalibrationTransformatorFactorySerialization::Clone() const
{
    return ZOP::NewZOPObject<CCalibrationTransformatorFactorySerialization>();
}

void CCalibrationTransformatorFactorySerialization::Serialize(
    const ZOP::CZOPPtr<ICalibrationTransformator>& transformator, std::vector<uint8_t>& bytes)
{
    static const char* const function = "Koru::WUN::ICalibrationTransformatorFactorySerialization::Serialize";
    // Serialization runs on a local copy of the calibrator. Only the calibrator's state goes into
    // the bytes: the transformator's index offset and its index window are held outside the
    // calibrator and are not written.
    CCalibrator calibrator = OwnTransformator(transformator, function, "transformator").GetCalibrator();
    ToolboxCall(function, [&] { calibrator.Serialize(bytes); });
}

void CCalibrationTransformatorFactorySerialization::SerializeWithReferenceKey(
    const ZOP::CZOPPtr<ICalibrationTransformator>& transformator, std::vector<uint8_t>& bytes,
    uint8_t keyPart1, uint8_t keyPart2, uint8_t keyPart3, uint8_t keyPart4)
{
    static const char* const function =
        "Koru::WUN::ICalibrationTransformatorFactorySerialization::SerializeWithReferenceKey";
    // The key written is the one given in this call; a key that the transformator itself may carry
    // from an earlier Deserialize is not consulted.
    CCalibrator calibrator = OwnTransformator(transformator, function, "transformator").GetCalibrator();
    ToolboxCall(function,
                [&] { calibrator.SerializeRefCalib(bytes, keyPart1, keyPart2, keyPart3, keyPart4); });
}

void CCalibrationTransformatorFactorySerialization::Deserialize(ZOP::CZOPPtr<ZOP::IObject>& object,
                                                                const std::vector<uint8_t>& bytes)
{
    // Every early return below relies on this reset to mean "no transformator".
    object.reset();
    std::unique_ptr<KORU::QOR::CCalibratorImp> imp;
    try
    {
        // Unlike in ToolboxCall, an exception here is an answer and not an error: callers may
        // offer bytes of unknown origin and learn from the empty object that they hold no
        // calibrator state.
        imp = KORU::QOR::CCalibratorImp::CreateFromBinaryState(bytes);
    }
    catch (const KORU::QOR::CQORBaseException&)
    {
        // Not a state of a calibrator of the toolbox: no transformator.
        return;
    }
    catch (const KORU::QOR::EXCEPTION::CBaseException&)
    {
        return;
    }
    if (!imp)
    {
        return;
    }
    // The facade is made from the implementation, but the reference key is read from the
    // implementation itself, so imp has to live until the key has been taken.
    const std::unique_ptr<CCalibrator> calibrator = CCalibrator::CreateFromImplementation(*imp);
    if (!calibrator || !calibrator->IsCalibrated())
    {
        return;
    }
    std::optional<ReferenceKey> key;
    if (imp->HasRefCalibKey())
    {
        key = ReferenceKey{imp->GetRefCalibKeyPart1(), imp->GetRefCalibKeyPart2(), imp->GetRefCalibKeyPart3(),
                           imp->GetRefCalibKeyPart4()};
    }
    // The offset starts at 0; should the state carry an integer index offset in the calibrator,
    // the transformator's constructor moves it over.
    object = NewTransformator(*calibrator, 0.0, key);
}

// --- Temperature compensator -----------------------------------------------------------------

ZOP::CZOPPtr<ZOP::IObject> CCalibrationTemperatureCompensator::Clone() const
{
    // Copy-constructed, unlike the factories and utilities, which have no state: the clone has to
    // keep the reference transformator that was set.
    return ZOP::NewZOPObject<CCalibrationTemperatureCompensator>(*this);
}

void CCalibrationTemperatureCompensator::SetReferenceTransformator(
    const ZOP::CZOPPtr<ICalibrationTransformator>& reference)
{
    // Nothing is checked at this point. An unsuitable reference is reported by
    // CreateCompensatedTransformator, and setting an empty pointer brings back the state in which
    // that method throws.
    m_Reference = reference;
}

void CCalibrationTemperatureCompensator::CreateCompensatedTransformator(
    ZOP::CZOPPtr<ICalibrationTransformator>& compensated,
    const ZOP::CZOPPtr<ICalibrationTransformator>& spectrum)
{
    static const char* const function =
        "Koru::WUN::ICalibrationTemperatureCompensator::CreateCompensatedTransformator";
    if (!m_Reference)
    {
        Throw(function, "no reference transformator is set", "reference");
    }
    const CCalibrationTransformator& reference = OwnTransformator(m_Reference, function, "reference");
    const CCalibrationTransformator& own = OwnTransformator(spectrum, function, "spectrum");
    const int32_t mode = reference.GetCalibrationMode();
    // Stricter than CombineConstants, which by its contract accepts different modes as long as
    // both have a TOF data window. Here the reference must be one of the two compensated kinds and
    // the spectrum must have the very same mode, so a first-order reference is not placed on a
    // TOF2 spectrum.
    if ((mode != kModeTOFTemperatureCompensated && mode != kModeTOF2TemperatureCompensated) ||
        own.GetCalibrationMode() != mode)
    {
        Throw(function,
              "the reference calibration (mode " + std::to_string(mode) +
                  ") is not temperature-compensated or does not match the spectrum's calibration (mode " +
                  std::to_string(own.GetCalibrationMode()) + ")",
              "spectrum");
    }
    // The direction matters: the calibration comes from the reference, while the data window, the
    // measured temperatures and the index offset come from the spectrum. Swapping the two would
    // compensate the spectrum's calibration for the temperatures of the reference.
    ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
    reference.GetFunctionalConstants(functional);
    ZOP::CZOPPtr<ICalibrationConstantsPhysical> physical;
    own.GetPhysicalConstants(physical);
    const CCalibrationParts parts =
        CombineConstants(dynamic_cast<const CFunctionalConstantsBase&>(*functional),
                         dynamic_cast<const CPhysicalConstantsBase*>(physical.get()));
    // Assigned last, so a mismatch or a failed combination leaves the caller's pointer untouched.
    compensated = NewTransformator(parts.calibrator, parts.indexOffset);
}

// --- TOF utilities and calibration utilities -------------------------------------------------

ZOP::CZOPPtr<ZOP::IObject> CCalibrationTOFUtilities::Clone() const
{
    return ZOP::NewZOPObject<CCalibrationTOFUtilities>();
}

double CCalibrationTOFUtilities::ConvertToToolboxTOFConstant(double linearCoefficient) const
{
    // A coefficient of 1000 gives 1e12 / 1e6 = 1e6, and -1000 gives the same, as the sign is lost
    // in the square. Zero is mapped to 0 to keep the division from giving infinity.
    return linearCoefficient != 0.0 ? 1e12 / (linearCoefficient * linearCoefficient) : 0.0;
}

ZOP::CZOPPtr<ZOP::IObject> CCalibrationUtilities::Clone() const
{
    return ZOP::NewZOPObject<CCalibrationUtilities>();
}

_Bool CCalibrationUtilities::IsHPC(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator) const
{
    const CCalibrationTransformator* own = AsOwnTransformator(transformator);
    // A query and not an operation: a null or foreign transformator gives false here instead of an
    // exception.
    return own != nullptr && own->GetCalibrator().GetHPCUse();
}

bool CCalibrationUtilities::GetIndexBounds(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                           int32_t& first, int32_t& last) const
{
    const CCalibrationTransformator* own = AsOwnTransformator(transformator);
    if (own == nullptr || !own->HasIndexBounds())
    {
        return false;
    }
    // The bounds are kept as doubles and are rounded to the nearest index, halves away from zero:
    // 99.5 is reported as 100. Both outputs are left untouched when the method returns false.
    first = NearestIndex(own->GetLowerBound());
    last = NearestIndex(own->GetUpperBound());
    return true;
}

// --- Registration ----------------------------------------------------------------------------

namespace
{

template <class T> ZOP::ZOPCreator WithoutArguments(const char* function)
{
    // The lambda keeps the pointer and not the text, so function must be a string literal or live
    // as long as the registration does.
    return [function](const ZOP::ZOPArguments& arguments) -> ZOP::CZOPPtr<ZOP::IObject>
    {
        RequireCount(arguments, 0, function);
        return ZOP::NewZOPObject<T>();
    };
}

ZOP::CZOPPtr<ZOP::IObject> CreateIndexBoundsChecker(const ZOP::ZOPArguments& arguments)
{
    static const char* const function = "Koru::WUN::CreateIndexBoundsChecker";
    RequireCount(arguments, 3, function);
    // This has to be a named local: it keeps the object alive while own refers into it.
    const auto transformator = Argument<ICalibrationTransformator>(arguments, 0, function, "transformator");
    const CCalibrationTransformator& own = OwnTransformator(transformator, function, "transformator");
    const double lower = Argument<ZOP::IReal64>(arguments, 1, function, "lower")->GetValue();
    const double upper = Argument<ZOP::IReal64>(arguments, 2, function, "upper")->GetValue();
    // The new object is a copy of the source with the window set afterwards. If the source already
    // has a window, the new one replaces it and the two are not intersected.
    return ZOP::NewZOPObject<CIndexBoundsCheckedTransformator>(own, lower, upper);
}

ZOP::CZOPPtr<ZOP::IObject> CreateTOFTemperatureCompensationObject(const ZOP::ZOPArguments& arguments)
{
    static const char* const function = "Koru::WUN::CreateTOFTemperatureCompensationConstants";
    // Count and types are all that is checked at this point; the lists and the compensation mode
    // are handed on as given.
    RequireCount(arguments, 6, function);
    const double c0 = Argument<ZOP::IReal64>(arguments, 0, function, "c0")->GetValue();
    const double c1 = Argument<ZOP::IReal64>(arguments, 1, function, "c1")->GetValue();
    const double c2 = Argument<ZOP::IReal64>(arguments, 2, function, "c2")->GetValue();
    // The view is a temporary that ends with this statement, so the list is copied into a vector
    // of its own.
    const std::vector<double> tempCalib =
        Argument<ZOP::IReal64Array>(arguments, 3, function, "firstValueList")->GetValue();
    const std::vector<double> factor =
        Argument<ZOP::IReal64Array>(arguments, 4, function, "factorList")->GetValue();
    const int32_t mode = Argument<ZOP::IInt32>(arguments, 5, function, "integerValue")->GetValue();
    return ZOP::CZOPPtr<ZOP::IObject>(
        MakeTOFTemperatureCompensationConstants(c0, c1, c2, tempCalib, factor, mode));
}

// The linear calibration of an x axis: mass = first x + step * index, the
// raw value being the index.
ZOP::CZOPPtr<ZOP::IObject> CreateFunctionalLinearConstants(const ZOP::ZOPArguments& arguments)
{
    static const char* const function = "Koru::WUN::CreateFunctionalLinearCalibrationConstants";
    RequireCount(arguments, 2, function);
    const double firstX = Argument<ZOP::IReal64>(arguments, 0, function, "firstX")->GetValue();
    const double step = Argument<ZOP::IReal64>(arguments, 1, function, "step")->GetValue();
    // Tested before the constants are made, so an unusable axis never becomes an object. The error
    // names the step even when the first x is the cause.
    if (!KORU::QOR::IsUsableLinearAxis(firstX, step))
    {
        Throw(function, ZOP::GetZOPConstant("Koru.ZOP.Exception.NotAvailable"), "step");
    }
    // With a first x of 50 and a step of 0.25, index 0 lies at mass 50 and index 4 at mass 51. A
    // linear axis has no HPC record, hence the null.
    return ZOP::CZOPPtr<ZOP::IObject>(
        MakeFunctionalConstants(kModeLinear, KORU::QOR::CLinearCalibrationConstants(firstX, step), nullptr));
}

ZOP::CZOPPtr<ZOP::IObject> CreatePhysicalLinearConstants(const ZOP::ZOPArguments& arguments)
{
    RequireCount(arguments, 0, "Koru::WUN::CreatePhysicalLinearCalibrationConstants");
    // The functional constants already describe a linear axis completely, so its physical
    // counterpart is a default object of the same mode with index offset 0.
    return ZOP::CZOPPtr<ZOP::IObject>(
        MakePhysicalConstants(kModeLinear, KORU::QOR::CLinearCalibrationConstants(), 0.0));
}

ZOP::CZOPPtr<ZOP::IObject> CreateTransformatorFromArguments(const ZOP::ZOPArguments& arguments)
{
    static const char* const function = "Koru::WUN::CreateLinearCalibrationTransformator";
    RequireCount(arguments, 2, function);
    // The arguments go on as plain objects, because TransformatorFromConstants does the type
    // checks itself. That lets the second one be null, and the mode is not restricted to linear
    // here.
    return ZOP::CZOPPtr<ZOP::IObject>(
        TransformatorFromConstants(arguments[0].get(), arguments[1].get(), function));
}

} // namespace

void RegisterCalibrationInterfaceClasses()
{
    static std::once_flag once;
    // Concurrent first callers wait until the registration has finished. If it throws, the flag
    // stays unset and the next call runs the whole list again.
    std::call_once(
        once,
        []
        {
            const std::string version = ZOP::ZOPVersion;
            ZOP::RegisterZOPClass(CalibrationTransformatorFactoryClassId, version,
                                  WithoutArguments<CCalibrationTransformatorFactory>(
                                      "Koru::WUN::CreateCalibrationTransformatorFactory"));
            ZOP::RegisterZOPClass(CalibrationTransformatorFactorySerializationClassId, version,
                                  WithoutArguments<CCalibrationTransformatorFactorySerialization>(
                                      "Koru::WUN::CreateCalibrationTransformatorFactorySerialization"));
            ZOP::RegisterZOPClass(CalibrationTemperatureCompensatorClassId, version,
                                  WithoutArguments<CCalibrationTemperatureCompensator>(
                                      "Koru::WUN::CreateCalibrationTemperatureCompensator"));
            ZOP::RegisterZOPClass(
                CalibrationTOFUtilitiesClassId, version,
                WithoutArguments<CCalibrationTOFUtilities>("Koru::WUN::CreateCalibrationTOFUtilities"));
            ZOP::RegisterZOPClass(
                CalibrationUtilitiesClassId, version,
                WithoutArguments<CCalibrationUtilities>("Koru::WUN::CreateCalibrationUtilities"));
            ZOP::RegisterZOPClass(CalibrationTransformatorIndexBoundsCheckerClassId, version,
                                  &CreateIndexBoundsChecker);
            ZOP::RegisterZOPClass(TOFTemperatureCompensationConstantsClassId, version,
                                  &CreateTOFTemperatureCompensationObject);
            ZOP::RegisterZOPClass(FunctionalLinearCalibrationConstantsClassId, version,
                                  &CreateFunctionalLinearConstants);
            ZOP::RegisterZOPClass(PhysicalLinearCalibrationConstantsClassId, version,
                                  &CreatePhysicalLinearConstants);
            ZOP::RegisterZOPClass(LinearCalibrationTransformatorClassId, version,
                                  &CreateTransformatorFromArguments);
        });
}

} // namespace Koru::WUN
