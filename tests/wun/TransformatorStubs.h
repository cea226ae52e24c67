// The base of the transformator doubles that offer only a few conversions:
// no constants, no additional parameter, index offset 0, mode 1. A double
// adds its Clone, GetText and the conversions it offers.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>

namespace KORU::TEST::WUN
{

class CTransformatorStubs : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    double GetIndexOffset() const override { return 0.0; }
    void GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override {}
    void SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override {}
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 1; }
    void SetIndexOffset(double) override {}
};

} // namespace KORU::TEST::WUN
