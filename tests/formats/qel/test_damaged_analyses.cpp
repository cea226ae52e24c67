// Damage to one spectrum or one companion record of a finished QEL analysis,
// or a file that ends inside a spectrum, costs only the data of the spectra
// it hits: the analysis opens and lists every spectrum; a hit spectrum still
// serves what the quick information holds of it (retention time, polarity,
// scan mode, precursors) and only its damaged data fail, with the reader's
// error; every other spectrum reads exactly as in the intact copy, through
// the read interfaces and through the automation server. Reading never
// writes to the folder.
#include "DamagedAnalysisSupport.h"

#include "tests/automation/com/ServerReadSupport.h"

#include "dataaccess/FileAccessLOWSTDIO.h"
#include "dataaccess/LogHandler.h"

#include <gtest/gtest.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

namespace READ = KORU::OMRA::READ;

// One part of a spectrum as read: its values, or the failure.
struct PartRead
{
    bool failed = false;
    // On failure this is the exception's code. For parameters and condition that read well it is
    // the return value of the first getter, so a changed return value also counts as a difference.
    uint32_t code = 0;
    std::string text;
    // The meaning depends on the part: m/z and intensity for profile and line, five single values
    // and the precursor masses for the parameters, the number of integer values alone for the
    // condition.
    std::vector<double> first;
    std::vector<double> second;

    // Compares failure state, code, text and both vectors. The doubles must be equal exactly,
    // since both copies hold the same written data.
    bool operator==(const PartRead&) const = default;
};

struct SpectrumRead
{
    // What the quick information holds: retention time, polarity, scan
    // mode, acquisition kind, the key's MS level, the precursor masses.
    PartRead parameters;
    // What only the spectrum's condition holds: calibration, keyed values.
    PartRead condition;
    PartRead profile;
    PartRead line;
};

// Turns a reader error into a value, so that one failing part does not end the test and the other
// parts are still read. Exceptions not derived from COMRABaseException pass through to the test.
template <typename Body> PartRead ReadPart(Body&& body)
{
    PartRead part;
    try
    {
        body(part);
    }
    catch (const COMRABaseException& e)
    {
        // The body may have filled some values before it threw, for example m/z before the
        // intensities failed. Starting again from an empty part keeps such leftovers out of the
        // result.
        part = PartRead();
        part.failed = true;
        part.code = e.GetCode();
        part.text = e.GetText();
    }
    return part;
}

// Serves raw and reduced data alike, as both offer the same two getters. An exception from either
// one is left to ReadPart.
template <typename Data> void ReadData(Data& data, PartRead& part)
{
    data.GetMZ(part.first);
    data.GetIntensity(part.second);
}

struct AnalysisRead
{
    // The value GetSpectra returns beside the list; the tests compare it with the constant
    // SeriesRetentionTime or with the intact copy's value.
    uint32_t kind = 0;
    std::vector<SpectrumRead> spectra;
};

// Reads each spectrum in four independent parts. Opening and listing stand outside ReadPart on
// purpose of the result: if they throw, no AnalysisRead exists and the calling test fails.
AnalysisRead ReadThroughInterfaces(const std::string& folder)
{
    AnalysisRead result;
    const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(folder);
    READ::SpectrumList list;
    result.kind = analysis->GetSpectra(list);
    for (const auto& spectrum : list)
    {
        SpectrumRead read;
        read.parameters = ReadPart(
            [&](PartRead& part)
            {
                std::shared_ptr<READ::IMSSpectrumParameter> parameter;
                spectrum->GetSpectrumParameter(parameter);
                // The start values are unlikely as real results. If a getter leaves its argument
                // untouched in one copy but not in the other, the two reads differ.
                double time = -1.0;
                uint32_t polarity = 99;
                uint32_t scanMode = 99;
                uint32_t acquisitionKind = 99;
                part.code = parameter->GetRetentionTime(time);
                parameter->GetPolarity(polarity);
                parameter->GetScanModeCode(scanMode);
                parameter->GetAcquisitionModeCode(acquisitionKind);
                KORU::OMRA::SpectrumTypeKey key;
                parameter->GetSpectrumKey(key);
                // Everything is widened to double so that one vector, and with it one comparison,
                // covers all five values.
                part.first = {time, static_cast<double>(polarity), static_cast<double>(scanMode),
                              static_cast<double>(acquisitionKind), static_cast<double>(key.KeyValue)};
                parameter->GetPrecursorMasses(part.second);
            });
        read.condition = ReadPart(
            [&](PartRead& part)
            {
                // The parameter object is fetched anew here, so an error in this part cannot
                // change what was already recorded under parameters.
                std::shared_ptr<READ::IMSSpectrumParameter> parameter;
                spectrum->GetSpectrumParameter(parameter);
                KORU::OMRA::CalibrationTransformatorPtr calibration;
                part.code = parameter->GetCalibrationTransformator(calibration);
                KORU::OMRA::IntValues values;
                parameter->GetIntValues(values);
                part.first = {static_cast<double>(values.size())};
            });
        read.profile = ReadPart(
            [&](PartRead& part)
            {
                std::shared_ptr<READ::IMSSpectrumRawData> data;
                spectrum->GetRawData(data);
                ReadData(*data, part);
            });
        read.line = ReadPart(
            [&](PartRead& part)
            {
                std::shared_ptr<READ::IMSSpectrumReducedData> data;
                spectrum->GetReducedData(data);
                ReadData(*data, part);
            });
        result.spectra.push_back(read);
    }
    return result;
}

// A finished analysis of five spectra, intact in one folder and damaged in
// another.
class DamagedAnalysis : public ::testing::TestWithParam<DamageCase>
{
protected:
    // The order matters: leftovers of an earlier run go first, the intact analysis is written
    // once, and the damage is applied to the copy alone. Both folders therefore differ in nothing
    // but the damage.
    void SetUp() override
    {
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        WriteFiveSpectra(m_Intact);
        std::filesystem::copy(m_Intact, m_Damaged);
        GetParam().damage(m_Damaged);
    }
    void TearDown() override { std::filesystem::remove_all(m_Root); }

    // The process id keeps test processes running at the same time out of each other's folders.
    // This member must stay declared before the next two, because members are initialised in
    // declaration order and both paths are built from it.
    const std::string m_Root = ::testing::TempDir() + "qel-damage-" + std::to_string(::getpid());
    const std::string m_Intact = m_Root + "/intact";
    const std::string m_Damaged = m_Root + "/damaged";
};

TEST_P(DamagedAnalysis, OnlyTheDamagedSpectrumFailsThroughTheReadInterfaces)
{
    const AnalysisRead intact = ReadThroughInterfaces(m_Intact);
    ASSERT_EQ(intact.spectra.size(), kDamagedSpectra);
    // The snapshot is taken after the damage and before the first read of this folder, so any
    // difference afterwards comes from reading.
    const auto before = FolderBytes(m_Damaged);
    const AnalysisRead damaged = ReadThroughInterfaces(m_Damaged);
    EXPECT_EQ(FolderBytes(m_Damaged), before) << "reading wrote to the folder";

    EXPECT_EQ(damaged.kind, intact.kind);
    ASSERT_EQ(damaged.spectra.size(), kDamagedSpectra);
    for (uint32_t s = 0; s < kDamagedSpectra; ++s)
    {
        SCOPED_TRACE(s);
        const SpectrumRead& expected = intact.spectra[s];
        const SpectrumRead& actual = damaged.spectra[s];
        // The reference must have read without error. Otherwise a part that failed in both copies
        // in the same way would pass as equal.
        EXPECT_FALSE(expected.parameters.failed || expected.condition.failed || expected.profile.failed ||
                     expected.line.failed);
        const Damaged hit = GetParam().At(s);
        // Parameters must be served whatever the hit, even for Everything, where the condition
        // itself is lost.
        EXPECT_FALSE(actual.parameters.failed) << actual.parameters.text;
        EXPECT_EQ(actual.condition.failed, hit == Damaged::Everything);
        EXPECT_EQ(actual.profile.failed, ProfileLost(hit));
        EXPECT_EQ(actual.line.failed, LineLost(hit));
        // Each part of the damaged copy is paired with its intact counterpart. Which parts may
        // fail was settled by the checks above; here a failed part must carry the expected error
        // and any other must equal its counterpart.
        for (const auto& [read, want] :
             {std::pair{&actual.parameters, &expected.parameters},
              std::pair{&actual.condition, &expected.condition},
              std::pair{&actual.profile, &expected.profile}, std::pair{&actual.line, &expected.line}})
        {
            if (read->failed)
            {
                // The reader's content errors: a block or sub-block that
                // does not fit its bounds.
                EXPECT_EQ(read->code, 100u) << read->text;
                EXPECT_EQ(read->text, "reading incomplete");
            }
            else
            {
                EXPECT_EQ(*read, *want);
            }
        }
    }
}

// Keeps the log lines of one test.
class CKeptLog final : public COMRALogHandler
{
public:
    // Appends each line to one text, so that a test can search it for a fragment without knowing
    // how many lines were logged or in which order. The second argument is not used.
    void HandleLogLine(const std::string& line, uint32_t) override { m_Text += line + "\n"; }
    std::string m_Text;
};

TEST(DamagedSpectrumLog, NamesTheSpectrumAndWhatWasDamaged)
{
    const std::string root = ::testing::TempDir() + "qel-damage-log-" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    WriteFiveSpectra(root);
    // Spectra are counted from 0 in the log: the fourth scan is spectrum 3, which loses its
    // profile, and spectrum 4 behind it loses condition and line data.
    CutInsideTheFourthScan(root);
    const auto log = std::make_shared<CKeptLog>();
    // The handler is set through a static function and would otherwise stay in place for later
    // tests, so it is taken out again right after the read. The test's own pointer keeps the
    // collected text alive for the checks.
    COMRALogHandler::SetLogHandler(log);
    ReadThroughInterfaces(root);
    COMRALogHandler::SetLogHandler(nullptr);
    // The first and third fragments stop after the colon, which leaves the reason that follows
    // open. The second fixes the reason too.
    for (const char* line : {"spectrum 3: profile data not readable: ",
                             "spectrum 4: condition not readable (reading incomplete); its parameters come "
                             "from the quick information",
                             "spectrum 4: line data not readable: "})
    {
        EXPECT_NE(log->m_Text.find(line), std::string::npos) << line << "\n" << log->m_Text;
    }
    std::filesystem::remove_all(root);
}

// --- Through the automation server -----------------------------------------

using namespace KORU::NUVOTEST;

using CServerReads = CProductServer;

// The server fixture already is a test class, so parameters are added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DamagedAnalysisThroughTheServer : public CServerReads, public ::testing::WithParamInterface<DamageCase>
{
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the base version, so it is called explicitly, before anything of
        // the fixture is used.
        CServerReads::SetUp();
        WriteFiveSpectra(m_Dir.File("intact"));
        std::filesystem::copy(m_Dir.File("intact"), m_Dir.File("damaged"));
        GetParam().damage(m_Dir.File("damaged"));
    }
};

TEST_P(DamagedAnalysisThroughTheServer, OpensAndOnlyTheDamagedDataFail)
{
    const ServerRead intact = ReadThroughTheServer(m_Dir.File("intact"));
    ASSERT_EQ(intact.open, S_OK) << intact.openError;
    EXPECT_FALSE(intact.errorAfterOpen) << intact.errorTextAfterOpen;
    ASSERT_EQ(intact.count, static_cast<LONG>(kDamagedSpectra));
    const ServerRead damaged = ReadThroughTheServer(m_Dir.File("damaged"));
    ASSERT_EQ(damaged.open, S_OK) << damaged.openError;
    EXPECT_FALSE(damaged.errorAfterOpen) << damaged.errorTextAfterOpen;
    ASSERT_EQ(damaged.count, static_cast<LONG>(kDamagedSpectra));
    ASSERT_EQ(damaged.spectra.size(), kDamagedSpectra);
    // If the quick information itself is cut, the retention times of the whole analysis are not
    // compared. The checks of each spectrum below still run for that case.
    if (!GetParam().quickInformationCut)
    {
        EXPECT_EQ(damaged.analysisRetentionTimes, intact.analysisRetentionTimes);
        ExpectRetentionTimesOfTheAnalysisData(damaged);
    }
    for (uint32_t s = 0; s < kDamagedSpectra; ++s)
    {
        SCOPED_TRACE(s);
        const ServerSpectrum& expected = intact.spectra[s];
        const ServerSpectrum& actual = damaged.spectra[s];
        const Damaged hit = GetParam().At(s);
        // A spectrum without precursors must report stage 1, one with precursors stage 2, each as
        // a single value. This checks the intact read against what was written, before it serves
        // as reference.
        EXPECT_EQ(expected.msmsStage.values, std::vector<double>{PrecursorsOf(s).empty() ? 1.0 : 2.0});
        // The summary has to match even where profile or line data are lost, so no case of damage
        // is exempt here.
        ExpectTheSummaryOfTheIntactSpectrum(actual, expected);
        EXPECT_EQ(expected.profile.hr, S_OK) << expected.profile.error;
        EXPECT_EQ(expected.line.hr, S_OK) << expected.line.error;
        ExpectLostOrAsIntact(actual.profile, expected.profile, ProfileLost(hit));
        ExpectLostOrAsIntact(actual.line, expected.line, LineLost(hit));
    }
}

// Runs the test once for each damage case and names it after the case. GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OneSpectrumOrRecord, DamagedAnalysisThroughTheServer,
                         ::testing::ValuesIn(DamageCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A companion cut in half, as a copy that stopped half-way leaves it, is a
// companion whose writer never finished: the analysis opens, the reader
// repairs the companion (the cut file is kept beside it as
// "<name>.corrupt"), and every spectrum reads as in the intact copy, those
// behind the cut from the in-file index and from their own conditions.
TEST_F(CServerReads, ACompanionCutInHalfOpensAndServesEverySpectrum)
{
    WriteFiveSpectra(m_Dir.File("intact"));
    const ServerRead intact = ReadThroughTheServer(m_Dir.File("intact"));
    ASSERT_EQ(intact.open, S_OK) << intact.openError;
    ASSERT_EQ(intact.spectra.size(), kDamagedSpectra);
    // Each companion is cut alone and then both together, so that a repair which leans on the
    // other companion being whole would be noticed.
    const std::vector<std::string> cuts[] = {
        {"analysis.qel_idx"}, {"analysis.qel_xtr"}, {"analysis.qel_idx", "analysis.qel_xtr"}};
    for (const std::vector<std::string>& files : cuts)
    {
        // Reading repairs the folder and adds files to it, so each cut needs a fresh copy. Count
        // and first name are enough to tell them apart: cut-1-analysis.qel_idx,
        // cut-1-analysis.qel_xtr and cut-2-analysis.qel_idx.
        const std::string folder = m_Dir.File("cut-" + std::to_string(files.size()) + "-" + files.front());
        SCOPED_TRACE(folder);
        std::filesystem::copy(m_Dir.File("intact"), folder);
        std::map<std::string, std::vector<uint8_t>> cut;
        for (const std::string& file : files)
        {
            std::vector<uint8_t> bytes = ReadAll(folder + "/" + file);
            // Integer division rounds down: of 101 bytes the first 50 remain.
            bytes.resize(bytes.size() / 2);
            WriteAllBytes(folder + "/" + file, bytes);
            // The cut bytes are kept because the file under its own name may be rewritten by the
            // repair.
            cut[file] = bytes;
        }
        const ServerRead read = ReadThroughTheServer(folder);
        ASSERT_EQ(read.open, S_OK) << read.openError;
        EXPECT_TRUE(SameRead(read, intact)) << Difference(read, intact);
        for (const auto& [file, bytes] : cut)
        {
            // The file set aside must equal the cut one byte for byte.
            EXPECT_EQ(ReadAll(folder + "/" + file + ".corrupt"), bytes) << file;
        }
    }
}

// While an acquisition holds "analysis.qel", a quick-information table
// behind the index is one still being written: nothing is listed yet.
TEST(DamagedQuickInformation, WhileTheWriterHoldsTheAnalysisNothingIsListed)
{
    const std::string folder = ::testing::TempDir() + "qel-acquiring-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteFiveSpectra(folder);
    // Takes the last damage case by position, so the order of DamageCases matters: a new case
    // added at the end would change what this test checks.
    DamageCases().back().damage(folder);
    {
        // The braces limit how long the file is held open for writing. Locals are destroyed in
        // reverse order, so the analysis and its list go before the file access does.
        CFileAccessLOWSTDIO acquisition;
        ASSERT_TRUE(acquisition.Open(folder + "/analysis.qel", CFileAccessLOWSTDIO::ModeReadWriteExisting));
        const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(folder);
        ASSERT_TRUE(analysis->IsAcquiring());
        READ::SpectrumList list;
        // The kind of series is reported even though the list is still empty.
        EXPECT_EQ(analysis->GetSpectra(list), READ::SeriesRetentionTime);
        EXPECT_TRUE(list.empty());
    }
    // The analysis is opened again once the writer has let go, and the same bytes on disk now give
    // all five spectra.
    const std::shared_ptr<READ::IAcquiredData> finished = READ::IAcquiredData::Open(folder);
    READ::SpectrumList list;
    EXPECT_EQ(finished->GetSpectra(list), READ::SeriesRetentionTime);
    EXPECT_EQ(list.size(), kDamagedSpectra);
    std::filesystem::remove_all(folder);
}

// One flipped bit in one index-companion record ends the companion's
// reading there (or its repair cuts it there); the in-file index of the
// finished analysis still lists every spectrum.
TEST(DamagedIndexCompanion, EverySpectrumOfTheInFileIndexIsListedAndReadsAsIntact)
{
    // Both ways for the companion to end are covered: with its end record kept and without it,
    // where the reader repairs the companion.
    for (const bool keepEndRecord : {true, false})
    {
        SCOPED_TRACE(keepEndRecord ? "finished companion" : "companion repaired");
        const std::string root = ::testing::TempDir() + "qel-index-" + std::to_string(::getpid());
        // Both rounds use the same folder name, so the second must not find files of the first.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        WriteFiveSpectra(root + "/intact");
        std::filesystem::copy(root + "/intact", root + "/damaged");
        DamageIndexCompanion(root + "/damaged", keepEndRecord);

        const AnalysisRead intact = ReadThroughInterfaces(root + "/intact");
        const AnalysisRead damaged = ReadThroughInterfaces(root + "/damaged");
        EXPECT_EQ(damaged.kind, intact.kind);
        ASSERT_EQ(damaged.spectra.size(), kDamagedSpectra);
        for (uint32_t s = 0; s < kDamagedSpectra; ++s)
        {
            SCOPED_TRACE(s);
            EXPECT_FALSE(damaged.spectra[s].parameters.failed || damaged.spectra[s].profile.failed ||
                         damaged.spectra[s].line.failed);
            EXPECT_EQ(damaged.spectra[s].parameters, intact.spectra[s].parameters);
            EXPECT_EQ(damaged.spectra[s].profile, intact.spectra[s].profile);
            EXPECT_EQ(damaged.spectra[s].line, intact.spectra[s].line);
        }
        std::filesystem::remove_all(root);
    }
}

// Damage to a block of the whole analysis is no spectrum's: the open fails.
struct AnalysisDamage
{
    // Serves as trace text and as part of a folder name, so it has to be usable in a path.
    const char* name;
    std::function<void(const std::string& folder)> damage;
    uint32_t code;
    // A fragment the error text must contain; empty means that the text is not checked.
    std::string text;
};

// Each entry pairs a change to the files with the code and text the open must fail with. The same
// list drives the test through the read interfaces and the one through the server.
std::vector<AnalysisDamage> AnalysisDamages()
{
    return {
        {"FileHeaderType",
         [](const std::string& folder)
         { ChangeAnalysisFile(folder, [](std::vector<uint8_t>& f) { PutAt<uint16_t>(f, 4, 0x77); }); },
         133, "/analysis.qel not a QEL analysis"},
        {"MetaInformationSizeZero",
         [](const std::string& folder)
         {
             // The offset is looked up before the file is changed, and the 32-bit size at the
             // start of that block is then set to 0.
             const uint64_t meta = BlockOffset(folder, 0x3001, 0);
             ChangeAnalysisFile(folder, [&](std::vector<uint8_t>& f) { PutAt<uint32_t>(f, meta, 0); });
         },
         100, "reading incomplete"},
        {"InFileIndexTypeWithoutIndexCompanion",
         [](const std::string& folder)
         {
             // The index companion is removed so that the open has to rely on the index inside the
             // file. The 64-bit value at byte 28 is itself an offset: if it were 1000, the 16-bit
             // type would be written at 1004.
             std::filesystem::remove(folder + "/analysis.qel_idx");
             ChangeAnalysisFile(folder, [](std::vector<uint8_t>& f)
                                { PutAt<uint16_t>(f, At<uint64_t>(f, 28) + 4, 11); });
         },
         8, ""},
    };
}

TEST(DamagedAnalysisLevel, OpenFailsWithTheReadersError)
{
    for (const AnalysisDamage& c : AnalysisDamages())
    {
        SCOPED_TRACE(c.name);
        const std::string folder = ::testing::TempDir() + "qel-level-" + std::to_string(::getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteFiveSpectra(folder);
        c.damage(folder);
        // ReadPart is used here just to catch the error, so the body ignores its argument. If the
        // open succeeds, failed stays false and the next check reports it.
        const PartRead failure = ReadPart([&](PartRead&) { READ::IAcquiredData::Open(folder); });
        EXPECT_TRUE(failure.failed);
        EXPECT_EQ(failure.code, c.code) << failure.text;
        if (!c.text.empty())
        {
            EXPECT_NE(failure.text.find(c.text), std::string::npos) << failure.text;
        }
        std::filesystem::remove_all(folder);
    }
}

// Adds nothing to the server fixture but gives these tests a suite name of their own.
class AnalysisLevelDamageThroughTheServer : public CServerReads
{
};

TEST_F(AnalysisLevelDamageThroughTheServer, FailsTheOpen)
{
    for (const AnalysisDamage& c : AnalysisDamages())
    {
        SCOPED_TRACE(c.name);
        const std::string folder = m_Dir.File(std::string("level-") + c.name);
        WriteFiveSpectra(folder);
        c.damage(folder);
        const ServerRead read = ReadThroughTheServer(folder);
        // The server reports each of these failures as E_FAIL, so the reader's separate codes are
        // not compared here; the error text must merely not be empty.
        EXPECT_EQ(read.open, E_FAIL);
        EXPECT_NE(read.openError, "");
    }
}

// Uses the same cases as the server test, so each kind of damage is checked along both ways of
// reading.
INSTANTIATE_TEST_SUITE_P(OneSpectrumOrRecord, DamagedAnalysis, ::testing::ValuesIn(DamageCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace KORU::OMRA::QEL::TEST
