/*
 * Checks how error information travels from a failing call to its caller. An error object is
 * filled through ICreateErrorInfo, put into the thread's slot with SetErrorInfo and taken out with
 * GetErrorInfo. Taking it empties the slot, so a test that leaves an error behind would affect a
 * later one on the same thread.
 */
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <thread>

using namespace KORU::PLATFORM;

namespace
{

constexpr GUID kInterface = MakeGuid("401AFF6A-C542-4B50-8723-58C14BBABE06");

// Leaves the help file and help context unset, which the first test relies on when it expects null
// and 0. The checks are EXPECT, since ASSERT cannot be used in a function that returns a value.
CComPtr<IErrorInfo> MakeError(const char16_t* description)
{
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(create.Receive()), S_OK);
    create->SetGUID(kInterface);
    create->SetSource(const_cast<LPOLESTR>(u"Koru.Source.1"));
    create->SetDescription(const_cast<LPOLESTR>(description));
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(create.QueryInterface(IID_IErrorInfo, info), S_OK);
    return info;
}

TEST(ErrorInfo, IsHandedOutOnceWithItsFields)
{
    // The temporary pointer is released at the end of this statement, so the slot has to hold a
    // reference of its own.
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"Open() must be called first").Get()), S_OK);

    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    ASSERT_TRUE(info);
    GUID guid{};
    ASSERT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, kInterface);
    CComBSTR source, description, helpFile;
    ASSERT_EQ(info->GetSource(source.Receive()), S_OK);
    ASSERT_EQ(info->GetDescription(description.Receive()), S_OK);
    ASSERT_EQ(info->GetHelpFile(helpFile.Receive()), S_OK);
    EXPECT_EQ(source.View(), u"Koru.Source.1");
    EXPECT_EQ(description.View(), u"Open() must be called first");
    EXPECT_EQ(helpFile.Get(), nullptr);
    // Starting from 7 shows that the call really writes the 0.
    DWORD context = 7;
    ASSERT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 0u);

    CComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, again.Receive()), S_FALSE);
    EXPECT_FALSE(again);
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot)
{
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"main").Get()), S_OK);
    HRESULT seenByOther = S_OK;
    std::thread other(
        [&]
        {
            // The error of the main thread is still waiting at this point, so S_FALSE here means
            // that the slots are separate.
            CComPtr<IErrorInfo> info;
            seenByOther = GetErrorInfo(0, info.Receive());
            // Left behind on purpose: the thread's end releases it.
            SetErrorInfo(0, MakeError(u"other").Get());
        });
    // The join makes seenByOther ready to read and ends the thread while its own error is still
    // set.
    other.join();
    EXPECT_EQ(seenByOther, S_FALSE);

    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    CComBSTR description;
    info->GetDescription(description.Receive());
    EXPECT_EQ(description.View(), u"main");
}

TEST(ErrorInfo, SettingNullEmptiesAndReservedArgumentsAreChecked)
{
    SetErrorInfo(0, MakeError(u"x").Get());
    ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.Receive()), S_FALSE);
    // The first argument is reserved and must be 0.
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(CreateErrorInfo(nullptr), E_INVALIDARG);
}

} // namespace
