// The engine's reference assignment (nearest peak, re-check of the stored
// peak, dominant references), the choice of the dominant references and
// the credibility check of a candidate recalibration.
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

double DeviationPpm(double reference, double peak)
{
    return (reference - peak) / reference * 1e6;
}

// Ascending with values that are not a number last; equal values keep their
// order.
std::vector<uint32_t> AscendingOrder(const std::vector<double>& values)
{
    std::vector<uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(),
                     [&values](uint32_t a, uint32_t b)
                     {
                         const double x = values[a];
                         const double y = values[b];
                         return !std::isnan(x) && (std::isnan(y) || x < y);
                     });
    return order;
}

} // namespace

int32_t CReCalibration::AssignReferences(int32_t kind, double tolerance, ReCalibReferences& references,
                                         const std::vector<double>& peakMasses, std::vector<double>& assignedPeaks,
                                         std::vector<double>& assignedReferences)
{
    assignedPeaks.clear();
    assignedReferences.clear();
    int32_t count = 0;
    if (kind == 1)
    {
        AssignNearest(tolerance, references, peakMasses, assignedPeaks, assignedReferences, count);
    }
    else if (kind == 2 || kind == 3)
    {
        count = AssignReferencesInOrder(kind, tolerance, references, peakMasses, assignedPeaks, assignedReferences);
    }
    return count;
}

// Kind 1. The walk over the ascending peaks is the one of a plain scan from
// the lowest peak: the best peak is the first of the smallest deviation below
// the tolerance, and a peak at the same deviation as the best neither
// replaces it nor ends the walk. Deviations fall and then rise along the
// ascending peaks, so the walk starts by binary search just below the
// tolerance window and ends once it is past both the best and the window.
// The position stored is that in the peak vector as handed in.
void CReCalibration::AssignNearest(double tolerance, ReCalibReferences& references,
                                   const std::vector<double>& peakMasses, std::vector<double>& assignedPeaks,
                                   std::vector<double>& assignedReferences, int32_t& count)
{
    const std::vector<uint32_t> order = AscendingOrder(peakMasses);
    std::vector<double> sorted(order.size());
    for (size_t j = 0; j < order.size(); ++j)
    {
        sorted[j] = peakMasses[order[j]];
    }
    // The masses that are numbers, ascending; those that are not come after them.
    const auto numbersEnd = std::find_if(sorted.begin(), sorted.end(), [](double m) { return std::isnan(m); });
    for (tagReCalibReference& r : references)
    {
        double best = tolerance;
        size_t bestPosition = order.size();
        size_t j = 0;
        const double margin = std::fabs(r.refMass) * std::fabs(tolerance) * 1e-6;
        if (r.refMass > 0.0 && std::isfinite(margin))
        {
            const double low = r.refMass - margin * (1.0 + 1e-9) - 1e-12 * r.refMass;
            j = static_cast<size_t>(std::lower_bound(sorted.begin(), numbersEnd, low) - sorted.begin());
        }
        for (; j < sorted.size(); ++j)
        {
            const double e = std::fabs(DeviationPpm(r.refMass, sorted[j]));
            if (e < best)
            {
                best = e;
                bestPosition = j;
            }
            else if (bestPosition != order.size() && e > best)
            {
                break;
            }
            else if (bestPosition == order.size() && r.refMass > 0.0 && sorted[j] > r.refMass && !(e < tolerance))
            {
                break; // past the window: every later peak lies farther off
            }
        }
        if (bestPosition != order.size())
        {
            assignedPeaks.push_back(sorted[bestPosition]);
            assignedReferences.push_back(r.refMass);
            r.state = 1;
            r.peakIndex = static_cast<int32_t>(order[bestPosition]);
            r.deviationPpm = best;
            ++count;
        }
        else
        {
            r.state = 0;
            r.peakIndex = -1;
        }
    }
}

int32_t CReCalibration::AssignReferencesInOrder(int32_t kind, double tolerance, ReCalibReferences& references,
                                                const std::vector<double>& peakMasses,
                                                std::vector<double>& assignedPeaks,
                                                std::vector<double>& assignedReferences)
{
    int32_t count = 0;
    if (kind == 2)
    {
        for (tagReCalibReference& r : references)
        {
            r.state = 0;
        }
        for (tagReCalibReference& r : references)
        {
            const auto i = static_cast<uint32_t>(r.peakIndex);
            if (i >= peakMasses.size())
            {
                continue;
            }
            const double d = DeviationPpm(r.refMass, peakMasses[i]);
            if (std::fabs(d) < tolerance)
            {
                assignedPeaks.push_back(peakMasses[i]);
                assignedReferences.push_back(r.refMass);
                r.state = 1;
                r.deviationPpm = d;
                ++count;
            }
        }
        return count;
    }
    if (kind != 3)
    {
        return 0;
    }
    for (tagReCalibReference& r : references)
    {
        r.state = 0;
        r.peakIndex = -1;
    }
    for (size_t k = 0; k < references.size(); ++k)
    {
        tagReCalibReference& r = references[k];
        size_t candidate = peakMasses.size();
        for (size_t i = 0; i < peakMasses.size(); ++i)
        {
            if (std::fabs(DeviationPpm(r.refMass, peakMasses[i])) < tolerance)
            {
                candidate = i;
                break;
            }
        }
        if (candidate == peakMasses.size())
        {
            continue;
        }
        // The third reference (the middle one) counts only when both outer
        // references or neither of them were matched.
        if (k == 2 && count == 1)
        {
            continue;
        }
        const double m = peakMasses[candidate];
        m_osLog << " add dom " << r.refMass << "  uk=" << k << " m=" << m << '\n';
        assignedPeaks.push_back(m);
        assignedReferences.push_back(r.refMass);
        r.state = 1;
        r.peakIndex = static_cast<int32_t>(candidate);
        r.deviationPpm = DeviationPpm(r.refMass, m);
        ++count;
    }
    return count;
}

uint32_t CReCalibration::SelectDominantReferences(const ReCalibReferences& references, ReCalibReferences& out)
{
    const double w = 0.3 * (m_dMassWindowHigh - m_dMassWindowLow);
    out.clear();
    size_t pairI = references.size();
    size_t pairJ = references.size();
    double bestSum = 0.0;
    for (size_t i = 0; i < references.size(); ++i)
    {
        for (size_t j = i; j < references.size(); ++j)
        {
            const double sum = references[i].weight + references[j].weight;
            if (std::fabs(references[j].refMass - references[i].refMass) > w && sum > bestSum)
            {
                bestSum = sum;
                pairI = i;
                pairJ = j;
            }
        }
    }
    if (pairI == references.size())
    {
        return 0;
    }
    const bool iLow = references[pairI].refMass < references[pairJ].refMass;
    const tagReCalibReference& low = references[iLow ? pairI : pairJ];
    const tagReCalibReference& high = references[iLow ? pairJ : pairI];
    const double inner = w / 6.0;
    size_t middle = references.size();
    double bestWeight = 0.0;
    for (size_t k = 0; k < references.size(); ++k)
    {
        const tagReCalibReference& r = references[k];
        if (r.refMass - low.refMass > inner && high.refMass - r.refMass > inner && r.weight > bestWeight)
        {
            bestWeight = r.weight;
            middle = k;
        }
    }
    out.push_back(low);
    out.push_back(high);
    if (middle != references.size())
    {
        out.push_back(references[middle]);
        m_osLog << "DOM= " << low.refMass << " " << high.refMass << " " << references[middle].refMass << '\n';
    }
    return static_cast<uint32_t>(out.size());
}

uint32_t CReCalibration::CheckRecalibration(double shiftLimit, double tolerance, const std::vector<double>& before,
                                            const std::vector<double>& after)
{
    std::vector<double> peaks;
    std::vector<double> refs;
    ReCalibReferences dominant = m_vDomRefs;
    const int32_t nDom = AssignReferences(3, tolerance, dominant, after, peaks, refs);
    ReCalibReferences all = m_vIntRefs;
    const int32_t nAll = AssignReferences(1, tolerance, all, after, peaks, refs);
    const int32_t nOther = nAll - nDom;
    m_osLog << "check nDom=" << nDom << " nNDom=" << nOther << '\n';
    const size_t n = std::min(before.size(), after.size());
    for (size_t i = 0; i < n; ++i)
    {
        double d = before[i] - after[i];
        if (after[i] > 1e-10)
        {
            d = d * 1e6 / after[i];
        }
        if (std::fabs(d) > shiftLimit)
        {
            m_nStatus = 1;
            m_osLog << " check fail m= " << before[i] << " " << after[i] << " " << shiftLimit << " " << d << '\n';
            return 0;
        }
    }
    const bool credible = (nDom >= 2 && nOther >= 0) || (nDom >= 1 && nOther >= 3) || nOther >= 4;
    if (!credible)
    {
        m_nStatus = 5;
    }
    const uint32_t result = credible ? 1 : 0;
    m_osLog << "check return " << result << '\n';
    return result;
}

} // namespace KORU::QOR
