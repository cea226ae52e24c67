// The calibration transformator of the calibration-interface library: it
// converts between data index, raw axis value and mass for one spectrum.
// The data-access layer only holds and passes transformators; the
// calibration constants, additional-parameter and conversion interfaces are
// declared with the calibrators.
#pragma once

#include "objectmodel/ZopObject.h"

#include <cstdint>
#include <vector>

namespace Koru::WUN
{

class ICalibrationConstantsFunctional;
class ICalibrationConstantsPhysical;
class IAdditionalParameter;

class ICalibrationTransformator : public virtual ZOP::IObject
{
public:
    virtual double GetIndexOffset() const = 0;
    virtual void GetFunctionalConstants(ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) const = 0;
    virtual void SetFunctionalConstants(const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) = 0;
    // Empty when the calibration has no physical constants.
    virtual void GetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants) const = 0;
    // Empty when the transformator carries no additional parameter.
    virtual void GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>& parameter) const = 0;
    virtual int32_t GetCalibrationTypeCode() const = 0;
    // The calibrator facade's calibration mode (1 TOF ... 13).
    virtual int32_t GetCalibrationMode() const = 0;
    virtual void SetIndexOffset(double offset) = 0;
    // Converts raw axis values (index or time) into masses, element by
    // element in the same order; masses gets the length of rawValues. A
    // transformator that does not offer the conversion throws the object
    // model's exception.
    virtual void RawToMasses(const std::vector<double>& rawValues, std::vector<double>& masses) const;
};

} // namespace Koru::WUN
