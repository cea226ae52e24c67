// The sequence access: the constancy check's sampling and rules, the
// caching wrapper's statuses and its choice of the cheapest read, traces,
// and the trace arrays.
#include "SeqAccessFake.h"
#include "toolbox/sequences/data/SpectraSeqAccess.h"
#include "toolbox/sequences/data/TraceArraySSA.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace KORU::QOR::TEST
{
namespace
{

// The intensity is 10 * spectrum + point, so a value tells where it came from: 21 is point 1 of
// spectrum 2. Axis, calibration and kind are the same throughout until a test changes them.
CFakeSeqAccess Flat(uint32_t n, uint32_t kind = 1)
{
    return CFakeSeqAccess::Uniform(n, {100.0, 200.0}, kind,
                                   [](uint32_t i, size_t k) { return 10.0 * i + static_cast<double>(k); });
}

// The first spectrum is read once as the reference and again as the start of the loop, hence the
// extra 0. A step of count / 20 in whole numbers fits both cases: 39 / 20 = 1 and 100 / 20 = 5. A
// deviation in a spectrum between the steps goes unnoticed.
TEST(SpectraSeqAccessConstancy, ReadsEverySpectrumBelowFortyAndEveryTwentiethAbove)
{
    CFakeSeqAccess few = Flat(39);
    bool axis = false;
    bool calibration = false;
    bool kind = false;
    EXPECT_EQ(few.CheckConstancy(axis, calibration, kind), 1u);
    std::vector<uint32_t> expected = {0};
    for (uint32_t i = 0; i < 39; ++i)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(few.Reads("with"), expected);

    CFakeSeqAccess many = Flat(100);
    EXPECT_EQ(many.CheckConstancy(axis, calibration, kind), 1u);
    expected = {0};
    for (uint32_t i = 0; i < 100; i += 5)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(many.Reads("with"), expected);
    EXPECT_TRUE(axis && calibration && kind);
}

// Two axes for a sequence of two spectra, and whether the check should take them as one.
struct AxisCase
{
    std::vector<double> first;
    std::vector<double> other;
    bool same;
};

// 100.0000005 is off by 5 parts in 1e9 and agrees; 100.00001 is off by 1 part in 1e7 and does not.
// At zero a relative limit would allow no deviation at all, so 1e-9 passes and 1e-7 fails by
// absolute size. Axes of different length differ whatever their values.
TEST(SpectraSeqAccessConstancy, AxesAgreeWithinOneInAHundredMillionAndAbsolutelyAtZero)
{
    const AxisCase cases[] = {
        {{100.0, 200.0}, {100.0000005, 200.0000005}, true},
        {{100.0, 200.0}, {100.00001, 200.0}, false},
        {{0.0, 200.0}, {1e-9, 200.0}, true},
        {{0.0, 200.0}, {1e-7, 200.0}, false},
        {{100.0, 200.0}, {100.0, 200.0, 300.0}, false},
    };
    for (const AxisCase& c : cases)
    {
        // The intensities are zeros in the number that each axis needs, so both spectra read
        // without error and the axes are the one thing that varies.
        CFakeSeqAccess access({0.0, 1.0}, {{c.first, std::vector<double>(c.first.size()), {}, 1},
                                           {c.other, std::vector<double>(c.other.size()), {}, 1}});
        bool axis = false;
        bool calibration = false;
        bool kind = false;
        EXPECT_EQ(access.CheckConstancy(axis, calibration, kind), 1u);
        EXPECT_EQ(axis, c.same) << c.other[0];
        EXPECT_TRUE(calibration);
        EXPECT_TRUE(kind);
    }
}

// Two empty calibrations count as equal, but one empty and one held differ in either order, so
// emptiness has to be settled before IsEqual can be asked.
TEST(SpectraSeqAccessConstancy, EmptyCalibrationsAreEqualAndDifferFromAHeldOne)
{
    const auto held = LinearCalibration(1.0, 2.0);
    const auto differing = Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1.0, 2.0);
    // Made from the same two numbers as `held` but told to answer that it is not equal. The last
    // case thus shows that the answer of IsEqual decides, not the parameters.
    differing->SetIsEqualAnswer(false);
    struct Case
    {
        SeqTransformatorPtr first;
        SeqTransformatorPtr other;
        bool same;
    };
    const Case cases[] = {{{}, {}, true},
                          {{}, held, false},
                          {held, {}, false},
                          {held, LinearCalibration(1.0, 2.0), true},
                          {held, differing, false}};
    for (const Case& c : cases)
    {
        CFakeSeqAccess access({0.0, 1.0}, {{{1.0}, {1.0}, c.first, 1}, {{1.0}, {1.0}, c.other, 1}});
        bool axis = false;
        bool calibration = false;
        bool kind = false;
        EXPECT_EQ(access.CheckConstancy(axis, calibration, kind), 1u);
        EXPECT_EQ(calibration, c.same);
        EXPECT_TRUE(axis);
    }
}

// A differing kind is a finding, not an error: the status stays 1 and just that flag falls. A
// failed read proves nothing about the sequence, so the flags that had held are cleared too.
TEST(SpectraSeqAccessConstancy, AFailedReadClearsEveryFlag)
{
    CFakeSeqAccess access = Flat(5);
    access.m_Spectra[3].kind = 2;
    bool axis = true;
    bool calibration = true;
    bool kind = true;
    EXPECT_EQ(access.CheckConstancy(axis, calibration, kind), 1u);
    EXPECT_FALSE(kind);
    EXPECT_TRUE(axis);

    // The access's code 7 is reported as 3012, while 3011 further down passes through unchanged.
    access.m_Failures[2] = 7;
    EXPECT_EQ(access.CheckConstancy(axis, calibration, kind), 3012u);
    EXPECT_FALSE(axis || calibration || kind);
    access.m_Failures[2] = 3011;
    EXPECT_EQ(access.CheckConstancy(axis, calibration, kind), 3011u);

    CFakeSeqAccess empty;
    // Set to true again, because the failed checks left the flags false and the clearing would not
    // show. A sequence without spectra succeeds with status 1, yet claims no constancy.
    axis = calibration = kind = true;
    EXPECT_EQ(empty.CheckConstancy(axis, calibration, kind), 1u);
    EXPECT_FALSE(axis || calibration || kind);
}

// Until Init has run, each query answers 3013. The count starts at 9 to show that
// GetNumberOfSpectra writes 0 in that case and does not leave the old value standing.
TEST(SpectraSeqAccessWrapper, ReadsAnswerNotInitialisedUntilInitThenSucceed)
{
    CFakeSeqAccess access = Flat(4);
    CSpectraSeqAccess cache(&access, nullptr);
    std::vector<double> y;
    uint32_t count = 9;
    EXPECT_EQ(cache.GetStatus(), 3013u);
    EXPECT_EQ(cache.GetY(1, y), 3013u);
    EXPECT_EQ(cache.GetNumberOfSpectra(count), 3013u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(cache.Init(true), 1u);
    EXPECT_EQ(cache.GetY(1, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{10.0, 11.0}));
    EXPECT_EQ(cache.GetNumberOfSpectra(count), 1u);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(cache.Init(true), 1u) << "a second Init only answers the status";
}

// The way the six spectra differ, and the name under which the fake access logs the read that
// should follow.
struct CheapestCase
{
    const char* what;
    bool checkConstancy;
    bool sameAxis;
    bool sameCalibration;
    const char* expected;
};

// What Init proved constant need not be read again: with one axis and one calibration the
// intensities suffice, with one calibration the axis is read too, otherwise everything is. Without
// the check nothing is proved, so the full read is used even for spectra that are in fact alike.
TEST(SpectraSeqAccessWrapper, LoadsWithTheCheapestCallTheFlagsAllow)
{
    const CheapestCase cases[] = {
        {"one axis", true, true, true, "y"},
        {"own axes, one calibration", true, false, true, "xy"},
        {"own axes and calibrations", true, false, false, "with"},
        {"no constancy check", false, true, true, "with"},
    };
    for (const CheapestCase& c : cases)
    {
        CFakeSeqAccess access = Flat(6);
        for (uint32_t i = 0; i < 6; ++i)
        {
            if (!c.sameAxis)
            {
                access.m_Spectra[i].x = {100.0 + i, 200.0};
            }
            if (!c.sameCalibration)
            {
                access.m_Spectra[i].calibration = LinearCalibration(i, 1.0);
            }
        }
        CSpectraSeqAccess cache(&access, nullptr);
        ASSERT_EQ(cache.Init(c.checkConstancy), 1u) << c.what;
        // Drops the reads made by Init, so that the log holds nothing but the one made for GetY.
        access.m_Calls.clear();
        std::vector<double> y;
        // Init loads the first spectrum that reads, here 0, so index 4 is not held yet and has to
        // be fetched.
        EXPECT_EQ(cache.GetY(4, y), 1u) << c.what;
        EXPECT_EQ(access.m_Calls, (std::vector<FakeCall>{{c.expected, 4}})) << c.what;
        access.m_Calls.clear();
        uint32_t points = 0;
        EXPECT_EQ(cache.GetNumberOfPoints(4, points), 1u);
        EXPECT_TRUE(access.m_Calls.empty()) << c.what << ": the held spectrum is not read again";
    }
}

// An index equal to the count is refused before the access is called, and the caller's vector
// keeps its 42.0.
TEST(SpectraSeqAccessWrapper, RefusesAnIndexBeyondTheSequenceAndReloadsAfterAFailedRead)
{
    CFakeSeqAccess access = Flat(4);
    CSpectraSeqAccess cache(&access, nullptr);
    ASSERT_EQ(cache.Init(true), 1u);
    std::vector<double> y = {42.0};
    access.m_Calls.clear();
    EXPECT_EQ(cache.GetY(4, y), 3015u);
    EXPECT_TRUE(access.m_Calls.empty());
    EXPECT_EQ(y, (std::vector<double>{42.0}));

    access.m_Failures[2] = 7;
    EXPECT_EQ(cache.LoadSpectrum(2), 3012u);
    // The planted code changes between two loads of the same index. The second load answers with
    // the new code, so it went to the access again and did not take spectrum 2 as held.
    access.m_Failures[2] = 3011;
    EXPECT_EQ(cache.LoadSpectrum(2), 3011u) << "a failed load leaves no spectrum held";
    access.m_Failures.clear();
    access.m_Calls.clear();
    // Init had loaded spectrum 0, but the failed loads gave it up. It must be read again, or the
    // wrapper could serve values of a spectrum it no longer vouches for.
    EXPECT_EQ(cache.GetY(0, y), 1u);
    EXPECT_EQ(access.Reads("y"), (std::vector<uint32_t>{0}))
        << "after a failure the previously held spectrum is read again";
}

// A failing first spectrum does not stop Init: it moves on to the next and ends after spectrum 1,
// leaving 2 unread as no constancy check was asked for. With no spectra, or no access at all,
// there is nothing to start from and it answers 3011.
TEST(SpectraSeqAccessWrapper, InitStartsAtTheFirstSpectrumThatReads)
{
    CFakeSeqAccess access = Flat(3);
    access.m_Failures[0] = 3011;
    CSpectraSeqAccess cache(&access, nullptr);
    EXPECT_EQ(cache.Init(false), 1u);
    EXPECT_EQ(access.Reads("with"), (std::vector<uint32_t>{0, 1}));

    CFakeSeqAccess empty;
    CSpectraSeqAccess emptyCache(&empty, nullptr);
    EXPECT_EQ(emptyCache.Init(true), 3011u);
    CSpectraSeqAccess noAccess;
    EXPECT_EQ(noAccess.Init(true), 3011u);
}

// The exception reaches the caller, but the wrapper notes 3016 first. The state is final: a second
// Init does not try again even though the access works by then, and reads go on answering 3016.
TEST(SpectraSeqAccessWrapper, AnExceptionDuringInitIsRethrownAndLeavesStatus3016)
{
    CFakeSeqAccess access = Flat(3);
    access.m_bThrowOnAxis = true;
    CSpectraSeqAccess cache(&access, nullptr);
    EXPECT_THROW(cache.Init(true), std::runtime_error);
    EXPECT_EQ(cache.GetStatus(), 3016u);
    access.m_bThrowOnAxis = false;
    EXPECT_EQ(cache.Init(true), 3016u);
    std::vector<double> y;
    EXPECT_EQ(cache.GetY(0, y), 3016u);
}

// A point index means the same position in each spectrum just when there is one axis, so separate
// axes give 3017. On a shared axis, point 1 gives 1, 11, 21, and point 2 is past the end of both
// positions and gives 3018.
TEST(SpectraSeqAccessWrapper, TracesNeedOneAxisAndAPointEverySpectrumHas)
{
    CFakeSeqAccess own = Flat(3);
    own.m_Spectra[1].x = {101.0, 200.0};
    CSpectraSeqAccess ownCache(&own, nullptr);
    ASSERT_EQ(ownCache.Init(true), 1u);
    std::vector<double> trace;
    EXPECT_EQ(ownCache.GetTrace(0, trace), 3017u);

    CFakeSeqAccess shared = Flat(3);
    CSpectraSeqAccess cache(&shared, nullptr);
    ASSERT_EQ(cache.Init(true), 1u);
    EXPECT_EQ(cache.GetTrace(1, trace), 1u);
    EXPECT_EQ(trace, (std::vector<double>{1.0, 11.0, 21.0}));
    EXPECT_EQ(cache.GetTrace(2, trace), 3018u);

    // A spectrum with fewer points than the shared axis: its place stays 0.
    shared.m_Spectra[2].y = {20.0};
    // Spectrum 2 was shortened after Init, and the 0.0 shows that it was read anew. The trace is
    // filled despite the status 3018, so a caller must look at the status and not at the length.
    EXPECT_EQ(cache.GetTrace(1, trace), 3018u);
    EXPECT_EQ(trace, (std::vector<double>{1.0, 11.0, 0.0}));
}

// The same object serves as spectrum access and as trace access. Row 1 holds 3 and 4, and picking
// point 1 out of the two spectra 1, 3 and 2, 4 gives the same values, so both routes agree.
TEST(SpectraSeqAccessWrapper, TracesComeFromTheTraceAccessWhenThereIsOne)
{
    CTraceArraySSA arrays({1.0, 2.0}, {100.0, 200.0}, {{1.0, 2.0}, {3.0, 4.0}});
    CSpectraSeqAccess cache(&arrays, &arrays);
    ASSERT_EQ(cache.Init(true), 1u);
    std::vector<double> trace;
    EXPECT_EQ(cache.GetTrace(1, trace), 1u);
    EXPECT_EQ(trace, (std::vector<double>{3.0, 4.0}));
}

// Adds the writing interface to the fake access. It records the index and the address it was given
// and does not read the data behind the pointer, so a test can compare the address itself.
class CWritingAccess : public CFakeSeqAccess, public ISpectraSeqWrite
{
public:
    uint32_t WriteSpectrum(uint32_t index, const void* data) override
    {
        m_nIndex = index;
        m_pData = data;
        return 1;
    }
    uint32_t m_nIndex = 0;
    const void* m_pData = nullptr;
};

// Writing needs no Init, and the index is passed on as it is: 3 goes through although the writer
// holds no spectra. The wrapper is given its access in the same way for both objects, so it has to
// find out from the access whether it can write.
TEST(SpectraSeqAccessWrapper, WritesThroughAnAccessThatWritesAndRefusesOtherwise)
{
    CWritingAccess writer;
    CSpectraSeqAccess cache(&writer, nullptr);
    const int data = 5;
    EXPECT_EQ(cache.WriteSpectrum(3, &data), 1u);
    EXPECT_EQ(writer.m_nIndex, 3u);
    EXPECT_EQ(writer.m_pData, &data);
    CFakeSeqAccess reader = Flat(2);
    CSpectraSeqAccess readOnly(&reader, nullptr);
    EXPECT_EQ(readOnly.WriteSpectrum(0, &data), 3011u);
}

// The copy answers without an Init of its own. Its calibration is another object with equal
// content, so a change to one does not reach the other.
TEST(SpectraSeqAccessWrapper, ACloneHoldsItsOwnCalibrationOverTheSameOrAnotherAccess)
{
    CFakeSeqAccess access = Flat(2);
    access.m_Spectra[0].calibration = LinearCalibration(1.0, 2.0);
    access.m_Spectra[1].calibration = LinearCalibration(1.0, 2.0);
    CSpectraSeqAccess cache(&access, nullptr);
    ASSERT_EQ(cache.Init(true), 1u);
    const auto copy = cache.Clone();
    SeqTransformatorPtr original;
    SeqTransformatorPtr copied;
    EXPECT_EQ(cache.GetCalibrationTransformator(0, original), 1u);
    EXPECT_EQ(copy->GetCalibrationTransformator(0, copied), 1u);
    ASSERT_TRUE(original && copied);
    EXPECT_NE(original.get(), copied.get());
    EXPECT_TRUE(copied->IsEqual(original));

    CFakeSeqAccess other = Flat(2);
    const auto moved = cache.CloneWithAccess(&other, nullptr);
    access.m_Calls.clear();
    std::vector<double> y;
    EXPECT_EQ(moved->GetY(1, y), 1u);
    EXPECT_TRUE(access.m_Calls.empty());
    // Whether the moved clone reads intensities alone or the axis as well is left open; what
    // counts is a single read, made on the new access, with none on the old one.
    EXPECT_EQ(other.Reads("y").size() + other.Reads("xy").size(), 1u);
}

// Rows are traces and columns are spectra: spectrum 1 takes the second value of each row, 2 and 5,
// while trace 1 is the row 4, 5, 6 over the sequence axis. The limits differ accordingly, with
// three spectra but two traces, so trace 2 and spectrum 3 both give 3011.
TEST(TraceArraySSA, ASpectrumIsTheIthValueOfEveryTraceAndATraceIsOneRow)
{
    const std::vector<double> axis = {1.0, 2.0, 3.0};
    CTraceArraySSA arrays(axis, {100.0, 200.0}, {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}});
    EXPECT_EQ(arrays.GetStatus(), 1u);
    std::vector<double> x;
    std::vector<double> y;
    SeqTransformatorPtr calibration = LinearCalibration(0.0, 1.0);
    uint32_t kind = 0;
    EXPECT_EQ(arrays.GetSpectrumWithCalibration(1, x, y, calibration, kind), 1u);
    EXPECT_EQ(x, (std::vector<double>{100.0, 200.0}));
    EXPECT_EQ(y, (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(kind, 3u);
    EXPECT_TRUE(calibration) << "the caller's calibration is left alone";
    EXPECT_EQ(arrays.GetTrace(1, x, y), 1u);
    EXPECT_EQ(x, axis);
    EXPECT_EQ(y, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(arrays.GetTrace(2, x, y), 3011u);
    EXPECT_EQ(arrays.GetIntensities(3, y), 3011u);
    CCalibrator calibrator(1);
    EXPECT_EQ(arrays.GetSpectrumWithCalibrator(2, x, y, calibrator, kind), 1u);
    EXPECT_EQ(calibrator.GetCalibrationMode(), 5u);
    bool a = false;
    bool c = false;
    bool k = false;
    EXPECT_EQ(arrays.CheckConstancy(a, c, k), 1u);
    EXPECT_TRUE(a && c && k);
    const auto clone = arrays.Clone();
    EXPECT_EQ(clone->GetIntensities(2, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{3.0, 6.0}));
}

// One set has a row with two values for three sequence positions, the other a single row for two
// masses. Either would let a read run past the data, so the object keeps status 5 and refuses
// reads with 3011, and a wrapper over it does not initialise.
TEST(TraceArraySSA, TracesThatDoNotFitTheirMassesOrTheAxisGiveStatus5AndNoReads)
{
    const std::vector<std::vector<double>> wrongLength = {{1.0, 2.0}, {3.0, 4.0, 5.0}};
    const std::vector<std::vector<double>> wrongCount = {{1.0, 2.0, 3.0}};
    for (const auto& traces : {wrongLength, wrongCount})
    {
        CTraceArraySSA arrays({1.0, 2.0, 3.0}, {100.0, 200.0}, traces);
        EXPECT_EQ(arrays.GetStatus(), 5u);
        std::vector<double> x;
        std::vector<double> y;
        EXPECT_EQ(arrays.GetIntensities(0, y), 3011u);
        EXPECT_EQ(arrays.GetTrace(0, x, y), 3011u);
        bool a = false;
        bool c = false;
        bool k = false;
        EXPECT_EQ(arrays.CheckConstancy(a, c, k), 5u);
        CSpectraSeqAccess cache(&arrays, nullptr);
        EXPECT_NE(cache.Init(true), 1u);
    }
}

// The refused calls fail on the length of the axis, on one short row and on the number of rows. In
// the second the first row would fit, but nothing of it is kept, so masses and rows stay in step.
TEST(TraceArraySSA, AppendsOnlyTracesThatFitAndChangesNothingOtherwise)
{
    CTraceArraySSA arrays({1.0, 2.0}, {100.0}, {{1.0, 2.0}});
    std::vector<double> y;
    EXPECT_EQ(arrays.AppendTraces({1.0, 2.0, 3.0}, {200.0}, {{1.0, 2.0, 3.0}}), 5u);
    EXPECT_EQ(arrays.AppendTraces({1.0, 2.0}, {200.0, 300.0}, {{3.0, 4.0}, {5.0}}), 5u);
    EXPECT_EQ(arrays.AppendTraces({1.0, 2.0}, {200.0, 300.0}, {{3.0, 4.0}}), 5u);
    // Without masses there is nothing to append: the call succeeds and the row that came with it
    // is ignored.
    EXPECT_EQ(arrays.AppendTraces({1.0, 2.0}, {}, {{3.0, 4.0}}), 1u);
    EXPECT_EQ(arrays.GetIntensities(1, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{2.0})) << "nothing was appended";

    EXPECT_EQ(arrays.AppendTraces({1.0, 2.0}, {200.0, 300.0}, {{3.0, 4.0}, {5.0, 6.0}}), 1u);
    EXPECT_EQ(arrays.GetIntensities(1, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{2.0, 4.0, 6.0}));
    std::vector<double> masses;
    EXPECT_EQ(arrays.GetTraceMasses(masses), 1u);
    EXPECT_EQ(masses, (std::vector<double>{100.0, 200.0, 300.0}));

    // An object without traces has no axis to match, so it takes over the one that comes with the
    // first append.
    CTraceArraySSA empty({}, {}, {});
    EXPECT_EQ(empty.AppendTraces({5.0, 6.0}, {100.0}, {{1.0, 2.0}}), 1u);
    std::vector<double> axis;
    EXPECT_EQ(empty.GetSequenceAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{5.0, 6.0}));
    EXPECT_EQ(empty.GetIntensities(1, y), 1u);
    EXPECT_EQ(y, (std::vector<double>{2.0}));
}

} // namespace
} // namespace KORU::QOR::TEST
