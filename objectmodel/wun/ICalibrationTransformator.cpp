/*
 * Supplies the default bodies of the transformator's optional operations. Each one goes straight
 * to a shared helper that throws the "not available" exception with the operation's name. None
 * falls back on another, so an implementation has to override each operation its callers use,
 * scalar and vector forms alike.
 */
#include "objectmodel/wun/ICalibrationTransformator.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"

namespace Koru::WUN
{

namespace
{

// File and line are the same for each caller, so the function text is what identifies the
// operation; keep it in step when renaming a method. Being noreturn, the helper lets the bodies
// with a result end without a return statement.
[[noreturn]] void ThrowNotOffered(const char* function)
{
    ZOP::ThrowZOPException({"Koru.WUN", __FILE__, __LINE__, function,
                            ZOP::GetZOPConstant("Koru.ZOP.Exception.NotAvailable"), ""});
}

} // namespace

// Throws instead of answering false, so a missing comparison cannot pass for a difference.
bool ICalibrationTransformator::IsEqual(const ZOP::CZOPPtr<ICalibrationTransformator>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::IsEqual");
}

// Nothing has been changed when this throws; the same goes for SetRawRange.
void ICalibrationTransformator::SetPhysicalConstants(const ZOP::CZOPPtr<ICalibrationConstantsPhysical>&)
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::SetPhysicalConstants");
}

void ICalibrationTransformator::SetRawRange(double, double)
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::SetRawRange");
}

// The output vector is neither cleared nor resized before the throw, here and in the other vector
// conversions.
void ICalibrationTransformator::RawToMasses(const std::vector<double>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::RawToMasses");
}

// Overriding this does not make RawToMasses work, which does not loop over it.
double ICalibrationTransformator::RawToMass(double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::RawToMass");
}

double ICalibrationTransformator::MassToRaw(double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassToRaw");
}

void ICalibrationTransformator::MassesToRaw(const std::vector<double>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassesToRaw");
}

void ICalibrationTransformator::RawToDIndices(const std::vector<double>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::RawToDIndices");
}

double ICalibrationTransformator::RawWidthToMassWidth(double, double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::RawWidthToMassWidth");
}

// Not routed through DIndexToMass, although an integer index is a special case of a fractional
// one.
double ICalibrationTransformator::IndexToMass(int32_t) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::IndexToMass");
}

double ICalibrationTransformator::DIndexToMass(double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::DIndexToMass");
}

// No index serves as an error mark; a caller learns of the missing conversion only by the
// exception.
int32_t ICalibrationTransformator::MassToIndex(double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassToIndex");
}

double ICalibrationTransformator::MassToDIndex(double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassToDIndex");
}

void ICalibrationTransformator::IndicesToMasses(const std::vector<uint32_t>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::IndicesToMasses");
}

void ICalibrationTransformator::DIndicesToMasses(const std::vector<double>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::DIndicesToMasses");
}

void ICalibrationTransformator::MassesToDIndices(const std::vector<double>&, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassesToDIndices");
}

// The bounds are not looked at, so even a range of one index throws.
void ICalibrationTransformator::IndexRangeToMasses(int32_t, int32_t, std::vector<double>&) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::IndexRangeToMasses");
}

double ICalibrationTransformator::MassWidthToIndexWidth(double, double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::MassWidthToIndexWidth");
}

// Not derived from MassWidthToIndexWidth; a class that offers one width conversion must override
// the other as well to offer both.
double ICalibrationTransformator::IndexWidthToMassWidth(double, double) const
{
    ThrowNotOffered("Koru::WUN::ICalibrationTransformator::IndexWidthToMassWidth");
}

} // namespace Koru::WUN
