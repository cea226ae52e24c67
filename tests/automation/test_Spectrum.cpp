// The generic spectrum: the intensity-compensation gate of profile data,
// reuse of handed-out objects and the recalibration lookup.
#include "automation/generic/PeloException.h"
#include "automation/generic/Spectrum.h"
#include "dataaccess/LogHandler.h"
#include "tests/automation/FakeReader.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace KORU::TEST;
using PELO::COMRASpectrum;

constexpr char kVariable[] = "KORU_VEL_PROFILE";
constexpr int32_t kCompensationKey = 42;

// Sets or clears the environment variable for one test and puts the old
// state back afterwards.
class CEnvironmentGuard
{
public:
    CEnvironmentGuard()
    {
        if (const char* old = std::getenv(kVariable))
        {
            m_Old = old;
        }
    }
    ~CEnvironmentGuard()
    {
        if (m_Old)
        {
            ::setenv(kVariable, m_Old->c_str(), 1);
        }
        else
        {
            ::unsetenv(kVariable);
        }
    }
    void Set(const char* value)
    {
        if (value != nullptr)
        {
            ::setenv(kVariable, value, 1);
        }
        else
        {
            ::unsetenv(kVariable);
        }
    }

private:
    std::optional<std::string> m_Old;
};

class SpectrumTest : public ::testing::Test
{
public:
    SpectrumTest()
    {
        m_pSpectrum->m_pRaw = std::make_shared<CFakeRawData>();
        m_pSpectrum->m_pRaw->m_Intensities = {1.0, 2.0};
        m_pSpectrum->m_pRaw->m_Masses = {100.0, 200.0};
        m_pSpectrum->m_pRaw->m_RawAxis = {1.0, 2.0};
        m_pSpectrum->m_pReduced = std::make_shared<CFakeReducedData>();
        m_pSpectrum->m_pReduced->m_Intensities = {5.0};
        m_pSpectrum->m_pReduced->m_Masses = {150.0};
        m_pSpectrum->m_pReduced->m_RawAxis = {1.5};
        m_pSegment->m_DoubleLists = {{kCompensationKey, {0.0, 1.5}}};
        m_pMeta->m_Keys = {{"Processing_IntensityCompensationCoefficients", kCompensationKey}};
        m_Environment.Set(nullptr);
    }

    std::unique_ptr<COMRASpectrum> Make(std::shared_ptr<CCalibratorAmiInterface> calibrationFile = nullptr,
                                        uint32_t index = 4)
    {
        KORU::OMRA::READ::SegmentList segments;
        if (m_WithSegments)
        {
            segments.push_back(m_pSegment);
        }
        return std::make_unique<COMRASpectrum>(m_pSpectrum, segments, m_pCache, index,
                                               std::move(calibrationFile), m_WithMeta ? m_pMeta : nullptr);
    }

    CEnvironmentGuard m_Environment;
    std::shared_ptr<CFakeReader> m_pReader = std::make_shared<CFakeReader>();
    std::shared_ptr<PELO::CQuickInfoCache> m_pCache = std::make_shared<PELO::CQuickInfoCache>(m_pReader);
    std::shared_ptr<CFakeSpectrum> m_pSpectrum = std::make_shared<CFakeSpectrum>();
    std::shared_ptr<CFakeSegment> m_pSegment = std::make_shared<CFakeSegment>();
    std::shared_ptr<CFakeMetaInfo> m_pMeta = std::make_shared<CFakeMetaInfo>();
    bool m_WithSegments = true;
    bool m_WithMeta = true;
};

struct GateCase
{
    const char* label;
    const char* variable;
    std::function<void(SpectrumTest&)> change;
    bool profileOffered;
};

class ProfileGateTest : public SpectrumTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(ProfileGateTest, DecidesWhetherProfileDataIsOffered)
{
    const GateCase& c = GetParam();
    m_Environment.Set(c.variable);
    if (c.change)
    {
        c.change(*this);
    }
    auto spectrum = Make();
    EXPECT_EQ(spectrum->HasRawData(), c.profileOffered);
    EXPECT_EQ(static_cast<bool>(spectrum->GetRawData()), c.profileOffered);
    EXPECT_TRUE(spectrum->HasReducedData());
    EXPECT_TRUE(spectrum->GetReducedData());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileGateTest,
    ::testing::Values(GateCase{"PositiveCoefficientBlocks", nullptr, nullptr, false},
                      GateCase{"VariableOneAllows", "1", nullptr, true},
                      GateCase{"VariableZeroBlocks", "0", nullptr, false},
                      GateCase{"VariableTrueBlocks", "true", nullptr, false},
                      GateCase{"VariableWithBlankBlocks", " 1", nullptr, false},
                      GateCase{"ZeroAndNegativeCoefficientsAllow", nullptr,
                               [](SpectrumTest& test) {
                                   test.m_pSegment->m_DoubleLists = {{kCompensationKey, {0.0, -2.0}}};
                               },
                               true},
                      GateCase{"CoefficientsUnderAnotherKeyAllow", nullptr,
                               [](SpectrumTest& test) {
                                   test.m_pSegment->m_DoubleLists = {{7, {1.5}}};
                               },
                               true},
                      GateCase{"ParameterNameUnknownAllows", nullptr,
                               [](SpectrumTest& test) { test.m_pMeta->m_Keys.clear(); }, true},
                      GateCase{"NoSegmentsAllow", nullptr,
                               [](SpectrumTest& test) { test.m_WithSegments = false; }, true},
                      GateCase{"NoMetaInformationAllows", nullptr,
                               [](SpectrumTest& test) { test.m_WithMeta = false; }, true},
                      GateCase{"InvalidSpectrumKeyAllows", nullptr,
                               [](SpectrumTest& test) {
                                   test.m_pSpectrum->m_pParameter->m_Key = {0, 255, 0, 1};
                               },
                               true},
                      GateCase{"UnknownSegmentIndexAllows", nullptr,
                               [](SpectrumTest& test) { test.m_pSpectrum->m_SegmentIndexStatus = 0; }, true},
                      GateCase{"SegmentIndexOutsideListAllows", nullptr,
                               [](SpectrumTest& test) { test.m_pSpectrum->m_SegmentIndex = 5; }, true}),
    [](const ::testing::TestParamInfo<GateCase>& caseInfo) { return std::string(caseInfo.param.label); });

// A log handler that keeps the error lines it is given.
class CErrorLines final : public KORU::OMRA::COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        if (level == LevelError)
        {
            m_Lines.push_back(line);
        }
    }
    std::vector<std::string> m_Lines;
};

// A condition that cannot be read leaves profile data offered. The gate
// logs that as an error, but not when the variable offers profile data
// anyway: then the gate's outcome does not depend on the condition.
TEST_F(SpectrumTest, UnreadableConditionLeavesProfileOfferedAndIsLoggedUnlessTheVariableAllows)
{
    const struct
    {
        const char* variable;
        size_t loggedLines;
    } cases[] = {{nullptr, 1}, {"0", 1}, {"1", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variable == nullptr ? "unset" : c.variable);
        auto lines = std::make_shared<CErrorLines>();
        KORU::OMRA::COMRALogHandler::SetLogHandler(lines);
        m_Environment.Set(c.variable);
        m_pSpectrum->m_ParameterFailCode = 17;
        auto spectrum = Make();
        EXPECT_TRUE(spectrum->HasRawData());
        m_pSpectrum->m_ParameterFailCode = 0;
        EXPECT_TRUE(spectrum->GetRawData()) << "the decision is made once";
        EXPECT_EQ(lines->m_Lines.size(), c.loggedLines);
        KORU::OMRA::COMRALogHandler::SetLogHandler(std::make_shared<KORU::OMRA::COMRALogHandler>());
    }
}

TEST_F(SpectrumTest, GateAsksSegmentWithTheSpectrumsKeyOnceWhenProfileIsFirstAskedFor)
{
    auto spectrum = Make();
    EXPECT_TRUE(m_pSegment->m_AskedKeys.empty()) << "listing a spectrum reads nothing of it";
    spectrum->HasRawData();
    spectrum->GetRawData();
    ASSERT_EQ(m_pSegment->m_AskedKeys.size(), 1u);
    EXPECT_EQ(m_pSegment->m_AskedKeys[0], m_pSpectrum->m_pParameter->m_Key);
}

TEST_F(SpectrumTest, HandedOutObjectsAreReusedWhileHeld)
{
    m_WithSegments = false;
    auto spectrum = Make();
    auto raw = spectrum->GetRawData();
    EXPECT_EQ(spectrum->GetRawData(), raw);
    auto parameter = spectrum->GetSpectrumParameter();
    EXPECT_EQ(spectrum->GetSpectrumParameter(), parameter);
    auto reduced = spectrum->GetReducedData();
    EXPECT_EQ(spectrum->GetReducedData(), reduced);

    // The spectrum does not keep the object alive.
    std::weak_ptr<PELO::ISpectrumRawData> watch = raw;
    raw.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(spectrum->GetRawData());
}

TEST_F(SpectrumTest, MissingReaderObjectsGiveEmptyResults)
{
    m_pSpectrum->m_pParameter.reset();
    m_pSpectrum->m_pRaw.reset();
    m_pSpectrum->m_pReduced.reset();
    auto spectrum = Make();
    EXPECT_FALSE(spectrum->GetSpectrumParameter());
    EXPECT_FALSE(spectrum->HasRawData());
    EXPECT_FALSE(spectrum->GetRawData());
    EXPECT_FALSE(spectrum->HasReducedData());
    EXPECT_FALSE(spectrum->GetReducedData());
    EXPECT_FALSE(spectrum->HasRecalibration());
}

TEST_F(SpectrumTest, EmptyReaderSpectrumIsRefused)
{
    try
    {
        COMRASpectrum(nullptr, KORU::OMRA::READ::SegmentList(), m_pCache, 0, nullptr, nullptr);
        FAIL() << "constructed";
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

TEST_F(SpectrumTest, ReaderFailureIsTranslated)
{
    m_WithSegments = false;
    auto spectrum = Make();
    m_pSpectrum->m_FailCode = 8;
    try
    {
        spectrum->GetRawData();
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOContentsException& e)
    {
        EXPECT_EQ(e.GetCode(), 21);
    }
}

struct LookupCase
{
    uint32_t polarity;
    uint32_t acquisitionMode;
    bool negative;
    uint32_t mode;
};

class RecalibrationLookupTest : public SpectrumTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(RecalibrationLookupTest, PassesIndexPolarityModeAndOwnTransformator)
{
    m_pSpectrum->m_pParameter->m_Polarity = GetParam().polarity;
    m_pSpectrum->m_pParameter->m_AcquisitionMode = GetParam().acquisitionMode;
    m_pSpectrum->m_pParameter->m_Transformator = MakeLinear(1.0, 0.0);
    auto file = std::make_shared<CRecordingCalibrationFile>();
    EXPECT_FALSE(Make(file, 9)->HasRecalibration());
    ASSERT_EQ(file->m_Requests.size(), 1u);
    EXPECT_EQ(file->m_Requests[0].m_Index, 9u);
    EXPECT_EQ(file->m_Requests[0].m_Negative, GetParam().negative);
    EXPECT_EQ(file->m_Requests[0].m_Mode, GetParam().mode);
    EXPECT_TRUE(file->m_Requests[0].m_HadTransformator);
}

INSTANTIATE_TEST_SUITE_P(Codes, RecalibrationLookupTest,
                         ::testing::Values(LookupCase{0, 0, false, 1}, LookupCase{1, 2, true, 3},
                                           LookupCase{255, 1, true, 0}, LookupCase{2, 255, true, 0}));

TEST_F(SpectrumTest, RecalibrationFromTheCalibrationFileConvertsRawAxis)
{
    m_WithSegments = false;
    auto file = std::make_shared<CRecordingCalibrationFile>();
    file->m_Answer = MakeLinear(10.0, 0.5);
    auto spectrum = Make(file);
    EXPECT_TRUE(spectrum->HasRecalibration());
    std::vector<double> masses;
    spectrum->GetRawData()->GetRecalibratedMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{10.5, 20.5}));
    spectrum->GetReducedData()->GetRecalibratedMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{15.5}));
    // The lookup is made anew for each question and each data object.
    EXPECT_EQ(file->m_Requests.size(), 3u);
}

TEST_F(SpectrumTest, AnalysisWithoutCalibrationFileHasNoRecalibration)
{
    CScratchDir folder("nocalibrator");
    auto file = std::make_shared<CCalibratorAmiInterface>();
    EXPECT_FALSE(file->LoadReferenceCalibrators(folder.Str().c_str()));
    m_pSpectrum->m_pParameter->m_Transformator = MakeLinear(10.0, 0.5);
    auto spectrum = Make(file);
    EXPECT_FALSE(spectrum->HasRecalibration());
    std::vector<double> recalibrated;
    std::vector<double> masses;
    spectrum->GetReducedData()->GetRecalibratedMasses(recalibrated);
    spectrum->GetReducedData()->GetMasses(masses);
    EXPECT_EQ(recalibrated, masses);
    EXPECT_FALSE(Make(nullptr)->HasRecalibration());
}

} // namespace
