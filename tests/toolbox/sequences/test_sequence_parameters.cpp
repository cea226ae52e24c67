// The parameters of the sequence filters, the lock-mass record, the
// sequence result, the filter base's parameter check and the averaging
// record's column storage.
#include "SequenceTestSupport.h"

#include "toolbox/core/parameters/NoiseParameter.h"
#include "toolbox/sequences/AverageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace KORU::TEST::SEQUENCES
{
namespace
{

// Checks how the sequence parameters, the lock-mass record, the filter result, filter types 19 and
// 20 and the averaging record store, refuse, clear and copy their values. The objects are built in
// memory, and each test makes its own. Setters return false when they refuse a value and getters
// return false for an unset field, so many tests preload the output variable to tell an untouched
// one from a written one. The calibrator and filter tests call a registration helper before they
// construct anything.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Puts a setter and its getter behind uniform signatures, so that one loop can drive fields of two
// parameter classes. The callables capture the test's local objects by reference, so an entry must
// not outlive the test body that builds it.
struct PositiveSetter
{
    const char* name;
    std::function<bool(double)> set;
    // Besides returning the getter's flag, this writes the stored value into the v captured by the
    // test, which is why v is read right after a call.
    std::function<bool()> isSet;
};

TEST(SequenceParameters, WidthsAndTolerancesRefuseValuesNotAboveZero)
{
    CSpectraSeqOpParameter op;
    CSpectraSeqOpCalibParameter calib;
    double v = 0.0;
    const std::vector<PositiveSetter> setters = {
        {"AbsoluteWidth", [&](double x) { return op.SetAbsoluteWidth(x); }, [&] { return op.GetAbsoluteWidth(v); }},
        {"PpmWidth", [&](double x) { return op.SetPpmWidth(x); }, [&] { return op.GetPpmWidth(v); }},
        {"ReciprocalWidth", [&](double x) { return op.SetReciprocalWidth(x); },
         [&] { return op.GetReciprocalWidth(v); }},
        {"PeakWidth", [&](double x) { return calib.SetPeakWidth(x); }, [&] { return calib.GetPeakWidth(v); }},
        {"Resolution", [&](double x) { return calib.SetResolution(x); }, [&] { return calib.GetResolution(v); }},
        {"RefinementWidth", [&](double x) { return calib.SetRefinementWidth(x); },
         [&] { return calib.GetRefinementWidth(v); }},
        {"ThresholdSN", [&](double x) { return calib.SetThresholdSN(x); }, [&] { return calib.GetThresholdSN(v); }},
        {"AbsoluteTolerance", [&](double x) { return calib.SetAbsoluteTolerance(x); },
         [&] { return calib.GetAbsoluteTolerance(v); }},
        {"PpmTolerance", [&](double x) { return calib.SetPpmTolerance(x); },
         [&] { return calib.GetPpmTolerance(v); }},
        {"ReciprocalTolerance", [&](double x) { return calib.SetReciprocalTolerance(x); },
         [&] { return calib.GetReciprocalTolerance(v); }},
    };
    for (const PositiveSetter& s : setters)
    {
        SCOPED_TRACE(s.name);
        // NaN needs its own case because every ordered comparison with it is false: a check
        // written as x <= 0 would let it through, while !(x > 0) refuses it.
        for (const double refused : {0.0, -1.0, kNaN})
        {
            EXPECT_FALSE(s.set(refused));
            EXPECT_FALSE(s.isSet());
        }
        // The setters refuse -5, so reading 0.25 afterwards shows that the getter really wrote to
        // v.
        v = -5.0;
        EXPECT_TRUE(s.set(0.25));
        EXPECT_TRUE(s.isSet());
        EXPECT_EQ(v, 0.25);
        // A refused value leaves the stored one.
        EXPECT_FALSE(s.set(-1.0));
        // Clearing v makes sure that the 0.25 below is read again from the parameter and is not
        // left over from the earlier call.
        v = 0.0;
        EXPECT_TRUE(s.isSet());
        EXPECT_EQ(v, 0.25);
    }
}

TEST(SequenceParameters, AxisRangeNeedsHighAboveLowAndOffsetTakesAnyValue)
{
    CSpectraSeqOpParameter p;
    double low = -1.0;
    double high = -1.0;
    // Equal bounds are refused like reversed ones, so an accepted range has a width above zero.
    EXPECT_FALSE(p.SetAxisRange(5.0, 5.0));
    EXPECT_FALSE(p.SetAxisRange(6.0, 5.0));
    EXPECT_FALSE(p.GetAxisRange(low, high));
    // A getter that returns false must leave the caller's variable as it was.
    EXPECT_EQ(low, -1.0);
    EXPECT_TRUE(p.SetAxisRange(1.0, 2.0));
    EXPECT_TRUE(p.GetAxisRange(low, high));
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 2.0);
    double offset = 0.0;
    p.SetAxisOffset(-3.7);
    EXPECT_TRUE(p.GetAxisOffset(offset));
    EXPECT_EQ(offset, -3.7);
}

TEST(SequenceParameters, ReferenceSourceZeroUnsetsAndThresholdResetsToTwoUnset)
{
    CSpectraSeqOpCalibParameter p;
    uint32_t source = 7;
    EXPECT_TRUE(p.SetReferenceSource(1));
    EXPECT_TRUE(p.GetReferenceSource(source));
    EXPECT_EQ(source, 1u);
    // Zero clears the source set just before, and the setter returns false for it. Here false does
    // not mean that the old value survived, unlike with the width setters.
    EXPECT_FALSE(p.SetReferenceSource(0));
    source = 7;
    EXPECT_FALSE(p.GetReferenceSource(source));
    EXPECT_EQ(source, 7u);

    double threshold = -1.0;
    EXPECT_FALSE(p.GetThresholdSN(threshold));
    EXPECT_TRUE(p.SetThresholdSN(5.0));
    p.SetReferenceMasses({500.0});
    // Reset drops both the threshold of 5 and the mass list, so both getters fail and leave the
    // preset -1 and {1.0} in place.
    p.Reset();
    EXPECT_FALSE(p.GetThresholdSN(threshold));
    EXPECT_EQ(threshold, -1.0);
    std::vector<double> masses{1.0};
    EXPECT_FALSE(p.GetReferenceMasses(masses));
    EXPECT_EQ(masses, std::vector<double>{1.0});
}

TEST(SequenceParameters, AssignFromAnotherClassCopiesOnlyCalibrationAndRange)
{
    const TransformatorPtr t = LinearAxis(100.0, 0.5);
    CSpectraSeqOpCalibParameter calib;
    ASSERT_TRUE(calib.SetCalibrationTransformator(t));
    ASSERT_TRUE(calib.SetRangeStart(10.0));
    calib.SetSubMode(2);
    ASSERT_TRUE(calib.SetPeakWidth(0.3));

    CSpectraSeqOpParameter op;
    // The target's fields are filled first so that the assignment has something to clear.
    op.SetSubMode(3);
    op.SetOperation(5);
    ASSERT_TRUE(op.SetAbsoluteWidth(0.7));
    // Both classes have a sub-mode, yet the 2 of calib is not carried over. The target's own 3
    // does not survive either: its sub-mode, operation and width all end up unset.
    op.Assign(calib);
    uint32_t mode = 0;
    double width = 0.0;
    double start = 0.0;
    TransformatorPtr held;
    EXPECT_FALSE(op.GetSubMode(mode));
    EXPECT_FALSE(op.GetOperation(mode));
    EXPECT_FALSE(op.GetAbsoluteWidth(width));
    EXPECT_TRUE(op.GetRangeStart(start));
    EXPECT_EQ(start, 10.0);
    ASSERT_TRUE(op.GetCalibrationTransformator(held));
    ASSERT_TRUE(held);
    // The parameter holds a copy and not the caller's object. The copy still maps index 4 to 100 +
    // 0.5 * 4 = 102.
    EXPECT_NE(held.get(), t.get());
    EXPECT_DOUBLE_EQ(held->IndexToMass(4), 102.0);

    // From its own class everything comes, each field with its flag.
    CSpectraSeqOpParameter other;
    other.SetOperation(8);
    // The unset flags are copied too: other has no range start, so the 10.0 taken from calib
    // disappears.
    op.Assign(other);
    EXPECT_TRUE(op.GetOperation(mode));
    EXPECT_EQ(mode, 8u);
    EXPECT_FALSE(op.GetRangeStart(start));
    std::unique_ptr<CParameter> clone = other.Clone();
    EXPECT_EQ(clone->GetType(), 39u);
    EXPECT_EQ(CSpectraSeqFilterParameter().GetType(), 38u);
    EXPECT_EQ(CSpectraSeqOpCalibParameter().GetType(), 40u);
    EXPECT_EQ(CSpectraSeqLockMassParameter().GetType(), 41u);
}

TEST(SequenceParameters, LockMassKeepsTheConstructorToleranceAndComparesSetFields)
{
    // The constructor keeps the sign of the tolerance, while SetTolerance stores its magnitude:
    // the same -0.1 reads back as -0.1 here and as 0.1 below.
    const CLockMass constructed(500.0, -0.1, true);
    double tolerance = 0.0;
    EXPECT_TRUE(constructed.GetTolerance(tolerance));
    EXPECT_EQ(tolerance, -0.1);
    CLockMass set;
    set.SetTolerance(-0.1);
    EXPECT_TRUE(set.GetTolerance(tolerance));
    EXPECT_EQ(tolerance, 0.1);

    CLockMass a;
    a.SetMass(500.0);
    CLockMass b = a;
    EXPECT_EQ(a, b);
    // An option set to false differs from an unset one, so this alone makes b unequal to a.
    b.SetOption(false);
    EXPECT_NE(a, b);
    CLockMass nan;
    nan.SetMass(kNaN);
    // A record with a NaN mass is not even equal to itself, so a search by equality cannot find
    // it.
    EXPECT_NE(nan, nan);
    b.Reset();
    EXPECT_EQ(b, CLockMass());

    CSpectraSeqLockMassParameter lock;
    std::vector<CLockMass> masses;
    EXPECT_FALSE(lock.GetLockMasses(masses));
    lock.SetOption1(4u);
    uint32_t option = 0;
    EXPECT_TRUE(lock.GetOption1(option));
    EXPECT_EQ(option, 4u);
    const auto copy = lock.Clone();
    // The reference cast throws std::bad_cast if the clone has another class, which fails the
    // test.
    EXPECT_TRUE(dynamic_cast<const CSpectraSeqLockMassParameter&>(*copy).GetOption1(option));
}

TEST(SequenceParameters, DefaultNoiseParameterIsKindZeroWithFactorThree)
{
    const CNoiseParameterDefault noise;
    EXPECT_EQ(noise.GetType(), 56u);
    EXPECT_EQ(noise.GetNoiseKind(), 0);
    EXPECT_EQ(noise.GetNoiseFactor(), 3.0);
}

TEST(SequenceResult, CountsRoundHalfUpAndNegativeCountsGiveZero)
{
    CSpectraSeqFilterResult r;
    // 2.4 gives 2 and the tie 2.5 goes up to 3. The negative counts and NaN give 0, and 1e12 is
    // held at the largest uint32_t. The limits matter because converting a NaN or out-of-range
    // double to an unsigned integer is undefined in C++.
    r.SetCounts({2.4, 2.5, -0.7, -3.0, kNaN, 1e12});
    std::vector<uint32_t> rounded;
    r.GetCountsRounded(rounded);
    EXPECT_EQ(rounded, (std::vector<uint32_t>{2, 3, 0, 0, 0, std::numeric_limits<uint32_t>::max()}));
}

TEST(SequenceResult, CopyToAnotherClassGives1961AndAssignHandlesSelfAndStrangers)
{
    CSpectraSeqFilterResult r;
    r.SetXValues({1.0, 2.0});
    r.SetOccurrences({1.0, 1.0});
    r.SetReferenceMasses({500.0});
    CBaseLineResult other;
    uint32_t status = 0;
    r.CopyTo(other, &status);
    EXPECT_EQ(status, 1961u);

    // Assigning a result to itself must not clear the values before they are read.
    r.Assign(r);
    std::vector<double> x;
    r.GetXValues(x);
    EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
    // A source of another class leaves the target empty, not unchanged.
    r.Assign(other);
    r.GetXValues(x);
    EXPECT_TRUE(x.empty());
    std::vector<double> occurrences;
    EXPECT_FALSE(r.GetOccurrences(occurrences));

    CSpectraSeqFilterResult source;
    source.SetXValues({3.0});
    source.SetReferenceMasses({700.0});
    source.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    CSpectraSeqFilterResult target;
    target.SetOccurrences({9.0});
    source.CopyTo(target, &status);
    EXPECT_EQ(status, 1u);
    std::vector<double> references;
    EXPECT_TRUE(target.GetReferenceMasses(references));
    EXPECT_EQ(references, std::vector<double>{700.0});
    EXPECT_FALSE(target.GetOccurrences(occurrences)) << "the target is reset first";
    TransformatorPtr t;
    EXPECT_TRUE(target.GetCalibrationTransformator(t));
}

TEST(SequenceResult, CalibratorOfAResultWithoutCalibrationLeavesTheCallersFacade)
{
    KORU::TEST::WUN::RegisterClasses();
    const CSpectraSeqFilterResult r;
    CCalibrator calibrator(KORU::TEST::WUN::TOFConstants());
    EXPECT_FALSE(r.GetCalibrator(calibrator));
    EXPECT_EQ(calibrator.GetCalibrationMode(), 1u);

    CSpectraSeqFilterResult calibrated;
    calibrated.SetCalibrator(CCalibrator(KORU::TEST::WUN::TOFConstants(500.0, 0.25)));
    // Constructed differently from the stored calibrator, so equal masses at index 1234 show that
    // the getter replaced its content.
    CCalibrator out(5u);
    ASSERT_TRUE(calibrated.GetCalibrator(out));
    CCalibrator expected(KORU::TEST::WUN::TOFConstants(500.0, 0.25));
    EXPECT_DOUBLE_EQ(out.IndexToMass(1234u), expected.IndexToMass(1234u));
}

TEST(SequenceResult, ExtraColumnsWithAMissingColumnAreRefused)
{
    CSpectraSeqFilterResult r;
    ExtraColumnList list{std::make_shared<std::vector<double>>(2, 1.0), nullptr};
    // One null entry refuses the whole list, including the valid column before it, so the getter
    // that follows finds nothing.
    EXPECT_FALSE(r.SetExtraColumns(list));
    EXPECT_FALSE(r.GetExtraColumns(list));
    EXPECT_TRUE(r.SetExtraColumns({std::make_shared<std::vector<double>>(2, 1.0)}));
    EXPECT_TRUE(r.GetExtraColumns(list));
    // The list held two entries before the call, so a size of 1 shows that the getter replaces its
    // content.
    EXPECT_EQ(list.size(), 1u);
}

TEST(SequenceFilters, ParameterOfAnotherClassGives1920AndKeepsTheOldOne)
{
    RegisterAll();
    for (const uint32_t type : {19u, 20u})
    {
        SCOPED_TRACE(type);
        CFilter filter(type);
        uint32_t status = 0;
        CSpectraSeqOpCalibParameter calib;
        CSpectraSeqOpParameter op;
        // Each filter type is first offered the parameter class of the other. The cast on one
        // branch gives both branches the common base type, and the reference binds to the original
        // object without slicing it.
        const CParameter& foreign = type == 19 ? static_cast<const CParameter&>(calib) : op;
        const CParameter& own = type == 19 ? static_cast<const CParameter&>(op) : calib;
        filter.SetParameter(foreign, &status);
        EXPECT_EQ(status, 1920u);
        filter.SetParameter(own, &status);
        EXPECT_EQ(status, 1u);
        CBaseLineResult wrong;
        // A result of the wrong class has its own status, 1961, distinct from the 1920 of a wrong
        // parameter.
        filter.GetResult(wrong, &status);
        EXPECT_EQ(status, 1961u);
    }
}

TEST(AverageData, RecordsWithMoreThanTenColumnsCopyAndAssignIntoStorageOfTheirOwn)
{
    CAverageData wide;
    wide.SetColumnCount(12);
    ASSERT_TRUE(wide.OwnsStorage());
    for (uint32_t v = 0; v < 12; ++v)
    {
        // Every column gets a different value, so a shifted or shortened copy shows up: column 11
        // must read 11.5.
        wide.Columns()[v] = v + 0.5;
    }
    wide.m_dIntensitySum = 3.0;
    CAverageData narrow;
    narrow.SetColumnCount(3);
    EXPECT_FALSE(narrow.OwnsStorage());
    narrow.Columns()[2] = 9.0;

    CAverageData copy(wide);
    ASSERT_TRUE(copy.OwnsStorage());
    // With a shared pointer, a write to one record would change the other.
    EXPECT_NE(copy.Columns(), wide.Columns());
    EXPECT_EQ(copy.Columns()[11], 11.5);
    EXPECT_EQ(copy.m_dIntensitySum, 3.0);

    CAverageData assigned;
    assigned = wide;
    EXPECT_NE(assigned.Columns(), wide.Columns());
    // An inline record over one with storage of its own.
    assigned = narrow;
    // The assignment has to give up the twelve-column storage and return to inline columns.
    EXPECT_FALSE(assigned.OwnsStorage());
    EXPECT_EQ(assigned.GetColumnCount(), 3u);
    EXPECT_EQ(assigned.Columns()[2], 9.0);
    // Inline columns must lie in the assigned record itself; a pointer copied from narrow would
    // still point into narrow.
    EXPECT_NE(assigned.Columns(), narrow.Columns());
    // And the other way round, in a vector that moves its records.
    std::vector<CAverageData> records(3, narrow);
    records[1] = wide;
    // Growing from 3 to 40 records normally reallocates the vector, so inline and separately
    // stored columns must both survive the relocation of their records.
    records.resize(40, wide);
    // Changed only after the copies were made, so records[39] must still read 0.5.
    wide.Columns()[0] = -1.0;
    EXPECT_EQ(records[39].Columns()[0], 0.5);
    EXPECT_EQ(records[1].Columns()[11], 11.5);
    EXPECT_EQ(records[0].Columns()[2], 9.0);
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
