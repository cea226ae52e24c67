// The ab-initio baseline stage over scripted baseline filters: its set-up,
// the choice of the four paths, the segment count of the median path, the
// flat noise of the ion-trap path, the statuses it passes and the ownership
// of its vectors.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::BaseLineScript;
using KORU::TEST::FILTERS::ConstantFunction;
using KORU::TEST::FILTERS::InstallScriptedBaseLine;

namespace
{

// A search context over n points whose masses run from 100 in steps of
// `step`, with a workspace on the spectrum's linear transformator.
class CAbInitio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFunctionObjects();
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        // The four paths use different filter types, so the scripted filter is installed under all
        // four and records whichever path runs. The functions give 2 and 0.5, so a filled vector
        // shows which of the two it came from.
        InstallScriptedBaseLine<CMedianBaseLineParameter>(5);
        InstallScriptedBaseLine<CHalberdHistBaseLineParameter>(8);
        InstallScriptedBaseLine<CTopHatBaseLineParameter>(29);
        InstallScriptedBaseLine<CMeanBaselineParameter>(33);
        BaseLineScript().baseline = ConstantFunction(2.0);
        BaseLineScript().noise = ConstantFunction(0.5);
    }

    // n must be at least 1, since n - 1 is stored as the inclusive end index. Another call
    // replaces the data and the workspace but keeps the stage and the other options of the
    // parameter, which the tests with two spectra build on.
    void MakeSpectrum(size_t n, double step)
    {
        m_X.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            m_X[i] = 100.0 + step * static_cast<double>(i);
        }
        m_Y.assign(n, 10.0);
        m_Context.m_pX = &m_X;
        m_Context.m_pY = &m_Y;
        m_Context.m_Parameter.SetToIndex(static_cast<uint32_t>(n - 1));
        m_Context.m_pWorkspace =
            std::make_unique<CWispWorkspace>(nullptr, CreateLinearCalibrationFromAxis(&m_X, n));
    }

    // SetUp takes the count, the range and the vectors from the parameter anew on each call. Tests
    // of state kept between runs call Do_AbInitioBaseline directly.
    uint32_t Run()
    {
        Stage().SetUp(m_Context.m_Parameter);
        return Stage().Do_AbInitioBaseline(m_Context);
    }

    CWispP_AbInitioBaseline& Stage() { return *m_Context.m_AbInitioBaseline; }

    // A parameter of the wrong type is reported without ending the test, as the function has to
    // return a reference; a default object stands in then. Otherwise the reference points into the
    // parameter the script holds and lasts no longer than that.
    template <class P> const P& Seen() const
    {
        const auto* parameter = dynamic_cast<const P*>(BaseLineScript().parameter.get());
        EXPECT_NE(parameter, nullptr);
        static const P none;
        return parameter != nullptr ? *parameter : none;
    }

    double SegmentWidth() const
    {
        double width = -1.0;
        Seen<CMedianBaseLineParameter>().CBaseLineParameter::GetOption2(width);
        return width;
    }

    std::vector<double> m_X;
    std::vector<double> m_Y;
    CWispRunContext m_Context;
};

} // namespace

TEST_F(CAbInitio, SetUpTakesTheSegmentCountFromTheFactorClampedIntoTheType)
{
    struct SCase
    {
        bool set;
        double factor;
        uint32_t segments;
    };
    // The count is 50 times the factor, truncated: 0.5 gives 25, and 0.009 gives 0.45 and so 0.
    // Negative values and NaN give 0, and large ones stop at 2^31. The clamp has to come before
    // the conversion, since converting a double outside the range of the integer type is
    // undefined.
    const SCase cases[] = {
        {true, 0.2, 10},
        {true, 0.5, 25},
        {true, 0.009, 0},
        {false, 0.0, 0},
        {true, -3.0, 0},
        {true, std::numeric_limits<double>::quiet_NaN(), 0},
        {true, 1e12, 2147483648u},
        {true, std::numeric_limits<double>::infinity(), 2147483648u},
    };
    for (const SCase& c : cases)
    {
        CWispParameter parameters;
        if (c.set)
        {
            parameters.SetSegmentFactor(c.factor);
        }
        Stage().SetUp(parameters);
        EXPECT_EQ(Stage().GetNumSegments(), c.segments) << c.factor;
    }
}

TEST_F(CAbInitio, SetUpTakesTheIndexRangeWithANegativeStartAsZero)
{
    struct SCase
    {
        int32_t from;
        uint32_t to;
        uint32_t storedFrom;
    };
    // Converted without the clamp, -5 would become 4294967291 as an unsigned index.
    for (const SCase& c : {SCase{7, 90, 7}, SCase{-5, 90, 0}, SCase{0, 3, 0}})
    {
        CWispParameter parameters;
        parameters.SetFromIndex(c.from);
        parameters.SetToIndex(c.to);
        Stage().SetUp(parameters);
        EXPECT_EQ(Stage().GetFrom(), c.storedFrom);
        EXPECT_EQ(Stage().GetTo(), c.to);
    }
}

TEST_F(CAbInitio, MedianSegmentsAreAtLeastTwentyMassUnitsAndAtLeastTwo)
{
    struct SCase
    {
        size_t points;
        double step;
        int32_t from;
        uint32_t segments;
        double width;
    };
    // The factor 0.2 asks for 10 segments in all rows. The minimum of two wins over the twenty
    // mass units: a span of 30 gets two segments of 15. A negative span gives width 0, not a
    // negative width.
    const SCase cases[] = {
        {1001, 1.0, 0, 10, 100.0},         // 1000 / 10 = 100: kept
        {151, 1.0, 0, 7, 150.0 / 7.0},     // 150 / 10 = 15 < 20: 150 / 20 = 7
        {301, 0.1, 0, 2, 15.0},            // 30 / 20 = 1: at least 2
        {40, 1.0, 39, 2, 0.0},             // span 0
        {40, 1.0, 1000, 2, 0.0},           // FromIndex beyond the end: negative span
    };
    for (const SCase& c : cases)
    {
        MakeSpectrum(c.points, c.step);
        m_Context.m_Parameter.SetSegmentFactor(0.2);
        m_Context.m_Parameter.SetFromIndex(c.from);
        EXPECT_EQ(Run(), 1u) << c.points;
        EXPECT_EQ(Stage().GetNumSegments(), c.segments) << c.points;
        EXPECT_NEAR(SegmentWidth(), c.width, 1e-9) << c.points;
    }
}

TEST_F(CAbInitio, LoweredSegmentCountStaysLoweredUntilTheNextSetUp)
{
    MakeSpectrum(151, 1.0);
    m_Context.m_Parameter.SetSegmentFactor(0.2);
    ASSERT_EQ(Run(), 1u);
    ASSERT_EQ(Stage().GetNumSegments(), 7u);
    MakeSpectrum(1001, 1.0);
    // Without SetUp the stage starts from the 7 it stored in the first run, not from the factor's
    // 10, and the longer spectrum does not raise it again.
    EXPECT_EQ(Stage().Do_AbInitioBaseline(m_Context), 1u);
    EXPECT_EQ(Stage().GetNumSegments(), 7u);
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(Stage().GetNumSegments(), 10u);
}

TEST_F(CAbInitio, MedianPathFillsBothVectorsFromTheFunctionsAndLendsTheNoise)
{
    MakeSpectrum(1000, 1.0);
    m_Context.m_Parameter.SetSegmentFactor(0.2);
    m_Context.m_Parameter.SetOption1(4);
    ASSERT_EQ(Run(), 1u);
    EXPECT_EQ(*Stage().GetBaseline(), std::vector<double>(1000, 2.0));
    EXPECT_EQ(*Stage().GetNoise(), std::vector<double>(1000, 0.5));
    // The workspace gets the stage's own vector, not a copy, so the pointer is good only while the
    // stage keeps that vector.
    EXPECT_EQ(m_Context.m_pWorkspace->m_pNoise, Stage().GetNoise());
    EXPECT_EQ(BaseLineScript().x, &m_X);
    EXPECT_EQ(BaseLineScript().y, &m_Y);

    const auto& seen = Seen<CMedianBaseLineParameter>();
    uint32_t noiseMode = 0;
    EXPECT_TRUE(seen.GetNoiseMode(noiseMode));
    // The kind is passed on unchanged as the noise mode, while the preset is derived from it: kind
    // 4 gives preset 3.
    EXPECT_EQ(noiseMode, 4u);
    EXPECT_EQ(seen.CHistogramNoiseParameter::GetPreset(), 3);
    TransformatorPtr transformator;
    EXPECT_TRUE(seen.GetCalibrationTransformator(transformator) && transformator);
}

TEST_F(CAbInitio, MedianPresetFollowsTheKind)
{
    struct SCase
    {
        uint32_t kind;
        int32_t preset;
    };
    // Kinds 5 to 7 are absent because they take the ion-trap path, which hands the filter a
    // different parameter class. Kind 0 stands for an option left unset; it has to come first, as
    // the later rows set the option on the same parameter object.
    const SCase cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 4}, {9, 6}, {10, 3}, {11, 0}};
    MakeSpectrum(500, 1.0);
    for (const SCase& c : cases)
    {
        if (c.kind != 0)
        {
            m_Context.m_Parameter.SetOption1(c.kind);
        }
        ASSERT_EQ(Run(), 1u) << c.kind;
        EXPECT_EQ(Seen<CMedianBaseLineParameter>().CHistogramNoiseParameter::GetPreset(), c.preset) << c.kind;
    }
}

TEST_F(CAbInitio, EndIndexAtTheEndGives409AndStillFillsBothVectors)
{
    MakeSpectrum(1000, 1.0);
    m_Context.m_Parameter.SetSegmentFactor(0.2);
    // The last index of 1000 points is 999, so this is one too many. The status does not stop the
    // run, which still works up to the last point.
    m_Context.m_Parameter.SetToIndex(1000);
    EXPECT_EQ(Run(), kWispEndIndexBeyondData);
    EXPECT_EQ(*Stage().GetBaseline(), std::vector<double>(1000, 2.0));
    EXPECT_EQ(*Stage().GetNoise(), std::vector<double>(1000, 0.5));
    // The span runs to the last point: 999 / 10 segments.
    EXPECT_NEAR(SegmentWidth(), 99.9, 1e-9);
}

TEST_F(CAbInitio, MedianResultWithoutEitherFunctionGives2)
{
    MakeSpectrum(300, 1.0);
    // One function is removed at a time, because either one missing has to give the status; the
    // noise is put back before the baseline goes.
    BaseLineScript().noise.reset();
    EXPECT_EQ(Run(), kWispNoBaselineFunctions);
    BaseLineScript().noise = ConstantFunction(0.5);
    BaseLineScript().baseline.reset();
    EXPECT_EQ(Run(), kWispNoBaselineFunctions);
}

TEST_F(CAbInitio, IonTrapKindsGetHalfTheHistogramLevelAsFlatNoise)
{
    MakeSpectrum(200, 1.0);
    m_Context.m_Parameter.SetOption1(6);
    m_Context.m_Parameter.CBaseFinderParameter::SetOption6(4.0);
    BaseLineScript().level = 10.0;
    ASSERT_EQ(Run(), 1u);
    // Half the level of 10 is 5 at all points. The baseline is 0 although the script offers a
    // function of 2, so this path does not fill its vectors from the functions.
    EXPECT_EQ(*Stage().GetNoise(), std::vector<double>(200, 5.0));
    EXPECT_EQ(*Stage().GetBaseline(), std::vector<double>(200, 0.0));
    EXPECT_EQ(m_Context.m_pWorkspace->m_pNoise, Stage().GetNoise());
    const auto& seen = Seen<CHalberdHistBaseLineParameter>();
    double analog = 0.0;
    double electronic = 0.0;
    EXPECT_TRUE(seen.GetLevelFloorA(analog));
    EXPECT_EQ(analog, 4.0);
    EXPECT_FALSE(seen.GetLevelFloorB(electronic));

    // Without a level the noise is 0, and the run succeeds.
    BaseLineScript().level.reset();
    for (uint32_t kind : {5u, 7u})
    {
        m_Context.m_Parameter.SetOption1(kind);
        EXPECT_EQ(Run(), 1u) << kind;
        EXPECT_EQ(*Stage().GetNoise(), std::vector<double>(200, 0.0)) << kind;
    }
}

TEST_F(CAbInitio, TopHatAndMeanPathsFillTheVectorsAndAverageTheNoise)
{
    MakeSpectrum(100, 1.0);
    BaseLineScript().noise = ConstantFunction(3.0);
    m_Context.m_Parameter.SetOption7(true);
    ASSERT_EQ(Run(), 1u);
    EXPECT_EQ(BaseLineScript().runs, 1);
    EXPECT_EQ(*Stage().GetNoise(), std::vector<double>(100, 3.0));
    EXPECT_EQ(*Stage().GetBaseline(), std::vector<double>(100, 2.0));
    // The level is the mean over the noise vector, which for a flat 3 is 3 itself.
    EXPECT_DOUBLE_EQ(m_Context.m_pWorkspace->m_dNoiseLevel, 3.0);
    ASSERT_NE(dynamic_cast<const CTopHatBaseLineParameter*>(BaseLineScript().parameter.get()), nullptr);

    // The mean baseline comes before the top-hat one; a missing function
    // gives zeros there.
    m_Context.m_Parameter.SetUseMeanBaseline(true);
    BaseLineScript().baseline.reset();
    ASSERT_EQ(Run(), 1u);
    const auto& seen = Seen<CMeanBaselineParameter>();
    TransformatorPtr transformator;
    EXPECT_TRUE(seen.GetCalibrationTransformator(transformator) && transformator);
    EXPECT_EQ(*Stage().GetBaseline(), std::vector<double>(100, 0.0));
    EXPECT_DOUBLE_EQ(m_Context.m_pWorkspace->m_dNoiseLevel, 3.0);
}

TEST_F(CAbInitio, TopHatPresetFollowsTheKindAndIonTrapKindsTakeTheLargerNoise)
{
    struct SCase
    {
        uint32_t kind;
        int32_t preset;
        bool analogSet;
        double analog;
        bool electronicSet;
        double electronic;
        double option3;
    };
    // For the ion-trap kinds the last column is the largest of the analog level, the electronic
    // level and 1: 4 and 7 give 7, while 0.25 alone gives 1. A -1 there marks the kinds for which
    // option 3 is not read.
    const SCase cases[] = {
        {1, 2, false, 0, false, 0, -1},  {4, 3, false, 0, false, 0, -1}, {8, 4, false, 0, false, 0, -1},
        {9, 6, false, 0, false, 0, -1},  {11, 0, false, 0, false, 0, -1}, {5, 5, true, 4.0, true, 7.0, 7.0},
        {6, 5, true, 9.0, false, 0, 9.0}, {7, 5, false, 0, false, 0, 1.0}, {7, 5, true, 0.25, false, 0, 1.0},
    };
    MakeSpectrum(100, 1.0);
    for (const SCase& c : cases)
    {
        // Options set for one row would carry over to the next, so each row starts from a new
        // parameter. That also drops the end index stored by MakeSpectrum, which is therefore set
        // again.
        m_Context.m_Parameter = CWispParameter();
        m_Context.m_Parameter.SetToIndex(99);
        m_Context.m_Parameter.SetOption7(true);
        m_Context.m_Parameter.SetOption1(c.kind);
        if (c.analogSet)
        {
            m_Context.m_Parameter.CBaseFinderParameter::SetOption6(c.analog);
        }
        if (c.electronicSet)
        {
            // The qualified name matters: the unqualified SetOption7 above takes the flag that
            // chooses the top-hat path, this one takes a level.
            m_Context.m_Parameter.CBaseFinderParameter::SetOption7(c.electronic);
        }
        ASSERT_EQ(Run(), 1u) << c.kind;
        const auto& seen = Seen<CTopHatBaseLineParameter>();
        EXPECT_EQ(seen.GetPreset(), c.preset) << c.kind;
        double option3 = -1.0;
        if (c.option3 >= 0.0)
        {
            seen.CHistogramNoiseParameter::GetOption3(option3);
        }
        EXPECT_EQ(option3, c.option3) << c.kind;
    }
}

TEST_F(CAbInitio, FilterStatusesPassOnEveryPath)
{
    struct SPath
    {
        const char* name;
        uint32_t kind;
        bool topHat;
        bool mean;
    };
    const SPath paths[] = {
        {"median", 4, false, false}, {"ion trap", 6, false, false}, {"top hat", 4, true, false}, {"mean", 4, false, true}};
    MakeSpectrum(100, 1.0);
    for (const SPath& path : paths)
    {
        // One stage fails per step, setting the parameter, filtering or fetching the result, and
        // each has a status of its own, so the returned number tells which failure was passed on.
        for (int step = 0; step < 3; ++step)
        {
            auto& script = BaseLineScript();
            script.parameterStatus = step == 0 ? 1940 : 1;
            script.filterStatus = step == 1 ? 1501 : 1;
            script.resultStatus = step == 2 ? 77 : 1;
            script.level = 10.0;
            m_Context.m_Parameter.SetOption1(path.kind);
            // Both flags are written on each pass because the context is shared; a flag left from
            // the previous path would choose the wrong one.
            m_Context.m_Parameter.SetOption7(path.topHat);
            m_Context.m_Parameter.SetUseMeanBaseline(path.mean);
            const uint32_t expected = step == 0 ? 1940u : step == 1 ? 1501u : 77u;
            EXPECT_EQ(Run(), expected) << path.name << " step " << step;
        }
    }
}

TEST_F(CAbInitio, CallersVectorsReceiveTheValuesAndStayTheCallers)
{
    MakeSpectrum(50, 1.0);
    // With 80 values of -1 for a spectrum of 50 points, the stage has to shrink the vector and
    // overwrite what it held. The noise vector starts empty and has to grow.
    auto baseline = std::make_unique<std::vector<double>>(80, -1.0);
    std::vector<double> noise;
    m_Context.m_Parameter.SetExternalBaseline(baseline.get());
    m_Context.m_Parameter.SetExternalNoise(&noise);
    ASSERT_EQ(Run(), 1u);
    EXPECT_EQ(Stage().GetBaseline(), baseline.get());
    EXPECT_FALSE(Stage().OwnsBaseline());
    EXPECT_EQ(*baseline, std::vector<double>(50, 2.0));
    EXPECT_EQ(noise, std::vector<double>(50, 0.5));

    // Without them the stage takes vectors of its own again; destroying the
    // stage leaves the caller's alone.
    m_Context.m_Parameter.SetExternalBaseline(nullptr);
    m_Context.m_Parameter.SetExternalNoise(nullptr);
    ASSERT_EQ(Run(), 1u);
    EXPECT_TRUE(Stage().OwnsBaseline());
    EXPECT_TRUE(Stage().OwnsNoise());
    m_Context.m_AbInitioBaseline.reset();
    EXPECT_EQ(*baseline, std::vector<double>(50, 2.0));
}

TEST_F(CAbInitio, SecondSearchStartsFromNewVectorsAndTheFactorsCount)
{
    MakeSpectrum(151, 1.0);
    m_Context.m_Parameter.SetSegmentFactor(0.2);
    ASSERT_EQ(Run(), 1u);
    // This pointer is used before the next SetUp only, as that call starts the stage on new
    // vectors.
    std::vector<double>* first = Stage().GetNoise();
    ASSERT_EQ(first->size(), 151u);
    MakeSpectrum(60, 1.0);
    Stage().SetUp(m_Context.m_Parameter);
    EXPECT_TRUE(Stage().GetNoise()->empty());
    // The first run had lowered the count to 150 / 20 = 7; SetUp returns it to 50 * 0.2 = 10.
    EXPECT_EQ(Stage().GetNumSegments(), 10u);
    EXPECT_EQ(Stage().Do_AbInitioBaseline(m_Context), 1u);
    EXPECT_EQ(Stage().GetNoise()->size(), 60u);
}

TEST_F(CAbInitio, CopiedStageOwnsCopiesOfItsVectorsAndSharesTheCallers)
{
    MakeSpectrum(40, 1.0);
    std::vector<double> callerNoise;
    m_Context.m_Parameter.SetExternalNoise(&callerNoise);
    ASSERT_EQ(Run(), 1u);
    // Ownership decides how a vector is copied: the stage's own baseline is duplicated, so that
    // both stages can delete theirs, while the caller's noise is shared by pointer.
    auto copy = std::make_unique<CWispP_AbInitioBaseline>(Stage());
    EXPECT_TRUE(copy->OwnsBaseline());
    EXPECT_NE(copy->GetBaseline(), Stage().GetBaseline());
    EXPECT_EQ(copy->GetNoise(), &callerNoise);
    // Destroying the original before reading shows that the copy does not depend on its memory;
    // the assigned stage below is tested the same way.
    m_Context.m_AbInitioBaseline.reset();
    EXPECT_EQ(*copy->GetBaseline(), std::vector<double>(40, 2.0));

    CWispP_AbInitioBaseline assigned;
    assigned = *copy;
    copy.reset();
    EXPECT_EQ(*assigned.GetBaseline(), std::vector<double>(40, 2.0));
    EXPECT_EQ(assigned.GetNoise(), &callerNoise);
}

TEST_F(CAbInitio, MissingSpectrumOrWorkspaceIsRefused)
{
    MakeSpectrum(40, 1.0);
    Stage().SetUp(m_Context.m_Parameter);
    m_Context.m_pY = nullptr;
    EXPECT_EQ(Stage().Do_AbInitioBaseline(m_Context), kWispDataMissing);
    // The intensities are put back so that the workspace is the one thing missing.
    m_Context.m_pY = &m_Y;
    m_Context.m_pWorkspace.reset();
    EXPECT_EQ(Stage().Do_AbInitioBaseline(m_Context), kWispObjectMissing);
    // Both refusals have to come before a filter is started.
    EXPECT_EQ(BaseLineScript().runs, 0);
}

TEST_F(CAbInitio, RerunOnARangeInstallsARestrictedTransformatorWithTheSameNumbering)
{
    MakeSpectrum(1000, 1.0);
    m_Context.m_Parameter.SetSegmentFactor(0.2);
    ASSERT_EQ(Run(), 1u);
    // Taken before the rerun, which replaces the transformator. Index 300 has mass 100 + 300 = 400
    // and must keep it: indices go on counting from the start of the spectrum, not of the range.
    const double massBefore = m_Context.m_pWorkspace->m_Transformator->IndexToMass(300);
    // Both ends are inclusive: 200 to 499 covers the masses 300 to 599, a span of 299. A tenth of
    // it is above 20, so the count of 10 stays.
    EXPECT_EQ(Stage().RunBaselineOnRange(m_Context, 200, 499), 1u);
    EXPECT_EQ(Stage().GetFrom(), 200u);
    EXPECT_EQ(Stage().GetTo(), 499u);
    const TransformatorPtr& restricted = m_Context.m_pWorkspace->m_Transformator;
    int32_t first = -1;
    int32_t last = -1;
    ASSERT_TRUE(GetTransformatorIndexBounds(restricted, first, last));
    EXPECT_EQ(first, 200);
    EXPECT_EQ(last, 499);
    EXPECT_EQ(restricted->IndexToMass(300), massBefore);
    // The span of the rerun is that of the range: 299 / 10 segments.
    EXPECT_NEAR(SegmentWidth(), 29.9, 1e-9);
    EXPECT_EQ(BaseLineScript().runs, 2);
}
