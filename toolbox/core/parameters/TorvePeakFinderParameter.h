// Parameters of the folder-format peak finder (type id 30): the
// finder-parameter base plus the finder's own area, width, centroid, walk,
// noise-floor and shape-check values.
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

// Every own value is optional and unset after construction and reset; the
// folder-format finder takes its own default for each unset value.
class CTorvePeakFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 30;

    CTorvePeakFinderParameter();

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another folder-format parameter set everything; from other
    // finder parameters the base part only, the own values unset.
    void Assign(const CBaseFinderParameter& other) override;
    void Reset() override;

    // The area version of the area-and-width evaluation; 2 switches the
    // area computation off.
    void SetOption1(uint32_t value) { m_Option1.Set(value); }
    bool GetOption1(uint32_t& out) const { return m_Option1.Get(out); }
    // The version of the peak width calculator.
    void SetOption2(uint32_t value) { m_Option2.Set(value); }
    bool GetOption2(uint32_t& out) const { return m_Option2.Get(out); }
    // The baseline mode of the area computation.
    void SetOption3(uint32_t value) { m_Option3.Set(value); }
    bool GetOption3(uint32_t& out) const { return m_Option3.Get(out); }
    // Kept and copied; no finder reads it.
    void SetOption4(uint32_t value) { m_Option4.Set(value); }
    bool GetOption4(uint32_t& out) const { return m_Option4.Get(out); }
    // True: every centroid by the parabola vertex.
    void SetOption5(bool value) { m_Option5.Set(value); }
    bool GetOption5(bool& out) const { return m_Option5.Get(out); }
    // Multiplies the walk factor of the peak walk.
    void SetOptionalFactor(double value) { m_OptionalFactor.Set(value); }
    bool GetOptionalFactor(double& out) const { return m_OptionalFactor.Get(out); }
    // The noise floor: noise segment values below it are raised to it.
    void SetOption7(double value) { m_Option7.Set(value); }
    bool GetOption7(double& out) const { return m_Option7.Get(out); }
    // The half window of the peak analysis in points.
    void SetOption8(uint32_t value) { m_Option8.Set(value); }
    bool GetOption8(uint32_t& out) const { return m_Option8.Get(out); }
    // The shape check of every peak but the last.
    void SetOption9(bool value) { m_Option9.Set(value); }
    bool GetOption9(bool& out) const { return m_Option9.Get(out); }

    // The base class's Option5, Option8 and Option9 (other types) stay
    // reachable beside the own values of the same names; its Option7, of
    // the same type as the own noise floor, through
    // CBaseFinderParameter::GetOption7.
    using CBaseFinderParameter::GetOption5;
    using CBaseFinderParameter::GetOption8;
    using CBaseFinderParameter::GetOption9;
    using CBaseFinderParameter::SetOption5;
    using CBaseFinderParameter::SetOption8;
    using CBaseFinderParameter::SetOption9;

private:
    COptionalValue<uint32_t> m_Option1;
    COptionalValue<uint32_t> m_Option2;
    COptionalValue<uint32_t> m_Option3;
    COptionalValue<uint32_t> m_Option4;
    COptionalValue<bool> m_Option5;
    COptionalValue<double> m_OptionalFactor;
    COptionalValue<double> m_Option7;
    COptionalValue<uint32_t> m_Option8;
    COptionalValue<bool> m_Option9;
};

} // namespace KORU::QOR
