// The generic spectrum: one reader spectrum with its parameters, its
// profile and line data and the test whether it has a recalibration.
//
// Profile data is not offered for a spectrum whose segment defines a
// positive intensity-compensation coefficient for the spectrum's type,
// unless the environment variable "KORU_VEL_PROFILE" is "1".
#pragma once

#include "automation/generic/SpectrumData.h"
#include "automation/generic/SpectrumParameter.h"
#include "calibrationfiles/CalibratorAmiInterface.h"
#include "dataaccess/read/AcquiredData.h"

#include <cstdint>
#include <memory>

namespace PELO
{

class ISpectrum
{
public:
    // Empty when the reader spectrum has no parameters.
    virtual std::shared_ptr<ISpectrumParameter> GetSpectrumParameter() = 0;
    virtual bool HasRawData() = 0;
    // Empty when profile data is not offered or absent.
    virtual std::shared_ptr<ISpectrumRawData> GetRawData() = 0;
    virtual bool HasReducedData() = 0;
    virtual std::shared_ptr<ISpectrumReducedData> GetReducedData() = 0;
    virtual bool HasRecalibration() = 0;
    virtual ~ISpectrum() = default;
};

class COMRASpectrum final : public ISpectrum
{
public:
    // An empty reader spectrum throws PELOBaseException 1. The meta
    // information (possibly empty) serves only the intensity-compensation
    // check, made when profile data is first asked for: listing a spectrum
    // reads nothing of it. A reader failure during that check is logged
    // and leaves profile data offered; the data calls then report it.
    COMRASpectrum(std::shared_ptr<KORU::OMRA::READ::IMSSpectrum> spectrum,
                  KORU::OMRA::READ::SegmentList segments, std::shared_ptr<CQuickInfoCache> cache,
                  uint32_t index, std::shared_ptr<CCalibratorAmiInterface> calibrationFile,
                  const std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo>& metaInfo);
    // The same with the segment list of the analysis shared by all its
    // spectra instead of copied into each.
    COMRASpectrum(std::shared_ptr<KORU::OMRA::READ::IMSSpectrum> spectrum,
                  std::shared_ptr<const KORU::OMRA::READ::SegmentList> segments,
                  std::shared_ptr<CQuickInfoCache> cache, uint32_t index,
                  std::shared_ptr<CCalibratorAmiInterface> calibrationFile,
                  const std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo>& metaInfo);

    // The objects handed out are reused while a caller still holds them.
    std::shared_ptr<ISpectrumParameter> GetSpectrumParameter() override;
    bool HasRawData() override;
    std::shared_ptr<ISpectrumRawData> GetRawData() override;
    bool HasReducedData() override;
    std::shared_ptr<ISpectrumReducedData> GetReducedData() override;
    bool HasRecalibration() override;

    // The calibration file's recalibration of this spectrum, asked with the
    // spectrum's own transformator, its polarity and its mode; empty when
    // there is none. Not cached.
    TransformatorPtr GetRecalibrationTransformator();

private:
    // The segment at the index the reader reports, when it lies inside the
    // segment list.
    std::shared_ptr<KORU::OMRA::READ::ISegment> FindSegment();
    bool ProfileBlockedByIntensityCompensation(KORU::OMRA::READ::IAcquiredDataMetaInfo& metaInfo);
    bool ProfileAllowed();

    std::shared_ptr<KORU::OMRA::READ::IMSSpectrum> m_pSpectrum;
    // Never empty.
    std::shared_ptr<const KORU::OMRA::READ::SegmentList> m_pSegments;
    std::shared_ptr<CCalibratorAmiInterface> m_pCalibrationFile;
    std::weak_ptr<ISpectrumParameter> m_LastParameter;
    std::weak_ptr<ISpectrumRawData> m_LastRawData;
    std::weak_ptr<ISpectrumReducedData> m_LastReducedData;
    std::shared_ptr<CQuickInfoCache> m_pCache;
    std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo> m_pMetaInfo;
    uint32_t m_Index;
    bool m_ProfileChecked = false;
    bool m_ProfileAllowed = true;
};

} // namespace PELO
