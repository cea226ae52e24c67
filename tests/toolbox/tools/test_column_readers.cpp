// The column, line and table readers of plain-text files.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/ColumnFileReaders.h"

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using Column = std::vector<double>;
using Rows = std::vector<std::vector<double>>;

// The files as instruments and spreadsheets export them: every row is read,
// a header is skipped, and a file that gives no row is refused.
TEST(ColumnReaders, TwoColumnsReadEveryCompleteRowOfARealExport)
{
    // One text with the status and the two columns it must give; the columns are compared for
    // failures too.
    struct Case
    {
        const char* name;
        std::string text;
        int32_t status;
        Column first;
        Column second;
    };
    // The values after the header form one stream that is dealt out in pairs, whatever the line
    // breaks: "1 2 3" and "4" give (1, 2) and (3, 4). A pair counts once both numbers convert, so
    // "3 x" drops the 3 as well and ends the reading, and the later "5 6" is not reached. A file
    // without one complete pair gives 304.
    const std::vector<Case> cases = {
        {"rows ended by line ends", "1 2\n3 4\n", 1, {1, 3}, {2, 4}},
        {"a last row without its line end",
         "100 1500\n100.5 2000\n101 3000",
         1,
         {100, 100.5, 101},
         {1500, 2000, 3000}},
        {"a header line and CRLF", "mass\tintensity\r\n1 2\r\n3 4\r\n5 6\r\n", 1, {1, 3, 5}, {2, 4, 6}},
        {"a byte-order mark", kByteOrderMark + "1 2\r\n3 4\r\n", 1, {1, 3}, {2, 4}},
        {"a byte-order mark before a header", kByteOrderMark + "m/z,int\n\n1 2\n", 1, {1}, {2}},
        {"two header lines", "Spectrum 7\nmass intensity\n1 2\n", 1, {1}, {2}},
        {"trailing blank lines and blanks at line ends", "1 2  \n3 4\t\n\n\n  \n", 1, {1, 3}, {2, 4}},
        {"an incomplete last row is dropped", "1 2\n3\n", 1, {1}, {2}},
        {"the line structure plays no part", "1 2 3\n4\n", 1, {1, 3}, {2, 4}},
        {"signs and exponents", "+1.5 -2e3\n.5 -.25\n", 1, {1.5, 0.5}, {-2000, -0.25}},
        {"reading stops at text after the data", "1 2\n3 x\n5 6\n", 1, {1}, {2}},
        {"inf is no number for stream input", "1 2\ninf 4\n", 1, {1}, {2}},
        {"a number beyond the double range stops", "1 2\n1e999 4\n", 1, {1}, {2}},
        {"a sign alone stops", "1 2\n+ 4\n", 1, {1}, {2}},
        {"a sign at the very end stops", "1 2\n3 +", 1, {1}, {2}},
        {"a minus at the very end stops", "1 2\n3 -", 1, {1}, {2}},
        {"a header alone gives no value", "mass\tintensity\r\n", 304, {}, {}},
        {"one value is no row", "1\n", 304, {}, {}},
        {"blank lines alone", "\n \r\n", 304, {}, {}},
        {"a byte-order mark alone", kByteOrderMark, 304, {}, {}},
        {"an empty file", "", 304, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("columns-two");
        const std::string path = dir.Write("xy.dat", c.text);
        // The 99 must be gone afterwards, also in the cases with 304: once the file is open, old
        // contents are discarded, not appended to.
        Column first{99};
        Column second{99};
        EXPECT_EQ(TOOLS::ReadTwoColumns(path.c_str(), first, second), c.status);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

// The readers of a fixed number of columns drop an incomplete last row, while ReadColumns keeps
// its values, so the two kinds differ in what a caller may assume about column lengths.
TEST(ColumnReaders, OneThreeAndManyColumns)
{
    const CScratchDir dir("columns-many");
    Column values{9};
    EXPECT_EQ(TOOLS::ReadOneColumn(dir.Write("one", kByteOrderMark + "value\r\n5\r\n6\r\n7").c_str(), values),
              1);
    EXPECT_EQ(values, (Column{5, 6, 7}));
    EXPECT_EQ(TOOLS::ReadOneColumn(dir.Write("words", "value\n").c_str(), values), 304);

    Column a;
    Column b;
    Column c;
    // The overload for a stream leaves the stream open for its owner. The last row, "7 8", lacks a
    // third value and is dropped from all three columns.
    std::ifstream stream(dir.Write("three", "x y z\n1 2 3\n4 5 6\n7 8\n"));
    EXPECT_EQ(TOOLS::ReadThreeColumns(stream, a, b, c), 1);
    EXPECT_TRUE(stream.is_open());
    EXPECT_EQ(a, (Column{1, 4}));
    EXPECT_EQ(c, (Column{3, 6}));

    Rows columns;
    const std::string five = dir.Write("five", "1 2 3 4 5\n");
    EXPECT_EQ(TOOLS::ReadColumns(five.c_str(), 3, columns), 1);
    // Values are dealt out in turn, value i going to column i % 3: 4 lands in the first column and
    // 5 in the second, while the third gets no more. The columns can thus differ in length, and
    // the length of the first must not be used to index the others.
    EXPECT_EQ(columns, (Rows{{1, 4}, {2, 5}, {3}}));
    EXPECT_EQ(TOOLS::ReadColumns(dir.Write("header", "a b c\n1 2 3\n4 5 6").c_str(), 3, columns), 1);
    EXPECT_EQ(columns, (Rows{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(TOOLS::ReadColumns(dir.Write("empty", "").c_str(), 3, columns), 304);
    // No columns: nothing is read or changed.
    EXPECT_EQ(TOOLS::ReadColumns(five.c_str(), 0, columns), 0);
    EXPECT_EQ(columns.size(), 3u);
}

// With 303 nothing has been read and the outputs keep their old contents, in contrast to 304,
// which leaves them empty. A null path counts as a file that cannot be opened.
TEST(ColumnReaders, StreamsThatAreNotOpenAndMissingFilesGive303)
{
    const CScratchDir dir("columns-missing");
    const std::string missing = dir.File("none");
    Column a{1};
    Column b{2};
    Column c{3};
    std::ifstream closed;
    EXPECT_EQ(TOOLS::ReadTwoColumns(closed, a, b), 303);
    EXPECT_EQ(TOOLS::ReadTwoColumns(missing.c_str(), a, b), 303);
    EXPECT_EQ(TOOLS::ReadThreeColumns(missing.c_str(), a, b, c), 303);
    EXPECT_EQ(TOOLS::ReadOneColumn(missing.c_str(), a), 303);
    EXPECT_EQ(TOOLS::ReadOneColumn(nullptr, a), 303);
    Rows columns{{7}};
    EXPECT_EQ(TOOLS::ReadColumns(missing.c_str(), 2, columns), 303);
    EXPECT_EQ(a, Column{1});
    EXPECT_EQ(b, Column{2});
    EXPECT_EQ(columns, Rows{{7}});
}

// Lines are appended to what the vector already holds, with the carriage return removed. The text
// after the last line end counts as a line even when empty, so "a\nb\n" adds three entries and an
// empty file adds one.
TEST(ColumnReaders, LinesIncludeTheTextAfterTheLastLineEnd)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a\nb\n", {"before", "a", "b", ""}},
        {"a\r\nb", {"before", "a", "b"}},
        {"", {"before", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CScratchDir dir("columns-lines");
        std::vector<std::string> lines{"before"};
        EXPECT_EQ(TOOLS::ReadLines(dir.Write("list", c.text), lines), 1);
        EXPECT_EQ(lines, c.lines);
    }
    std::vector<std::string> lines;
    // An empty path is refused like a missing file, and neither adds a line.
    EXPECT_EQ(TOOLS::ReadLines("", lines), 303);
    EXPECT_EQ(TOOLS::ReadLines("/nonexistent/list", lines), 303);
    EXPECT_TRUE(lines.empty());
}

// Each line is converted on its own, so a line without a number in front is passed over and the
// reading goes on. "x 3" gives nothing because its number is not first, while " 4.5 mV" gives 4.5:
// blanks before the number and text after it do no harm.
TEST(ColumnReaders, ValueLinesTakeTheLeadingNumberOfEveryLine)
{
    const CScratchDir dir("columns-values");
    Column values{9};
    EXPECT_EQ(TOOLS::ReadValueLines(dir.Write("values", "1\n2\nx 3\n 4.5 mV\r\n").c_str(), values), 1);
    EXPECT_EQ(values, (Column{1, 2, 4.5}));
    EXPECT_EQ(TOOLS::ReadValueLines(dir.Write("bom", kByteOrderMark + "1\n2").c_str(), values), 1);
    EXPECT_EQ(values, (Column{1, 2}));
    // Values no spectrum can hold convert to nothing, as with stream input.
    EXPECT_EQ(TOOLS::ReadValueLines(dir.Write("range", "1e999\ninf\nnan\n-2\n").c_str(), values), 1);
    // The first three lines give nothing, yet -2 is still found; the two-column reader would have
    // stopped at 1e999.
    EXPECT_EQ(values, (Column{-2}));
    // No line gives a number, so the status is 304 and the values of the call before are cleared.
    EXPECT_EQ(TOOLS::ReadValueLines(dir.Write("words", "title\n\n").c_str(), values), 304);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(TOOLS::ReadValueLines(dir.File("none").c_str(), values), 303);
    EXPECT_TRUE(values.empty());
}

// Leading, doubled and trailing separators produce no field, and the old contents are replaced.
// Since empty fields vanish, a field's position in the result need not be its position in the
// text: "bc" is the second result here, although two commas stand before it.
TEST(ColumnReaders, SplitStringGivesNoEmptyFields)
{
    std::vector<std::string> fields{"old"};
    TOOLS::SplitString(",,a,,bc,", fields, ",");
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "bc"}));
    TOOLS::SplitString("", fields, ",");
    EXPECT_TRUE(fields.empty());
}

// The three lists grow independently: a line adds a path, a name if it has a second field and a
// number if its third field converts. Here "only" adds just a path, "x" is no number and
// 99999999999 exceeds the int32_t limit of 2147483647, so four paths stand beside three names and
// one number. Equal indices therefore need not belong to the same line.
TEST(ColumnReaders, ListFilesGiveUpToThreeFieldsPerLine)
{
    const CScratchDir dir("columns-list");
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    const std::string list =
        dir.Write("list", "/data/run/1 sample 7\n\nonly\nrun2 b x\nrun3 c 99999999999\n");
    EXPECT_EQ(TOOLS::ReadListFile(list, paths, names, numbers, " "), 1);
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/run/1", "only", "run2", "run3"}));
    EXPECT_EQ(names, (std::vector<std::string>{"sample", "b", "c"}));
    EXPECT_EQ(numbers, std::vector<int32_t>{7});
    // A third field of blanks converts to nothing but still adds 0.
    EXPECT_EQ(TOOLS::ReadListFile(dir.Write("commas", "p,n, \n"), paths, names, numbers, ","), 1);
    // The 7 from the first list is still there: the lists are appended to, not cleared, from one
    // call to the next.
    EXPECT_EQ(numbers, (std::vector<int32_t>{7, 0}));
    EXPECT_EQ(TOOLS::ReadListFile(dir.File("none"), paths, names, numbers, " "), 303);
    EXPECT_EQ(TOOLS::ReadListFile(dir.Write("blank", " \n\n"), paths, names, numbers, " "), 304);
    // Four paths came from the first list and one from the second; the missing file and the blank
    // one added none.
    EXPECT_EQ(paths.size(), 5u);
}

// With the header flag the first line supplies words and the next line fixes the column count;
// without it the first line must itself begin with numbers.
TEST(ColumnReaders, TablesKeepOneColumnCountFixedByTheFirstDataRow)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool withHeader;
        int32_t status;
        Rows rows;
        std::vector<std::string> header;
    };
    // Status 0 covers two situations: no column count could be fixed, which leaves no rows, or a
    // later row is too short. In the second, "1 2" followed by "3" returns 0 with {1, 2} already
    // stored, so rows being present does not mean that the table was read completely. A line
    // without any number after the first data row is no short row and is skipped.
    const std::vector<Case> cases = {
        {"a header and two rows", "m z\n1 2\n3 4\n", true, 1, {{1, 2}, {3, 4}}, {"m", "z"}},
        {"the header does not fix the count", "m z\n1 2 3\n", true, 1, {{1, 2, 3}}, {"m", "z"}},
        {"an empty first line has no columns", "\n1 2\n", false, 0, {}, {}},
        {"an empty file has no columns", "", false, 0, {}, {}},
        {"an empty header line", "\n1 2\n", true, 0, {}, {}},
        {"a title line without header flag", "title\n1 2\n", false, 0, {}, {}},
        {"words after the first data row are skipped", "1 2\ncomment\n3 4\n", false, 1, {{1, 2}, {3, 4}}, {}},
        {"a shorter row fails, keeping the rows before", "1 2\n3\n", false, 0, {{1, 2}}, {}},
        {"a word beginning with a number gives it", "5mV 3\n", false, 1, {{5, 3}}, {}},
        {"tabs and carriage returns separate", "1\t2\r\n3\t4\r\n", false, 1, {{1, 2}, {3, 4}}, {}},
        {"a byte-order mark before the first number",
         kByteOrderMark + "1 2\n3 4\n",
         false,
         1,
         {{1, 2}, {3, 4}},
         {}},
        {"a byte-order mark before the header",
         kByteOrderMark + "m z\r\n1 2\r\n",
         true,
         1,
         {{1, 2}},
         {"m", "z"}},
        {"a last row without its line end", "1 2\n3 4", false, 1, {{1, 2}, {3, 4}}, {}},
        {"trailing blank lines and blanks", "1 2 \n3 4\t\r\n\n \n", false, 1, {{1, 2}, {3, 4}}, {}},
        {"a header without a data row", "m z", true, 0, {}, {"m", "z"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("columns-table");
        // Rows and header start empty for each case because the row readers append to what they
        // are given.
        Rows rows;
        std::vector<std::string> header;
        EXPECT_EQ(TOOLS::ReadTable(dir.Write("table", c.text), rows, header, c.withHeader), c.status);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(header, c.header);
    }
    Rows rows;
    std::vector<std::string> header;
    EXPECT_EQ(TOOLS::ReadTable("", rows, header, false), 303);
    EXPECT_EQ(TOOLS::ReadTable("/nonexistent/table", rows, header, false), 303);
}

// Both readers add to the rows of earlier calls, so the expected contents build up through the
// test. A blank after a comma, as in "3, 4", does not disturb the number.
TEST(ColumnReaders, CommaAndTextTables)
{
    const CScratchDir dir("columns-comma");
    Rows rows;
    EXPECT_EQ(TOOLS::ReadCommaTable(dir.Write("comma", "1,2\n3, 4\n"), rows), 1);
    EXPECT_EQ(rows, (Rows{{1, 2}, {3, 4}}));
    // A spreadsheet's export: the mark, CRLF, no last line end.
    EXPECT_EQ(TOOLS::ReadCommaTable(dir.Write("export", kByteOrderMark + "5,6\r\n7,8"), rows), 1);
    EXPECT_EQ(rows, (Rows{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    // There is no header flag here, so a title line in first place fixes no column count. The call
    // fails before "5,6" is taken and the four earlier rows remain.
    EXPECT_EQ(TOOLS::ReadCommaTable(dir.Write("titled", "mass,intensity\r\n5,6\r\n"), rows), 0);
    EXPECT_EQ(rows.size(), 4u);

    std::vector<std::vector<std::string>> words;
    EXPECT_EQ(TOOLS::ReadTextTable(dir.Write("words", "a b\nc d\n"), words), 1);
    EXPECT_EQ(words, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}));
    EXPECT_EQ(TOOLS::ReadTextTable(dir.Write("uneven", "a b\nc\n"), words), 0);
    // The first row also fixes the word count: "a b" is stored, then "c" is too short and ends the
    // call with 0. That makes two rows from before plus one.
    EXPECT_EQ(words.size(), 3u);
}

} // namespace
} // namespace KORU::TEST::TOOLS
