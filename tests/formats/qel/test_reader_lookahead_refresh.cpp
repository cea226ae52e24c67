// Bytes that the reader kept ahead of the spectra listed so far never serve
// a spectrum whose index records were read later: an analysis read while
// the library's own writer appends spectra gives each appended spectrum as
// written, also when the read ahead had covered the bytes where the writer
// put it before it did.
#include "QelTestSupport.h"
#include "ReaderTestEnvironment.h"

#include "formats/qel/factory/QELObjectFactory.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"
#include "formats/qel/writer/AnalysisWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

// Spectra small enough that a walk over them reads several at a time.
constexpr size_t kPoints = 24;
constexpr uint32_t kListedFirst = 4;
constexpr uint32_t kAppended = 3;

// Each spectrum's own intensities and calibration offset, so that bytes of
// another spectrum never pass for it.
std::vector<float> IntensitiesOf(uint32_t spectrum)
{
    std::vector<float> values(kPoints);
    for (size_t point = 0; point < kPoints; ++point)
    {
        values[point] = 100.0f * static_cast<float>(spectrum + 1) + 0.25f * static_cast<float>(point);
    }
    return values;
}

double CalibrationOffsetOf(uint32_t spectrum)
{
    return 1000.0 * (spectrum + 1);
}

// How the reader is left before the writer appends: a walk stopped short of
// the last listed spectrum, or the read of that spectrum's condition alone,
// keeps bytes read ahead up to where the file ended; a walk over every
// listed spectrum keeps none, and goes on into the appended ones.
struct LeftCase
{
    const char* label;
    // The spectra read (each as a walk reads it) before the appending.
    std::vector<uint32_t> read;
    // Then the condition alone of this spectrum, if any (its read keeps the
    // bytes of the scan behind it and of what follows).
    int conditionOnly = -1;
};

void PrintTo(const LeftCase& c, std::ostream* out)
{
    *out << c.label;
}

class LookaheadRefreshFixture : public ScratchFolderTest
{
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        const uint32_t timeStampBase = 10;
        m_Writer = MakeFactoryObject<WRITE::IAnalysis>(m_Factory,
                                                       m_Factory->CreateWriteAnalysis(m_Dir, &timeStampBase),
                                                       &IQELObjectFactory::ReleaseWriteAnalysis);
        auto metaInfo = MakeFactoryObject<WRITE::IAnalysisMetaInfo>(
            m_Factory, m_Factory->CreateAnalysisMetaInfo(), &IQELObjectFactory::ReleaseAnalysisMetaInfo);
        metaInfo->SetAnalysisName("acquiring");
        m_Writer->WriteAnalysisMetaInfo(metaInfo);
        m_Writer->AddSegment(m_Segment, MakeFactoryObject<WRITE::ISegmentCondition>(
                                            m_Factory, m_Factory->CreateSegmentCondition(),
                                            &IQELObjectFactory::ReleaseSegmentCondition));
    }

    void AddSpectra(uint32_t count)
    {
        for (uint32_t k = 0; k < count; ++k, ++m_Written)
        {
            auto condition =
                MakeFactoryObject<WRITE::ISpectrumCondition>(m_Factory, m_Factory->CreateSpectrumCondition(),
                                                             &IQELObjectFactory::ReleaseSpectrumCondition);
            condition->SetTimeStamp(100 * (m_Written + 1));
            condition->SetCalibrationTransformator(
                MakeTestTransformator(CalibrationOffsetOf(m_Written), 1.0));
            auto scan = MakeFactoryObject<WRITE::IScanSpectrum>(m_Factory, m_Factory->CreateScanSpectrum(),
                                                                &IQELObjectFactory::ReleaseScanSpectrum);
            scan->SetIntensityData(IntensitiesOf(m_Written));
            uint32_t spectrum = 0;
            uint32_t scanNumber = 0;
            m_Writer->AddSpectrum(spectrum, scanNumber, m_Segment, condition, scan);
        }
    }

    std::shared_ptr<READ::IAnalysis> OpenReader()
    {
        return MakeFactoryObject<READ::IAnalysis>(m_Factory, m_Factory->CreateReadAnalysis(m_Dir),
                                                  &IQELObjectFactory::ReleaseReadAnalysis);
    }

    // Reads the spectrum as a walk does (its condition, then its scan) and
    // checks it against what the writer was given.
    // Reads what the case reads before the writer appends.
    static void ReadBeforeAppending(READ::IAnalysis& reader, const LeftCase& c)
    {
        for (const uint32_t spectrum : c.read)
        {
            ExpectWritten(reader, spectrum);
        }
        if (c.conditionOnly >= 0)
        {
            READ::SpectrumConditionPtr condition;
            uint32_t spectrumNumber = 99, segmentNumber = 99;
            reader.GetSpectrum(condition, spectrumNumber, segmentNumber,
                               static_cast<uint32_t>(c.conditionOnly));
            ASSERT_TRUE(condition);
            EXPECT_EQ(spectrumNumber, static_cast<uint32_t>(c.conditionOnly));
        }
    }

    static void ExpectWritten(READ::IAnalysis& reader, uint32_t spectrum)
    {
        SCOPED_TRACE(testing::Message() << "spectrum " << spectrum);
        READ::SpectrumConditionPtr condition;
        READ::ScanSpectrumPtr scan;
        uint32_t spectrumNumber = 99, scanNumber = 99, segmentNumber = 99;
        reader.GetSpectrum(condition, spectrumNumber, scan, scanNumber, segmentNumber, spectrum);
        ASSERT_TRUE(condition && scan);
        EXPECT_EQ(spectrumNumber, spectrum);
        EXPECT_EQ(scanNumber, spectrum);
        int64_t time = 0;
        EXPECT_EQ(condition->GetTimeStampMicroseconds(time), int64_t{1000} * (spectrum + 1));
        std::vector<float> intensities;
        scan->GetIntensities(intensities);
        EXPECT_EQ(intensities, IntensitiesOf(spectrum));
        std::vector<double> masses;
        scan->GetMasses(masses);
        std::vector<double> expected(kPoints);
        for (size_t point = 0; point < kPoints; ++point)
        {
            expected[point] = CalibrationOffsetOf(spectrum) + static_cast<double>(point);
        }
        EXPECT_EQ(masses, expected);
    }

    // Refreshes, then reads the last spectrum listed before, the appended
    // ones behind it, and the first one again.
    static void ExpectEverySpectrumAfterRefresh(READ::IAnalysis& reader)
    {
        reader.Refresh();
        uint32_t count = 0;
        reader.GetSpectrumCount(count);
        ASSERT_EQ(count, kListedFirst + kAppended);
        for (uint32_t spectrum = kListedFirst - 1; spectrum < count; ++spectrum)
        {
            ExpectWritten(reader, spectrum);
        }
        ExpectWritten(reader, 0);
    }

    std::shared_ptr<IQELObjectFactory> m_Factory = std::make_shared<QELObjectFactory>();
    std::shared_ptr<WRITE::IAnalysis> m_Writer;
    uint32_t m_Segment = 0;
    uint32_t m_Written = 0;
};

class AppendedSpectraTest : public LookaheadRefreshFixture, public ::testing::WithParamInterface<LeftCase>
{
};

const LeftCase kLeftCases[] = {
    {"WalkStoppedBeforeTheLastListedSpectrum", {0, 1, 2}},
    {"ConditionOfTheLastListedSpectrumReadAlone", {}, kListedFirst - 1},
    {"WalkOverEveryListedSpectrum", {0, 1, 2, 3}},
};

// What the file holds past the last listed spectrum when the reader reads
// ahead.
enum class Spare
{
    // Space the file was given ahead of the data.
    Zeros,
    // Bytes that look like spectra: copies of the last listed one, as left
    // by an earlier use of the space.
    StaleSpectra,
};

void PrintTo(Spare spare, std::ostream* out)
{
    *out << (spare == Spare::Zeros ? "zeros" : "stale spectra");
}

class SpareBytesTest : public LookaheadRefreshFixture,
                       public ::testing::WithParamInterface<std::tuple<LeftCase, Spare>>
{
};

// The writer appends spectra right behind the last listed one, where the
// bytes the reader read ahead end: each comes back as written after
// Refresh, and the spectra read before still do.
TEST_P(AppendedSpectraTest, SpectraAppendedBehindTheReadAheadComeFromTheFile)
{
    const LeftCase& c = GetParam();
    AddSpectra(kListedFirst);
    auto reader = OpenReader();
    ASSERT_TRUE(reader->IsBeingWritten());
    ReadBeforeAppending(*reader, c);
    AddSpectra(kAppended);
    ExpectEverySpectrumAfterRefresh(*reader);
}

// The file holds bytes past the last listed spectrum that are no spectra
// yet, and the read ahead takes them in; the writer then puts the appended
// spectra there. The appended spectra must come from the file as it is
// after the refresh, never from the bytes read before.
TEST_P(SpareBytesTest, SpectraWrittenOverBytesReadAheadComeFromTheFile)
{
    const auto& [c, spare] = GetParam();
    AddSpectra(kListedFirst - 1);
    const std::string analysis = Path("analysis.qel");
    const uint64_t lastRow = std::filesystem::file_size(analysis);
    AddSpectra(1);
    const uint64_t listedEnd = std::filesystem::file_size(analysis);
    constexpr uint64_t kSpare = 8192;
    std::vector<uint8_t> filler(kSpare, 0);
    if (spare == Spare::StaleSpectra)
    {
        const std::vector<uint8_t> bytes = FileBytes("analysis.qel");
        const uint64_t row = listedEnd - lastRow;
        for (uint64_t at = 0; at < kSpare; ++at)
        {
            filler[at] = bytes[lastRow + at % row];
        }
    }
    AppendFile("analysis.qel", filler);
    auto reader = OpenReader();
    ASSERT_TRUE(reader->IsBeingWritten());
    ReadBeforeAppending(*reader, c);
    AddSpectra(kAppended);
    // The writer filled the spare bytes rather than writing behind them.
    ASSERT_EQ(std::filesystem::file_size(analysis), listedEnd + kSpare);
    const std::vector<uint8_t> after = FileBytes("analysis.qel");
    ASSERT_FALSE(std::equal(filler.begin(), filler.end(), after.begin() + static_cast<long>(listedEnd)));
    ExpectEverySpectrumAfterRefresh(*reader);
}

INSTANTIATE_TEST_SUITE_P(ReaderLeft, AppendedSpectraTest, ::testing::ValuesIn(kLeftCases),
                         [](const ::testing::TestParamInfo<LeftCase>& caseInfo)
                         { return std::string(caseInfo.param.label); });

INSTANTIATE_TEST_SUITE_P(ReaderLeft, SpareBytesTest,
                         ::testing::Combine(::testing::ValuesIn(kLeftCases),
                                            ::testing::Values(Spare::Zeros, Spare::StaleSpectra)),
                         [](const ::testing::TestParamInfo<std::tuple<LeftCase, Spare>>& caseInfo)
                         {
                             return std::string(std::get<0>(caseInfo.param).label) +
                                    (std::get<1>(caseInfo.param) == Spare::Zeros ? "_OverZeros"
                                                                                 : "_OverStaleSpectra");
                         });

} // namespace
