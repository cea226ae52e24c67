// Calibration setters and getters of the filter and finder parameters, with
// the calibration-interface library's classes registered.
#include "tests/dataaccess/FakeTransformator.h"
#include "tests/toolbox/calibration/CalibratorTestSupport.h"
#include "tests/toolbox/core/parameters/ParameterTestSupport.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace KORU::QOR;
using KORU::OMRA::TEST::MakeFakeTransformator;

namespace
{

CCalibrator TofFacade()
{
    // Registration comes before any conversion, since the setters turn the facade into a
    // transformator with the help of these classes. Several tests call this helper, so registering
    // again in one process must do no harm.
    KORU::TEST::WUN::RegisterClasses();
    return CCalibrator(KORU::TEST::WUN::TOFConstants());
}

void ExpectSameConversion(CCalibrator& a, CCalibrator& b)
{
    // A failed ASSERT leaves only this helper, not the calling test. It skips the conversions,
    // which say little once the modes differ.
    ASSERT_EQ(a.GetCalibrationMode(), b.GetCalibrationMode());
    for (double raw : {5000.0, 20000.0, 60000.0})
    {
        // Compared exactly, without a tolerance: the calibration has to pass through the
        // transformator and back without any rounding.
        EXPECT_EQ(a.RawToMass(raw), b.RawToMass(raw)) << raw;
    }
}

} // namespace

TEST(ParameterCalibration, FilterTakesAFacadeAndHandsOutOneThatConvertsIdentically)
{
    CCalibrator tof = TofFacade();
    CMedianBaseLineParameter p;
    EXPECT_TRUE(p.SetCalibrator(tof));
    TransformatorPtr t;
    EXPECT_TRUE(p.GetCalibrationTransformator(t));
    EXPECT_TRUE(t);
    std::unique_ptr<CCalibrator> out;
    EXPECT_TRUE(p.GetCalibrator(out));
    ASSERT_TRUE(out);
    ExpectSameConversion(tof, *out);

    // A facade without calibration is refused and changes nothing.
    CCalibrator none(5);
    EXPECT_FALSE(p.SetCalibrator(none));
    std::unique_ptr<CCalibrator> again;
    EXPECT_TRUE(p.GetCalibrator(again));
    ExpectSameConversion(tof, *again);

    // Copies hold a clone, not the same transformator.
    CMedianBaseLineParameter copy(p);
    TransformatorPtr copied;
    EXPECT_TRUE(copy.GetCalibrationTransformator(copied));
    // The handle t still holds the object that p gave out, so both are alive and different
    // addresses mean different objects.
    EXPECT_NE(copied.get(), t.get());
}

TEST(ParameterCalibration, AnEmptyTransformatorStillCountsAsACalibration)
{
    CTopHatBaseLineParameter p;
    EXPECT_TRUE(p.SetCalibrationTransformator({}));
    // Starts out filled, so the getter has to overwrite it with the empty pointer while still
    // returning true.
    TransformatorPtr t = MakeFakeTransformator(1);
    EXPECT_TRUE(p.GetCalibrationTransformator(t));
    EXPECT_FALSE(t);
    std::unique_ptr<CCalibrator> out;
    EXPECT_TRUE(p.GetCalibrator(out));
    ASSERT_TRUE(out);
    // A facade built from an empty transformator reports mode 5, although SetCalibrator would
    // refuse such a facade.
    EXPECT_EQ(out->GetCalibrationMode(), 5u);
}

TEST(ParameterCalibration, AFailedCloneIsReportedAndLeavesNoCalibration)
{
    struct Case
    {
        // Selects which kind of exception the failing clone raises, a standard one or the object
        // model's own; the setters must turn both into false and a message.
        bool objectModel;
        const char* text;
    };
    const Case cases[] = {{false, "standard clone failed"}, {true, "object model clone failed"}};
    for (const Case& c : cases)
    {
        CSlidingBaseLineParameter filter;
        // Both objects first get a working calibration, so the getters at the end prove that a
        // failed clone drops the old one instead of leaving it in place.
        filter.SetCalibrationTransformator(MakeFakeTransformator(1));
        CSumPeakFinderParameter finder;
        finder.SetCalibrationTransformator(MakeFakeTransformator(1));

        testing::internal::CaptureStderr();
        EXPECT_FALSE(filter.SetCalibrationTransformator(
            KORU::QOR::TEST::MakeFailingCloneTransformator(c.objectModel)));
        EXPECT_FALSE(finder.SetCalibrationTransformator(
            KORU::QOR::TEST::MakeFailingCloneTransformator(c.objectModel)));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        TransformatorPtr t;
        EXPECT_FALSE(filter.GetCalibrationTransformator(t));
        EXPECT_FALSE(finder.GetCalibrationTransformator(t));
    }
}

TEST(ParameterCalibration, AFacadeThatGivesNoTransformatorIsReportedAndLeavesNoCalibration)
{
    // With the classes registered, the failures below come from the facades themselves and not
    // from a missing class.
    KORU::TEST::WUN::RegisterClasses();
    struct Case
    {
        const char* name;
        // A factory rather than a finished object, so each facade is built inside the loop, after
        // the classes are registered.
        std::function<CCalibrator()> make;
        const char* text;
    };
    const Case cases[] = {
        // Mode 1 without calibration converts to no transformator: unlike
        // mode 5 this is a failed conversion, not "no calibration wanted".
        {"uncalibrated TOF", [] { return CCalibrator(1u); }, "gives no calibration transformator"},
        {"standard exception", [] { return CalibratorTest::UnwritableFacade(false); },
         "state cannot be written"},
        {"object-model exception", [] { return CalibratorTest::UnwritableFacade(true); },
         "state cannot be written"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMedianBaseLineParameter filter;
        // ASSERT, because the later checks mean something only if there was a calibration to lose.
        ASSERT_TRUE(filter.SetCalibrator(TofFacade()));
        CSumPeakFinderParameter finder;
        ASSERT_TRUE(finder.SetCalibrator(TofFacade()));

        // Built before the capture begins, so the captured text comes from the two setters alone.
        const CCalibrator facade = c.make();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(filter.SetCalibrator(facade));
        EXPECT_FALSE(finder.SetCalibrator(facade));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        TransformatorPtr t;
        EXPECT_FALSE(filter.GetCalibrationTransformator(t));
        EXPECT_FALSE(finder.GetCalibrationTransformator(t));
        std::unique_ptr<CCalibrator> out;
        EXPECT_FALSE(filter.GetCalibrator(out));
        // The failing getter must leave the pointer null, so a caller gets no facade along with
        // the false.
        EXPECT_FALSE(out);
    }
}

TEST(ParameterCalibration, FinderHandsItsCalibrationToItsBaseLineParameter)
{
    CCalibrator tof = TofFacade();
    CMedianBaseLineParameter baseline;
    // Serves as a marker: finding noise mode 4 in the finder's own baseline shows that the copy
    // keeps the values of the derived class.
    baseline.SetNoiseMode(4);

    // Baseline first, calibration second.
    CSumPeakFinderParameter finder;
    finder.SetBaseLineParameter(&baseline);
    EXPECT_TRUE(finder.SetCalibrator(tof));
    CBaseFilterParameter* owned = nullptr;
    // The pointer is borrowed from the finder; nothing here deletes it.
    ASSERT_TRUE(finder.GetBaseLineParameter(owned));
    // The finder works on its own copy, which is why it can pass a calibration on without changing
    // the caller's object.
    EXPECT_NE(owned, &baseline);
    std::unique_ptr<CCalibrator> fromBaseline;
    EXPECT_TRUE(owned->GetCalibrator(fromBaseline));
    ExpectSameConversion(tof, *fromBaseline);
    uint32_t mode = 0;
    EXPECT_TRUE(dynamic_cast<CMedianBaseLineParameter&>(*owned).GetNoiseMode(mode));
    EXPECT_EQ(mode, 4u);
    // The caller's baseline parameter is not touched.
    TransformatorPtr t;
    EXPECT_FALSE(baseline.GetCalibrationTransformator(t));

    // Calibration first, baseline second.
    CSumPeakFinderParameter other;
    other.SetCalibrationTransformator(MakeFakeTransformator(3));
    // The calibration must also reach a baseline that arrives later, so the order of the two
    // setters does not matter. Mode 3 tells this calibration apart from the one used above.
    other.SetBaseLineParameter(&baseline);
    ASSERT_TRUE(other.GetBaseLineParameter(owned));
    EXPECT_TRUE(owned->GetCalibrationTransformator(t));
    EXPECT_EQ(t->GetCalibrationMode(), 3);

    // The finder's getter builds a facade from its transformator.
    std::unique_ptr<CCalibrator> out;
    EXPECT_TRUE(finder.GetCalibrator(out));
    ExpectSameConversion(tof, *out);
    // Refused as for the filters, and the earlier calibration can still be fetched.
    EXPECT_FALSE(finder.SetCalibrator(CCalibrator(5)));
    EXPECT_TRUE(finder.GetCalibrator(out));

    // None removes the baseline parameter.
    finder.SetBaseLineParameter(nullptr);
    EXPECT_FALSE(finder.GetBaseLineParameter(owned));
}
