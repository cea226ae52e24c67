/*
 * Exercises two separate exception families: code-based ones, which turn a number into a fixed
 * text, and the toolbox's base exception, which carries title, text, source, line and category.
 * The code-based pair is checked against one table and then by catching the derived type through
 * its base. The toolbox exception is checked by letting it throw itself and by comparing the
 * fields of ready-made variants. The tests share no state and can run in any order.
 */
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <string>

using namespace KORU::QOR;

TEST(QORException, CodesGiveTheirFixedTexts)
{
    struct Case
    {
        uint32_t code;
        const char* text;
    };
    // 1116 is one past the last code with a text of its own and 99 lies below the 1100 block; both
    // get the same default text as 0.
    const Case cases[] = {
        {0, "Default QOR Exception"},
        {1100, "General Serialize Exception"},
        {1101, "HPC read: string incomplete"},
        {1102, "Calibrator read: string incomplete"},
        {1103, "CalibConstant read: string incomplete"},
        {1104, "VectorDouble read: string incomplete"},
        {1105, "Could not write the specified number of bytes"},
        {1106, "Could not read the specified number of bytes"},
        {1107, "Reference calibrator key not valid"},
        {1108, "Function not implemented"},
        {1109, "Unknown calibrator type to deserialize"},
        {1110, "Not all bytes where used during deserialization"},
        {1111, "Unknown calibrator extension type to deserialize"},
        {1112, "IRefCalibKey not implemented"},
        {1113, "Calibrator not initialized"},
        {1114, "An unknown PSD type was found while serializing"},
        {1115, "Calibrator extension has unknown magic number"},
        {1116, "Default QOR Exception"},
        {99, "Default QOR Exception"},
    };
    for (const Case& c : cases)
    {
        // The temporary lives until the end of the full statement, so the pointer from what() is
        // still valid while the characters are compared.
        EXPECT_STREQ(CQORBaseException(c.code).what(), c.text) << c.code;
        EXPECT_STREQ(CQORSerializeException(c.code).what(), c.text) << c.code;
        EXPECT_EQ(CQORSerializeException(c.code).GetCode(), c.code);
    }
}

TEST(QORException, SerializeExceptionIsCaughtAsBase)
{
    try
    {
        throw CQORSerializeException(1103);
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1103u);
        return;
    }
    FAIL();
}

TEST(BaseException, RaiseThrowsACopyWithAllFields)
{
    const EXCEPTION::CBaseException original("BaseException", "cast of cc failed", "Source.cpp", 42, 0);
    try
    {
        original.Raise();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        // A different address shows that the handler holds a copy, not the const local object.
        EXPECT_NE(&e, &original);
        EXPECT_EQ(e.GetTitle(), "BaseException");
        EXPECT_EQ(e.GetText(), "cast of cc failed");
        EXPECT_EQ(e.GetSource(), "Source.cpp");
        EXPECT_EQ(e.GetLine(), 42u);
        EXPECT_EQ(e.GetCategory(), 0u);
        // Only a search, so what() may hold more than the bare text.
        EXPECT_NE(std::string(e.what()).find("cast of cc failed"), std::string::npos);
        // Leaving here means FAIL() is reached only when Raise returns without throwing.
        return;
    }
    FAIL();
}

TEST(BaseException, NamedExceptionsCarryTheirTitleTextAndCategory)
{
    const EXCEPTION::COutOfMemory oom("Width.cpp", 12, 4096);
    const EXCEPTION::CBaseException empty = EXCEPTION::CBaseException::MakeContainerEmpty("Peaks.cpp", 30);
    struct Case
    {
        // A reference keeps the derived object whole; a member by value would slice oom to its
        // base part. Both exceptions must outlive the table.
        const EXCEPTION::CBaseException& e;
        const char* title;
        const char* text;
        const char* source;
        uint32_t line;
        uint32_t category;
    };
    // The size in the first text is the third constructor argument, 4096, and its trailing space
    // is part of the comparison.
    const Case cases[] = {
        {oom, "Out Of Memory", "unable to allocate enough memory (size = 4096 bytes) ", "Width.cpp", 12, 0},
        {empty, "Container(s) empty", "", "Peaks.cpp", 30, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.e.GetTitle(), c.title);
        EXPECT_EQ(c.e.GetText(), c.text);
        EXPECT_EQ(c.e.GetSource(), c.source);
        EXPECT_EQ(c.e.GetLine(), c.line);
        EXPECT_EQ(c.e.GetCategory(), c.category);
    }
    // The out-of-memory exception is caught as the toolbox's base exception.
    EXPECT_THROW(throw EXCEPTION::COutOfMemory("a.cpp", 1, 8), EXCEPTION::CBaseException);
}
