// The fixed-window top-hat baseline (filter type 35): the top-hat baseline
// with one structuring-element width for the whole spectrum, derived from
// its middle mass, and the opening applied to the whole intensity vector
// extended by one value (the last intensity repeated); the opened value
// after each point becomes its baseline. The skip-baseline option does not
// apply. Range, clipping, median offset and noise are those of the top-hat
// baseline.
//
// A caller that wants to see the opened sequence and the gradients of each
// successful estimate (for example to write them to a file) installs a
// diagnostic hook; without one nothing is written anywhere.
#pragma once

#include "toolbox/filters/baselines/TopHatBaseLine.h"

#include <functional>
#include <vector>

namespace KORU::QOR
{

// Receives the opened extended sequence (n + 1 values) and, per value, its
// gradient from the first smallest value (0 at that value).
using TopHatDiagnosticHook = std::function<void(const std::vector<double>& opened,
                                                const std::vector<double>& gradients)>;

// Installs the process-wide hook (an empty function removes it); safe from
// several threads. The hook runs on the thread of the filter.
void SetTopHatDiagnosticHook(TopHatDiagnosticHook hook);

class CTopHat2BaseLineImp : public CTopHatBaseLineImp
{
public:
    // The fixed width for n points through the transformator: from the
    // middle mass mc, e = max(log10(mc) - 2, 1), f = 1.3^e (1.15^e for the
    // stretch form), the points between mc / f and mc f divided by 5, at
    // least the points of mc times the minimum relative width, at most
    // n - 1 (n - 2), odd and at least 1.
    static int32_t FixedWidth(const TransformatorPtr& transformator, int32_t n, double minimumRelativeWidth,
                              bool stretch = false);

    // The opening of the extended sequence with the fixed width; 1, or 1900
    // (data unchanged) when the width is refused. Throws COutOfMemory when
    // the extended sequence cannot be allocated.
    uint32_t EstimateBaseline(std::vector<double>& data, double minimumRelativeWidth);
    // The fixed-width (stretch form) opening of data[start .. start + count)
    // after the pre-filter when asked; no extended sequence, no diagnostics.
    // 1; 1900 when refused; the pre-filter's status (data unchanged).
    uint32_t EstimateBaselineInRange(std::vector<double>& data, int32_t start, int32_t count,
                                     double minimumRelativeWidth, bool preFilter);

protected:
    uint32_t RunBaselineEstimate(const std::vector<double>& x, std::vector<double>& data, int32_t start,
                                 int32_t count, uint32_t presetMode, double minimumRelativeWidth,
                                 bool preFilter) override;
    bool MaySkipBaseline() const override { return false; }
};

} // namespace KORU::QOR
