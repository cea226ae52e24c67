#include "dataaccess/CalibrationState.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::READ
{

CalibrationStateMetaInfo::CalibrationStateMetaInfo(std::shared_ptr<ICalibrationInformationBase> information,
                                                   const KORU::DRL::GENERIC::CGuid& identifier)
    : m_Information(std::move(information)), m_Identifier(identifier)
{
    if (!m_Information)
    {
        throw COMRACalibrationException(1, __FILE__, __LINE__,
                                        "calibration state without calibration information");
    }
}

const std::shared_ptr<ICalibrationInformationBase>& EmptyInformation()
{
    static const std::shared_ptr<ICalibrationInformationBase> empty;
    return empty;
}

} // namespace KORU::OMRA::READ
