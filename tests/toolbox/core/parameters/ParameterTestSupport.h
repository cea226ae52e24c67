// Transformator doubles for the calibration setters of the parameter
// family: one whose clone fails with a standard exception, one whose clone
// fails with an object-model exception.
#pragma once

#include "objectmodel/ZopException.h"
#include "tests/dataaccess/FakeTransformator.h"
#include "toolbox/core/parameters/CalibrationSetting.h"

#include <stdexcept>

namespace KORU::QOR::TEST
{

class CFailingCloneTransformator final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    explicit CFailingCloneTransformator(bool objectModel) : m_bObjectModel(objectModel) {}

    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        if (m_bObjectModel)
        {
            Koru::ZOP::ThrowZOPException({"test", "fake.cpp", 1, "Clone", "object model clone failed", ""});
        }
        throw std::runtime_error("standard clone failed");
    }
    void GetText(std::string& text) const override { text = "failing transformator"; }
    double GetIndexOffset() const override { return 0.0; }
    void GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override {}
    void SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override {}
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 1; }
    void SetIndexOffset(double) override {}

private:
    bool m_bObjectModel;
};

inline TransformatorPtr MakeFailingCloneTransformator(bool objectModel)
{
    return Koru::ZOP::NewZOPObject<CFailingCloneTransformator>(objectModel);
}

} // namespace KORU::QOR::TEST
