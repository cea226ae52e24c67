// The clean-up of the accepted records: related records (one listed mass
// difference from a stronger one), the goodness, neighbour and threshold
// filters, and the fitted mass corrections.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/core/Routines.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Value and presence mark are set together; IsRelated reads the value alone.
void SetRelated(tagWispFinderResult& record, bool related)
{
    record.m_bFlagExtra2 = related;
    record.m_bHasFlagExtra2 = true;
}

bool IsRelated(const tagWispFinderResult& record)
{
    return record.m_bFlagExtra2;
}

// The partners a group needs besides its base: n, at least one (a base
// alone always passes, since groups start only above the threshold).
uint32_t PartnersNeeded(const CWispParameter& parameter, size_t differences)
{
    uint32_t n = 0;
    if (!parameter.GetOption6(n))
    {
        // Without the option, all differences but one must be matched: three differences need 2
        // partners. The test for zero keeps the unsigned subtraction from wrapping.
        n = differences > 0 ? static_cast<uint32_t>(differences - 1) : 0;
    }
    return std::max<uint32_t>(n, 1);
}

} // namespace

// Marks records for the later filters, by whole groups if option 5 is on, else by pairs. Without a
// difference list the flags stay as they were.
void CWispP_DetectPeaks::FlagRelatedPeaks(CWispRunContext& context)
{
    std::vector<double> differences;
    if (!context.m_Parameter.GetMassDifferenceList(differences))
    {
        return;
    }
    bool groups = false;
    if (context.m_Parameter.GetOption5(groups) && groups)
    {
        FlagRelatedGroups(context);
        return;
    }
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    for (tagWispFinderResult& ri : records)
    {
        SetRelated(ri, false);
        for (const tagWispFinderResult& rj : records)
        {
            // The distance has no sign, so the stronger partner may lie on either side. With
            // difference 14, records at 500 (signal-to-noise 10) and 514.1 (25) are 0.1 off the
            // difference: the first is flagged, the second is not. Equal signal-to-noise flags
            // neither.
            const double distance = std::fabs(ri.m_dMass - rj.m_dMass);
            const bool atDifference = std::any_of(differences.begin(), differences.end(),
                                                  [&](double d) { return std::fabs(d - distance) < 0.2; });
            if (atDifference && rj.m_dSignalToNoise > ri.m_dSignalToNoise)
            {
                SetRelated(ri, true);
                break;
            }
        }
    }
}

// Flags whole groups from m_RelatedGroups. Its entries are positions in the record vector, so
// erasing or reordering records after the grouping makes them point at other records;
// RegroupRelatedPeaks builds them anew.
void CWispP_DetectPeaks::FlagRelatedGroups(CWispRunContext& context)
{
    std::vector<double> differences;
    if (!context.m_Parameter.GetMassDifferenceList(differences))
    {
        return;
    }
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    // All flags are cleared before any group is looked at. Groups can share records, and clearing
    // inside the group loop could undo the flag set by an earlier group.
    for (tagWispFinderResult& r : records)
    {
        SetRelated(r, false);
    }
    const uint32_t needed = PartnersNeeded(context.m_Parameter, differences.size());
    const auto usable = [&](int32_t k) { return k >= 0 && static_cast<size_t>(k) < records.size(); };
    for (const std::vector<int32_t>& group : m_RelatedGroups)
    {
        uint32_t partners = 0;
        // Starts at 1 because entry 0 is the base, which does not count as its own partner.
        for (size_t e = 1; e < group.size(); ++e)
        {
            if (usable(group[e]) && records[static_cast<size_t>(group[e])].m_dSignalToNoise > m_dThreshSN)
            {
                ++partners;
            }
        }
        if (partners < needed)
        {
            continue;
        }
        // Once a group qualifies, its base and its weak members are flagged too. With 2 partners
        // needed, group {4, 7, -1, 9} with 7 and 9 above the threshold flags records 4, 7 and 9;
        // the -1 marks a missing member and is passed over.
        for (const int32_t k : group)
        {
            if (usable(k))
            {
                SetRelated(records[static_cast<size_t>(k)], true);
            }
        }
    }
}

// Collects masses and signal-to-noise values and has FindMassDifferenceGroups search them. The
// groups are cleared first, so an empty result leaves none behind.
void CWispP_DetectPeaks::GroupRelatedPeaks(const CWispResult& result, const std::vector<double>& differences,
                                           uint32_t n, double tolerance,
                                           std::vector<std::vector<int32_t>>& groups) const
{
    groups.clear();
    std::vector<double> masses;
    std::vector<double> s2n;
    result.GetMasses(masses);
    result.GetSignalToNoises(s2n);
    // The leading 0.0 stands for the base, so that group positions match the list
    // AddMissingGroupMembers builds.
    std::vector<double> extended = {0.0};
    extended.insert(extended.end(), differences.begin(), differences.end());
    if (masses.empty())
    {
        return;
    }
    // Entry 0 is the base itself: a group needs max(n, 1) partners more.
    const uint32_t members = std::max<uint32_t>(n, 1) + 1;
    FindMassDifferenceGroups(masses, s2n, static_cast<uint32_t>(masses.size()), extended,
                             static_cast<uint32_t>(extended.size()), m_dThreshSN, tolerance, members, groups);
}

// Renews m_RelatedGroups for the present records, with the same 0.2 tolerance as the pairwise test
// in FlagRelatedPeaks. Without a difference list the old groups remain.
void CWispP_DetectPeaks::RegroupRelatedPeaks(CWispRunContext& context)
{
    std::vector<double> differences;
    if (!context.m_Parameter.GetMassDifferenceList(differences))
    {
        return;
    }
    uint32_t n = 0;
    if (!context.m_Parameter.GetOption6(n))
    {
        n = differences.empty() ? 0 : static_cast<uint32_t>(differences.size() - 1);
    }
    GroupRelatedPeaks(context.m_Result, differences, n, 0.2, m_RelatedGroups);
}

// Related records are exempt, so the flags have to be set before this runs. A goodness equal to
// the threshold stays. The erase shifts positions, which outdates m_RelatedGroups.
void CWispP_DetectPeaks::FilterByGoodness(CWispRunContext& context, double threshold)
{
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [threshold](const tagWispFinderResult& r)
                                 { return !IsRelated(r) && r.m_dGoodness < threshold; }),
                  records.end());
}

namespace
{

// Whether a record passes the intensity and signal-to-noise thresholds.
struct SThresholds
{
    double minimum;
    double minIntensity;
    double maxIntensity;
    double threshSN;
    double relatedSN;

    bool Pass(const tagWispFinderResult& r) const
    {
        // Related records are held to their own signal-to-noise limit instead of the general one.
        const double t = IsRelated(r) ? relatedSN : threshSN;
        const double I = r.m_dAbsIntensity;
        // The intensity limits are inclusive, whereas signal-to-noise must lie strictly above its
        // limit.
        return !(I < minimum) && !(I < minIntensity) && !(I > maxIntensity) && r.m_dSignalToNoise > t;
    }
};

SThresholds ThresholdsOf(const CWispParameter& parameter, double basePeak, double relThreshold, double minIntensity,
                         double maxIntensity, double threshSN)
{
    // The limit for related records is 2.0 unless the parameter supplies another.
    double related = 2.0;
    parameter.GetOption4(related);
    // The relative threshold is a percentage of the base peak: 20000 with a threshold of 0.5 gives
    // a minimum of 100.
    return {basePeak * relThreshold * 0.01, minIntensity, maxIntensity, threshSN, related};
}

// Whether no record close by has far more goodness than the one at i:
// 100 times within its isotope envelope below, 33.3 times within 1.50235
// below or 0.5 above.
bool StandsOut(const std::vector<tagWispFinderResult>& records, size_t i)
{
    const tagWispFinderResult& r = records[i];
    // An m_nExtra4 of 4 gives 4 * 1.00235 + 0.5 = 4.5094 as the reach below the record.
    const double envelope = static_cast<double>(r.m_nExtra4) * 1.00235 + 0.5;
    // Runs from i down to 0; testing before the decrement keeps the unsigned j from wrapping. All
    // three loops stop at the first record out of reach, which is right only for records in
    // ascending mass.
    for (size_t j = i + 1; j-- > 0;)
    {
        if (r.m_dMass - records[j].m_dMass > envelope)
        {
            break;
        }
        // A neighbour of goodness 5000 rejects a record of 40 here, as 50 > 40, but not one of 50
        // or more.
        if (records[j].m_dGoodness * 0.01 > r.m_dGoodness)
        {
            return false;
        }
    }
    for (size_t j = i + 1; j-- > 0;)
    {
        if (r.m_dMass - records[j].m_dMass > 1.50235)
        {
            break;
        }
        // The closer range is stricter: the same neighbour of 5000 now rejects everything below
        // 150.
        if (records[j].m_dGoodness * 0.03 > r.m_dGoodness)
        {
            return false;
        }
    }
    for (size_t j = i; j < records.size(); ++j)
    {
        if (records[j].m_dMass - r.m_dMass > 0.5)
        {
            break;
        }
        if (records[j].m_dGoodness * 0.03 > r.m_dGoodness)
        {
            return false;
        }
    }
    return true;
}

} // namespace

// Examines records one at a time in ascending mass, an order it relies on and does not establish.
// Records below i have already passed, while those above are still unexamined, so a heavier
// neighbour that is dropped later still counts against the current one.
void CWispP_DetectPeaks::FilterNeighbours(CWispRunContext& context)
{
    const SThresholds t =
        ThresholdsOf(context.m_Parameter, m_dBasePeak, m_dRelThreshold, m_dMinIntensity, m_dMaxIntensity, m_dThreshSN);
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    // Removals change the neighbourhood of the records examined later.
    for (size_t i = 0; i < records.size();)
    {
        if (!t.Pass(records[i]) || !StandsOut(records, i))
        {
            // i stays, because the next record moves into this place.
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}

// The same limits as in FilterNeighbours without the look at neighbours, so each record is judged
// alone and the order does not matter.
void CWispP_DetectPeaks::FilterByThresholds(CWispRunContext& context)
{
    const SThresholds t =
        ThresholdsOf(context.m_Parameter, m_dBasePeak, m_dRelThreshold, m_dMinIntensity, m_dMaxIntensity, m_dThreshSN);
    std::vector<tagWispFinderResult>& records = context.m_Result.GetWispPeaks();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&t](const tagWispFinderResult& r) { return !t.Pass(r); }),
                  records.end());
}

// Adds each record's correction in place; a second call would add it again. Indices and pattern
// masses are left alone.
void CWispP_DetectPeaks::ApplyMassCorrections(CWispRunContext& context, uint32_t& status)
{
    status = kWispSuccess;
    for (tagWispFinderResult& r : context.m_Result.GetWispPeaks())
    {
        // A record without a fitted correction moves by 0.
        const double c = r.m_bHasWidthExtra5 ? r.m_dWidthExtra5 : 0.0;
        r.m_dMass += c;
        r.m_dMIsoMass += c;
        // Moved together with m_dMass, so that the distance between the two, which EnhanceResults
        // applies to the pattern masses, is kept.
        r.m_dMassExtra2 += c;
    }
}

} // namespace KORU::QOR
