// Read throughput of the Tamrin container. A container of 10 sessions of
// 2,000 blocks of 4 KiB each (every second block compressed) is written
// once with the container's writer; then
//
// - BM_BareDigestAndInflate runs MD5 over every block's header and stored
//   bytes and inflates the compressed ones, from memory, with nothing else;
// - BM_ContainerOpenAndRead opens the container (header, chain walk,
//   checksum) and reads every block by identifier with its digest checked.
//
// Both report MB/s of block content (bytes_per_second); the container run
// also reports its rate relative to the bare run ("ratio_to_bare", from the
// bare run just before it).
#include "formats/kez/container/Tamrin.h"
#include "foundation/Compression.h"
#include "foundation/Md5.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Tamrin;

constexpr uint32_t kSessions = 10;
constexpr uint32_t kBlocksPerSession = 2000;
constexpr size_t kBlockBytes = 4096;

struct CBenchContainer
{
    std::string folder;
    std::string path;
    std::vector<uint32_t> ids;
    std::vector<uint8_t> file;
    uint64_t contentBytes = 0;

    CBenchContainer()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tamrinbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("no temporary folder");
        }
        folder = pattern;
        path = folder + "/analysis.kez";
        CTamrin::SetOpenMode(CTamrin::EOpenMode::ReadWriteForTests);
        CTamrin* tamrin = CTamrin::GetTamrin(path, false);
        std::mt19937 random(7);
        for (uint32_t n = 0; n < kSessions * kBlocksPerSession; ++n)
        {
            CBinary content;
            std::vector<uint8_t> bytes(kBlockBytes);
            for (size_t i = 0; i < bytes.size(); ++i)
            {
                // Even blocks: a slowly varying profile that compresses;
                // odd blocks: noise that does not.
                bytes[i] = n % 2 == 0 ? static_cast<uint8_t>((i / 16 + n) & 0x0F) : static_cast<uint8_t>(random());
            }
            content.Write(bytes.data(), bytes.size());
            CKeys keys = EmptyKeys();
            keys[0] = CKey::Value(n);
            ids.push_back(tamrin->AddDataBlockDirect(316, 0, keys, content, 0));
            contentBytes += kBlockBytes;
        }
        CTamrin::ReleaseTamrin(tamrin, true, false);
        CTamrin::SetOpenMode(CTamrin::EOpenMode::ReadOnly);
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~CBenchContainer()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

CBenchContainer& Container()
{
    static CBenchContainer container;
    return container;
}

// Content bytes per second of the last bare run.
double g_BareRate = 0;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BareDigestAndInflate(benchmark::State& state)
{
    CBenchContainer& c = Container();
    // Block starts, found once by walking the sessions' blocks.
    std::vector<size_t> starts;
    {
        size_t p = kFileHeaderSize;
        for (uint32_t s = 0; s < kSessions; ++s)
        {
            p += kSessionHeaderSize;
            for (uint32_t b = 0; b < kBlocksPerSession; ++b)
            {
                starts.push_back(p);
                const DataBlockHeader h = DataBlockHeader::Decode(&c.file[p]);
                p += kBlockHeaderSize + h.m_StoredLength + kDigestSize + h.m_Reserve;
            }
            const DataBlockHeader directory = DataBlockHeader::Decode(&c.file[p]);
            p += kBlockHeaderSize + directory.m_StoredLength + kDigestSize + kDigestSize + 4;
        }
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        uint64_t total = 0;
        for (const size_t start : starts)
        {
            const DataBlockHeader h = DataBlockHeader::Decode(&c.file[start]);
            KORU::DRL::GENERIC::CMd5Digest md5;
            md5.Update(&c.file[start], kBlockHeaderSize + h.m_StoredLength);
            unsigned char digest[16];
            md5.GetDigest(digest);
            KORU::DRL::GENERIC::CBinary stored;
            stored.Write(&c.file[start + kBlockHeaderSize], h.m_StoredLength);
            if (h.IsCompressed())
            {
                KORU::DRL::GENERIC::CBinary content;
                KORU::DRL::GENERIC::DecompressBinary(stored, content);
                total += content.GetCount();
            }
            else
            {
                total += stored.GetCount();
            }
            benchmark::DoNotOptimize(digest);
        }
        benchmark::DoNotOptimize(total);
        seconds += Seconds(begin);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.contentBytes));
    g_BareRate = static_cast<double>(c.contentBytes) * static_cast<double>(state.iterations()) / seconds;
}

void BM_ContainerOpenAndRead(benchmark::State& state)
{
    CBenchContainer& c = Container();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        CTamrin* tamrin = CTamrin::GetTamrin(c.path, true);
        uint64_t total = 0;
        for (const uint32_t id : c.ids)
        {
            uint32_t type = 0;
            uint32_t flags = 0;
            CKeys keys;
            CBinary content;
            bool ok = false;
            tamrin->ReadDataBlock(id, type, flags, keys, content, &ok);
            total += content.GetCount();
        }
        CTamrin::ReleaseTamrin(tamrin, true, false);
        benchmark::DoNotOptimize(total);
        seconds += Seconds(begin);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.contentBytes));
    if (g_BareRate > 0)
    {
        const double rate = static_cast<double>(c.contentBytes) * static_cast<double>(state.iterations()) / seconds;
        state.counters["ratio_to_bare"] = rate / g_BareRate;
    }
}

} // namespace

BENCHMARK(BM_BareDigestAndInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerOpenAndRead)->Unit(benchmark::kMillisecond);
