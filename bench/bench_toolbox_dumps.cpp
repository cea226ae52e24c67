// The debug dumps' write rate in bytes of text per second: DumpVector of
// 1,000,000 rows beside a bare loop that formats the same rows with
// snprintf("%.16g %.16g\n") and writes them with fwrite, and DumpMatrix of
// 1000 x 1000 beside the same loop over "%g ". Each dump reports
// "ratio_to_bare": its rate over the bare loop's, measured in the same run.
#include "BenchRates.h"

#include "toolbox/core/DumpVector.h"
#include "toolbox/numerics/DenseMatrix.h"
#include "toolbox/tools/DumpColumns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Compares the text dumps with plain snprintf and fwrite loops that write the same values. The
// test data and the scratch folder are function-local statics, made on first use and then shared.
// A pass is a callable that writes one file and returns its size in bytes, with 0 for failure; Run
// times it under the library's loop, while RateOf times a few passes by hand. The dump benchmarks
// measure their own bare rate this way first, so their ratio doesn't depend on which other
// benchmarks were selected.
constexpr size_t kRows = 1000000;
constexpr uint64_t kMatrixSide = 1000;

// A scratch folder of its own below $KORU_TEST_TMP or the system's
// temporary folder, removed at exit.
class CScratch
{
public:
    CScratch()
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        // An empty variable counts as unset and falls back to the system's folder.
        const fs::path root = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "dumps-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's
        // writable buffer. On failure m_Path stays empty, and IsMade reports that.
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            m_Path = pattern;
        }
    }
    ~CScratch()
    {
        std::error_code ignored;
        // The overload with an error code doesn't throw on a file system error, which would be
        // fatal in a destructor.
        fs::remove_all(m_Path, ignored);
    }
    // A copy would remove the folder while the other object still used it.
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    bool IsMade() const { return !m_Path.empty(); }
    std::string File(const char* name) const { return (m_Path / name).string(); }

private:
    fs::path m_Path;
};

const CScratch& Scratch()
{
    static const CScratch scratch;
    return scratch;
}

// Masses with all their digits and intensities of both signs, as a
// spectrum's would be.
const std::vector<double>& Masses()
{
    static const std::vector<double> x = []
    {
        std::vector<double> v(kRows);
        for (size_t i = 0; i < kRows; ++i)
        {
            // The linear term dominates, so the masses ascend from 100 to about 13800; the tiny
            // sine fills the low digits and makes the numbers long to print.
            v[i] = 100.0 + 0.0137 * static_cast<double>(i) + 1e-7 * std::sin(static_cast<double>(i));
        }
        return v;
    }();
    return x;
}

const std::vector<double>& Intensities()
{
    static const std::vector<double> y = []
    {
        std::vector<double> v(kRows);
        for (size_t i = 0; i < kRows; ++i)
        {
            v[i] = 1e4 * std::sin(0.001 * static_cast<double>(i)) + 0.5;
        }
        return v;
    }();
    return y;
}

const KORU::QOR::DenseMatrix& Matrix()
{
    static const KORU::QOR::DenseMatrix m = []
    {
        KORU::QOR::DenseMatrix matrix(kMatrixSide, kMatrixSide);
        for (uint64_t c = 0; c < kMatrixSide; ++c)
        {
            for (uint64_t r = 0; r < kMatrixSide; ++r)
            {
                // Entry (2, 3) is cos(2003) * 1000, so the values vary in sign and in printed
                // length.
                matrix(r, c) = std::cos(static_cast<double>(r * kMatrixSide + c)) * 1000.0;
            }
        }
        return matrix;
    }();
    return m;
}

// Writes the file with snprintf and fwrite; returns the bytes written, 0 on
// failure.
template <class Rows> uint64_t BareWrite(const std::string& path, Rows rows)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
    {
        return 0;
    }
    uint64_t bytes = 0;
    // Must hold the longest formatted piece, because fwrite below is given the length snprintf
    // wanted, not the length that fitted. Two numbers of 16 digits with sign and exponent need
    // about 50 characters.
    char line[128];
    rows(
        [&](const char* format, auto... values)
        {
            const int n = std::snprintf(line, sizeof line, format, values...);
            // With an element size of 1, fwrite returns the number of bytes it accepted.
            bytes += std::fwrite(line, 1, static_cast<size_t>(n), file);
        });
    // Closing flushes what is still buffered, so a write error such as a full disk can surface
    // only here; the whole file then counts as failed.
    return std::fclose(file) == 0 ? bytes : 0;
}

uint64_t BareVector(const std::string& path)
{
    const std::vector<double>& x = Masses();
    const std::vector<double>& y = Intensities();
    return BareWrite(path,
                     [&](auto put)
                     {
                         for (size_t i = 0; i < kRows; ++i)
                         {
                             put("%.16g %.16g\n", x[i], y[i]);
                         }
                     });
}

uint64_t BareMatrix(const std::string& path)
{
    const KORU::QOR::DenseMatrix& m = Matrix();
    return BareWrite(path,
                     [&](auto put)
                     {
                         for (uint64_t r = 0; r < m.Rows(); ++r)
                         {
                             for (uint64_t c = 0; c < m.Columns(); ++c)
                             {
                                 // The blank follows the last value of a row too, so a row ends in
                                 // a blank and a newline.
                                 put("%g ", m(r, c));
                             }
                             put("%s", "\n");
                         }
                     });
}

// Runs the pass, which returns the bytes it wrote (0 for a failure), and
// reports bytes per second and, when given, the ratio to the bare rate.
template <class Pass> double Run(benchmark::State& state, Pass pass, double bareRate)
{
    if (!Scratch().IsMade())
    {
        state.SkipWithError("no scratch folder");
        return 0.0;
    }
    uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        bytes = pass();
        if (bytes == 0)
        {
            state.SkipWithError("the file was not written");
            return 0.0;
        }
    }
    // The size of the last pass stands for all of them, which holds because each pass writes the
    // same data anew.
    const double rate = KORU::BENCH::ReportStoredBytes(state, start, static_cast<double>(bytes));
    KORU::BENCH::ReportRatioToBare(state, rate, bareRate);
    return rate;
}

template <class Pass> double RateOf(Pass pass, int repeats)
{
    uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
    {
        bytes = pass();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Two passes of 40 MB in 0.5 s give 160 MB/s. If the clock saw no time pass, the result is 0
    // and not a division by zero.
    return seconds > 0.0 ? repeats * static_cast<double>(bytes) / seconds : 0.0;
}

uint64_t FileSize(const std::string& path, int32_t status)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // The dump is an argument of this call, so it has finished before the size is read. A status
    // other than 1 or an unreadable size becomes 0, which Run reports as a failure.
    return status == 1 && !error ? static_cast<uint64_t>(size) : 0;
}

void BM_DumpVectorBareLoop(benchmark::State& state)
{
    const std::string path = Scratch().File("bare_vector.dat");
    Run(state, [&] { return BareVector(path); }, 0.0);
}
BENCHMARK(BM_DumpVectorBareLoop)->Unit(benchmark::kMillisecond);

void BM_DumpVector(benchmark::State& state)
{
    const std::string bare = Scratch().File("bare_vector.dat");
    const std::string path = Scratch().File("vector.dat");
    // Two bare passes just before the measured loop, under the same conditions as the dump; the
    // file is overwritten by each pass.
    const double bareRate = RateOf([&] { return BareVector(bare); }, 2);
    Run(
        state,
        [&] { return FileSize(path, KORU::QOR::UNSUPPORTED::DumpVector(path.c_str(), Masses(), Intensities())); },
        bareRate);
}
BENCHMARK(BM_DumpVector)->Unit(benchmark::kMillisecond);

void BM_DumpMatrixBareLoop(benchmark::State& state)
{
    const std::string path = Scratch().File("bare_matrix.dat");
    Run(state, [&] { return BareMatrix(path); }, 0.0);
}
BENCHMARK(BM_DumpMatrixBareLoop)->Unit(benchmark::kMillisecond);

void BM_DumpMatrix(benchmark::State& state)
{
    const std::string bare = Scratch().File("bare_matrix.dat");
    const std::string path = Scratch().File("matrix.dat");
    // As for the vector, the bare rate comes from two passes over the same matrix, written to a
    // file of its own.
    const double bareRate = RateOf([&] { return BareMatrix(bare); }, 2);
    Run(
        state, [&] { return FileSize(path, KORU::QOR::UNSUPPORTED::DumpMatrix(path.c_str(), Matrix())); }, bareRate);
}
BENCHMARK(BM_DumpMatrix)->Unit(benchmark::kMillisecond);

} // namespace
