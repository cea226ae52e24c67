#include "objectmodel/wun/ICalibrationTransformator.h"

#include "objectmodel/ZopException.h"

namespace Koru::WUN
{

void ICalibrationTransformator::RawToMasses(const std::vector<double>& /*rawValues*/,
                                            std::vector<double>& /*masses*/) const
{
    ZOP::ThrowZOPException({"Koru.WUN", __FILE__, __LINE__, "ICalibrationTransformator::RawToMasses",
                            "the transformator offers no conversion of raw axis values", ""});
}

} // namespace Koru::WUN
