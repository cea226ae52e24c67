// A QEL analysis written through the write interfaces, opened by a client
// of the NUVO server through IDispatch by name, as a script does: for every
// spectrum the masses and intensities of its line and profile data equal
// what the folder holds (the written intensities, and masses of the written
// raw values under the spectrum's calibration).
#include "tests/automation/com/ClientTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "objectmodel/ZopObject.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORU::NUVOTEST
{
namespace
{

namespace DA = KORU::OMRA::WRITE;

// A time-of-flight calibration over the raw axis. Its index offset is 0:
// the stored calibration state holds the calibrator alone, without the
// transformator's index offset.
constexpr double kIndexOffset = 0.0;
constexpr double kC1 = 1.0e4;

// Both sides of the tests come through here: WriteFixture stores the calibration with each
// spectrum, and the tests build a second one for the expected masses. A changed constant therefore
// moves written and expected values together, without any number to adjust.
KORU::OMRA::CalibrationTransformatorPtr TofCalibration()
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, kIndexOffset, kC1);
    return transformator;
}

// What one spectrum of the fixture holds.
struct SpectrumFixture
{
    double retentionTime;
    // Empty means that WriteFixture sets scan mode code 0 and no precursor masses; otherwise the
    // code is 2.
    std::vector<double> precursors;
    std::vector<float> profile;
    // Positions on the raw axis, not masses; the expected masses are these values under the
    // calibration. The list has the same length as lineIntensities.
    std::vector<double> linePositions;
    std::vector<double> lineIntensities;
};

// The order matters: entry s is read back as Item s + 1. The entries cover the three ways to add a
// spectrum: profile with lines, lines alone, profile alone. Writer and tests call this separately,
// so it must give the same values on each call.
std::vector<SpectrumFixture> Fixture()
{
    std::vector<float> longProfile(700);
    for (size_t i = 0; i < longProfile.size(); ++i)
    {
        // A reproducible pattern without random numbers: i = 0, 1, 2, 3 give 3.25, 40.25, 77.25,
        // 13.25. As 37 and 101 share no factor, 101 points pass before a value comes back, so
        // points that are shifted or swapped show up. The added 0.25 is exact in a float.
        longProfile[i] = static_cast<float>(3.0 + static_cast<double>((i * 37u) % 101u)) + 0.25f;
    }
    return {
        {1.5, {}, {10.0f, 20.5f, 30.0f, 25.0f, 12.0f}, {400.0, 950.25, 1500.0}, {1200.0, 5000.5, 800.0}},
        {2.5, {609.28}, {}, {300.0, 720.0}, {900.0, 2600.0}},
        {4.0, {609.28, 397.21}, longProfile, {}, {}},
    };
}

// The function returns void because ASSERT_EQ needs that. A mismatch marks the test as failed and
// leaves this function alone; the caller goes on with its next line.
void Check(uint32_t status)
{
    ASSERT_EQ(status, 2u);
}

// Writes the whole fixture into the folder: meta information first, then one segment, then the
// spectra with the segment's GUID, and last Finish. The writer is local, so it is gone before a
// test opens the folder.
void WriteFixture(const std::string& folder)
{
    KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
        Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    // Each test here writes its own folder, so in one process this runs several times and has to
    // return true on each call.
    ASSERT_TRUE(KORU::OMRA::QEL::InitialiseLibrary());
    // The writer is made through the registry by its key, as a caller that knows no QEL class
    // would do it. The lookup stands after InitialiseLibrary, and the cast near the end confirms
    // that key 16 led to the QEL writer.
    const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
    ASSERT_NE(create, nullptr);
    const std::shared_ptr<DA::IAcquiredData> writer = create(folder, 0, 0);

    std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
    Check(writer->GetMetaInfo(meta));
    Check(meta->SetAnalysisName("end to end"));
    Check(meta->SetOperatorName("Operator E"));
    Check(writer->WriteMetaInfo(meta));
    std::shared_ptr<DA::ISegment> segmentData;
    Check(writer->CreateSegment(segmentData));
    // All spectra below are added under this one GUID, so it must have gone through AddSegment
    // before the loop starts.
    KORU::DRL::GENERIC::CGuid segment;
    Check(writer->AddSegment(segment, segmentData));

    for (const SpectrumFixture& f : Fixture())
    {
        DA::SpectrumParameterPtr parameter;
        Check(writer->CreateSpectrumParameter(parameter));
        Check(parameter->SetRetentionTime(f.retentionTime));
        Check(parameter->SetPolarity(0));
        Check(parameter->SetScanModeCode(f.precursors.empty() ? 0 : 2));
        Check(parameter->SetAcquisitionModeCode(1));
        Check(parameter->SetCalibrationTransformator(TofCalibration()));
        if (!f.precursors.empty())
        {
            Check(parameter->SetPrecursorMasses(f.precursors));
        }
        // Stays null when the entry has no profile, as lines does without line positions; the
        // choice of the Add call below rests on these two pointers.
        DA::RawDataPtr raw;
        if (!f.profile.empty())
        {
            Check(writer->CreateRawData(raw));
            Check(raw->SetIntensityReal32(f.profile));
            Check(raw->SetPointCount(static_cast<uint32_t>(f.profile.size())));
        }
        DA::ReducedDataPtr lines;
        if (!f.linePositions.empty())
        {
            Check(writer->CreateReducedData(lines));
            Check(lines->SetRawAxis(f.linePositions));
            Check(lines->SetIntensity(f.lineIntensities));
        }
        KORU::DRL::GENERIC::CGuid spectrum;
        // Entry 1 takes this branch, entry 3 the raw one and entry 2 the last. The last branch
        // hands over lines without a test, so a new fixture entry needs at least a profile or line
        // positions.
        if (raw && lines)
        {
            Check(writer->AddRawAndReducedSpectrumToSegment(spectrum, segment, parameter, raw, lines));
        }
        else if (raw)
        {
            Check(writer->AddRawSpectrumToSegment(spectrum, segment, parameter, raw));
        }
        else
        {
            Check(writer->AddReducedSpectrumToSegment(spectrum, segment, parameter, lines));
        }
    }
    // Finish is called on the concrete class, hence the cast. The pointer is borrowed; writer
    // keeps the ownership.
    auto* qel = dynamic_cast<KORU::OMRA::QEL::CQelWriteAcqData*>(writer.get());
    ASSERT_NE(qel, nullptr);
    qel->Finish();
}

using QelThroughTheServer = CProductServer;

// The tolerance is relative: an expected 500 may be off by 5e-7, while an expected 0 has to be met
// exactly. The sizes are asserted first, so the loop cannot index past the end of actual.
void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected,
                      const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::fabs(expected[i])) << what << " " << i;
    }
}

TEST_F(QelThroughTheServer, EverySpectrumDeliversTheValuesTheFolderHolds)
{
    const std::string folder = m_Dir.File("analysis");
    WriteFixture(folder);

    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    IDispatch* const dispatch = analysis.Get();
    LONG count = 0;
    const CComVariant collection = OpenSpectra(dispatch, folder, count);
    EXPECT_EQ(TextProperty(dispatch, "AnalysisName"), "end to end");
    EXPECT_EQ(TextProperty(dispatch, "OperatorName"), "Operator E");
    // A plain pointer taken from the variant, so collection has to stay alive for as long as
    // spectra is used.
    IDispatch* const spectra = AsDispatch(collection);
    ASSERT_NE(spectra, nullptr);
    const std::vector<SpectrumFixture> fixture = Fixture();
    // Asserted rather than expected, as the loop below asks for one item per fixture entry.
    ASSERT_EQ(count, static_cast<LONG>(fixture.size()));

    const KORU::OMRA::CalibrationTransformatorPtr calibration = TofCalibration();
    for (size_t s = 0; s < fixture.size(); ++s)
    {
        SCOPED_TRACE(s);
        const SpectrumFixture& f = fixture[s];
        // Item counts from 1: s = 0 asks for item 1.
        const CComVariant item = Get(spectra, "Item", {I4(static_cast<LONG>(s + 1))});
        IDispatch* const spectrum = AsDispatch(item);
        ASSERT_NE(spectrum, nullptr);
        const CComVariant retentionTime = Get(spectrum, "RetentionTime");
        // The type tag comes first, because dblVal is one member of a union and means something
        // only for VT_R8.
        ASSERT_EQ(retentionTime.vt, VT_R8);
        EXPECT_DOUBLE_EQ(retentionTime.dblVal, f.retentionTime);

        const CComVariant hasLine = Get(spectrum, "HasSpecType", {I4(SpectrumType_Line)});
        const CComVariant hasProfile = Get(spectrum, "HasSpecType", {I4(SpectrumType_Profile)});
        // A COM true is -1, not 1, so the flags are compared with VARIANT_FALSE.
        EXPECT_EQ(hasLine.boolVal != VARIANT_FALSE, !f.linePositions.empty());
        EXPECT_EQ(hasProfile.boolVal != VARIANT_FALSE, !f.profile.empty());

        std::vector<double> masses;
        std::vector<double> intensities;
        if (!f.linePositions.empty())
        {
            MassesAndIntensities(spectrum, SpectrumType_Line, masses, intensities);
            // Intensities are handed through and must be equal to the last bit. Masses are
            // computed, so they get the relative tolerance instead.
            EXPECT_EQ(intensities, f.lineIntensities);
            std::vector<double> expected;
            calibration->RawToMasses(f.linePositions, expected);
            ExpectSameValues(masses, expected, "line masses");
        }
        if (!f.profile.empty())
        {
            MassesAndIntensities(spectrum, SpectrumType_Profile, masses, intensities);
            // The client receives doubles. Widening a float to a double loses nothing, so exact
            // comparison holds here too.
            EXPECT_EQ(intensities, std::vector<double>(f.profile.begin(), f.profile.end()));
            // A profile is written without an axis, so its masses follow from the point numbers:
            // five points give the indices 0 to 4, which the calibration turns into masses.
            std::vector<uint32_t> indices(f.profile.size());
            for (uint32_t i = 0; i < indices.size(); ++i)
            {
                indices[i] = i;
            }
            std::vector<double> expected;
            calibration->IndicesToMasses(indices, expected);
            ExpectSameValues(masses, expected, "profile masses");
        }
    }
}

// The spectra are made when first read: a spectrum object that outlives the
// collection and the analysis object still reads its values, made only
// after both are gone.
TEST_F(QelThroughTheServer, SpectrumHeldAfterTheCollectionAndTheAnalysisAreReleasedReadsItsValues)
{
    const std::string folder = m_Dir.File("analysis");
    WriteFixture(folder);
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    LONG count = 0;
    CComVariant collection = OpenSpectra(analysis.Get(), folder, count);
    ASSERT_EQ(count, 3);
    // Item 3 has the 700 point profile and no lines; item 1 is checked for its retention time. The
    // two variants hold the references that keep the spectrum objects alive later on.
    const CComVariant last = Get(AsDispatch(collection), "Item", {I4(3)});
    const CComVariant first = Get(AsDispatch(collection), "Item", {I4(1)});
    // Both releases must come before the first value is read from either spectrum; reading earlier
    // would no longer test what happens after the owners are gone.
    collection.Clear();
    analysis.Release();

    // Copied by value, since the vector that Fixture returns is destroyed at the end of this
    // statement.
    const SpectrumFixture f = Fixture()[2];
    std::vector<double> masses;
    std::vector<double> intensities;
    MassesAndIntensities(AsDispatch(last), SpectrumType_Profile, masses, intensities);
    EXPECT_EQ(intensities, std::vector<double>(f.profile.begin(), f.profile.end()));
    EXPECT_EQ(masses.size(), f.profile.size());
    const CComVariant retentionTime = Get(AsDispatch(first), "RetentionTime");
    ASSERT_EQ(retentionTime.vt, VT_R8);
    EXPECT_DOUBLE_EQ(retentionTime.dblVal, Fixture()[0].retentionTime);
}

TEST_F(QelThroughTheServer, ExampleClientPrintsTheAnalysis)
{
    const std::string folder = m_Dir.File("analysis");
    WriteFixture(folder);
    const std::string output = m_Dir.File("client.txt");
    // The client runs as a process of its own and has to exit with 0; its output is read back from
    // the file afterwards.
    ASSERT_EQ(RunProgram(KORU_NUVO_CLIENT, {folder, "1000"}, output), 0);
    const std::string printed = ReadFile(output);
    EXPECT_NE(printed.find("AnalysisName: end to end"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OperatorName: Operator E"), std::string::npos) << printed;
    EXPECT_NE(printed.find("spectra: 3"), std::string::npos) << printed;

    // The client prints the line data of a spectrum that has them, else its
    // profile.
    const KORU::OMRA::CalibrationTransformatorPtr calibration = TofCalibration();
    for (const SpectrumFixture& f : Fixture())
    {
        std::vector<double> masses;
        std::vector<double> intensities;
        // The first spectrum has lines and a profile and must be printed with its three lines; the
        // third has no lines and falls to the profile branch.
        if (!f.linePositions.empty())
        {
            calibration->RawToMasses(f.linePositions, masses);
            intensities = f.lineIntensities;
        }
        else
        {
            std::vector<uint32_t> indices(f.profile.size());
            for (uint32_t i = 0; i < indices.size(); ++i)
                indices[i] = i;
            calibration->IndicesToMasses(indices, masses);
            intensities.assign(f.profile.begin(), f.profile.end());
        }
        // The label in front and the line break behind make this match a complete line: a list
        // with further values after the expected ones would not be found. Listed has to format
        // numbers as the client does.
        EXPECT_NE(printed.find("masses:      " + Listed(masses) + "\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("intensities: " + Listed(intensities) + "\n"), std::string::npos);
    }
}

} // namespace
} // namespace KORU::NUVOTEST
