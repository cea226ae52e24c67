// The line rules of the TORVE parameter files "acqus" and "procs", read
// from hand-made files.
#include "tests/formats/torve/TorveTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveParameters.h"

#include <functional>

namespace KORU::TEST::TORVE
{
namespace
{

using KORU::OMRA::TORVE::CTorveParameters;

// One row of the table below: a file text and the check of what was read from it.
struct LineCase
{
    const char* name;
    // Chooses the reader and the file name: true for "procs", false for "acqus".
    bool procs;
    std::string text;
    std::function<void(const CTorveParameters&)> check;
};

// Writes the text as a parameter file and reads it back. The parameters start fresh on each call,
// so a member whose key is absent from the text shows its default, which several cases rely on.
// Exceptions of the reader pass through to the caller.
CTorveParameters ReadParameters(const CScratchDir& dir, bool procs, const std::string& text)
{
    const std::string path = dir.Write(procs ? "procs" : "acqus", text);
    CTorveParameters parameters;
    if (procs)
    {
        KORU::OMRA::TORVE::ReadProcsFile(path, parameters);
    }
    else
    {
        KORU::OMRA::TORVE::ReadAcqusFile(path, parameters);
    }
    return parameters;
}

TEST(TorveParameterFiles, LinesFollowTheKeyValueRules)
{
    const std::vector<LineCase> cases = {
        {"key in the middle of a line", false, "note ##$ML1= 5.5 more\n",
         [](const CTorveParameters& p) { EXPECT_DOUBLE_EQ(p.m_Ml1, 5.5); }},
        {"the value follows the line's first equals sign", false, "x=7 ##$ML2= 2\n",
         [](const CTorveParameters& p) { EXPECT_DOUBLE_EQ(p.m_Ml2, 7.0); }},
        {"a text after an angle bracket keeps the closing one", false, "##$QORCal= <abcd>\n",
         [](const CTorveParameters& p) { EXPECT_EQ(p.m_CalibDefinition, "abcd>"); }},
        {"a text after the equals sign keeps its blank, not the CR", false, "##$QORCal= V3 text\r\n",
         [](const CTorveParameters& p) { EXPECT_EQ(p.m_CalibDefinition, " V3 text"); }},
        {"a CR before the line end is dropped from numbers", false, "##$TD= 12\r\n##$DW= 0.5\r\n",
         [](const CTorveParameters& p)
         {
             // A CR left in place would be harmless to a numeric prefix but not to a text value,
             // so the two kinds have cases of their own.
             EXPECT_EQ(p.m_Td, 12);
             EXPECT_DOUBLE_EQ(p.m_Dw, 0.5);
         }},
        {"the last line of a key wins", false, "##$TD= 5\n##$TD= 7\n",
         [](const CTorveParameters& p) { EXPECT_EQ(p.m_Td, 7); }},
        {"integers truncate toward zero", false, "##$DM= 3.9\n##$Calmet= -3.9\n",
         [](const CTorveParameters& p)
         {
             EXPECT_EQ(p.m_Dm, 3);
             // Tells truncation from rounding down, which would give -4.
             EXPECT_EQ(p.m_Calmet, -3);
         }},
        {"a value without digits is 0", false, "##$DM= abc\n##$DW= x1\n",
         [](const CTorveParameters& p)
         {
             // The key counts as present with value 0, unlike a line without equals sign, which
             // leaves the member untouched. In "x1" the digit is not searched for, since the
             // number has to begin the value.
             EXPECT_EQ(p.m_Dm, 0);
             EXPECT_DOUBLE_EQ(p.m_Dw, 0.0);
         }},
        {"the numeric prefix counts", false, "##$ML3= 1.5e-3abc\n",
         [](const CTorveParameters& p) { EXPECT_DOUBLE_EQ(p.m_Ml3, 1.5e-3); }},
        {"a line without equals sign gives no value", false, "##$TD 12\n##$DELAY 5\n",
         [](const CTorveParameters& p)
         {
             // The point count is optional and stays empty, while the delay has no such state and
             // keeps its default of -1.
             EXPECT_FALSE(p.m_Td.has_value());
             EXPECT_DOUBLE_EQ(p.m_Delay, -1.0);
         }},
        {"a last line without line end is read", false, "##$TD= 3\n##$FR_low= 12.5",
         [](const CTorveParameters& p)
         {
             EXPECT_EQ(p.m_Td, 3);
             // The flag records that the key occurred, separately from the value.
             EXPECT_TRUE(p.m_HasFrLow);
             EXPECT_DOUBLE_EQ(p.m_FrLow, 12.5);
         }},
        {"unknown keys are ignored", false, "##$XYZ= 4\n##$BYTORDA= 1\n",
         [](const CTorveParameters& p)
         {
             EXPECT_FALSE(p.m_Td.has_value());
             // Reading goes on after the unknown key, so the line that follows it still counts.
             EXPECT_EQ(p.m_ByteOrderA, 1);
         }},
        {"the scaling exponent key carries no equals sign", true, "##$NC_proc= -2\n##$SI= 64\n",
         [](const CTorveParameters& p)
         {
             // The key matches without an equals sign of its own, yet the value is still taken
             // from behind the one in the line.
             EXPECT_EQ(p.m_NcProc, -2);
             EXPECT_EQ(p.m_Si, 64);
         }},
        {"TILT is set only by a blank and yes", true, "##$TILT= yes\n",
         [](const CTorveParameters& p) { EXPECT_EQ(p.m_Tilt, 1); }},
        {"TILT without the blank is not set", true, "##$TILT=yes\n",
         [](const CTorveParameters& p) { EXPECT_EQ(p.m_Tilt, 0); }},
        {"procs without NC_proc and TILT keeps their defaults", true, "##$SI= 8\n",
         [](const CTorveParameters& p)
         {
             // The default of -1 differs from the 0 of a TILT line that is present but not
             // accepted, so the two situations can be told apart.
             EXPECT_EQ(p.m_NcProc, -1);
             EXPECT_EQ(p.m_Tilt, -1);
         }},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own scratch object, which is destroyed before the next case starts.
        const CScratchDir dir("torve-lines");
        c.check(ReadParameters(dir, c.procs, c.text));
    }
}

// Covers a value above the range (3e9), one just below it (-2147483649), and the two that are no
// finite number. All must be refused before the conversion to a 32-bit integer, which is undefined
// for them in C++.
TEST(TorveParameterFiles, IntegersOutsideThe32BitRangeAreRefused)
{
    for (const char* text : {"##$TD= 3e9\n", "##$TD= -2147483649\n", "##$DM= nan\n", "##$SI= inf\n"})
    {
        SCOPED_TRACE(text);
        const CScratchDir dir("torve-range");
        try
        {
            // SI is a key of "procs" and the others belong to "acqus", so the text itself decides
            // which reader is called.
            ReadParameters(dir, std::string(text).find("SI") != std::string::npos, text);
            // Reached only if the reader accepted the value. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::OMRA::COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), KORU::OMRA::TORVE::kErrorValueOutOfRange);
        }
    }
    // The extreme values themselves are integers of the range.
    const CScratchDir dir("torve-range");
    // The fraction is cut off before the limit matters: 2147483647.9 becomes 2147483647 and is
    // accepted, although it is greater than the largest integer.
    const CTorveParameters p = ReadParameters(dir, false, "##$TD= 2147483647.9\n##$DM= -2147483648\n");
    EXPECT_EQ(p.m_Td, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type.
    EXPECT_EQ(p.m_Dm, -2147483647 - 1);
}

// The scratch folder is left empty, so the path is valid but names no file. This is reported with
// a different exception type than bad content, and the exception carries the path so that a caller
// can name the file.
TEST(TorveParameterFiles, AMissingFileIsAFileError)
{
    const CScratchDir dir("torve-missing");
    CTorveParameters parameters;
    try
    {
        KORU::OMRA::TORVE::ReadAcqusFile(dir.File("acqus"), parameters);
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::OMRA::COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), KORU::OMRA::TORVE::kErrorFileAccess);
        EXPECT_EQ(e.GetFileName(), dir.File("acqus"));
    }
}

} // namespace
} // namespace KORU::TEST::TORVE
