// The factories and helper objects of the calibration-interface library,
// each an object of the object model registered under its class id.
//
// Mapping onto the toolbox calibrator facade:
// - factory-serialization: the bytes are exactly the facade's binary state
//   (with reference key: its reference-key state); a state that the facade
//   cannot be made from, or that holds no calibration, gives no object;
// - factory: a transformator from a functional and a physical constants
//   object of this library; the compatibility transformator of two numbers
//   (an axis start and a calibration value, as older analyses store them)
//   is a TOF calibration with delay 0, timebase 1, c1 the calibration value
//   and the axis start as index offset;
// - temperature compensator: the reference's functional constants placed
//   on the spectrum's physical constants, so that the reference calibration
//   is compensated for the temperatures measured with the spectrum;
// - TOF utilities: the first-order coefficient A of the computation form to
//   the toolbox's c1 = 1e12 / A^2;
// - calibration utilities: the HPC record in use, and the index window of a
//   bounds-checked transformator.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTOFUtilities.h"
#include "objectmodel/wun/ICalibrationTemperatureCompensator.h"
#include "objectmodel/wun/ICalibrationTransformatorFactory.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/ICalibrationUtilities.h"

#include <string>
#include <vector>

namespace Koru::WUN
{

class CCalibrationTransformatorFactory final : public ZOP::CObjectBase,
                                               public ICalibrationTransformatorFactory
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override { text = "CalibrationTransformatorFactory"; }

    void CreateCompatibilityTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                          double first, double second) override;
    void CreateTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                             const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& functional,
                             const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& physical) override;
};

class CCalibrationTransformatorFactorySerialization final
    : public ZOP::CObjectBase,
      public ICalibrationTransformatorFactorySerialization
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override { text = "CalibrationTransformatorFactorySerialization"; }

    // A transformator of another library, or a toolbox refusal, throws the
    // object model's exception.
    void Serialize(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                   std::vector<uint8_t>& bytes) override;
    void SerializeWithReferenceKey(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                   std::vector<uint8_t>& bytes, uint8_t keyPart1, uint8_t keyPart2,
                                   uint8_t keyPart3, uint8_t keyPart4) override;
    // Empty object for bytes that are no calibrated binary state.
    void Deserialize(ZOP::CZOPPtr<ZOP::IObject>& object, const std::vector<uint8_t>& bytes) override;
};

class CCalibrationTemperatureCompensator final : public ZOP::CObjectBase,
                                                 public ICalibrationTemperatureCompensator
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override { text = "CalibrationTemperatureCompensator"; }

    void CreateCompensatedTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& compensated,
                                        const ZOP::CZOPPtr<ICalibrationTransformator>& spectrum) override;
    void SetReferenceTransformator(const ZOP::CZOPPtr<ICalibrationTransformator>& reference) override;

private:
    ZOP::CZOPPtr<ICalibrationTransformator> m_Reference;
};

class CCalibrationTOFUtilities final : public ZOP::CObjectBase, public ICalibrationTOFUtilities
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override { text = "CalibrationTOFUtilities"; }

    double ConvertToToolboxTOFConstant(double linearCoefficient) const override;
};

class CCalibrationUtilities final : public ZOP::CObjectBase, public ICalibrationUtilities
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override { text = "CalibrationUtilities"; }

    _Bool IsHPC(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator) const override;
    bool GetIndexBounds(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator, int32_t& first,
                        int32_t& last) const override;
};

// Registers every class of the library under its class id in version
// "2.1.73.0", replacing the interim factory classes of the object model.
// Call it before the first object of the library is created (the load-time
// creation of the data-access factories included); later calls do nothing.
void RegisterCalibrationInterfaceClasses();

} // namespace Koru::WUN
