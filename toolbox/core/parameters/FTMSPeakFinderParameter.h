// Parameters of the FTMS peak finder (type id 58): the finder-parameter base
// plus one optional percentage, which the finder turns into its threshold
// factor.
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CFTMSPeakFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 58;

    CFTMSPeakFinderParameter();

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another FTMS parameter set everything; from other finder
    // parameters the base part only, the percentage unset.
    void Assign(const CBaseFinderParameter& other) override;
    void Reset() override;

    // The one-sided normal probability, in percent, below the threshold.
    void SetOption1(double percent) { m_Option1.Set(percent); }
    bool GetOption1(double& out) const { return m_Option1.Get(out); }

private:
    COptionalValue<double> m_Option1;
};

} // namespace KORU::QOR
