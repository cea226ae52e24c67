// The fourth WISP stage (type id 36, stage 4): the fit of the candidate's
// theoretical patterns. For one candidate it fits every pattern of the
// workspace (on the caller's OpenMP threads, with the results of fitting
// them one after another), chooses a pattern (the first, for
// the kinds of spectrum without a charge selection) and writes the chosen
// fit into the finder's current WISP record. It keeps no state between
// calls.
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

    // 1 when the record is complete; 1 at once without patterns; the first
    // pattern fit's status other than 1; 401 for an implausible height; 432
    // when the detected peak's index is off the peak list; 417 without a
    // workspace or transformator. Kind 8 chooses the pattern by the kind-8
    // rules; kinds 5 and 7 (and an unset kind) by the fuzzy rating, kept in
    // the record's fuzzy charge fields, and then by the rules.
    uint32_t Do_PeakFit(CWispRunContext& context) override;

    // The last step of Do_PeakFit: the finder's fit record m_FitRecord and
    // the first pattern of the workspace into m_CurrentPeak, for the kind of
    // spectrum. 1; 401 for a fitted height above five times the detected
    // intensity or not a number, a pattern without lines (or fewer
    // intensities than lines), a reference peak off the pattern, a segment
    // longer than the curve or a first theoretical intensity of 0; 417 when
    // the baseline or noise vector is missing; 432 when the detected peak's
    // index is off the peak list.
    uint32_t AssembleRecord(CWispRunContext& context, uint32_t kind);
};

} // namespace KORU::QOR
