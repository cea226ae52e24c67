// The write objects of a TORVE spectrum: its parameters (of which the
// format keeps the calibration) and its profile data (the intensities).
// Accept hands each to the TORVE flush device. Setters of values the
// format does not hold answer 1.
#pragma once

#include "dataaccess/write/WriteObjects.h"

#include <vector>

namespace KORU::OMRA::TORVE
{

class CTorveWriteSpectrumParameter final : public KORU::OMRA::WRITE::IMSSpectrumParameter
{
public:
    uint32_t AddStringListValues(const StringListValues& values) override;
    uint32_t AddDoubleListValues(const DoubleListValues& values) override;
    uint32_t AddIntListValues(const IntListValues& values) override;
    uint32_t AddStringValues(const StringValues& values) override;
    uint32_t AddDoubleValues(const DoubleValues& values) override;
    uint32_t AddIntValues(const IntValues& values) override;

    uint32_t SetSpectrumList1(const std::vector<double>& list) override;
    // 2: the calibration is written with the spectrum.
    uint32_t SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator) override;
    uint32_t SetPrecursorMasses(const std::vector<double>& masses) override;
    uint32_t SetRetentionTime(const double& seconds) override;
    uint32_t SetPolarity(const uint32_t& code) override;
    uint32_t SetScanModeCode(const uint32_t& code) override;
    uint32_t SetAcquisitionModeCode(const uint32_t& code) override;
    uint32_t SetSpectrumList2(const std::vector<double>& list) override;
    uint32_t SetSpectrumList3(const std::vector<double>& list) override;
    uint32_t SetSpectrumList4(const std::vector<double>& list) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const CalibrationTransformatorPtr& GetCalibration() const { return m_Calibration; }

private:
    CalibrationTransformatorPtr m_Calibration;
};

class CTorveWriteProfileData final : public KORU::OMRA::WRITE::IMSSpectrumRawData
{
public:
    // The intensities, 2; each setter replaces what an earlier one set.
    uint32_t SetIntensity(const std::vector<double>& values) override;
    uint32_t SetIntensityReal32(const std::vector<float>& values) override;
    uint32_t SetIntensityOther(const std::vector<uint32_t>& values) override;
    uint32_t SetProfileValue(const double& value) override;
    uint32_t SetRange(const double& first, const double& last) override;
    // 1: the point count is the number of intensities.
    uint32_t SetPointCount(const uint32_t& count) override;
    void Accept(KORU::OMRA::WRITE::FlushDevice& device) override;

    const std::vector<double>& GetIntensities() const { return m_Intensities; }

private:
    std::vector<double> m_Intensities;
};

} // namespace KORU::OMRA::TORVE
