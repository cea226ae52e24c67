// The spectra adapter: index defaults, data arrays, parameter flattening,
// refresh and the mapping of failures onto the adapter exceptions.
#include "automation/adapter/SIVAException.h"
#include "automation/adapter/SIVASpectra.h"
#include "tests/automation/GenericFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace KORU::HALBERDACCESS;
using KORU::TEST::CFakeGenericAnalysis;
using KORU::TEST::CFakeGenericMeta;
using KORU::TEST::CFakeGenericRawData;
using KORU::TEST::CFakeGenericReducedData;
using KORU::TEST::CFakeGenericSpectrum;

const std::string Path = "/data/run7";

class SIVASpectraTest : public ::testing::Test
{
protected:
    SIVASpectraTest()
    {
        m_pAnalysis->m_pMeta = m_pMeta;
        m_pMeta->m_InstrumentDescription = "bench instrument";
    }
    std::unique_ptr<SIVASpectra> Make()
    {
        return std::make_unique<SIVASpectra>(m_pAnalysis, m_pAnalysis->m_pMeta, Path);
    }
    // A spectrum with profile data only.
    std::shared_ptr<CFakeGenericSpectrum> AddProfileSpectrum()
    {
        auto spectrum = m_pAnalysis->AddSpectrum();
        spectrum->m_HasRaw = true;
        spectrum->m_pRaw = std::make_shared<CFakeGenericRawData>();
        spectrum->m_pRaw->m_Intensities = {10.0, 20.0};
        spectrum->m_pRaw->m_Masses = {100.0, 200.0};
        spectrum->m_pRaw->m_Recalibrated = {100.5, 200.5};
        return spectrum;
    }

    std::shared_ptr<CFakeGenericAnalysis> m_pAnalysis = std::make_shared<CFakeGenericAnalysis>();
    std::shared_ptr<CFakeGenericMeta> m_pMeta = std::make_shared<CFakeGenericMeta>();
};

TEST_F(SIVASpectraTest, SingleSpectrumHasRetentionTimeZero)
{
    m_pAnalysis->AddSpectrum()->m_pParameter->m_RetentionTime = 12.5;
    auto spectra = Make();
    EXPECT_EQ(spectra->GetRetentionTime(0), 0.0);

    m_pAnalysis->AddSpectrum()->m_pParameter->m_RetentionTime = 14.0;
    spectra = Make();
    EXPECT_EQ(spectra->GetRetentionTime(0), 12.5);
    EXPECT_EQ(spectra->GetRetentionTime(1), 14.0);
}

// Every indexed operation at an index outside the list, and at a spectrum
// without a parameter object, gives its default and raises nothing.
void ExpectDefaults(ISpectra& spectra, int32_t index)
{
    std::vector<double> x{1.0};
    std::vector<double> y{2.0};
    EXPECT_FALSE(spectra.GetXYValuesForSpectrum(SpectrumDataLine, index, x, y, false));
    EXPECT_FALSE(spectra.GetXYValuesForSpectrum(SpectrumDataProfile, index, x, y, true));
    EXPECT_EQ(x, std::vector<double>{1.0});
    EXPECT_EQ(y, std::vector<double>{2.0});
    EXPECT_FALSE(spectra.HasSpectrumType(SpectrumDataLine, index));
    EXPECT_FALSE(spectra.HasSpectrumType(SpectrumDataProfile, index));
    EXPECT_FALSE(spectra.HasRecalibratedData(index));
    EXPECT_TRUE(spectra.GetSpectrumParameters(index).empty());
    EXPECT_EQ(spectra.GetMSMSStage(index), 1u);
    EXPECT_EQ(spectra.GetRetentionTime(index), 0.0);
    EXPECT_EQ(spectra.GetPolarity(index), 255u);
    PELO::PrecursorMasses masses{{7.0}};
    std::vector<PELO::IsolationMode> isolation{PELO::IsolationOn};
    std::vector<PELO::FragmentationMode> fragmentation{PELO::FragmentationETD};
    spectra.GetParents(index, masses, isolation);
    spectra.GetParents(index, masses, fragmentation);
    EXPECT_EQ(masses, (PELO::PrecursorMasses{{7.0}}));
    EXPECT_EQ(isolation, std::vector<PELO::IsolationMode>{PELO::IsolationOn});
    EXPECT_EQ(fragmentation, std::vector<PELO::FragmentationMode>{PELO::FragmentationETD});
}

TEST_F(SIVASpectraTest, IndexOutsideTheListGivesDefaults)
{
    for (int i = 0; i < 2; ++i)
    {
        auto spectrum = AddProfileSpectrum();
        spectrum->m_pParameter->m_Stage = 3;
        spectrum->m_pParameter->m_RetentionTime = 5.0;
        spectrum->m_pParameter->m_Polarity = 1;
        spectrum->m_HasRecalibration = true;
    }
    auto spectra = Make();
    for (const int32_t index :
         {-1, 2, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    {
        SCOPED_TRACE(index);
        ExpectDefaults(*spectra, index);
    }
}

TEST_F(SIVASpectraTest, MissingParameterOrDataObjectGivesDefaults)
{
    auto spectrum = m_pAnalysis->AddSpectrum();
    spectrum->m_pParameter.reset();
    // The has-data tests promise data that the spectrum does not hand out.
    spectrum->m_HasRaw = true;
    spectrum->m_HasReduced = true;
    m_pAnalysis->AddSpectrum();
    auto spectra = Make();
    std::vector<double> x{1.0};
    std::vector<double> y{2.0};
    EXPECT_FALSE(spectra->GetXYValuesForSpectrum(SpectrumDataLine, 0, x, y, false));
    EXPECT_FALSE(spectra->GetXYValuesForSpectrum(SpectrumDataProfile, 0, x, y, false));
    EXPECT_EQ(x, std::vector<double>{1.0});
    EXPECT_EQ(y, std::vector<double>{2.0});
    EXPECT_TRUE(spectra->GetSpectrumParameters(0).empty());
    EXPECT_EQ(spectra->GetMSMSStage(0), 1u);
    EXPECT_EQ(spectra->GetRetentionTime(0), 0.0);
    EXPECT_EQ(spectra->GetPolarity(0), 255u);
}

// Reading an analysis through the adapter builds no object graph: a
// spectrum is made for a run of calls on one index and let go afterwards.
TEST_F(SIVASpectraTest, SpectraMadeOnRequestAreMadeOncePerRunOfCallsAndNotKept)
{
    AddProfileSpectrum()->m_pParameter->m_Polarity = 1;
    AddProfileSpectrum()->m_pParameter->m_Polarity = 0;
    m_pAnalysis->m_MakeOnRequest = true;
    const int& made = *m_pAnalysis->m_pMade;
    auto spectra = Make();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 2);
    EXPECT_EQ(made, 0) << "listing makes no spectrum";

    std::vector<double> x;
    std::vector<double> y;
    EXPECT_TRUE(spectra->HasSpectrumType(SpectrumDataProfile, 0));
    EXPECT_TRUE(spectra->GetXYValuesForSpectrum(SpectrumDataProfile, 0, x, y, false));
    EXPECT_EQ(spectra->GetPolarity(0), 1u);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(spectra->GetPolarity(1), 0u);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(spectra->GetPolarity(0), 1u);
    EXPECT_EQ(made, 3) << "the list keeps none of the spectra it made";
    EXPECT_EQ(spectra->GetPolarity(2), 255u) << "outside the list nothing is made";
    EXPECT_EQ(made, 3);

    // After a refresh the list is read again and the spectrum made anew.
    spectra->Refresh();
    EXPECT_EQ(spectra->GetPolarity(0), 1u);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(m_pAnalysis->m_GetSpectraCalls, 2);
}

TEST_F(SIVASpectraTest, ProfileOnlySpectrum)
{
    AddProfileSpectrum();
    auto spectra = Make();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 1);
    EXPECT_TRUE(spectra->HasSpectrumType(SpectrumDataProfile, 0));
    EXPECT_FALSE(spectra->HasSpectrumType(SpectrumDataLine, 0));
    EXPECT_FALSE(spectra->HasSpectrumType(3, 0));

    std::vector<double> x;
    std::vector<double> y;
    EXPECT_TRUE(spectra->GetXYValuesForSpectrum(SpectrumDataProfile, 0, x, y, false));
    EXPECT_EQ(x, (std::vector<double>{100.0, 200.0}));
    EXPECT_EQ(y, (std::vector<double>{10.0, 20.0}));
    EXPECT_TRUE(spectra->GetXYValuesForSpectrum(SpectrumDataProfile, 0, x, y, true));
    EXPECT_EQ(x, (std::vector<double>{100.5, 200.5}));

    std::vector<double> untouchedX{9.0};
    std::vector<double> untouchedY{8.0};
    EXPECT_FALSE(spectra->GetXYValuesForSpectrum(SpectrumDataLine, 0, untouchedX, untouchedY, false));
    EXPECT_FALSE(spectra->GetXYValuesForSpectrum(3, 0, untouchedX, untouchedY, false));
    EXPECT_EQ(untouchedX, std::vector<double>{9.0});
    EXPECT_EQ(untouchedY, std::vector<double>{8.0});
}

TEST_F(SIVASpectraTest, LineDataAndRecalibrationTest)
{
    auto spectrum = m_pAnalysis->AddSpectrum();
    spectrum->m_HasReduced = true;
    spectrum->m_HasRecalibration = true;
    spectrum->m_pReduced = std::make_shared<CFakeGenericReducedData>();
    spectrum->m_pReduced->m_Intensities = {1.0};
    spectrum->m_pReduced->m_Masses = {500.0};
    spectrum->m_pReduced->m_Recalibrated = {500.25};
    auto spectra = Make();
    std::vector<double> x;
    std::vector<double> y;
    EXPECT_TRUE(spectra->GetXYValuesForSpectrum(SpectrumDataLine, 0, x, y, true));
    EXPECT_EQ(x, std::vector<double>{500.25});
    EXPECT_EQ(y, std::vector<double>{1.0});
    EXPECT_TRUE(spectra->HasRecalibratedData(0));
    EXPECT_FALSE(spectra->GetXYValuesForSpectrum(SpectrumDataProfile, 0, x, y, true));
}

// (type, name, group, number or text) of one listed parameter.
struct Listed
{
    uint32_t type;
    std::string name;
    std::string group;
    double value;
    std::string text;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> Flatten(const SingleParameterList& list)
{
    std::vector<Listed> out;
    for (const auto& p : list)
    {
        Listed l{p->GetType(), p->GetName(), p->GetGroup(), 0.0, ""};
        p->GetValue(l.value);
        p->GetText(l.text);
        out.push_back(l);
    }
    return out;
}

TEST_F(SIVASpectraTest, ParametersWithoutDefinitionsListOnlyInstrumentType)
{
    auto spectrum = m_pAnalysis->AddSpectrum();
    spectrum->m_pParameter->m_Ints = {{1, 5}};
    spectrum->m_pParameter->m_Doubles = {{2, 0.5}};
    spectrum->m_pParameter->m_Strings = {{3, "x"}};
    auto spectra = Make();
    EXPECT_EQ(
        Flatten(spectra->GetSpectrumParameters(0)),
        (std::vector<Listed>{{SingleParameterText, "Instrument Type", "Other", 0.0, "bench instrument"}}));
}

TEST_F(SIVASpectraTest, ParametersAreFlattenedByTheirDefinitions)
{
    m_pMeta->m_Ints[1] =
        CFakeGenericMeta::Definition<int32_t>(1, "Polarity", "Scan", "0:positive;1:negative");
    m_pMeta->m_Ints[4] = CFakeGenericMeta::Definition<int32_t>(4, "Averages", "Scan");
    m_pMeta->m_Doubles[2] = CFakeGenericMeta::Definition<double>(2, "Voltage", "Source");
    m_pMeta->m_Strings[3] = CFakeGenericMeta::Definition<std::string>(3, "Comment", "Other");
    auto spectrum = m_pAnalysis->AddSpectrum();
    // Key 2 among the integers has only a double definition; key 9 has none.
    spectrum->m_pParameter->m_Ints = {{4, 16}, {1, 1}, {2, 7}, {9, 3}, {1, 2}};
    spectrum->m_pParameter->m_Doubles = {{2, 4.5}, {3, 1.0}};
    spectrum->m_pParameter->m_Strings = {{3, "calibrated"}, {1, "no"}};
    auto spectra = Make();
    EXPECT_EQ(Flatten(spectra->GetSpectrumParameters(0)),
              (std::vector<Listed>{{SingleParameterText, "Instrument Type", "Other", 0.0, "bench instrument"},
                                   {SingleParameterNumber, "Averages", "Scan", 16.0, ""},
                                   {SingleParameterText, "Polarity", "Scan", 0.0, "negative"},
                                   {SingleParameterNumber, "Polarity", "Scan", 2.0, ""},
                                   {SingleParameterNumber, "Voltage", "Source", 4.5, ""},
                                   {SingleParameterText, "Comment", "Other", 0.0, "calibrated"}}));
}

TEST_F(SIVASpectraTest, WithoutMetaInformationTheInstrumentTypeIsEmpty)
{
    m_pAnalysis->m_pMeta.reset();
    m_pAnalysis->AddSpectrum()->m_pParameter->m_Ints = {{1, 1}};
    auto spectra = Make();
    EXPECT_EQ(Flatten(spectra->GetSpectrumParameters(0)),
              (std::vector<Listed>{{SingleParameterText, "Instrument Type", "Other", 0.0, ""}}));
}

TEST_F(SIVASpectraTest, MalformedEnumerationFailsTheWholeList)
{
    m_pMeta->m_Ints[1] = CFakeGenericMeta::Definition<int32_t>(1, "Mode", "Scan", "0:Off;1:On;");
    m_pAnalysis->AddSpectrum()->m_pParameter->m_Ints = {{1, 1}};
    auto spectra = Make();
    try
    {
        spectra->GetSpectrumParameters(0);
        FAIL() << "no adapter exception";
    }
    catch (const SIVAUnexpectedException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Something unexpected happened.");
        EXPECT_EQ(e.GetFunctionName(), "GetSpectrumParameters");
    }
}

TEST_F(SIVASpectraTest, PrecursorDataOfBothForms)
{
    auto parameter = m_pAnalysis->AddSpectrum()->m_pParameter;
    parameter->m_IsolationModes = {0, 1};
    parameter->m_IsolationMasses = {{-1.0}, {622.5}};
    parameter->m_FragmentationModes = {3, 4};
    parameter->m_FragmentationMasses = {{311.0}, {0.0}};
    auto spectra = Make();
    PELO::PrecursorMasses masses;
    std::vector<PELO::IsolationMode> isolation{PELO::IsolationUnknown};
    spectra->GetParents(0, masses, isolation);
    EXPECT_EQ(masses, (PELO::PrecursorMasses{{-1.0}, {622.5}}));
    EXPECT_EQ(isolation, (std::vector<PELO::IsolationMode>{PELO::IsolationOff, PELO::IsolationOn}));
    std::vector<PELO::FragmentationMode> fragmentation;
    spectra->GetParents(0, masses, fragmentation);
    EXPECT_EQ(masses, (PELO::PrecursorMasses{{311.0}, {0.0}}));
    EXPECT_EQ(fragmentation, (std::vector<PELO::FragmentationMode>{PELO::FragmentationCIDOfCombined,
                                                                   PELO::FragmentationETDOfCombined}));
}

TEST_F(SIVASpectraTest, RefreshRebuildsTheList)
{
    m_pAnalysis->AddSpectrum();
    auto spectra = Make();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 1);
    m_pAnalysis->AddSpectrum();
    m_pAnalysis->AddSpectrum();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 1);
    spectra->Refresh();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 3);
}

TEST_F(SIVASpectraTest, EmptyListIsAskedForAgainOnEveryCall)
{
    auto spectra = Make();
    EXPECT_EQ(m_pAnalysis->m_GetSpectraCalls, 1);
    EXPECT_EQ(spectra->GetPolarity(0), 255u);
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 0);
    EXPECT_EQ(m_pAnalysis->m_GetSpectraCalls, 3);
    // Spectra that appeared meanwhile are picked up.
    m_pAnalysis->AddSpectrum()->m_pParameter->m_Polarity = 1;
    EXPECT_EQ(spectra->GetPolarity(0), 1u);
}

struct FailingOperation
{
    const char* name;
    std::function<void(ISpectra&)> call;
};

class SIVASpectraFailureTest : public SIVASpectraTest, public ::testing::WithParamInterface<FailingOperation>
{
};

TEST_P(SIVASpectraFailureTest, MapsUnderTheOperationsName)
{
    auto spectrum = AddProfileSpectrum();
    spectrum->m_HasReduced = true;
    spectrum->m_pReduced = std::make_shared<CFakeGenericReducedData>();
    auto raise = [] { throw PELO::PELOContentsException(PELO::CodeCorruptContent); };
    spectrum->m_Fail.raise = raise;
    spectrum->m_pParameter->m_Fail.raise = raise;
    spectrum->m_pRaw->m_Fail.raise = raise;
    spectrum->m_pReduced->m_Fail.raise = raise;
    auto spectra = Make();
    try
    {
        GetParam().call(*spectra);
        FAIL() << "no adapter exception";
    }
    catch (const SIVAAnalysisCorruptException& e)
    {
        EXPECT_EQ(e.GetFunctionName(), GetParam().name);
        EXPECT_EQ(e.GetMessage(), "The analysis file /data/run7/analysis.kez is corrupt.");
    }
}

std::vector<double> g_X;
std::vector<double> g_Y;
PELO::PrecursorMasses g_Masses;
std::vector<PELO::IsolationMode> g_Isolation;
std::vector<PELO::FragmentationMode> g_Fragmentation;

INSTANTIATE_TEST_SUITE_P(
    Operations, SIVASpectraFailureTest,
    ::testing::Values(
        FailingOperation{"GetXYValuesForSpectrum", [](ISpectra& s)
                         { s.GetXYValuesForSpectrum(SpectrumDataProfile, 0, g_X, g_Y, false); }},
        FailingOperation{"HasSpectrumType", [](ISpectra& s) { s.HasSpectrumType(SpectrumDataLine, 0); }},
        FailingOperation{"HasRecalibratedData", [](ISpectra& s) { s.HasRecalibratedData(0); }},
        FailingOperation{"GetSpectrumParameters", [](ISpectra& s) { s.GetSpectrumParameters(0); }},
        FailingOperation{"GetMSMSStage", [](ISpectra& s) { s.GetMSMSStage(0); }},
        FailingOperation{"GetParents", [](ISpectra& s) { s.GetParents(0, g_Masses, g_Isolation); }},
        FailingOperation{"GetParents", [](ISpectra& s) { s.GetParents(0, g_Masses, g_Fragmentation); }},
        FailingOperation{"GetRetentionTime", [](ISpectra& s) { s.GetRetentionTime(0); }},
        FailingOperation{"GetPolarity", [](ISpectra& s) { s.GetPolarity(0); }}));

TEST_F(SIVASpectraTest, RefillFailureIsMappedOnlyWhereTheGuardCoversIt)
{
    auto spectra = Make();
    m_pAnalysis->m_SpectraFail.raise = [] { throw PELO::PELOFileException(PELO::CodeNoAnalysis); };
    std::vector<double> x;
    std::vector<double> y;
    EXPECT_THROW(spectra->GetXYValuesForSpectrum(SpectrumDataLine, 0, x, y, false), PELO::PELOFileException);
    EXPECT_THROW(spectra->HasSpectrumType(SpectrumDataLine, 0), PELO::PELOFileException);
    EXPECT_THROW(spectra->HasRecalibratedData(0), PELO::PELOFileException);
    EXPECT_THROW(spectra->GetNumberOfSpectra(), SIVANoAnalysisException);
    EXPECT_THROW(spectra->GetPolarity(0), SIVANoAnalysisException);
}

TEST(SIVASpectraConstructionTest, EmptyAnalysisIsRefused)
{
    EXPECT_THROW(SIVASpectra(nullptr, nullptr, Path), SIVAUnexpectedException);
}

} // namespace
