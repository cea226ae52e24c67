/*
 * Turns text files into vectors by two routes. The column readers load the rest of a stream as one
 * text and let a number scanner walk through it, so a row may span several lines. The line and
 * table readers load the file and pass it line by line to a callback, which stores the line or
 * splits it into cells. The column readers replace their output vectors once the file is open,
 * whereas the plain line, list and table readers append to what the caller already holds.
 */
#include "toolbox/tools/ColumnFileReaders.h"

#include "foundation/ParameterLines.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/FolderDataSetHelpers.h"
#include "toolbox/tools/TextNumbers.h"

#include <array>
#include <string_view>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;
using TextNumbers::CNumberScanner;

namespace
{

constexpr const char* kWhitespace = " \t\n\v\f\r";

// The rest of the stream as one text. Parsing it whole is many times faster
// than formatted input value by value. A stream that can tell its size is
// read in one go, any other in blocks.
std::string ReadRest(std::istream& stream)
{
    std::string text;
    const std::istream::pos_type start = stream.tellg();
    // start is kept so that text the caller has already consumed is not read again. A stream that
    // cannot seek gives -1 or fails in seekg, and the block loop below then does all the reading.
    if (start != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end))
    {
        const std::istream::pos_type end = stream.tellg();
        stream.seekg(start);
        if (end != std::istream::pos_type(-1) && end > start && stream)
        {
            text.resize(static_cast<size_t>(end - start));
            stream.read(text.data(), static_cast<std::streamsize>(text.size()));
            // Fewer characters than the size in bytes can arrive, for instance where text mode
            // shortens line ends, so the text is cut to what was read.
            text.resize(static_cast<size_t>(stream.gcount()));
        }
    }
    // A failed seek or a short read sets failbit, which would stop the loop below at once. The
    // other bits stay: after a short read, eofbit still ends the loop without further input.
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    std::array<char, 1 << 16> buffer{};
    // A short last block makes read report failure although it delivered characters, so gcount
    // decides. With 70000 characters left for this loop, it appends 65536, then 4464, and ends on
    // a read that gives 0.
    while (stream.read(buffer.data(), buffer.size()) || stream.gcount() > 0)
    {
        text.append(buffer.data(), static_cast<size_t>(stream.gcount()));
    }
    return text;
}

bool Usable(const std::ifstream& stream)
{
    // eofbit and failbit are not looked at: an open stream already at its end counts as usable and
    // ends with 304 through RowsStatus, not with 303.
    return stream.is_open() && !stream.bad();
}

// The file opened for reading; a stream that is not open for a null path.
std::ifstream OpenText(const char* path)
{
    std::ifstream stream;
    if (path != nullptr)
    {
        stream.open(path);
    }
    return stream;
}

// As OpenText, with the trace of a failed open.
bool OpenTraced(const char* path, std::ifstream& stream)
{
    stream = OpenText(path);
    if (Usable(stream))
    {
        return true;
    }
    Trace("Opening <%s> failed", path != nullptr ? path : "");
    return false;
}

// The status of a stream reader that stored stored rows: a file that gave
// no value is refused, as it cannot be told from one in another form.
int32_t RowsStatus(size_t stored)
{
    if (stored == 0)
    {
        Trace("No values read");
        return kFormat;
    }
    return kSuccess;
}

// Reads rows of the given width from a usable stream, after its header
// lines; a row is handed to store only when complete.
template <size_t Width, class Store> int32_t ReadRows(std::ifstream& stream, Store&& store)
{
    const std::string text = ReadRest(stream);
    CNumberScanner scanner(text);
    scanner.SkipHeaderLines();
    std::array<double, Width> row{};
    size_t stored = 0;
    for (;;)
    {
        for (double& value : row)
        {
            // Running out of numbers, or meeting a word, ends the reading wherever it happens
            // within a row. With Width 2 and the numbers 1 2 3 4 5, the rows (1, 2) and (3, 4) are
            // stored, the 5 is dropped and the status is 1.
            if (!scanner.Next(value))
            {
                return RowsStatus(stored);
            }
        }
        store(row);
        ++stored;
    }
}

// The lines of a file as ReadLines gives them.
template <class Visit> bool ForEachFileLine(const std::string& path, Visit&& visit)
{
    std::string text;
    if (!TextNumbers::ReadWholeText(path, text))
    {
        return false;
    }
    size_t position = 0;
    std::string_view line;
    while (KORU::DRL::GENERIC::NextTextLine(text, position, line))
    {
        visit(std::string(line));
    }
    // The read that reaches the end of the file gives a line as well: empty
    // after a final line end.
    if (text.empty() || text.back() == '\n')
    {
        // A file of the lines "a" and "b" with a final line end thus gives three lines, the same
        // file without it two.
        visit(std::string());
    }
    return true;
}

// How a table line is cut into cells: Numbers and Words split at whitespace, CommaNumbers at
// commas as well. Whether a cell is converted or kept as text follows from the row type, which
// picks the AddCell overload, so a caller must pass a kind and a row type that fit each other.
enum class TableKind
{
    Numbers,
    CommaNumbers,
    Words
};

void AddCell(const std::string& word, std::vector<double>& row)
{
    // A word without a leading number adds no cell, so "3 x 4" gives a row of two cells and the
    // column check sees 2, not 3.
    double value = 0.0;
    if (TextNumbers::ScanDouble(word.c_str(), value))
    {
        row.push_back(value);
    }
}

void AddCell(const std::string& word, std::vector<std::string>& row)
{
    row.push_back(word);
}

template <class Row>
int32_t ReadRowsOfTable(const std::string& path, TableKind kind, std::vector<Row>& rows,
                        std::vector<std::string>* header)
{
    if (path.empty())
    {
        return kCannotRead;
    }
    const size_t before = rows.size();
    bool headerPending = header != nullptr;
    bool firstDataRow = true;
    size_t columns = 0;
    bool failed = false;
    std::vector<std::string> words;
    const bool read = ForEachFileLine(path,
                                      [&](std::string line)
                                      {
                                          // The line loop cannot be stopped from inside the
                                          // callback, so after a failure the remaining lines are
                                          // passed over. Rows stored before the failure stay in
                                          // rows.
                                          if (failed)
                                          {
                                              return;
                                          }
                                          // Runs of separators collapse: "1,,3" gives the two
                                          // cells 1 and 3, so an empty cell shortens the row
                                          // instead of holding a place.
                                          ReplaceAll(kind == TableKind::CommaNumbers ? "," : "\t", " ", line);
                                          SplitString(line, words, kWhitespace);
                                          if (headerPending)
                                          {
                                              header->insert(header->end(), words.begin(), words.end());
                                              headerPending = false;
                                              // This count serves to refuse an empty header. The
                                              // first data row sets columns anew, so header and
                                              // data may differ in width.
                                              columns = words.size();
                                              failed = columns == 0;
                                              return;
                                          }
                                          Row row;
                                          for (const std::string& word : words)
                                          {
                                              AddCell(word, row);
                                          }
                                          // This test must come before the skipping of empty rows:
                                          // an empty first row fails the table, while a later one,
                                          // such as the line after a final line end, is passed
                                          // over.
                                          if (firstDataRow)
                                          {
                                              columns = row.size();
                                              firstDataRow = false;
                                              if (columns == 0)
                                              {
                                                  failed = true;
                                                  return;
                                              }
                                          }
                                          if (row.empty())
                                          {
                                              return;
                                          }
                                          if (row.size() != columns)
                                          {
                                              failed = true;
                                              return;
                                          }
                                          rows.push_back(std::move(row));
                                      });
    if (!read)
    {
        Trace("Opening <%s> failed", path.c_str());
        return kCannotRead;
    }
    // A file without a data row (a header alone, or nothing) has no column
    // count either.
    if (failed || rows.size() == before)
    {
        Trace("Opening <%s> failed - invalid number of cols ", path.c_str());
        return kColumnCount;
    }
    return kSuccess;
}

} // namespace

int32_t ReadOneColumn(const char* path, std::vector<double>& values)
{
    std::ifstream stream;
    if (!OpenTraced(path, stream))
    {
        return kCannotRead;
    }
    // Clearing waits until the file is open, so a failed open leaves the caller's old values in
    // place.
    values.clear();
    return ReadRows<1>(stream, [&](const std::array<double, 1>& row) { values.push_back(row[0]); });
}

int32_t ReadTwoColumns(std::ifstream& stream, std::vector<double>& first, std::vector<double>& second)
{
    if (!Usable(stream))
    {
        return kCannotRead;
    }
    first.clear();
    second.clear();
    return ReadRows<2>(stream,
                       [&](const std::array<double, 2>& row)
                       {
                           first.push_back(row[0]);
                           second.push_back(row[1]);
                       });
}

int32_t ReadTwoColumns(const char* path, std::vector<double>& first, std::vector<double>& second)
{
    std::ifstream stream = OpenText(path);
    return ReadTwoColumns(stream, first, second);
}

int32_t ReadThreeColumns(std::ifstream& stream, std::vector<double>& first, std::vector<double>& second,
                         std::vector<double>& third)
{
    if (!Usable(stream))
    {
        return kCannotRead;
    }
    first.clear();
    second.clear();
    third.clear();
    return ReadRows<3>(stream,
                       [&](const std::array<double, 3>& row)
                       {
                           first.push_back(row[0]);
                           second.push_back(row[1]);
                           third.push_back(row[2]);
                       });
}

int32_t ReadThreeColumns(const char* path, std::vector<double>& first, std::vector<double>& second,
                         std::vector<double>& third)
{
    std::ifstream stream = OpenText(path);
    return ReadThreeColumns(stream, first, second, third);
}

int32_t ReadColumns(const char* path, uint32_t count, std::vector<std::vector<double>>& columns)
{
    // Zero columns must be refused before the loops: the inner one would read nothing, and the
    // outer one would never end.
    if (count == 0)
    {
        return kColumnCount;
    }
    std::ifstream stream;
    if (!OpenTraced(path, stream))
    {
        return kCannotRead;
    }
    columns.assign(count, std::vector<double>());
    const std::string text = ReadRest(stream);
    CNumberScanner scanner(text);
    scanner.SkipHeaderLines();
    double value = 0.0;
    for (;;)
    {
        for (std::vector<double>& column : columns)
        {
            if (!scanner.Next(value))
            {
                // Values go straight into their columns, unlike in ReadRows. With count 3 and the
                // numbers 1 2 3 4, the columns become {1, 4}, {2} and {3}. The first column is
                // filled first, so its size tells whether anything was read.
                return RowsStatus(columns.front().size());
            }
            column.push_back(value);
        }
    }
}

int32_t ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    if (path.empty())
    {
        return kCannotRead;
    }
    if (!ForEachFileLine(path, [&](std::string line) { lines.push_back(std::move(line)); }))
    {
        Trace("Opening <%s> failed", path.c_str());
        return kCannotRead;
    }
    return kSuccess;
}

void SplitString(const std::string& text, std::vector<std::string>& fields, std::string delimiters)
{
    fields.clear();
    // start lies on the first character of a field, end on the delimiter after it. Split at
    // blanks, " ab  c" gives "ab" and "c"; for "c" end is npos, so the field runs to the end of
    // the text and the loop stops.
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(delimiters, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? std::string::npos : text.find_first_not_of(delimiters, end);
    }
}

int32_t ReadValueLines(const char* path, std::vector<double>& values)
{
    values.clear();
    std::vector<std::string> lines;
    const int32_t status = ReadLines(path != nullptr ? path : "", lines);
    if (status != kSuccess)
    {
        return status;
    }
    for (const std::string& line : lines)
    {
        double value = 0.0;
        if (TextNumbers::ScanDouble(line.c_str(), value))
        {
            values.push_back(value);
        }
    }
    return RowsStatus(values.size());
}

int32_t ReadListFile(const std::string& path, std::vector<std::string>& paths,
                     std::vector<std::string>& names, std::vector<int32_t>& numbers, std::string delimiters)
{
    std::vector<std::string> lines;
    const int32_t status = ReadLines(path, lines);
    if (status != kSuccess)
    {
        return status;
    }
    std::vector<std::string> fields;
    const size_t before = paths.size();
    for (const std::string& line : lines)
    {
        SplitString(line, fields, delimiters);
        if (fields.empty())
        {
            continue;
        }
        // The path is kept with "/", the separator of this system.
        paths.push_back(fields[0]);
        if (fields.size() >= 2)
        {
            // The three vectors grow independently: the lines "a" and "b n 7", split at blanks,
            // give two paths, one name and one number. Equal positions in them therefore need not
            // come from the same line.
            names.push_back(fields[1]);
        }
        if (fields.size() >= 3)
        {
            // As "%d": a field of whitespace only converts to nothing but
            // does not count as a failed conversion, and adds 0.
            int32_t number = 0;
            if (TextNumbers::IsBlank(fields[2]) || TextNumbers::ScanInt(fields[2].c_str(), number))
            {
                numbers.push_back(number);
            }
        }
    }
    // Each line with a field adds one path, so the growth of paths counts the lines used, whatever
    // the caller had in it before.
    return RowsStatus(paths.size() - before);
}

int32_t ReadTable(std::string path, std::vector<std::vector<double>>& rows, std::vector<std::string>& header,
                  bool withHeader)
{
    // The null pointer is what makes ReadRowsOfTable treat the first line as data; header is then
    // left untouched.
    return ReadRowsOfTable(path, TableKind::Numbers, rows, withHeader ? &header : nullptr);
}

int32_t ReadCommaTable(std::string path, std::vector<std::vector<double>>& rows)
{
    return ReadRowsOfTable(path, TableKind::CommaNumbers, rows, nullptr);
}

int32_t ReadTextTable(std::string path, std::vector<std::vector<std::string>>& rows)
{
    return ReadRowsOfTable(path, TableKind::Words, rows, nullptr);
}

} // namespace KORU::QOR::UNSUPPORTED
