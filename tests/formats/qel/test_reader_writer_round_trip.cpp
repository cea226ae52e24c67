// The reader over analyses that the library's own writer made, through the
// object factory: what was written comes back, from the index companion and
// from the in-file tables alike.
#include "QelTestSupport.h"
#include "ReaderTestEnvironment.h"

#include "formats/qel/factory/QELObjectFactory.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"
#include "formats/qel/writer/AnalysisWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;

namespace
{

// Registration has to happen before the tests run, and initializing this constant does it at
// program start. The framework takes ownership of the environment, so it is not deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

// WriteAnalysis and OpenReader meet only in the scratch folder and the factory: the first must
// have finished its files before the second opens them. ExpectWhatWasWritten holds the expected
// values, so a change to the written data has to be made in both places.
class ReaderWriterRoundTripTest : public ScratchFolderTest
{
protected:
    // Two segments; spectrum 0 with scan and line, spectrum 1 with a line,
    // spectrum 2 with a scan.
    void WriteAnalysis()
    {
        const uint32_t timeStampBase = 10;
        auto writer = MakeFactoryObject<WRITE::IAnalysis>(
            m_Factory, m_Factory->CreateWriteAnalysis(m_Dir, &timeStampBase),
            &IQELObjectFactory::ReleaseWriteAnalysis);
        auto metaInfo = MakeFactoryObject<WRITE::IAnalysisMetaInfo>(
            m_Factory, m_Factory->CreateAnalysisMetaInfo(), &IQELObjectFactory::ReleaseAnalysisMetaInfo);
        metaInfo->SetAnalysisName("round trip");
        metaInfo->SetOperator("tester");
        writer->WriteAnalysisMetaInfo(metaInfo);
        // Filled in by AddSegment through the reference. The numbers count from 0, so the reader
        // is expected to report 0 and 1.
        uint32_t segments[2] = {};
        for (uint32_t& segment : segments)
        {
            writer->AddSegment(segment, MakeFactoryObject<WRITE::ISegmentCondition>(
                                            m_Factory, m_Factory->CreateSegmentCondition(),
                                            &IQELObjectFactory::ReleaseSegmentCondition));
        }
        // Each spectrum gets its own calibration offset, so a mass read later also tells whose
        // condition was used to compute it.
        const auto condition = [&](int64_t time, double offset)
        {
            auto made =
                MakeFactoryObject<WRITE::ISpectrumCondition>(m_Factory, m_Factory->CreateSpectrumCondition(),
                                                             &IQELObjectFactory::ReleaseSpectrumCondition);
            made->SetTimeStamp(time);
            made->SetCalibrationTransformator(MakeTestTransformator(offset, 1.0));
            return made;
        };
        const auto line = [&](std::vector<double> positions)
        {
            auto made = MakeFactoryObject<WRITE::ILineSpectrum>(m_Factory, m_Factory->CreateLineSpectrum(),
                                                                &IQELObjectFactory::ReleaseLineSpectrum);
            // The intensities take their count from the positions, which keeps both lists of a
            // line spectrum equally long.
            made->SetIntensities(std::vector<double>(positions.size(), 7.0));
            made->SetPositions(positions);
            return made;
        };
        const auto scan = [&](std::vector<float> values)
        {
            auto made = MakeFactoryObject<WRITE::IScanSpectrum>(m_Factory, m_Factory->CreateScanSpectrum(),
                                                                &IQELObjectFactory::ReleaseScanSpectrum);
            made->SetIntensityData(values);
            return made;
        };
        uint32_t spectrum = 0;
        uint32_t scanNumber = 0;
        uint32_t lineNumber = 0;
        writer->AddSpectrum(spectrum, scanNumber, lineNumber, segments[0], condition(100, 1000.0),
                            scan({1.0f, 2.0f, 3.0f}), line({10.0, 20.0}));
        writer->AddSpectrum(spectrum, lineNumber, segments[0], condition(200, 2000.0), line({30.0}));
        writer->AddSpectrum(spectrum, scanNumber, segments[1], condition(300, 3000.0), scan({4.0f, 5.0f}));
        // Must come before any reader is opened on the folder; the writer object itself is
        // released only when this function returns.
        writer->Finish();
    }

    std::shared_ptr<READ::IAnalysis> OpenReader()
    {
        return MakeFactoryObject<READ::IAnalysis>(m_Factory, m_Factory->CreateReadAnalysis(m_Dir),
                                                  &IQELObjectFactory::ReleaseReadAnalysis);
    }

    // The fatal assertions in here end this function only. A calling test goes on with its own
    // remaining lines.
    void ExpectWhatWasWritten(READ::IAnalysis& reader)
    {
        uint32_t count = 0;
        ASSERT_EQ(reader.GetSpectrumCount(count), 3u);
        ASSERT_EQ(reader.GetSegmentCount(count), 2u);
        READ::AnalysisMetaInfoPtr metaInfo;
        reader.GetAnalysisMetaInfo(metaInfo);
        std::string text;
        metaInfo->GetAnalysisName(text);
        EXPECT_EQ(text, "round trip");

        READ::SpectrumConditionPtr condition;
        READ::LineSpectrumPtr line;
        READ::ScanSpectrumPtr scan;
        // No number in this analysis is 9, so a checked number that the reader left unset would be
        // noticed.
        uint32_t spectrumNumber = 9, lineNumber = 9, scanNumber = 9, segmentNumber = 9;
        reader.GetSpectrum(condition, spectrumNumber, line, lineNumber, scan, scanNumber, segmentNumber, 0);
        ASSERT_TRUE(condition && line && scan);
        EXPECT_EQ(spectrumNumber, 0u);
        EXPECT_EQ(segmentNumber, 0u);
        std::vector<double> values;
        line->GetMasses(values);
        // Offset 1000 plus the positions 10 and 20 at factor 1. An uncalibrated read would give 10
        // and 20.
        EXPECT_EQ(values, (std::vector<double>{1010.0, 1020.0}));
        scan->GetIntensities(values);
        EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0}));

        reader.GetSpectrum(line, lineNumber, 1);
        EXPECT_EQ(lineNumber, 1u);
        line->GetMasses(values);
        // This overload returns no condition, yet the masses still carry the offset 2000 of
        // spectrum 1: 2000 + 30.
        EXPECT_EQ(values, std::vector<double>{2030.0});
        reader.GetSpectrum(condition, spectrumNumber, scan, scanNumber, segmentNumber, 2);
        EXPECT_EQ(spectrumNumber, 2u);
        EXPECT_EQ(segmentNumber, 1u);
        EXPECT_EQ(scanNumber, 1u);
        int64_t time = 0;
        // The time was written as 300 in an analysis whose time stamp base is 10, and it comes
        // back as 3000 microseconds.
        EXPECT_EQ(condition->GetTimeStampMicroseconds(time), 3000);
        // Starts as true, so that the false for spectrum 2, which has only a scan, must be written
        // by the call.
        bool has = true;
        reader.HasLineSpectrum(has, 2);
        EXPECT_FALSE(has);
    }

    std::shared_ptr<IQELObjectFactory> m_Factory = std::make_shared<QELObjectFactory>();
};

TEST_F(ReaderWriterRoundTripTest, WrittenAnalysisReadsBackThroughTheIndexCompanion)
{
    WriteAnalysis();
    // The temporary shared pointer lives until the end of this statement, so the reader outlasts
    // the whole check.
    ExpectWhatWasWritten(*OpenReader());
}

TEST_F(ReaderWriterRoundTripTest, WrittenAnalysisReadsBackFromItsInFileTables)
{
    WriteAnalysis();
    // Without the companion the reader has only the tables in the analysis file to go by. The
    // removal must come after the writer has finished and before the reader is opened.
    std::filesystem::remove(Path("analysis.qel_idx"));
    // Kept in a variable, because the quick info is asked from the same reader after the common
    // checks.
    const auto reader = OpenReader();
    ExpectWhatWasWritten(*reader);
    READ::QuickInfoCollectionPtr quickInfo;
    reader->GetQuickInfoCollection(quickInfo);
    ASSERT_TRUE(quickInfo);
}

} // namespace
