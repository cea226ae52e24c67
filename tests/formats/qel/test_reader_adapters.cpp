// The QEL analysis through the format-neutral read interfaces, over the
// whole analysis folder of the reader fixture: registration under kind 16,
// the acquired-data adapter, spectra with their parameter, profile and line
// adapters, and the meta-information adapters.
#include "ReaderAnalysisFixture.h"
#include "ReaderTestEnvironment.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelReadAcqData.h"
#include "formats/qel/adapters/QelReadSpectrum.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "platform/Clock.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using namespace KORU::OMRA::READ;

// The initialiser registers the environment before main runs, and googletest takes ownership of
// the object, so it is not deleted here. The pointer itself is not used.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

// Every test needs the library's creators in the registry before it opens a folder. SetUp runs
// once per test, so initialisation has to succeed when it is repeated in the same process.
class ReaderAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(KORU::OMRA::QEL::InitialiseLibrary()); }

    // The analysis file alone carries its index and quick information; with
    // the index companion the quick information is that of the (missing)
    // quick-information companion.
    std::shared_ptr<KORU::OMRA::READ::IAcquiredData> OpenFixture(bool withCompanion = false)
    {
        const CAnalysisFixture fixture;
        if (withCompanion)
        {
            fixture.WriteAll(m_Dir.Path());
        }
        else
        {
            fixture.WriteAnalysis(m_Dir.Path());
        }
        return KORU::OMRA::READ::IAcquiredData::Open(m_Dir.Path());
    }

    // As a fixture member the folder is destroyed after the local objects of a test body, so
    // adapters that have files open in it are gone first.
    KORU::TEST::CScratchDir m_Dir{"qeladapters"};
};

TEST_F(ReaderAdapterTest, FolderOpensThroughTheRegistryUnderKind16)
{
    EXPECT_TRUE(KORU::OMRA::QEL::InitialiseLibrary()) << "a second initialisation finds its creator";
    auto analysis = OpenFixture();
    ASSERT_TRUE(analysis);
    // The folder was opened through the neutral interface only; the concrete type shows which
    // creator the registry chose.
    EXPECT_NE(dynamic_cast<CQelReadAcqData*>(analysis.get()), nullptr);

    KORU::DRL::GENERIC::CGuid guid;
    // Throughout these adapters 2 stands for delivered and 0 for not available. Neither is a plain
    // success flag, so the value has to be compared.
    EXPECT_EQ(analysis->GetAnalysisGuid(guid), 2u);
    EXPECT_EQ(guid, kFixtureGuid);
    KORU::OMRA::WRITE::AcquiredDataCreator writer = nullptr;
    EXPECT_TRUE(LookUpAcquiredDataCreator(KORU::OMRA::WRITE::CreatorRegistry::Instance(), writer, 16))
        << "the writer is registered as well";
    EXPECT_EQ(analysis->QueryAuxiliaryFlag(), 1u);
    EXPECT_FALSE(analysis->IsAcquiring());
    const AcquisitionKind kind = analysis->GetAcquisitionKind();
    EXPECT_EQ(kind.m_Second, 2u);

    CalibrationStateList states;
    // An empty list can come with status 2: the question was answered and there are no states.
    // Asking for the spectra of a particular state gives 0xFFFFFFFF instead of the usual 0.
    EXPECT_EQ(analysis->GetCalibrationStates(states), 2u);
    EXPECT_TRUE(states.empty());
    SpectrumList none;
    EXPECT_EQ(analysis->GetSpectraOfCalibrationState(none, kFixtureGuid), 0xFFFFFFFFu);
    EXPECT_TRUE(none.empty());
}

TEST_F(ReaderAdapterTest, SpectraCarryRetentionTimesAndSegments)
{
    auto analysis = OpenFixture();
    SpectrumList spectra;
    ASSERT_EQ(analysis->GetSpectra(spectra), SeriesRetentionTime);
    ASSERT_EQ(spectra.size(), 3u);
    // Listing builds no spectrum: each is made from the quick information
    // when it is asked for, and one not kept is made anew.
    for (size_t i = 0; i < spectra.size(); ++i)
    {
        EXPECT_TRUE(spectra.IsMadeOnRequest(i));
    }
    // Peek does not keep what it makes, so two calls give two objects. Both must still carry the
    // same data, which the loop below checks on each.
    const auto once = spectra.Peek(1);
    const auto again = spectra.Peek(1);
    EXPECT_NE(once, again);
    for (const auto& made : {once, again})
    {
        std::shared_ptr<IMSSpectrumParameter> times;
        ASSERT_EQ(made->GetSpectrumParameter(times), 2u);
        double made_seconds = 0.0;
        ASSERT_EQ(times->GetRetentionTime(made_seconds), 2u);
        EXPECT_DOUBLE_EQ(made_seconds, 0.02);
    }

    RetentionTimeIndex index;
    ASSERT_EQ(analysis->GetRetentionTimeIndex(index), 2u);
    // Each time leads to the position of its spectrum in the list, counted from 0.
    const RetentionTimeIndex expected{{0.01, 0}, {0.02, 1}, {0.03, 2}};
    EXPECT_EQ(index, expected);

    // Starts at a value that is no valid result here, so that an index of 0 is known to have been
    // written.
    uint32_t segment = 99;
    ASSERT_EQ(spectra[0]->GetSegmentIndex(segment), 2u);
    EXPECT_EQ(segment, 0u);
    ASSERT_EQ(spectra[2]->GetSegmentIndex(segment), 2u);
    EXPECT_EQ(segment, 1u);

    std::shared_ptr<IMSSpectrumParameter> parameter;
    ASSERT_EQ(spectra[1]->GetSpectrumParameter(parameter), 2u);
    double seconds = 0.0;
    ASSERT_EQ(parameter->GetRetentionTime(seconds), 2u);
    EXPECT_DOUBLE_EQ(seconds, 0.02);

    // A complete list is left as it is.
    SpectrumList copy = spectra;
    EXPECT_EQ(analysis->GetSpectraUpToCount(copy), 2u);
    EXPECT_EQ(copy, spectra);
    // A list that is short by one gets exactly the missing spectrum.
    copy.pop_back();
    EXPECT_EQ(analysis->GetSpectraUpToCount(copy), 2u);
    ASSERT_EQ(copy.size(), 3u);
    // Entry 0 was built by indexing before the list was copied, so the equality shows that the
    // update leaves existing entries alone and does not make them anew.
    EXPECT_EQ(copy[0], spectra[0]);

    SegmentList segments;
    EXPECT_EQ(analysis->GetSegments(segments), 2u);
    EXPECT_EQ(segments.size(), 2u);
}

TEST_F(ReaderAdapterTest, WhileAcquiringWithoutQuickInformationNoSpectrumIsBuilt)
{
    const CAnalysisFixture fixture;
    fixture.WriteAll(m_Dir.Path());
    // Holding the analysis file open for writing is what makes the analysis count as running. The
    // object has to stay alive until the end of the test, because the state is asked for after
    // opening.
    CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(m_Dir.Path().string() + "/analysis.qel", CFileAccessLOWSTDIO::ModeReadWriteExisting));
    auto analysis = KORU::OMRA::READ::IAcquiredData::Open(m_Dir.Path());
    ASSERT_TRUE(analysis->IsAcquiring());
    SpectrumList spectra;
    // The index already lists spectra, but during an acquisition the list follows the quick
    // information, which is empty here.
    EXPECT_EQ(analysis->GetSpectra(spectra), SeriesWithoutRetentionTimes);
    EXPECT_TRUE(spectra.empty()) << "the quick information is behind the index";
    // Filled beforehand to show that the index is emptied even though the status is 0.
    RetentionTimeIndex index{{1.0, 1}};
    EXPECT_EQ(analysis->GetRetentionTimeIndex(index), 0u);
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(analysis->Refresh(), 2u) << "an empty table is a table";
}

TEST_F(ReaderAdapterTest, FinishedWithoutQuickInformationListsTheIndexWithTheConditionsTimes)
{
    // The same files as in the test before, but nobody holds the analysis file open, so the run
    // counts as finished and the spectra are listed from the index.
    auto analysis = OpenFixture(true);
    ASSERT_FALSE(analysis->IsAcquiring());
    SpectrumList spectra;
    EXPECT_EQ(analysis->GetSpectra(spectra), SeriesRetentionTime);
    ASSERT_EQ(spectra.size(), 3u);
    // Time stamps 1000, 2000, 3000 of 10 microseconds; segments 1, 1, 2.
    const double seconds[] = {0.01, 0.02, 0.03};
    const uint32_t segmentIndexes[] = {0, 0, 1};
    for (size_t i = 0; i < spectra.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::shared_ptr<IMSSpectrumParameter> parameter;
        ASSERT_EQ(spectra[i]->GetSpectrumParameter(parameter), 2u);
        double time = 0.0;
        EXPECT_EQ(parameter->GetRetentionTime(time), 2u);
        EXPECT_DOUBLE_EQ(time, seconds[i]);
        uint32_t segment = 99;
        EXPECT_EQ(spectra[i]->GetSegmentIndex(segment), 2u);
        EXPECT_EQ(segment, segmentIndexes[i]);
    }
    RetentionTimeIndex index;
    // The spectra above have times, taken from their conditions, yet this index is built from the
    // quick-information table alone. Code that needs times in this case has to ask each spectrum.
    EXPECT_EQ(analysis->GetRetentionTimeIndex(index), 0u) << "the index holds what the table holds";
}

TEST_F(ReaderAdapterTest, ProfileAndLineDataDeliverIntensitiesAndMasses)
{
    auto analysis = OpenFixture();
    SpectrumList spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 3u);

    std::shared_ptr<IMSSpectrumRawData> raw;
    ASSERT_EQ(spectra[0]->GetRawData(raw), 2u);
    EXPECT_EQ(raw->GetDataType(), IntensityReal32);
    // Used for each getter in turn, which works because a getter replaces the content.
    std::vector<double> values;
    raw->GetIntensity(values);
    EXPECT_EQ(values, (std::vector<double>{5.0, 6.0, 7.0, 8.0}));
    raw->GetMZ(values);
    // The calibration maps point i to 100 + 0.5 x i, so the four points run from 100.0 to 101.5.
    EXPECT_EQ(values, (std::vector<double>{100.0, 100.5, 101.0, 101.5}));

    std::shared_ptr<IMSSpectrumReducedData> line;
    ASSERT_EQ(spectra[0]->GetReducedData(line), 2u);
    line->GetIntensity(values);
    EXPECT_EQ(values, kLine1Intensities);
    line->GetRawAxis(values);
    EXPECT_EQ(values, kLine1Positions);
    line->GetMZ(values);
    EXPECT_EQ(values, (std::vector<double>{105.0, 110.0, 115.0}));

    // Spectrum 2 has no profile, spectrum 3 no lines.
    EXPECT_EQ(spectra[1]->GetRawData(raw), 0u);
    EXPECT_FALSE(raw);
    EXPECT_EQ(spectra[2]->GetReducedData(line), 0u);
    EXPECT_FALSE(line);
    // This profile uses the other number type and its own calibration: its two points lie at 0 and
    // 2, not at 100 and 100.5.
    ASSERT_EQ(spectra[2]->GetRawData(raw), 2u);
    EXPECT_EQ(raw->GetDataType(), IntensityReal64);
    raw->GetIntensity(values);
    EXPECT_EQ(values, kScan3Values);
    raw->GetMZ(values);
    EXPECT_EQ(values, (std::vector<double>{0.0, 2.0}));
}

TEST_F(ReaderAdapterTest, ChildAdaptersAreSharedWhileHeld)
{
    auto analysis = OpenFixture();
    SpectrumList spectra;
    analysis->GetSpectra(spectra);
    std::shared_ptr<IMSSpectrumRawData> first;
    std::shared_ptr<IMSSpectrumRawData> second;
    spectra[0]->GetRawData(first);
    spectra[0]->GetRawData(second);
    // Two requests give one object as long as somebody holds it.
    EXPECT_EQ(first, second);
    // After the last holder lets go, the next request must still deliver an adapter. It is not
    // compared with the released one, since a new object may get the same address.
    first.reset();
    second.reset();
    spectra[0]->GetRawData(first);
    ASSERT_TRUE(first);
    std::shared_ptr<IMSSpectrumRawData> third;
    spectra[0]->GetRawData(third);
    EXPECT_EQ(first, third);
}

TEST_F(ReaderAdapterTest, SpectrumParametersFromTheCondition)
{
    auto analysis = OpenFixture();
    SpectrumList spectra;
    analysis->GetSpectra(spectra);

    std::shared_ptr<IMSSpectrumParameter> msms;
    ASSERT_EQ(spectra[1]->GetSpectrumParameter(msms), 2u);
    std::vector<double> masses;
    ASSERT_EQ(msms->GetPrecursorMasses(masses), 2u);
    EXPECT_EQ(masses, std::vector<double>{500.5});
    SpectrumTypeKey key;
    msms->GetSpectrumKey(key);
    EXPECT_EQ(key.KeyValue, 2u) << "one precursor: MS level 2";
    uint32_t polarity = 99;
    uint32_t acquisition = 99;
    uint32_t scanMode = 99;
    EXPECT_EQ(msms->GetPolarity(polarity), 2u);
    msms->GetAcquisitionModeCode(acquisition);
    msms->GetScanModeCode(scanMode);
    // The key is made of the three codes and the MS level, in this order. The codes are read
    // through their own getters, so the test does not depend on their values in the fixture.
    EXPECT_EQ(key, SpectrumTypeKey(polarity, acquisition, scanMode, 2));

    std::shared_ptr<IMSSpectrumParameter> ms;
    ASSERT_EQ(spectra[0]->GetSpectrumParameter(ms), 2u);
    // The list still holds 500.5 from the other spectrum; status 0 has to come with an emptied
    // list.
    EXPECT_EQ(ms->GetPrecursorMasses(masses), 0u);
    EXPECT_TRUE(masses.empty());
    ms->GetSpectrumKey(key);
    // The level is 0 when the block is absent, so it cannot be read as the number of precursors
    // plus 1: one mass gives 2, no block gives 0.
    EXPECT_EQ(key.KeyValue, 0u) << "no precursor-mass block";
    CalibrationTransformatorPtr calibration;
    EXPECT_EQ(ms->GetCalibrationTransformator(calibration), 2u);
    EXPECT_TRUE(calibration);
}

TEST_F(ReaderAdapterTest, MetaInformationThroughItsAdapter)
{
    auto analysis = OpenFixture();
    std::shared_ptr<IAcquiredDataMetaInfo> meta;
    ASSERT_EQ(analysis->GetMetaInfo(meta), 2u);
    std::string text;
    EXPECT_EQ(meta->GetAnalysisName(text), 2u);
    EXPECT_EQ(text, "fixture run");
    EXPECT_EQ(meta->GetOperatorName(text), 2u);
    EXPECT_EQ(text, "Operator A");
    EXPECT_EQ(meta->GetSampleName(text), 2u);
    EXPECT_EQ(text, "Sample 1");
    // The text is still "Sample 1" from the call before, so this shows that a missing name clears
    // it.
    EXPECT_EQ(meta->GetMethodName(text), 0u);
    EXPECT_TRUE(text.empty());
    uint32_t ticks = 0;
    EXPECT_EQ(meta->GetTimeStampsPerSecond(ticks), 2u);
    // 100000 ticks per second are 10 microseconds each, which is how the stamp 1000 of the first
    // spectrum becomes 0.01 seconds.
    EXPECT_EQ(ticks, 100000u);
    ParameterKeyMap keys;
    ASSERT_EQ(meta->GetParameterKeys(keys), 2u);
    EXPECT_EQ(keys.at("Temperature"), 7);

    std::shared_ptr<IQuickInfo> quick;
    ASSERT_EQ(analysis->GetQuickInfo(quick), 2u);
    EXPECT_EQ(quick->GetNumberOfEntries(), 3u);
}

TEST_F(ReaderAdapterTest, CreationFailuresPassOn)
{
    std::shared_ptr<CQelReadAcqData> out;
    // A complete analysis is in place, so only the kind 17 can be the reason for the refusal.
    CAnalysisFixture().WriteAll(m_Dir.Path());
    try
    {
        CQelReadAcqData::Create(out, m_Dir.Path(), 17);
        FAIL() << "no exception";
    }
    catch (const COMRAFactoryException& e)
    {
        EXPECT_EQ(e.GetCode(), 55u);
    }
    EXPECT_FALSE(out);
    KORU::TEST::CScratchDir empty("qelempty");
    // Here the kind is right and the folder has no analysis. The caller's pointer stays empty in
    // both cases.
    EXPECT_THROW(CQelReadAcqData::Create(out, empty.Path(), 16), COMRABaseException);
    EXPECT_FALSE(out);
}

// Returns at once, so that waits for an acquisition cost no time.
class CNoWait : public KORU::PLATFORM::ISleeper
{
public:
    void SleepFor(std::chrono::milliseconds) override {}
};

// Adds one spectrum that has line data only. The parameter object and the lines are created by the
// writer, filled, and then handed back to it together; positions and intensities have the same
// number of values. The calibration keeps positions as masses, since 0 + 1 x value is the value.
void AddLineSpectrum(KORU::OMRA::WRITE::IAcquiredData& writer, double seconds)
{
    KORU::OMRA::WRITE::SpectrumParameterPtr parameter;
    writer.CreateSpectrumParameter(parameter);
    parameter->SetRetentionTime(seconds);
    parameter->SetCalibrationTransformator(MakeTestTransformator(0.0, 1.0));
    KORU::OMRA::WRITE::ReducedDataPtr lines;
    writer.CreateReducedData(lines);
    lines->SetRawAxis({1.0, 2.0});
    lines->SetIntensity({3.0, 4.0});
    KORU::DRL::GENERIC::CGuid spectrum;
    writer.AddReducedSpectrum(spectrum, parameter, lines);
}

// While an acquisition appends spectra, Refresh and the list update add
// exactly the new spectra behind the ones a caller holds.
TEST_F(ReaderAdapterTest, SpectraAppendedDuringAnAcquisitionExtendTheList)
{
    // Declared before the writer, so it is destroyed after it and also covers waits during the
    // writer's destruction.
    KORU::PLATFORM::CScopedSleeper noWait(std::make_shared<CNoWait>());
    auto writer = CQelWriteAcqData::Create(m_Dir.Path().string(), 16, 0, 0);
    std::shared_ptr<KORU::OMRA::WRITE::IAcquiredDataMetaInfo> meta;
    writer->GetMetaInfo(meta);
    meta->SetAnalysisName("running");
    writer->WriteMetaInfo(meta);
    AddLineSpectrum(*writer, 1.0);
    AddLineSpectrum(*writer, 2.0);

    // Opened while the writer is alive and after two spectra, so the first list is that of a run
    // in progress.
    auto analysis = KORU::OMRA::READ::IAcquiredData::Open(m_Dir.Path().string());
    SpectrumList spectra;
    EXPECT_EQ(analysis->GetSpectra(spectra), SeriesRetentionTime);
    ASSERT_EQ(spectra.size(), 2u);
    // No spectrum has been asked for when this copy is taken. The equalities below therefore need
    // both lists to hand out the same object for an entry.
    const SpectrumList before = spectra;

    AddLineSpectrum(*writer, 3.0);
    // Refresh has to come before the list update: it brings the third spectrum into the analysis,
    // and the update then extends the caller's list up to the new count.
    EXPECT_EQ(analysis->Refresh(), 2u);
    EXPECT_EQ(analysis->GetSpectraUpToCount(spectra), 2u);
    ASSERT_EQ(spectra.size(), 3u);
    EXPECT_EQ(spectra[0], before[0]);
    EXPECT_EQ(spectra[1], before[1]);
    std::shared_ptr<IMSSpectrumParameter> parameter;
    ASSERT_EQ(spectra[2]->GetSpectrumParameter(parameter), 2u);
    double seconds = 0.0;
    EXPECT_EQ(parameter->GetRetentionTime(seconds), 2u);
    EXPECT_DOUBLE_EQ(seconds, 3.0);
}

// A spectrum condition with the codes the test gives.
class CCodedCondition : public CSpectrumConditionImpl
{
public:
    // The base class is built on an empty source; the three overrides answer from the members, so
    // the codes do not depend on stored data.
    CCodedCondition(uint32_t polarity, uint32_t acquisition, uint32_t scanMode)
        : CSpectrumConditionImpl(nullptr, 1), m_Polarity(polarity), m_Acquisition(acquisition),
          m_ScanMode(scanMode)
    {
    }
    // The return value is the code itself, so polarity 0 also returns 0. The first case below
    // still expects status 2, which means that a return of 0 must not be taken for a failure.
    uint32_t GetPolarity(uint32_t& out) override { return out = m_Polarity; }
    uint32_t GetAcquisitionKind(uint32_t& out) override { return out = m_Acquisition; }
    uint32_t GetScanMode(uint32_t& out) override { return out = m_ScanMode; }

    uint32_t m_Polarity;
    uint32_t m_Acquisition;
    uint32_t m_ScanMode;
};

TEST(QelSpectrumParameter, KeyStatusFollowsTheCodes)
{
    // The value 255 marks an unset code, and one such code is enough to lower the status to 0.
    // Scan mode 254 is neither set properly nor unset and leads to an exception with code 25.
    const struct
    {
        uint32_t polarity, acquisition, scanMode;
        uint32_t status;
        bool throws;
    } cases[] = {
        {0, 1, 2, 2, false},   {255, 1, 2, 0, false}, {0, 1, 255, 0, false},
        {0, 255, 2, 0, false}, {0, 1, 254, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.polarity << " " << c.acquisition << " " << c.scanMode);
        CQELReadSpectrumParameter parameter(
            std::make_shared<CCodedCondition>(c.polarity, c.acquisition, c.scanMode), 0.0, false);
        // Starts with values that occur in no case, so that a field left unwritten is noticed.
        SpectrumTypeKey key(9, 9, 9, 9);
        if (c.throws)
        {
            try
            {
                parameter.GetSpectrumKey(key);
                // Records the failure without leaving the function, so the key check and the
                // remaining cases still run.
                ADD_FAILURE() << "no exception";
            }
            catch (const COMRAContentException& e)
            {
                EXPECT_EQ(e.GetCode(), 25u);
            }
        }
        else
        {
            EXPECT_EQ(parameter.GetSpectrumKey(key), c.status);
        }
        // Holds after the exception too: the codes are written before they are judged, so a caller
        // that catches it finds them in the key. The level is 0 in every case.
        EXPECT_EQ(key, SpectrumTypeKey(c.polarity, c.acquisition, c.scanMode, 0))
            << "the key is filled first";
    }

    // The last argument states that there is no retention time, so the 0.0 before it is ignored
    // and the caller's 4.0 stays. The polarity getter behaves differently: it writes the code 255
    // and reports status 0.
    CQELReadSpectrumParameter unset(std::make_shared<CCodedCondition>(255, 255, 255), 0.0, false);
    uint32_t code = 0;
    EXPECT_EQ(unset.GetPolarity(code), 0u);
    EXPECT_EQ(code, 255u);
    double seconds = 4.0;
    EXPECT_EQ(unset.GetRetentionTime(seconds), 0u);
    EXPECT_EQ(seconds, 4.0);
}

TEST(QelSpectrumParameter, EmptySourcesAreRefused)
{
    // Gives the code of a content exception, or 0 when nothing is thrown, so a missing refusal
    // shows up as a wrong number. Exceptions of another type pass through and fail the test.
    const auto code = [](const std::function<void()>& make)
    {
        try
        {
            make();
        }
        catch (const COMRAContentException& e)
        {
            return e.GetCode();
        }
        return 0u;
    };
    // The source is checked during construction, and each class has its own code, so the code
    // tells which of the two was given an empty pointer.
    EXPECT_EQ(code([] { CQelReadSpectrum s(nullptr, 0, 0.0, false, 0); }), 133u);
    EXPECT_EQ(code([] { CQELReadSpectrumParameter p(nullptr, 0.0, false); }), 137u);
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
