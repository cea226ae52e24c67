// Read throughput of a TORVE tree. A tree of 1,000 spectrum folders of
// 100,000 points each with a TOF calibration is written once through the
// data-access write interfaces; then
//
// - BM_BareReferenceLoop reads it with nothing but whole-file reads of each
//   "fid", conversion of the values to doubles and the calibrator facade's
//   masses of the index range;
// - BM_ReaderPath opens the tree through the reader registry (kind
//   detection and the folder walk included) and fetches every spectrum's
//   masses and intensities through the read interfaces;
// - BM_OpenAndList/n: opening a tree of n spectrum folders (10,000 and
//   100,000, each an "acqus" with TD and a "fid" of 100 points, written
//   directly) through the reader and listing its spectra: the time per
//   spectrum ("us_per_spectrum") and the growth of the heap
//   ("heap_bytes_per_spectrum") and of resident memory on the first opening
//   ("resident_bytes_per_spectrum") per spectrum while it is open, and
//   the time over that of BM_BareListing/n ("ratio_to_bare_listing");
// - BM_BareListing/n: the same tree walked with nothing but opendir and
//   readdir of every folder (the file system's own cost of any walk);
// - BM_BareParallelListing/n: the same walk on as many threads as the
//   reader's walk takes, each started thread on a descriptor table of its
//   own as the reader's are, each folder opened relative to its parent's
//   descriptor, read with getdents64 into one buffer and closed, the
//   sub-folders of the root handed out 64 at a time through an atomic
//   counter (the least that a parallel walk must do);
// - BM_FolderSearch/n: the reader's search of the tree for its spectrum
//   folders alone, in the reader's order (time per spectrum, and over that
//   of BM_BareParallelListing/n: "ratio_to_bare_parallel_listing", which
//   BM_OpenAndList/n reports too).
//
// Both report MB/s of stored data (bytes_per_second); the reader path also
// reports its rate relative to the bare loop ("ratio_to_bare", from the
// bare loop's run just before it). The tree lives in a temporary folder
// that is removed at exit.
#include "bench/BenchMemory.h"
#include "bench/BenchRates.h"
#include "bench/BenchScratch.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/PathStatus.h"
#include "formats/torve/TorveLibrary.h"
#include "platform/ParallelFolderWalk.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace DA = KORU::OMRA::WRITE;
namespace READ = KORU::OMRA::READ;

constexpr uint32_t kSpectra = 1000;
constexpr uint32_t kPoints = 100000;
constexpr double kStoredBytes = double(kSpectra) * kPoints * sizeof(int32_t);

double g_BareBytesPerSecond = 0.0;

KORU::QOR::CCalibrator Calibration()
{
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.delay = 2000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 40.0;
    cc.c1 = 2.5e6;
    cc.c2 = 1.0e-4;
    KORU::QOR::CCalibrator calibrator(1);
    calibrator.SetCalibConstants(cc);
    return calibrator;
}

// The tree; removed at exit.
class CBenchTree
{
public:
    CBenchTree()
    {
        m_Folder = (m_Scratch.Root() / "tree").string();
        Write();
    }
    const std::string& Folder() const { return m_Folder; }

private:
    void Write()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        KORU::OMRA::TORVE::InitialiseLibrary();
        const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1);
        const std::shared_ptr<DA::IAcquiredData> writer = create(m_Folder, 0, 0);
        const KORU::OMRA::CalibrationTransformatorPtr tof = Koru::WUN::Transformation::ToTransformator(Calibration());
        std::vector<double> intensities(kPoints);
        for (uint32_t k = 0; k < kSpectra; ++k)
        {
            for (uint32_t i = 0; i < kPoints; ++i)
            {
                intensities[i] = static_cast<double>((i * 31u + k) % 1000u);
            }
            DA::SpectrumParameterPtr parameter;
            writer->CreateSpectrumParameter(parameter);
            parameter->SetCalibrationTransformator(tof);
            DA::RawDataPtr raw;
            writer->CreateRawData(raw);
            raw->SetIntensity(intensities);
            KORU::DRL::GENERIC::CGuid spectrum;
            writer->AddSpectrum(spectrum, parameter, raw);
        }
    }

    KORU::BENCH::CBenchScratch m_Scratch{"koru_bench_torve_"};
    std::string m_Folder;
};

CBenchTree& Tree()
{
    static CBenchTree tree;
    return tree;
}

void BM_BareReferenceLoop(benchmark::State& state)
{
    const std::string folder = Tree().Folder();
    KORU::QOR::CCalibrator calibrator = Calibration();
    std::vector<int32_t> stored(kPoints);
    std::vector<double> intensities;
    std::vector<double> masses;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (uint32_t k = 1; k <= kSpectra; ++k)
        {
            std::ifstream in(folder + "/" + std::to_string(k) + "/fid", std::ios::binary);
            in.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(kPoints * sizeof(int32_t)));
            intensities.assign(stored.begin(), stored.end());
            calibrator.IndexRangeToMasses(0, static_cast<int32_t>(kPoints) - 1, masses);
            checksum += masses[kPoints / 2] + intensities[kPoints / 2];
        }
        benchmark::DoNotOptimize(checksum);
    }
    g_BareBytesPerSecond = KORU::BENCH::ReportStoredBytes(state, start, kStoredBytes);
}
BENCHMARK(BM_BareReferenceLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReaderPath(benchmark::State& state)
{
    const std::string folder = Tree().Folder();
    std::vector<double> intensities;
    std::vector<double> masses;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(folder);
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        if (spectra.size() != kSpectra)
        {
            state.SkipWithError("the tree does not hold every spectrum");
            return;
        }
        for (const auto& spectrum : spectra)
        {
            std::shared_ptr<READ::IMSSpectrumRawData> profile;
            spectrum->GetRawData(profile);
            profile->GetIntensity(intensities);
            profile->GetMZ(masses);
            checksum += masses[kPoints / 2] + intensities[kPoints / 2];
        }
        benchmark::DoNotOptimize(checksum);
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportStoredBytes(state, start, kStoredBytes),
                                   g_BareBytesPerSecond);
}
BENCHMARK(BM_ReaderPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// Trees of small spectrum folders, written once each.
const std::string& LargeTree(uint32_t count)
{
    static KORU::BENCH::CBenchScratch scratch{"koru_bench_torve_large_"};
    static std::map<uint32_t, std::string> folders;
    const auto found = folders.find(count);
    if (found != folders.end())
    {
        return found->second;
    }
    const std::filesystem::path root = scratch.Root() / ("tree" + std::to_string(count));
    const std::vector<int32_t> fid(100, 7);
    for (uint32_t k = 1; k <= count; ++k)
    {
        const std::filesystem::path folder = root / std::to_string(k);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "acqus") << "##TITLE= bench\n##$TD= 100\n##$BYTORDA= 0\n##END=\n";
        std::ofstream(folder / "fid", std::ios::binary)
            .write(reinterpret_cast<const char*>(fid.data()), static_cast<std::streamsize>(fid.size() * 4));
    }
    return folders.emplace(count, root.string()).first->second;
}

// The bare listing: every folder of the tree opened, its entries read and
// the folder closed, descending into the sub-folders, counting the folders
// that hold a "fid"; the least that any walk of the tree must do.
uint32_t CountFidFolders(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
    {
        return 0;
    }
    uint32_t count = 0;
    std::vector<std::string> below;
    while (const struct dirent* entry = ::readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (entry->d_type == DT_DIR && name != "." && name != "..")
        {
            below.emplace_back(folder + "/" + entry->d_name);
        }
        else if (name == "fid")
        {
            count = 1;
        }
    }
    ::closedir(dir);
    for (const std::string& sub : below)
    {
        count += CountFidFolders(sub);
    }
    return count;
}

std::map<uint32_t, double> g_BareListingSeconds;

void BM_BareListing(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::string& folder = LargeTree(count);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const uint32_t found = CountFidFolders(folder);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found != count)
        {
            state.SkipWithError("the bare listing did not find every spectrum folder");
            return;
        }
    }
    const double perSpectrum = seconds / static_cast<double>(state.iterations()) / count;
    state.counters["us_per_spectrum"] = perSpectrum * 1e6;
    g_BareListingSeconds[count] = perSpectrum;
}
BENCHMARK(BM_BareListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare parallel walk below one open folder: the folders at or below
// it that hold a "fid".
uint32_t CountFidFoldersAt(int parent, const char* name, std::vector<char>& buffer)
{
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
    {
        return 0;
    }
    uint32_t count = 0;
    std::vector<std::string> below;
    for (;;)
    {
        const ssize_t got = ::getdents64(folder, buffer.data(), buffer.size());
        if (got <= 0)
        {
            break;
        }
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const std::string_view entryName = entry->d_name;
            if (entry->d_type == DT_DIR && entryName != "." && entryName != "..")
            {
                below.emplace_back(entryName);
            }
            else if (entryName == "fid")
            {
                count = 1;
            }
        }
    }
    for (const std::string& sub : below)
    {
        count += CountFidFoldersAt(folder, sub.c_str(), buffer);
    }
    ::close(folder);
    return count;
}

std::map<uint32_t, double> g_BareParallelSeconds;

uint32_t CountFidFoldersInParallel(const std::string& root)
{
    const int rootFolder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFolder < 0)
    {
        return 0;
    }
    std::vector<char> buffer(32768);
    std::vector<std::string> names;
    for (;;)
    {
        const ssize_t got = ::getdents64(rootFolder, buffer.data(), buffer.size());
        if (got <= 0)
        {
            break;
        }
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (entry->d_type == DT_DIR && name != "." && name != "..")
            {
                names.emplace_back(name);
            }
        }
    }
    struct stat rootStatus = {};
    ::fstat(rootFolder, &rootStatus);
    const KORU::PLATFORM::FolderIdentity identity{static_cast<uint64_t>(rootStatus.st_dev),
                                                  static_cast<uint64_t>(rootStatus.st_ino)};
    std::atomic<size_t> next{0};
    std::atomic<uint32_t> total{0};
    const auto walk = [&](bool started)
    {
        KORU::PLATFORM::CFileHandle ownRoot;
        int from = rootFolder;
        if (started && KORU::PLATFORM::TakePrivateDescriptorTable(root, identity, ownRoot) ==
                           KORU::PLATFORM::PrivateTable::Taken)
        {
            from = ownRoot.Get();
        }
        std::vector<char> own(32768);
        uint32_t count = 0;
        for (size_t begin = next.fetch_add(64); begin < names.size(); begin = next.fetch_add(64))
        {
            for (size_t i = begin; i < std::min(begin + 64, names.size()); ++i)
            {
                count += CountFidFoldersAt(from, names[i].c_str(), own);
            }
        }
        total += count;
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < KORU::PLATFORM::FolderWalkThreadCount(); ++i)
    {
        threads.emplace_back(walk, true);
    }
    walk(false);
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ::close(rootFolder);
    return total;
}

void BM_BareParallelListing(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::string& folder = LargeTree(count);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const uint32_t found = CountFidFoldersInParallel(folder);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found != count)
        {
            state.SkipWithError("the bare parallel walk did not find every spectrum folder");
            return;
        }
    }
    const double perSpectrum = seconds / static_cast<double>(state.iterations()) / count;
    state.counters["us_per_spectrum"] = perSpectrum * 1e6;
    g_BareParallelSeconds[count] = perSpectrum;
}
BENCHMARK(BM_BareParallelListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The figure over that of the bare parallel walk of the same tree, from
// its run just before.
void ReportRatioToBareParallel(benchmark::State& state, uint32_t count, double seconds)
{
    const auto bare = g_BareParallelSeconds.find(count);
    if (bare != g_BareParallelSeconds.end() && bare->second > 0.0)
    {
        state.counters["ratio_to_bare_parallel_listing"] =
            seconds / static_cast<double>(state.iterations()) / count / bare->second;
    }
}

void BM_FolderSearch(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::string& folder = LargeTree(count);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> found;
        KORU::OMRA::StdFileHelper::CollectFoldersContaining(found, folder, "fid");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found.size() != count)
        {
            state.SkipWithError("the search did not find every spectrum folder");
            return;
        }
    }
    state.counters["us_per_spectrum"] = seconds / static_cast<double>(state.iterations()) / count * 1e6;
    ReportRatioToBareParallel(state, count, seconds);
}
BENCHMARK(BM_FolderSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenAndList(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    KORU::OMRA::TORVE::InitialiseLibrary();
    const std::string& folder = LargeTree(count);
    KORU::BENCH::COpeningFigures figures;
    for (auto _ : state)
    {
        figures.Begin();
        const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(folder);
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        figures.End();
        if (spectra.size() != count)
        {
            state.SkipWithError("the tree did not list every spectrum");
            return;
        }
    }
    const double seconds = figures.Report(state, count);
    // Our time per spectrum over the bare listing's, from its run just
    // before this one on the same tree.
    const auto bare = g_BareListingSeconds.find(count);
    if (bare != g_BareListingSeconds.end() && bare->second > 0.0)
    {
        state.counters["ratio_to_bare_listing"] =
            seconds / static_cast<double>(state.iterations()) / count / bare->second;
    }
    ReportRatioToBareParallel(state, count, seconds);
}
BENCHMARK(BM_OpenAndList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
