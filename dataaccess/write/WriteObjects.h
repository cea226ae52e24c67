// The write objects that a caller fills and hands back to a writer: meta
// information with parameter definitions, keyed parameter values, spectrum
// parameters, profile and line data, segments, and the processed-data
// objects of the TORVE format.
//
// Setters answer with a status: 2 done, 1 not supported by the format, 0
// not done. Failures leave an operation as exceptions of the data-access
// family. Accept hands the object to a flush device (FlushDevice.h), which
// collects or writes it.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/ParameterDefinitionEntry.h"
#include "dataaccess/SpectrumTypeKey.h"
#include "dataaccess/read/ParameterValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::WRITE
{

class FlushDevice;

// The definitions of all value types, by key.
using ParameterDefinitionCollectionAllTypes = std::map<int32_t, std::shared_ptr<IParameterDefinitionEntry>>;

class IParameterDefinitionCollection
{
public:
    virtual uint32_t
    SetParameterDefinitionCollection(const ParameterDefinitionCollectionAllTypes& collection) = 0;
    virtual ~IParameterDefinitionCollection() = default;
};

// The setters mirror the getters of the read side's meta information.
class IAcquiredDataMetaInfo : public IParameterDefinitionCollection
{
public:
    ~IAcquiredDataMetaInfo() override = default;

    virtual uint32_t SetAnalysisName(const std::string& text) = 0;
    virtual uint32_t SetOperatorName(const std::string& text) = 0;
    // ISO 8601 text.
    virtual uint32_t SetAcquisitionDateTime(const std::string& text) = 0;
    virtual uint32_t SetAcquisitionDateTimeToNow() = 0;
    virtual uint32_t SetInstrumentFamily(const InstrumentFamilyRecord& family) = 0;
    virtual uint32_t SetInstrumentDescription(const std::string& text) = 0;
    virtual uint32_t SetFormatText1(const std::string& text) = 0;
    virtual uint32_t SetFormatNumber1(const uint32_t& number) = 0;
    virtual uint32_t SetFormatText2(const std::string& text) = 0;
    virtual uint32_t SetFormatText3(const std::string& text) = 0;
    virtual uint32_t SetMethodName(const std::string& text) = 0;
    virtual uint32_t SetSampleName(const std::string& text) = 0;
    virtual uint32_t SetAnalysisDescription(const std::string& text) = 0;
    virtual uint32_t SetFormatNumber2(uint32_t number) = 0;
    virtual uint32_t
    AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>& calibrator) = 0;
    virtual void Accept(FlushDevice& device) = 0;
};

class IParameterValueCollection
{
public:
    virtual uint32_t AddStringListValues(const StringListValues& values) = 0;
    virtual uint32_t AddDoubleListValues(const DoubleListValues& values) = 0;
    virtual uint32_t AddIntListValues(const IntListValues& values) = 0;
    virtual uint32_t AddStringValues(const StringValues& values) = 0;
    virtual uint32_t AddDoubleValues(const DoubleValues& values) = 0;
    virtual uint32_t AddIntValues(const IntValues& values) = 0;
    virtual ~IParameterValueCollection() = default;
};

class IMSSpectrumParameter : public IParameterValueCollection
{
public:
    ~IMSSpectrumParameter() override = default;

    virtual uint32_t SetSpectrumList1(const std::vector<double>& list) = 0;
    virtual uint32_t SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator) = 0;
    // One mass per MS/MS stage.
    virtual uint32_t SetPrecursorMasses(const std::vector<double>& masses) = 0;
    // Seconds.
    virtual uint32_t SetRetentionTime(const double& seconds) = 0;
    virtual uint32_t SetPolarity(const uint32_t& code) = 0;
    virtual uint32_t SetScanModeCode(const uint32_t& code) = 0;
    virtual uint32_t SetAcquisitionModeCode(const uint32_t& code) = 0;
    virtual uint32_t SetSpectrumList2(const std::vector<double>& list) = 0;
    virtual uint32_t SetSpectrumList3(const std::vector<double>& list) = 0;
    virtual uint32_t SetSpectrumList4(const std::vector<double>& list) = 0;
    virtual void Accept(FlushDevice& device) = 0;
};

class IMSSpectrumData
{
public:
    virtual uint32_t SetIntensity(const std::vector<double>& values) = 0;
    virtual uint32_t SetIntensityReal32(const std::vector<float>& values) = 0;
    virtual uint32_t SetIntensityOther(const std::vector<uint32_t>& values) = 0;
    virtual uint32_t SetProfileValue(const double& value) = 0;
    virtual uint32_t SetRange(const double& first, const double& last) = 0;
    virtual ~IMSSpectrumData() = default;
};

// Profile data.
class IMSSpectrumRawData : public IMSSpectrumData
{
public:
    ~IMSSpectrumRawData() override = default;
    virtual uint32_t SetPointCount(const uint32_t& count) = 0;
    virtual void Accept(FlushDevice& device) = 0;
};

// Line data; no base.
class IMSSpectrumReducedData
{
public:
    virtual uint32_t SetLineLayout(const uint32_t& layout) = 0;
    virtual uint32_t SetSumIntensity(const double& sum) = 0;
    virtual uint32_t SetRange(const double& first, const double& last) = 0;
    virtual uint32_t SetPositionRange(const double& first, const double& last) = 0;
    virtual uint32_t SetIntensity(const std::vector<double>& values) = 0;
    virtual uint32_t SetRawAxis(const std::vector<double>& values) = 0;
    virtual uint32_t SetLineValuesA(const std::vector<double>& values) = 0;
    virtual uint32_t SetLineValuesB(const std::vector<double>& values) = 0;
    virtual uint32_t SetLineValuesC(const std::vector<double>& values) = 0;
    virtual uint32_t SetLineValuesD(const std::vector<double>& values) = 0;
    virtual void Accept(FlushDevice& device) = 0;
    virtual ~IMSSpectrumReducedData() = default;
};

class ISegment : public IParameterValueCollection
{
public:
    ~ISegment() override = default;
    virtual void Accept(FlushDevice& device) = 0;
};

// Processed-data objects of the TORVE format; their setters are declared
// with that format.
class IMSPeakList
{
public:
    virtual void Accept(FlushDevice& device) = 0;
    virtual ~IMSPeakList() = default;
};

class IMSProcSpectrumProfileData : public IMSSpectrumData
{
public:
    ~IMSProcSpectrumProfileData() override = default;
    virtual void Accept(FlushDevice& device) = 0;
};

class IProcessedDataMetaInfo : public IParameterDefinitionCollection
{
public:
    ~IProcessedDataMetaInfo() override = default;
};

} // namespace KORU::OMRA::WRITE
