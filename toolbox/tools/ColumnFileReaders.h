// Readers of plain-text files of numbers or words into vectors: the column
// files the debug dumps write (values separated by blanks, one row per
// line), value lists, list files of data paths, and blank-, tab- or
// comma-separated tables.
//
// Every reader skips a UTF-8 byte-order mark at the start of a file; a line
// feed ends a line, with or without a carriage return before it, and a last
// line without its line end is read like any other.
//
// Stream readers (ReadOneColumn, ReadTwoColumns, ReadThreeColumns,
// ReadColumns) read numbers one after the other as formatted stream input
// of a double does: blanks, tabs and line ends all separate them and the
// line structure plays no part. The column files have no header of their
// own, so leading lines whose first word is not a number (a header such as
// "mass<tab>intensity", as spreadsheets export it) are skipped. Reading
// stops at the end of the file or at the first text after them that is not
// a number, keeping what was read, with status 1; a file that gives no
// complete row (nothing, blanks or words alone) gives 304.
//
// Line and table readers read the file line by line. Numbers convert as
// "%lf" (the longest numeric prefix of a word or line), integers as "%d".
// ReadValueLines skips every line without a leading number and
// ReadListFile every line without a field; either gives 304 when nothing
// was read. The table readers have a header line of their own (ReadTable's
// flag): a first line that gives no number fails with 0, and so does a file
// without a data row.
//
// Status: 1 success; 303 the file cannot be opened (or, for the line and
// table readers, its path is empty); 304 no value read; 0 a table without
// columns, without a data row or with differing column counts, and
// ReadColumns asked for 0 columns. Members that call another member return
// its status when it is not 1.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Every number into values (cleared first).
int32_t ReadOneColumn(const char* path, std::vector<double>& values);
// Numbers in pairs (or triples), cleared first; only complete rows are
// stored. The stream form needs an open stream that is not bad and leaves
// it open.
int32_t ReadTwoColumns(std::ifstream& stream, std::vector<double>& first, std::vector<double>& second);
int32_t ReadTwoColumns(const char* path, std::vector<double>& first, std::vector<double>& second);
int32_t ReadThreeColumns(std::ifstream& stream, std::vector<double>& first, std::vector<double>& second,
                         std::vector<double>& third);
int32_t ReadThreeColumns(const char* path, std::vector<double>& first, std::vector<double>& second,
                         std::vector<double>& third);
// Numbers in rows of count: value j of a row to column j, each appended as
// it is read, so a row cut off leaves the later columns one shorter.
// columns becomes count vectors. A count of 0 returns 0 without reading.
int32_t ReadColumns(const char* path, uint32_t count, std::vector<std::vector<double>>& columns);

// Appends every line, also the text after the last line end (so a file
// ending with a line end gives an empty last line, an empty file one empty
// line).
int32_t ReadLines(const std::string& path, std::vector<std::string>& lines);
// The fields of the text between runs of the delimiter characters (no empty
// fields); fields is cleared first.
void SplitString(const std::string& text, std::vector<std::string>& fields, std::string delimiters);
// The leading number of every line that has one (values cleared first).
int32_t ReadValueLines(const char* path, std::vector<double>& values);
// Per line, split by the delimiters: field 1 appended to paths as it is
// (with its "/"), field 2 to names, field 3 converted as "%d" to numbers;
// nothing is cleared.
int32_t ReadListFile(const std::string& path, std::vector<std::string>& paths,
                     std::vector<std::string>& names, std::vector<int32_t>& numbers, std::string delimiters);

// Rows of numbers, tabs counting as blanks; with the header flag the first
// line gives the header words (at least one). The first data row fixes the
// column count: it must not be empty, later rows must match it, empty rows
// after it are skipped, words that are not numbers are skipped. Appends.
int32_t ReadTable(std::string path, std::vector<std::vector<double>>& rows, std::vector<std::string>& header,
                  bool withHeader);
// As ReadTable without header, commas separating like blanks.
int32_t ReadCommaTable(std::string path, std::vector<std::vector<double>>& rows);
// As ReadTable without header, every word kept as text.
int32_t ReadTextTable(std::string path, std::vector<std::vector<std::string>>& rows);

} // namespace KORU::QOR::UNSUPPORTED
