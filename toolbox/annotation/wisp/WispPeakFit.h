// The fourth WISP stage (type id 36, stage 4): the fit of the candidate's
// theoretical patterns. It keeps no state between calls.
#pragma once

#include "toolbox/annotation/wisp/WispImpParameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CWispP_PeakFit : public CWispImpParameter
{
public:
    static constexpr uint32_t kTypeId = 36;

    CWispP_PeakFit() : CWispImpParameter(4) {}

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CWispP_PeakFit>(*this); }
};

} // namespace KORU::QOR
