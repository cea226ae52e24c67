// Related peaks of the WISP records: the intensities and areas of the
// records at the listed mass differences above each record, and the
// completion of related records that are expected but missing.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

// Each base record p gets two vectors of K + 1 slots: slot 0 holds its own value, slot k that of
// the record at the k-th smallest difference, and 0.0 stays where none lies. With differences {28,
// 14} and a base at 500, a record at 514 fills slot 1 and one at 528 slot 2. A base without a
// match keeps the vectors it had.
void CWispP_DetectPeaks::AnnotateRelatedPeaks(CWispResult& result, std::vector<double> differences, bool,
                                              double tolerance)
{
    if (differences.empty() || result.GetWispPeaks().empty())
    {
        return;
    }
    std::sort(differences.begin(), differences.end());
    // After the sort the front is the smallest, so a single zero or negative difference rejects
    // the whole list. The scan below looks only upwards in mass and ends early, which needs both
    // positive differences and sorted records.
    if (!(differences.front() > 0.0) || !result.SortByKey(1))
    {
        return;
    }
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    const size_t K = differences.size();
    const double largest = differences.back();
    for (size_t p = 0; p + 1 < records.size(); ++p)
    {
        std::vector<double> I(K + 1, 0.0);
        std::vector<double> A(K + 1, 0.0);
        const double m = records[p].m_dMass;
        bool found = false;
        for (size_t q = p + 1; q < records.size() && (q == p + 1 || records[q].m_dMass < m + largest + tolerance);
             ++q)
        {
            for (size_t k = 1; k <= K; ++k)
            {
                if (std::fabs(records[q].m_dMass - (m + differences[k - 1])) < tolerance)
                {
                    // If several records lie within the tolerance of one difference, the last one,
                    // thus the heaviest, overwrites the others.
                    I[k] = records[q].m_dAbsIntensity;
                    A[k] = records[q].m_dWispArea;
                    found = true;
                }
            }
        }
        if (found)
        {
            I[0] = records[p].m_dAbsIntensity;
            A[0] = records[p].m_dWispArea;
            records[p].m_vIntensityExtra2 = std::move(I);
            records[p].m_bHasVIntensityExtra2 = true;
            records[p].m_vAreaExtra1 = std::move(A);
            records[p].m_bHasVAreaExtra1 = true;
        }
    }
}

// Copies the source as if it had been found d higher in mass (lower for a negative d). Masses move
// by d, while index borders are converted again from the moved masses; intensities, areas and
// goodness stay those of the source.
tagWispFinderResult CWispP_DetectPeaks::ShiftedRecord(const Koru::WUN::ICalibrationTransformator& T,
                                                      const tagWispFinderResult& source, double d) const
{
    tagWispFinderResult r = source;
    r.m_dMass += d;
    r.m_dMIsoMass += d;
    r.m_dMassExtra1 += d;
    r.m_dMassExtra2 += d;
    r.m_dMassExtra3 += d;
    // Has to follow the shift of m_dMass, since it is derived from the new mass.
    r.m_dWidthExtra4 = r.m_dMass / r.m_dFwhm;
    r.m_dMassExtra4 += d;
    r.m_dMassExtra5 += d;
    // The borders cannot be moved by a fixed number of points, because the same mass distance may
    // span a different number of points elsewhere on the axis.
    r.m_dWispLeftIndex = T.MassToDIndex(r.m_dMassExtra4);
    r.m_dWispRightIndex = T.MassToDIndex(r.m_dMassExtra5);
    // The record's borders in the peak-record part follow the WISP ones.
    r.m_dLeftIndex = r.m_dWispLeftIndex;
    r.m_dRightIndex = r.m_dWispRightIndex;
    // A moved index bound below or beyond the data is cut to it.
    const auto moved = [&](uint32_t index)
    {
        // Capped before the cast: an index above the int32_t maximum would otherwise turn
        // negative.
        const auto from = static_cast<int32_t>(std::min<uint32_t>(index, std::numeric_limits<int32_t>::max()));
        const int32_t to = T.MassToIndex(T.IndexToMass(from) + d);
        if (to < 0)
        {
            return uint32_t{0};
        }
        const auto u = static_cast<uint32_t>(to);
        // With m_nPoints at 0 there is no last point to cut to, and m_nPoints - 1 would wrap
        // around.
        return m_nPoints > 0 ? std::min(u, m_nPoints - 1) : u;
    };
    r.m_nExtra2 = moved(source.m_nExtra2);
    r.m_nExtra3 = moved(source.m_nExtra3);
    for (double& m : r.m_vPatternMasses)
    {
        m += d;
    }
    for (double& m : r.m_vMassExtra1)
    {
        m += d;
    }
    return r;
}

// Fills the -1 entries of m_RelatedGroups with shifted copies of the group's most intense record.
// Group entries are positions in the record vector, so the records must still be in the order they
// had at grouping; that is why nothing is sorted here.
void CWispP_DetectPeaks::AddMissingGroupMembers(TransformatorPtr transformator, CWispResult& result,
                                                std::vector<double> differences, double tolerance)
{
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    if (differences.empty() || records.empty() || !(differences.front() > 0.0) || !transformator)
    {
        return;
    }
    // Position 0 of a group is its base, so a leading 0.0 makes differences[j] the offset of
    // group[j]: {14, 28} becomes {0, 14, 28}. The positivity test above has to come before this.
    differences.insert(differences.begin(), 0.0);
    // Group entries name the records present now; appended copies are
    // never group members.
    const size_t present = records.size();
    std::vector<double> added;
    for (const std::vector<int32_t>& group : m_RelatedGroups)
    {
        // A group longer than the difference list has positions without a
        // difference.
        if (group.size() > differences.size())
        {
            continue;
        }
        size_t strongest = group.size();
        // Minus 2 to the power 1023, below any realistic intensity, so the first present member is
        // taken; on a tie the earlier one stays.
        double largest = std::ldexp(-1.0, 1023);
        for (size_t j = 0; j < group.size(); ++j)
        {
            const int32_t k = group[j];
            if (k >= 0 && static_cast<size_t>(k) < present && records[static_cast<size_t>(k)].m_dAbsIntensity > largest)
            {
                largest = records[static_cast<size_t>(k)].m_dAbsIntensity;
                strongest = j;
            }
        }
        if (strongest == group.size())
        {
            continue;
        }
        const size_t source = static_cast<size_t>(group[strongest]);
        for (size_t j = 0; j < group.size(); ++j)
        {
            if (group[j] != -1)
            {
                continue;
            }
            // Offset from the strongest member, not from the base. With {0, 14, 28} and the
            // strongest at position 1, a missing position 2 gives 28 - 14 = 14 and a missing base
            // 0 - 14 = -14.
            const double d = differences[j] - differences[strongest];
            const double expected = records[source].m_dMass + d;
            // Groups can overlap and expect the same mass; the first copy made for it serves them
            // all.
            if (std::any_of(added.begin(), added.end(),
                            [&](double a) { return std::fabs(a - expected) < tolerance; }))
            {
                continue;
            }
            added.push_back(expected);
            // Made before the append, which may move the records.
            tagWispFinderResult copy = ShiftedRecord(*transformator, records[source], d);
            records.push_back(std::move(copy));
            result.SetSorted(false);
        }
    }
}

// Walks the mass-sorted records as bases and appends a shifted copy where a difference has no
// record. Unlike AddMissingGroupMembers it needs no groups and accepts negative differences; a
// zero difference would point at the base itself and is dropped first.
void CWispP_DetectPeaks::AddMissingRelatedPeaks(TransformatorPtr transformator, CWispResult& result,
                                                std::vector<double> differences, double tolerance)
{
    differences.erase(std::remove(differences.begin(), differences.end(), 0.0), differences.end());
    if (differences.empty() || result.GetWispPeaks().empty() || !transformator)
    {
        return;
    }
    std::sort(differences.begin(), differences.end());
    if (!result.SortByKey(1))
    {
        return;
    }
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    // Fixed before anything is appended, so that the copies, which land behind it, do not become
    // bases.
    const size_t last = records.size() - 1;
    const double smallest = differences.front();
    size_t p = 0;
    while (p <= last)
    {
        const double m = records[p].m_dMass;
        size_t q = 0;
        if (smallest < 0.0)
        {
            // With a negative difference the search has to start below the base, at the first
            // record under the lowest target window or at record 0.
            q = p;
            while (q > 0 && records[q].m_dMass >= m + smallest - tolerance)
            {
                --q;
            }
        }
        else
        {
            q = p == last ? p : p + 1;
        }
        // Differences ascend and so do the sorted masses, so q carries on from one difference to
        // the next without going back.
        for (const double o : differences)
        {
            bool baseDone = false;
            while (true)
            {
                if (q >= records.size())
                {
                    baseDone = true;
                    break;
                }
                const double qm = records[q].m_dMass;
                // The search has passed the window without a hit. For a base at 500, a difference
                // of 14 and a tolerance of 0.2, a next record at 520 is beyond 514.2 and a copy at
                // 514 is added; one at 514.1 ends the search below as found.
                if (qm >= m + o + tolerance)
                {
                    tagWispFinderResult copy = ShiftedRecord(*transformator, records[p], o);
                    records.push_back(std::move(copy));
                    result.SetSorted(false);
                    break;
                }
                if (qm > m + o - tolerance)
                {
                    break;
                }
                ++q;
                // Running off the sorted records ends this difference without a copy.
                if (q > last)
                {
                    break;
                }
            }
            if (baseDone)
            {
                break;
            }
        }
        // Records at a difference from this base are no bases themselves.
        ++p;
        // Here m is still the mass of the base just finished. Skipping stops at the first record
        // that is at none of the differences: after base 500 with difference 14, a record at 505
        // becomes the next base, and 514 is then tested against 505.
        while (p <= last && std::any_of(differences.begin(), differences.end(), [&](double o)
                                        { return std::fabs(records[p].m_dMass - (m + o)) < tolerance; }))
        {
            ++p;
        }
    }
}

} // namespace KORU::QOR
