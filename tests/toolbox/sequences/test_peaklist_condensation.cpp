// The peak-list condensation filter (type 25): the thinning of each list,
// the frequencies and the merge of the recurring clusters, its statuses,
// and the set-up and counting around its internal sequence filter.
#include "SequenceTestSupport.h"

#include "toolbox/filters/FilterFactory.h"
#include "toolbox/sequences/PeaklistCondensation.h"
#include "toolbox/sequences/SpectraSeqOp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace KORU::TEST::SEQUENCES
{
namespace
{

// Drives the type 25 filter with short peak lists and checks what it keeps, how often each mass
// recurs and which status each refusal gives. MakeCondensation builds the filter, Feed25 passes it
// one spectrum at a time, and Condense reads out masses, intensities and frequencies. The filter
// gathers spectra between calls and delegates to an internal filter looked up under type 19. The
// last tests register other classes for that type to make its set-up or a single spectrum fail.
struct Peaks
{
    Values x;
    Values y;
};

struct CondensedList
{
    uint32_t status = 0;
    Values masses;
    Values intensities;
    Values frequencies;
};

// Hands the status back instead of checking it, so that the tests can also expect refusals such as
// 3075.
CondensedList Condense(CFilter& filter)
{
    CondensedList out;
    CPeaklistCondensationResult result;
    filter.GetResult(result, &out.status);
    result.GetValues1(out.masses);
    result.GetValues2(out.intensities);
    result.GetValues3(out.frequencies);
    return out;
}

std::unique_ptr<CFilter> MakeCondensation(const CPeaklistCondensationParameter& parameter = {})
{
    RegisterAll();
    uint32_t status = 0;
    auto filter = std::make_unique<CFilter>(25u, parameter, &status);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns the
    // filter.
    EXPECT_EQ(status, 1u);
    return filter;
}

uint32_t Feed25(CFilter& filter, const Peaks& peaks, std::optional<double> weight = {})
{
    CSpectrumDataParameter data;
    // Without a weight the setter is not called, so the data object's own default applies.
    if (weight)
    {
        data.SetWeight(*weight);
    }
    // The filter takes y through a pointer to non-const, so it gets a copy and the caller's list
    // stays usable.
    Values y = peaks.y;
    uint32_t status = 0;
    filter.FilterWithData(&peaks.x, &y, data, &status);
    return status;
}

TEST(PeakListThinning, KeepsTheDominantPeaksAndAlwaysTheLast)
{
    struct Case
    {
        const char* name;
        Peaks in;
        Peaks out;
    };
    // A peak at or below 0.3 of a close next peak drops: 10 against 0.3 * 50 = 15. A later peak
    // within 10 of the last kept one replaces it at four times the height, as 45 does against 10,
    // and is dropped at 30. The last peak is exempt: 108 with height 50 is added beside 100 and
    // does not replace it.
    const std::vector<Case> cases = {
        {"a shoulder of the next peak drops", {{100.0, 101.0, 150.0}, {10.0, 50.0, 20.0}},
         {{101.0, 150.0}, {50.0, 20.0}}},
        {"a peak within 10 not four times as high drops", {{100.0, 105.0, 108.0}, {10.0, 30.0, 50.0}},
         {{100.0, 108.0}, {10.0, 50.0}}},
        {"a peak within 10 four times as high replaces", {{100.0, 105.0, 120.0}, {10.0, 45.0, 5.0}},
         {{105.0, 120.0}, {45.0, 5.0}}},
        {"a shoulder at 0.3 of the next", {{100.0, 101.0, 120.0}, {50.0, 200.0, 10.0}},
         {{101.0, 120.0}, {200.0, 10.0}}},
        {"above 0.3 of the next it stays", {{100.0, 101.0, 120.0}, {70.0, 200.0, 10.0}},
         {{100.0, 120.0}, {70.0, 10.0}}},
        {"the last peak even within 10", {{100.0, 105.0}, {10.0, 30.0}}, {{100.0, 105.0}, {10.0, 30.0}}},
        {"a single peak", {{300.0}, {1.0}}, {{300.0}, {1.0}}},
        {"no peak", {{}, {}}, {{}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Peaks out;
        CPeaklistCondensationImp::ThinPeakList(c.in.x, c.in.y, out.x, out.y);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);

        // FilterAxis hands the thinned list back in x and y.
        auto filter = MakeCondensation();
        Values x = c.in.x;
        Values y = c.in.y;
        uint32_t status = 0;
        filter->FilterAxis(&x, &y, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(x, c.out.x);
        EXPECT_EQ(y, c.out.y);
    }
}

// Ten spectra: every one holds 500, three hold 700, two hold 900.
std::vector<Peaks> TenSpectra()
{
    std::vector<Peaks> spectra;
    for (int s = 0; s < 10; ++s)
    {
        // The heights at 500 run from 100 to 109, which gives the mean 104.5 expected below.
        Peaks p{{500.0}, {100.0 + s}};
        if (s < 3)
        {
            p.x.push_back(700.0);
            p.y.push_back(50.0);
        }
        if (s < 2)
        {
            p.x.push_back(900.0);
            p.y.push_back(20.0);
        }
        spectra.push_back(p);
    }
    return spectra;
}

TEST(PeakListCondensation, KeepsTheClustersFoundInTheMinimumFractionOfTheSpectra)
{
    auto filter = MakeCondensation();
    for (const Peaks& p : TenSpectra())
    {
        ASSERT_EQ(Feed25(*filter, p), 1u);
    }
    const CondensedList r = Condense(*filter);
    ASSERT_EQ(r.status, 1u);
    // 700 occurs in 3 of 10 spectra and stays, 900 in 2 of 10 and goes, so the default minimum
    // lies above 0.2 and not above 0.3.
    EXPECT_EQ(r.masses, (Values{500.0, 700.0}));
    EXPECT_EQ(r.frequencies, (Values{1.0, 0.3}));
    EXPECT_DOUBLE_EQ(r.intensities[0], 104.5);
    // The mean runs over the three spectra that hold the peak; over all ten it would be 15.
    EXPECT_EQ(r.intensities[1], 50.0);

    CPeaklistCondensationParameter lower;
    ASSERT_TRUE(lower.SetMinFrequency(0.2));
    uint32_t status = 0;
    // New parameters leave the gathered clusters in place, so the lower limit applies without
    // feeding the spectra again. A frequency equal to the minimum is enough: 2 / 10 passes 0.2.
    filter->SetParameter(lower, &status);
    EXPECT_EQ(Condense(*filter).masses, (Values{500.0, 700.0, 900.0}));
}

TEST(PeakListCondensation, NeighbouringClustersMergeIntoTheMoreIntenseOne)
{
    struct Case
    {
        const char* name;
        std::optional<double> ppm;
        std::optional<uint32_t> merge;
        double second;
        Values masses;
    };
    // The merge distance is three times the tolerance: 0.6 for 0.2, and 1.5 for 1000 ppm at mass
    // 500. Each second mass lies beyond the single tolerance, so two clusters exist before the
    // merge.
    const std::vector<Case> cases = {
        {"0.5 apart within 3 times 0.2", {}, {}, 500.5, {500.5}},
        {"0.7 apart beyond it", {}, {}, 500.7, {500.0, 500.7}},
        {"1.4 apart within 3 times 1000 ppm", 1000.0, {}, 501.4, {501.4}},
        {"no merging", {}, 0u, 500.5, {500.0, 500.5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPeaklistCondensationParameter parameter;
        if (c.ppm)
        {
            ASSERT_TRUE(parameter.SetTolerancePpm(*c.ppm));
        }
        if (c.merge)
        {
            parameter.SetMergeMode(*c.merge);
        }
        auto filter = MakeCondensation(parameter);
        ASSERT_EQ(Feed25(*filter, {{500.0}, {10.0}}), 1u);
        ASSERT_EQ(Feed25(*filter, {{c.second}, {20.0}}), 1u);
        const CondensedList r = Condense(*filter);
        EXPECT_EQ(r.masses, c.masses);
        // A merged cluster keeps the frequency of the survivor; adding both up would give 1.0.
        EXPECT_EQ(r.frequencies, Values(c.masses.size(), 0.5));
    }
}

TEST(PeakListCondensation, TheSpectrumWeightScalesItsIntensitiesAndModeTwoKeepsEveryPeak)
{
    CPeaklistCondensationParameter parameter;
    parameter.SetCondensationMode(2);
    auto filter = MakeCondensation(parameter);
    ASSERT_EQ(Feed25(*filter, {{100.0, 101.0}, {10.0, 50.0}}, 3.0), 1u);
    const CondensedList r = Condense(*filter);
    // The shoulder stays; 1.0 apart, the two do not merge.
    EXPECT_EQ(r.masses, (Values{100.0, 101.0}));
    // The weight 3 multiplies the heights and is not divided out again: 10 * 3 = 30 and 50 * 3 =
    // 150.
    EXPECT_EQ(r.intensities, (Values{30.0, 150.0}));
}

TEST(PeakListCondensation, RefusedInputChangesNothingAndCountsNoSpectrum)
{
    auto filter = MakeCondensation();
    // Reading a result before any spectrum was taken gives 3075; the same status further down
    // shows that the refused calls left nothing behind.
    EXPECT_EQ(Condense(*filter).status, 3075u);
    uint32_t status = 0;
    filter->SetParameter(CSpectraSeqOpParameter(), &status);
    EXPECT_EQ(status, 3071u);
    Values x{100.0, 200.0};
    Values y{1.0};
    filter->Filter(&x, &y, &status);
    EXPECT_EQ(status, 3073u);
    Values y2{1.0, 2.0};
    filter->FilterAxis(&x, &y, &status);
    EXPECT_EQ(status, 3073u);
    EXPECT_EQ(y, Values{1.0});
    filter->FilterWithData(&x, &y2, CSpectraSeqOpParameter(), &status);
    EXPECT_EQ(status, 3074u);
    EXPECT_EQ(Condense(*filter).status, 3075u);
    filter->Filter(&x, &y2, &status);
    EXPECT_EQ(status, 1u);
    // One accepted spectrum gives 1 / 1. Counting even one of the refused ones would lower this to
    // 0.5.
    EXPECT_EQ(Condense(*filter).frequencies, (Values{1.0, 1.0}));
    CBaseLineResult wrong;
    filter->GetResult(wrong, &status);
    EXPECT_EQ(status, 1961u);
}

// A sequence operation that refuses its parameter, and one that refuses
// lists with a negative mass.
class CRefusingSetUp : public CSpectraSeqOpImp
{
public:
    void SetParameter(const CParameter&, uint32_t* status) override { *status = 1920; }
};

class CRefusingNegativeMasses : public CSpectraSeqOpImp
{
public:
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override
    {
        // The check comes before the base class call, so a refused list leaves the gathered
        // clusters untouched.
        if (std::any_of(x->begin(), x->end(), [](double m) { return m < 0.0; }))
        {
            *status = 1902;
            return;
        }
        CSpectraSeqOpImp::FilterWithData(x, y, data, status);
    }
};

class CondensationInternalFilter : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAll(); }
    // The registry outlives a single test, so the normal class goes back under type 19 for the
    // tests that follow.
    void TearDown() override { RegisterFilterClass<CSpectraSeqOpImp>(19); }
};

TEST_F(CondensationInternalFilter, AFailedSetUpIsTriedAgainAtTheNextSpectrum)
{
    // The replacement has to be in place before the first spectrum, and it must survive the
    // RegisterAll call inside MakeCondensation.
    RegisterFilterClass<CRefusingSetUp>(19);
    auto filter = MakeCondensation();
    EXPECT_EQ(Feed25(*filter, {{500.0}, {1.0}}), 1920u);
    EXPECT_EQ(Condense(*filter).status, 3075u);
    RegisterFilterClass<CSpectraSeqOpImp>(19);
    // The same filter object succeeds now, so it looks up type 19 again after a failed set-up.
    EXPECT_EQ(Feed25(*filter, {{500.0}, {1.0}}), 1u);
    const CondensedList r = Condense(*filter);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.masses, Values{500.0});
    EXPECT_EQ(r.frequencies, Values{1.0}) << "only the spectrum the internal filter took counts";
}

TEST_F(CondensationInternalFilter, ASpectrumTheInternalFilterRefusesIsNotCounted)
{
    RegisterFilterClass<CRefusingNegativeMasses>(19);
    auto filter = MakeCondensation();
    EXPECT_EQ(Feed25(*filter, {{500.0}, {1.0}}), 1u);
    // Both peaks pass the thinning, being far apart and equally high, so the negative mass does
    // reach the internal filter.
    EXPECT_EQ(Feed25(*filter, {{-5.0, 500.0}, {1.0, 1.0}}), 1902u);
    EXPECT_EQ(Feed25(*filter, {{500.0}, {1.0}}), 1u);
    // 500 is in both accepted spectra, 2 / 2; counting the refused one would give 2 / 3.
    EXPECT_EQ(Condense(*filter).frequencies, Values{1.0});
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
