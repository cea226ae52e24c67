/*
 * Puts the choice of a width calculator and the handling of its arguments in front of the
 * implementations that do the measuring. The version selects the implementation, which is made on
 * the first Compute and then kept, so that its buffers serve later calls. The calibrator overload
 * converts its calibration and hands over to the transformator overload, which passes everything
 * on to the implementation.
 */
#include "toolbox/peaks/finders/area/AreaWidth.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"

namespace KORU::QOR
{

namespace
{

std::unique_ptr<CAreaWidthImp> MakeAreaWidthImp(uint32_t version)
{
    switch (version)
    {
    case 1:
        return std::make_unique<CAreaWidthV2Imp>();
    case 2:
        return std::make_unique<CAreaWidthV2_StartEnd_Level5_Imp>();
    default:
        return std::make_unique<CAreaWidthV1Imp>();
    }
}

} // namespace

CAreaWidth& CAreaWidth::operator=(const CAreaWidth& other)
{
    if (this != &other)
    {
        m_Version = other.m_Version;
        // The old implementation goes before the new one is made. Should making it throw, the
        // object holds the new version and no implementation, and the next Create makes one.
        m_pImp.reset();
        m_pImp = MakeAreaWidthImp(m_Version);
    }
    return *this;
}

CAreaWidth::~CAreaWidth() = default;

CAreaWidthImp* CAreaWidth::Create()
{
    if (!m_pImp)
    {
        m_pImp = MakeAreaWidthImp(m_Version);
    }
    return m_pImp.get();
}

void CAreaWidth::Compute(const CCalibrator& calibration, const std::vector<double>& y,
                         CBasePeakFinderResult* result, uint32_t* status,
                         const std::vector<uint32_t>& segmentStarts,
                         const std::vector<uint32_t>& windowWidths, bool computeArea, bool computeWidth,
                         uint32_t baselineMode, uint32_t areaVersion)
{
    if (status != nullptr)
    {
        *status = 1;
    }
    // Tested here as well as in the other overload, so that a call with nothing to compute does
    // not pay for the conversion.
    if (!computeArea && !computeWidth)
    {
        return;
    }
    Compute(Koru::WUN::Transformation::ToTransformator(calibration), y, result, status, segmentStarts,
            windowWidths, computeArea, computeWidth, baselineMode, areaVersion);
}

void CAreaWidth::Compute(AreaWidthTransformatorPtr transformator, const std::vector<double>& y,
                         CBasePeakFinderResult* result, uint32_t* status,
                         const std::vector<uint32_t>& segmentStarts,
                         const std::vector<uint32_t>& windowWidths, bool computeArea, bool computeWidth,
                         uint32_t baselineMode, uint32_t areaVersion)
{
    // A caller may pass no status, but the implementation writes through the pointer
    // unconditionally; the local variable takes the value then.
    uint32_t local = 1;
    uint32_t* s = status != nullptr ? status : &local;
    *s = 1;
    if (!computeArea && !computeWidth)
    {
        return;
    }
    Create()->Compute(std::move(transformator), y, result, s, segmentStarts, windowWidths, baselineMode,
                      areaVersion, computeArea, computeWidth);
}

} // namespace KORU::QOR
