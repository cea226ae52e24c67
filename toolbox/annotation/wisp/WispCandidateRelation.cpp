// The relation test of an annotated candidate: whether it lies one listed
// mass difference away from a stronger record of the result.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"

#include "toolbox/annotation/wisp/WispRunContext.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kRelationTolerance = 0.2;
// The double one unit in the last place above 0.02: a pair difference this
// close to a listed one counts as listed.
constexpr double kPairTolerance = 0.020000000000000004;

// Step 1 of both tests: not related, tested.
void MarkUntested(tagWispFinderResult& record)
{
    record.m_bFlagExtra2 = false;
    record.m_bHasFlagExtra2 = true;
}

void MarkRelated(const CWispResult& result, const std::vector<double>& differences,
                 tagWispFinderResult& record)
{
    const double m = record.m_dMass;
    const double s = record.m_dSignalToNoise;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        for (const double o : differences)
        {
            if (std::fabs(o - std::fabs(m - r.m_dMass)) < kRelationTolerance && r.m_dSignalToNoise > s)
            {
                record.m_bFlagExtra2 = true;
                return;
            }
        }
    }
}

} // namespace

std::vector<double> CWispP_DetectPeaks::ExtendMassDifferences(const std::vector<double>& differences)
{
    std::vector<double> extended = differences;
    const size_t n = differences.size();
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            const double d = differences[i] - differences[j];
            bool listed = false;
            for (size_t c = 0; c < n && !listed; ++c)
            {
                listed = std::fabs(differences[c] - d) < kPairTolerance;
            }
            if (!listed)
            {
                extended.push_back(d);
            }
        }
    }
    return extended;
}

void CWispP_DetectPeaks::TestCandidateRelation(CWispRunContext& context, tagWispFinderResult& record) const
{
    MarkUntested(record);
    std::vector<double> differences;
    if (!context.m_Parameter.GetMassDifferenceList(differences))
    {
        return;
    }
    bool pairs = false;
    if (context.m_Parameter.GetOption5(pairs) && pairs)
    {
        TestCandidateRelationByPairs(context, record);
        return;
    }
    MarkRelated(context.m_Result, differences, record);
}

void CWispP_DetectPeaks::TestCandidateRelationByPairs(CWispRunContext& context,
                                                      tagWispFinderResult& record) const
{
    MarkUntested(record);
    std::vector<double> differences;
    if (!context.m_Parameter.GetMassDifferenceList(differences))
    {
        return;
    }
    MarkRelated(context.m_Result, ExtendMassDifferences(differences), record);
}

} // namespace KORU::QOR
