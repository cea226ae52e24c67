#include "formats/qel/objects/TransformatorCalls.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::QEL
{

namespace
{

// Stand-in until the calibration interface offers its conversions.
[[noreturn]] void ThrowNotAvailable(const char* what)
{
    throw COMRACalibrationException(66, __FILE__, __LINE__, std::string("conversion not available: ") + what,
                                    5);
}

} // namespace

void ConvertIndicesToMasses(const CalibrationTransformatorPtr&, const std::vector<uint32_t>&,
                            std::vector<double>&)
{
    ThrowNotAvailable("index to mass");
}

void ConvertRawToMasses(const CalibrationTransformatorPtr&, const std::vector<double>&, std::vector<double>&)
{
    ThrowNotAvailable("raw to mass");
}

void ConvertRawToAlternate(const CalibrationTransformatorPtr&, const std::vector<double>&,
                           std::vector<double>&)
{
    ThrowNotAvailable("raw to alternate axis");
}

double ConvertValueAtMass(const CalibrationTransformatorPtr&, double, double)
{
    ThrowNotAvailable("value at mass");
}

} // namespace KORU::OMRA::QEL
