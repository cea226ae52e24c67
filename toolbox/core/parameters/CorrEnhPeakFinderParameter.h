// Parameters of the correlation-enhanced peak finder (type id 46): the
// finder-parameter base plus the type of its chemical-noise smoothing filter
// and one switch.
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CCorrEnhPeakFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 46;

    // Filter type 24 and the switch false, both set.
    CCorrEnhPeakFinderParameter();

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another parameter set of this class both own values with their
    // flags; from other finder parameters the base part only.
    void Assign(const CBaseFinderParameter& other) override;
    // The base reset only: the own values keep their values and flags.
    void Reset() override;

    // Only the chemical-noise smoothing filters 23 and 24 are taken (true);
    // any other value leaves the option unset and answers false.
    bool SetSmoothingFilterType(int32_t type);
    bool GetSmoothingFilterType(int32_t& out) const { return m_SmoothingFilterType.Get(out); }
    bool SetSwitch1(bool value);
    bool GetSwitch1(bool& out) const { return m_Switch1.Get(out); }

private:
    COptionalValue<int32_t> m_SmoothingFilterType;
    COptionalValue<bool> m_Switch1;
};

} // namespace KORU::QOR
