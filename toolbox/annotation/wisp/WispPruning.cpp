// Pruning of the rated records: neighbours of broad records, records beside
// a much better or much stronger one, and the rescaling of every goodness by
// how well the record's fitted peak shape agrees with all others.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace KORU::QOR
{

namespace
{

// Both flags count: a value without its "has" flag is not a rejection.
bool IsRejectedPeak(const tagWispFinderResult& record)
{
    return record.m_bHasFlagExtra1 && record.m_bFlagExtra1;
}

void MarkRejected(tagWispFinderResult& record)
{
    record.m_bFlagExtra1 = true;
    record.m_bHasFlagExtra1 = true;
}

// exp(-0.5 ((x - m) / s)^2), 1 for a spread of 0.
double Agreement(double x, double m, double s)
{
    return s == 0.0 ? 1.0 : GaussValue(x, m, s, 1.0, 0);
}

// exp(-value / mean), 1 for a mean of 0: an uncertainty that no record
// has says nothing about any record.
double UncertaintyTerm(double value, double mean)
{
    return mean == 0.0 ? 1.0 : std::exp(-value / mean);
}

// The weighted mean of a field and its spread around it.
struct SWeighted
{
    double mean = 0.0;
    double spread = 0.0;
};

// Weights each value by the record's goodness; W must be the finite, nonzero sum of these weights.
// Goodness 1 and 3 with values 0.1 and 0.2 give a mean of 0.7 / 4 = 0.175 and a spread of
// sqrt(0.0325 - 0.030625), about 0.043.
template <typename Field>
SWeighted WeightedOf(const std::vector<tagWispFinderResult>& records, double W, Field field)
{
    double sum = 0.0;
    double squares = 0.0;
    for (const tagWispFinderResult& r : records)
    {
        const double v = field(r);
        sum += r.m_dGoodness * v;
        squares += r.m_dGoodness * v * v;
    }
    SWeighted out;
    out.mean = sum / W;
    // Rounding can push the difference slightly below 0 when all values are equal; the clamp keeps
    // the root defined.
    out.spread = std::sqrt(std::max(0.0, squares / W - out.mean * out.mean));
    return out;
}

// Multiplies each goodness by a factor that shrinks as the record's peak width departs from the
// weighted mean and as its fit uncertainties grow. The means are taken over all records before any
// goodness changes, because the goodness values are their weights. The list must not be empty.
void RescaleByShape(uint32_t kind, std::vector<tagWispFinderResult>& records)
{
    double W = 0.0;
    for (const tagWispFinderResult& r : records)
    {
        W += r.m_dGoodness;
    }
    // No weight (or no usable one): the means are undefined, the goodness
    // values stay.
    if (W == 0.0 || !std::isfinite(W))
    {
        return;
    }
    using R = tagWispFinderResult;
    // The inner lambda outlives the call that makes it, so it has to hold the member pointer by
    // value.
    const auto of = [](double R::*member) { return [member](const R& r) { return r.*member; }; };
    // The first record picks the branch for the whole list.
    const bool emg = records.front().m_bHasTauEmg && records.front().m_dTauEmg != 0.0;
    std::vector<double> factors(records.size(), 1.0);
    if (emg)
    {
        const SWeighted sigma = WeightedOf(records, W, of(&R::m_dSigmaEmg));
        const SWeighted tau = WeightedOf(records, W, of(&R::m_dTauEmg));
        const double a = WeightedOf(records, W, of(&R::m_dSigmaOfMassEmg)).mean;
        const double b = WeightedOf(records, W, of(&R::m_dSigmaOfSigmaEmg)).mean;
        const double c = WeightedOf(records, W, of(&R::m_dSigmaOfTauEmg)).mean;
        for (size_t i = 0; i < records.size(); ++i)
        {
            const R& r = records[i];
            // A record with each uncertainty at its mean and both shape values at theirs gets
            // exp(-2)^0.25 x exp(-1) = exp(-1.5), about 0.22.
            factors[i] = std::pow(UncertaintyTerm(r.m_dSigmaOfSigmaEmg, b) * UncertaintyTerm(r.m_dSigmaOfTauEmg, c),
                                  0.25) *
                         Agreement(r.m_dSigmaEmg, sigma.mean, sigma.spread) *
                         UncertaintyTerm(r.m_dSigmaOfMassEmg, a) * Agreement(r.m_dTauEmg, tau.mean, tau.spread);
        }
    }
    else
    {
        const SWeighted sigma = WeightedOf(records, W, of(&R::m_dSigmaGauss));
        const double a = WeightedOf(records, W, of(&R::m_dSigmaOfMassGauss)).mean;
        const double b = WeightedOf(records, W, of(&R::m_dSigmaOfSigmaGauss)).mean;
        for (size_t i = 0; i < records.size(); ++i)
        {
            const R& r = records[i];
            const double e = UncertaintyTerm(r.m_dSigmaOfSigmaGauss, b);
            // Kinds 4 and 10 are judged by the uncertainty of the width alone: a record at the
            // mean gets exp(-1), about 0.37. For the other kinds the same record, with its width
            // at the mean, gets exp(-0.5) x exp(-1), about 0.22.
            factors[i] = kind == 4 || kind == 10 ? e
                                                 : std::sqrt(e) * Agreement(r.m_dSigmaGauss, sigma.mean, sigma.spread) *
                                                       UncertaintyTerm(r.m_dSigmaOfMassGauss, a);
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The floor also takes a factor that is not a number.
        const double f = factors[i] >= 0.1 ? factors[i] : 0.1;
        records[i].m_dGoodness *= f;
    }
}

// Removes the records at the marked positions, highest first.
void RemoveMarked(std::vector<tagWispFinderResult>& records, const std::set<size_t>& marked)
{
    // Erasing moves all later records down. With positions 1 and 3 marked, erasing 1 first would
    // leave the other record at 2; from the top down the remaining positions stay valid. The set
    // also keeps a position marked twice from being erased twice.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it)
    {
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

} // namespace

// Expects the raw goodness that RatePeaks has just set. Rejected records leave before the
// rescaling, so they no longer weigh in the means; without the removal option they stay in the
// list, marked, and do count.
void CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(const CWispParameter& parameter,
                                                   std::vector<tagWispFinderResult>& records)
{
    uint32_t kind = 1;
    parameter.GetOption1(kind);
    double T = 0.0;
    const bool neighbours = (kind == 1 || kind == 2 || kind == 8 || kind == 10) && parameter.GetFwhmThreshold(T);
    if (neighbours)
    {
        for (const tagWispFinderResult& ri : records)
        {
            for (tagWispFinderResult& rj : records)
            {
                const double d = rj.m_dMass - ri.m_dMass;
                const bool broad = ri.m_dFwhm >= T;
                // Only heavier neighbours of a broad record are marked, never the record itself,
                // since d must be above 0. Beside a broad record of area 100, one of area 80 is
                // marked at +1.5 but not at +4, where its area would have to be below 50. For kind
                // 10 a record's own width is enough.
                if ((d > 0.0 && d < 2.0 && ri.m_dWispArea > rj.m_dWispArea && broad) ||
                    (d > 0.0 && d < 5.0 && 0.5 * ri.m_dWispArea > rj.m_dWispArea && broad) ||
                    (kind == 10 && rj.m_dFwhm >= T))
                {
                    MarkRejected(rj);
                }
            }
        }
        bool remove = false;
        if (parameter.GetOption3(remove) && remove)
        {
            // Also takes the records that RatePeaks flagged for their own width, as it sets the
            // same flag.
            records.erase(std::remove_if(records.begin(), records.end(), IsRejectedPeak), records.end());
        }
    }
    if (!records.empty())
    {
        RescaleByShape(kind, records);
    }
    for (tagWispFinderResult& r : records)
    {
        // The factor is 2 / pi, which maps a goodness from 0 upward onto 0 to 1: 0 gives 0, and
        // 100 gives atan(1) x 2 / pi = 0.5. m_dGoodness itself keeps its scale.
        r.SetGoodnessList({0.6366197723675814 * std::atan(std::sqrt(r.m_dGoodness * 0.01))});
    }
}

// Removal waits until all pairs are compared, so a record that is itself marked still counts
// against its neighbours.
uint32_t CWispP_DetectPeaks::PruneNeighboursByGoodness(CWispRunContext& context)
{
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    std::set<size_t> marked;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const tagWispFinderResult& ri = records[i];
        for (size_t j = 0; j < records.size(); ++j)
        {
            if (j == i)
            {
                continue;
            }
            const tagWispFinderResult& rj = records[j];
            const double d = rj.m_dMass - ri.m_dMass;
            // Beside a record of goodness 100, one of 15 is marked at a distance of 0.3, as 15 is
            // below 20. At +1.0 it stays even if the better record has charge 1, because the limit
            // there is 10. Two records of goodness 0 both stay.
            if ((std::fabs(d) < 0.5 && rj.m_dGoodness < 0.2 * ri.m_dGoodness) ||
                (d > 0.0 && d < 1.1 && ri.m_nCharge == 1 && rj.m_dGoodness < 0.1 * ri.m_dGoodness))
            {
                marked.insert(j);
            }
        }
    }
    RemoveMarked(records, marked);
    return kWispSuccess;
}

// Marks weak records beside a much stronger one when their widths differ clearly. A neighbour
// whose width is within a factor of 1.5 either way stays, however weak it is.
uint32_t CWispP_DetectPeaks::PruneNeighboursByShape(CWispRunContext& context)
{
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    std::set<size_t> marked;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const double Ii = records[i].m_dAbsIntensity;
        const double Fi = records[i].m_dFwhm;
        for (size_t j = 0; j < records.size(); ++j)
        {
            if (j == i)
            {
                continue;
            }
            const double Ij = records[j].m_dAbsIntensity;
            const double Fj = records[j].m_dFwhm;
            const double d = records[j].m_dMass - records[i].m_dMass;
            // The first two cases take neighbours broader than the strong record, the other three
            // narrower ones, and most windows reach further to the heavier side. Take a strong
            // record of intensity 100 and width 0.1 and a neighbour of intensity 15 and width
            // 0.16: at +2.0 the second case marks it, at -2.0 it would need a width above 0.2.
            if ((std::fabs(d) < 2.1 && Ii > 5.0 * Ij && Fj > 2.0 * Fi) ||
                (d > -1.5 && d < 2.1 && Ii > 5.0 * Ij && Fj > 1.5 * Fi) ||
                (d > -1.5 && d < 3.2 && Ii > 7.0 * Ij && Fi > 1.6 * Fj) ||
                (d > -1.5 && d < 3.2 && Ii > 5.0 * Ij && Fi > 1.5 * Fj) ||
                (d > -1.5 && d < 3.2 && Ii > 3.0 * Ij && Fi > 3.0 * Fj))
            {
                marked.insert(j);
            }
        }
    }
    RemoveMarked(records, marked);
    return kWispSuccess;
}

} // namespace KORU::QOR
