// The calibration constants of a transformator, as the calibration-interface
// library hands them out: a functional part (the relation between the raw
// axis and the mass) and a physical part (how data indices lie on the raw
// axis and the conditions the spectrum was measured in). Each part is an
// object of the object model; what it offers is asked for by viewing it
// through the interfaces below (an empty view means "not offered").
#pragma once

#include "objectmodel/ZopObject.h"

#include <cstdint>
#include <vector>

namespace Koru::WUN
{

class ICalibrationConstantsFunctional : public virtual ZOP::IObject
{
public:
    // The calibrator facade's calibration mode the constants belong to.
    virtual int32_t GetCalibrationMode() const = 0;
};

// The functional relation written as a polynomial in the calibration's own
// variable. The cubic form includes the quadratic one, the quadratic form
// the linear one.
class ICalibrationConstantsFunctionalComputationLinear : public virtual ICalibrationConstantsFunctional
{
public:
    // The constant and the first-order coefficient.
    virtual double GetConstantCoefficient() const = 0;
    virtual double GetLinearCoefficient() const = 0;
};

class ICalibrationConstantsFunctionalComputationQuadratic
    : public virtual ICalibrationConstantsFunctionalComputationLinear
{
public:
    virtual double GetQuadraticCoefficient() const = 0;
};

class ICalibrationConstantsFunctionalComputationCubic
    : public virtual ICalibrationConstantsFunctionalComputationQuadratic
{
public:
    virtual double GetCubicCoefficient() const = 0;
};

// The functional constants of a linear calibration, under the name the
// filters use for them.
using ICalibrationConstantsFunctionalLinear = ICalibrationConstantsFunctionalComputationLinear;

// The first-order time-of-flight constants c0, c1, c2 in the toolbox's form.
class ICalibrationConstantsFunctionalTOF1 : public virtual ICalibrationConstantsFunctional
{
public:
    // index 0, 1 or 2; any other index throws the object model's exception.
    virtual double GetCoefficient(uint32_t index) const = 0;
};

// The second-generation time-of-flight constants: the first-order part and
// the mass offset that the model adds before the square root is taken.
class ICalibrationConstantsFunctionalTOF2 : public virtual ICalibrationConstantsFunctionalTOF1
{
public:
    virtual double GetEnhancementTerm() const = 0;
};

// The temperature compensation of a calibration: the sensor temperatures at
// calibration time (the first value list), the per-sensor factors in parts
// per million per degree (the factor list) and the compensation mode (the
// integer value, numbered as for first-order TOF: 0 unset, 1 one sensor,
// 2 no compensation, 3 several sensors).
class ICalibrationConstantsFunctionalTemperatureCompensation : public virtual ICalibrationConstantsFunctional
{
public:
    virtual void GetFirstValueList(std::vector<double>& values) const = 0;
    virtual void SetFirstValueList(const std::vector<double>& values) = 0;
    virtual void GetFactorList(std::vector<double>& values) const = 0;
    virtual void SetFactorList(const std::vector<double>& values) = 0;
    virtual int32_t GetIntegerValue() const = 0;
};

class ICalibrationConstantsPhysical : public virtual ZOP::IObject
{
public:
    virtual int32_t GetCalibrationMode() const = 0;
};

// The physical constants of a linear calibration: nothing beyond the mode.
using ICalibrationConstantsPhysicalLinear = ICalibrationConstantsPhysical;

// The data window of a time-of-flight spectrum: the raw-axis time of index
// 0 and the time step between two data points.
class ICalibrationConstantsPhysicalTOF : public virtual ICalibrationConstantsPhysical
{
public:
    virtual double GetDelay() const = 0;
    virtual void SetDelay(double delay) = 0;
    virtual double GetTimeBase() const = 0;
    virtual void SetTimeBase(double timeBase) = 0;
};

} // namespace Koru::WUN
