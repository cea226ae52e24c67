// A calibration transformator for tests: it only identifies itself and
// counts the live instances, so that tests can watch references.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <string>

namespace KORU::OMRA::TEST
{

class CFakeTransformator final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    // The counter belongs to the test and must outlive the instances that point to it, because the
    // destructor still writes to it. A null pointer turns counting off.
    explicit CFakeTransformator(int mode, int* live = nullptr) : m_Mode(mode), m_pLive(live)
    {
        if (m_pLive != nullptr)
        {
            ++*m_pLive;
        }
    }
    // Copies have to be counted too, since each destructor takes one off: an original and its
    // clone make 2 and end at 0. The virtual base IObject is initialized here because the most
    // derived class has to do it.
    CFakeTransformator(const CFakeTransformator& other)
        : Koru::ZOP::IObject(), CObjectBase(other), ICalibrationTransformator(), m_Mode(other.m_Mode),
          m_Offset(other.m_Offset), m_pLive(other.m_pLive)
    {
        if (m_pLive != nullptr)
        {
            ++*m_pLive;
        }
    }
    ~CFakeTransformator() override
    {
        if (m_pLive != nullptr)
        {
            --*m_pLive;
        }
    }

    // Goes through the copy constructor, so the clone has the same mode and offset and reports to
    // the same counter.
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CFakeTransformator>(*this);
    }
    void GetText(std::string& text) const override { text = "fake transformator " + std::to_string(m_Mode); }

    double GetIndexOffset() const override { return m_Offset; }
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
    }
    // Leaves the caller's pointer as it was, so a caller that starts with null still has null
    // afterwards.
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    // The same for every instance; tests tell instances apart by the mode.
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return m_Mode; }
    void SetIndexOffset(double offset) override { m_Offset = offset; }

private:
    int m_Mode;
    double m_Offset = 0.0;
    int* m_pLive;
};

// The returned pointer owns the object, so the live count drops when the last reference goes.
inline Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> MakeFakeTransformator(int mode,
                                                                                      int* live = nullptr)
{
    return Koru::ZOP::NewZOPObject<CFakeTransformator>(mode, live);
}

} // namespace KORU::OMRA::TEST
