// The rating of accepted records (residuals of the model profile against
// the model spectrum), the list steps after it (broad neighbours, shape
// consistency, goodness list) and the pruning of weak neighbours.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

// A record whose Gaussian shape values are its own means.
tagWispFinderResult Shaped(double goodness, double sigma, double sigmaOfMass, double sigmaOfSigma)
{
    // Mass, intensity and the other base values are the same for each record made here, so records
    // differ only in goodness and the three shape values. With one record in the list, the means
    // are that record's own values.
    tagWispFinderResult r = Record(1000.0, 10.0, 5.0);
    r.SetGoodness(goodness);
    r.m_dSigmaGauss = sigma;
    r.m_dSigmaOfMassGauss = sigmaOfMass;
    r.m_dSigmaOfSigmaGauss = sigmaOfSigma;
    return r;
}

// Keeps the list order, so a comparison with the result checks the order of the records as well as
// which ones are left.
std::vector<double> Masses(const std::vector<tagWispFinderResult>& records)
{
    std::vector<double> out;
    for (const tagWispFinderResult& r : records)
    {
        out.push_back(r.m_dMass);
    }
    return out;
}

} // namespace

TEST(WispRescaling, OneRecordIsScaledByItsOwnUncertaintyTerms)
{
    struct Case
    {
        const char* name;
        bool emg;
        bool kindSet;
        uint32_t kind;
        // Expected ratio of the goodness after the call to the goodness before it.
        double factor;
    };
    // 0.22313016014842982 is exp(-1.5). Goodness 40 therefore falls to about 8.93 in those rows
    // and to about 14.72 with exp(-1). Kinds 4 and 10 give exp(-1) for a Gaussian record, and an
    // EMG record of kind 4 is back at exp(-1.5).
    const Case cases[] = {{"Gauss, kind unset", false, false, 0, 0.22313016014842982},
                          {"Gauss, kind 1", false, true, 1, 0.22313016014842982},
                          {"Gauss, kind 4", false, true, 4, std::exp(-1.0)},
                          {"Gauss, kind 10", false, true, 10, std::exp(-1.0)},
                          {"EMG, kind 4", true, true, 4, 0.22313016014842982}};
    for (const Case& c : cases)
    {
        CWispParameter parameter;
        if (c.kindSet)
        {
            parameter.SetOption1(c.kind);
        }
        tagWispFinderResult r = Shaped(40.0, 0.1, 0.002, 0.01);
        if (c.emg)
        {
            // The EMG uncertainties differ in size from the Gaussian ones, but a single record is
            // measured against its own values, so their size does not show in the factor.
            r.m_dTauEmg = 0.05;
            r.m_bHasTauEmg = true;
            r.m_dSigmaEmg = 0.1;
            r.m_dSigmaOfMassEmg = 0.003;
            r.m_dSigmaOfSigmaEmg = 0.02;
            r.m_dSigmaOfTauEmg = 0.01;
        }
        std::vector<tagWispFinderResult> records = {r};
        // Works on the vector in place: it rescales the goodness, fills the goodness list and can
        // also erase records, hence the size check before the first access.
        CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(parameter, records);
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_NEAR(records[0].m_dGoodness, 40.0 * c.factor, 1e-12) << c.name;
        ASSERT_TRUE(records[0].m_bHasGoodnesses);
        // 0.6366197723675814 is 2/pi, so the listed value runs from 0 towards 1 as goodness grows.
        // It is taken from the goodness already rescaled: 8.93 gives about 0.185, where the
        // original 40 would give more.
        EXPECT_NEAR(records[0].m_vGoodnesses.at(0),
                    0.6366197723675814 * std::atan(std::sqrt(records[0].m_dGoodness * 0.01)), 1e-15);
    }
}

TEST(WispRescaling, FarShapesAreFlooredAndZeroMeansOrWeightsGiveNoNaN)
{
    // No uncertainties anywhere: the terms are 1, so only the width counts.
    // The strong record sits at the mean; the weak one is far off it.
    CWispParameter parameter;
    std::vector<tagWispFinderResult> records = {Shaped(1000.0, 1.0, 0.0, 0.0), Shaped(1.0, 5.0, 0.0, 0.0)};
    CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(parameter, records);
    // The weak record falls from 1.0 to 0.1 and no further, however far its width of 5.0 lies from
    // the mean.
    EXPECT_NEAR(records[1].m_dGoodness, 0.1, 1e-15);
    EXPECT_GT(records[0].m_dGoodness, 990.0);
    // Uncertainties and their means are both 0 here, and a plain quotient of them would be NaN.
    EXPECT_FALSE(std::isnan(records[0].m_dGoodness));

    // Goodness 100 lists as 0.5 (one record, factor 1).
    records = {Shaped(100.0, 0.2, 0.0, 0.0)};
    CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(parameter, records);
    EXPECT_DOUBLE_EQ(records[0].m_dGoodness, 100.0);
    EXPECT_DOUBLE_EQ(records[0].m_vGoodnesses.at(0), 0.5);

    // All goodness values 0: nothing to weigh with, the values stay 0.
    records = {Shaped(0.0, 0.2, 0.001, 0.01), Shaped(0.0, 0.3, 0.002, 0.01)};
    CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(parameter, records);
    for (const tagWispFinderResult& r : records)
    {
        // An exact comparison with 0 fails for NaN too, so it covers a division by a zero sum of
        // weights.
        EXPECT_EQ(r.m_dGoodness, 0.0);
        EXPECT_EQ(r.m_vGoodnesses.at(0), 0.0);
    }
}

TEST(WispRescaling, BroadRecordsRejectTheirNeighbours)
{
    struct Case
    {
        const char* name;
        bool kindSet;
        uint32_t kind;
        // Decides what happens to a rejected record: false marks it and leaves it in the list,
        // true erases it.
        bool option3;
        double distance;
        double heavierArea;
        double lighterWidth;
        // Indexed by position after the call, so a row where Option3 erases the heavier record has
        // a single entry.
        std::vector<bool> rejected; // of both records, when kept
        size_t kept;
    };
    // With the threshold 0.75, a lighter record of width 0.8 is broad and one of 0.74 is not. At
    // 1.5 apart an area of 80 against 100 is rejected; at 2.0 apart 80 stays and 40 goes, as it is
    // below half. Under kind 10 the broad record is marked itself, and its neighbour at distance
    // 10 is left alone.
    const Case cases[] = {
        {"1.5 apart, kind 1, marked", true, 1, false, 1.5, 80.0, 0.8, {false, true}, 2},
        {"1.5 apart, Option3 removes", true, 1, true, 1.5, 80.0, 0.8, {false}, 1},
        {"kind unset runs as 1", false, 0, true, 1.5, 80.0, 0.8, {false}, 1},
        {"2.0 apart, more than half the area", true, 1, false, 2.0, 80.0, 0.8, {false, false}, 2},
        {"2.0 apart, less than half the area", true, 1, false, 2.0, 40.0, 0.8, {false, true}, 2},
        {"lighter below the threshold", true, 1, false, 1.5, 80.0, 0.74, {false, false}, 2},
        {"kind 4 skips the step", true, 4, true, 1.5, 80.0, 0.8, {false, false}, 2},
        {"kind 10 marks every broad one", true, 10, false, 10.0, 80.0, 0.8, {true, false}, 2},
    };
    for (const Case& c : cases)
    {
        CWispParameter parameter;
        parameter.SetFwhmThreshold(0.75);
        parameter.SetOption3(c.option3);
        if (c.kindSet)
        {
            parameter.SetOption1(c.kind);
        }
        tagWispFinderResult lighter = Shaped(10.0, 0.1, 0.0, 0.0);
        lighter.m_dWispArea = 100.0;
        lighter.SetFwhm(c.lighterWidth);
        // Copied from the lighter one, so goodness and shape are equal and only mass, area and
        // width can lead to different results.
        tagWispFinderResult heavier = lighter;
        heavier.SetMass(1000.0 + c.distance);
        heavier.m_dWispArea = c.heavierArea;
        // Below the threshold of 0.75, so the heavier record can never be the broad one that
        // rejects its neighbour.
        heavier.SetFwhm(0.5);
        std::vector<tagWispFinderResult> records = {lighter, heavier};
        CWispP_DetectPeaks::PruneAndRescaleRatedPeaks(parameter, records);
        ASSERT_EQ(records.size(), c.kept) << c.name;
        for (size_t i = 0; i < records.size(); ++i)
        {
            // The flag counts only when it was set at all; a record the step did not touch reads
            // as not rejected.
            EXPECT_EQ(records[i].m_bHasFlagExtra1 && records[i].m_bFlagExtra1, c.rejected[i]) << c.name << " " << i;
        }
    }
}

TEST(WispPruning, WeakNeighboursByGoodnessGo)
{
    struct Case
    {
        const char* name;
        // Masses, goodness and charges are parallel: entry i of each describes one record, so the
        // three need equal lengths.
        std::vector<double> masses;
        std::vector<double> goodness;
        std::vector<int32_t> charges;
        std::vector<double> kept;
    };
    // The limit is a fifth of the stronger goodness and is strict: beside 100, 19 goes and 20
    // stays. The reach upwards depends on the charge, as a weak record 1.0 above goes at charge 1
    // and stays at charge 2. In the chain, 10 is below a fifth of 100 and 1 below a fifth of 10;
    // dropping the record at 100.0 as soon as it was marked would stop it from rejecting 99.6.
    const Case cases[] = {
        {"19 beside 100 goes", {100.0, 100.3}, {100.0, 19.0}, {2, 2}, {100.0}},
        {"20 beside 100 stays", {100.0, 100.3}, {100.0, 20.0}, {2, 2}, {100.0, 100.3}},
        {"1.0 above charge 1", {100.0, 101.0}, {100.0, 9.0}, {1, 1}, {100.0}},
        {"1.0 above charge 2", {100.0, 101.0}, {100.0, 9.0}, {2, 2}, {100.0, 101.0}},
        {"weak one below", {100.0, 101.0}, {9.0, 100.0}, {1, 1}, {100.0, 101.0}},
        // C marks A, A marks B: both go although A is marked itself.
        {"chain", {99.6, 100.0, 100.4}, {1.0, 10.0, 100.0}, {2, 2, 2}, {100.4}},
        {"empty", {}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SDetectionBench b;
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            tagWispFinderResult r = Record(c.masses[i], 10.0, 5.0, 0.1, c.charges[i]);
            r.SetGoodness(c.goodness[i]);
            b.context.m_Result.AddWispPeak(r);
        }
        // The status is 1 as well for an empty list and for a run that removes nothing.
        EXPECT_EQ(b.Stage().PruneNeighboursByGoodness(b.context), 1u);
        EXPECT_EQ(Masses(b.context.m_Result.GetWispPeaks()), c.kept) << c.name;
    }
}

TEST(WispPruning, WeakNeighboursByShapeGo)
{
    struct Case
    {
        const char* name;
        double distance; // of j from i
        // Above 1 in each row, so i is the stronger record and j the one that may go.
        double intensityRatio; // I of i / I of j
        double widthOfJ;       // against a width of 1.0 for i
        bool removed;
    };
    // The side matters: 3.0 above is removed and 3.0 below stays with the same ratio and widths.
    // So does the width: at 1.8 below, j goes when 2.5 times as wide as i and stays at 1.8 times.
    // A ratio of exactly 5 is not enough. The rows with 1.0 / x make i the wider one by the factor
    // x.
    const Case cases[] = {
        {"1.0 above, 6x, 2.1 wide", 1.0, 6.0, 2.1, true},
        {"ratio exactly 5", 1.0, 5.0, 2.1, false},
        {"3.0 above, 8x, i 1.7 wide", 3.0, 8.0, 1.0 / 1.7, true},
        {"3.0 below, 8x, i 1.7 wide", -3.0, 8.0, 1.0 / 1.7, false},
        {"1.8 below, 6x, 2.5 wide", -1.8, 6.0, 2.5, true},
        {"1.8 below, 6x, 1.8 wide", -1.8, 6.0, 1.8, false},
        {"rule 5: 2.0 above, 3.5x, i 3.2 wide", 2.0, 3.5, 1.0 / 3.2, true},
    };
    for (const Case& c : cases)
    {
        SDetectionBench b;
        b.context.m_Result.AddWispPeak(Record(500.0, 60.0, 5.0, 1.0));
        // The ratio is turned into an intensity against the 60 of record i: 6 gives 10, 8 gives
        // 7.5 and 5 gives 12.
        b.context.m_Result.AddWispPeak(Record(500.0 + c.distance, 60.0 / c.intensityRatio, 5.0, c.widthOfJ));
        // With a negative distance j has the lower mass but is added second, so the list is sorted
        // before the pruning.
        b.context.m_Result.SortByKey(1);
        EXPECT_EQ(b.Stage().PruneNeighboursByShape(b.context), 1u);
        const std::vector<double> kept = Masses(b.context.m_Result.GetWispPeaks());
        EXPECT_EQ(kept.size(), c.removed ? 1u : 2u) << c.name;
        // Record i has to survive in each row. It stands first when j is above it and last when j
        // is below it, so either end is accepted.
        EXPECT_DOUBLE_EQ(kept.front() == 500.0 ? kept.front() : kept.back(), 500.0) << c.name;
    }
}

namespace
{

// A rated record over the bench: profile {1} at index 10, where S and D
// differ by `residual`; area, width, noise and ACSN as given.
struct SRating
{
    SDetectionBench b;
    // The defaults give one point with residual 1 under a profile of 1 and a mean deviation of 1,
    // which reduces the base goodness to area / fwhm. Tests can then state their expected values
    // directly.
    explicit SRating(double area, double fwhm, double acsn, double residual = 1.0, double aad = 1.0)
    {
        tagWispFinderResult r = Record(1001.0, 10.0, 5.0, fwhm);
        r.m_dWispArea = area;
        r.m_dMeanAbsDeviation = aad;
        r.m_dAcsn = acsn;
        r.m_dWispLeftIndex = 10.0;
        r.m_vIntensityExtra1 = {1.0};
        b.context.m_Result.AddWispPeak(r);
        // The rating looks at S minus D, so D is set to S less the wanted residual. It is read
        // from the bench's own buffer and holds whatever S is at that index.
        b.detect[10] = b.Ws().m_vBuffer2[10] - residual;
    }
    // Looks the record up at each call, as a reference kept by the caller could dangle once the
    // list changes.
    tagWispFinderResult& Rated() { return b.context.m_Result.GetWispPeaks().front(); }
};

} // namespace

TEST(WispRating, BaseGoodnessFromTheResiduals)
{
    // Profile {1, 2, 4, 2, 1} from index 10, residuals {1, -1, 2, -2, 0}:
    // count 5, ms 2, rel 0.6.
    SDetectionBench b;
    tagWispFinderResult r = Record(1001.0, 10.0, 5.0, 0.3);
    r.m_dWispArea = 10.0;
    r.m_dMeanAbsDeviation = 2.0;
    r.m_dAcsn = 20.0;
    // Rounds to index 10, where the residuals below begin.
    r.m_dWispLeftIndex = 9.7;
    // The sixth point, 0.04 beside a maximum of 4, is too small to count. Its residual of 50 makes
    // a slip obvious: the mean square would be about 418 instead of (1 + 1 + 4 + 4 + 0) / 5 = 2.
    r.m_vIntensityExtra1 = {1.0, 2.0, 4.0, 2.0, 1.0, 0.04};
    const double residuals[] = {1.0, -1.0, 2.0, -2.0, 0.0, 50.0};
    for (size_t p = 0; p < 6; ++p)
    {
        b.detect[10 + p] = b.Ws().m_vBuffer2[10 + p] - residuals[p];
    }
    b.context.m_Result.AddWispPeak(r);
    // The rating by width leaves the ACSN out, so the value of 20 must not show in the expected
    // goodness.
    EXPECT_EQ(b.Stage().RatePeaksByWidth(b.context), 1u);
    const tagWispFinderResult& rated = b.context.m_Result.GetWispPeaks().front();
    EXPECT_DOUBLE_EQ(rated.m_dChiSq, 2.0);
    EXPECT_DOUBLE_EQ(rated.m_dChiSq2, 2.0);
    // Comes to about 87.84.
    EXPECT_NEAR(rated.m_dGoodness, 10.0 / (0.3 * 2.0) * std::sqrt(2.5) * 2.0 / 0.6, 1e-9);

    // A model that meets the data: ms 0, goodness 0.
    SRating exact(10.0, 0.3, 20.0, 0.0);
    EXPECT_EQ(exact.b.Stage().RatePeaks(exact.b.context), 1u);
    EXPECT_EQ(exact.Rated().m_dGoodness, 0.0);
    EXPECT_TRUE(exact.Rated().m_bHasChiSq);
    EXPECT_EQ(exact.Rated().m_dChiSq, 0.0);
}

TEST(WispRating, AcsnHalvesTheGoodnessWhereItApplies)
{
    struct Case
    {
        const char* name;
        bool emg;
        bool kindSet;
        uint32_t kind;
        // True where the goodness is proportional to the ACSN. Kind 1 uses it only for a record
        // with an EMG tau.
        bool halves;
    };
    const Case cases[] = {{"EMG, kind 1", true, true, 1, true},   {"kind unset", false, false, 0, true},
                          {"kind 4", false, true, 4, true},       {"kind 10", false, true, 10, true},
                          {"kind 1 without EMG", false, true, 1, false}};
    for (const Case& c : cases)
    {
        double goodness[2] = {};
        const double acsn[2] = {5.0, 10.0};
        for (int k = 0; k < 2; ++k)
        {
            // Both runs differ in the ACSN alone, so all other factors cancel in the ratio below.
            SRating s(6.0, 0.3, acsn[k]);
            if (c.kindSet)
            {
                s.b.context.m_Parameter.SetOption1(c.kind);
            }
            if (c.emg)
            {
                s.Rated().m_dTauEmg = 0.01;
                s.Rated().m_bHasTauEmg = true;
            }
            EXPECT_EQ(s.b.Stage().RatePeaks(s.b.context), 1u);
            goodness[k] = s.Rated().m_dGoodness;
        }
        // Guards the quotient, since two zero goodness values would give NaN.
        ASSERT_GT(goodness[1], 0.0);
        EXPECT_DOUBLE_EQ(goodness[0] / goodness[1], c.halves ? 0.5 : 1.0) << c.name;
    }
}

TEST(WispRating, WidthPenaltiesAndTheChargeCertainty)
{
    // Width 0.3: no penalty; RatePeaks (ACSN 10, factor 1 after the
    // rescaling of one record without uncertainties) gives ten times more.
    SRating plain(6.0, 0.3, 10.0);
    SRating tenfold(6.0, 0.3, 10.0);
    plain.b.Stage().RatePeaksByWidth(plain.b.context);
    tenfold.b.Stage().RatePeaks(tenfold.b.context);
    EXPECT_DOUBLE_EQ(tenfold.Rated().m_dGoodness, 10.0 * plain.Rated().m_dGoodness);

    // With one point of residual 1 under a profile of 1, q = Area / fwhm.
    struct Case
    {
        double fwhm;
        double factor;
    };
    // Both 0.25 and 0.5 are still free of a penalty. A width of 0.7 leaves 6 / 0.7 * 0.01, about
    // 0.086; 0.22 leaves about 5.45, and 0.1 leaves 60 * 0.04 = 2.4.
    for (const Case c : {Case{0.7, 0.01}, Case{0.22, 0.2}, Case{0.1, 0.04}, Case{0.5, 1.0}, Case{0.25, 1.0}})
    {
        SRating s(6.0, c.fwhm, 10.0);
        s.b.Stage().RatePeaksByWidth(s.b.context);
        EXPECT_NEAR(s.Rated().m_dGoodness, 6.0 / c.fwhm * c.factor, 1e-12) << c.fwhm;
    }

    // Width 0.25 needs no penalty: Area 6.225 gives exactly 24.9.
    SRating low(6.225, 0.25, 10.0);
    // Set beforehand, so that the check sees the rating clear it. The limit is a goodness of 25:
    // 24.9 loses the certainty and exactly 25.0 keeps it.
    low.Rated().m_bChargeCertain = true;
    low.b.Stage().RatePeaksByWidth(low.b.context);
    EXPECT_EQ(low.Rated().m_dGoodness, 24.9);
    EXPECT_FALSE(low.Rated().m_bChargeCertain);
    SRating enough(6.25, 0.25, 10.0);
    enough.Rated().m_bChargeCertain = true;
    enough.b.Stage().RatePeaksByWidth(enough.b.context);
    // Dividing by 0.25, a power of two, adds no rounding error, so an exact comparison works here.
    EXPECT_EQ(enough.Rated().m_dGoodness, 25.0);
    EXPECT_TRUE(enough.Rated().m_bChargeCertain);
}

TEST(WispRating, WidthTestMarksRecordsAtTheThreshold)
{
    struct Case
    {
        bool kindSet;
        double fwhm;
        bool marked;
        // Whether the width test left a result at all, as opposed to what the result was.
        bool flagSet;
    };
    // The threshold itself counts as too broad: 0.75 is marked, 0.74 is tested and passes. Without
    // a kind the test is not made, so even 0.8 leaves the flag absent.
    for (const Case c : {Case{true, 0.75, true, true}, Case{true, 0.74, false, true}, Case{false, 0.8, false, false}})
    {
        SRating s(6.0, c.fwhm, 10.0);
        s.b.context.m_Parameter.SetFwhmThreshold(0.75);
        if (c.kindSet)
        {
            s.b.context.m_Parameter.SetOption1(8);
        }
        s.b.Stage().RatePeaks(s.b.context);
        const tagWispFinderResult& r = s.Rated();
        EXPECT_EQ(r.m_bHasFlagExtra1, c.flagSet) << c.fwhm;
        EXPECT_EQ(r.m_bFlagExtra1, c.marked) << c.fwhm;
    }
}

TEST(WispRating, ProfilePointsOffTheSpectrumAreNotCounted)
{
    // 100 points: a profile from 98 has two points on the spectrum, one
    // from -2 (-2.6 + 0.5 truncated) three.
    struct Case
    {
        double lind;
        double ms;
    };
    // From 98, the points 98 and 99 count: (1 + 4) / 2 = 2.5. From -2, the points 0 to 2 count: (1
    // + 4 + 9) / 3. Rounding -2.1 down to -3 instead of truncating would lose index 2 and give 2.5
    // there.
    for (const Case c : {Case{98.0, 2.5}, Case{-2.6, 14.0 / 3.0}})
    {
        SDetectionBench b;
        tagWispFinderResult r = Record(1001.0, 10.0, 5.0, 0.3);
        r.m_dWispLeftIndex = c.lind;
        r.m_vIntensityExtra1 = {1.0, 1.0, 1.0, 1.0, 1.0};
        b.context.m_Result.AddWispPeak(r);
        // Both ends get residuals in both cases, though each profile reaches only one end.
        b.detect[98] = b.Ws().m_vBuffer2[98] - 1.0;
        b.detect[99] = b.Ws().m_vBuffer2[99] - 2.0;
        b.detect[0] = b.Ws().m_vBuffer2[0] - 1.0;
        b.detect[1] = b.Ws().m_vBuffer2[1] - 2.0;
        b.detect[2] = b.Ws().m_vBuffer2[2] - 3.0;
        EXPECT_EQ(b.Stage().RatePeaksByWidth(b.context), 1u);
        EXPECT_DOUBLE_EQ(b.context.m_Result.GetWispPeaks().front().m_dChiSq, c.ms) << c.lind;
    }
}

TEST(WispRating, EmptyListAndMissingDetectionVector)
{
    SDetectionBench empty;
    EXPECT_EQ(empty.Stage().RatePeaks(empty.context), 1u);
    EXPECT_EQ(empty.Stage().RatePeaksByWidth(empty.context), 1u);

    // Built by hand without the bench, so no detection vector has been handed to the stage.
    CWispRunContext context;
    context.m_pWorkspace = std::make_unique<CWispWorkspace>(
        nullptr, Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.1));
    // A record is present because an empty list is answered with 1, which would hide the failure.
    tagWispFinderResult r = Record(1001.0, 10.0, 5.0);
    r.m_vIntensityExtra1 = {1.0};
    context.m_Result.AddWispPeak(r);
    EXPECT_EQ(context.m_DetectPeaks->RatePeaks(context), 417u);
    EXPECT_EQ(context.m_DetectPeaks->RatePeaksByWidth(context), 417u);
    // The failed calls leave the record unrated, without even a stored mean square.
    EXPECT_FALSE(context.m_Result.GetWispPeaks().front().m_bHasChiSq);
}
