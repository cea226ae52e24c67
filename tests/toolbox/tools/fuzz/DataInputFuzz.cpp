// Fuzz entry point of the data input's text readers: the input bytes become
// one file, which every text reader reads: the column, line and table
// readers, the two QV export readers, the JCAMP-DX reader, the xy-ascii
// readers (the same bytes also as the calibrator text) and the binary
// reader. A hostile file may fail with a status or, for a calibrator text,
// with the toolbox's serialization exception; it must never read out of
// bounds, allocate from an unchecked count, convert a value its target
// cannot hold, hang or crash. A reader that reports success must also have
// read something: status 1 with no values, or with values that are not
// finite, aborts the entry, so that the fuzzer reports it.
//
// Built as a libFuzzer program (fuzz_data_input) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the
// readers' files (test_data_input_fuzz_seeds).
#include "tests/support/ScratchDir.h"
#include "toolbox/core/QORException.h"
#include "toolbox/tools/BinaryXyAsciiReaders.h"
#include "toolbox/tools/ColumnFileReaders.h"
#include "toolbox/tools/NmrJcampReader.h"
#include "toolbox/tools/QvExportReaders.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using Column = std::vector<double>;
using CalibratorPtr = std::unique_ptr<KORU::QOR::CCalibrator>;

// Runs one reader; the serialization exception of a calibrator text that
// the facade cannot read ends only that reader.
void Try(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const KORU::QOR::CQORBaseException&)
    {
    }
}

bool Finite(const Column& values)
{
    for (const double v : values)
    {
        if (!std::isfinite(v))
        {
            return false;
        }
    }
    return true;
}

// Success must come with values, all of them finite.
void Check(int32_t status, const Column& values)
{
    if (status == 1 && (values.empty() || !Finite(values)))
    {
        std::abort();
    }
}

void CheckRows(int32_t status, const std::vector<Column>& rows)
{
    if (status != 1)
    {
        return;
    }
    if (rows.empty())
    {
        std::abort();
    }
    for (const Column& row : rows)
    {
        Check(status, row);
    }
}

void ReadColumnsAndLines(const std::string& path)
{
    Column a;
    Column b;
    Column c;
    Check(TOOLS::ReadOneColumn(path.c_str(), a), a);
    Check(TOOLS::ReadTwoColumns(path.c_str(), a, b), b);
    Check(TOOLS::ReadThreeColumns(path.c_str(), a, b, c), c);
    std::vector<Column> columns;
    const int32_t status = TOOLS::ReadColumns(path.c_str(), 3, columns);
    Check(status, columns.empty() ? Column{} : columns.front());
    std::vector<std::string> lines;
    TOOLS::ReadLines(path, lines);
    Check(TOOLS::ReadValueLines(path.c_str(), a), a);
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    const int32_t listed = TOOLS::ReadListFile(path, paths, names, numbers, " \t,");
    if (listed == 1 && paths.empty())
    {
        std::abort();
    }
}

void ReadTables(const std::string& path)
{
    for (const bool withHeader : {false, true})
    {
        std::vector<Column> rows;
        std::vector<std::string> header;
        CheckRows(TOOLS::ReadTable(path, rows, header, withHeader), rows);
    }
    std::vector<Column> rows;
    CheckRows(TOOLS::ReadCommaTable(path, rows), rows);
    std::vector<std::vector<std::string>> words;
    if (TOOLS::ReadTextTable(path, words) == 1 && words.empty())
    {
        std::abort();
    }
}

void ReadSpectra(const std::string& path, const std::string& base)
{
    Column masses;
    Column intensities;
    CalibratorPtr calibrator;
    Check(TOOLS::ReadQvAsciiExport(path.c_str(), masses, intensities, calibrator), masses);
    Column leading;
    std::vector<Column> recordMasses;
    std::vector<Column> recordIntensities;
    const int32_t records =
        TOOLS::ReadQvAsciiExportRecords(path.c_str(), leading, recordMasses, recordIntensities);
    CheckRows(records, recordMasses);
    CheckRows(records, recordIntensities);
    Column shifts;
    const int32_t jcamp = TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator);
    Check(jcamp, shifts);
    Check(jcamp, intensities);
    Try([&] { TOOLS::ReadXyAscii(base.c_str(), masses, intensities, calibrator); });
    Try([&] { TOOLS::ReadXyAsciiHalberd(path.c_str(), masses, intensities, calibrator); });
    Try([&] { TOOLS::ReadXyAsciiHalberdCalibrated(path.c_str(), masses, intensities, calibrator); });
    Try([&] { TOOLS::ReadXyAsciiBirch(path.c_str(), masses, intensities, calibrator); });
    Try([&] { TOOLS::ReadBinarySpectrum(path.c_str(), path.c_str(), masses, intensities, calibrator); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KORU::TEST::CScratchDir dir("datainputfuzz");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One file under three names: the plain file, and the data and
    // calibrator files of the xy-ascii base name "input".
    const std::string path = dir.Write("input.txt", bytes);
    dir.Write("input.dat", bytes);
    dir.Write("input.Calibrator", bytes);
    ReadColumnsAndLines(path);
    ReadTables(path);
    ReadSpectra(path, dir.File("input"));
    return 0;
}
