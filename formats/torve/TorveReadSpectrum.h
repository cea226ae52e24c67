// One spectrum of a TORVE tree through the read interfaces: the spectrum,
// its parameters (its calibration and the format's fixed answers) and its
// profile data. Line data, segments, precursors and the other spectrum
// parameters are not held by the format.
#pragma once

#include "dataaccess/read/Spectrum.h"
#include "formats/torve/TorveSpectrumSource.h"

#include <memory>

namespace KORU::OMRA::TORVE
{

class CTorveReadSpectrumParameter final : public KORU::OMRA::READ::IMSSpectrumParameter
{
public:
    explicit CTorveReadSpectrumParameter(std::shared_ptr<CTorveSpectrumSource> source);

    // No keyed values: 0, nothing appended.
    uint32_t GetStringListValues(StringListValues& values) override;
    uint32_t GetDoubleListValues(DoubleListValues& values) override;
    uint32_t GetIntListValues(IntListValues& values) override;
    uint32_t GetStringValues(StringValues& values) override;
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;

    // 2 with the spectrum's calibration; 0 and empty when its constants do
    // not validate.
    uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) override;
    // 0, empty: a single-stage spectrum.
    uint32_t GetPrecursorMasses(std::vector<double>& masses) override;
    // 0.0 with 1.
    uint32_t GetRetentionTime(double& seconds) override;
    uint32_t GetSpectrumList1(std::vector<double>& list) override;
    // 255 with 0.
    uint32_t GetPolarity(uint32_t& code) override;
    uint32_t GetScanModeCode(uint32_t& code) override;
    uint32_t GetAcquisitionModeCode(uint32_t& code) override;
    // Every field invalid, with 0.
    uint32_t GetSpectrumKey(SpectrumTypeKey& key) override;
    uint32_t GetSpectrumList2(std::vector<double>& list) override;
    uint32_t GetSpectrumList3(std::vector<double>& list) override;
    uint32_t GetSpectrumList4(std::vector<double>& list) override;

private:
    std::shared_ptr<CTorveSpectrumSource> m_Source;
};

class CTorveReadProfileData final : public KORU::OMRA::READ::IMSSpectrumRawData
{
public:
    explicit CTorveReadProfileData(std::shared_ptr<CTorveSpectrumSource> source);

    // 5: the files hold signed 32-bit values.
    uint32_t GetDataType() override;
    uint32_t GetIntensity(std::vector<double>& values) override;
    uint32_t GetIntensityReal32(std::vector<float>& values) override;
    // Empty, 0.
    uint32_t GetIntensityOther(std::vector<uint32_t>& values) override;
    // The intensities truncated toward zero (saturated to the 32-bit range).
    uint32_t GetIntensityInt32(std::vector<int32_t>& values) override;
    // The masses of the indices 0 to n - 1 through the spectrum's
    // calibration; COMRACalibrationException code 66 without one.
    uint32_t GetMZ(std::vector<double>& values) override;
    // The index axis 0 to n - 1.
    uint32_t GetRawAxis(std::vector<double>& values) override;
    // The masses of the first and the last point; 0 (both 0.0) without a
    // calibration.
    uint32_t GetRange(double& first, double& last) override;
    uint32_t GetPointCount(uint32_t& count) override;

private:
    std::shared_ptr<CTorveSpectrumSource> m_Source;
};

class CTorveReadSpectrum final : public KORU::OMRA::READ::IMSSpectrum
{
public:
    explicit CTorveReadSpectrum(std::shared_ptr<CTorveSpectrumSource> source);

    // 0: the format has no segments.
    uint32_t GetSegmentIndex(uint32_t& index) override;
    uint32_t GetSpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter>& parameter) override;
    uint32_t GetRawData(std::shared_ptr<READ::IMSSpectrumRawData>& data) override;
    // Empty, 0.
    uint32_t GetReducedData(std::shared_ptr<READ::IMSSpectrumReducedData>& data) override;

private:
    std::shared_ptr<CTorveReadSpectrumParameter> m_Parameter;
    std::shared_ptr<CTorveReadProfileData> m_Profile;
};

} // namespace KORU::OMRA::TORVE
