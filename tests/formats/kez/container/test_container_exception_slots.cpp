// The process-wide text store of container exceptions: one program, so that
// the first exception raised here is the first of the process.
#include "formats/kez/container/DSSException.h"

#include <gtest/gtest.h>

using namespace Tamrin;

namespace
{

CDSSException Raise(uint32_t code, const CString& m1 = "")
{
    return CDSSException(code, m1, KORU_DRL_HERE);
}

TEST(ContainerExceptionSlotTest, SlotsRunFrom1To127AndForgetTrailingRecords)
{
    ASSERT_EQ(CDSSException::PeekNextSlot(), 1u);
    const CDSSException first = Raise(0xC4000040, "/data/a.kez");
    EXPECT_EQ(first.GetMessageHandle(), 0xC4000240u);
    EXPECT_EQ(first.GetMessage(), "code: C4000040, m1: '/data/a.kez', m2: '', m3: '', m4: '', m5: ''");
    EXPECT_EQ(CDSSException::GetTexts(first.GetMessageHandle()).m1, "/data/a.kez");
    EXPECT_EQ(CDSSException::GetTexts(0xC4000040).m1, "");
    EXPECT_EQ(std::string(first.what()).rfind("CDSSException::code: C4000040", 0), 0u);

    // Slots 2 to 29 each forget slot 97 - n, which does not exist yet.
    for (uint32_t n = 2; n <= 29; ++n)
    {
        Raise(0xC4000038);
    }
    EXPECT_TRUE(CDSSException::HasSlot(1));
    Raise(0xC4000038); // slot 30 forgets slot 0, which never exists
    EXPECT_TRUE(CDSSException::HasSlot(1));
    Raise(0xC4000038); // slot 31 forgets slot 1
    EXPECT_FALSE(CDSSException::HasSlot(1));
    EXPECT_EQ(CDSSException::GetTexts(first.GetMessageHandle()).m1, "");
    // The message text was fixed when the exception was raised.
    EXPECT_EQ(first.GetMessage(), "code: C4000040, m1: '/data/a.kez', m2: '', m3: '', m4: '', m5: ''");

    // Each slot from 31 on forgets the one 30 below it.
    for (uint32_t n = 32; n <= 127; ++n)
    {
        EXPECT_TRUE(CDSSException::HasSlot(n - 30));
        Raise(0xC4000038);
        EXPECT_FALSE(CDSSException::HasSlot(n - 30));
    }
    const CDSSException wrapped = Raise(0xC400003D, "wrapped"); // the 128th
    EXPECT_EQ((wrapped.GetMessageHandle() >> 9) & 127u, 1u);
    EXPECT_FALSE(CDSSException::HasSlot(96));
    for (uint32_t n = 98; n <= 127; ++n)
    {
        EXPECT_TRUE(CDSSException::HasSlot(n)) << n;
    }
    EXPECT_EQ(CDSSException::GetTexts(wrapped.GetMessageHandle()).m1, "wrapped");
    EXPECT_EQ(CDSSException::PeekNextSlot(), 2u);

    // Around to 29: its raise forgets slot 68.
    for (uint32_t n = 2; n <= 28; ++n)
    {
        Raise(0xC4000038);
    }
    const CDSSException at29 = Raise(0xC4000038);
    EXPECT_EQ((at29.GetMessageHandle() >> 9) & 127u, 29u);
    EXPECT_FALSE(CDSSException::HasSlot(68));
    EXPECT_TRUE(CDSSException::HasSlot(98));
    EXPECT_TRUE(CDSSException::HasSlot(1));
}

TEST(ContainerExceptionTextTest, FileFailuresAndProxyTexts)
{
    EXPECT_EQ(CMFCException::GetMFCMessage(nullptr), "<MFCException: NULL>");
    const CFileError missing(std::make_error_code(std::errc::no_such_file_or_directory), "/x/y.kez");
    const CMFCException converted(&missing, KORU_DRL_HERE);
    EXPECT_EQ(converted.GetCode(), 0xFFFFFFFFu);
    EXPECT_EQ(converted.GetClassName(), "MFCException");
    EXPECT_EQ(converted.GetMessage(), "/x/y.kez: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

} // namespace
