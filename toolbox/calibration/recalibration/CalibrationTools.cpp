#include "toolbox/calibration/recalibration/CalibrationTools.h"

#include "objectmodel/wun/CalibrationFactories.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <cmath>

namespace KORU::QOR
{

using namespace CALIBRATION_TOOLS;
using Koru::WUN::Transformation::ToTransformator;

namespace
{

bool EitherEmpty(const CalibrationTransformatorPtr& source, const CalibrationTransformatorPtr& target)
{
    return !source || !target;
}

// The value of a stretch rescaled from its source to its target mass span.
double RescaledSpan(double a, double b, double sa, double sb, double ta, double tb, double value)
{
    if (std::fabs(sb - sa) > 1e-12 && std::fabs(a - b) > 0.0)
    {
        return (tb - ta) * value / (sb - sa);
    }
    return value;
}

} // namespace

uint32_t CCalibrationTools::TransferPosition(double& mass, CalibrationTransformatorPtr source,
                                             CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    try
    {
        const double raw = source->MassToRaw(mass);
        mass = target->RawToMass(raw);
        return kDone;
    }
    catch (...)
    {
        return kExceptionCaught;
    }
}

uint32_t CCalibrationTools::TransferPosition(double& mass, const CCalibrator& source,
                                             const CCalibrator& target) const
{
    try
    {
        const CalibrationTransformatorPtr s = ToTransformator(source);
        const CalibrationTransformatorPtr t = ToTransformator(target);
        return TransferPosition(mass, s, t);
    }
    catch (...)
    {
        return kExceptionCaught;
    }
}

uint32_t CCalibrationTools::TransferWidth(double mass, double& width, CalibrationTransformatorPtr source,
                                          CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    double moved = mass;
    const uint32_t status = TransferPosition(moved, source, target);
    if (status != kDone)
    {
        return status;
    }
    const double points = source->MassWidthToIndexWidth(mass, width);
    width = target->IndexWidthToMassWidth(moved, points);
    return kDone;
}

uint32_t CCalibrationTools::TransferWidth(double mass, double& width, const CCalibrator& source,
                                          const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferWidth(mass, width, s, t);
}

uint32_t CCalibrationTools::TransferSpan(double a, double b, double& value, CalibrationTransformatorPtr source,
                                         CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    try
    {
        const double sa = source->DIndexToMass(a);
        const double sb = source->DIndexToMass(b);
        const double ta = target->DIndexToMass(a);
        const double tb = target->DIndexToMass(b);
        value = RescaledSpan(a, b, sa, sb, ta, tb, value);
        return kDone;
    }
    catch (...)
    {
        return kExceptionCaught;
    }
}

uint32_t CCalibrationTools::TransferSpan(double a, double b, double& value, const CCalibrator& source,
                                         const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferSpan(a, b, value, s, t);
}

uint32_t CCalibrationTools::TransferPositions(std::vector<double>& masses, CalibrationTransformatorPtr source,
                                              CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    std::vector<double> raw;
    std::vector<double> moved;
    try
    {
        source->MassesToRaw(masses, raw);
        target->RawToMasses(raw, moved);
    }
    catch (...)
    {
        return kExceptionCaught;
    }
    if (moved.size() != masses.size())
    {
        // A conversion that does not give one value per mass is a failed one.
        return kExceptionCaught;
    }
    masses.swap(moved);
    return kDone;
}

uint32_t CCalibrationTools::TransferPositions(std::vector<double>& masses, const CCalibrator& source,
                                              const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferPositions(masses, s, t);
}

uint32_t CCalibrationTools::TransferWidths(const std::vector<double>& masses, std::vector<double>& widths,
                                           CalibrationTransformatorPtr source,
                                           CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    if (widths.size() < masses.size())
    {
        return kSizeMismatch;
    }
    std::vector<double> moved = masses;
    const uint32_t status = TransferPositions(moved, source, target);
    if (status != kDone)
    {
        return status;
    }
    std::vector<double> result = widths;
    for (size_t i = 0; i < masses.size(); ++i)
    {
        result[i] = target->IndexWidthToMassWidth(moved[i], source->MassWidthToIndexWidth(masses[i], widths[i]));
    }
    widths.swap(result);
    return kDone;
}

uint32_t CCalibrationTools::TransferWidths(const std::vector<double>& masses, std::vector<double>& widths,
                                           const CCalibrator& source, const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferWidths(masses, widths, s, t);
}

uint32_t CCalibrationTools::TransferSpans(const std::vector<double>& left, const std::vector<double>& right,
                                          std::vector<double>& values, CalibrationTransformatorPtr source,
                                          CalibrationTransformatorPtr target) const
{
    if (EitherEmpty(source, target))
    {
        return kEmptyTransformator;
    }
    const size_t n = values.size();
    if (left.size() < n || right.size() < n)
    {
        return kSizeMismatch;
    }
    const auto count = static_cast<std::ptrdiff_t>(n);
    const std::vector<double> l(left.begin(), left.begin() + count);
    const std::vector<double> r(right.begin(), right.begin() + count);
    std::vector<double> sl(n, 0.0);
    std::vector<double> sr(n, 0.0);
    std::vector<double> tl(n, 0.0);
    std::vector<double> tr(n, 0.0);
    try
    {
        source->DIndicesToMasses(l, sl);
        source->DIndicesToMasses(r, sr);
        target->DIndicesToMasses(l, tl);
        target->DIndicesToMasses(r, tr);
    }
    catch (...)
    {
        return kExceptionCaught;
    }
    if (sl.size() != n || sr.size() != n || tl.size() != n || tr.size() != n)
    {
        return kExceptionCaught;
    }
    for (size_t i = 0; i < n; ++i)
    {
        values[i] = RescaledSpan(l[i], r[i], sl[i], sr[i], tl[i], tr[i], values[i]);
    }
    return kDone;
}

uint32_t CCalibrationTools::TransferSpans(const std::vector<double>& left, const std::vector<double>& right,
                                          std::vector<double>& values, const CCalibrator& source,
                                          const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferSpans(left, right, values, s, t);
}

bool CCalibrationTools::AreEqual(const CCalibrator& a, const CCalibrator& b) const
{
    const CalibrationTransformatorPtr ta = ToTransformator(a);
    const CalibrationTransformatorPtr tb = ToTransformator(b);
    if (EitherEmpty(ta, tb))
    {
        return false;
    }
    return ta->IsEqual(tb);
}

bool CCalibrationTools::AreSerializedEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const
{
    const OMRA::TransformatorFactorySerializationPtr factory = OMRA::CreateCalibrationTransformatorFactorySerialization();
    if (!factory)
    {
        return false;
    }
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> objectA;
    factory->Deserialize(objectA, a);
    const CalibrationTransformatorPtr ta = Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(objectA);
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> objectB;
    factory->Deserialize(objectB, b);
    const CalibrationTransformatorPtr tb = Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(objectB);
    if (EitherEmpty(ta, tb))
    {
        return false;
    }
    return ta->IsEqual(tb);
}

} // namespace KORU::QOR
