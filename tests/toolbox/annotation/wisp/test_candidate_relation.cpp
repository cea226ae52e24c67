// The relation test of an annotated candidate against the records of the
// result: one listed mass difference away from a record of higher signal
// to noise, and, with Option5, the differences between listed ones.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

// The related flag of a candidate after the test, on a result of one record.
bool Related(const tagWispFinderResult& candidate, const tagWispFinderResult& inResult,
             const std::vector<double>* differences, bool pairs)
{
    SDetectionBench b;
    if (differences != nullptr)
    {
        b.context.m_Parameter.SetMassDifferenceList(*differences);
    }
    b.context.m_Parameter.SetOption5(pairs);
    b.context.m_Result.AddWispPeak(inResult);
    tagWispFinderResult record = candidate;
    record.m_bFlagExtra2 = true;
    b.Stage().TestCandidateRelation(b.context, record);
    EXPECT_TRUE(record.m_bHasFlagExtra2);
    return record.m_bFlagExtra2;
}

} // namespace

TEST(WispCandidateRelation, ALaterCandidateBesideAStrongerRecordIsRelated)
{
    const std::vector<double> two = {2.0};
    EXPECT_TRUE(Related(Record(102.1, 1.0, 5.0), Record(100.0, 1.0, 9.0), &two, false));
    EXPECT_FALSE(Related(Record(102.1, 1.0, 9.0), Record(100.0, 1.0, 5.0), &two, false));
    // Below the stronger record as well; 0.2 away from the difference is out.
    EXPECT_TRUE(Related(Record(97.9, 1.0, 5.0), Record(100.0, 1.0, 9.0), &two, false));
    EXPECT_FALSE(Related(Record(102.2, 1.0, 5.0), Record(100.0, 1.0, 9.0), &two, false));
    EXPECT_FALSE(Related(Record(102.1, 1.0, 9.0), Record(100.0, 1.0, 9.0), &two, false));
    // No list: never related, always tested; an empty result neither.
    EXPECT_FALSE(Related(Record(102.0, 1.0, 5.0), Record(100.0, 1.0, 9.0), nullptr, false));
    SDetectionBench b;
    b.context.m_Parameter.SetMassDifferenceList(two);
    tagWispFinderResult alone = Record(102.0, 1.0, 5.0);
    b.Stage().TestCandidateRelation(b.context, alone);
    EXPECT_FALSE(alone.m_bFlagExtra2);
    EXPECT_TRUE(alone.m_bHasFlagExtra2);
}

TEST(WispCandidateRelation, PairDifferencesCountOnlyWithOption5)
{
    const std::vector<double> list = {1.0, 3.0};
    EXPECT_TRUE(Related(Record(102.0, 1.0, 5.0), Record(100.0, 1.0, 9.0), &list, true));
    EXPECT_FALSE(Related(Record(102.0, 1.0, 5.0), Record(100.0, 1.0, 9.0), &list, false));
    // Option5 false set or unset is the plain test.
    SDetectionBench b;
    b.context.m_Parameter.SetMassDifferenceList(list);
    b.context.m_Result.AddWispPeak(Record(100.0, 1.0, 9.0));
    tagWispFinderResult record = Record(102.0, 1.0, 5.0);
    b.Stage().TestCandidateRelation(b.context, record);
    EXPECT_FALSE(record.m_bFlagExtra2);
    b.Stage().TestCandidateRelationByPairs(b.context, record);
    EXPECT_TRUE(record.m_bFlagExtra2);
}

TEST(WispCandidateRelation, APairDifferenceIsAddedUnlessAListedOneLiesWithinTheToleranceAboveTwoHundredths)
{
    struct SCase
    {
        std::vector<double> list;
        std::vector<double> extended;
    };
    const SCase cases[] = {
        {{1.0, 2.0, 3.01}, {1.0, 2.0, 3.01}},
        {{1.0, 2.0, 3.03}, {1.0, 2.0, 3.03, 3.03 - 1.0, 3.03 - 2.0}},
        // 0.076 - 0.028 lies exactly 0.02 (as a double) from 0.028: within
        // 0.020000000000000004, so not added.
        {{0.028, 0.076}, {0.028, 0.076}},
        {{0.028, 0.077}, {0.028, 0.077, 0.077 - 0.028}},
        {{}, {}},
        {{5.0}, {5.0}},
        // Equal pair differences are added each time.
        {{1.0, 4.5, 8.0}, {1.0, 4.5, 8.0, 3.5, 7.0, 3.5}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(CWispP_DetectPeaks::ExtendMassDifferences(c.list), c.extended) << c.list.size();
    }
}
