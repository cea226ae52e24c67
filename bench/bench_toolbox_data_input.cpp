// Throughput of the toolbox's data input, each beside a bare loop on the
// same file:
//
// - BM_LoadSpec loads a folder data set of 1,000,000 processed points
//   (acqus, procs, "1r") with CIoTOF::LoadSpec; its bare loop reads "1r"
//   whole and scales the values;
// - BM_ReadTwoColumns reads a two-column text file of 1,000,000 rows; its
//   bare loop reads the file whole and converts it with nothing but
//   std::from_chars;
// - BM_ReadBinarySpectrum reads 1,000,000 doubles with a linear calibrator
//   file; its bare loop reads the doubles whole and lets the same facade
//   give the masses.
//
// All report MB/s of file bytes (bytes_per_second); the readers also report
// their rate relative to the bare loop run just before them
// ("ratio_to_bare"). The files live in a temporary folder removed at exit.
#include "bench/BenchRates.h"
#include "bench/BenchScratch.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/tools/BinaryXyAsciiReaders.h"
#include "toolbox/tools/ColumnFileReaders.h"
#include "toolbox/tools/FolderDataSet.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Sizes the generated files, the buffers and the checks on what was read. The parameter texts
// written in CBenchFiles spell out 1000000 literally, so a new value must be entered there as
// well.
constexpr size_t kPoints = 1000000;

// Creates any parent folders first, which lets callers name nested paths such as run/pdata/1
// directly. Binary mode stores the bytes unchanged on every platform, and an existing file is
// replaced.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Finds the length by seeking to the end, sizes the string once, then rewinds and fills it with a
// single read. Binary mode keeps the reported length equal to the number of bytes delivered.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Lets the facade write its own text form, so the file follows the format of its stream operator.
// The constants 100.0 and 0.001 are repeated in the bare loop of the binary benchmark and must
// stay equal for both to compute the same masses.
std::string LinearCalibratorText()
{
    KORU::QOR::CCalibrator facade(4);
    facade.SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(100.0, 0.001));
    std::ostringstream text;
    text << facade;
    return text.str();
}

// The files of the three benchmarks; removed at exit.
class CBenchFiles
{
public:
    // Writes all input files from one generated series, so the integer, text and double versions
    // describe related values. It runs once, when Files() is first called.
    CBenchFiles()
    {
        const std::filesystem::path root = m_Scratch.Root();
        m_RawFolder = (root / "run").string();
        std::vector<int32_t> stored(kPoints);
        std::vector<double> doubles(kPoints);
        std::string columns;
        columns.reserve(kPoints * 24);
        char row[64];
        for (size_t i = 0; i < kPoints; ++i)
        {
            // The cast to a signed type comes before the subtraction, because an unsigned
            // difference would wrap below zero. Values lie between -50000 and 49999: i = 0 gives
            // -50000 and i = 1 gives -49969.
            stored[i] = static_cast<int32_t>((i * 31u) % 100000u) - 50000;
            // Multiplying by one eighth is exact in binary and needs at most three decimals, so
            // the "%.3f" column below loses nothing: -49969 becomes -6246.125.
            doubles[i] = static_cast<double>(stored[i]) * 0.125;
            // The first row is "100.000000 -6250.000" and a newline. The longest rows take 22
            // characters, which fits both the row buffer and the 24 bytes reserved per point.
            const int n = std::snprintf(row, sizeof row, "%.6f %.3f\n",
                                        100.0 + 0.001 * static_cast<double>(i), doubles[i]);
            columns.append(row, static_cast<size_t>(n));
        }
        WriteFile(root / "run" / "acqus", "##$TD= 1000000\n##$DW= 0.5\n##$ML1= 2.5e6\n##$DELAY= 2000\n");
        // The exponent -2 has its counterpart in the bare loop, which scales by 2^-2; change both
        // together.
        WriteFile(root / "run" / "pdata" / "1" / "procs", "##$SI= 1000000\n##$NC_proc= -2\n");
        m_RealPath = (root / "run" / "pdata" / "1" / "1r").string();
        // The integers are written as they lie in memory, 4 bytes each in the machine's own byte
        // order, which makes 4,000,000 bytes.
        WriteFile(m_RealPath,
                  std::string(reinterpret_cast<const char*>(stored.data()), kPoints * sizeof(int32_t)));
        m_ColumnsPath = (root / "xy.dat").string();
        WriteFile(m_ColumnsPath, columns);
        m_BinaryPath = (root / "spectrum.bin").string();
        WriteFile(m_BinaryPath,
                  std::string(reinterpret_cast<const char*>(doubles.data()), kPoints * sizeof(double)));
        m_CalibratorPath = (root / "spectrum.cal").string();
        WriteFile(m_CalibratorPath, LinearCalibratorText());
    }

    const std::string& RawFolder() const { return m_RawFolder; }
    const std::string& RealPath() const { return m_RealPath; }
    const std::string& ColumnsPath() const { return m_ColumnsPath; }
    const std::string& BinaryPath() const { return m_BinaryPath; }
    const std::string& CalibratorPath() const { return m_CalibratorPath; }

private:
    // Declared first, so the folder exists before the constructor body asks for its root, and it
    // is destroyed after the path strings.
    KORU::BENCH::CBenchScratch m_Scratch{"koru_bench_data_input_"};
    std::string m_RawFolder;
    std::string m_RealPath;
    std::string m_ColumnsPath;
    std::string m_BinaryPath;
    std::string m_CalibratorPath;
};

// The files are created on the first call and shared by all six benchmarks. Each one fetches its
// path before taking the start time, so writing the files stays out of the measured rates.
CBenchFiles& Files()
{
    static CBenchFiles files;
    return files;
}

double FileBytes(const std::string& path)
{
    return static_cast<double>(std::filesystem::file_size(path));
}

// Each bare loop stores its rate here and the matching reader divides by it in its report, so the
// bare loop must be registered first. If a filter leaves it out, the value is still 0.0 when the
// reader runs.
double g_BareLoadSpec = 0.0;
double g_BareColumns = 0.0;
double g_BareBinary = 0.0;

void BM_LoadSpecBareLoop(benchmark::State& state)
{
    const std::string path = Files().RealPath();
    std::vector<int32_t> stored(kPoints);
    std::vector<double> intensities(kPoints);
    // Gives 0.25, so a stored -50000 becomes -12500. The buffers above are also set up ahead of
    // the start time, which leaves reading and scaling in the loop.
    const double factor = std::ldexp(1.0, -2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(stored.data()),
                static_cast<std::streamsize>(kPoints * sizeof(int32_t)));
        for (size_t i = 0; i < kPoints; ++i)
        {
            intensities[i] = static_cast<double>(stored[i]) * factor;
        }
        benchmark::DoNotOptimize(intensities.data());
    }
    g_BareLoadSpec = KORU::BENCH::ReportStoredBytes(state, start, FileBytes(path));
}
// Real time makes the wall clock decide the rates, so time spent waiting for the file counts too.
BENCHMARK(BM_LoadSpecBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSpec(benchmark::State& state)
{
    const std::string raw = Files().RawFolder();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A new data set per pass makes every load start from an empty object; its construction
        // and destruction are timed with it.
        KORU::QOR::UNSUPPORTED::CIoTOF dataSet(".\\", ".\\", raw, "1");
        // Both the return code and the number of points must match. Otherwise the benchmark ends
        // with an error and reports no ratio for a load that did less work.
        if (dataSet.LoadSpec(false, true) != 1 || dataSet.m_intensities.size() != kPoints)
        {
            state.SkipWithError("the data set does not load");
            return;
        }
        benchmark::DoNotOptimize(dataSet.m_intensities.data());
    }
    // The rate is computed and reported first, then compared. It counts only the bytes of "1r", as
    // the bare loop does, although the load also covers the parameter files.
    KORU::BENCH::ReportRatioToBare(
        state, KORU::BENCH::ReportStoredBytes(state, start, FileBytes(Files().RealPath())), g_BareLoadSpec);
}
BENCHMARK(BM_LoadSpec)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCharsBareLoop(benchmark::State& state)
{
    const std::string path = Files().ColumnsPath();
    std::vector<double> first;
    std::vector<double> second;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const std::string text = ReadWhole(path);
        // Clearing keeps the capacity, so after the first pass the vectors fill without allocating
        // again.
        first.clear();
        second.clear();
        const char* p = text.data();
        const char* const end = p + text.size();
        double values[2] = {0.0, 0.0};
        int column = 0;
        while (p < end)
        {
            // std::from_chars does not skip leading blanks, so the separators are stepped over
            // here. A space and a newline are the only ones the generated file contains.
            while (p < end && (*p == ' ' || *p == '\n'))
            {
                ++p;
            }
            // The last row ends in a newline, so the skip above can reach the end of the text with
            // no number left to convert.
            if (p == end)
            {
                break;
            }
            const std::from_chars_result result = std::from_chars(p, end, values[column]);
            p = result.ptr;
            // The column index switches between 0 and 1, and a row is stored only once its second
            // value has been read, which keeps both vectors the same length.
            if (++column == 2)
            {
                first.push_back(values[0]);
                second.push_back(values[1]);
                column = 0;
            }
        }
        if (first.size() != kPoints)
        {
            state.SkipWithError("the bare loop read a different row count");
            return;
        }
        benchmark::DoNotOptimize(second.data());
    }
    g_BareColumns = KORU::BENCH::ReportStoredBytes(state, start, FileBytes(path));
}
BENCHMARK(BM_FromCharsBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTwoColumns(benchmark::State& state)
{
    const std::string path = Files().ColumnsPath();
    std::vector<double> first;
    std::vector<double> second;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The row count is checked along with the return code, so a partial read cannot pass as a
        // fast one. The vectors are reused between passes, as in the bare loop.
        if (KORU::QOR::UNSUPPORTED::ReadTwoColumns(path.c_str(), first, second) != 1 ||
            first.size() != kPoints)
        {
            state.SkipWithError("the column file does not read");
            return;
        }
        benchmark::DoNotOptimize(second.data());
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportStoredBytes(state, start, FileBytes(path)),
                                   g_BareColumns);
}
BENCHMARK(BM_ReadTwoColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBinarySpectrumBareLoop(benchmark::State& state)
{
    const std::string path = Files().BinaryPath();
    // Set up in code and before timing, whereas the reader below is given a calibrator file on
    // every pass; that extra work is part of what the ratio shows.
    KORU::QOR::CCalibrator calibrator(4);
    calibrator.SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(100.0, 0.001));
    std::vector<double> intensities(kPoints);
    std::vector<double> masses;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(intensities.data()),
                static_cast<std::streamsize>(kPoints * sizeof(double)));
        // The masses are computed for the indices 0 to 999,999, one for each intensity read.
        calibrator.IndexRangeToMasses(0, static_cast<int32_t>(kPoints) - 1, masses);
        benchmark::DoNotOptimize(masses.data());
    }
    // Counts the 8,000,000 bytes of the spectrum file; the reader uses the same base and leaves
    // the calibrator file out, so the two rates compare directly.
    g_BareBinary = KORU::BENCH::ReportStoredBytes(state, start, FileBytes(path));
}
BENCHMARK(BM_ReadBinarySpectrumBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBinarySpectrum(benchmark::State& state)
{
    const std::string path = Files().BinaryPath();
    const std::string calibratorPath = Files().CalibratorPath();
    std::vector<double> intensities;
    std::vector<double> masses;
    std::unique_ptr<KORU::QOR::CCalibrator> calibrator;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Masses, intensities and calibrator are handed in from outside the loop and used again on
        // each pass. Checking the number of masses confirms that the calibration was applied to
        // the full spectrum.
        if (KORU::QOR::UNSUPPORTED::ReadBinarySpectrum(path.c_str(), calibratorPath.c_str(), masses,
                                                       intensities, calibrator) != 1 ||
            masses.size() != kPoints)
        {
            state.SkipWithError("the binary spectrum does not read");
            return;
        }
        benchmark::DoNotOptimize(masses.data());
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportStoredBytes(state, start, FileBytes(path)),
                                   g_BareBinary);
}
BENCHMARK(BM_ReadBinarySpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
