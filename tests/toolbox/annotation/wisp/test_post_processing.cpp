// The steps after the candidate loop, run over stand-ins that record their
// calls: their order for the kinds of spectrum and the related-peak
// settings, and the regrouping before the flags when records went away.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

class CRecordingStage : public CWispP_DetectPeaks
{
public:
    // Written by the const group step as well.
    mutable std::vector<std::string> calls;
    // One entry for each FilterByGoodness call, so the length also tells how often the filter ran.
    std::vector<double> thresholds;
    bool ratingRemoves = false;

    void AddMissingRelatedPeaks(TransformatorPtr, CWispResult&, std::vector<double>, double) override
    {
        calls.emplace_back("AddMissingRelatedPeaks");
    }
    void AddMissingGroupMembers(TransformatorPtr, CWispResult&, std::vector<double>, double) override
    {
        calls.emplace_back("AddMissingGroupMembers");
    }
    void GroupRelatedPeaks(const CWispResult&, const std::vector<double>&, uint32_t, double,
                           std::vector<std::vector<int32_t>>&) const override
    {
        calls.emplace_back("GroupRelatedPeaks");
    }
    void EnhanceResults(uint32_t, CWispResult&, TransformatorPtr, std::vector<double>&, const std::vector<double>&,
                        const std::vector<double>&, uint32_t& status) override
    {
        // This step reports through the reference, not a return value; 1 is also what the rating
        // and pruning steps return after a normal run.
        status = 1;
        calls.emplace_back("EnhanceResults");
    }
    uint32_t PruneNeighboursByShape(CWispRunContext&) override { return Called("PruneNeighboursByShape"); }
    uint32_t PruneNeighboursByGoodness(CWispRunContext&) override { return Called("PruneNeighboursByGoodness"); }
    void AnnotateRelatedPeaks(CWispResult&, std::vector<double>, bool, double) override
    {
        calls.emplace_back("AnnotateRelatedPeaks");
    }
    uint32_t RatePeaks(CWispRunContext& context) override
    {
        if (ratingRemoves)
        {
            // Needs a list that is not empty, as pop_back on an empty vector is undefined. The
            // order test adds two records, so one is left for the steps that follow.
            context.m_Result.GetWispPeaks().pop_back();
        }
        return Called("RatePeaks");
    }
    uint32_t RatePeaksByWidth(CWispRunContext&) override { return Called("RatePeaksByWidth"); }
    void FlagRelatedPeaks(CWispRunContext&) override { calls.emplace_back("FlagRelatedPeaks"); }
    void FilterByGoodness(CWispRunContext&, double threshold) override
    {
        thresholds.push_back(threshold);
        calls.emplace_back("FilterByGoodness");
    }
    void FilterNeighbours(CWispRunContext&) override { calls.emplace_back("FilterNeighbours"); }
    void FilterByThresholds(CWispRunContext&) override { calls.emplace_back("FilterByThresholds"); }
    void BuildModelSpectrum(CWispRunContext&, uint32_t& status) override
    {
        status = 1;
        calls.emplace_back("BuildModelSpectrum");
    }
    void ApplyMassCorrections(CWispRunContext&, uint32_t& status) override
    {
        status = 1;
        calls.emplace_back("ApplyMassCorrections");
    }

private:
    // Shared by the overrides that return a status: it notes the step and answers 1, so that the
    // sequence goes on.
    uint32_t Called(const char* name)
    {
        calls.emplace_back(name);
        return 1;
    }
};

using Calls = std::vector<std::string>;

// Tail of the sequence without groups. FlagRelatedPeaks stands in it twice, before the goodness
// filter and again after the neighbour filter.
const Calls kFilters = {"FlagRelatedPeaks", "FilterByGoodness", "FilterNeighbours", "FlagRelatedPeaks",
                        "FilterByThresholds", "BuildModelSpectrum", "ApplyMassCorrections"};

// Takes the head by value, so the tail is appended to a copy and the shared kFilters stays
// unchanged for the next row.
Calls Joined(Calls head, const Calls& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST(WispPostProcessing, StepsRunInTheStageOrder)
{
    const Calls groupedFilters = {"FlagRelatedPeaks",  "FilterByGoodness",   "FilterNeighbours",    "GroupRelatedPeaks",
                                  "FlagRelatedPeaks",  "FilterByThresholds", "BuildModelSpectrum", "ApplyMassCorrections"};
    struct Case
    {
        const char* name;
        // When false, SetOption1 is not called and the kind below is ignored: an unset kind is a
        // case of its own, not kind 0.
        bool kindSet;
        uint32_t kind;
        bool listed;
        bool groups;
        bool ratingRemoves;
        Calls calls;
    };
    // Kinds 6 and 7 rate by width, prune by goodness, enhance and rate again; the other rows rate
    // once with RatePeaks. The difference list adds steps for kind 1, but none for kind 7 or an
    // unset kind. With groups, kinds 4 and 6 also add missing members, while kind 8 only groups
    // after the rating.
    const Case cases[] = {
        {"kind 1 with differences", true, 1, true, false, false,
         Joined({"AddMissingRelatedPeaks", "EnhanceResults", "PruneNeighboursByShape", "AnnotateRelatedPeaks",
                 "RatePeaks"},
                kFilters)},
        {"kind 6 with groups", true, 6, true, true, false,
         Joined({"GroupRelatedPeaks", "AddMissingGroupMembers", "EnhanceResults", "RatePeaksByWidth",
                 "PruneNeighboursByGoodness", "EnhanceResults", "GroupRelatedPeaks", "RatePeaksByWidth"},
                groupedFilters)},
        {"kind 8 without differences", true, 8, false, false, false, Joined({"EnhanceResults", "RatePeaks"}, kFilters)},
        {"kind unset with differences", false, 0, true, false, false,
         Joined({"EnhanceResults", "RatePeaks"}, kFilters)},
        {"kind 2", true, 2, false, false, false,
         Joined({"EnhanceResults", "PruneNeighboursByShape", "RatePeaks"}, kFilters)},
        {"kind 7", true, 7, true, false, false,
         Joined({"EnhanceResults", "RatePeaksByWidth", "PruneNeighboursByGoodness", "EnhanceResults",
                 "RatePeaksByWidth"},
                kFilters)},
        // The groups of step 14 name records the rating removed: rebuilt.
        {"kind 4, groups, rating removes", true, 4, true, true, true,
         Joined({"GroupRelatedPeaks", "AddMissingGroupMembers", "EnhanceResults", "GroupRelatedPeaks", "RatePeaks",
                 "GroupRelatedPeaks"},
                groupedFilters)},
        {"kind 4, groups, rating keeps", true, 4, true, true, false,
         Joined({"GroupRelatedPeaks", "AddMissingGroupMembers", "EnhanceResults", "GroupRelatedPeaks", "RatePeaks"},
                groupedFilters)},
        // No groups from this search yet: built before they are flagged.
        {"kind 8 with groups", true, 8, true, true, false,
         Joined({"EnhanceResults", "RatePeaks", "GroupRelatedPeaks"}, groupedFilters)},
    };
    for (const Case& c : cases)
    {
        SDetectionBench b;
        if (c.kindSet)
        {
            b.context.m_Parameter.SetOption1(c.kind);
        }
        if (c.listed)
        {
            b.context.m_Parameter.SetMassDifferenceList({1.0, 2.0});
        }
        b.context.m_Parameter.SetOption5(c.groups);
        // The context keeps just the address of this vector, so it has to live until
        // PostProcessRecords has returned.
        std::vector<double> y(100, 1.0);
        b.context.m_pY = &y;
        b.context.m_Result.AddWispPeak(Record(1001.0, 10.0, 5.0));
        b.context.m_Result.AddWispPeak(Record(1002.0, 10.0, 5.0));
        CRecordingStage stage;
        stage.ratingRemoves = c.ratingRemoves;
        // This stage is a separate object from the one the bench hands out through Stage(), so it
        // needs its own SetUp before the run.
        stage.SetUp(b.context, &b.detect, 100, 0.0, 2.0, 0.0, 1e9, 0, 99);
        stage.PostProcessRecords(b.context);
        // Comparing whole lists also catches a step that is extra, missing or repeated, not just a
        // wrong order.
        EXPECT_EQ(stage.calls, c.calls) << c.name;
    }
}

TEST(WispPostProcessing, GoodnessThresholdAndBestRecords)
{
    // The first pass leaves the parameters alone and checks the defaults; the second sets both the
    // threshold and the selection by goodness.
    for (const bool set : {false, true})
    {
        SDetectionBench b;
        std::vector<double> y(100, 1.0);
        b.context.m_pY = &y;
        if (set)
        {
            b.context.m_Parameter.SetGoodnessThreshold(3.5);
            // Goodness, descending: the best record by goodness stays.
            b.context.m_Parameter.CBaseFinderParameter::SetOption9(8);
        }
        // The best value stands in the middle, so keeping simply the first or the last record
        // would fail. The masses 1001, 1007 and 1003 keep the records apart.
        for (const double g : {1.0, 7.0, 3.0})
        {
            tagWispFinderResult r = Record(1000.0 + g, 10.0, 5.0);
            r.SetGoodness(g);
            b.context.m_Result.AddWispPeak(r);
        }
        CRecordingStage stage;
        stage.SetUp(b.context, &b.detect, 1, 0.0, 2.0, 0.0, 1e9, 0, 99);
        stage.PostProcessRecords(b.context);
        // Exactly one call is expected, with 3.5 as set or 0.01 by default.
        EXPECT_EQ(stage.thresholds, (std::vector<double>{set ? 3.5 : 0.01}));
        const auto& r = b.context.m_Result.GetWispPeaks();
        ASSERT_EQ(r.size(), set ? 1u : 3u);
        if (set)
        {
            EXPECT_EQ(r[0].m_dGoodness, 7.0);
        }
    }
}
