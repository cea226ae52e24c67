#include "toolbox/calibration/CalibratorModes.h"

#include "toolbox/calibration/TOFCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/QORException.h"

namespace KORU::QOR::CalibratorModes
{

namespace
{

template <class T> bool EqualAs(const CCalibrationConstants& a, const CCalibrationConstants& b)
{
    const T* pa = dynamic_cast<const T*>(&a);
    const T* pb = dynamic_cast<const T*>(&b);
    return pa != nullptr && pb != nullptr && *pa == *pb;
}

template <class T> void WriteAs(std::ostream& os, const CCalibrationConstants& c)
{
    T::WriteText(os, dynamic_cast<const T&>(c));
}

template <class T> void ReadAs(std::istream& is, CCalibrationConstants& c)
{
    T::ReadText(is, dynamic_cast<T&>(c));
}

} // namespace

uint32_t FacadeModeOfConstants(uint32_t reportedMode)
{
    switch (reportedMode)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return reportedMode;
    default:
        return 5;
    }
}

std::unique_ptr<CCalibratorImp> CreateImplementation(uint32_t mode)
{
    switch (mode)
    {
    case 1:
        return std::make_unique<CTOFCalibImp>();
    default:
        // Mode 5 and modes whose calibrators are not available hold none.
        return nullptr;
    }
}

std::unique_ptr<CCalibrationConstants> CreateConstants(uint32_t mode)
{
    switch (mode)
    {
    case 1:
        return std::make_unique<CTOFCalibrationConstants>();
    case 8:
    case 9:
        return std::make_unique<CTOFTemperatureCompensatedCalibrationConstants>();
    case 12:
        return std::make_unique<CTOF2CalibrationConstants>();
    case 13:
        return std::make_unique<CTOF2TemperatureCompensatedCalibrationConstants>();
    default:
        return nullptr;
    }
}

void WriteConstantsText(std::ostream& os, const CCalibrationConstants& constants)
{
    switch (constants.GetCalibrationMode())
    {
    case 1:
        return WriteAs<CTOFCalibrationConstants>(os, constants);
    case 9:
        return WriteAs<CTOFTemperatureCompensatedCalibrationConstants>(os, constants);
    case 12:
        return WriteAs<CTOF2CalibrationConstants>(os, constants);
    case 13:
        return WriteAs<CTOF2TemperatureCompensatedCalibrationConstants>(os, constants);
    default:
        throw CQORSerializeException(1103);
    }
}

void ReadConstantsText(std::istream& is, CCalibrationConstants& constants)
{
    switch (constants.GetCalibrationMode())
    {
    case 1:
        return ReadAs<CTOFCalibrationConstants>(is, constants);
    case 9:
        return ReadAs<CTOFTemperatureCompensatedCalibrationConstants>(is, constants);
    case 12:
        return ReadAs<CTOF2CalibrationConstants>(is, constants);
    case 13:
        return ReadAs<CTOF2TemperatureCompensatedCalibrationConstants>(is, constants);
    default:
        throw CQORSerializeException(1103);
    }
}

bool ConstantsEqual(const CCalibrationConstants& a, const CCalibrationConstants& b)
{
    if (a.GetCalibrationMode() != b.GetCalibrationMode())
    {
        return false;
    }
    switch (a.GetCalibrationMode())
    {
    case 1:
        return EqualAs<CTOFCalibrationConstants>(a, b);
    case 9:
        return EqualAs<CTOFTemperatureCompensatedCalibrationConstants>(a, b);
    case 12:
        return EqualAs<CTOF2CalibrationConstants>(a, b);
    case 13:
        return EqualAs<CTOF2TemperatureCompensatedCalibrationConstants>(a, b);
    default:
        return false;
    }
}

std::unique_ptr<CCalibratorImp> CreateForTypeCode(uint16_t typeCode, bool& refKey)
{
    refKey = false;
    switch (typeCode)
    {
    case 1:
        return std::make_unique<CTOFCalibImp>();
    case 4:
        refKey = true;
        return std::make_unique<CTOFCalibImp>();
    case 0xFFFF:
        return nullptr;
    default:
        throw CQORBaseException(1109);
    }
}

} // namespace KORU::QOR::CalibratorModes
