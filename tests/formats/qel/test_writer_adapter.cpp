// Writing a QEL analysis through the data-access write interfaces: the
// write companions' conversions and refusals, the flush device, segment
// GUIDs of the write adapter, the writer registry, and an analysis whose
// writing process is killed part-way.
#include "QelObjectTestSupport.h"
#include "WriterTestSupport.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/writer/QELFlushDevice.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "formats/qel/writer/WriteCompanions.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

namespace DA = KORU::OMRA::WRITE;
using KORU::DRL::GENERIC::CGuid;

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

// --- write companions ------------------------------------------------------

struct RetentionCase
{
    double seconds;
    uint64_t ticks;
};

class RetentionTimeTest : public ::testing::TestWithParam<RetentionCase>
{
};

TEST_P(RetentionTimeTest, SecondsAreTruncatedToMicrosecondTicks)
{
    auto condition = NewCondition();
    CQelWriteSpectrumParameter parameter(condition, 1);
    EXPECT_EQ(parameter.SetRetentionTime(GetParam().seconds), 2u);
    EXPECT_EQ(static_cast<uint64_t>(condition->GetRawTimeStamp()), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetentionTimeTest,
                         ::testing::Values(RetentionCase{0.0, 0}, RetentionCase{1.0, 1000000},
                                           RetentionCase{1.001, 1000999}, RetentionCase{2.5, 2500000}));

TEST(WriteCompanionTest, RetentionTimesWithoutTickCountAreRefused)
{
    auto condition = NewCondition();
    condition->SetTimeStamp(77);
    CQelWriteSpectrumParameter parameter(condition, 1);
    for (const double seconds : {-0.5, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    {
        EXPECT_EQ(CodeOf([&] { parameter.SetRetentionTime(seconds); }), 18u) << seconds;
    }
    EXPECT_EQ(condition->GetRawTimeStamp(), 77) << "nothing stored";
}

TEST(WriteCompanionTest, CodesKeepTheirLowBytesAndUnsupportedSettersAnswerNothing)
{
    auto condition = NewCondition();
    CQelWriteSpectrumParameter parameter(condition, 1);
    parameter.SetPolarity(256);
    uint32_t code = 9;
    EXPECT_EQ(condition->GetPolarity(code), 0u);
    EXPECT_EQ(parameter.SetSpectrumList1({1.0}), 0u);
    EXPECT_EQ(parameter.SetSpectrumList4({1.0}), 0u);
    EXPECT_EQ(parameter.AddIntValues({}), 0u);
    EXPECT_EQ(parameter.AddIntValues({{1, 5}}), 2u);

    auto meta = std::make_shared<CAnalysisMetaInfoImpl>(1);
    CQelWriteAcqDataMetaInfo metaInfo(meta);
    metaInfo.SetFormatNumber2(263);
    EXPECT_EQ(meta->GetIonSourceType(code), 7u);
}

TEST(WriteCompanionTest, EmptyProfileListIsNotPassedOnButEmptyLineListIs)
{
    auto scan = NewScan({1, 2});
    CQelWriteSpectrumRawData raw(scan);
    EXPECT_EQ(raw.SetIntensity({}), 0u);
    std::vector<float> kept;
    scan->GetIntensities(kept);
    EXPECT_EQ(kept.size(), 2u);

    auto line = NewLine({1, 2}, {3, 4});
    CQelWriteSpectrumLineData reduced(line);
    reduced.SetIntensity({});
    std::vector<double> intensities;
    line->GetIntensities(intensities);
    EXPECT_TRUE(intensities.empty());
}

TEST(WriteCompanionTest, ConstructorsRefuseMissingObjects)
{
    EXPECT_EQ(CodeOf([] { CQelWriteAcqDataMetaInfo(nullptr); }), 144u);
    EXPECT_EQ(CodeOf([] { CQelWriteSpectrumParameter(nullptr, 1); }), 133u);
    EXPECT_EQ(CodeOf([] { CQelWriteSpectrumRawData(nullptr); }), 133u);
    EXPECT_EQ(CodeOf([] { CQelWriteSpectrumLineData(nullptr); }), 133u);
    EXPECT_EQ(CodeOf([] { CQelWriteSegment(nullptr); }), 145u);
    EXPECT_EQ(CodeOf([] { CQelWriteSpectrumParameter(NewCondition(), 0); }), 18u) << "time-stamp base 0";
}

// --- flush device and write adapter -----------------------------------------

class WriteAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Factory = RegisterTestFactory();
        m_pWriter =
            std::dynamic_pointer_cast<CQelWriteAcqData>(CQelWriteAcqData::Create(m_Dir.Str(), 16, 0, 0));
        ASSERT_TRUE(m_pWriter);
    }

    DA::SpectrumParameterPtr Parameter()
    {
        DA::SpectrumParameterPtr parameter;
        m_pWriter->CreateSpectrumParameter(parameter);
        return parameter;
    }
    DA::RawDataPtr Raw()
    {
        DA::RawDataPtr raw;
        m_pWriter->CreateRawData(raw);
        raw->SetIntensityReal32({1, 2, 3});
        return raw;
    }
    CGuid AddSegment()
    {
        std::shared_ptr<DA::ISegment> segment;
        m_pWriter->CreateSegment(segment);
        CGuid guid;
        EXPECT_EQ(m_pWriter->AddSegment(guid, segment), 2u);
        return guid;
    }
    // The segment numbers stored in the spectrum conditions, in file order.
    std::vector<uint32_t> ConditionSegments()
    {
        m_pWriter.reset();
        const auto qel = ReadAll(m_Dir.File("analysis.qel"));
        std::vector<uint32_t> segments;
        for (const auto& entry : ReadIndexRecords(m_Dir.File("analysis.qel_idx")))
        {
            if (entry.m_Type == 0x2002)
            {
                segments.push_back(At<uint32_t>(qel, entry.m_Offset + 12));
            }
        }
        return segments;
    }

    KORU::TEST::CScratchDir m_Dir;
    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
    std::shared_ptr<CQelWriteAcqData> m_pWriter;
};

TEST_F(WriteAdapterTest, SpectrumGoesIntoTheSegmentItsGuidNames)
{
    const CGuid first = AddSegment();
    const CGuid second = AddSegment();
    EXPECT_FALSE(first.IsNil());
    EXPECT_NE(first, second);
    CGuid spectrum;
    EXPECT_EQ(m_pWriter->AddRawSpectrumToSegment(spectrum, first, Parameter(), Raw()), 2u);
    EXPECT_EQ(m_pWriter->AddRawSpectrumToSegment(spectrum, second, Parameter(), Raw()), 2u);
    EXPECT_EQ(m_pWriter->AddRawSpectrumToSegment(spectrum, CGuid(), Parameter(), Raw()), 2u)
        << "the nil GUID names the current segment";
    EXPECT_EQ(ConditionSegments(), (std::vector<uint32_t>{1, 2, 2}));
}

TEST_F(WriteAdapterTest, UnknownSegmentGuidIsRefusedBeforeAnythingIsLookedAt)
{
    CGuid spectrum;
    EXPECT_EQ(CodeOf([&] { m_pWriter->AddRawSpectrumToSegment(spectrum, CGuid(), Parameter(), Raw()); }),
              145u)
        << "no segment yet: not even the nil GUID";
    AddSegment();
    EXPECT_EQ(CodeOf(
                  [&] {
                      m_pWriter->AddRawAndReducedSpectrumToSegment(spectrum, CGuid::Generate(), nullptr,
                                                                   nullptr, nullptr);
                  }),
              145u);
    EXPECT_TRUE(ConditionSegments().empty());
}

TEST_F(WriteAdapterTest, MissingObjectsWriteNothingAndAreNotReportedAsDone)
{
    CGuid spectrum = CGuid::Generate();
    EXPECT_EQ(m_pWriter->AddRawAndReducedSpectrum(spectrum, Parameter(), nullptr, nullptr), 0u);
    EXPECT_TRUE(spectrum.IsNil());
    EXPECT_EQ(m_pWriter->AddSpectrum(spectrum, nullptr, Raw()), 0u);
    // Parameters alone collected: the device has no line spectrum to write.
    DA::ReducedDataPtr reduced;
    m_pWriter->CreateReducedData(reduced);
    EXPECT_EQ(m_pWriter->AddReducedSpectrum(spectrum, Parameter(), reduced), 2u);
    EXPECT_EQ(ConditionSegments().size(), 1u);
}

TEST_F(WriteAdapterTest, SpectrumBeforeAnySegmentOpensADefaultSegment)
{
    CGuid spectrum;
    EXPECT_EQ(m_pWriter->AddSpectrum(spectrum, Parameter(), Raw()), 2u);
    AddSegment();
    EXPECT_EQ(m_pWriter->AddSpectrum(spectrum, Parameter(), Raw()), 2u);
    EXPECT_EQ(ConditionSegments(), (std::vector<uint32_t>{1, 2}));
    size_t segments = 0;
    for (const auto& entry : ReadIndexRecords(m_Dir.File("analysis.qel_idx")))
    {
        segments += entry.m_Type == 0x2001 ? 1 : 0;
    }
    EXPECT_EQ(segments, 2u);
}

TEST_F(WriteAdapterTest, AnswersOfTheAnalysisLevelOperations)
{
    CGuid guid = CGuid::Generate();
    EXPECT_EQ(m_pWriter->GetAuxiliaryGuid(guid), 0u);
    EXPECT_TRUE(guid.IsNil());
    EXPECT_EQ(m_pWriter->QueryAuxiliaryFlag(0), 1u);
    EXPECT_EQ(m_pWriter->GetAnalysisGuid(guid), 2u);
    EXPECT_FALSE(guid.IsNil());
    DA::ReducedDataPtr reduced;
    m_pWriter->CreateReducedData(reduced);
    auto* line = dynamic_cast<CQelWriteSpectrumLineData*>(reduced.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(dynamic_cast<CLineSpectrumImpl&>(*line->GetObject()).GetLineType(), 256u);
}

TEST_F(WriteAdapterTest, ExplicitFinishCompletesAndLaterWritesAreRefused)
{
    CGuid spectrum;
    m_pWriter->AddSpectrum(spectrum, Parameter(), Raw());
    EXPECT_EQ(CodeOf([&] { m_pWriter->Finish(); }), 144u) << "no meta information yet";
    std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
    m_pWriter->GetMetaInfo(meta);
    m_pWriter->WriteMetaInfo(meta);
    m_pWriter->Finish();
    EXPECT_TRUE(ReadFramedRecords(m_Dir.File("analysis.qel_idx")).m_bEndRecord);
    EXPECT_NE(At<uint64_t>(ReadAll(m_Dir.File("analysis.qel")), 28), 0u);
    EXPECT_EQ(CodeOf([&] { m_pWriter->AddSpectrum(spectrum, Parameter(), Raw()); }), 1281u);
}

TEST(QelWriterRegistryTest, KindSixteenCreatesTheQelWriter)
{
    KORU::TEST::CScratchDir dir;
    ASSERT_TRUE(RegisterQelWriter());
    EXPECT_TRUE(RegisterQelWriter()) << "registering again keeps the writer";
    const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
    ASSERT_NE(create, nullptr);
    auto writer = create(dir.Str(), 0, 0);
    EXPECT_NE(dynamic_cast<CQelWriteAcqData*>(writer.get()), nullptr);
    EXPECT_EQ(CodeOf([&] { CQelWriteAcqData::Create(dir.Str() + "/x", 1, 0, 0); }), 55u)
        << "no factory of kind 1";
}

// A relative analysis folder is made from the working folder, its first
// folder included; one that cannot be made is named with the reason.
TEST(QelWriterFolderTest, RelativeFoldersAreMadeFromTheWorkingFolder)
{
    KORU::TEST::CScratchDir dir("qel-relative");
    const KORU::TEST::CWorkingFolder working(dir.Path());
    const auto factory = RegisterTestFactory();
    for (const char* folder : {"relA", "relC/sub/deep"})
    {
        SCOPED_TRACE(folder);
        {
            auto writer = std::dynamic_pointer_cast<CQelWriteAcqData>(CQelWriteAcqData::Create(folder, 16, 0, 0));
            ASSERT_TRUE(writer);
            std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
            writer->GetMetaInfo(meta);
            writer->WriteMetaInfo(meta);
            DA::SpectrumParameterPtr parameter;
            writer->CreateSpectrumParameter(parameter);
            DA::RawDataPtr raw;
            writer->CreateRawData(raw);
            raw->SetIntensityReal32({1, 2, 3});
            CGuid spectrum;
            EXPECT_EQ(writer->AddSpectrum(spectrum, parameter, raw), 2u);
            writer->Finish();
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(std::string(folder) + "/analysis.qel")));
        uint32_t metaNumber = 0;
        CAnalysisReadImpl reader(folder, metaNumber);
        uint32_t count = 0;
        EXPECT_EQ(reader.GetSpectrumCount(count), 1u);
    }
    dir.Write("plain", "");
    try
    {
        CQelWriteAcqData::Create("plain/sub", 16, 0, 0);
        ADD_FAILURE() << "a folder below a file";
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 119u);
        EXPECT_STREQ(e.what(), "could not create directory plain/sub: not a directory");
    }
}

TEST(QelFlushDeviceTest, DefaultSegmentOnlyForTheQelKindAndSegmentsMoveForward)
{
    KORU::TEST::CScratchDir dir;
    auto writer = std::make_shared<WRITE::CAnalysisWriteImpl>(0, dir.Str(), "analysis");
    QELFlushDevice other(
        writer, [] { return NewSegment(); }, 1);
    other.EnsureSegment();
    EXPECT_EQ(other.GetCurrentSegmentNumber(), QELFlushDevice::kNoNumber);
    CGuid guid;
    EXPECT_EQ(other.WriteSpectrum(guid), QELFlushDevice::kNoNumber) << "nothing collected";

    QELFlushDevice device(
        writer, [] { return NewSegment(); }, 16);
    device.EnsureSegment();
    EXPECT_EQ(device.GetCurrentSegmentNumber(), 0u);
    CQelWriteSegment segment(NewSegment());
    segment.Accept(device);
    EXPECT_EQ(device.GetCurrentSegmentNumber(), 1u);
    EXPECT_EQ(CodeOf([] { QELFlushDevice(nullptr, nullptr, 16); }), 1u);
}

// --- a writer killed part-way -----------------------------------------------

TEST(KilledWriterTest, RemainsHoldOnlyCompleteBlocksAndNoFinishedTables)
{
    KORU::TEST::CScratchDir dir;
    const auto factory = RegisterTestFactory();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        auto writer = CQelWriteAcqData::Create(dir.Str(), 16, 0, 0);
        std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
        writer->GetMetaInfo(meta);
        meta->SetAnalysisName("killed");
        writer->WriteMetaInfo(meta);
        std::vector<float> intensities(20000, 1.5f);
        for (int k = 0;; ++k)
        {
            DA::SpectrumParameterPtr parameter;
            writer->CreateSpectrumParameter(parameter);
            parameter->SetRetentionTime(0.5 * k);
            parameter->SetCalibrationTransformator(MakeTestTransformator(0.0, 1.0));
            DA::RawDataPtr raw;
            writer->CreateRawData(raw);
            raw->SetIntensityReal32(intensities);
            CGuid spectrum;
            writer->AddSpectrum(spectrum, parameter, raw);
            if (k == 20)
            {
                const char byte = 1;
                (void)!write(ready[1], &byte, 1);
            }
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto qel = ReadAll(dir.File("analysis.qel"));
    EXPECT_EQ(At<uint64_t>(qel, 20), 0u) << "no quick-information table claims completeness";
    EXPECT_EQ(At<uint64_t>(qel, 28), 0u) << "no in-file index claims completeness";
    EXPECT_FALSE(ReadFramedRecords(dir.File("analysis.qel_idx")).m_bEndRecord);

    const auto entries = ReadIndexRecords(dir.File("analysis.qel_idx"));
    size_t conditions = 0;
    size_t scans = 0;
    for (const auto& entry : entries)
    {
        ASSERT_LE(entry.m_Offset + 8, qel.size());
        EXPECT_EQ(At<uint16_t>(qel, entry.m_Offset + 4), entry.m_Type) << "entry points at its block";
        EXPECT_LE(entry.m_Offset + At<uint32_t>(qel, entry.m_Offset), qel.size()) << "block is complete";
        conditions += entry.m_Type == 0x2002 ? 1 : 0;
        scans += entry.m_Type == 0x1001 ? 1 : 0;
    }
    EXPECT_GE(conditions, 21u);
    EXPECT_GE(scans, conditions) << "data blocks are recorded before their condition";
    EXPECT_LE(scans, conditions + 1) << "at most the last spectrum is half-recorded";
    const size_t quickInfo = ReadFramedRecords(dir.File("analysis.qel_xtr")).m_Bodies.size() - 1;
    EXPECT_LE(quickInfo, conditions) << "a quick-information entry only for a recorded spectrum";
    EXPECT_GE(quickInfo + 1, conditions);

    // A reader either refuses the remains with an error of the data-access
    // family or reads exactly the spectra that were complete; a last row
    // whose condition never got recorded is refused as such.
    try
    {
        uint32_t metaNumber = 0;
        CAnalysisReadImpl reader(dir.Str(), metaNumber);
        uint32_t count = 0;
        reader.GetSpectrumCount(count);
        EXPECT_EQ(count, scans);
        for (uint32_t k = 0; k < count; ++k)
        {
            READ::SpectrumConditionPtr condition;
            READ::ScanSpectrumPtr scan;
            uint32_t spectrumNumber = 0;
            uint32_t scanNumber = 0;
            uint32_t segmentNumber = 0;
            if (k >= conditions)
            {
                EXPECT_EQ(CodeOf([&] { reader.GetSpectrum(condition, spectrumNumber, segmentNumber, k); }),
                          133u);
                continue;
            }
            reader.GetSpectrum(condition, spectrumNumber, scan, scanNumber, segmentNumber, k);
            ASSERT_TRUE(condition && scan) << k;
            int64_t micro = 0;
            EXPECT_EQ(condition->GetTimeStampMicroseconds(micro), 500000 * static_cast<int64_t>(k));
            std::vector<float> values;
            scan->GetIntensities(values);
            ASSERT_EQ(values.size(), 20000u) << k;
            EXPECT_EQ(values.front(), 1.5f);
            EXPECT_EQ(values.back(), 1.5f);
        }
    }
    catch (const COMRABaseException& e)
    {
        EXPECT_NE(std::string(e.what()), "") << "a refusal says why";
    }
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
