/*
 * Answers yes-or-no questions about a transformator by viewing its functional constants through
 * one interface after another and, except for the linear form, checking that the matching
 * coefficient is not zero. The Nonexclusively tests look at properties that may overlap, and
 * IsQuadratic, IsQuadraticEnhanced and IsLinear combine them to rule the overlaps out. The HPC
 * answer comes from a named singleton instead. No result is kept between calls, so a combined test
 * may fetch the constants several times.
 */
#include "toolbox/calibration/TransformationUtilities.h"

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/WunClassIds.h"

#include <algorithm>
#include <cmath>

namespace Koru::WUN::Utilities
{

namespace
{

constexpr const char* kHeader = "toolbox/calibration/TransformationUtilities.h";

// The place of each test in the messages of its empty-pointer exception.
struct CTestName
{
    const char* name;
    int32_t line;
};

// The numbers are plain data that go into the exception as written; moving code does not update
// them.
constexpr CTestName kNonexclusivelyHPC{"Koru::WUN::Utilities::IsNonexclusivelyHPC", 260};
constexpr CTestName kNonexclusivelyCubic{"Koru::WUN::Utilities::IsNonexclusivelyCubic", 266};
constexpr CTestName kNonexclusivelyCubicEnhanced{"Koru::WUN::Utilities::IsNonexclusivelyCubicEnhanced", 282};
constexpr CTestName kNonexclusivelyQuadratic{"Koru::WUN::Utilities::IsNonexclusivelyQuadratic", 300};
constexpr CTestName kNonexclusivelyQuadraticEnhanced{
    "Koru::WUN::Utilities::IsNonexclusivelyQuadraticEnhanced", 315};
constexpr CTestName kNonexclusivelyLinear{"Koru::WUN::Utilities::IsNonexclusivelyLinear", 334};
constexpr CTestName kCubicEnhanced{"Koru::WUN::Utilities::IsCubicEnhanced", 367};
constexpr CTestName kQuadratic{"Koru::WUN::Utilities::IsQuadratic", 373};
constexpr CTestName kQuadraticEnhanced{"Koru::WUN::Utilities::IsQuadraticEnhanced", 387};
constexpr CTestName kLinear{"Koru::WUN::Utilities::IsLinear", 399};

void RequireTransformator(const TransformatorPtr& transformator, const CTestName& test)
{
    if (transformator)
    {
        return;
    }
    // The 6 is the number of arguments after it and has to change with them.
    const ZOP::CZOPPtr<ZOP::IObject> created = ZOP::CreateZOPObjectWithArgs(
        ZOP::ExceptionClassId, 6, ZOP::MakeString("ZOP"), ZOP::MakeString(kHeader), ZOP::MakeInt32(test.line),
        ZOP::MakeString(test.name), ZOP::MakeString(ZOP::GetZOPConstant("Koru.ZOP.Exception.ObjectInvalid1")),
        ZOP::MakeString("ICalibrationTransformatorPtr"));
    // The new object is viewed as IException and thrown as a CZOPPtr to that interface, which is
    // the type a handler has to catch.
    throw ZOP::CZOPPtr<ZOP::IException>(ZOP::CZOPDynPtr<ZOP::IException>(created));
}

bool IsZero(double value)
{
    constexpr double epsilon = 2.220446049250313e-16;
    // The tolerance scales with the value itself, so there is no absolute threshold: 1e-300 is
    // larger than 3 eps * 1e-300 and counts as a set coefficient.
    return std::fabs(value - 0.0) <= 3.0 * epsilon * std::max(std::fabs(value), 0.0);
}

// The functional constants viewed as I; asked for anew on every use.
template <class I> ZOP::CZOPDynPtr<I> View(const TransformatorPtr& transformator)
{
    // An empty view means that the constants do not offer I, so callers test it before they read a
    // coefficient.
    ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
    transformator->GetFunctionalConstants(functional);
    return ZOP::CZOPDynPtr<I>(functional);
}

bool HasEnhancement(const TransformatorPtr& transformator)
{
    const auto tof2 = View<ICalibrationConstantsFunctionalTOF2>(transformator);
    return tof2 && !IsZero(tof2->GetEnhancementTerm());
}

} // namespace

ZOP::CZOPPtr<ICalibrationUtilities> GetCalibrationUtilities()
{
    ZOP::CZOPDynPtr<ICalibrationUtilities> utilities(ZOP::GetZOPSingleton(CalibrationUtilitiesSingletonName));
    if (!utilities)
    {
        // An existing object without the interface leads here as well, so the result can still be
        // empty and IsHPC has to test it.
        utilities = ZOP::CZOPDynPtr<ICalibrationUtilities>(
            ZOP::CreateZOPSingleton(CalibrationUtilitiesSingletonName, CalibrationUtilitiesClassId));
    }
    return utilities;
}

_Bool IsHPC(TransformatorPtr transformator)
{
    const ZOP::CZOPPtr<ICalibrationUtilities> utilities = GetCalibrationUtilities();
    if (!utilities)
    {
        // Without utilities the answer is no, so their absence does not keep IsQuadratic or
        // IsLinear from being true.
        return false;
    }
    return utilities->IsHPC(transformator);
}

_Bool IsNonexclusivelyHPC(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kNonexclusivelyHPC);
    return IsHPC(transformator);
}

_Bool IsNonexclusivelyCubic(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kNonexclusivelyCubic);
    const auto cubic = View<ICalibrationConstantsFunctionalComputationCubic>(transformator);
    return cubic && !IsZero(cubic->GetCubicCoefficient());
}

_Bool IsNonexclusivelyCubicEnhanced(TransformatorPtr transformator)
{
    // IsNonexclusivelyCubic makes the same check, but its exception would carry its own name
    // instead of that of the test the caller used. The other combined tests repeat the check for
    // the same reason.
    RequireTransformator(transformator, kNonexclusivelyCubicEnhanced);
    return IsNonexclusivelyCubic(transformator) && HasEnhancement(transformator);
}

_Bool IsNonexclusivelyQuadratic(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kNonexclusivelyQuadratic);
    const auto quadratic = View<ICalibrationConstantsFunctionalComputationQuadratic>(transformator);
    return quadratic && !IsZero(quadratic->GetQuadraticCoefficient());
}

_Bool IsNonexclusivelyQuadraticEnhanced(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kNonexclusivelyQuadraticEnhanced);
    return IsNonexclusivelyQuadratic(transformator) && HasEnhancement(transformator);
}

_Bool IsNonexclusivelyLinear(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kNonexclusivelyLinear);
    // The interface alone decides, so a linear coefficient of zero still counts as linear.
    return bool(View<ICalibrationConstantsFunctionalComputationLinear>(transformator));
}

_Bool IsCubicEnhanced(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kCubicEnhanced);
    return IsNonexclusivelyCubicEnhanced(transformator);
}

_Bool IsQuadratic(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kQuadratic);
    // With quadratic coefficient 2, cubic 0, enhancement term 0 and no HPC this is true. An
    // enhancement term of 0.5 makes it false and IsQuadraticEnhanced true.
    return IsNonexclusivelyQuadratic(transformator) && !IsNonexclusivelyQuadraticEnhanced(transformator) &&
           !IsNonexclusivelyCubic(transformator) && !IsNonexclusivelyHPC(transformator);
}

_Bool IsQuadraticEnhanced(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kQuadraticEnhanced);
    // Both parts share the enhancement test, so the second one comes down to a cubic coefficient
    // that is zero or not offered.
    return IsNonexclusivelyQuadraticEnhanced(transformator) && !IsNonexclusivelyCubicEnhanced(transformator);
}

_Bool IsLinear(TransformatorPtr transformator)
{
    RequireTransformator(transformator, kLinear);
    // Constants that offer the quadratic interface still pass as linear when their quadratic
    // coefficient is zero.
    return IsNonexclusivelyLinear(transformator) && !IsNonexclusivelyQuadratic(transformator) &&
           !IsNonexclusivelyHPC(transformator);
}

} // namespace Koru::WUN::Utilities
