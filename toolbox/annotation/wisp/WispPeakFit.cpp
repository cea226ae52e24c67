#include "toolbox/annotation/wisp/WispPeakFit.h"

#include "objectmodel/ZopException.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispChargeSelection.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/core/TransformatorClone.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace KORU::QOR
{

namespace
{

// The kind of spectrum when the parameters hold none.
constexpr uint32_t kDefaultKind = 5;

// The outcome of one pattern fit: its status, or what it threw.
struct SFitOutcome
{
    uint32_t status = kWispSuccess;
    std::exception_ptr error;
};

// The workspace fields that the fit of pattern i leaves, as the fits
// through the workspace have always left them.
void LeaveFitState(CWispWorkspace& w, const tagWispPatternChoice& choice, size_t i)
{
    w.m_nPatternIndex = static_cast<uint32_t>(i);
    w.m_bFixedStartWidth = choice.useFixedStartWidth ? 1 : 0;
    if (choice.useFixedStartWidth)
    {
        w.m_dFixedStartWidth = choice.fixedStartWidth;
    }
}

// One copy of the transformator per pattern fit. A conversion writes the
// calibrator's status, and a failed one makes every later conversion of
// that calibrator refuse; so no two threads may convert through one
// object, and a fit that converts through a copy of its own sees the same
// calibrator whichever thread runs it and whatever the other fits did.
// With a copy per fit, rather than per thread, the fits' results do not
// depend on how the fits are spread over threads. Empty when a copy cannot
// be made (the object model's or the toolbox's exception).
std::vector<TransformatorPtr> FitTransformators(const TransformatorPtr& transformator, size_t fits)
{
    std::vector<TransformatorPtr> copies;
    try
    {
        for (size_t i = 0; i < fits; ++i)
        {
            copies.push_back(CloneCalibrationTransformator(transformator));
        }
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
    {
        copies.clear();
    }
    catch (const std::exception&)
    {
        copies.clear();
    }
    return copies;
}

// Fits every pattern of the workspace into fits, as one fitter fitting them
// in order and stopping at the first failure would: the status of the
// first failing pattern (or its exception), 1 when all fit. The patterns
// are independent of each other, so that with several threads of the
// caller they are fitted at once, each with a fitter and a transformator
// copy of its own, and the first failure in pattern
// order is taken afterwards; fits past it are skipped where they have not
// started. The workspace's pattern index and start width are left as the
// ordered fits leave them.
uint32_t FitPatterns(CWispWorkspace& w, const TransformatorPtr& transformator, const tagWispPatternChoice& choice,
                     std::vector<tagWispFitRecord>& fits)
{
    const size_t n = fits.size();
    if (n == 0)
    {
        return kWispSuccess;
    }
    int team = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(omp_get_max_threads(), 1)), n));
    std::vector<TransformatorPtr> copies = FitTransformators(transformator, n);
    if (copies.empty())
    {
        // No copies: the fits convert through the transformator itself, one
        // after another, the first failure ending them.
        copies.assign(n, transformator);
        team = 1;
    }
    std::vector<SFitOutcome> outcomes(n);
    // The lowest pattern known to have failed: later ones need not run.
    std::atomic<size_t> firstFailure{n};
    const CWispWorkspace& patterns = w;
    const auto fitOne = [&patterns, &copies, &choice, &fits, &outcomes, &firstFailure](size_t i)
    {
        if (i > firstFailure.load(std::memory_order_relaxed))
        {
            return;
        }
        tagWispPatternChoice own = choice;
        own.patternIndex = static_cast<uint32_t>(i);
        own.transformator = copies[i].get();
        try
        {
            // A fitter of its own per pattern: a fit leaves nothing in the
            // fitter that the next one reads, and a failed fit's sticky
            // status stays with it.
            CMrqWisp fitter;
            outcomes[i].status = fitter.WispPattern(patterns, own, fits[i]);
        }
        catch (...)
        {
            outcomes[i].error = std::current_exception();
        }
        if (outcomes[i].status != kWispSuccess || outcomes[i].error)
        {
            size_t seen = firstFailure.load(std::memory_order_relaxed);
            while (i < seen && !firstFailure.compare_exchange_weak(seen, i, std::memory_order_relaxed))
            {
            }
        }
    };
    if (team > 1)
    {
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) default(none) shared(fitOne, n)
        for (size_t i = 0; i < n; ++i)
        {
            fitOne(i);
        }
    }
    else
    {
        // One thread: no parallel region, so that the EMG sections inside
        // a fit keep their own team of the caller's threads (a region
        // nested in another starts its threads afresh every time).
        for (size_t i = 0; i < n; ++i)
        {
            fitOne(i);
        }
    }
    const size_t failed = firstFailure.load();
    LeaveFitState(w, choice, std::min(failed, n - 1));
    if (failed == n)
    {
        return kWispSuccess;
    }
    if (outcomes[failed].error)
    {
        std::rethrow_exception(outcomes[failed].error);
    }
    return outcomes[failed].status;
}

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
    const tagWispPeakPoint& peak = w.m_PeakList[static_cast<size_t>(w.m_nPeakIndex)];
    // Kind 8 starts every pattern of the candidate from a fixed width below
    // resolution 5000; otherwise the fixed width is cleared, so that no
    // earlier candidate's width stays.
    const bool fixedStart = kind == 8 && peak.width != 0.0 && 5000.0 > peak.mass / peak.width;
    tagWispPatternChoice choice;
    choice.useFixedStartWidth = fixedStart;
    choice.fixedStartWidth = fixedStart ? peak.mass / 10000.0 : w.m_dFixedStartWidth;
    std::vector<tagWispFitRecord> fits(n);
    const uint32_t fitted = FitPatterns(w, transformator, choice, fits);
    if (fitted != kWispSuccess)
    {
        return fitted;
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
