// Fuzz entry point of the Tamrin container: the input bytes become a
// container file of a scratch folder, which is opened read-only; every
// session's blocks are read whole and split, the summaries of types 32 and
// 316 are gathered, and the container is released. A hostile file may fail
// with the container's exceptions; it must never read out of bounds,
// allocate from an unchecked length, hang or crash.
//
// Built as a libFuzzer program (fuzz_tamrin_container) when the compiler is
// clang; to let the fuzzer see the library's coverage, configure with
//   CXX=clang++ cmake -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link ...
// The test suite runs the same entry over a seed corpus of fixtures and
// their mutations (test_container_damage).
#include "tests/support/FuzzSteps.h"
#include "tests/support/ScratchDir.h"
#include "formats/kez/container/Tamrin.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace Tamrin;

// Blocks read per input, so that one run stays short.
constexpr size_t kBlockLimit = 256;

void Walk(CTamrin& tamrin)
{
    std::vector<uint32_t> ids;
    for (size_t s = 0; s < tamrin.GetSessionCount(); ++s)
    {
        for (const DirEntry& entry : tamrin.GetSession(s).m_Directory.GetEntries())
        {
            if (ids.size() < kBlockLimit)
            {
                ids.push_back(entry.m_Id);
            }
        }
    }
    for (const uint32_t id : ids)
    {
        uint32_t type = 0;
        uint32_t flags = 0;
        CKeys keys;
        CBinary content;
        CBinary head;
        CBinary tail;
        bool ok = false;
        KORU::TEST::FuzzStep([&] { tamrin.ReadDataBlock(id, type, flags, keys, content, &ok); });
        KORU::TEST::FuzzStep([&] { tamrin.ReadDataBlockSplit(id, type, flags, keys, head, 4, tail, &ok); });
    }
    for (const uint32_t type : {uint32_t{32}, uint32_t{316}})
    {
        CTamrin::CSearchOptions options;
        options.m_bMatchType = true;
        options.m_bMatchKeys = true;
        options.m_Type = type;
        CKeys keys = EmptyKeys();
        keys[0] = WildcardKey;
        options.m_Keys = CKeyBlock::FromKeys(keys);
        bool filled = false;
        CBinary out;
        KORU::TEST::FuzzStep([&] { tamrin.GetSummaries(options, out, filled); });
    }
    KORU::TEST::FuzzStep([&] { tamrin.Refresh(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KORU::TEST::CScratchDir folder("tamrinfuzz");
    static const std::string file = folder.File("analysis.kez");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CTamrin* tamrin = nullptr;
    KORU::TEST::FuzzStep([&] { tamrin = CTamrin::GetTamrin(file, true); });
    if (tamrin != nullptr)
    {
        Walk(*tamrin);
        CTamrin::ReleaseTamrin(tamrin, true, false);
    }
    return 0;
}
