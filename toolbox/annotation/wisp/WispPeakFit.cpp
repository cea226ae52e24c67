#include "toolbox/annotation/wisp/WispPeakFit.h"

#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispChargeSelection.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <vector>

namespace KORU::QOR
{

namespace
{

// The kind of spectrum when the parameters hold none.
constexpr uint32_t kDefaultKind = 5;

} // namespace

uint32_t CWispP_PeakFit::Do_PeakFit(CWispRunContext& context)
{
    if (!context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    CWispWorkspace& w = *context.m_pWorkspace;
    // A reference of our own for the whole call.
    const TransformatorPtr transformator = w.m_Transformator;
    if (!transformator)
    {
        return kWispObjectMissing;
    }
    const size_t n = w.patterns.size();
    if (n == 0)
    {
        return kWispSuccess;
    }
    if (w.m_nPeakIndex < 0 || static_cast<size_t>(w.m_nPeakIndex) >= w.m_PeakList.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    uint32_t kind = kDefaultKind;
    if (!context.m_Parameter.GetOption1(kind))
    {
        kind = kDefaultKind;
    }
    if (kind == 4)
    {
        w.m_bLimitWidth = 1;
        w.m_dWidthLimitFactor = 1.0;
    }
    else if (kind == 10)
    {
        w.m_bLimitWidth = 1;
        w.m_bLimitWidthTight = 1;
        w.m_dWidthLimitFactor = 0.9;
    }
    CMrqWisp fitter;
    std::vector<tagWispFitRecord> fits(n);
    for (size_t i = 0; i < n; ++i)
    {
        w.m_nPatternIndex = static_cast<uint32_t>(i);
        w.m_bFixedStartWidth = 0;
        if (kind == 8)
        {
            const tagWispPeakPoint& peak = w.m_PeakList[static_cast<size_t>(w.m_nPeakIndex)];
            // A fixed start width only below resolution 5000; otherwise it
            // is cleared, so that no earlier candidate's width stays.
            if (peak.width != 0.0 && 5000.0 > peak.mass / peak.width)
            {
                w.m_bFixedStartWidth = 1;
                w.m_dFixedStartWidth = peak.mass / 10000.0;
            }
        }
        const uint32_t status = fitter.WispPattern(w, fits[i]);
        if (status != kWispSuccess)
        {
            return status;
        }
    }
    if (kind == 8)
    {
        const uint32_t status = SelectChargeByRulesKind8(context, fits);
        if (status != kWispSuccess)
        {
            return status;
        }
    }
    else if (kind == 5 || kind == 7)
    {
        uint32_t status = SelectChargeFuzzy(context, fits);
        if (status != kWispSuccess)
        {
            return status;
        }
        // The fuzzy verdict is kept beside the rule-based one that follows.
        tagWispFinderResult& record = context.m_CurrentPeak;
        record.m_nFuzzyCharge = static_cast<int32_t>(w.patterns[w.m_nPatternIndex].charge);
        record.m_bHasFuzzyCharge = true;
        record.m_bFuzzyChargeCertain = record.m_bChargeCertain;
        record.m_bHasFuzzyChargeCertain = true;
        status = SelectChargeByRules(context, fits);
        if (status != kWispSuccess)
        {
            return status;
        }
    }
    else
    {
        w.m_nPatternIndex = 0;
        context.m_CurrentPeak.m_bChargeCertain = true;
        context.m_CurrentPeak.m_bHasChargeCertain = true;
    }
    if (w.m_nPatternIndex >= n)
    {
        return kWispPatternIndexOutOfRange;
    }
    context.m_FitRecord = fits[w.m_nPatternIndex];
    if (w.m_nPatternIndex != 0)
    {
        w.patterns[0] = w.patterns[w.m_nPatternIndex];
    }
    return AssembleRecord(context, kind);
}

} // namespace KORU::QOR
