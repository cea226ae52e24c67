#include "toolbox/core/parameters/CalibrationSetting.h"

#include "objectmodel/ZopException.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/TransformatorClone.h"

#include <exception>
#include <iostream>
#include <string>

namespace KORU::QOR
{

namespace
{

// Runs `step`; a failure is reported on the error stream and gives false.
template <class Step> bool Guarded(Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& e)
    {
        std::cerr << Koru::ZOP::GetExceptionText(e) << std::endl;
    }
    return false;
}

} // namespace

bool CloneTransformatorInto(const TransformatorPtr& source, TransformatorPtr& target)
{
    return Guarded(
        [&]
        {
            target = CloneCalibrationTransformator(source);
            return true;
        });
}

bool HoldsCalibration(const CCalibrator& calibrator)
{
    return calibrator.GetCalibrationMode() != static_cast<uint32_t>(CalibrationModes::kModeNone);
}

bool ConvertCalibratorInto(const CCalibrator& calibrator, TransformatorPtr& target)
{
    return Guarded(
        [&]
        {
            TransformatorPtr converted = Koru::WUN::Transformation::ToTransformator(calibrator);
            if (!converted)
            {
                std::cerr << "the calibrator of mode " << calibrator.GetCalibrationMode()
                          << " gives no calibration transformator" << std::endl;
                return false;
            }
            target = converted;
            return true;
        });
}

std::unique_ptr<CCalibrator> MakeCalibrator(const TransformatorPtr& transformator)
{
    return std::make_unique<CCalibrator>(Koru::WUN::Transformation::ToCalibrator(transformator));
}

} // namespace KORU::QOR
