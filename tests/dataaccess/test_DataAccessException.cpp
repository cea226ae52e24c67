/*
 * Checks how data access exceptions keep their class and fields while they are raised, logged and
 * passed on. The first group calls Raise through base references and inspects what arrives in the
 * catch blocks. The second group calls HandleCurrentException from inside a handler, where it logs
 * the exception in flight and lets it continue to an outer catch. Those tests read the captured
 * log through Lines(), whose entries pair the text with its level.
 */
#include "dataaccess/DataAccessException.h"
#include "foundation/DrlException.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <typeinfo>

using namespace KORU::OMRA;
using KORU::OMRA::TEST::LogCaptureTest;

TEST(DataAccessException, FieldsAndEmptyText)
{
    // The arguments are code, source name, line and text. For this class what() returns the text
    // alone, without the other fields.
    COMRABaseException e(51, "ReadInterfaces", 77, "READ::IAcquiredData::Open");
    EXPECT_STREQ(e.what(), "READ::IAcquiredData::Open");
    EXPECT_EQ(e.GetCode(), 51u);
    EXPECT_EQ(e.GetSourceFile(), "ReadInterfaces");
    EXPECT_EQ(e.GetLine(), 77u);

    COMRAContentException empty(3, "f", 1, "");
    // An empty text must come back as an empty string and not as a null pointer, because callers
    // pass what() to C string functions.
    ASSERT_NE(empty.what(), nullptr);
    EXPECT_STREQ(empty.what(), "");
}

// Raise through a base reference must throw the most-derived class with all
// fields copied.
struct RaiseCase
{
    const char* name;
    std::function<void()> raise;
    // A reference, because std::type_info cannot be copied. The objects behind typeid live until
    // the program ends, so the reference stays valid.
    const std::type_info& expected;
};

TEST(DataAccessException, RaiseKeepsMostDerivedClass)
{
    // Built outside the table because the compressor id has to be set after construction. Its text
    // differs from the "t" of the other cases, which the check of what() below takes into account.
    COMRACompressionException compression(1799, "Compression", 12, "reason");
    compression.SetCompressorId("0a1b2c3d-0000-0000-0000-000000000001");
    const RaiseCase cases[] = {
        {"base", [] { COMRABaseException(0, "s", 1, "t").Raise(); }, typeid(COMRABaseException)},
        {"factory",
         []
         {
             // Binding the temporary to a const reference keeps it alive until the lambda ends.
             // The static type is now the base class, so only a virtual Raise can throw the
             // derived one.
             const COMRABaseException& e = COMRAFactoryException(48, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRAFactoryException)},
        {"file",
         []
         {
             const COMRABaseException& e = COMRAFileException(120, "s", 1, "/x/y", "t");
             e.Raise();
         },
         typeid(COMRAFileException)},
        {"content",
         []
         {
             const COMRABaseException& e = COMRAContentException(100, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRAContentException)},
        {"drl",
         []
         {
             const COMRABaseException& e = COMRADrlException(6, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRADrlException)},
        {"version",
         []
         {
             const COMRABaseException& e = COMRAVersionException(304, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRAVersionException)},
        {"compression",
         [&compression]
         {
             const COMRABaseException& e = compression;
             e.Raise();
         },
         typeid(COMRACompressionException)},
        {"index",
         []
         {
             const COMRABaseException& e = COMRAInvalidIndexException(32, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRAInvalidIndexException)},
        {"calibration",
         []
         {
             const COMRABaseException& e = COMRACalibrationException(1, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRACalibrationException)},
        {"xml",
         []
         {
             const COMRABaseException& e = COMRAXMLException(1, "s", 1, "t");
             e.Raise();
         },
         typeid(COMRAXMLException)},
    };
    for (const RaiseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.raise();
            // A non-fatal failure, so the remaining classes are still tested if one Raise returns.
            ADD_FAILURE() << "Raise returned";
        }
        catch (const COMRABaseException& e)
        {
            // Catching by reference avoids slicing, and typeid on a reference to a polymorphic
            // object gives its dynamic type. This is an exact match, so a class further up the
            // hierarchy would fail.
            EXPECT_EQ(typeid(e), c.expected);
            EXPECT_STREQ(e.what(), std::string(c.name) == "compression" ? "reason" : "t");
        }
    }
}

TEST(DataAccessException, RaisedCopiesCarrySubclassFields)
{
    // The file name exists only in the derived class, so it would be lost if Raise copied just the
    // base part.
    const COMRABaseException& file =
        COMRAFileException(124, "Registry", 9, "/data/run.d", "IAcquiredData::Open");
    try
    {
        file.Raise();
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetFileName(), "/data/run.d");
        EXPECT_EQ(e.GetCode(), 124u);
        EXPECT_EQ(e.GetSourceFile(), "Registry");
        EXPECT_EQ(e.GetLine(), 9u);
        EXPECT_STREQ(e.what(), "IAcquiredData::Open");
    }

    COMRACompressionException compression(1793, "Compression", 5, "CompressionImpl::GetGuid");
    compression.SetCompressorId("id-text");
    const COMRABaseException& base = compression;
    // Two checks in one: the inner handler sees the compression class with its id, then the bare
    // throw passes the same object on. EXPECT_THROW catches it as a content exception, which
    // proves the inheritance.
    EXPECT_THROW(
        {
            try
            {
                base.Raise();
            }
            catch (const COMRACompressionException& e)
            {
                EXPECT_EQ(e.GetCompressorId(), "id-text");
                throw;
            }
        },
        COMRAContentException);
}

TEST(DataAccessException, VersionExceptionIsCaughtAsContentException)
{
    const COMRABaseException& e = COMRAVersionException(304, "EnhancedMSMSData", 189, "x");
    EXPECT_THROW(e.Raise(), COMRAContentException);
}

TEST(DataAccessException, DrlMessageIsTheMessageNotTheComposedText)
{
    KORU::DRL::GENERIC::CDrlSuppException drl(6, "a.txt");
    // The message has the argument already filled in. The text from what() is a different,
    // composed one, so callers who want the plain message must use GetDrlMessage.
    EXPECT_EQ(GetDrlMessage(drl), "File a.txt does not exist");
    EXPECT_NE(std::string(drl.what()), GetDrlMessage(drl));
}

using HandleCurrentExceptionTest = LogCaptureTest;

TEST_F(HandleCurrentExceptionTest, DataAccessExceptionIsLoggedAndRaisedAsItsOwnClass)
{
    try
    {
        try
        {
            throw COMRAFileException(97, "FileHelper", 3, "/a/*.*", "GetPathOfImpl");
        }
        catch (...)
        {
            // HandleCurrentException has to run while a handler is active. What it throws leaves
            // this catch block and reaches the outer one, where the fields are checked.
            HandleCurrentException();
        }
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetFileName(), "/a/*.*");
        EXPECT_EQ(e.GetCode(), 97u);
    }
    ASSERT_EQ(Lines().size(), 1u);
    // Only the end is compared because the line starts with the current time.
    EXPECT_TRUE(Lines()[0].first.ends_with(" OMRA error: GetPathOfImpl")) << Lines()[0].first;
    EXPECT_EQ(Lines()[0].second, 256u);
}

TEST_F(HandleCurrentExceptionTest, IndexExceptionIsRaisedEvenWhenTheLineIsFilteredOut)
{
    // The threshold of 1000 lies above the error level 256, so the line is dropped. Raising must
    // not depend on whether anything was written.
    COMRALogHandler::SetLogLevel(1000);
    EXPECT_THROW(
        {
            try
            {
                throw COMRAInvalidIndexException(32, "ParameterDescriptors", 24, "bad index");
            }
            catch (...)
            {
                HandleCurrentException();
            }
        },
        COMRAInvalidIndexException);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(HandleCurrentExceptionTest, StandardExceptionIsRethrownAsTheSameObject)
{
    // Equal addresses show that the original object was passed on with its class intact, not a
    // copy. The pointers are only compared after the handlers end, since the exception is gone by
    // then.
    const void* thrown = nullptr;
    const void* caught = nullptr;
    try
    {
        try
        {
            throw std::runtime_error("disk gone");
        }
        catch (const std::exception& e)
        {
            thrown = &e;
            HandleCurrentException();
        }
    }
    catch (const std::runtime_error& e)
    {
        caught = &e;
    }
    EXPECT_EQ(thrown, caught);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Lines()[0].first.ends_with(" OMRA error: disk gone"));
}

TEST_F(HandleCurrentExceptionTest, ForeignObjectPassesWithoutLogLine)
{
    // The lowest threshold used here lets plain messages through, so an empty log means that
    // nothing was logged and not that a line was filtered.
    COMRALogHandler::SetLogLevel(1);
    try
    {
        try
        {
            throw 42;
        }
        catch (...)
        {
            HandleCurrentException();
        }
    }
    catch (int value)
    {
        EXPECT_EQ(value, 42);
    }
    EXPECT_TRUE(Lines().empty());
}

TEST(HandleCurrentExceptionMisuse, OutsideAHandlerReportsInsteadOfTerminating)
{
    // With no exception in flight a bare throw would call std::terminate. The function has to
    // notice this and throw an exception of its own.
    EXPECT_THROW(HandleCurrentException(), COMRABaseException);
}
