// Read interfaces of one spectrum: the spectrum, its parameters and its
// profile (raw) and line (reduced) data.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/SpectrumTypeKey.h"
#include "dataaccess/read/ParameterValues.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::OMRA::READ
{

class IMSSpectrumParameter;
class IMSSpectrumRawData;
class IMSSpectrumReducedData;

// Codes of the spectrum parameters.
enum SpectrumCode : uint32_t
{
    PolarityPositive = 0,
    PolarityNegative = 1,
    CodeUnknown = 255
};

class IMSSpectrum
{
public:
    // Index of the spectrum's segment in the analysis' segment list.
    virtual uint32_t GetSegmentIndex(uint32_t& index) = 0;
    virtual uint32_t GetSpectrumParameter(std::shared_ptr<IMSSpectrumParameter>& parameter) = 0;
    // Empty when the spectrum has no profile data.
    virtual uint32_t GetRawData(std::shared_ptr<IMSSpectrumRawData>& data) = 0;
    // Empty when the spectrum has no line data.
    virtual uint32_t GetReducedData(std::shared_ptr<IMSSpectrumReducedData>& data) = 0;
    virtual ~IMSSpectrum() = default;
};

// The parameters of one spectrum. The coded getters give 255 with status 0
// when the code is unknown.
class IMSSpectrumParameter : public IParameterValueCollection
{
public:
    ~IMSSpectrumParameter() override = default;

    // The spectrum's own calibration; 2 when set.
    virtual uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) = 0;
    // One mass per MS/MS stage: the stage is the list length + 1.
    virtual uint32_t GetPrecursorMasses(std::vector<double>& masses) = 0;
    // Seconds.
    virtual uint32_t GetRetentionTime(double& seconds) = 0;
    virtual uint32_t GetSpectrumList1(std::vector<double>& list) = 0;
    // 0 positive, 1 negative, 255 unknown.
    virtual uint32_t GetPolarity(uint32_t& code) = 0;
    virtual uint32_t GetScanModeCode(uint32_t& code) = 0;
    virtual uint32_t GetAcquisitionModeCode(uint32_t& code) = 0;
    // 2 when complete, 0 for an invalid key.
    virtual uint32_t GetSpectrumKey(SpectrumTypeKey& key) = 0;
    virtual uint32_t GetSpectrumList2(std::vector<double>& list) = 0;
    virtual uint32_t GetSpectrumList3(std::vector<double>& list) = 0;
    virtual uint32_t GetSpectrumList4(std::vector<double>& list) = 0;
};

// Value type codes of stored intensities.
enum IntensityDataType : uint32_t
{
    IntensityInt32 = 5,
    IntensityUInt32 = 6,
    IntensityInt64 = 7,
    IntensityReal32 = 9,
    IntensityReal64 = 10,
    IntensityNone = 255
};

// The data arrays of a spectrum, common to profile and line data.
class IMSSpectrumData
{
public:
    // The value type code of the stored intensities.
    virtual uint32_t GetDataType() = 0;
    virtual uint32_t GetIntensity(std::vector<double>& values) = 0;
    virtual uint32_t GetIntensityReal32(std::vector<float>& values) = 0;
    virtual uint32_t GetIntensityOther(std::vector<uint32_t>& values) = 0;
    virtual uint32_t GetIntensityInt32(std::vector<int32_t>& values) = 0;
    // m/z values from the format's own calibration.
    virtual uint32_t GetMZ(std::vector<double>& values) = 0;
    // The uncalibrated axis values (index or time) from which a calibration
    // transformator computes masses.
    virtual uint32_t GetRawAxis(std::vector<double>& values) = 0;
    virtual uint32_t GetRange(double& first, double& last) = 0;
    virtual ~IMSSpectrumData() = default;
};

// Profile data.
class IMSSpectrumRawData : public IMSSpectrumData
{
public:
    ~IMSSpectrumRawData() override = default;
    // 2 when the count is greater than 0.
    virtual uint32_t GetPointCount(uint32_t& count) = 0;
};

// Line (centroided) data.
class IMSSpectrumReducedData : public IMSSpectrumData
{
public:
    ~IMSSpectrumReducedData() override = default;
    // 255 (none) gives status 0.
    virtual uint32_t GetLineLayout(uint32_t& layout) = 0;
    // Per-line value lists; 2 when not empty.
    virtual uint32_t GetLineValuesA(std::vector<double>& values) = 0;
    virtual uint32_t GetLineValuesB(std::vector<double>& values) = 0;
    virtual uint32_t GetLineValuesC(std::vector<double>& values) = 0;
    virtual uint32_t GetLineValuesD(std::vector<double>& values) = 0;
    virtual uint32_t GetPositionRange(double& first, double& last) = 0;
};

} // namespace KORU::OMRA::READ
