// The profile (scan) and line data of a QEL spectrum through the
// format-neutral read interfaces: intensity type codes, intensities in four
// numeric types, masses from the spectrum's own calibration, the raw axis,
// ranges and, for line data, the per-line value lists.
//
// The raw axis is what a recalibration transformator converts into masses
// with its raw-to-mass conversion. Line positions are raw-axis (flight-time)
// values already. A profile holds point indices, and a recalibration given
// indices as raw values would compute wrong masses; so the profile's raw
// axis is the raw value of each point, taken through the spectrum's own
// calibration (the raw value at the mass of point i). Without a
// calibration of its own a profile has no raw axis to give.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/read/Spectrum.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"

#include <memory>

namespace KORU::OMRA::QEL
{

class CQELReadSpectrumRawData : public KORU::OMRA::READ::IMSSpectrumRawData
{
public:
    // The scan and the spectrum's own calibration (possibly empty).
    // COMRAContentException "CQELReadSpectrumRawData::CQELReadSpectrumRawData"
    // (code 137) for an empty scan.
    CQELReadSpectrumRawData(std::shared_ptr<READ::IScanSpectrum> scan,
                            CalibrationTransformatorPtr calibration);
    ~CQELReadSpectrumRawData() override = default;

    // 6, 9, 10, 7 or 5 by the scan's type flag; any other flag throws
    // COMRAContentException "Unexpected scan data type" (code 257).
    uint32_t GetDataType() override;
    uint32_t GetIntensity(std::vector<double>& values) override;
    uint32_t GetIntensityReal32(std::vector<float>& values) override;
    uint32_t GetIntensityOther(std::vector<uint32_t>& values) override;
    uint32_t GetIntensityInt32(std::vector<int32_t>& values) override;
    uint32_t GetMZ(std::vector<double>& values) override;
    // The raw value of every point (see above); empty with status 0 without
    // a calibration.
    uint32_t GetRawAxis(std::vector<double>& values) override;
    uint32_t GetRange(double& first, double& last) override;
    uint32_t GetPointCount(uint32_t& count) override;

private:
    std::shared_ptr<READ::IScanSpectrum> m_Scan;
    CalibrationTransformatorPtr m_Calibration;
};

class CQELReadSpectrumLineData : public KORU::OMRA::READ::IMSSpectrumReducedData
{
public:
    // COMRAContentException
    // "CQELReadSpectrumLineData::CQELReadSpectrumLineData" (code 137) for an
    // empty pointer.
    explicit CQELReadSpectrumLineData(std::shared_ptr<READ::ILineSpectrum> line);
    ~CQELReadSpectrumLineData() override = default;

    // 9 for float lists, 10 for double lists, 255 otherwise.
    uint32_t GetDataType() override;
    uint32_t GetIntensity(std::vector<double>& values) override;
    uint32_t GetIntensityReal32(std::vector<float>& values) override;
    // Truncated toward zero to 64 bits, of which the low 32 are kept.
    uint32_t GetIntensityOther(std::vector<uint32_t>& values) override;
    uint32_t GetIntensityInt32(std::vector<int32_t>& values) override;
    uint32_t GetMZ(std::vector<double>& values) override;
    // The line positions.
    uint32_t GetRawAxis(std::vector<double>& values) override;
    uint32_t GetRange(double& first, double& last) override;
    uint32_t GetLineLayout(uint32_t& layout) override;
    uint32_t GetLineValuesA(std::vector<double>& values) override;
    uint32_t GetLineValuesB(std::vector<double>& values) override;
    uint32_t GetLineValuesC(std::vector<double>& values) override;
    uint32_t GetLineValuesD(std::vector<double>& values) override;
    uint32_t GetPositionRange(double& first, double& last) override;

private:
    std::shared_ptr<READ::ILineSpectrum> m_Line;
};

} // namespace KORU::OMRA::QEL
