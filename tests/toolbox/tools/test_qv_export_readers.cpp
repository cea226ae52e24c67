// The readers of the QV ASCII export: the first record with an even mass
// axis and a linear calibrator, and every record of mass-intensity pairs.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/QvExportReaders.h"

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using KORU::QOR::CCalibrator;
using Column = std::vector<double>;

TEST(QvExportReaders, TheFirstRecordGivesAnEvenAxisAndALinearCalibrator)
{
    const CScratchDir dir("qv-first");
    const std::string path =
        dir.Write("export.txt", "1,a,b,c,d,e,100-200,5/x,10,20,30,40,50\n2,a,b,c,d,e,300-400,2/x,1,2\n");
    Column masses;
    // Longer than the record on purpose: the reader has to cut the vector to five values, or old
    // nines would remain at the end.
    Column intensities{9, 9, 9, 9, 9, 9, 9};
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(TOOLS::ReadQvAsciiExport(path.c_str(), masses, intensities, calibrator), 1);
    EXPECT_EQ(masses, (Column{100, 125, 150, 175, 200}));
    EXPECT_EQ(intensities, (Column{10, 20, 30, 40, 50}));
    ASSERT_NE(calibrator, nullptr);
    EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    // Index 2 is the third point, 100 + 2 * 25 = 150, in agreement with the mass axis.
    EXPECT_DOUBLE_EQ(calibrator->IndexToMass(2u), 150.0);
}

TEST(QvExportReaders, TheFirstRecordOfARealExportReadsAsThePlainOne)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // All four variants must give the same three points, with a step of 100 / 2 = 50. The comma
    // after the last value opens one more, empty field, which must not count as data.
    const std::vector<Case> cases = {
        {"a byte-order mark", kByteOrderMark + "1,a,b,c,d,e,100-200,3/x,10,20,30,\n"},
        {"CRLF and blank lines before the record", "\r\n\r\n1,a,b,c,d,e,100-200,3/x,10,20,30,\r\n"},
        {"no line end after the last field", "1,a,b,c,d,e,100-200,3/x,10,20,30"},
        {"trailing blank lines", "1,a,b,c,d,e,100-200,3/x,10,20,30,\n\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("qv-real");
        const std::string path = dir.Write("export.txt", c.text);
        Column masses;
        Column intensities;
        std::unique_ptr<CCalibrator> calibrator;
        ASSERT_EQ(TOOLS::ReadQvAsciiExport(path.c_str(), masses, intensities, calibrator), 1);
        EXPECT_EQ(masses, (Column{100, 150, 200}));
        EXPECT_EQ(intensities, (Column{10, 20, 30}));
        EXPECT_NE(calibrator, nullptr);
    }
}

TEST(QvExportReaders, ADataFieldThatDoesNotConvertIsZero)
{
    const CScratchDir dir("qv-field");
    const std::string path = dir.Write("export.txt", "1,a,b,c,d,e,100-200,3/x,1,x,3");
    Column masses;
    Column intensities{9, 9, 9};
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(TOOLS::ReadQvAsciiExport(path.c_str(), masses, intensities, calibrator), 1);
    // The middle value becomes 0; it neither keeps the old 9 nor makes the read fail.
    EXPECT_EQ(intensities, (Column{1, 0, 3}));
}

TEST(QvExportReaders, UnusableHeadersAndRecordsEndingEarlyLeaveTheCalibrator)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Tells whether the reader got as far as sizing the masses. That is so only where the
        // header is usable and the data then run out.
        bool sized;
    };
    // The step divides by the count less one, so a count of 1 gives a zero divisor. In
    // "1e308--1e308" the first minus separates the limits and the second belongs to the high mass;
    // the difference, -2e308, is beyond the double range. The header line fails because its words
    // do not convert to numbers, even though a good record follows it.
    const std::vector<Case> cases = {
        {"a count of one divides by zero", "1,a,b,c,d,e,100-200,1/x,5\n", false},
        {"a step beyond the double range", "1,a,b,c,d,e,1e308--1e308,2/x,5,6\n", false},
        {"a negative count", "1,a,b,c,d,e,100-200,-3/x,5,6\n", false},
        {"a count that is no number", "1,a,b,c,d,e,100-200,n/x,5,6\n", false},
        {"a low mass that is no number", "1,a,b,c,d,e,low-200,2/x,5,6\n", false},
        {"a count the file cannot hold", "1,a,b,c,d,e,100-200,2147483647/x,5,6\n", false},
        {"a record ending in its header", "1,a,b,c", false},
        {"a record ending in its data", "1,a,b,c,d,e,100-200,3/x,5,6  ", true},
        {"an empty file", "", false},
        {"blank lines alone", "\r\n\n ", false},
        {"a header line", "No,Name,Date,Time,Mode,Scan,Range,Points,Data\n1,a,b,c,d,e,100-200,2/x,5,6\n",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("qv-damaged");
        const std::string path = dir.Write("export.txt", c.text);
        Column masses{7};
        Column intensities{8};
        // Mode 1 differs from the mode 4 of a calibrator made by the reader, so a replacement
        // would be noticed.
        auto calibrator = std::make_unique<CCalibrator>(1);
        EXPECT_EQ(TOOLS::ReadQvAsciiExport(path.c_str(), masses, intensities, calibrator), 303);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
        // The failed read may already have changed the vectors: a record with 3 announced points
        // and 2 values leaves three masses, whereas a bad header leaves the one from before.
        // Callers cannot rely on them after 303.
        EXPECT_EQ(masses.size(), c.sized ? 3u : 1u);
    }
    Column masses;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    EXPECT_EQ(TOOLS::ReadQvAsciiExport("/nonexistent/export", masses, intensities, calibrator), 303);
    // The pointer was null on entry, and a file that cannot be opened leaves it so.
    EXPECT_EQ(calibrator, nullptr);
}

TEST(QvExportReaders, EveryRecordGivesItsMassIntensityPairs)
{
    // The expected leading values hold the first field of each record, and the masses and
    // intensities hold one column per complete record.
    struct Case
    {
        const char* name;
        std::string text;
        int32_t status;
        Column leading;
        std::vector<Column> masses;
        std::vector<Column> intensities;
    };
    // Here each data field is a pair, "100 5" being mass 100 with intensity 5, and the count gives
    // the number of pairs. The range is not applied: mass 7 is accepted under "1-2". In "100,x"
    // the first field keeps its mass and gets intensity 0, and the second gives 0 for both. With
    // "3" as a last line the leading value is stored before the record proves incomplete, so after
    // 303 there can be one more leading value than columns. The pairs of an unfinished record are
    // dropped.
    const std::vector<Case> cases = {
        {"two records",
         "1.5,a,b,c,d,e,100-200,2/x,100 5,101 6\n2.5,a,b,c,d,e,1-2,1/x,7 8\n",
         1,
         {1.5, 2.5},
         {{100, 101}, {7}},
         {{5, 6}, {8}}},
        {"CRLF line ends", "1,a,b,c,d,e,100-200,2/x,100 5,101 6\r\n", 1, {1}, {{100, 101}}, {{5, 6}}},
        {"a field that is not two numbers", "1,a,b,c,d,e,1-2,2/x,100,x\n", 1, {1}, {{100, 0}}, {{0, 0}}},
        {"two records and a blank line",
         "1,a,b,c,d,e,100-200,2/x,100 5,101 6\n2,a,b,c,d,e,1-2,1/x,7 8\n\n",
         1,
         {1, 2},
         {{100, 101}, {7}},
         {{5, 6}, {8}}},
        {"a byte-order mark, CRLF, trailing blank lines and blanks",
         kByteOrderMark + "1,a,b,c,d,e,1-2,1/x,7 8  \r\n2,a,b,c,d,e,1-2,1/x,9 10\r\n \r\n\r\n",
         1,
         {1, 2},
         {{7}, {9}},
         {{8}, {10}}},
        {"a last record without its line end",
         "1,a,b,c,d,e,1-2,1/x,7 8\n2,a,b,c,d,e,1-2,1/x,9 10",
         1,
         {1, 2},
         {{7}, {9}},
         {{8}, {10}}},
        {"text after the last record starts one more",
         "1,a,b,c,d,e,1-2,1/x,7 8\n3\n",
         303,
         {1, 3},
         {{7}},
         {{8}}},
        {"a header line is no record",
         "No,Name,a,b,c,d,Range,Points,Data\n1,a,b,c,d,e,1-2,1/x,7 8\n",
         303,
         {},
         {},
         {}},
        {"blank lines alone", "\n\r\n", 303, {}, {}, {}},
        {"an empty file", "", 303, {}, {}, {}},
        {"a count that is not positive", "1,a,b,c,d,e,1-2,0/x,7 8\n", 303, {1}, {}, {}},
        {"a count the file cannot hold", "1,a,b,c,d,e,1-2,2000000000/x,7 8\n", 303, {1}, {}, {}},
        {"a record ending early", "1,a,b,c,d,e,1-2,3/x,7 8,9 10\n", 303, {1}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("qv-records");
        const std::string path = dir.Write("export.txt", c.text);
        // The nines must be gone in every case, including the empty file: the outputs are cleared
        // even when the read fails.
        Column leading{9};
        std::vector<Column> masses{{9}};
        std::vector<Column> intensities{{9}};
        EXPECT_EQ(TOOLS::ReadQvAsciiExportRecords(path.c_str(), leading, masses, intensities), c.status);
        EXPECT_EQ(leading, c.leading);
        EXPECT_EQ(masses, c.masses);
        EXPECT_EQ(intensities, c.intensities);
    }
}

} // namespace
} // namespace KORU::TEST::TOOLS
