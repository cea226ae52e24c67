// Translation of data-access failures into the generic layer's exceptions,
// and the layer's log handler.
#include "automation/generic/PeloException.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

using namespace KORU::OMRA;

// Drives lower-layer exceptions through PELO::Translated and checks what comes out: the exact
// class, the code, the file name and the reason. Most cases are callables that throw when called,
// so the exception arises inside Translated and not while the table is built. Exceptions foreign
// to the data-access layer and plain return values must pass through untouched. The last part
// installs the layer's log handler and checks its silence and its threshold; that state is
// process-wide, so its fixture sets handler and level again after each test.
enum class Family
{
    Base,
    File,
    Contents
};

// One row of the table: raise throws the lower-layer exception, family selects the class expected
// after translation and code is what GetCode must then return. The label becomes part of the gtest
// name, so it has to be unique among the rows and may hold only letters, digits and underscores.
struct TranslationCase
{
    const char* label;
    std::function<void()> raise;
    Family family;
    int32_t code;
};

class TranslationTest : public ::testing::TestWithParam<TranslationCase>
{
};

TEST_P(TranslationTest, GivesLayerClassAndCode)
{
    const TranslationCase& c = GetParam();
    try
    {
        PELO::Translated(c.raise);
        // Reached only when Translated returns normally. An exception outside the
        // PELOBaseException family is not caught below and is reported by gtest as a failure.
        FAIL() << "nothing thrown";
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), c.code);
        switch (c.family)
        {
        case Family::Base:
            // typeid on a reference to a polymorphic object gives its dynamic type. The handler
            // also catches derived classes, so this comparison is what makes a file or contents
            // exception fail a Base row.
            EXPECT_EQ(typeid(e), typeid(PELO::PELOBaseException));
            break;
        case Family::File:
            EXPECT_EQ(typeid(e), typeid(PELO::PELOFileException));
            break;
        case Family::Contents:
            EXPECT_EQ(typeid(e), typeid(PELO::PELOContentsException));
            break;
        }
    }
}

// Returns a callable instead of throwing, which delays the exception until Translated runs it. The
// code is captured by value because the parameter is gone by the time of the call.
template <typename TException> std::function<void()> Raise(uint32_t code)
{
    return [code] { throw TException(code, "source", 1, "text"); };
}

// File exceptions take a path as an extra constructor argument, so the template above does not fit
// them. KeepsTheNamedDamagedFile expects this same path back for code 98.
std::function<void()> RaiseFile(uint32_t code)
{
    return [code] { throw COMRAFileException(code, "source", 1, "/some/file", "text"); };
}

// A file exception for a path that the system refused, whatever its code.
std::function<void()> RaiseRefused(uint32_t code, std::error_code reason)
{
    return [=]
    {
        // The path given here is a search pattern, while SetUnreadable names a folder. As the two
        // differ, a test can tell which of them the translated exception reports.
        COMRAFileException e(code, "source", 1, "/some/*.*", "text");
        e.SetUnreadable("/some/folder", reason);
        throw e;
    };
}

// Class and refusal count as well as the number. Code 7 gives 17 from a content exception but 2
// from an XML one; 120 gives 257 from a file exception but 2 from the base class; 129 gives 259
// from a plain file exception but 25 once the system has refused the path. A change to one mapping
// should therefore be checked against each row that shares its number.
INSTANTIATE_TEST_SUITE_P(
    Codes, TranslationTest,
    ::testing::Values(TranslationCase{"Content7", Raise<COMRAContentException>(7), Family::Contents, 17},
                      TranslationCase{"Content8", Raise<COMRAContentException>(8), Family::Contents, 21},
                      TranslationCase{"Content131", Raise<COMRAContentException>(131), Family::Contents, 22},
                      TranslationCase{"Content133", Raise<COMRAContentException>(133), Family::Contents, 17},
                      TranslationCase{"Content304", Raise<COMRAContentException>(304), Family::Contents, 21},
                      // Any other content that does not meet its format is damage.
                      TranslationCase{"ContentReadingIncomplete", Raise<COMRAContentException>(100),
                                      Family::Contents, 17},
                      TranslationCase{"ContentHeadsUnreadable", Raise<COMRAContentException>(164),
                                      Family::Contents, 17},
                      // Still being acquired, or a compressor missing or failing: no damage.
                      TranslationCase{"ContentAcquisitionRunning", Raise<COMRAContentException>(1796),
                                      Family::Contents, 2},
                      TranslationCase{"ContentReadingTimeOut", Raise<COMRAContentException>(1537),
                                      Family::Contents, 2},
                      TranslationCase{"ContentCompressorMissing", Raise<COMRAContentException>(1798),
                                      Family::Contents, 2},
                      TranslationCase{"CompressionPluginFailed", Raise<COMRACompressionException>(1799),
                                      Family::Contents, 2},
                      TranslationCase{"File98", RaiseFile(98), Family::File, 17},
                      // The system refused the file or folder: it was not read at all.
                      TranslationCase{"File98Refused", RaiseRefused(98, std::make_error_code(std::errc::permission_denied)),
                                      Family::File, 25},
                      TranslationCase{"File97Refused", RaiseRefused(97, std::make_error_code(std::errc::io_error)),
                                      Family::File, 25},
                      TranslationCase{"File129RefusedWithoutReason", RaiseRefused(129, {}), Family::File, 25},
                      TranslationCase{"Version304", Raise<COMRAVersionException>(304), Family::Contents, 21},
                      TranslationCase{"Compression7", Raise<COMRACompressionException>(7), Family::Contents,
                                      17},
                      TranslationCase{"File120", RaiseFile(120), Family::File, 257},
                      TranslationCase{"File124", RaiseFile(124), Family::File, 2},
                      TranslationCase{"File128", RaiseFile(128), Family::File, 259},
                      TranslationCase{"File129", RaiseFile(129), Family::File, 259},
                      TranslationCase{"Factory51", Raise<COMRAFactoryException>(51), Family::Base, 2},
                      TranslationCase{"Base120", Raise<COMRABaseException>(120), Family::Base, 2},
                      TranslationCase{"InvalidIndex", Raise<COMRAInvalidIndexException>(32), Family::Base, 2},
                      TranslationCase{"Calibration", Raise<COMRACalibrationException>(66), Family::Base, 2},
                      TranslationCase{"Xml", Raise<COMRAXMLException>(7), Family::Base, 2},
                      TranslationCase{"LayerExceptionKeepsItsCode",
                                      [] { throw PELO::PELOContentsException(23); }, Family::Contents, 23}),
    [](const ::testing::TestParamInfo<TranslationCase>& caseInfo)
    { return std::string(caseInfo.param.label); });

// The damaged file a reader named goes with the translated exception; a
// file exception names its file only when it says the file is damaged.
TEST(Translation, KeepsTheNamedDamagedFile)
{
    const struct
    {
        const char* label;
        std::function<void()> raise;
        // What GetFileName must return after translation; empty where no file is to be named.
        std::string fileName;
    } cases[] = {
        {"ContentWithFile",
         []
         {
             COMRAContentException e(164, "source", 1, "text");
             e.SetFileName("/a/analysis.qel_idx");
             throw e;
         },
         "/a/analysis.qel_idx"},
        {"RaisedCopyKeepsIt",
         []
         {
             COMRAVersionException e(304, "source", 1, "text", 7);
             e.SetFileName("/a/analysis.qel_xtr");
             // Raise is called through a base reference and must still throw the full version
             // exception. A plain throw of that reference would copy just the COMRABaseException
             // part, and the file name has to survive whichever copy is made.
             static_cast<const COMRABaseException&>(e).Raise();
         },
         "/a/analysis.qel_xtr"},
        {"ContentWithoutFile", Raise<COMRAContentException>(100), ""},
        {"CalibrationFileThatDidNotDecode", RaiseFile(98), "/some/file"},
        {"RefusedFolderNotItsPattern", RaiseRefused(97, std::make_error_code(std::errc::permission_denied)),
         "/some/folder"},
        {"MissingPath", RaiseFile(120), ""},
    };
    for (const auto& c : cases)
    {
        // Adds the label to any failure inside the loop body, as the expectations themselves do
        // not tell the rows apart.
        SCOPED_TRACE(c.label);
        try
        {
            PELO::Translated(c.raise);
            FAIL() << "nothing thrown";
        }
        catch (const PELO::PELOBaseException& e)
        {
            EXPECT_EQ(e.GetFileName(), c.fileName);
        }
    }
}

// The reason of a refusal reads inside a sentence ("cannot be read:
// permission denied"); a refusal without one has none.
TEST(Translation, RefusalCarriesTheSystemsReasonInLowerCase)
{
    // The words come from the system's own error texts, with the capital taken off. The last row
    // has a default-constructed error_code, value 0, which must give an empty reason and not a
    // text such as "success".
    const std::pair<std::error_code, std::string> cases[] = {
        {std::make_error_code(std::errc::permission_denied), "permission denied"},
        {std::make_error_code(std::errc::io_error), "input/output error"},
        {{}, ""},
    };
    for (const auto& [reason, text] : cases)
    {
        try
        {
            PELO::Translated(RaiseRefused(98, reason));
            FAIL() << "nothing thrown";
        }
        catch (const PELO::PELOFileException& e)
        {
            EXPECT_EQ(e.GetReason(), text);
        }
    }
}

TEST(Translation, ForeignExceptionsPassUnchanged)
{
    EXPECT_THROW(PELO::Translated([] { throw std::bad_alloc(); }), std::bad_alloc);
    // An int is no exception class at all, so this covers a thrown value that a handler for
    // std::exception would miss.
    EXPECT_THROW(PELO::Translated([] { throw 42; }), int);
}

TEST(Translation, ValueOfTheCallablePassesThrough)
{
    EXPECT_EQ(PELO::Translated([] { return 7; }), 7);
}

TEST(Translation, OutsideAHandlerGivesGeneralFailure)
{
    try
    {
        // No exception is being handled here, so there is nothing to rethrow, and a bare throw
        // would end the program through std::terminate. The exception caught below has to carry
        // the general code 2.
        PELO::TranslateDataAccessException();
    }
    catch (const PELO::PELOBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 2);
    }
}

// Keeps each line with its level in memory and writes nothing, so a test can count what passed the
// threshold.
class CKeepingHandler final : public COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        m_Lines.emplace_back(line, level);
    }
    std::vector<std::pair<std::string, uint32_t>> m_Lines;
};

class PeloLogHandlerTest : public ::testing::Test
{
protected:
    // Handler and threshold are static state that outlives the test. Both are set again, because a
    // test may have changed either: Install affects the threshold, and SetLogHandler swaps the
    // handler alone.
    void TearDown() override
    {
        COMRALogHandler::SetLogHandler(std::make_shared<COMRALogHandler>());
        COMRALogHandler::SetLogLevel(COMRALogHandler::LevelError);
    }
};

TEST_F(PeloLogHandlerTest, InstallPassesEveryLevelToASilentHandler)
{
    PELO::PELOLogHandler::Install();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // One line of each level is sent, so silence here cannot come from the threshold holding back
    // just the lower one.
    COMRALogHandler::Log("message", COMRALogHandler::LevelMessage);
    COMRALogHandler::Log("error", COMRALogHandler::LevelError);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // The threshold stays at 1: a message-level line reaches whatever
    // handler is installed next.
    auto keeping = std::make_shared<CKeepingHandler>();
    COMRALogHandler::SetLogHandler(keeping);
    // With the threshold at LevelError, as TearDown sets it, this line would not arrive; its
    // arrival shows the value that Install left behind.
    COMRALogHandler::Log("message", COMRALogHandler::LevelMessage);
    // Exactly one line is expected: the two logged earlier went to the previous handler and must
    // not turn up here.
    ASSERT_EQ(keeping->m_Lines.size(), 1u);
    EXPECT_EQ(keeping->m_Lines[0].second, COMRALogHandler::LevelMessage);
}

} // namespace
