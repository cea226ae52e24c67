// The analysis access adapter over a registered test reader: opening and
// its failures, the analysis-level getters with and without meta
// information, the acquisition time and the spectra adapter it hands out.
#include "automation/adapter/SIVAAccess.h"
#include "automation/adapter/SIVAException.h"
#include "dataaccess/CreatorRegistry.h"
#include "tests/automation/FakeReader.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using namespace KORU::HALBERDACCESS;
using KORU::TEST::CFakeReader;
using KORU::TEST::CFakeSpectrum;
namespace OMRA = KORU::OMRA;

// Opens analyses through CreateAccess with a test creator registered in place of a real reader, so
// that each test decides what the reader returns or throws. The creator is a plain function and
// takes its orders from two globals, which SetUp fills before each test. The access works on the
// same CFakeReader object that the fixture holds, so a test can change the reader after opening
// and see the effect in the next call. The failure tests check the adapter exception's class,
// message, function name and argument.
enum class CreatorBehaviour
{
    Reader,
    NoReader,
    CorruptContent
};

// Global because the registered creator is a plain function that receives a string and has no
// access to the fixture. SetUp points it at the fixture's reader and TearDown drops it.
std::shared_ptr<CFakeReader> g_pReader;
CreatorBehaviour g_Behaviour = CreatorBehaviour::Reader;

std::shared_ptr<OMRA::READ::IAcquiredData> TestCreator(const std::string&)
{
    switch (g_Behaviour)
    {
    case CreatorBehaviour::NoReader:
        return nullptr;
    case CreatorBehaviour::CorruptContent:
        // Leaves by an exception, so control does not run on into the Reader case although there
        // is no break.
        KORU::TEST::ThrowContent(133);
    case CreatorBehaviour::Reader:
        break;
    }
    return g_pReader;
}

class SIVAAccessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registered once for the suite, since the registry is a single shared instance; what
        // differs between tests goes through the globals.
        OMRA::RegisterAcquiredDataCreator(OMRA::READ::CreatorRegistry::Instance(), &TestCreator,
                                          OMRA::AnalysisTypeQel);
    }
    void SetUp() override
    {
        g_pReader = m_pReader;
        // Set for each test, because an earlier one may have left NoReader or CorruptContent
        // behind.
        g_Behaviour = CreatorBehaviour::Reader;
        // The file's presence makes the folder count as a QEL analysis; its content can be a
        // single letter because the data come from the fake reader. The "%1" in the folder name is
        // also the placeholder of the message texts, so a path expanded a second time would show
        // up in the expected messages.
        m_Dir.Write("run%1/analysis.qel", "x");
        m_Folder = m_Dir.File("run%1");
    }
    void TearDown() override { g_pReader.reset(); }

    // The adapter exception that opening the path raises.
    template <typename TException> TException OpenFailure(const std::string& path)
    {
        try
        {
            CreateAccess(path);
        }
        catch (const TException& e)
        {
            return e;
        }
        catch (...)
        {
            ADD_FAILURE() << "another exception for " << path;
            // Rethrown after the failure is recorded, so that the calling test ends instead of
            // going on without an exception to examine.
            throw;
        }
        ADD_FAILURE() << "opened " << path;
        // The function has to yield a TException and there is none after a successful opening, so
        // it leaves by an exception of another type.
        throw std::logic_error("opened");
    }

    // gtest builds a new fixture for each test, so changes made to this reader do not carry over
    // to the next one.
    std::shared_ptr<CFakeReader> m_pReader = std::make_shared<CFakeReader>();
    KORU::TEST::CScratchDir m_Dir{"access"};
    std::string m_Folder;
};

TEST_F(SIVAAccessTest, MissingPathOrFileIsNoAnalysis)
{
    const std::string missing = m_Dir.File("missing%1");
    const std::string file = m_Dir.File("run%1/analysis.qel");
    // Both paths give the same exception class and differ in the text: one does not exist, the
    // other exists but is a file inside an analysis folder.
    for (const auto& [path, message] :
         {std::pair{missing, "The analysis " + missing + " does not exist."},
          std::pair{file, "The analysis " + file + " is a file, not an analysis folder."}})
    {
        const auto e = OpenFailure<SIVANoAnalysisException>(path);
        EXPECT_EQ(e.GetMessage(), message);
        EXPECT_EQ(e.GetFunctionName(), "Constructor");
        EXPECT_EQ(e.GetArgument(), path);
    }
}

TEST_F(SIVAAccessTest, OtherOpenFailuresAreMapped)
{
    // A folder of no known kind, with entries or empty, is named, and the
    // text says what is missing.
    m_Dir.Write("unknown/notes.txt", "x");
    std::filesystem::create_directories(m_Dir.File("empty"));
    for (const std::string& folder : {m_Dir.File("unknown"), m_Dir.File("empty")})
    {
        const auto unknownKind = OpenFailure<SIVANoAnalysisException>(folder);
        EXPECT_EQ(unknownKind.GetFunctionName(), "Constructor");
        EXPECT_EQ(unknownKind.GetMessage(), "The folder " + folder + " holds no analysis of a known kind.");
        EXPECT_EQ(unknownKind.GetArgument(), folder);
    }

    // The folder is recognised but its creator returns null, which must count as an unexpected
    // failure and not as a missing analysis.
    g_Behaviour = CreatorBehaviour::NoReader;
    EXPECT_EQ(OpenFailure<SIVAUnexpectedException>(m_Folder).GetFunctionName(), "Constructor");

    g_Behaviour = CreatorBehaviour::CorruptContent;
    const auto corrupt = OpenFailure<SIVAAnalysisCorruptException>(m_Folder);
    // A QEL analysis names its own file, with the separator of the path as
    // given.
    EXPECT_EQ(corrupt.GetMessage(), "The analysis file " + m_Folder + "/analysis.qel is corrupt.");
    // The code for a named file, not the one whose text appends "analysis.kez" to the folder.
    EXPECT_EQ(corrupt.GetMessageCode(), MessageFileCorrupt);
    EXPECT_EQ(corrupt.GetFunctionName(), "Constructor");
}

TEST_F(SIVAAccessTest, GettersAnswerFromTheMetaInformation)
{
    m_pReader->m_pMetaInfo->m_Family.m_First = 0x00010002; // reader code 2 in the low bits
    const auto access = CreateAccess(m_Folder);
    EXPECT_EQ(access->GetAnalysisName(), "analysis");
    EXPECT_EQ(access->GetOperatorName(), "operator");
    EXPECT_EQ(access->GetMethodName(), "method");
    EXPECT_EQ(access->GetSampleName(), "sample");
    EXPECT_EQ(access->GetInstrumentDescription(), "instrument");
    EXPECT_EQ(access->GetAnalysisDescription(), "description");
    // The value set above is 65538 as a whole number, so the family is found only if the upper
    // half, which holds 1, is left out.
    EXPECT_EQ(access->GetInstrumentFamily(), PELO::FamilyBirchQ);
    EXPECT_EQ(access->GetAnalysisDateTimeIsoString(), "");
}

TEST_F(SIVAAccessTest, WithoutMetaInformationTextsAreEmptyAndFamilyUnknown)
{
    // Removed before opening, so the access never sees any meta information.
    m_pReader->m_pMetaInfo.reset();
    const auto access = CreateAccess(m_Folder);
    using Getter = std::string (IAnalysis::*)();
    for (const Getter getter :
         {&IAnalysis::GetAnalysisName, &IAnalysis::GetOperatorName, &IAnalysis::GetMethodName,
          &IAnalysis::GetSampleName, &IAnalysis::GetInstrumentDescription, &IAnalysis::GetAnalysisDescription,
          &IAnalysis::GetAnalysisDateTimeIsoString})
    {
        // The outer parentheses are needed because a call binds more tightly than the
        // member-pointer operator.
        EXPECT_EQ(((*access).*getter)(), "");
    }
    EXPECT_EQ(access->GetInstrumentFamily(), 255u);
}

TEST_F(SIVAAccessTest, UnreadableDateTimeIsUnexpected)
{
    const auto access = CreateAccess(m_Folder);
    try
    {
        // With the same default meta information the ISO text getter returns an empty string, but
        // a time value cannot express "none", so this getter has to throw.
        access->GetAnalysisDateTime();
        FAIL() << "no adapter exception";
    }
    catch (const SIVAUnexpectedException& e)
    {
        EXPECT_EQ(e.GetFunctionName(), "GetAnalysisDateTime");
    }
}

TEST(WallClockSecondsTest, CountsTheTimeAsWritten)
{
    // The offset is read but not applied: 10:00:00 counts as if it were UTC, giving 1272880800.
    // Applying +02:00 would give 1272873600. The rows below show the same for "Z" and a negative
    // offset, and that .750 is cut off, not rounded up to the next second.
    EXPECT_EQ(WallClockSecondsSince1970("2010-05-03T10:00:00+02:00"), 1272880800);
    EXPECT_EQ(WallClockSecondsSince1970("2010-05-03T10:00:00Z"), 1272880800);
    EXPECT_EQ(WallClockSecondsSince1970("2010-05-03T10:00:00-05:30"), 1272880800);
    EXPECT_EQ(WallClockSecondsSince1970("2010-05-03T10:00:00.750"), 1272880800);
    EXPECT_EQ(WallClockSecondsSince1970("1970-01-01T00:00:00Z"), 0);
    EXPECT_ANY_THROW(WallClockSecondsSince1970("3 May 2010"));
    EXPECT_ANY_THROW(WallClockSecondsSince1970(""));
}

TEST_F(SIVAAccessTest, AcquiringStateAndItsFailure)
{
    m_pReader->m_Acquiring = true;
    const auto access = CreateAccess(m_Folder);
    EXPECT_TRUE(access->IsAcquiring());
    // Set after opening, so the failure strikes in the getter and not in CreateAccess. Content
    // code 8 becomes 21 in the generic layer, which the adapter reports as a corrupt analysis.
    m_pReader->m_FailCode = 8;
    try
    {
        access->IsAcquiring();
        FAIL() << "no adapter exception";
    }
    catch (const SIVAAnalysisCorruptException& e)
    {
        // This getter reports its fully qualified name, unlike the short names checked in the
        // tests above, so the whole string has to match.
        EXPECT_EQ(e.GetFunctionName(), "KORU::HALBERDACCESS::SIVAAccess::IsAcquiring");
        // A QEL analysis: the corrupt file is named.
        EXPECT_EQ(e.GetArgument(), m_Folder + "/analysis.qel");
    }
}

TEST_F(SIVAAccessTest, QuickInformationIsTheReaders)
{
    EXPECT_FALSE(CreateAccess(m_Folder)->GetQuickInfo());
    m_pReader->m_pQuickInfo = std::make_shared<KORU::TEST::CFakeQuickInfo>();
    // Compares pointers: the access must hand out the reader's own object, not a copy.
    EXPECT_EQ(CreateAccess(m_Folder)->GetQuickInfo(), m_pReader->m_pQuickInfo);
}

TEST_F(SIVAAccessTest, SpectraAdapterOutlivesTheAccess)
{
    m_pReader->m_Spectra = {std::make_shared<CFakeSpectrum>(), std::make_shared<CFakeSpectrum>()};
    auto access = CreateAccess(m_Folder);
    std::unique_ptr<ISpectra> spectra = access->GetSpectraInterface();
    // Releasing null must be accepted and must leave the adapter obtained above usable.
    access->ReleaseSpectraInterface(nullptr);
    access.reset();
    // The access and the creator's global are both gone now, while the fixture's m_pReader still
    // owns the reader. The calls below therefore show that the spectra adapter does not lean on
    // the access object.
    g_pReader.reset();
    EXPECT_EQ(spectra->GetNumberOfSpectra(), 2);
    EXPECT_EQ(spectra->GetSpectrumParameters(1).size(), 1u);

    // TestCreator returns this global, which was emptied above; without the assignment the next
    // opening would get a null reader and fail.
    g_pReader = m_pReader;
    access = CreateAccess(m_Folder);
    // Gives a real adapter back by moving its ownership into the call, the counterpart to the null
    // case above.
    access->ReleaseSpectraInterface(access->GetSpectraInterface());
}

} // namespace
