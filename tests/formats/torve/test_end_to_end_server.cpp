// A TORVE tree written through the write interfaces, opened by a client of
// the NUVO server through IDispatch by name: the open leaves no error
// information, every spectrum delivers the written intensities and the
// masses of its written calibration, and a truncated "fid" costs only the
// profile of its own spectrum.
#include "tests/automation/com/ServerReadSupport.h"
#include "tests/formats/torve/TorveTestSupport.h"

#include "dataaccess/CreatorRegistry.h"
#include "formats/torve/TorveLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace KORU::NUVOTEST
{
namespace
{

namespace DA = KORU::OMRA::WRITE;
namespace T = KORU::TEST::TORVE;

// Both fixture spectra have this length, and with 32-bit values that makes a "fid" of 4000 bytes.
// The tests below repeat the number as a literal in the client's argument and in the printed point
// count, so those change with it.
constexpr size_t kPoints = 1000;

// What one spectrum is written from and later compared with, so the calibration and the
// intensities serve as both input and expectation.
struct SpectrumFixture
{
    KORU::QOR::CCalibrator calibration;
    std::vector<double> intensities;
};

// Builds the same two spectra on every call, so the writer and the later comparisons agree without
// sharing an object. The calibrations differ in kind, and the intensities in pattern, so spectra
// delivered in the wrong order would not match.
std::vector<SpectrumFixture> Fixture()
{
    std::vector<double> first(kPoints);
    std::vector<double> second(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        // Whole numbers from 0 to 1000 that wrap around: index 27 gives 999, index 28 gives 1036 %
        // 1001 = 35. Being whole, they pass through the 32-bit data file without rounding.
        first[i] = static_cast<double>((i * 37u) % 1001u);
        // Falls from 250 and turns negative, so the sign is covered too: index 45 gives 250 - 495
        // = -245, index 46 wraps to 250 - 3 = 247.
        second[i] = -static_cast<double>((i * 11u) % 503u) + 250.0;
    }
    return {{T::TofFacade(), first}, {T::LinearFacade(), second}};
}

// Writes the fixture spectra in order as a tree in the given folder. It returns void because the
// ASSERT macros need that; a failed one ends this function only, not the test that called it.
void WriteFixture(const std::string& folder)
{
    // Puts the creators into this process's registries, which the lookup below depends on. A test
    // may write several trees, so this runs repeatedly in one process.
    ASSERT_TRUE(KORU::OMRA::TORVE::InitialiseLibrary());
    const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1);
    ASSERT_NE(create, nullptr);
    const std::shared_ptr<DA::IAcquiredData> writer = create(folder, 0, 0);
    for (const SpectrumFixture& f : Fixture())
    {
        DA::SpectrumParameterPtr parameter;
        ASSERT_EQ(writer->CreateSpectrumParameter(parameter), 2u);
        // The facade is converted to the transformator form that the write interface takes. The
        // conversion needs the calibration-interface classes, which the global test environment of
        // TorveTestSupport.h registers before the first test runs.
        ASSERT_EQ(parameter->SetCalibrationTransformator(T::Transformator(f.calibration)), 2u);
        DA::RawDataPtr raw;
        ASSERT_EQ(writer->CreateRawData(raw), 2u);
        ASSERT_EQ(raw->SetIntensity(f.intensities), 2u);
        KORU::DRL::GENERIC::CGuid spectrum;
        // Joins the parameters and the raw data into one spectrum. The order of these calls
        // matters: the truncation test expects the first spectrum in subfolder "1". The identifier
        // is not used afterwards.
        ASSERT_EQ(writer->AddSpectrum(spectrum, parameter, raw), 2u);
    }
}

using TorveThroughTheServer = CProductServer;

TEST_F(TorveThroughTheServer, EverySpectrumDeliversItsIntensitiesAndTheMassesOfItsCalibration)
{
    const std::string folder = m_Dir.File("tree");
    WriteFixture(folder);

    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    // A borrowed pointer: analysis holds the reference and has to outlive every call made through
    // it.
    IDispatch* const dispatch = analysis.Get();
    LONG count = 0;
    const CComVariant collection = OpenSpectra(dispatch, folder, count);
    // The name is the last component of the opened path, not the whole path.
    EXPECT_EQ(TextProperty(dispatch, "AnalysisName"), "tree");
    IDispatch* const spectra = AsDispatch(collection);
    ASSERT_NE(spectra, nullptr);
    const std::vector<SpectrumFixture> fixture = Fixture();
    // Must hold before the loop, which takes its bounds from the fixture and asks the server for
    // each of those items.
    ASSERT_EQ(count, static_cast<LONG>(fixture.size()));
    for (size_t s = 0; s < fixture.size(); ++s)
    {
        SCOPED_TRACE(s);
        // The collection counts from 1, the fixture from 0, so s = 0 asks for item 1.
        const CComVariant item = Get(spectra, "Item", {I4(static_cast<LONG>(s + 1))});
        IDispatch* const spectrum = AsDispatch(item);
        ASSERT_NE(spectrum, nullptr);
        const CComVariant hasLine = Get(spectrum, "HasSpecType", {I4(SpectrumType_Line)});
        EXPECT_EQ(hasLine.boolVal, VARIANT_FALSE);
        std::vector<double> masses;
        std::vector<double> intensities;
        MassesAndIntensities(spectrum, SpectrumType_Profile, masses, intensities);
        // Compared exactly, without a tolerance, which works because the fixture's intensities are
        // whole numbers.
        EXPECT_EQ(intensities, fixture[s].intensities);
        // The expected masses come from the original facade at indexes 0 to 999. Exact equality
        // requires the calibration to survive writing and reading unchanged, hence constants that
        // the parameter keys can hold exactly.
        EXPECT_EQ(masses, T::FacadeMasses(fixture[s].calibration, kPoints));
    }
}

TEST_F(TorveThroughTheServer, TheOpenLeavesNoErrorInformation)
{
    const std::string folder = m_Dir.File("tree");
    WriteFixture(folder);
    const ServerRead read = ReadThroughTheServer(folder);
    ASSERT_EQ(read.open, S_OK) << read.openError;
    // Checked apart from the result code, since an open can return S_OK and still leave an error
    // object behind for the client to find.
    EXPECT_FALSE(read.errorAfterOpen) << read.errorTextAfterOpen;
    EXPECT_EQ(read.count, 2);
}

// Writes the same tree twice and damages one, so the intact read supplies the expectation for
// everything the damage must not touch.
TEST_F(TorveThroughTheServer, ATruncatedFidCostsOnlyTheProfileOfItsSpectrum)
{
    WriteFixture(m_Dir.File("intact"));
    WriteFixture(m_Dir.File("damaged"));
    // The first spectrum's data file ends after 10 of its 1000 values.
    std::filesystem::resize_file(m_Dir.File("damaged/1/fid"), 40);
    const ServerRead intact = ReadThroughTheServer(m_Dir.File("intact"));
    const ServerRead damaged = ReadThroughTheServer(m_Dir.File("damaged"));
    ASSERT_EQ(damaged.open, S_OK) << damaged.openError;
    EXPECT_FALSE(damaged.errorAfterOpen) << damaged.errorTextAfterOpen;
    ASSERT_EQ(damaged.count, 2);
    // The sizes are asserted before the loop, as it indexes both lists with the same s.
    ASSERT_EQ(damaged.spectra.size(), 2u);
    ASSERT_EQ(intact.spectra.size(), 2u);
    for (size_t s = 0; s < damaged.spectra.size(); ++s)
    {
        SCOPED_TRACE(s);
        const ServerSpectrum& actual = damaged.spectra[s];
        const ServerSpectrum& expected = intact.spectra[s];
        ExpectTheSummaryOfTheIntactSpectrum(actual, expected);
        // Without this, a profile that failed in both trees could pass for an agreement.
        EXPECT_EQ(expected.profile.hr, S_OK) << expected.profile.error;
        // The last argument says whether the profile must be lost: true for the first spectrum,
        // whose file was cut, false for the second, which has to equal the intact one.
        ExpectLostOrAsIntact(actual.profile, expected.profile, s == 0);
        if (s == 0)
        {
            // The client is told which file is damaged.
            EXPECT_EQ(actual.profile.error, "The analysis file " + m_Dir.File("damaged/1/fid") + " is corrupt.");
        }
        // The format has no line data.
        EXPECT_EQ(actual.line, expected.line);
    }
}

// Runs the example client as a program of its own and checks the text it prints, which is captured
// in a file of the scratch folder.
TEST_F(TorveThroughTheServer, ExampleClientPrintsTheTree)
{
    const std::string folder = m_Dir.File("tree");
    WriteFixture(folder);
    const std::string output = m_Dir.File("client.txt");
    ASSERT_EQ(RunProgram(KORU_NUVO_CLIENT, {folder, "1000"}, output), 0) << ReadFile(output);
    const std::string printed = ReadFile(output);
    EXPECT_NE(printed.find("AnalysisName: tree\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("spectra: 2\n"), std::string::npos) << printed;
    for (const SpectrumFixture& f : Fixture())
    {
        EXPECT_NE(printed.find("profile data: 1000 points\n"), std::string::npos) << printed;
        // The label, its padding and the number format of Listed have to match the client's output
        // character for character, so a change to the client's print format needs the same change
        // here.
        EXPECT_NE(printed.find("masses:      " + Listed(T::FacadeMasses(f.calibration, kPoints)) + "\n"),
                  std::string::npos);
        EXPECT_NE(printed.find("intensities: " + Listed(f.intensities) + "\n"), std::string::npos);
    }
}

} // namespace
} // namespace KORU::NUVOTEST
