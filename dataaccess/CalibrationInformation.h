// Calibration information: one calibration of an analysis, with the
// transformator that turns raw axis values into masses, descriptive texts,
// numbers, optional values and the kind of spectrum it applies to. The
// objects store and serialise these values without interpreting them; the
// formats that fill them give them their meaning.
#pragma once

#include "dataaccess/SpectrumTypeKey.h"
#include "foundation/Guid.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA
{

using CalibrationTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// The basic calibration information. Getters of an absent optional value
// return 0 (or an empty vector); callers ask the Has operation first.
class ICalibrationInformationBase
{
public:
    virtual ~ICalibrationInformationBase() = default;

    virtual bool HasTransformator() const = 0;
    // A new reference to the transformator (possibly empty).
    virtual CalibrationTransformatorPtr GetTransformator() const = 0;
    virtual void SetTransformator(const CalibrationTransformatorPtr& transformator) = 0;

    virtual std::string GetText1() const = 0;
    virtual void SetText1(const std::string& text) = 0;
    virtual std::string GetText2() const = 0;
    virtual void SetText2(const std::string& text) = 0;
    virtual std::string GetText3() const = 0;
    virtual void SetText3(const std::string& text) = 0;
    virtual uint32_t GetNumber1() const = 0;
    virtual void SetNumber1(uint32_t number) = 0;
    virtual uint32_t GetNumber2() const = 0;
    virtual void SetNumber2(uint32_t number) = 0;
    virtual std::string GetText4() const = 0;
    virtual void SetText4(const std::string& text) = 0;
    virtual std::string GetText5() const = 0;
    virtual void SetText5(const std::string& text) = 0;

    // Set stores the value and marks it present.
    virtual bool HasOptionalReal1() const = 0;
    virtual double GetOptionalReal1() const = 0;
    virtual void SetOptionalReal1(double value) = 0;
    virtual bool HasOptionalReal2() const = 0;
    virtual double GetOptionalReal2() const = 0;
    virtual void SetOptionalReal2(double value) = 0;
    virtual bool HasOptionalReal3() const = 0;
    virtual double GetOptionalReal3() const = 0;
    virtual void SetOptionalReal3(double value) = 0;

    virtual std::string GetText6() const = 0;
    virtual void SetText6(const std::string& text) = 0;
    virtual std::string GetText7() const = 0;
    virtual void SetText7(const std::string& text) = 0;
    virtual std::string GetText8() const = 0;
    virtual void SetText8(const std::string& text) = 0;

    virtual KORU::DRL::GENERIC::CGuid GetGuid1() const = 0;
    virtual void SetGuid1(const KORU::DRL::GENERIC::CGuid& guid) = 0;
    virtual KORU::DRL::GENERIC::CGuid GetGuid2() const = 0;
    virtual void SetGuid2(const KORU::DRL::GENERIC::CGuid& guid) = 0;

    // The spectrum kind: together the four codes form a SpectrumTypeKey, an
    // absent code standing for the key's wildcard.
    virtual bool HasPolarityCode() const = 0;
    virtual uint32_t GetPolarityCode() const = 0;
    virtual void SetPolarityCode(uint32_t code) = 0;
    virtual bool HasFurtherModeCode() const = 0;
    virtual uint32_t GetFurtherModeCode() const = 0;
    virtual void SetFurtherModeCode(uint32_t code) = 0;
    virtual bool HasAcquisitionModeCode() const = 0;
    virtual uint32_t GetAcquisitionModeCode() const = 0;
    virtual void SetAcquisitionModeCode(uint32_t code) = 0;
    virtual bool HasKeyValue() const = 0;
    virtual uint32_t GetKeyValue() const = 0;
    virtual void SetKeyValue(uint32_t value) = 0;

    virtual bool HasSecondTransformator() const = 0;
    virtual CalibrationTransformatorPtr GetSecondTransformator() const = 0;
    virtual void SetSecondTransformator(const CalibrationTransformatorPtr& transformator) = 0;

    // Wildcard fields (254 in the codes, 0 in the value) make the code absent,
    // any other value present.
    virtual void SetSpectrumTypeKey(const SpectrumTypeKey& key) = 0;
    // The default key with each present code filled in.
    virtual SpectrumTypeKey GetSpectrumTypeKey() const = 0;
};

// The extended calibration information: seven optional arrays besides the
// basic information. Set stores a copy and marks the array present.
class ICalibrationInformationCommon : public virtual ICalibrationInformationBase
{
public:
    virtual bool HasRealArray1() const = 0;
    virtual std::vector<double> GetRealArray1() const = 0;
    virtual void SetRealArray1(const std::vector<double>& values) = 0;
    virtual bool HasRealArray2() const = 0;
    virtual std::vector<double> GetRealArray2() const = 0;
    virtual void SetRealArray2(const std::vector<double>& values) = 0;
    virtual bool HasRealArray3() const = 0;
    virtual std::vector<double> GetRealArray3() const = 0;
    virtual void SetRealArray3(const std::vector<double>& values) = 0;
    virtual bool HasTextArray() const = 0;
    virtual std::vector<std::string> GetTextArray() const = 0;
    virtual void SetTextArray(const std::vector<std::string>& texts) = 0;
    virtual bool HasRealArray4() const = 0;
    virtual std::vector<double> GetRealArray4() const = 0;
    virtual void SetRealArray4(const std::vector<double>& values) = 0;
    virtual bool HasRealArray5() const = 0;
    virtual std::vector<double> GetRealArray5() const = 0;
    virtual void SetRealArray5(const std::vector<double>& values) = 0;
    virtual bool HasRealArray6() const = 0;
    virtual std::vector<double> GetRealArray6() const = 0;
    virtual void SetRealArray6(const std::vector<double>& values) = 0;
};

// A new, empty extended calibration information object.
std::shared_ptr<ICalibrationInformationCommon> CreateCalibrationInformationCommon();

namespace CalibrationInformation
{

// Overwrites each field of the key for which the object has a present code,
// leaving the other fields as they were.
void ApplyKeyFields(SpectrumTypeKey& key, const std::shared_ptr<ICalibrationInformationBase>& information);

} // namespace CalibrationInformation

} // namespace KORU::OMRA
