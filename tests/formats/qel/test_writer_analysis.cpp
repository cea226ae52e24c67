// The QEL analysis writer at the byte level: the heads of a new analysis,
// the numbering of segments and spectra in blocks and index entries, the
// once-only writes, refusals after Finish, the file header and tables that
// Finish leaves, and the quick-information entries.
#include "QelObjectTestSupport.h"
#include "QelTestSupport.h"
#include "WriterTestSupport.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"
#include "formats/qel/QELFileHelper.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using WRITE::CAnalysisWriteImpl;

uint32_t CodeOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const COMRABaseException& e)
    {
        return e.GetCode();
    }
    return 0;
}

class AnalysisWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Factory = RegisterTestFactory(); }

    std::unique_ptr<CAnalysisWriteImpl> NewWriter()
    {
        return std::make_unique<CAnalysisWriteImpl>(0, m_Dir.Str(), "analysis");
    }
    std::string Qel() const { return m_Dir.File("analysis.qel"); }
    std::string Idx() const { return m_Dir.File("analysis.qel_idx"); }
    std::string Xtr() const { return m_Dir.File("analysis.qel_xtr"); }

    KORU::TEST::CScratchDir m_Dir;
    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
};

TEST_F(AnalysisWriterTest, NewAnalysisHoldsItsHeadsAndCompanionHeads)
{
    auto writer = NewWriter();
    const auto qel = ReadAll(Qel());
    ASSERT_EQ(qel.size(), 36u + 76u + 12u);
    EXPECT_EQ(At<uint32_t>(qel, 0), 36u);
    EXPECT_EQ(At<uint16_t>(qel, 4), 9u);
    EXPECT_EQ(At<uint32_t>(qel, 8), 0xBFA00005u);
    EXPECT_EQ(At<uint64_t>(qel, 12), 0u);
    EXPECT_EQ(At<uint64_t>(qel, 20), 0u);
    EXPECT_EQ(At<uint64_t>(qel, 28), 0u);
    EXPECT_EQ(At<uint16_t>(qel, 6), 0xBFA0u);
    // The q-information head: size 76, type, version; then the writer
    // identity, 16 zero bytes, the analysis GUID and the four flag bytes.
    EXPECT_EQ(At<uint32_t>(qel, 36), 76u);
    EXPECT_EQ(At<uint16_t>(qel, 36 + 4), 0x4001u);
    EXPECT_EQ(At<uint16_t>(qel, 36 + 6), 0xBFA0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(qel.data() + 36 + 8)), "OMRA4.9.443.0");
    EXPECT_EQ(std::vector<uint8_t>(qel.begin() + 36 + 40, qel.begin() + 36 + 56), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(At<uint8_t>(qel, 36 + 72), 1u);
    EXPECT_EQ(At<uint8_t>(qel, 36 + 73), 1u);
    EXPECT_EQ(At<uint8_t>(qel, 36 + 74), 1u) << "no compressor configured";
    EXPECT_EQ(At<uint8_t>(qel, 36 + 75), 1u);
    EXPECT_EQ(At<uint32_t>(qel, 112), 12u);
    EXPECT_EQ(At<uint16_t>(qel, 116), 0x4003u);
    EXPECT_EQ(At<uint8_t>(qel, 122), 0u) << "no compression entries";

    // File head, q-information, then the framed table head.
    EXPECT_EQ(ReadAll(Idx()).size(), 152u + 24u + 18u);
    EXPECT_EQ(ReadAll(Xtr()).size(), 152u + 24u + 20u);
    const auto idx = ReadFramedRecords(Idx());
    ASSERT_EQ(idx.m_Bodies.size(), 1u);
    EXPECT_EQ(At<uint16_t>(idx.m_Bodies[0], 4), 0x7002u);
    EXPECT_FALSE(idx.m_bEndRecord) << "an analysis being written has no end record yet";
}

TEST_F(AnalysisWriterTest, AnExistingAnalysisIsNeverOverwritten)
{
    NewWriter().reset();
    const auto before = ReadAll(Qel());
    try
    {
        NewWriter();
        FAIL() << "second writer on the same folder";
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 125u);
    }
    EXPECT_EQ(ReadAll(Qel()), before);
}

TEST_F(AnalysisWriterTest, SegmentsAndSpectraAreNumberedInCallOrder)
{
    {
        auto writer = NewWriter();
        uint32_t first = 99;
        uint32_t second = 99;
        writer->AddSegment(first, NewSegment());
        writer->AddSegment(second, NewSegment());
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(second, 1u);

        uint32_t spectrum = 99;
        writer->AddSpectrum(spectrum, 0, NewCondition());
        EXPECT_EQ(spectrum, 0u);
        uint32_t line = 99;
        writer->AddSpectrum(spectrum, line, 1, NewCondition(), NewLine({1, 2}, {10, 20}));
        EXPECT_EQ(spectrum, 1u);
        EXPECT_EQ(line, 0u);
        uint32_t scan = 99;
        writer->AddSpectrum(spectrum, scan, 1, NewCondition(), NewScan({1, 2, 3}));
        EXPECT_EQ(spectrum, 2u);
        EXPECT_EQ(scan, 0u) << "the first scan of the analysis";
    }
    const auto entries = ReadIndexRecords(Idx());
    ASSERT_EQ(entries.size(), 2u + 1u + 2u + 2u);
    EXPECT_EQ(entries[0].m_Type, 0x2001u);
    EXPECT_EQ(entries[0].m_Number, 1u);
    EXPECT_EQ(entries[0].m_Sequence, 0u);
    EXPECT_EQ(entries[1].m_Number, 2u);
    EXPECT_EQ(entries[1].m_Sequence, 1u);

    const auto qel = ReadAll(Qel());
    // The third spectrum's scan: spectrum number 3, scan number 1.
    // Per spectrum the data blocks are recorded before the condition.
    const IndexRecord& scanEntry = entries[5];
    ASSERT_EQ(scanEntry.m_Type, 0x1001u);
    EXPECT_EQ(scanEntry.m_Number, 3u);
    EXPECT_EQ(scanEntry.m_Sequence, 0u);
    EXPECT_EQ(At<uint16_t>(qel, scanEntry.m_Offset + 4), 0x1001u);
    EXPECT_EQ(At<uint32_t>(qel, scanEntry.m_Offset + 12), 3u);
    EXPECT_EQ(At<uint32_t>(qel, scanEntry.m_Offset + 16), 1u);
    // The conditions carry segment, spectrum number and content code.
    EXPECT_EQ(entries[3].m_Type, 0x1002u);
    const IndexRecord& lineCondition = entries[4];
    ASSERT_EQ(lineCondition.m_Type, 0x2002u);
    EXPECT_EQ(At<uint32_t>(qel, lineCondition.m_Offset + 12), 2u);
    EXPECT_EQ(At<uint32_t>(qel, lineCondition.m_Offset + 16), 2u);
    EXPECT_EQ(At<uint32_t>(qel, lineCondition.m_Offset + 20), 2u) << "condition with line";
}

struct SegmentCase
{
    int segmentsAdded;
    uint32_t segment;
    bool warned;
};

class SegmentNumberTest : public AnalysisWriterTest, public ::testing::WithParamInterface<SegmentCase>
{
};

TEST_P(SegmentNumberTest, SpectrumIsWrittenWithTheGivenSegmentAndWarnsBeyondTheSegments)
{
    const SegmentCase c = GetParam();
    CLogCapture log;
    {
        auto writer = NewWriter();
        for (int k = 0; k < c.segmentsAdded; ++k)
        {
            uint32_t number = 0;
            writer->AddSegment(number, NewSegment());
        }
        uint32_t spectrum = 0;
        writer->AddSpectrum(spectrum, c.segment, NewCondition());
    }
    EXPECT_EQ(log->Count(16, " invalid segment"), c.warned ? 1u : 0u);
    const auto entries = ReadIndexRecords(Idx());
    ASSERT_FALSE(entries.empty());
    const auto qel = ReadAll(Qel());
    EXPECT_EQ(At<uint32_t>(qel, entries.back().m_Offset + 12), c.segment + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentNumberTest,
                         ::testing::Values(SegmentCase{0, 0, false}, SegmentCase{0, 1, true},
                                           SegmentCase{2, 2, false}, SegmentCase{2, 5, true}));

TEST_F(AnalysisWriterTest, OnceOnlyWritesWarnAndWriteNothingTheSecondTime)
{
    CLogCapture log;
    {
        auto writer = NewWriter();
        auto info = std::make_shared<CInstrumentInfoImpl>();
        writer->WriteInstrumentInfo(info);
        const auto size = ReadAll(Qel()).size();
        writer->WriteInstrumentInfo(info);
        EXPECT_EQ(ReadAll(Qel()).size(), size);
    }
    EXPECT_EQ(log->Count(16, "QEL: attempted to write instrument info twice"), 1u);
    size_t infoEntries = 0;
    for (const auto& entry : ReadIndexRecords(Idx()))
    {
        infoEntries += entry.m_Type == 0x24 ? 1 : 0;
    }
    EXPECT_EQ(infoEntries, 1u);
}

TEST_F(AnalysisWriterTest, EveryWriteAfterFinishIsRefused)
{
    auto writer = NewWriter();
    writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
    writer->Finish();
    const auto finished = ReadAll(Qel());
    const auto expectFinished = [](const std::function<void()>& call)
    {
        try
        {
            call();
            ADD_FAILURE() << "accepted after Finish";
        }
        catch (const COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), 1281u);
            EXPECT_STREQ(e.what(), "analysis already finished");
        }
    };
    uint32_t n = 0;
    expectFinished([&] { writer->AddSpectrum(n, 0, NewCondition()); });
    expectFinished([&] { writer->AddSegment(n, NewSegment()); });
    expectFinished([&] { writer->WriteInstrumentInfo(std::make_shared<CInstrumentInfoImpl>()); });
    expectFinished([&] { writer->WriteAnalysisCondition(std::make_shared<CAnalysisConditionImpl>()); });
    expectFinished([&] { writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1)); });
    writer->Finish();
    writer.reset();
    EXPECT_EQ(ReadAll(Qel()), finished);
}

// An analysis without its meta information cannot be read: Finish refuses
// it, finishes nothing and leaves the writer open for the meta information,
// after which the analysis finishes and reads. One left so reads as
// incomplete at once: nobody writes it any more.
TEST_F(AnalysisWriterTest, FinishWithoutMetaInformationIsRefusedAndTheWriterStaysOpen)
{
    const auto addSpectrum = [](CAnalysisWriteImpl& writer)
    {
        uint32_t spectrum = 0;
        uint32_t scan = 0;
        writer.AddSpectrum(spectrum, scan, 0, NewCondition(), NewScan({1, 2}));
    };
    {
        auto writer = NewWriter();
        uint32_t segment = 0;
        writer->AddSegment(segment, NewSegment());
        addSpectrum(*writer);
        try
        {
            writer->Finish();
            FAIL() << "finished without meta information";
        }
        catch (const COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), 144u);
            EXPECT_EQ(std::string(e.what()), "QEL: the analysis in " + m_Dir.Str() +
                                                 " cannot be finished without its meta information (write it first)");
        }
        EXPECT_EQ(At<uint64_t>(ReadAll(Qel()), 28), 0u) << "no in-file index";
        writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
        addSpectrum(*writer);
        writer->Finish();
    }
    EXPECT_NE(At<uint64_t>(ReadAll(Qel()), 28), 0u);
    uint32_t metaNumber = 0;
    CAnalysisReadImpl reader(m_Dir.Str(), metaNumber);
    uint32_t count = 0;
    EXPECT_EQ(reader.GetSpectrumCount(count), 2u);

    KORU::TEST::CScratchDir left("nometa");
    {
        CAnalysisWriteImpl writer(0, left.Str(), "analysis");
        addSpectrum(writer);
    }
    const auto sleeper = std::make_shared<CFakeSleeper>();
    const KORU::PLATFORM::CScopedSleeper scoped(sleeper);
    EXPECT_EQ(CodeOf([&] { CAnalysisReadImpl(left.Str(), metaNumber); }), 144u);
    EXPECT_TRUE(sleeper->m_Waits.empty());
}

TEST_F(AnalysisWriterTest, FinishLeavesHeaderOffsetsTablesAndEndRecords)
{
    uint64_t metaOffset = 0;
    {
        auto writer = NewWriter();
        auto meta = std::make_shared<CAnalysisMetaInfoImpl>(1);
        metaOffset = ReadAll(Qel()).size();
        writer->WriteAnalysisMetaInfo(meta);
        uint32_t segment = 0;
        writer->AddSegment(segment, NewSegment());
        for (int k = 0; k < 3; ++k)
        {
            auto condition = NewCondition();
            condition->SetTimeStamp(1000 * (k + 1));
            uint32_t spectrum = 0;
            uint32_t scan = 0;
            writer->AddSpectrum(spectrum, scan, 0, condition, NewScan({1, 2}));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("calib.bin")));
    const auto qel = ReadAll(Qel());
    EXPECT_EQ(At<uint64_t>(qel, 12), metaOffset);
    const uint64_t table = At<uint64_t>(qel, 20);
    const uint64_t index = At<uint64_t>(qel, 28);
    ASSERT_GT(table, metaOffset);
    ASSERT_GT(index, table);
    EXPECT_EQ(At<uint16_t>(qel, table + 4), 8u);
    EXPECT_EQ(At<uint32_t>(qel, table + 16), 3u) << "one record per spectrum";
    // Time stamps in call order: the record's time stamp is at offset 8.
    size_t record = table + 20;
    for (uint64_t k = 1; k <= 3; ++k)
    {
        EXPECT_EQ(At<uint64_t>(qel, record + 8), 1000 * k);
        record += At<uint16_t>(qel, record);
    }
    EXPECT_EQ(record, index);
    EXPECT_EQ(At<uint16_t>(qel, index + 4), 10u);
    EXPECT_EQ(At<uint32_t>(qel, index + 8), 1u) << "segments";
    EXPECT_EQ(At<uint32_t>(qel, index + 16), 3u) << "spectrum conditions";
    EXPECT_EQ(At<uint32_t>(qel, index + 24), 3u) << "scans";
    EXPECT_EQ(index + At<uint32_t>(qel, index), qel.size());
    EXPECT_TRUE(ReadFramedRecords(Idx()).m_bEndRecord);
    EXPECT_TRUE(ReadFramedRecords(Xtr()).m_bEndRecord);
}

TEST_F(AnalysisWriterTest, CalibrationFileIsCompleteOrAbsentNeverPartial)
{
    {
        auto writer = NewWriter();
        writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(m_Dir.File("calib.bin")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("calib.bin.partial")));

    // A folder standing where "calib.bin" belongs makes the last step fail:
    // the write is reported, and no partial file is left beside it.
    KORU::TEST::CScratchDir other("calibfail");
    std::filesystem::create_directory(other.Path() / "calib.bin");
    auto writer = std::make_unique<CAnalysisWriteImpl>(0, other.Str(), "analysis");
    EXPECT_EQ(CodeOf([&] { writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1)); }), 98u);
    EXPECT_FALSE(std::filesystem::exists(other.Path() / "calib.bin.partial"));
    EXPECT_TRUE(std::filesystem::is_directory(other.Path() / "calib.bin"));
}

TEST_F(AnalysisWriterTest, FilesBeingWrittenShowAsAcquisitionInProgress)
{
    auto writer = NewWriter();
    for (const std::string& path : {Qel(), Idx(), Xtr()})
    {
        EXPECT_EQ(StdFileHelper::GetPathStatus(path), 4) << path;
    }
    writer.reset();
    EXPECT_EQ(StdFileHelper::GetPathStatus(Qel()), 2);
}

// A disk that runs full before the third spectrum: the writer finishes the
// analysis and refuses the spectrum; a reader sees the two spectra written.
TEST_F(AnalysisWriterTest, DiskFullFinishesTheAnalysisWithWhatWasWritten)
{
    int queries = 0;
    const auto previous = SetDiskSpaceQuery(
        [&](const std::string&, KORU::PLATFORM::DiskSpace& space)
        {
            ++queries;
            space.availableToCaller = space.total = space.totalFree = 1ull << 40;
            return std::error_code();
        });
    {
        auto writer = NewWriter();
        writer->WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
        uint32_t n = 0;
        uint32_t scan = 0;
        const auto calibrated = []
        {
            auto condition = NewCondition();
            condition->SetCalibrationTransformator(MakeTestTransformator(0.0, 1.0));
            return condition;
        };
        writer->AddSpectrum(n, scan, 0, calibrated(), NewScan({1, 2}));
        writer->AddSpectrum(n, scan, 0, calibrated(), NewScan({3, 4}));
        SetDiskSpaceQuery(
            [](const std::string&, KORU::PLATFORM::DiskSpace& space)
            {
                space.availableToCaller = space.total = space.totalFree = 1000;
                return std::error_code();
            });
        try
        {
            writer->AddSpectrum(n, scan, 0, NewCondition(), NewScan({5, 6}));
            ADD_FAILURE() << "spectrum accepted on a full disk";
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_EQ(e.GetCode(), 121u);
        }
        EXPECT_TRUE(writer->IsFinished());
        EXPECT_EQ(CodeOf([&] { writer->AddSpectrum(n, 0, NewCondition()); }), 1281u);
    }
    SetDiskSpaceQuery(previous);
    EXPECT_GT(queries, 0);

    uint32_t metaNumber = 0;
    CAnalysisReadImpl reader(m_Dir.Str(), metaNumber);
    uint32_t count = 0;
    EXPECT_EQ(reader.GetSpectrumCount(count), 2u);
    READ::ScanSpectrumPtr scan;
    uint32_t own = 0;
    reader.GetSpectrum(scan, own, 1);
    std::vector<float> values;
    scan->GetIntensities(values);
    EXPECT_EQ(values, (std::vector<float>{3, 4}));
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
