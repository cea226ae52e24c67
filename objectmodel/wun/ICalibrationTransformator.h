// The calibration transformator of the calibration-interface library: it
// converts between data index, raw axis value and mass for one spectrum.
// The data-access layer only holds and passes transformators; the
// constants, additional-parameter and helper interfaces are declared beside
// it in this folder.
//
// Axes: an "index" is an integer data index, a "DIndex" a fractional one,
// "raw" the value of the acquisition axis (flight time, frequency, or the
// index itself for a linear calibration). The index offset shifts indices:
// with offset s, index k denotes the data point that had index k + s.
//
// The conversions have default bodies that throw the object model's
// exception "not available", so that a transformator made for one purpose
// (a test double, say) need not offer them all. Every vector conversion
// converts the whole vector in one call.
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
    // Empty when the calibration has no physical constants. The constants
    // are a copy: changing them changes nothing until SetPhysicalConstants.
    virtual void GetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants) const = 0;
    // Empty when the transformator carries no additional parameter.
    virtual void GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>& parameter) const = 0;
    // -1 for a transformator to be classified by its functional constants.
    virtual int32_t GetCalibrationTypeCode() const = 0;
    // The calibrator facade's calibration mode (1 TOF ... 13).
    virtual int32_t GetCalibrationMode() const = 0;
    virtual void SetIndexOffset(double offset) = 0;

    // True when both describe the same calibration (constants, HPC
    // correction, index offset, index window and reference key).
    virtual bool IsEqual(const ZOP::CZOPPtr<ICalibrationTransformator>& other) const;
    // The mirror of SetFunctionalConstants: the calibration of the current
    // functional constants placed on these physical ones (a time step, a data
    // window), with their index offset.
    virtual void SetPhysicalConstants(const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants);
    // Moves the data window so that index 0 lies at the raw value first;
    // with index offset 0, index i then denotes the i-th data point from
    // there on. last is the end of the window.
    virtual void SetRawRange(double first, double last);

    // --- Raw axis and mass.
    // Converts raw axis values into masses, element by element in the same
    // order; masses gets the length of rawValues.
    virtual void RawToMasses(const std::vector<double>& rawValues, std::vector<double>& masses) const;
    virtual double RawToMass(double raw) const;
    virtual double MassToRaw(double mass) const;
    // Converts masses into raw axis values, element by element in the same
    // order; rawValues gets the length of masses.
    virtual void MassesToRaw(const std::vector<double>& masses, std::vector<double>& rawValues) const;
    // The fractional indices of raw axis values (the second conversion of
    // raw axis values, beside RawToMasses).
    virtual void RawToDIndices(const std::vector<double>& rawValues, std::vector<double>& dindices) const;
    // A width on the raw axis, taken at the raw position of the mass,
    // restated as a width in mass.
    virtual double RawWidthToMassWidth(double mass, double rawWidth) const;

    // --- Index and mass.
    virtual double IndexToMass(int32_t index) const;
    virtual double DIndexToMass(double dindex) const;
    // The nearest data index (halves away from zero); beyond the range of
    // the type it saturates, so a caller may clamp it to its data.
    virtual int32_t MassToIndex(double mass) const;
    virtual double MassToDIndex(double mass) const;
    virtual void IndicesToMasses(const std::vector<uint32_t>& indices, std::vector<double>& masses) const;
    virtual void DIndicesToMasses(const std::vector<double>& dindices, std::vector<double>& masses) const;
    virtual void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& dindices) const;
    // The masses of the indices first .. last in ascending order (the two
    // bounds may come in either order); masses gets the length of the range.
    virtual void IndexRangeToMasses(int32_t first, int32_t last, std::vector<double>& masses) const;
    // The number of data points (fractional) that a mass width spans at the
    // mass.
    virtual double MassWidthToIndexWidth(double mass, double massWidth) const;
    // The mass width that a number of data points (fractional) spans at the
    // mass: the inverse of MassWidthToIndexWidth at the same mass.
    virtual double IndexWidthToMassWidth(double mass, double indexWidth) const;
};

} // namespace Koru::WUN
