/*
 * Builds, sorts, fills in and combines a list of peak records held in one vector, next to a sorted
 * flag and a sort key. Other result types are converted into that vector on construction or
 * assignment, and the list can hand its records and sort state back to a sum result. The fill and
 * area steps write into the records in place, and the Gaussian areas read widths and absolute
 * intensities, so missing intensities have to be filled first. Combining leaves the list unchanged
 * and goes through a table of value and flag members, so that double properties share one loop.
 */
#include "toolbox/peaks/results/PeakFinderResult.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/peaks/results/PeakKeys.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

using Record = tagPeakFinderResult;

// The width at half maximum over the standard deviation of a Gaussian, and
// the square root of 2 pi.
constexpr double kFwhmToSigma = 0.4246609001440095;
constexpr double kSqrtTwoPi = 2.506628274631001;

// The double-valued properties with their flags, for the combination.
constexpr std::array<PeakProperty, 12> kDoubleProperties{{
    {&Record::m_dIndex, &Record::m_bHasDoubleIndex},
    {&Record::m_dMass, &Record::m_bHasMass},
    {&Record::m_dAbsIntensity, &Record::m_bHasAbsIntensity},
    {&Record::m_dSignalToNoise, &Record::m_bHasSignalToNoise},
    {&Record::m_dLeftIndex, &Record::m_bHasLeftIndex},
    {&Record::m_dRightIndex, &Record::m_bHasRightIndex},
    {&Record::m_dFwhm, &Record::m_bHasFwhm},
    {&Record::m_dArea, &Record::m_bHasArea},
    {&Record::m_dGoodness, &Record::m_bHasGoodness},
    {&Record::m_dAuxIntensity, &Record::m_bHasAuxIntensity},
    {&Record::m_dLeftY, &Record::m_bHasLeftY},
    {&Record::m_dRightY, &Record::m_bHasRightY},
}};

} // namespace

CPeakFinderResult& CPeakFinderResult::operator=(const CPeakFinderResult& other)
{
    if (this != &other)
    {
        m_bSorted = other.m_bSorted;
        m_nSortKey = other.m_nSortKey;
        m_vPeaks = other.m_vPeaks;
    }
    return *this;
}

CPeakFinderResult::CPeakFinderResult(const CWispResult& wisp)
{
    m_vPeaks.reserve(wisp.GetWispPeaks().size());
    for (const tagWispFinderResult& peak : wisp.GetWispPeaks())
    {
        // The setters are used rather than plain member writes because each value has a flag
        // beside it, and sorting, filling and combining look at the flag before they use the
        // value.
        Record plain;
        plain.SetIndex(peak.m_nWispIndex);
        plain.SetMass(peak.m_dMass);
        plain.SetFwhm(peak.m_dFwhm);
        plain.SetAbsIntensity(peak.m_dAbsIntensity);
        plain.SetSignalToNoise(peak.m_dSignalToNoise);
        plain.SetArea(peak.m_dWispArea);
        plain.SetGoodness(peak.m_dGoodness);
        m_vPeaks.push_back(plain);
    }
}

CPeakFinderResult::CPeakFinderResult(const CSumPeakFinderResult& sum)
{
    sum.WriteToPeakList(*this);
}

void CPeakFinderResult::AssignFromWispResult(const CWispResult& wisp)
{
    // Going through a fresh object also puts the sorted flag and the key back to their defaults,
    // so no sort state of the old records survives.
    CPeakFinderResult converted(wisp);
    *this = converted;
}

void CPeakFinderResult::AssignFromSumResult(const CSumPeakFinderResult& sum)
{
    sum.WriteToPeakList(*this);
}

void CPeakFinderResult::WriteToSumResult(CSumPeakFinderResult& sum) const
{
    sum.AssignRecords(m_vPeaks, m_bSorted, m_nSortKey);
}

void CPeakFinderResult::Clear()
{
    m_vPeaks.clear();
    m_bSorted = false;
    m_nSortKey = kDefaultSortKey;
}

bool CPeakFinderResult::IsSortKeyUsable() const
{
    // The order of the tests matters: front() needs a non-empty list, and the key must be in range
    // before it selects a property. Only the first record is asked for its flag, so later records
    // may still lack the property.
    return !m_vPeaks.empty() && m_nSortKey <= kLastSortKey && m_vPeaks.front().*SortProperty(m_nSortKey).flag;
}

bool CPeakFinderResult::SortByKey(uint32_t key)
{
    if (m_vPeaks.empty() || (key == m_nSortKey && m_bSorted))
    {
        return true;
    }
    // The key is remembered even when it is out of range and no sort follows.
    m_nSortKey = key;
    if (key > kLastSortKey)
    {
        m_bSorted = false;
        return true;
    }
    SortPeaksByKey(m_vPeaks, key, m_vPeaks.size());
    m_bSorted = true;
    return true;
}

bool CPeakFinderResult::SortAndTruncate(uint32_t key, uint32_t count)
{
    if (m_vPeaks.empty())
    {
        return true;
    }
    // IsSortKeyUsable tests the stored key, so the new one has to be stored before the call.
    m_nSortKey = key;
    if (!IsSortKeyUsable())
    {
        return false;
    }
    // A count above the list size keeps every record, so the resize below can only shrink the list
    // and never adds blank records.
    const size_t kept = std::min<size_t>(count, m_vPeaks.size());
    SortPeaksByKey(m_vPeaks, key, kept);
    m_bSorted = true;
    m_vPeaks.resize(kept);
    return true;
}

void CPeakFinderResult::FillBorderIntensities(const std::vector<double>* intensities)
{
    if (intensities == nullptr)
    {
        return;
    }
    size_t point = 0;
    for (Record& peak : m_vPeaks)
    {
        // Each border is handled on its own: a record with only one usable border gets that y
        // value, and the other stays as it was.
        if (peak.m_bHasLeftIndex && PointAt(peak.m_dLeftIndex, intensities->size(), point))
        {
            peak.SetLeftY((*intensities)[point]);
        }
        if (peak.m_bHasRightIndex && PointAt(peak.m_dRightIndex, intensities->size(), point))
        {
            peak.SetRightY((*intensities)[point]);
        }
    }
}

void CPeakFinderResult::FillAbsIntensities(const std::vector<double>* intensities)
{
    if (intensities == nullptr)
    {
        return;
    }
    for (Record& peak : m_vPeaks)
    {
        size_t point = 0;
        if (peak.m_bHasIndex)
        {
            // The index taken as a signed 32-bit number; one outside the
            // data leaves the record (no fall-back to the fractional one).
            const auto index = static_cast<int32_t>(peak.m_nIndex);
            if (index < 0 || static_cast<size_t>(index) >= intensities->size())
            {
                continue;
            }
            point = static_cast<size_t>(index);
        }
        else if (!peak.m_bHasDoubleIndex || !PointAt(peak.m_dIndex, intensities->size(), point))
        {
            continue;
        }
        peak.SetAbsIntensity((*intensities)[point]);
    }
}

void CPeakFinderResult::ComputeGaussianAreas()
{
    for (Record& peak : m_vPeaks)
    {
        // For a width of 2 and an intensity of 10 this gives about 21.29, since the two constants
        // multiply to about 1.0645. An area that was already set is overwritten.
        peak.SetArea(peak.m_bHasFwhm && peak.m_bHasAbsIntensity
                         ? peak.m_dFwhm * peak.m_dAbsIntensity * kFwhmToSigma * kSqrtTwoPi
                         : 0.0);
    }
}

// Adds up the range in one pass and then divides by the weight sum, or by 1 without weights. A
// property is set in the result only if every peak in the range has it. With weights 1 and 3,
// masses 500 and 504 combine to (500 + 1512) / 4 = 503.
tagPeakFinderResult CPeakFinderResult::CombinePeaks(const std::vector<double>& weights, uint32_t first,
                                                    uint32_t last) const
{
    Record combined;
    if (m_vPeaks.empty())
    {
        return combined;
    }
    // The empty list has returned above; otherwise the unsigned count minus 1 would wrap round to
    // the largest value.
    last = std::min<uint32_t>(last, GetNumPeaks() - 1);
    // Weights are looked up by position in the whole list, not in the range, so a vector of any
    // other length is ignored.
    const bool weighted = weights.size() == m_vPeaks.size();

    std::array<double, kDoubleProperties.size()> sums{};
    std::array<bool, kDoubleProperties.size()> present{};
    present.fill(true);
    double indexSum = 0.0;
    bool indexPresent = true;
    double weightSum = 0.0;
    double noiseSum = 0.0;
    bool noiseKept = true;
    for (uint32_t p = first; p <= last && p < m_vPeaks.size(); ++p)
    {
        const Record& peak = m_vPeaks[p];
        const double weight = weighted ? weights[p] : 1.0;
        weightSum += weight;
        for (size_t k = 0; k < kDoubleProperties.size(); ++k)
        {
            if (peak.*kDoubleProperties[k].flag)
            {
                sums[k] += weight * (peak.*kDoubleProperties[k].value);
            }
            else
            {
                present[k] = false;
            }
        }
        if (peak.m_bHasIndex)
        {
            indexSum += weight * peak.m_nIndex;
        }
        else
        {
            indexPresent = false;
        }
        if (noiseKept && peak.m_bHasAbsIntensity && peak.m_bHasSignalToNoise && peak.m_dSignalToNoise != 0.0)
        {
            // Intensity over signal-to-noise ratio gives back the peak's noise. One peak without
            // both values, or with a ratio of zero, drops the ratio from the result.
            noiseSum += peak.m_dAbsIntensity / peak.m_dSignalToNoise;
        }
        else
        {
            noiseKept = false;
        }
    }
    // Without weights every combined value is the plain sum over the range.
    const double divisor = weighted && weightSum != 0.0 ? weightSum : 1.0;
    for (size_t k = 0; k < kDoubleProperties.size(); ++k)
    {
        const PeakProperty& property = kDoubleProperties[k];
        // The signal-to-noise ratio is left out here because it is neither summed nor averaged; it
        // is worked out from the noise sum below.
        if (present[k] && property.value != &Record::m_dSignalToNoise)
        {
            combined.*property.value = sums[k] / divisor;
            combined.*property.flag = true;
        }
    }
    if (indexPresent)
    {
        // Adding 0.5 before truncation rounds to the nearest index: 10 and 13 with weights of 1
        // give 11.5, which becomes 12.
        combined.SetIndex(TruncateToUInt32(indexSum / divisor + 0.5));
    }
    if (noiseKept && combined.m_bHasAbsIntensity && noiseSum != 0.0)
    {
        // Unweighted example: intensities 100 and 50 with ratios 10 and 5 each have noise 10, so
        // the result is 150 / 20 = 7.5.
        combined.SetSignalToNoise(combined.m_dAbsIntensity / noiseSum);
    }
    return combined;
}

tagPeakFinderResult CPeakFinderResult::CombineAllPeaks(const std::vector<double>& weights) const
{
    return CombinePeaks(weights, 0, m_vPeaks.empty() ? 0 : GetNumPeaks() - 1);
}

bool CPeakFinderResult::IsEqual(const CPeakFinderResult& other, double absMass, double absPosition, double absIntensity,
                                double relMass, double relPosition, double relIntensity, double relWidth,
                                double relArea, double relQuality) const
{
    if (m_vPeaks.size() != other.m_vPeaks.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_vPeaks.size(); ++i)
    {
        // Records are compared position by position, so the same peaks in another order may
        // differ. The sorted flag and the key take no part.
        if (!m_vPeaks[i].IsEqual(other.m_vPeaks[i], absMass, absPosition, absIntensity, relMass, relPosition,
                                 relIntensity, relWidth, relArea, relQuality))
        {
            return false;
        }
    }
    return true;
}

void CPeakFinderResult::ResetAllPeaks()
{
    m_bSorted = false;
    m_nSortKey = kDefaultSortKey;
    for (Record& peak : m_vPeaks)
    {
        peak.Reset();
    }
}

void CPeakFinderResult::AppendPeak(const tagPeakFinderResult& peak)
{
    if (m_vPeaks.size() == m_vPeaks.capacity())
    {
        // Growing in larger steps keeps repeated appends from reallocating each time: an empty
        // vector gets room for 100 records, a full one of 100 for 250.
        m_vPeaks.reserve(m_vPeaks.size() * 3 / 2 + 100);
    }
    m_vPeaks.push_back(peak);
}

} // namespace KORU::QOR
