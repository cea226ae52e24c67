// The adapter's exceptions: message building and the mapping of lower-layer
// failures onto the three adapter classes.
#include "automation/adapter/SIVAException.h"
#include "automation/generic/PeloException.h"
#include "dataaccess/DataAccessException.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace
{

using namespace KORU::HALBERDACCESS;

// Checks the adapter's message texts and the mapping of a caught exception onto its three
// exception classes. The mapping tests throw inside an inner try and call TranslateException from
// its handler, because that function works on the exception being handled; an outer try then
// catches the result. Tables list the failures by code, and later tests cover named damaged files,
// path separators and unreadable paths. Paths with "%1" appear on purpose, as the same sign marks
// the insertion point in the message texts.
struct MessageCase
{
    uint32_t code;
    const char* argument;
    const char* expected;
    const char* reason = "";
};

class MessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageTest, ExpandsTheTableText)
{
    const MessageCase& c = GetParam();
    EXPECT_EQ(BuildSIVAMessage(c.code, c.argument, c.reason), c.expected);
    // The corrupt-analysis class serves here as a carrier for any code, including those whose text
    // has nothing to do with corruption. It must give the same text as the free function and keep
    // the argument unexpanded.
    const SIVAAnalysisCorruptException e(c.code, "Op", c.argument, c.reason);
    EXPECT_EQ(e.GetMessage(), c.expected);
    EXPECT_EQ(e.GetArgument(), c.argument);
    EXPECT_EQ(e.GetMessageCode(), c.code);
}

// Codes 1 and 2 take a folder and add "/analysis.kez", while 7 takes the path of the file itself.
// Codes 3 and 5 ignore the argument. For 9 and 10 a reason is put in after a colon, and without
// one the sentence just ends. Codes above 10 have no text and give an empty string instead of
// failing, up to 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTest,
    ::testing::Values(MessageCase{0, "/data/a7", "The analysis /data/a7 does not exist."},
                      MessageCase{1, "/data/a7", "The analysis file /data/a7/analysis.kez is corrupt."},
                      MessageCase{2, "/x", "The analysis file /x/analysis.kez seems to be corrupt."},
                      MessageCase{3, "ignored", "Something unexpected happened."},
                      MessageCase{4, "row 1", "Error while copying vector data: row 1"},
                      MessageCase{5, "/x", "The analysis contains unexpected ETD information."},
                      MessageCase{6, "/x", "The folder /x holds no analysis of a known kind."},
                      MessageCase{7, "/x/analysis.qel", "The analysis file /x/analysis.qel is corrupt."},
                      MessageCase{8, "/x/analysis.qel",
                                  "The analysis /x/analysis.qel is a file, not an analysis folder."},
                      MessageCase{9, "/x", "The analysis folder /x cannot be read: permission denied.",
                                  "permission denied"},
                      MessageCase{10, "/x/calib.bin", "The analysis file /x/calib.bin cannot be read."},
                      MessageCase{11, "/x", ""}, MessageCase{0xFFFFFFFF, "/x", ""},
                      // Neither the argument nor the reason is expanded.
                      MessageCase{10, "/a%2", "The analysis file /a%2 cannot be read: %1.", "%1"},
                      // The argument is inserted once, never expanded again.
                      MessageCase{0, "/a%1b", "The analysis /a%1b does not exist."},
                      MessageCase{4, "%1%1", "Error while copying vector data: %1%1"},
                      MessageCase{0, "", "The analysis  does not exist."}));

TEST(SIVAUnexpectedExceptionTest, HasNoArgument)
{
    const SIVAUnexpectedException e(MessageUnexpected, "GetPolarity");
    EXPECT_EQ(e.GetMessage(), "Something unexpected happened.");
    EXPECT_EQ(e.GetFunctionName(), "GetPolarity");
    EXPECT_TRUE(e.GetArgument().empty());
}

// Names the handler in MappingTest that is expected to catch the mapped exception.
enum class Adapter
{
    NoAnalysis,
    Corrupt,
    Unexpected
};

// One failure and what must become of it. With pathAsArgument set, the mapped exception carries
// Path as its argument; otherwise the argument must be empty.
struct MappingCase
{
    const char* label;
    std::function<void()> raise;
    Adapter kind;
    uint32_t messageCode;
    // The function name the mapped exception carries.
    const char* functionName;
    bool pathAsArgument;
};

class MappingTest : public ::testing::TestWithParam<MappingCase>
{
};

// Holds a placeholder sign, so an argument that was expanded on its way would no longer equal this
// text.
const char* const Path = "/data/run%1";

TEST_P(MappingTest, GivesAdapterClassCodeAndName)
{
    const MappingCase& c = GetParam();
    try
    {
        try
        {
            c.raise();
        }
        catch (...)
        {
            // Called inside the handler, while the exception is still active. The new exception
            // leaves the inner try altogether, since handlers of the same try do not catch what
            // one of them throws; that is why there are two levels.
            TranslateException("GetSpectrumParameters", Path);
        }
        FAIL() << "the mapping returned";
    }
    catch (const SIVANoAnalysisException& e)
    {
        // Which handler runs shows the class, so each begins by comparing its own kind with the
        // expected one. A mapping to the wrong class fails here even if code and name agree.
        EXPECT_EQ(c.kind, Adapter::NoAnalysis);
        EXPECT_EQ(e.GetMessageCode(), c.messageCode);
        EXPECT_EQ(e.GetFunctionName(), c.functionName);
        EXPECT_EQ(e.GetArgument(), c.pathAsArgument ? Path : "");
    }
    catch (const SIVAAnalysisCorruptException& e)
    {
        EXPECT_EQ(c.kind, Adapter::Corrupt);
        EXPECT_EQ(e.GetMessageCode(), c.messageCode);
        EXPECT_EQ(e.GetFunctionName(), c.functionName);
        EXPECT_EQ(e.GetArgument(), c.pathAsArgument ? Path : "");
    }
    catch (const SIVAUnexpectedException& e)
    {
        EXPECT_EQ(c.kind, Adapter::Unexpected);
        EXPECT_EQ(e.GetMessageCode(), c.messageCode);
        EXPECT_EQ(e.GetMessage(), "Something unexpected happened.");
        EXPECT_EQ(e.GetFunctionName(), c.functionName);
        EXPECT_TRUE(e.GetArgument().empty());
    }
}

// gtest uses the returned text as the test's name, so labels have to be unique and free of spaces
// and punctuation.
std::string Label(const ::testing::TestParamInfo<MappingCase>& info)
{
    return info.param.label;
}

// The code decides, not the generic class: 17 from a contents exception and 18 from the base class
// both give the corrupt message 1. Code 23 is corrupt as well but has its own message 5, while 22,
// which lies between corrupt codes, is unexpected. Codes 257 to 259 mean no analysis, and 260 is
// already outside that range. Adapter exceptions passed in again become unexpected, and just the
// unexpected one keeps its earlier function name.
INSTANTIATE_TEST_SUITE_P(
    Codes, MappingTest,
    ::testing::Values(
        MappingCase{"Contents17", [] { throw PELO::PELOContentsException(17); }, Adapter::Corrupt, 1,
                    "GetSpectrumParameters", true},
        MappingCase{"Base18", [] { throw PELO::PELOBaseException(18); }, Adapter::Corrupt, 1,
                    "GetSpectrumParameters", true},
        MappingCase{"Contents21", [] { throw PELO::PELOContentsException(21); }, Adapter::Corrupt, 1,
                    "GetSpectrumParameters", true},
        MappingCase{"Contents22", [] { throw PELO::PELOContentsException(22); }, Adapter::Unexpected, 3,
                    "GetSpectrumParameters", false},
        MappingCase{"Contents23", [] { throw PELO::PELOContentsException(23); }, Adapter::Corrupt, 5,
                    "GetSpectrumParameters", true},
        MappingCase{"Base16", [] { throw PELO::PELOBaseException(16); }, Adapter::Unexpected, 3,
                    "GetSpectrumParameters", false},
        MappingCase{"Base2", [] { throw PELO::PELOBaseException(2); }, Adapter::Unexpected, 3,
                    "GetSpectrumParameters", false},
        MappingCase{"File257", [] { throw PELO::PELOFileException(257); }, Adapter::NoAnalysis, 0,
                    "GetSpectrumParameters", true},
        MappingCase{"Base258", [] { throw PELO::PELOBaseException(258); }, Adapter::NoAnalysis, 0,
                    "GetSpectrumParameters", true},
        MappingCase{"File259", [] { throw PELO::PELOFileException(259); }, Adapter::NoAnalysis, 0,
                    "GetSpectrumParameters", true},
        MappingCase{"File260", [] { throw PELO::PELOFileException(260); }, Adapter::Unexpected, 3,
                    "GetSpectrumParameters", false},
        // An unexpected-failure exception keeps the name it was raised with.
        MappingCase{"UnexpectedKeepsName",
                    [] { throw SIVAUnexpectedException(MessageUnexpected, "IAccess::IAccess"); },
                    Adapter::Unexpected, 3, "IAccess::IAccess", false},
        MappingCase{"NoAnalysisBecomesUnexpected",
                    [] { throw SIVANoAnalysisException(MessageNoAnalysis, "Constructor", "/p"); },
                    Adapter::Unexpected, 3, "GetSpectrumParameters", false},
        MappingCase{"CorruptBecomesUnexpected",
                    [] { throw SIVAAnalysisCorruptException(MessageAnalysisCorrupt, "Constructor", "/p"); },
                    Adapter::Unexpected, 3, "GetSpectrumParameters", false},
        MappingCase{"BadNumberConversion", [] { (void)boost::lexical_cast<int32_t>("x"); },
                    Adapter::Unexpected, 3, "GetSpectrumParameters", false},
        MappingCase{"RuntimeError", [] { throw std::runtime_error("Expected two halves in "); },
                    Adapter::Unexpected, 3, "GetSpectrumParameters", false},
        // A data-access exception that did not pass the generic layer is
        // not looked at by its code.
        MappingCase{"DataAccessContent", [] { throw KORU::OMRA::COMRAContentException(7, "f", 1, "bad"); },
                    Adapter::Unexpected, 3, "GetSpectrumParameters", false},
        MappingCase{"NonClassValue", [] { throw 42; }, Adapter::Unexpected, 3, "GetSpectrumParameters",
                    false}),
    Label);

// A damaged file that the reader named is the file the corrupt text names,
// whatever the analysis's kind; a generic-layer failure without one keeps
// the text of the path.
TEST(TranslateExceptionTest, CorruptTextNamesTheDamagedFile)
{
    // Each row fails with a generic code that counts as corrupt. With a file name the result is
    // MessageFileCorrupt and that file; without one it is MessageAnalysisCorrupt, built from the
    // folder passed to TranslateException.
    const struct
    {
        const char* label;
        std::function<void()> raise;
        uint32_t messageCode;
        std::string message;
    } cases[] = {
        {"ContentsWithFile", [] { throw PELO::PELOContentsException(17, "/data/run7/analysis.qel_idx"); },
         MessageFileCorrupt, "The analysis file /data/run7/analysis.qel_idx is corrupt."},
        {"FileWithFile", [] { throw PELO::PELOFileException(17, "/data/run7/calib.bin"); }, MessageFileCorrupt,
         "The analysis file /data/run7/calib.bin is corrupt."},
        {"VersionWithFile", [] { throw PELO::PELOContentsException(21, "/data/run7/extension.qel"); },
         MessageFileCorrupt, "The analysis file /data/run7/extension.qel is corrupt."},
        {"WithoutFile", [] { throw PELO::PELOContentsException(17); }, MessageAnalysisCorrupt,
         "The analysis file /data/run7/analysis.kez is corrupt."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        try
        {
            try
            {
                c.raise();
            }
            catch (...)
            {
                // The folder is the same for each row, so a different file in the message can have
                // come only from the exception.
                TranslateException("Constructor", "/data/run7");
            }
            FAIL() << "the mapping returned";
        }
        catch (const SIVAAnalysisCorruptException& e)
        {
            EXPECT_EQ(e.GetMessageCode(), c.messageCode);
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetFunctionName(), "Constructor");
        }
    }
}

// Runs the callable, maps what it throws and returns the resulting text, for tests where the
// message alone matters.
std::string MappedMessage(const std::function<void()>& raise, const std::string& path)
{
    try
    {
        try
        {
            raise();
        }
        catch (...)
        {
            TranslateException("Constructor", path);
        }
    }
    catch (const SIVABaseException& e)
    {
        // Caught by the common base, so the text comes back whichever adapter class was chosen.
        return e.GetMessage();
    }
    // Matches none of the expected messages, so a mapping that returns fails the caller's
    // comparison and shows its cause there.
    return "the mapping returned";
}

// The KEZ text joins the folder and "analysis.kez" with one separator,
// however many the path given ends with.
TEST(TranslateExceptionTest, KezTextHasOneSeparatorBeforeTheFileName)
{
    // The last path ends in a single backslash, written as an escape, and it must be dropped like
    // a slash. "/data/run7//" loses both its slashes before "/analysis.kez" is added.
    for (const char* path : {"/data/run7", "/data/run7/", "/data/run7//", "/data/run7\\"})
    {
        EXPECT_EQ(MappedMessage([] { throw PELO::PELOContentsException(17); }, path),
                  "The analysis file /data/run7/analysis.kez is corrupt.")
            << path;
    }
}

// What the system refused is named as a folder or a file, with its reason.
TEST(TranslateExceptionTest, UnreadableTextNamesTheFolderOrTheFileWithTheReason)
{
    // A real folder and a real file are needed, because the exception carries just a path and the
    // choice between "folder" and "file" depends on what is found there.
    const KORU::TEST::CScratchDir dir("siva-unreadable");
    const std::string file = dir.Write("calib.bin", "x");
    const struct
    {
        std::string unreadable;
        std::string reason;
        std::string message;
    } cases[] = {
        {dir.Str(), "permission denied", "The analysis folder " + dir.Str() + " cannot be read: permission denied."},
        {file, "permission denied", "The analysis file " + file + " cannot be read: permission denied."},
        {file, "", "The analysis file " + file + " cannot be read."},
        // Nothing to look at any more: a file's text.
        {dir.File("gone/analysis.qel"), "input/output error",
         "The analysis file " + dir.File("gone/analysis.qel") + " cannot be read: input/output error."},
    };
    for (const auto& c : cases)
    {
        // The lambda refers to the current row by reference, which is enough because MappedMessage
        // calls it before returning. The path passed along is the folder in each row, so the file
        // rows show that the exception's own path is the one named.
        EXPECT_EQ(MappedMessage([&] { throw PELO::PELOFileException(PELO::CodeUnreadable, c.unreadable, c.reason); },
                                dir.Str()),
                  c.message);
    }
}

TEST(TranslateExceptionTest, OutsideAHandlerGivesUnexpected)
{
    try
    {
        // With no exception being handled there is nothing to classify, so the result must be the
        // unexpected class with the name given here.
        TranslateException("GetPolarity", Path);
    }
    catch (const SIVAUnexpectedException& e)
    {
        EXPECT_EQ(e.GetFunctionName(), "GetPolarity");
        // Leaves before the failure below, which is reached when the mapping returns without
        // throwing.
        return;
    }
    FAIL() << "no adapter exception";
}

TEST(MappedTest, PassesResultOrMapsFailure)
{
    // On success the callable's result comes back unchanged; the name and the path matter for
    // failures.
    EXPECT_EQ(Mapped("GetNumberOfSpectra", Path, [] { return 7; }), 7);
    try
    {
        // The return type is written out because a lambda that just throws would be deduced as
        // void, and Mapped would then be tried without a result type.
        Mapped("GetNumberOfSpectra", Path, []() -> int { throw PELO::PELOFileException(257); });
        FAIL() << "no adapter exception";
    }
    catch (const SIVANoAnalysisException& e)
    {
        EXPECT_EQ(e.GetFunctionName(), "GetNumberOfSpectra");
        // The placeholder sign in Path must still be there after the message is built: the path is
        // inserted once and not expanded again.
        EXPECT_EQ(e.GetMessage(), "The analysis /data/run%1 does not exist.");
    }
}

} // namespace
