#include "ReaderAnalysisFixture.h"
#include "ReaderTestEnvironment.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/reader/QuickInfoCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::COMRABaseException;
using KORU::OMRA::COMRACompressionException;
using KORU::OMRA::COMRAContentException;
using KORU::OMRA::COMRAFileException;
using KORU::OMRA::COMRAInvalidIndexException;
using KORU::OMRA::COMRALogHandler;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

// What a failed call threw: its class, code and text.
struct Failure
{
    std::string kind;
    uint32_t code = 0;
    std::string text;
};

Failure FailureOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const COMRAInvalidIndexException& e)
    {
        return {"index", e.GetCode(), e.what()};
    }
    catch (const COMRACompressionException& e)
    {
        return {"compression", e.GetCode(), e.what()};
    }
    catch (const COMRAContentException& e)
    {
        return {"content", e.GetCode(), e.what()};
    }
    catch (const COMRAFileException& e)
    {
        return {"file", e.GetCode(), e.what()};
    }
    catch (const std::exception& e)
    {
        return {"other", 0, e.what()};
    }
    return {"none", 0, ""};
}

class AnalysisReaderTest : public ScratchFolderTest
{
protected:
    std::unique_ptr<CAnalysisReadImpl> Open(uint32_t* metaNumber = nullptr)
    {
        uint32_t number = 99;
        auto reader = std::make_unique<CAnalysisReadImpl>(m_Dir, number);
        if (metaNumber != nullptr)
        {
            *metaNumber = number;
        }
        return reader;
    }
    Failure OpenFailure()
    {
        return FailureOf([this] { Open(); });
    }
    bool Logged(const std::string& text, uint32_t level) const
    {
        for (const auto& [line, lineLevel] : m_Log->m_Lines)
        {
            if (lineLevel == level && line.size() >= text.size() &&
                line.compare(line.size() - text.size(), text.size(), text) == 0)
            {
                return true;
            }
        }
        return false;
    }
};

// The values of the fixture, as every opened form of it must give them.
void ExpectFixtureSpectra(CAnalysisReadImpl& reader)
{
    uint32_t count = 0;
    EXPECT_EQ(reader.GetSpectrumCount(count), 3u);
    EXPECT_EQ(reader.GetAcquisitionKind(), (READ::AcquisitionKind{0, 2, 0, 0}));
    const bool expectedScan[] = {true, false, true};
    const bool expectedLine[] = {true, true, false};
    const bool expectedExtension[] = {true, false, false};
    for (uint32_t i = 0; i < 3; ++i)
    {
        bool has = false;
        reader.HasScanSpectrum(has, i);
        EXPECT_EQ(has, expectedScan[i]) << i;
        reader.HasLineSpectrum(has, i);
        EXPECT_EQ(has, expectedLine[i]) << i;
        reader.HasSpectrumExtension(has, i);
        EXPECT_EQ(has, expectedExtension[i]) << i;
    }

    READ::SpectrumConditionPtr condition;
    READ::LineSpectrumPtr line;
    READ::ScanSpectrumPtr scan;
    READ::ExtensionPtr extension;
    uint32_t spectrumNumber = 99, lineNumber = 99, scanNumber = 99, segmentNumber = 99, extensionNumber = 99;
    reader.GetSpectrum(condition, spectrumNumber, line, lineNumber, scan, scanNumber, segmentNumber,
                       extension, extensionNumber, 0);
    ASSERT_TRUE(condition && line && scan && extension);
    EXPECT_EQ(spectrumNumber, 0u);
    EXPECT_EQ(segmentNumber, 0u);
    EXPECT_EQ(lineNumber, 0u);
    EXPECT_EQ(scanNumber, 0u);
    EXPECT_EQ(extensionNumber, 0u);
    int64_t time = 0;
    // Time stamp 1000 in units of 10 microseconds.
    EXPECT_EQ(condition->GetTimeStampMicroseconds(time), 10000);
    std::vector<double> values;
    line->GetPositions(values);
    EXPECT_EQ(values, kLine1Positions);
    line->GetIntensities(values);
    EXPECT_EQ(values, kLine1Intensities);
    // The condition's calibration: mass = 100 + 0.5 x position.
    line->GetMasses(values);
    EXPECT_EQ(values, (std::vector<double>{105.0, 110.0, 115.0}));
    scan->GetIntensities(values);
    EXPECT_EQ(values, (std::vector<double>{5.0, 6.0, 7.0, 8.0}));
    EXPECT_TRUE(extension->HasExtension(kFixtureItemKind));

    reader.GetSpectrum(condition, spectrumNumber, line, lineNumber, segmentNumber, 1);
    EXPECT_EQ(spectrumNumber, 1u);
    EXPECT_EQ(segmentNumber, 0u);
    EXPECT_EQ(lineNumber, 1u);
    line->GetPositions(values);
    EXPECT_EQ(values, kLine2Positions);
    std::vector<float> precursors;
    condition->GetPrecursorMasses(precursors);
    EXPECT_EQ(precursors, std::vector<float>{500.5f});

    reader.GetSpectrum(scan, scanNumber, 2);
    EXPECT_EQ(scanNumber, 1u);
    scan->GetIntensities(values);
    EXPECT_EQ(values, kScan3Values);
    reader.GetSpectrum(condition, spectrumNumber, segmentNumber, 2);
    EXPECT_EQ(spectrumNumber, 2u);
    EXPECT_EQ(segmentNumber, 1u);
}

void ExpectFixtureSegments(CAnalysisReadImpl& reader)
{
    uint32_t count = 0;
    ASSERT_EQ(reader.GetSegmentCount(count), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        READ::SegmentConditionPtr segment;
        uint32_t number = 99;
        reader.GetSegment(segment, number, i);
        ASSERT_TRUE(segment);
        EXPECT_EQ(number, i);
    }
}

void ExpectFixtureMetaInfo(CAnalysisReadImpl& reader)
{
    EXPECT_EQ(reader.GetAnalysisGuid(), kFixtureGuid);
    READ::AnalysisMetaInfoPtr metaInfo;
    reader.GetAnalysisMetaInfo(metaInfo);
    ASSERT_TRUE(metaInfo);
    std::string text;
    metaInfo->GetAnalysisName(text);
    EXPECT_EQ(text, "fixture run");
    metaInfo->GetOperator(text);
    EXPECT_EQ(text, "Operator A");
    metaInfo->GetSampleName(text);
    EXPECT_EQ(text, "Sample 1");
}

TEST_F(AnalysisReaderTest, OpensThroughTheIndexCompanionWithEveryBlockOfTheFixture)
{
    CAnalysisFixture().WriteAll(m_Dir);
    uint32_t metaNumber = 99;
    auto reader = Open(&metaNumber);
    EXPECT_EQ(metaNumber, 0u);
    ExpectFixtureMetaInfo(*reader);
    ExpectFixtureSegments(*reader);
    ExpectFixtureSpectra(*reader);

    READ::InstrumentInfoPtr info;
    reader->GetInstrumentInfo(info);
    ASSERT_TRUE(info);
    std::string text;
    info->GetText2(text);
    EXPECT_EQ(text, "model X");
    READ::AnalysisConditionPtr condition;
    reader->GetAnalysisCondition(condition);
    ASSERT_TRUE(condition);
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());
}

TEST_F(AnalysisReaderTest, OpensFromTheInFileTablesWithoutIndexCompanion)
{
    CAnalysisFixture().WriteAnalysis(m_Dir);
    auto reader = Open();
    EXPECT_TRUE(Logged("index open failed", COMRALogHandler::LevelMessage));
    ExpectFixtureMetaInfo(*reader);
    ExpectFixtureSegments(*reader);
    ExpectFixtureSpectra(*reader);

    // The in-file index has no instrument information or analysis condition:
    // the outputs stay as they were.
    auto info = std::make_shared<CInstrumentInfoImpl>();
    READ::InstrumentInfoPtr infoOut = info;
    reader->GetInstrumentInfo(infoOut);
    EXPECT_EQ(infoOut.get(), info.get());
    READ::AnalysisConditionPtr condition;
    reader->GetAnalysisCondition(condition);
    EXPECT_FALSE(condition);

    READ::QuickInfoCollectionPtr quickInfo;
    reader->GetQuickInfoCollection(quickInfo);
    ASSERT_TRUE(quickInfo);
    EXPECT_EQ(quickInfo->GetNumberOfEntries(), 3u);
    std::vector<uint64_t> times;
    quickInfo->GetTimeStamps(times);
    EXPECT_EQ(times, (std::vector<uint64_t>{10000, 20000, 30000}));
}

TEST_F(AnalysisReaderTest, CompressedScansAreExpandedByTheInstalledCompressor)
{
    FixtureOptions options;
    options.compressed = true;
    CAnalysisFixture(options).WriteAll(m_Dir);
    auto reader = Open();
    READ::ScanSpectrumPtr scan;
    uint32_t number = 0;
    reader->GetSpectrum(scan, number, 2);
    std::vector<double> values;
    scan->GetIntensities(values);
    EXPECT_EQ(values, kScan3Values);
}

struct OpenFailureCase
{
    const char* name;
    std::function<void(const std::string& folder)> make;
    Failure expected;
};

class AnalysisOpenFailureTest : public AnalysisReaderTest,
                                public ::testing::WithParamInterface<OpenFailureCase>
{
};

TEST_P(AnalysisOpenFailureTest, FailsWithTheCodeAndTextOfTheCase)
{
    GetParam().make(m_Dir);
    const Failure failure = OpenFailure();
    EXPECT_EQ(failure.kind, GetParam().expected.kind);
    EXPECT_EQ(failure.code, GetParam().expected.code);
    const std::string& text = GetParam().expected.text;
    ASSERT_GE(failure.text.size(), text.size()) << failure.text;
    // Texts that start with the analysis file path are compared by their end.
    EXPECT_EQ(failure.text.substr(failure.text.size() - text.size()), text) << failure.text;
}

FixtureOptions With(std::function<void(FixtureOptions&)> change)
{
    FixtureOptions options;
    change(options);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisOpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"NoAnalysisFile", [](const std::string&) {}, {"file", 120, "CheckForReading failed"}},
        OpenFailureCase{"NoHeader",
                        [](const std::string& f)
                        { CAnalysisFixture(With([](auto& o) { o.header = false; })).WriteAll(f); },
                        {"content", 133, "/analysis.qel not a QEL analysis"}},
        OpenFailureCase{"CompanionOfAnotherAnalysis",
                        [](const std::string& f)
                        {
                            CAnalysisFixture fixture;
                            fixture.WriteAnalysis(f);
                            fixture.WriteCompanion(f, CGuid("99999999-0001-0002-0003-000000000004"));
                        },
                        {"content", 131, "container index guid mismatch"}},
        OpenFailureCase{"NoInFileIndex",
                        [](const std::string& f)
                        { CAnalysisFixture(With([](auto& o) { o.inFileIndex = false; })).WriteAnalysis(f); },
                        {"content", 133, "/analysis.qel missing index"}},
        OpenFailureCase{
            "NoInFileQuickInfo",
            [](const std::string& f)
            { CAnalysisFixture(With([](auto& o) { o.inFileQuickInfo = false; })).WriteAnalysis(f); },
            {"content", 133, "/analysis.qel missing q-information"}},
        OpenFailureCase{
            "NoMetaOffsetInHeader",
            [](const std::string& f)
            { CAnalysisFixture(With([](auto& o) { o.metaOffsetInHeader = false; })).WriteAnalysis(f); },
            {"content", 133, "/analysis.qel missing analysis header"}},
        OpenFailureCase{
            "CompressorNotInstalled",
            [](const std::string& f)
            {
                CAnalysisFixture(With(
                                     [](auto& o)
                                     {
                                         o.compressed = true;
                                         o.compressor = CGuid("0f3c9a2e-7b41-4c8d-a5e6-1d2b3c4d5e6f");
                                     }))
                    .WriteAll(f);
            },
            {"compression", 1798, "the following compressor is missing to read scan data : zlib test"}},
        OpenFailureCase{"UnreadableCalibrationFile",
                        [](const std::string& f)
                        {
                            CAnalysisFixture().WriteAll(f);
                            CAnalysisFixture::Write(f + "/calib.bin", Bytes(7, 0x55));
                        },
                        {"file", 98, ""}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(AnalysisReaderTest, UnreadableCalibrationFileNamesItsCause)
{
    CAnalysisFixture().WriteAll(m_Dir);
    CAnalysisFixture::Write(Path("calib.bin"), Bytes(7, 0x55));
    const Failure failure = OpenFailure();
    EXPECT_EQ(failure.text.rfind("could not read existing calibration information file: ", 0), 0u)
        << failure.text;
    EXPECT_GT(failure.text.size(),
              std::string("could not read existing calibration information file: ").size());
}

// A missing meta-information record is waited for only while a writer
// holds the analysis (its analysis file or its index companion): with no
// writer the open fails at once, and a writer that lets go during the wait
// ends it.
TEST_F(AnalysisReaderTest, MissingMetaInformationRecordIsWaitedForOnlyWhileAWriterHoldsTheAnalysis)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    std::vector<IndexRecordFixture> records;
    for (const auto& r : fixture.m_IndexRecords)
    {
        if (r.type != 0x3001)
        {
            records.push_back(r);
        }
    }
    CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records));
    const struct
    {
        const char* held;
        // The wait after which the writer lets go (0: it holds on).
        size_t letGoAfter;
        size_t waits;
    } cases[] = {
        {nullptr, 0, 0},
        {"analysis.qel", 0, 20},
        {"analysis.qel_idx", 0, 20},
        {"analysis.qel", 3, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.held == nullptr ? "no writer" : c.held);
        m_Sleeper->m_Waits.clear();
        CFileAccessLOWSTDIO writer;
        if (c.held != nullptr)
        {
            ASSERT_TRUE(writer.Open(Path(c.held), CFileAccessLOWSTDIO::ModeReadWriteExisting));
        }
        m_Sleeper->m_OnWait = [&](size_t wait)
        {
            if (wait == c.letGoAfter)
            {
                writer.Close();
            }
        };
        const Failure failure = OpenFailure();
        EXPECT_EQ(failure.code, 144u);
        EXPECT_TRUE(failure.text.ends_with("/analysis.qel could not open analysis meta info")) << failure.text;
        EXPECT_EQ(m_Sleeper->m_Waits, std::vector<long long>(c.waits, 200));
    }
}

TEST_F(AnalysisReaderTest, MetaInformationRecordArrivingDuringTheWaitOpensTheAnalysis)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    std::vector<IndexRecordFixture> records;
    IndexRecordFixture meta{};
    for (const auto& r : fixture.m_IndexRecords)
    {
        (r.type == 0x3001 ? meta : records.emplace_back()) = r;
    }
    // A companion still being written: no end record, held by a writer.
    CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records, false));
    CFileAccessLOWSTDIO writer;
    ASSERT_TRUE(writer.Open(Path("analysis.qel_idx"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    m_Sleeper->m_OnWait = [&](size_t wait)
    {
        if (wait == 3)
        {
            AppendFile("analysis.qel_idx", FramedRecord(IndexRecordBody(meta)));
        }
    };
    auto reader = Open();
    EXPECT_EQ(m_Sleeper->m_Waits.size(), 3u);
    ExpectFixtureMetaInfo(*reader);
}

TEST_F(AnalysisReaderTest, AcquisitionHoldingTheFileWithoutCompanionFailsAfterTwentyWaits)
{
    CAnalysisFixture().WriteAnalysis(m_Dir);
    CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    const Failure failure = OpenFailure();
    EXPECT_EQ(failure.code, 1796u);
    EXPECT_EQ(failure.text, Path("analysis.qel") + " reading during acquistion not possible");
    EXPECT_EQ(m_Sleeper->m_Waits, std::vector<long long>(20, 200));
}

TEST_F(AnalysisReaderTest, AcquisitionThatLetsGoWithoutCompanionIsReadFromTheInFileTables)
{
    CAnalysisFixture().WriteAnalysis(m_Dir);
    CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    m_Sleeper->m_OnWait = [&](size_t wait)
    {
        if (wait == 2)
        {
            acquisition.Close();
        }
    };
    auto reader = Open();
    EXPECT_EQ(m_Sleeper->m_Waits.size(), 2u);
    ExpectFixtureMetaInfo(*reader);
}

TEST_F(AnalysisReaderTest, AcquisitionHoldingTheFileWithCompanionOpensWithoutWaiting)
{
    CAnalysisFixture().WriteAll(m_Dir);
    CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    auto reader = Open();
    EXPECT_TRUE(reader->IsBeingWritten());
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());
    acquisition.Close();
    EXPECT_FALSE(reader->IsBeingWritten());
}

TEST_F(AnalysisReaderTest, RefreshAddsTheRecordThatWasTornAtOpen)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    // Everything up to the last record (the scan of spectrum 3), and half of
    // that one.
    std::vector<IndexRecordFixture> records = fixture.m_IndexRecords;
    const IndexRecordFixture last = records.back();
    records.pop_back();
    Bytes companion = IndexCompanion(kFixtureGuid, records, false);
    const Bytes framed = FramedRecord(IndexRecordBody(last));
    companion.insert(companion.end(), framed.begin(), framed.begin() + 20);
    CAnalysisFixture::Write(Path("analysis.qel_idx"), companion);
    CFileAccessLOWSTDIO writer;
    ASSERT_TRUE(writer.Open(Path("analysis.qel_idx"), CFileAccessLOWSTDIO::ModeReadWriteExisting));

    auto reader = Open();
    bool has = true;
    reader->HasScanSpectrum(has, 2);
    EXPECT_FALSE(has);
    reader->Refresh();
    reader->HasScanSpectrum(has, 2);
    EXPECT_FALSE(has);
    AppendFile("analysis.qel_idx", Bytes(framed.begin() + 20, framed.end()));
    reader->Refresh();
    reader->HasScanSpectrum(has, 2);
    EXPECT_TRUE(has);
}

TEST_F(AnalysisReaderTest, RowsWithoutConditionOrLineGiveTheirOwnResults)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    // Spectrum 4 has only a line record (the line block of spectrum 2).
    std::vector<IndexRecordFixture> records = fixture.m_IndexRecords;
    for (const auto& r : fixture.m_IndexRecords)
    {
        if (r.type == 0x1002 && r.number == 2)
        {
            records.push_back({0x1002, 4, r.offset});
        }
    }
    CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records));
    auto reader = Open();
    uint32_t count = 0;
    ASSERT_EQ(reader->GetSpectrumCount(count), 4u);

    READ::SpectrumConditionPtr condition = std::make_shared<CSpectrumConditionImpl>(nullptr, 1);
    uint32_t spectrumNumber = 7;
    uint32_t segmentNumber = 7;
    const Failure missing =
        FailureOf([&] { reader->GetSpectrum(condition, spectrumNumber, segmentNumber, 3); });
    EXPECT_EQ(missing.code, 133u);
    EXPECT_EQ(missing.text, "missing spectrum condition");
    EXPECT_FALSE(condition);
    EXPECT_EQ(spectrumNumber, 0u);
    EXPECT_EQ(segmentNumber, 0u);
    EXPECT_TRUE(Logged("missing spectrum condition", COMRALogHandler::LevelError));

    // Spectrum 3 has no line: an empty line and numbers 0, only logged.
    READ::LineSpectrumPtr line =
        std::make_shared<CLineSpectrumImpl>(KORU::OMRA::CalibrationTransformatorPtr{});
    uint32_t lineNumber = 7;
    reader->GetSpectrum(condition, spectrumNumber, line, lineNumber, segmentNumber, 2);
    EXPECT_TRUE(condition);
    EXPECT_FALSE(line);
    EXPECT_EQ(lineNumber, 0u);
    EXPECT_TRUE(Logged("no qel line spectrum with index: 2", COMRALogHandler::LevelWarning));
    READ::ScanSpectrumPtr scan;
    uint32_t scanNumber = 7;
    reader->GetSpectrum(scan, scanNumber, 1);
    EXPECT_FALSE(scan);
    EXPECT_TRUE(Logged("no qel scan spectrum with index: 1", COMRALogHandler::LevelWarning));
}

// Offsets from the companion are taken as they are; a block that is not
// there fails when it is read, whatever the offset.
TEST_F(AnalysisReaderTest, IndexRecordsPointingOutsideTheFileFailWhenTheBlockIsRead)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    const uint64_t length = fixture.m_File.Get().size();
    std::vector<IndexRecordFixture> records = fixture.m_IndexRecords;
    records.push_back({0x1002, 1, length - 4});
    records.push_back({0x1001, 1, ~0ull - 3});
    records.push_back({0x4004, 1, length + 1000});
    records.push_back({0x2002, 2, 1});
    CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records));
    auto reader = Open();
    READ::LineSpectrumPtr line;
    READ::ScanSpectrumPtr scan;
    READ::ExtensionPtr extension;
    READ::SpectrumConditionPtr condition;
    uint32_t n = 0;
    const struct
    {
        std::function<void()> call;
        uint32_t code;
    } cases[] = {{[&] { reader->GetSpectrum(line, n, 0); }, 100},
                 {[&] { reader->GetSpectrum(scan, n, 0); }, 100},
                 {[&] { reader->GetSpectrum(extension, n, 0); }, 100},
                 {[&] { reader->GetSpectrum(condition, n, n, 1); }, 8}};
    for (const auto& c : cases)
    {
        const Failure failure = FailureOf(c.call);
        EXPECT_EQ(failure.kind, "content");
        EXPECT_EQ(failure.code, c.code);
    }
}

TEST_F(AnalysisReaderTest, LineOfAnotherSpectrumIsAnIdentifierMismatch)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    std::vector<IndexRecordFixture> records = fixture.m_IndexRecords;
    uint64_t line2 = 0;
    for (const auto& r : records)
    {
        line2 = r.type == 0x1002 && r.number == 2 ? r.offset : line2;
    }
    records.push_back({0x1002, 1, line2});
    CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records));
    auto reader = Open();
    READ::LineSpectrumPtr line;
    uint32_t number = 0;
    const Failure failure = FailureOf([&] { reader->GetSpectrum(line, number, 0); });
    EXPECT_EQ(failure.code, 32u);
    EXPECT_EQ(failure.text, "identifier mismatch");
    EXPECT_FALSE(line);
}

TEST_F(AnalysisReaderTest, IndexRecordWithNonZeroTypeBytesTwoAndThreeIsIgnored)
{
    CAnalysisFixture fixture;
    fixture.WriteAnalysis(m_Dir);
    uint64_t line2 = 0;
    for (const auto& r : fixture.m_IndexRecords)
    {
        line2 = r.type == 0x1002 && r.number == 2 ? r.offset : line2;
    }
    // The type word 0x00011002: read as 16 bits it would make spectrum 1's
    // line that of spectrum 2 (an identifier mismatch).
    Bytes companion = IndexCompanion(kFixtureGuid, fixture.m_IndexRecords, false);
    const Bytes record = FramedRecord(CBytes().U32(0x00011002u).U32(0).U32(1).U32(0).U64(line2).Bytes());
    companion.insert(companion.end(), record.begin(), record.end());
    companion.insert(companion.end(), kEndRecord.begin(), kEndRecord.end());
    CAnalysisFixture::Write(Path("analysis.qel_idx"), companion);
    auto reader = Open();
    READ::LineSpectrumPtr line;
    uint32_t number = 99;
    reader->GetSpectrum(line, number, 0);
    ASSERT_TRUE(line);
    std::vector<double> positions;
    line->GetPositions(positions);
    EXPECT_EQ(positions, kLine1Positions);
}

TEST_F(AnalysisReaderTest, InFileIndexListsThatAreNotReadCannotFailTheOpen)
{
    struct Case
    {
        const char* name;
        size_t list;
        uint32_t offset;
        bool linesKept;
    };
    // A corrupt count in a list whose offset is 0, and in the unused list 4.
    const Case cases[] = {{"line list with offset 0", 3, 0, false}, {"unused list", 4, 64, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAnalysisFixture fixture;
        Bytes& file = fixture.m_File.Get();
        uint64_t index = 0;
        std::memcpy(&index, file.data() + 28, sizeof index);
        for (uint64_t i = 0; i < 4; ++i)
        {
            file[index + 8 + 8 * c.list + i] = 0xFF;
            file[index + 12 + 8 * c.list + i] = static_cast<uint8_t>(c.offset >> (8 * i));
        }
        fixture.WriteAnalysis(m_Dir);
        auto reader = Open();
        uint32_t count = 0;
        EXPECT_EQ(reader->GetSpectrumCount(count), 3u);
        bool hasLine = !c.linesKept;
        reader->HasLineSpectrum(hasLine, 0);
        EXPECT_EQ(hasLine, c.linesKept);
        READ::ScanSpectrumPtr scan;
        uint32_t number = 0;
        reader->GetSpectrum(scan, number, 2);
        ASSERT_TRUE(scan);
    }
}

TEST_F(AnalysisReaderTest, IndexEqualToTheCountIsAnInvalidIndexWithTheOperationsText)
{
    CAnalysisFixture().WriteAll(m_Dir);
    auto reader = Open();
    const uint32_t spectra = 3;
    const uint32_t segments = 2;
    READ::SpectrumConditionPtr condition;
    READ::LineSpectrumPtr line;
    READ::ScanSpectrumPtr scan;
    READ::ExtensionPtr extension;
    READ::SegmentConditionPtr segment;
    uint32_t n = 0;
    bool has = false;
    const struct
    {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { reader->GetSegment(segment, n, segments); }, "CAnalysisReadImpl::GetSegment"},
        {[&] { reader->HasScanSpectrum(has, spectra); }, "CAnalysisReadImpl::HasScanSpectrum"},
        {[&] { reader->HasLineSpectrum(has, spectra); }, "CAnalysisReadImpl::HasLineSpectrum"},
        {[&] { reader->HasSpectrumExtension(has, spectra); }, "CAnalysisReadImpl::HasSpectrumExtension"},
        {[&] { reader->GetSpectrum(extension, n, spectra); }, "CAnalysisReadImpl::GetSpectrum"},
        {[&] { reader->GetSpectrum(condition, n, n, spectra); }, "CAnalysisReadImpl::GetSpectrum"},
        {[&] { reader->GetSpectrum(condition, n, line, n, n, spectra); },
         "CAnalysisReadImpl::GetSpectrumCondition"},
        {[&] { reader->GetSpectrum(scan, n, spectra); }, "CAnalysisReadImpl::GetSpectrumCondition"},
        {[&] { reader->GetSpectrum(condition, n, line, n, scan, n, n, extension, n, spectra); },
         "CAnalysisReadImpl::GetSpectrumCondition"},
    };
    for (const auto& c : cases)
    {
        const Failure failure = FailureOf(c.call);
        EXPECT_EQ(failure.kind, "index") << c.text;
        EXPECT_EQ(failure.code, 32u) << c.text;
        EXPECT_EQ(failure.text, c.text);
    }
}

TEST_F(AnalysisReaderTest, AcquisitionKindSaysWhetherThereIsMoreThanOneSpectrum)
{
    // Without an in-file index the companion alone decides how many spectra
    // there are.
    FixtureOptions options;
    options.inFileIndex = false;
    CAnalysisFixture fixture(options);
    fixture.WriteAnalysis(m_Dir);
    const struct
    {
        uint32_t spectra;
        uint32_t kind;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        std::vector<IndexRecordFixture> records;
        for (const auto& r : fixture.m_IndexRecords)
        {
            const bool spectrumLevel =
                r.type == 0x2002 || r.type == 0x1001 || r.type == 0x1002 || r.type == 0x4004;
            if (!spectrumLevel || r.number <= c.spectra)
            {
                records.push_back(r);
            }
        }
        CAnalysisFixture::Write(Path("analysis.qel_idx"), IndexCompanion(kFixtureGuid, records));
        EXPECT_EQ(Open()->GetAcquisitionKind()[1], c.kind) << c.spectra;
    }
}

TEST_F(AnalysisReaderTest, ObjectsHandedOutOutliveTheReader)
{
    CAnalysisFixture().WriteAll(m_Dir);
    READ::LineSpectrumPtr line;
    READ::AnalysisMetaInfoPtr metaInfo;
    {
        auto reader = Open();
        uint32_t number = 0;
        reader->GetSpectrum(line, number, 0);
        reader->GetAnalysisMetaInfo(metaInfo);
    }
    std::vector<double> masses;
    line->GetMasses(masses);
    EXPECT_EQ(masses.size(), 3u);
    std::string name;
    metaInfo->GetAnalysisName(name);
    EXPECT_EQ(name, "fixture run");
}

TEST_F(AnalysisReaderTest, EveryCallMakesANewObjectButTheMetaInformationIsKept)
{
    CAnalysisFixture().WriteAll(m_Dir);
    auto reader = Open();
    READ::ScanSpectrumPtr first;
    READ::ScanSpectrumPtr second;
    uint32_t number = 0;
    reader->GetSpectrum(first, number, 0);
    reader->GetSpectrum(second, number, 0);
    EXPECT_NE(first, second);
    READ::AnalysisMetaInfoPtr a;
    READ::AnalysisMetaInfoPtr b;
    reader->GetAnalysisMetaInfo(a);
    reader->GetAnalysisMetaInfo(b);
    EXPECT_EQ(a, b);
    EXPECT_NE(reader->CreateGuid(), reader->CreateGuid());
    uint32_t out = 0;
    EXPECT_FALSE(reader->Reserved12(out));
    EXPECT_EQ(out, 1u);
}

} // namespace
