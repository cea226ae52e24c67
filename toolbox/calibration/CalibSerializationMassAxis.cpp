// The calibrator of a mass axis: a TOF facade fitted to the axis values by
// index, and the spectrum put onto the facade's index grid through the step
// that the sequences library puts in MassAxisFilterSlot.h.
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/MassAxisFilterSlot.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

CTOFCalibrationConstants UnitTOF(double delay)
{
    CTOFCalibrationConstants constants;
    constants.delay = delay;
    constants.m_timebase = 1.0;
    constants.c0 = 0.0;
    constants.c1 = 1.0;
    constants.c2 = 0.0;
    return constants;
}

// Whether the first axis value lies further below index 0 than the delay
// allows.
bool BelowIndexZero(double d, double delay)
{
    return !std::isfinite(d) || (d < 0.0 && -d > delay + 1.0);
}

} // namespace

ICalibSerialization* CalibSerializationFactory::CreateFromMassAxis(std::vector<double>& axis,
                                                                   std::vector<double>& intensities)
{
    // The intensities are read by the axis's positions.
    if (intensities.size() < axis.size())
    {
        return nullptr;
    }
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < axis.size(); ++i)
    {
        if (axis[i] > 0.0)
        {
            x.push_back(axis[i]);
            y.push_back(intensities[i]);
        }
    }
    if (x.empty() || x.size() > std::numeric_limits<uint32_t>::max())
    {
        return nullptr;
    }
    std::vector<uint32_t> indices(x.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = static_cast<uint32_t>(i);
    }
    CTOFCalibrationConstants constants = UnitTOF(0.0);
    auto facade = std::make_unique<CCalibrator>(1u);
    facade->SetCalibConstants(constants);
    if (!facade->Calibrate(indices, x, 2))
    {
        return nullptr;
    }
    double d = facade->MassToDIndex(x[0]);
    if (BelowIndexZero(d, constants.delay))
    {
        if (!(std::fabs(d) < static_cast<double>(std::numeric_limits<int32_t>::max() - 2)))
        {
            return nullptr;
        }
        constants = UnitTOF(2.0 - static_cast<double>(static_cast<int32_t>(d)));
        facade->SetCalibConstants(constants);
        const bool fitted = facade->Calibrate(indices, x, 2);
        d = facade->MassToDIndex(x[0]);
        if (!fitted || BelowIndexZero(d, constants.delay))
        {
            return nullptr;
        }
    }
    const MassAxisFilterStep step = GetMassAxisFilterStep();
    if (step == nullptr || !step(*facade, x, y))
    {
        return nullptr;
    }
    axis = std::move(x);
    intensities = std::move(y);
    return facade.release();
}

} // namespace KORU::QOR
