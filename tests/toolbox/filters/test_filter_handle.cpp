// The filter handle over the factory table, with small doubles as rows.

#include "FilterTestSupport.h"

#include "toolbox/filters/Filter.h"
#include "toolbox/filters/SpectrumDataParameter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace KORU::TEST::FILTERS
{
namespace
{

constexpr uint32_t kDoubling = 1;
// No creator is registered under this id, so a handle made with it has no implementation. Ids
// without a row of their own behave differently and take row one.
constexpr uint32_t kUnregistered = 2;
constexpr uint32_t kSliding = 4;
constexpr uint32_t kTangential = 7;
constexpr uint32_t kThrowing = 8;
constexpr uint32_t kWavelet = 27;
constexpr uint32_t kFailingCreation = 33;

// Registers small filter doubles in the factory table, so that the tests see what the handle
// itself does with status, parameters, results and exceptions.
class FilterHandle : public ::testing::Test
{
protected:
    // Runs once for the whole suite, and nothing here removes the creators again: the tests share
    // the table and must not depend on changing it.
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterFilterCreator(kDoubling, [] { return std::make_unique<CDoublingFilter>(); });
        RegisterFilterCreator(kSliding,
                              [] { return std::make_unique<CRecordingBaseLine<CSlidingBaseLineParameter>>(); });
        RegisterFilterCreator(kTangential,
                              [] { return std::make_unique<CRecordingBaseLine<CTangentialBaseLineParameter>>(); });
        RegisterFilterCreator(kThrowing, [] { return std::make_unique<CThrowingBaseLine>(); });
        RegisterFilterCreator(kWavelet, [] { return std::make_unique<CWaveletDouble>(); });
        // The return type has to be spelled out: the body only throws, so it would otherwise be
        // deduced as void and not fit a creator.
        RegisterFilterCreator(kFailingCreation, []() -> std::unique_ptr<CFilterBaseImp>
                              { throw std::bad_alloc(); });
    }

    // Reads the level from the baseline result. The recording doubles report 1 when their
    // parameter carried the TOF calibration and 0 when it had none, which lets the tests see the
    // parameter held inside the handle.
    static double Level(CFilter& filter)
    {
        CBaseLineResult result;
        uint32_t status = 0;
        filter.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        // Starts at -1 so that a level that was never written cannot pass for 0 or 1. The checks
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        double level = -1.0;
        EXPECT_TRUE(result.GetLevel(level));
        return level;
    }
};

TEST_F(FilterHandle, TypeIdsWithoutRowOfTheirOwnTakeRowOneAndKeepTheirId)
{
    for (const uint32_t typeId : {0u, 1u, 34u, 36u, 1000u})
    {
        SCOPED_TRACE(typeId);
        CFilter filter(typeId);
        EXPECT_EQ(filter.GetTypeId(), typeId);
        std::vector<double> y{1.0, 2.0};
        uint32_t status = 0;
        filter.Filter(nullptr, &y, &status);
        EXPECT_EQ(status, 1u);
        // The doubled values show that row one did the work, although GetTypeId still returns the
        // id asked for.
        EXPECT_EQ(y, (std::vector<double>{2.0, 4.0}));
    }
}

// The status pointer and GetStatus must agree after construction. A handle made without a
// parameter has a status of its own, different from both acceptance and refusal.
TEST_F(FilterHandle, ParameterCheckAtConstructionReportsAcceptanceOrTheFamilysRefusal)
{
    EXPECT_EQ(CFilter(kTangential).GetStatus(), kFilterWithoutParameter);

    uint32_t status = 0;
    CFilter accepted(kTangential, CTangentialBaseLineParameter(), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(accepted.GetStatus(), 1u);

    CFilter refused(kTangential, CSlidingBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
    EXPECT_EQ(refused.GetStatus(), kBaseLineParameterRefused);
}

TEST_F(FilterHandle, RefusedParameterLeavesTheOldOneInPlace)
{
    CTangentialBaseLineParameter tangential;
    ASSERT_TRUE(tangential.SetCalibrator(TOFCalibrator()));
    uint32_t status = 0;
    CFilter filter(kTangential, tangential, &status);
    ASSERT_EQ(status, 1u);

    CSlidingBaseLineParameter sliding;
    // The sliding parameter has no calibration. Had it replaced the first one, the level after the
    // run below would be 0.
    filter.SetParameter(sliding, &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);

    std::vector<double> y{1.0};
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(Level(filter), 1.0); // still the TOF calibration of the first parameter
}

// The calibration is added to the caller's object only after the handle was made. The level 0
// shows that the filter does not see this later change.
TEST_F(FilterHandle, FilterKeepsACloneOfTheCallersParameter)
{
    CTangentialBaseLineParameter parameter;
    uint32_t status = 0;
    CFilter filter(kTangential, parameter, &status);
    ASSERT_TRUE(parameter.SetCalibrator(TOFCalibrator())); // after the hand-over

    std::vector<double> y{1.0};
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(Level(filter), 0.0);
}

// An exception from the implementation does not leave the handle but becomes a status. The handle
// stays usable, and its status follows the latest operation.
TEST_F(FilterHandle, ExceptionOfTheFilterEndsAs1900AndALaterAcceptedParameterSetsOne)
{
    CFilter filter(kThrowing);
    std::vector<double> y{1.0};
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, kFilterException);
    EXPECT_EQ(filter.GetStatus(), kFilterException);

    filter.SetParameter(CTangentialBaseLineParameter(), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(filter.GetStatus(), 1u);
}

// A missing creator and one that throws end alike: the constructor itself does not throw, and the
// handle merely has no implementation.
TEST_F(FilterHandle, MissingImplementationShowsAs1900AtEveryOperation)
{
    for (const uint32_t typeId : {kUnregistered, kFailingCreation})
    {
        SCOPED_TRACE(typeId);
        CFilter filter(typeId);
        EXPECT_FALSE(filter.HasImplementation());
        // Construction alone does not report the exception status; it appears with the first
        // operation that needs the implementation.
        EXPECT_EQ(filter.GetStatus(), kFilterWithoutParameter);

        std::vector<double> y{1.0};
        uint32_t status = 0;
        filter.Filter(nullptr, &y, &status);
        EXPECT_EQ(status, kFilterException);
        EXPECT_EQ(y, std::vector<double>{1.0});

        filter.SetParameter(CTangentialBaseLineParameter(), &status);
        EXPECT_EQ(status, kFilterException);

        uint32_t withParameter = 0;
        // Passing a parameter to the constructor is such an operation, so here the status is 1900
        // right after construction.
        EXPECT_EQ(CFilter(typeId, CTangentialBaseLineParameter(), &withParameter).GetStatus(), kFilterException);
        EXPECT_EQ(withParameter, kFilterException);
    }
}

TEST_F(FilterHandle, GetResultReportsTheCopyAndLeavesTheHandlesStatus)
{
    CFilter baseline(kTangential);
    CSmoothingResult smoothing;
    smoothing.SetData({3.0});
    // Starts at 99, a value none of the checks expects, so the status must have been written by
    // GetResult.
    uint32_t status = 99;
    baseline.GetResult(smoothing, &status);
    EXPECT_EQ(status, kResultClassDiffers);
    EXPECT_EQ(baseline.GetStatus(), kFilterWithoutParameter);
    std::vector<double> data;
    smoothing.GetData(data);
    // A result of the wrong class is refused before anything is written: the caller's data stays
    // as it was.
    EXPECT_EQ(data, std::vector<double>{3.0});

    CFilter missing(kUnregistered);
    missing.GetResult(smoothing, &status);
    EXPECT_EQ(status, kFilterException);
    EXPECT_EQ(missing.GetStatus(), kFilterWithoutParameter);
}

TEST_F(FilterHandle, NullStatusPointersAreAllowed)
{
    CFilter filter(kThrowing);
    std::vector<double> y{1.0};
    // With a null pointer the outcome can still be read from GetStatus, both after a failure and
    // after a success.
    filter.Filter(nullptr, &y, nullptr);
    EXPECT_EQ(filter.GetStatus(), kFilterException);
    filter.SetParameter(CTangentialBaseLineParameter(), nullptr);
    EXPECT_EQ(filter.GetStatus(), 1u);
}

TEST_F(FilterHandle, FilterWithDataHandsTheSpectrumsCalibrationToTheParameterForLaterRuns)
{
    CFilter filter(kTangential);
    CSpectrumDataParameter data;
    ASSERT_TRUE(data.SetCalibrator(TOFCalibrator()));
    std::vector<double> y{1.0};
    uint32_t status = 0;
    filter.FilterWithData(nullptr, &y, data, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(Level(filter), 1.0);

    // This run gets no spectrum data, yet the level is still 1: FilterWithData put the calibration
    // into the held parameter, where it stays until something replaces it.
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(Level(filter), 1.0);
}

TEST_F(FilterHandle, FilterWithDataWithoutUsableCalibrationChangesNothingAndStillFilters)
{
    CSpectrumDataParameter modeFive;
    // The call succeeds although the transformator is empty. Such a parameter does report a
    // calibration, so the filter must look at its mode to tell that it is of no use.
    ASSERT_TRUE(modeFive.SetCalibrationTransformator({})); // an empty transformator: a mode-5 facade
    CSpectrumDataParameter none;
    CTangentialBaseLineParameter notSpectrumData; // a parameter of another type id
    // This one has a usable calibration but the wrong type id, which alone is enough for it to be
    // ignored.
    ASSERT_TRUE(notSpectrumData.SetCalibrator(TOFCalibrator()));

    // The list type is written out because the three pointers have different types. A new handle
    // is made for each case, since a calibration once taken over would stay for the next.
    for (const CParameter* data : std::initializer_list<const CParameter*>{&modeFive, &none, &notSpectrumData})
    {
        CFilter filter(kTangential);
        std::vector<double> y{1.0};
        uint32_t status = 0;
        filter.FilterWithData(nullptr, &y, *data, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(Level(filter), 0.0);
    }
}

TEST_F(FilterHandle, FeatureExtractionRefusesWith1200AndPreparesAfterAcceptance)
{
    CFilter filter(kWavelet);
    uint32_t status = 0;
    filter.SetParameter(CFeatureExtractionParameter(), &status);
    // The refusal does not block the handle: the wavelet parameter is accepted right after it.
    EXPECT_EQ(status, kFeatureParameterRefused);
    filter.SetParameter(CWaveletFeatureExtractionParameter(), &status);
    EXPECT_EQ(status, 1u);

    CFeatureExtractionResult plain;
    filter.GetResult(plain, &status);
    EXPECT_EQ(status, kResultClassDiffers);
    CWaveletFeatureExtractionResult wavelet;
    filter.GetResult(wavelet, &status);
    EXPECT_EQ(status, 1u);
}

// Works on the implementation directly, because its count of preparations cannot be read through
// the handle. A refused parameter must leave the count at 0.
TEST_F(FilterHandle, FeatureExtractionRunsPrepareOnlyForAnAcceptedParameter)
{
    CWaveletDouble imp;
    uint32_t status = 0;
    imp.SetParameter(CFeatureExtractionParameter(), &status);
    EXPECT_EQ(imp.m_nPrepared, 0);
    imp.SetParameter(CWaveletFeatureExtractionParameter(), &status);
    EXPECT_EQ(imp.m_nPrepared, 1);
}

} // namespace
} // namespace KORU::TEST::FILTERS
