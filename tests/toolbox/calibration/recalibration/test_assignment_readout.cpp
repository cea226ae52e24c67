// The read-out of the engine: reference lists by number, the assignment
// tables as they stand and after a fresh assignment, and the error summary
// of a run.
#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::ReCalibReferences;
using KORU::QOR::tagReCalibReference;
using Masses = std::vector<double>;

namespace
{

struct Table
{
    Masses before{-1.0};
    Masses now{-1.0};
    Masses references{-1.0};
    std::vector<uint32_t> positions{99};
    Masses differences{-1.0};
    double mean = -1.0;
};

Table Read(const CEngineProbe& e, uint32_t list)
{
    Table t;
    e.GetAssignmentTable(list, t.before, t.now, t.references, t.positions, t.differences, t.mean);
    return t;
}

Table Reassign(CEngineProbe& e, uint32_t list, double tolerance)
{
    Table t;
    e.ReassignAndGetAssignmentTable(list, tolerance, t.before, t.now, t.references, t.positions,
                                    t.differences, t.mean);
    return t;
}

void ExpectEmpty(const Table& t)
{
    EXPECT_TRUE(t.before.empty());
    EXPECT_TRUE(t.now.empty());
    EXPECT_TRUE(t.references.empty());
    EXPECT_TRUE(t.positions.empty());
    EXPECT_TRUE(t.differences.empty());
    EXPECT_EQ(t.mean, 0.0);
}

tagReCalibReference Record(double mass, int32_t peak, uint32_t state)
{
    tagReCalibReference r(mass, 1.0);
    r.peakIndex = peak;
    r.state = state;
    return r;
}

// Three peaks measured heavy, moved part of the way back by a run.
void SetPeaks(CEngineProbe& e)
{
    e.m_vOrigPeakMasses = {1000.1, 2000.2, 3000.3};
    e.m_vPeakMasses = {1000.04, 2000.08, 3000.12};
}

} // namespace

TEST(ReCalibReadout, ListTwoOnAFreshEngineAndUnknownListNumbersChooseNothing)
{
    CEngineProbe e;
    SetPeaks(e);
    e.m_vIntRefs = {Record(1000.0, 0, 2)};
    for (const uint32_t list : {2U, 4U, 0xFFFFFFFFU})
    {
        SCOPED_TRACE(list);
        ReCalibReferences out = Refs({5.0});
        EXPECT_FALSE(e.GetReferenceList(list, out));
        ASSERT_EQ(out.size(), 1U); // untouched
        EXPECT_EQ(out[0].refMass, 5.0);
        ExpectEmpty(Read(e, list));
        ExpectEmpty(Reassign(e, list, 1000.0));
    }
}

TEST(ReCalibReadout, ListNumbersChooseTheirListsAndTwoTheActiveOne)
{
    CEngineProbe e;
    e.m_vIntRefs = Refs({1.0});
    e.m_vStatRefs = Refs({2.0, 2.5});
    e.m_vExtRefs = Refs({3.0, 3.5, 3.75});
    const struct
    {
        uint32_t list;
        uint32_t active;
        double first;
        size_t size;
    } cases[] = {{0, 2, 1.0, 1}, {1, 2, 2.0, 2}, {3, 2, 3.0, 3},
                 {2, 0, 1.0, 1}, {2, 1, 2.0, 2}, {2, 3, 3.0, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " active " << c.active);
        e.m_nActiveRefList = c.active;
        ReCalibReferences out;
        ASSERT_TRUE(e.GetReferenceList(c.list, out));
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(out[0].refMass, c.first);
    }
}

TEST(ReCalibReadout, TheTableListsEveryRecordWithAPeakInsideThePeakMassesWhateverItsState)
{
    CEngineProbe e;
    SetPeaks(e);
    e.m_vIntRefs = {
        Record(999.0, -1, 0), // no peak
        Record(2000.0, 1, 2), // confirmed
        Record(4000.0, 3, 1), // one past the peaks
        Record(3000.0, 2, 0), // left so by a failed re-check: still listed
        Record(1000.0, 0, 1),
    };
    const Table t = Read(e, 0);
    EXPECT_EQ(t.positions, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(t.before, (Masses{2000.2, 3000.3, 1000.1}));
    EXPECT_EQ(t.now, (Masses{2000.08, 3000.12, 1000.04}));
    EXPECT_EQ(t.references, (Masses{2000.0, 3000.0, 1000.0}));
    ASSERT_EQ(t.differences.size(), 3U);
    EXPECT_DOUBLE_EQ(t.differences[0], 2000.0 - 2000.08);
    EXPECT_DOUBLE_EQ(t.differences[1], 3000.0 - 3000.12);
    EXPECT_DOUBLE_EQ(t.differences[2], 1000.0 - 1000.04);
    EXPECT_NEAR(t.mean, (0.08 + 0.12 + 0.04) / 3.0, 1e-9);

    // The active list reads the same.
    e.m_nActiveRefList = 0;
    const Table active = Read(e, 2);
    EXPECT_EQ(active.positions, t.positions);
    EXPECT_EQ(active.differences, t.differences);
}

TEST(ReCalibReadout, AReassignmentWorksOnCopiesByTheKindOfItsList)
{
    CEngineProbe e;
    SetPeaks(e);
    // Stored positions that the nearest-peak kind would not choose.
    e.m_vIntRefs = {Record(1000.0, 2, 2), Record(3000.0, 0, 2)};
    e.m_vStatRefs = e.m_vIntRefs;
    const ReCalibReferences keptInternal = e.m_vIntRefs;

    // Kind 1 at 0 ppm assigns nothing and clears every position.
    ExpectEmpty(Reassign(e, 0, 0.0));

    // Kind 1 at 100 ppm: each reference gets its nearest current peak.
    const Table nearest = Reassign(e, 0, 100.0);
    EXPECT_EQ(nearest.positions, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(nearest.now, (Masses{1000.04, 3000.12}));
    EXPECT_EQ(nearest.before, (Masses{1000.1, 3000.3}));

    // Kind 2 re-checks the stored peaks: a failed check leaves the position,
    // so the rows stay, at the stored peaks.
    const Table recheck = Reassign(e, 1, 0.0);
    EXPECT_EQ(recheck.positions, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(recheck.now, (Masses{3000.12, 1000.04}));

    // The engine's own lists are not touched.
    ASSERT_EQ(e.m_vIntRefs.size(), keptInternal.size());
    for (size_t k = 0; k < keptInternal.size(); ++k)
    {
        EXPECT_EQ(e.m_vIntRefs[k].peakIndex, keptInternal[k].peakIndex);
        EXPECT_EQ(e.m_vIntRefs[k].state, keptInternal[k].state);
    }
    const Table stored = Read(e, 0);
    EXPECT_EQ(stored.now, (Masses{3000.12, 1000.04}));
}

TEST(ReCalibReadout, TheErrorSummaryOfARunReportsItsCountsAndRmsErrorsInOrder)
{
    const Masses refs = ReferenceMasses();
    CEngineProbe e;
    ASSERT_TRUE(e.SetReferenceMasses(0, refs));
    e.SetFitOption(22);
    CCalibrator truth = LinearFacade(0.0, 0.03);
    CCalibrator wrong = LinearFacade(0.0, 0.03 * (1.0 + 80e-6));
    Masses peaks = MeasuredWith(truth, wrong, refs);
    ASSERT_EQ(e.RecalibrateWithCalibrator(4, peaks, wrong), 1U);

    uint32_t count = 0;
    double measured = 0.0;
    double current = 0.0;
    e.GetRmsError(count, measured, current, 1.0);
    ASSERT_EQ(count, refs.size());

    uint32_t method = 99;
    uint32_t fitOption = 99;
    uint32_t n = 0;
    uint32_t zero = 99;
    uint32_t nAgain = 0;
    double rmsCurrent = -1.0;
    double ten = -1.0;
    double rmsCurrentAgain = -1.0;
    double rmsMeasured = -1.0;
    EXPECT_EQ(
        e.GetErrorSummary(method, fitOption, n, zero, nAgain, rmsCurrent, ten, rmsCurrentAgain, rmsMeasured),
        1U);
    EXPECT_EQ(method, 4U);
    EXPECT_EQ(fitOption, 22U);
    EXPECT_EQ(n, count);
    EXPECT_EQ(zero, 0U);
    EXPECT_EQ(nAgain, count);
    EXPECT_EQ(rmsCurrent, current);
    EXPECT_EQ(ten, 10.0);
    EXPECT_EQ(rmsCurrentAgain, current);
    EXPECT_EQ(rmsMeasured, measured);
    // 80 ppm on every reference, summed over count - 1.
    EXPECT_NEAR(rmsMeasured, 80.0 * std::sqrt(20.0 / 19.0), 1e-3);

    // The accepted list is the internal one: its table shows the peaks as
    // handed in 80 ppm off and their current masses on the references.
    const Table t = Read(e, 2);
    ASSERT_EQ(t.positions.size(), refs.size());
    for (size_t k = 0; k < t.positions.size(); ++k)
    {
        EXPECT_NEAR((t.before[k] - t.references[k]) / t.references[k] * 1e6, 80.0, 0.01);
        EXPECT_LT(std::fabs(t.differences[k]) / t.references[k] * 1e6, 1.0);
    }
    EXPECT_LT(t.mean, 0.001);
}
