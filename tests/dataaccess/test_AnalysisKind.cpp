// Kind detection of analysis paths and READ::IAcquiredData::Open with
// readers registered under test kinds.
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using namespace KORU::OMRA;
using KORU::TEST::CScratchDir;

struct FileNameCase
{
    const char* name;
    // The expected kind, or -1 for a name that matches nothing.
    int32_t kind;
};

class KindFromFileNameTest : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(KindFromFileNameTest, MapsNameIgnoringCase)
{
    EXPECT_EQ(KindFromFileName(GetParam().name), GetParam().kind) << GetParam().name;
}

// Some names share a kind, such as msf and SCS with 257. The near misses matter as much as the
// hits: "analysis.qel_idx" and "fid.bak" begin like known names, so matching by prefix alone would
// fail here.
INSTANTIATE_TEST_SUITE_P(Names, KindFromFileNameTest,
                         ::testing::Values(FileNameCase{"analysis.qel", 16},
                                           FileNameCase{"Analysis.Kez", 256}, FileNameCase{"fid", 1},
                                           FileNameCase{"1r", 1}, FileNameCase{"storage.RHD_IDX", 4096},
                                           FileNameCase{"run.msf", 257}, FileNameCase{"run.SCS", 257},
                                           FileNameCase{"run.Ser", 258}, FileNameCase{"run.ms", 259},
                                           FileNameCase{"run.mmd", 260}, FileNameCase{"run.cdf", 261},
                                           FileNameCase{"run.raw", 262}, FileNameCase{"table.csv", 0x100000},
                                           FileNameCase{"analysis.qel_idx", -1}, FileNameCase{"fid.bak", -1},
                                           FileNameCase{"acqus", -1}, FileNameCase{"notes.txt", -1},
                                           FileNameCase{"", -1}));

struct FolderCase
{
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* label;
    // Paths below the scratch folder, each created as a file; they may lead through subfolders.
    std::vector<std::string> files;
    // Paths below the scratch folder, each created as a folder.
    std::vector<std::string> folders;
    int32_t kind;
};

class FolderKindTest : public ::testing::TestWithParam<FolderCase>
{
};

// One file of a known kind first in listing order among many of another
// kind: the file system's own order seldom starts with it.
std::vector<std::string> OneRawFirstAmongManyCdf()
{
    // The capital A sorts before the b of the other names with or without regard to case, so the
    // expected kind is 262 and not the 261 of the many.
    std::vector<std::string> files{"A.raw"};
    for (int k = 0; k < 200; ++k)
    {
        files.push_back(std::to_string(k) + ".CDF");
        // Turns "0.CDF" into "b0.CDF"; a name starting with a digit would sort ahead of "A.raw"
        // and spoil the case.
        files.back().insert(0, 1, 'b');
    }
    return files;
}

// Many spectrum folders, each with its fid, and nothing at the top.
std::vector<std::string> ManySpectrumFolders()
{
    std::vector<std::string> files;
    for (int k = 1; k <= 300; ++k)
    {
        files.push_back(std::to_string(k) + "/fid");
    }
    return files;
}

TEST_P(FolderKindTest, DetectsKindFromContent)
{
    const FolderCase& c = GetParam();
    CScratchDir dir("kind");
    for (const auto& file : c.files)
    {
        // The content is the same for each file, so the kind can come only from names and from
        // what sort of entry carries them.
        dir.Write(file, "x");
    }
    for (const auto& folder : c.folders)
    {
        std::filesystem::create_directories(dir.Path() / folder);
    }
    EXPECT_EQ(GetAnalysisKind(dir.Str()), c.kind);
}

// The cases fix the precedence: qel wins over kez, kez wins over a ser file, and among files known
// only by extension the first in listing order decides, so "a.raw" wins although "b.cdf" is
// written first. A fid counts even three folders down, while a folder bearing a marker name does
// not count.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FolderKindTest,
    ::testing::Values(FolderCase{"QelBeforeKez", {"analysis.qel", "analysis.kez"}, {}, 16},
                      FolderCase{"KezUpperCase", {"ANALYSIS.KEZ"}, {}, 256},
                      FolderCase{"KezBeforeOtherFiles", {"run.ser", "Analysis.kez"}, {}, 256},
                      FolderCase{"TorveFid", {"acqus", "fid"}, {}, 1},
                      FolderCase{"TorveProcessedOnly", {"1R"}, {}, 1},
                      FolderCase{"StorageIndex", {"Storage.rhd_idx"}, {}, 4096},
                      FolderCase{"SerFileAnyCase", {"notes.txt", "data.SeR"}, {}, 258},
                      FolderCase{"FirstNamedFileInListingOrder", {"b.cdf", "a.raw"}, {}, 262},
                      FolderCase{"FirstNamedFileInListingOrderAmongMany", OneRawFirstAmongManyCdf(), {}, 262},
                      FolderCase{"ManySpectrumFolders", ManySpectrumFolders(), {}, 1},
                      FolderCase{"FidThreeLevelsDown", {"a/b/c/fid"}, {}, 1},
                      FolderCase{"MarkerNameAsFolderDoesNotCount", {}, {"analysis.qel", "run.ser"}, -1},
                      FolderCase{"NothingKnown", {"notes.txt", "acqus"}, {}, -1},
                      FolderCase{"Empty", {}, {}, -1}),
    [](const ::testing::TestParamInfo<FolderCase>& caseInfo) { return std::string(caseInfo.param.label); });

TEST(AnalysisKind, FilePathGivesKindOfItsName)
{
    CScratchDir dir("kind");
    dir.Write("run/analysis.qel", "x");
    dir.Write("other/spectrum.cdf", "x");
    EXPECT_EQ(GetAnalysisKind(dir.File("run/analysis.qel")), 16);
    EXPECT_EQ(GetAnalysisKind(dir.File("other/spectrum.cdf")), 261);
}

TEST(AnalysisKind, AcceptsBackslashesAndTrailingSeparator)
{
    CScratchDir dir("kind");
    dir.Write("run/analysis.kez", "x");
    // On a POSIX system a backslash is an ordinary character in a file name, so these paths are
    // found only if the separators are converted before the file system is asked.
    EXPECT_EQ(GetAnalysisKind(dir.Str() + "\\run\\"), 256);
    EXPECT_EQ(GetAnalysisKind(dir.Str() + "\\run\\analysis.kez"), 256);
}

TEST(AnalysisKind, MissingPathThrowsFileExceptionWithNormalisedPath)
{
    CScratchDir dir("kind");
    const std::string missing = dir.File("nothing");
    try
    {
        // The backslash at the end comes back as a slash in the exception, which shows that the
        // path is normalised before the lookup fails.
        GetAnalysisKind(missing + "\\");
        FAIL() << "no exception";
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 120u);
        EXPECT_EQ(e.GetText(), "IAcquiredData::Open");
        EXPECT_EQ(e.GetFileName(), missing + "/");
    }
}

TEST(AnalysisKind, PathOfOtherStatusThrowsCode124)
{
    CScratchDir dir("kind");
    const std::string fifo = dir.File("pipe");
    // A named pipe exists but is neither a file nor a folder. Without it the path would merely be
    // missing and give code 120, so the test stops if it cannot be made. Opening a pipe to read
    // can block, so detection has to go by status.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try
    {
        GetAnalysisKind(fifo);
        FAIL() << "no exception";
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 124u);
        EXPECT_EQ(e.GetFileName(), fifo);
    }
}

// The reader registered under kind 16 for the Open tests.
enum class ReaderMode
{
    ReturnEmpty,
    ThrowStandard,
    ThrowContent
};
// TestReader is a free function and cannot see the fixture, so its mode and its record of calls
// live at file level. SetUp resets both before each test.
ReaderMode g_Mode = ReaderMode::ReturnEmpty;
std::vector<std::string> g_Opened;

std::shared_ptr<READ::IAcquiredData> TestReader(const std::string& path)
{
    // Recorded before the switch, so a call that ends in an exception is counted too.
    g_Opened.push_back(path);
    switch (g_Mode)
    {
    case ReaderMode::ThrowStandard:
        throw std::runtime_error("reader failed");
    case ReaderMode::ThrowContent:
        throw COMRAContentException(7, "reader", 1, "bad content");
    case ReaderMode::ReturnEmpty:
        break;
    }
    return nullptr;
}

class OpenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite, because the registry is a single shared instance and the
        // reader's behaviour is switched through g_Mode instead.
        RegisterAcquiredDataCreator(READ::CreatorRegistry::Instance(), &TestReader, AnalysisTypeQel);
    }
    void SetUp() override
    {
        g_Mode = ReaderMode::ReturnEmpty;
        g_Opened.clear();
    }

    // The code of the exception of the given class that Open throws.
    template <typename TException> uint32_t OpenFailure(const std::string& path)
    {
        try
        {
            // Only TException and classes derived from it are caught below; another class leaves
            // the helper and fails the test.
            READ::IAcquiredData::Open(path);
        }
        catch (const TException& e)
        {
            return e.GetCode();
        }
        ADD_FAILURE() << "Open did not throw the expected class for " << path;
        // The failure is already recorded; this value matches none of the expected codes.
        return 0xFFFFFFFFu;
    }

    CScratchDir m_Dir{"open"};
};

TEST_F(OpenTest, CallsRegisteredCreatorWithThePathAsGiven)
{
    m_Dir.Write("run/analysis.qel", "x");
    // The null pointer is TestReader's own answer, which Open passes on without treating it as an
    // error.
    EXPECT_EQ(READ::IAcquiredData::Open(m_Dir.File("run")), nullptr);
    EXPECT_EQ(READ::IAcquiredData::Open(m_Dir.File("run/analysis.qel")), nullptr);
    // For a folder the reader gets the folder itself, not the marker file that gave the kind.
    EXPECT_EQ(g_Opened, (std::vector<std::string>{m_Dir.File("run"), m_Dir.File("run/analysis.qel")}));
}

TEST_F(OpenTest, FailsWithTheCodesOfEachSituation)
{
    m_Dir.Write("ser/data.ser", "x");
    m_Dir.Write("unknown/notes.txt", "x");
    // The two factory codes differ by stage: "ser" has a known kind, 258, but no reader registered
    // here, while "unknown" yields no kind at all.
    EXPECT_EQ(OpenFailure<COMRAFactoryException>(m_Dir.File("ser")), 51u);
    EXPECT_EQ(OpenFailure<COMRAFactoryException>(m_Dir.File("unknown")), 48u);
    EXPECT_EQ(OpenFailure<COMRAFileException>(m_Dir.File("missing")), 120u);
    const std::string fifo = m_Dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenFailure<COMRAFileException>(fifo), 124u);
    // None of the four failures got as far as the reader.
    EXPECT_TRUE(g_Opened.empty());
}

TEST_F(OpenTest, ForeignFailureOfCreatorBecomesBaseExceptionCodeZero)
{
    m_Dir.Write("run/analysis.qel", "x");
    g_Mode = ReaderMode::ThrowStandard;
    try
    {
        READ::IAcquiredData::Open(m_Dir.File("run"));
        FAIL() << "no exception";
    }
    catch (const COMRABaseException& e)
    {
        // The handler would also catch derived classes, so the exact type is compared.
        EXPECT_EQ(typeid(e), typeid(COMRABaseException));
        EXPECT_EQ(e.GetCode(), 0u);
        EXPECT_EQ(e.GetText(), "READ::IAcquiredData::Open");
    }
}

TEST_F(OpenTest, DataAccessFailureOfCreatorPassesUnchanged)
{
    m_Dir.Write("run/analysis.qel", "x");
    g_Mode = ReaderMode::ThrowContent;
    // The code 7 set in TestReader arrives, so Open did not wrap this exception as it wraps a
    // foreign one.
    EXPECT_EQ(OpenFailure<COMRAContentException>(m_Dir.File("run")), 7u);
}

} // namespace
