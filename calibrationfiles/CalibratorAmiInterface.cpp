#include "calibrationfiles/CalibratorAmiInterface.h"

#include <map>

namespace
{

constexpr int32_t kModeNoCalibration = 5;

} // namespace

// The content of the calibration file: the reference calibrators stored per
// spectrum index (and, with the calibration-file services, the calibration
// organizer with its manager). Filled by the reader of "Calibrator.ami".
struct CCalibratorAmiInterface::CData
{
    std::map<uint32_t, TransformatorPtr> m_ReferenceCalibrators;
};

CCalibratorAmiInterface::CCalibratorAmiInterface() : m_pData(std::make_unique<CData>()) {}

CCalibratorAmiInterface::~CCalibratorAmiInterface() = default;

bool CCalibratorAmiInterface::LoadReferenceCalibrators(const char* /*folder*/)
{
    // The file is not read yet: its reader comes with the calibration-file
    // services. Reporting that nothing was loaded lets the analysis open
    // without recalibration, as it does for a folder without the file.
    return false;
}

bool CCalibratorAmiInterface::GetRecalibration(uint32_t index, bool /*negativePolarity*/, uint32_t /*mode*/,
                                               TransformatorPtr& transformator)
{
    const auto stored = m_pData->m_ReferenceCalibrators.find(index);
    if (stored != m_pData->m_ReferenceCalibrators.end())
    {
        transformator = stored->second;
        return true;
    }
    if (!transformator || transformator->GetCalibrationMode() == kModeNoCalibration)
    {
        return false;
    }
    // Recalibration by the file's calibration manager (for the mode and
    // polarity it accepts) comes with the calibration-file services.
    return false;
}
