// Profile and line data of the generic layer: intensities, masses and
// recalibrated masses with their fallbacks.
#include "automation/generic/PeloException.h"
#include "automation/generic/SpectrumData.h"
#include "objectmodel/ZopException.h"
#include "tests/automation/FakeReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace KORU::TEST;
using PELO::COMRASpectrumRawData;
using PELO::COMRASpectrumReducedData;

// The three lists are passed on independently and may differ in length, which is how the cases
// below leave out one of them. The result is shared, so a test can still change the reader data
// after a spectrum object has been built over it.
std::shared_ptr<CFakeRawData> Profile(std::vector<double> intensities, std::vector<double> masses,
                                      std::vector<double> rawAxis)
{
    auto data = std::make_shared<CFakeRawData>();
    data->m_Intensities = std::move(intensities);
    data->m_Masses = std::move(masses);
    data->m_RawAxis = std::move(rawAxis);
    return data;
}

// One row of the fallback table. The same expected list is checked against the profile object and
// the line object, so a rule that held for just one of them would fail the row.
struct RecalibrationCase
{
    const char* label;
    std::vector<double> intensities;
    std::vector<double> masses;
    std::vector<double> rawAxis;
    bool withTransformator;
    std::vector<double> expected;
};

class RecalibratedMassesTest : public ::testing::TestWithParam<RecalibrationCase>
{
};

// The same rules hold for profile and line data.
TEST_P(RecalibratedMassesTest, FollowTheFallbackRules)
{
    const RecalibrationCase& c = GetParam();
    // The transformator maps x to 10.0 * x + 0.5, so the raw axis {1, 2} becomes {10.5, 20.5}.
    // None of these values occurs among the reader masses 100 and 200, which makes the source of a
    // result visible.
    const auto transformator = c.withTransformator ? MakeLinear(10.0, 0.5) : CalibrationTransformatorPtr();

    COMRASpectrumRawData raw(Profile(c.intensities, c.masses, c.rawAxis), transformator);
    // The leftover 99.0 shows whether the call replaces the vector. This matters most where the
    // expected list is empty, as doing nothing would otherwise pass.
    std::vector<double> values{99.0};
    raw.GetRecalibratedMasses(values);
    EXPECT_EQ(values, c.expected);

    auto line = std::make_shared<CFakeReducedData>();
    line->m_Intensities = c.intensities;
    line->m_Masses = c.masses;
    line->m_RawAxis = c.rawAxis;
    COMRASpectrumReducedData reduced(line, transformator);
    // The first call has already put the expected values here, so the marker must be set again
    // before the line data is checked.
    values = {99.0};
    reduced.GetRecalibratedMasses(values);
    EXPECT_EQ(values, c.expected);
}

// Without a transformator the reader masses come back even when there are no intensities. With
// one, missing intensities give an empty result, and a missing raw axis falls back to the reader
// masses. The last two rows differ only in the transformator and so pin down that the intensity
// check belongs to the conversion path.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecalibratedMassesTest,
    ::testing::Values(
        RecalibrationCase{"NoTransformatorGivesReaderMasses", {1, 2}, {100, 200}, {1, 2}, false, {100, 200}},
        RecalibrationCase{"TransformatorConvertsRawAxis", {1, 2}, {100, 200}, {1, 2}, true, {10.5, 20.5}},
        RecalibrationCase{"NoRawAxisGivesReaderMasses", {1, 2}, {100, 200}, {}, true, {100, 200}},
        RecalibrationCase{"NoIntensitiesGiveNothing", {}, {100, 200}, {1, 2}, true, {}},
        RecalibrationCase{
            "NoIntensitiesWithoutTransformatorGiveMasses", {}, {100, 200}, {1, 2}, false, {100, 200}}),
    [](const ::testing::TestParamInfo<RecalibrationCase>& caseInfo)
    { return std::string(caseInfo.param.label); });

TEST(SpectrumData, IntensitiesAndMassesReplaceTheCallersValues)
{
    COMRASpectrumRawData raw(Profile({1.0, 2.0}, {100.0, 200.0}, {}), nullptr);
    // Three old values against two new ones: a call that overwrote in place without shrinking the
    // vector would leave 9.0 behind.
    std::vector<double> values{7.0, 8.0, 9.0};
    EXPECT_EQ(raw.GetIntensities(values), 2u);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(raw.GetMasses(values), 2u);
    EXPECT_EQ(values, (std::vector<double>{100.0, 200.0}));
}

TEST(SpectrumData, IntensitySumAddsInOrder)
{
    double sum = -1.0;
    COMRASpectrumRawData(Profile({1.0, 2.5, 3.5}, {}, {}), nullptr).GetIntensitySum(sum);
    EXPECT_EQ(sum, 7.0);
    // The sum still holds 7.0 from the previous call, so 0.0 proves that empty data resets the
    // output.
    COMRASpectrumRawData(Profile({}, {}, {}), nullptr).GetIntensitySum(sum);
    EXPECT_EQ(sum, 0.0);
}

TEST(SpectrumData, CountValueOnlyWhenReaderReportsIt)
{
    auto data = Profile({}, {}, {});
    data->m_PointCount = 512;
    COMRASpectrumRawData raw(data, nullptr);
    uint32_t value = 1;
    EXPECT_EQ(raw.GetCountValue(value), 2u);
    EXPECT_EQ(value, 512u);
    // The spectrum object shares this data, so the new status is seen by the next call. A status
    // of 0 must also clear the 512 left in value.
    data->m_PointCountStatus = 0;
    EXPECT_EQ(raw.GetCountValue(value), 0u);
    EXPECT_EQ(value, 0u);
}

TEST(SpectrumData, ValuePairComesFromTheReader)
{
    auto data = Profile({}, {}, {});
    data->m_Range = {50.0, 3000.0};
    double first = 0.0;
    double second = 0.0;
    EXPECT_EQ(COMRASpectrumRawData(data, nullptr).GetValuePair(first, second), 2u);
    EXPECT_EQ(first, 50.0);
    EXPECT_EQ(second, 3000.0);
}

TEST(SpectrumData, EmptyReaderDataIsRefused)
{
    try
    {
        COMRASpectrumReducedData reduced(nullptr, nullptr);
        FAIL() << "constructed";
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

TEST(SpectrumData, ReaderFailureArrivesTranslated)
{
    // Intensities and raw axis are both filled so that no fallback for empty data hides the
    // failure. Reader code 8 is expected to arrive as code 21.
    auto data = Profile({1.0}, {}, {1.0});
    data->m_FailCode = 8;
    COMRASpectrumRawData raw(data, MakeLinear(1.0, 0.0));
    std::vector<double> values;
    try
    {
        raw.GetRecalibratedMasses(values);
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOContentsException& e)
    {
        EXPECT_EQ(e.GetCode(), 21);
    }
}

TEST(SpectrumData, FailingConversionIsNotReplacedByReaderMasses)
{
    // A transformator without the conversion throws the object model's
    // exception, which passes the translation.
    class CNoConversion final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
    {
    public:
        // The overrides are inert and the conversion is not among them, so a conversion request
        // ends in the inherited implementation.
        Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override { return nullptr; }
        void GetText(std::string&) const override {}
        double GetIndexOffset() const override { return 0.0; }
        void
        GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
        {
        }
        void
        SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
        {
        }
        void
        GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override
        {
        }
        void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
        int32_t GetCalibrationTypeCode() const override { return 1; }
        int32_t GetCalibrationMode() const override { return 1; }
        void SetIndexOffset(double) override {}
    };
    // The reader mass 100.0 is available on purpose: a silent fallback would return it and no
    // exception would be seen.
    COMRASpectrumRawData raw(Profile({1.0}, {100.0}, {1.0}), Koru::ZOP::NewZOPObject<CNoConversion>());
    std::vector<double> values;
    // The object model throws its smart pointer by value, so the handler type is the pointer type
    // itself and not a PELO exception class.
    EXPECT_THROW(raw.GetRecalibratedMasses(values), Koru::ZOP::CZOPPtr<Koru::ZOP::IException>);
}

} // namespace
