// The error routines of the COM boundary on their own: texts of the string
// table, the HRESULT rules for identifiers and texts, the source taken from
// the registry store, and the rules that turn caught exceptions into error
// information.
#include "automation/adapter/SIVAException.h"
#include "automation/com/ComErrors.h"
#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/GuidText.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace
{

using namespace KORU::NUVO;
namespace HA = KORU::HALBERDACCESS;

// Calls the functions that set COM error information without a server object around them, then
// reads back what a client would see. Each call names a class, which serves to look up the source,
// and an interface, which becomes the GUID of the error. The error object is state of the thread,
// and the registry store is chosen by an environment variable, so the fixture resets both around
// each test. Within a test, an error must be taken before the next is set.
constexpr CLSID kClass = MakeGuid("11111111-2222-3333-4444-555555555555");
// Differs from the class identifier in every group, so mixing up the two arguments would show in
// the GUID.
constexpr IID kInterface = MakeGuid("66666666-7777-8888-9999-AAAAAAAAAAAA");

struct CError
{
    bool present = false;
    GUID guid{};
    std::string source;
    std::string description;
    std::string helpFile;
    DWORD helpContext = 0;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call finds nothing.
// Tests that check several fields therefore keep the result in a variable.
CError TakeError()
{
    CError error;
    CComPtr<IErrorInfo> info;
    // With no error set the call returns S_FALSE, a success code, hence the comparison with S_OK.
    // The caller then gets the defaults with present false.
    if (GetErrorInfo(0, info.Receive()) != S_OK || !info)
        return error;
    error.present = true;
    info->GetGUID(&error.guid);
    // One string object receives the three texts in turn, so each is copied out as UTF-8 before
    // the next call replaces it.
    CComBSTR text;
    info->GetSource(text.Receive());
    error.source = text.Utf8();
    info->GetDescription(text.Receive());
    error.description = text.Utf8();
    info->GetHelpFile(text.Receive());
    error.helpFile = text.Utf8();
    info->GetHelpContext(&error.helpContext);
    return error;
}

class ErrorRoutines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("KORU_REGISTRY_FILE", m_Dir.File("registry.txt").c_str(), 1);
        // Removes what an earlier test may have left on this thread; otherwise a check that no
        // error is present could fail for a foreign reason.
        SetErrorInfo(0, nullptr);
    }
    void TearDown() override
    {
        SetErrorInfo(0, nullptr);
        ::unsetenv("KORU_REGISTRY_FILE");
    }

    // Must run before the error is set, as the source is part of the error object. A failed ASSERT
    // ends only this helper, and the calling test goes on.
    static void RegisterProgId(const std::string& progId)
    {
        HKEY key = nullptr;
        const std::string path = "CLSID\\" + GuidToString(kClass) + "\\ProgID";
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The null name addresses the default value of the key. The size counts the terminating
        // zero, as REG_SZ asks: 14 bytes for the 13 characters of NUVO.Sample.1.
        ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId.c_str()),
                                static_cast<DWORD>(progId.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // As a member it exists before SetUp and goes after TearDown, so the registry variable never
    // points into a removed folder.
    KORU::TEST::CScratchDir m_Dir{"errors"};
};

// A given HRESULT other than zero is returned unchanged. Zero makes one from the identifier, added
// to 0x80040000: 200 is 0xC8 and gives 0x800400C8.
TEST_F(ErrorRoutines, StringIdentifiersGiveTheirTextAndTheHResultRule)
{
    struct Case
    {
        UINT id;
        HRESULT given;
        HRESULT returned;
        const char* description;
    } cases[] = {
        {IDS_ERROR_NOT_OPEN, E_FAIL, E_FAIL, "Open() must be called first"},
        {IDS_ERROR_POINTER, E_POINTER, E_POINTER, "Pointer Error"},
        {IDS_ERROR_INDEX, 0, MakeHResult(0x8004006A), "Index out of range"},
        // An identifier without a text keeps the HRESULT rule.
        {200, 0, MakeHResult(0x800400C8), "Unknown Error"},
        {IDS_ERROR_PARAMETER_NOT_FOUND, E_INVALIDARG, E_INVALIDARG, "MSParameter not found"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SetComErrorInfo(kClass, c.id, 0, nullptr, kInterface, c.given), c.returned) << c.id;
        const CError error = TakeError();
        ASSERT_TRUE(error.present) << c.id;
        EXPECT_EQ(error.description, c.description) << c.id;
        EXPECT_EQ(error.guid, kInterface) << c.id;
        // The scratch registry holds no ProgID for the class, which leaves the source empty
        // without failing the call.
        EXPECT_EQ(error.source, "") << c.id;
    }
}

TEST_F(ErrorRoutines, TextsKeepTheirHResultAndZeroBecomesAnException)
{
    EXPECT_EQ(SetComErrorInfo(kClass, u"built at run time", 0, nullptr, kInterface, 0), DISP_E_EXCEPTION);
    EXPECT_EQ(TakeError().description, "built at run time");

    // S_FALSE is not zero, so it is kept, and the text is set even though the code counts as
    // success.
    EXPECT_EQ(SetComErrorText(kClass, "end of the list", 0, nullptr, kInterface, S_FALSE), S_FALSE);
    EXPECT_EQ(TakeError().description, "end of the list");
    // The two bytes are one character in UTF-8 and must come back as the same two. Widening byte
    // by byte would make two characters of them.
    EXPECT_EQ(SetComErrorText(kClass, "caf\xC3\xA9", 0, nullptr, kInterface, E_INVALIDARG), E_INVALIDARG);
    EXPECT_EQ(TakeError().description, "caf\xC3\xA9");

    // A null text overrides the given E_FAIL with E_POINTER and sets no error information.
    EXPECT_EQ(SetComErrorText(kClass, nullptr, 0, nullptr, kInterface, E_FAIL), E_POINTER);
    EXPECT_FALSE(TakeError().present);
}

TEST_F(ErrorRoutines, HelpContextAndFileAreSetOnlyTogether)
{
    SetComErrorText(kClass, "with help", 7, "help.chm", kInterface, E_FAIL);
    CError error = TakeError();
    EXPECT_EQ(error.helpContext, 7u);
    EXPECT_EQ(error.helpFile, "help.chm");

    // A context without a file is dropped, and so is a file without a context; the description is
    // not affected by either.
    SetComErrorText(kClass, "context only", 7, nullptr, kInterface, E_FAIL);
    error = TakeError();
    EXPECT_EQ(error.helpContext, 0u);
    EXPECT_EQ(error.helpFile, "");
    SetComErrorText(kClass, "file only", 0, "help.chm", kInterface, E_FAIL);
    EXPECT_EQ(TakeError().helpFile, "");
}

TEST_F(ErrorRoutines, TheSourceIsTheProgIdRegisteredForTheClass)
{
    RegisterProgId("NUVO.Sample.1");
    EXPECT_EQ(SetComErrorInfo(kClass, IDS_ERROR_UNEXPECTED, 0, nullptr, kInterface, E_UNEXPECTED),
              E_UNEXPECTED);
    const CError error = TakeError();
    EXPECT_EQ(error.source, "NUVO.Sample.1");
    EXPECT_EQ(error.description, "Unexpected Error");
}

TEST_F(ErrorRoutines, CaughtExceptionsBecomeTheirMessagesOrTexts)
{
    const CErrorOrigin origin{kClass, kInterface};
    // The %1 looks like a placeholder of a message text. It must reach the description as written,
    // so a path may not be expanded again once it is inserted.
    const std::string path = "/data/run%1";
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        // The rules choose between the exception's own message and the text of the identifier. The
        // same missing analysis gives the identifier's text with both flags false and its message
        // with both true.
        CCatchRules rules;
        const char* description;
    } cases[] = {
        {"corrupt", [&] { throw HA::SIVAAnalysisCorruptException(1, "GetRetentionTime", path); }, kReadRules,
         "The analysis file /data/run%1/analysis.kez is corrupt."},
        {"unexpected", [] { throw HA::SIVAUnexpectedException(3, "GetPolarity"); }, kReadRules,
         "Unexpected Error"},
        {"unexpected_as_message", [] { throw HA::SIVAUnexpectedException(3, "GetMSMSStage"); },
         CCatchRules{IDS_ERROR_READING, true, false}, "Something unexpected happened."},
        {"no_analysis_as_other", [&] { throw HA::SIVANoAnalysisException(0, "Constructor", path); },
         CCatchRules{IDS_ERROR_POINTER_ACCESS, false, false}, "Pointer error accessing Trap data file"},
        {"no_analysis_as_message", [&] { throw HA::SIVANoAnalysisException(0, "Constructor", path); },
         CCatchRules{IDS_ERROR_POINTER_ACCESS, true, true}, "The analysis /data/run%1 does not exist."},
        {"standard", [] { throw std::runtime_error("bad cast"); }, kReadRules,
         "Error accessing Trap data file"},
        {"release", [] { throw 42; }, CCatchRules{IDS_ERROR_RELEASE, false, false},
         "Error releasing resources"},
    };
    for (const Case& c : cases)
    {
        // Starts as success, so a case that throws nothing fails the E_FAIL check.
        HRESULT hr = S_OK;
        try
        {
            c.raise();
        }
        catch (...)
        {
            // Takes no exception argument: it can only find the exception as the one being
            // handled, so it has to be called inside a catch block. Catching everything lets even
            // the thrown integer 42 end as an HRESULT, since no C++ exception may cross a COM
            // boundary.
            hr = ReportCaughtException(origin, c.rules);
        }
        // The kind of exception shows only in the description; the HRESULT is the same for each
        // case.
        EXPECT_EQ(hr, E_FAIL) << c.name;
        const CError error = TakeError();
        EXPECT_EQ(error.description, c.description) << c.name;
        EXPECT_EQ(error.guid, kInterface) << c.name;
    }
}

} // namespace
