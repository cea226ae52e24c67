/*
 * Keeps a list of WISP peak records together with pattern records, three intensity vectors and a
 * calibration transformator, and sorts, thins, compares and converts them. A sorted flag and a
 * sort key describe the order of the list, so code that replaces or extends the list also has to
 * update that state. Sorting runs from the public calls through the usability check, which picks a
 * property by key, to one shared comparison. The pattern clean-up first collects indexes over the
 * whole list and removes peaks only at the end. The conversion to the column-wise result hands
 * over the records with their sort state.
 */
#include "toolbox/peaks/results/WispResult.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/results/PeakKeys.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

using Record = tagWispFinderResult;

// RemovePeaksWithinPatterns: the pattern range reaches this far below the
// first and above the last pattern mass; a record this close to a pattern
// mass is tested against that pattern peak's intensity, times this factor.
constexpr double kPatternRangeBelow = 0.8;
constexpr double kPatternRangeAbove = 0.5;
constexpr double kPatternPeakDistance = 0.1;
constexpr double kPatternPeakFactor = 5.0;

// The key's property of a WISP record: whether it is usable and its value.
struct WispKeyValue
{
    bool (*has)(const Record&);
    double (*value)(const Record&);
};

WispKeyValue WispKey(uint32_t key)
{
    // Two neighbouring keys share a row, the even one for descending and the odd one for ascending
    // order: key 7 gives 7 / 2 = 3, the signal-to-noise row. The clamp keeps a key that is too
    // large inside the table, so callers must check the range themselves.
    static constexpr WispKeyValue kByKey[] = {
        {[](const Record& r) { return r.m_bHasMass; }, [](const Record& r) { return r.m_dMass; }},
        {[](const Record& r) { return r.m_bHasWispArea; }, [](const Record& r) { return r.m_dWispArea; }},
        {[](const Record& r) { return r.m_bHasAbsIntensity; }, [](const Record& r) { return r.m_dAbsIntensity; }},
        {[](const Record& r) { return r.m_bHasSignalToNoise; }, [](const Record& r) { return r.m_dSignalToNoise; }},
        {[](const Record& r) { return r.m_bHasGoodness; }, [](const Record& r) { return r.m_dGoodness; }},
        {[](const Record& r) { return r.m_bHasWispIndex; },
         [](const Record& r) { return static_cast<double>(r.m_nWispIndex); }},
    };
    return kByKey[std::min<uint32_t>(key, kLastSortKey) / 2];
}

// Orders the first `count` records by the key. Keys 8 and 9 break equal
// goodness by the WISP area whatever its flag says; NaN areas count as
// equal and follow the numbers, so that the order stays strict weak.
void SortWispRecords(std::vector<Record>& peaks, uint32_t key, size_t count)
{
    const WispKeyValue property = WispKey(key);
    const bool descending = key % 2 == 0;
    const bool areaTies = key == 8 || key == 9;
    // The first function tells which records have a comparable key value. The comparison relies on
    // it, since it reads both values without looking at their flags or testing them for NaN.
    SortRecords(
        peaks, [&property](const Record& r) { return property.has(r) && !std::isnan(property.value(r)); },
        [&property, descending, areaTies](const Record& a, const Record& b)
        {
            const double x = property.value(a);
            const double y = property.value(b);
            // Without the area tie-break, equal values also end here and give false in both
            // directions, which means equivalent. With key 8, goodness 0.9 twice and areas 3 and
            // 5, the code goes on and puts area 5 first.
            if (x != y || !areaTies)
            {
                return descending ? x > y : x < y;
            }
            if (std::isnan(a.m_dWispArea) || std::isnan(b.m_dWispArea))
            {
                // True only when a has a number and b is NaN; two NaN areas give false both ways.
                // The sort direction plays no part, so NaN comes last among ties for key 8 and key
                // 9 alike.
                return !std::isnan(a.m_dWispArea);
            }
            return descending ? a.m_dWispArea > b.m_dWispArea : a.m_dWispArea < b.m_dWispArea;
        },
        count);
}

// An empty first vector matches whatever the second holds, so swapping the arguments can change
// the answer. A tolerance of 0 or below switches its test off; with both off, only the lengths
// count. With both on, each element has to pass both.
bool VectorsWithin(const std::vector<double>& a, const std::vector<double>& b, double absolute, double relative)
{
    if (a.empty())
    {
        return true;
    }
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if ((absolute > 0.0 && !IsWithinAbsolute(absolute, a[i], b[i])) ||
            (relative > 0.0 && !IsWithinRelative(relative, a[i], b[i])))
        {
            return false;
        }
    }
    return true;
}

} // namespace

void CWispResult::Clear()
{
    m_vWispPeaks.clear();
    m_vIntensityData1.clear();
    m_vIntensityData2.clear();
    m_vIntensityData3.clear();
    m_bWispSorted = false;
    m_nWispSortKey = kDefaultSortKey;
}

bool CWispResult::IsSortKeyUsable() const
{
    // The first record alone decides whether the property is present. The empty test must come
    // before front(), and the range test before WispKey, which would otherwise judge a key that is
    // too large by the last row.
    return !m_vWispPeaks.empty() && m_nWispSortKey <= kLastSortKey && WispKey(m_nWispSortKey).has(m_vWispPeaks.front());
}

bool CWispResult::SortByKey(uint32_t key)
{
    return CWispResult::SortAndTruncate(key, static_cast<uint32_t>(m_vWispPeaks.size()));
}

bool CWispResult::SortAndTruncate(uint32_t key, uint32_t count)
{
    // An empty list counts as sorted for whatever key is passed, and the stored key and flag stay
    // as they are.
    if (m_vWispPeaks.empty())
    {
        return true;
    }
    // Stored before the check because IsSortKeyUsable reads the member, not the argument.
    m_nWispSortKey = key;
    if (!IsSortKeyUsable())
    {
        return false;
    }
    // With 5 records, a count of 3 keeps the first 3 in key order and a count of 9 keeps all 5. A
    // count of 0 empties the list and still returns true.
    const size_t kept = std::min<size_t>(count, m_vWispPeaks.size());
    SortWispRecords(m_vWispPeaks, key, kept);
    m_vWispPeaks.resize(kept);
    m_bWispSorted = true;
    return true;
}

uint32_t CWispResult::GetGoodnesses(std::vector<double>& out) const
{
    return GetRecordColumn(m_vWispPeaks, kGoodnessProperty, out);
}
void CWispResult::SetGoodnesses(const std::vector<double>& values)
{
    SetRecordColumn(m_vWispPeaks, kGoodnessProperty, values);
}

void CWispResult::SetWispPeaks(const std::vector<tagWispFinderResult>& peaks)
{
    m_vWispPeaks = peaks;
    m_bWispSorted = false;
    m_nWispSortKey = kDefaultSortKey;
}

void CWispResult::AppendWispPeak(const tagWispFinderResult& peak)
{
    m_vWispPeaks.push_back(peak);
    // The new record may break the order, so the flag falls, while the key stays.
    m_bWispSorted = false;
}

void CWispResult::ResetAllWispPeaks()
{
    // Resets the records in place; their number does not change.
    for (Record& peak : m_vWispPeaks)
    {
        peak.Reset();
    }
    m_bWispSorted = false;
    m_nWispSortKey = kDefaultSortKey;
}

void CWispResult::SetPatternRecords(const std::vector<tagWispPatternRecord>& patterns)
{
    m_vPatterns = patterns;
    // The separate flag lets CopyPatternRecords tell an empty list that was set from one that was
    // never set.
    m_bHasPatterns = true;
}

bool CWispResult::CopyPatternRecords(std::vector<tagWispPatternRecord>& out) const
{
    if (m_bHasPatterns)
    {
        out = m_vPatterns;
    }
    return m_bHasPatterns;
}

void CWispResult::SetIntensityData(const std::vector<double>* first, const std::vector<double>* second,
                                   const std::vector<double>* third)
{
    const auto take = [](std::vector<double>& target, const std::vector<double>* source)
    {
        // A null pointer empties the stored vector instead of leaving it alone, so a caller that
        // wants to keep one must pass it again.
        if (source == nullptr)
        {
            target.clear();
        }
        else if (source != &target)
        {
            target = *source;
        }
    };
    take(m_vIntensityData1, first);
    take(m_vIntensityData2, second);
    take(m_vIntensityData3, third);
}

void CWispResult::SetCalibrationTransformator(const CCalibrator& calibrator)
{
    m_pTransformator = Koru::WUN::Transformation::ToTransformator(calibrator);
}

bool CWispResult::GetCalibrator(CCalibrator& out) const
{
    // The output is overwritten even when the result is false, which means that no transformator
    // is held.
    out = Koru::WUN::Transformation::ToCalibrator(m_pTransformator);
    return static_cast<bool>(m_pTransformator);
}

// Each record with a pattern (as many intensities as masses) marks every
// record inside [first - 0.8, last + 0.5] of its pattern masses that is
// weaker than factor times its intensity, or that lies within 0.1 of a
// pattern mass and is weaker than 5 factor times that pattern peak.
uint32_t CWispResult::RemovePeaksWithinPatterns(double factor)
{
    std::vector<uint32_t> marked;
    for (const Record& reference : m_vWispPeaks)
    {
        if (!reference.m_bHasMass || !reference.m_bHasAbsIntensity)
        {
            // One record without mass or intensity ends the call with nothing removed, even if
            // others are already marked, because removal happens only after the loops.
            return 1;
        }
        const std::vector<double>& masses = reference.m_vPatternMasses;
        const std::vector<double>& intensities = reference.m_vPatternIntensities;
        if (masses.empty() || intensities.size() != masses.size())
        {
            continue;
        }
        // Takes the first and last mass as the lowest and highest, so the pattern masses must be
        // in ascending order. Masses from 1000.5 to 1003.5 give the range 999.7 to 1004.0.
        const double low = masses.front() - kPatternRangeBelow;
        const double high = masses.back() + kPatternRangeAbove;
        for (size_t j = 0; j < m_vWispPeaks.size(); ++j)
        {
            const double m = m_vWispPeaks[j].m_dMass;
            const double a = m_vWispPeaks[j].m_dAbsIntensity;
            // Written as a negated range test so that a NaN mass is skipped too.
            if (!(low <= m && m <= high))
            {
                continue;
            }
            // With factor 0.1 and a reference intensity of 1000 the limit is 100, so a record of
            // 150 passes. If it lies within 0.1 of a pattern peak of intensity 400, the limit
            // there is 5 * 0.1 * 400 = 200 and it is marked after all.
            bool weak = a < reference.m_dAbsIntensity * factor;
            for (size_t k = 0; !weak && k < masses.size(); ++k)
            {
                weak =
                    std::fabs(masses[k] - m) < kPatternPeakDistance && a < kPatternPeakFactor * factor * intensities[k];
            }
            if (weak)
            {
                marked.push_back(static_cast<uint32_t>(j));
            }
        }
    }
    // Removing only now keeps the references and indexes used in the loops valid, and lets a
    // marked record still act as a reference. The list can name an index more than once and need
    // not be in order.
    return RemovePeaks(marked);
}

bool CWispResult::IsEqual(const CWispResult& other, double absMass, double absPosition, double absIntensity,
                          double relMass, double relPosition, double relIntensity, double relWidth, double relArea,
                          double relQuality) const
{
    // Records and patterns are compared position by position, so the same peaks in another order
    // can count as different.
    if (m_vWispPeaks.size() != other.m_vWispPeaks.size() || m_vPatterns.size() != other.m_vPatterns.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_vWispPeaks.size(); ++i)
    {
        if (!m_vWispPeaks[i].IsEqualWisp(other.m_vWispPeaks[i], absMass, absPosition, absIntensity, relMass,
                                         relPosition, relIntensity, relWidth, relArea, relQuality))
        {
            return false;
        }
    }
    for (size_t i = 0; i < m_vPatterns.size(); ++i)
    {
        if (!m_vPatterns[i].IsEqual(other.m_vPatterns[i], absMass, absPosition, absIntensity, relMass, relPosition,
                                    relIntensity, relWidth, relArea, relQuality))
        {
            return false;
        }
    }
    return VectorsWithin(m_vIntensityData1, other.m_vIntensityData1, absIntensity, relIntensity) &&
           VectorsWithin(m_vIntensityData2, other.m_vIntensityData2, absIntensity, relIntensity) &&
           VectorsWithin(m_vIntensityData3, other.m_vIntensityData3, absIntensity, relIntensity) &&
           m_bWispSorted == other.m_bWispSorted && m_nWispSortKey == other.m_nWispSortKey;
}

void CWispResult::WriteToSumResult(CSumPeakFinderResult& sum) const
{
    sum.AssignRecords(m_vWispPeaks, m_bWispSorted, m_nWispSortKey);
}

} // namespace KORU::QOR
