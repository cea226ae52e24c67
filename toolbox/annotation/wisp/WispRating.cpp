// The goodness of the accepted records: residual statistics of each
// record's model profile against the model spectrum, and the goodness
// derived from them.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

struct SResidualStatistics
{
    double count = 0.0;
    double ms = 0.0;
    double rel = 0.0;
};

// Over the profile points above 1 % of the profile's largest value that lie
// on the spectrum (on S and on D): the mean square of S - D and the sum of
// |S - D| relative to the sum of the profile there. chisq and chi2 get the
// mean square.
SResidualStatistics RateResiduals(tagWispFinderResult& record, const std::vector<double>& S,
                                  const std::vector<double>& D)
{
    const std::vector<double>& profile = record.m_vIntensityExtra1;
    // The profile's first point goes to the nearest spectrum index: 12.4 gives 12 and 12.5 gives
    // 13.
    const double start = std::trunc(record.m_dWispLeftIndex + 0.5);
    double maxModel = 0.0;
    for (const double v : profile)
    {
        if (v > maxModel)
        {
            maxModel = v;
        }
    }
    const double points = static_cast<double>(std::min(S.size(), D.size()));
    SResidualStatistics r;
    double sumSq = 0.0;
    double sumAbs = 0.0;
    double sumModel = 0.0;
    // A start that is not a number would pass both range tests below, since its comparisons are
    // false, and reach the index conversion.
    if (std::isfinite(start))
    {
        for (size_t p = 0; p < profile.size(); ++p)
        {
            const double v = profile[p];
            const double k = start + static_cast<double>(p);
            // Written as a negation so that a profile value that is not a number is skipped too.
            // The position stays a double until it is known to lie on the spectrum, because
            // converting a negative or too large value to size_t is undefined.
            if (!(v > 0.01 * maxModel) || k < 0.0 || k >= points)
            {
                continue;
            }
            const auto i = static_cast<size_t>(k);
            const double residual = S[i] - D[i];
            r.count += 1.0;
            sumSq += residual * residual;
            sumAbs += std::fabs(residual);
            sumModel += v;
        }
    }
    // Every counted value is above 1 % of a maximum that is at least 0, so sumModel is positive
    // whenever count is not 0.
    r.rel = r.count != 0.0 ? sumAbs / sumModel : 0.0;
    r.ms = r.count != 0.0 ? sumSq / r.count : 0.0;
    record.m_dChiSq = r.ms;
    record.m_bHasChiSq = true;
    record.m_dChiSq2 = r.ms;
    record.m_bHasChiSq2 = true;
    return r;
}

// Area / (fwhm x ave_adev) x sqrt(count / ms) x ave_adev / rel, 0 where a
// denominator is 0.
double BaseGoodness(const tagWispFinderResult& record, const SResidualStatistics& r)
{
    const double widthNoise = record.m_dFwhm * record.m_dMeanAbsDeviation;
    if (r.count == 0.0 || widthNoise == 0.0 || r.ms == 0.0 || r.rel == 0.0)
    {
        return 0.0;
    }
    // With area 200, width 0.4, deviation 2, count 16, ms 4 and rel 0.5 this is 200 / 0.8 x 2 x 2
    // / 0.5 = 2000. A deviation of 4 gives the same, since it both divides and multiplies.
    return record.m_dWispArea / widthNoise * std::sqrt(r.count / r.ms) * record.m_dMeanAbsDeviation / r.rel;
}

} // namespace

// Rates a copy of the records and writes it back at the end, so an early return leaves the result
// as it was. All records need their raw goodness before PruneAndRescaleRatedPeaks runs, because it
// compares and averages over the whole list; that call may also shorten the list.
uint32_t CWispP_DetectPeaks::RatePeaks(CWispRunContext& context)
{
    std::vector<tagWispFinderResult> records = context.m_Result.GetWispPeakList();
    if (records.empty())
    {
        return kWispSuccess;
    }
    const std::vector<double>* D = m_DetectOut.Get();
    if (D == nullptr || !context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    const std::vector<double>& S = context.m_pWorkspace->m_vBuffer2;
    uint32_t kind = 0;
    const bool kindSet = context.m_Parameter.GetOption1(kind);
    double threshold = 0.0;
    const bool widthTest =
        kindSet && (kind == 1 || kind == 2 || kind == 8) && context.m_Parameter.GetFwhmThreshold(threshold);
    for (tagWispFinderResult& record : records)
    {
        const SResidualStatistics r = RateResiduals(record, S, *D);
        double q = BaseGoodness(record, r);
        const bool emg = record.m_bHasTauEmg && record.m_dTauEmg != 0.0;
        if ((emg || !kindSet || kind == 4 || kind == 10) && record.m_dAcsn < 10.0)
        {
            // Scales down in proportion below 10: a value of 5 halves the goodness.
            q = q * record.m_dAcsn / 10.0;
        }
        if (r.count == 0.0)
        {
            q = 0.0;
        }
        record.SetGoodness(10.0 * q);
        if (widthTest)
        {
            // Written for every record, so a mark from an earlier run does not survive. The
            // pruning step reads this flag as a rejection.
            record.m_bFlagExtra1 = record.m_dFwhm >= threshold;
            record.m_bHasFlagExtra1 = true;
        }
    }
    PruneAndRescaleRatedPeaks(context.m_Parameter, records);
    context.m_Result.SetWispPeaks(records);
    return kWispSuccess;
}

// Unlike RatePeaks this keeps every record and does no rescaling against the others. It computes
// the goodness afresh from the residuals, so a second run does not apply the width penalties
// twice.
uint32_t CWispP_DetectPeaks::RatePeaksByWidth(CWispRunContext& context)
{
    std::vector<tagWispFinderResult> records = context.m_Result.GetWispPeakList();
    if (records.empty())
    {
        return kWispSuccess;
    }
    const std::vector<double>* D = m_DetectOut.Get();
    if (D == nullptr || !context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    const std::vector<double>& S = context.m_pWorkspace->m_vBuffer2;
    for (tagWispFinderResult& record : records)
    {
        const SResidualStatistics r = RateResiduals(record, S, *D);
        double q = BaseGoodness(record, r);
        const double fwhm = record.m_dFwhm;
        // The penalties build up: a width of 0.7 passes both upper limits and keeps 0.01 of the
        // goodness, a width of 0.15 passes both lower ones and keeps 0.04. From 0.25 to 0.5
        // nothing changes.
        if (fwhm > 0.5)
        {
            q *= 0.1;
        }
        if (fwhm > 0.65)
        {
            q *= 0.1;
        }
        if (fwhm < 0.25)
        {
            q *= 0.2;
        }
        if (fwhm < 0.2)
        {
            q *= 0.2;
        }
        record.SetGoodness(q);
        // The flag is only ever cleared here; a record that reaches 25 keeps whatever it had,
        // including a false from an earlier run.
        if (q < 25.0)
        {
            record.m_bChargeCertain = false;
            record.m_bHasChargeCertain = true;
        }
    }
    context.m_Result.SetWispPeaks(records);
    return kWispSuccess;
}

} // namespace KORU::QOR
