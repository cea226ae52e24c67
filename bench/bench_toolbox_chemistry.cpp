// The periodic table: loading the built-in data, copying a table and looking
// atoms up, each beside a bare loop over the same data.
#include "toolbox/chemistry/PerioTab.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

const std::vector<std::string>& LookupSymbols()
{
    static const std::vector<std::string> symbols = {"C", "H", "N", "O", "S", "P", "Na", "Cl", "^13C", "Fe",
                                                     "Br", "K", "^2H", "D", "Uuo", "Ca"};
    return symbols;
}

void BM_LoadBuiltInTable(benchmark::State& state)
{
    for (auto _ : state)
    {
        CPerioTab table;
        benchmark::DoNotOptimize(table.LoadBuiltInTable());
    }
}
BENCHMARK(BM_LoadBuiltInTable)->Unit(benchmark::kMillisecond);

void BM_CopyTable(benchmark::State& state)
{
    const auto builtIn = CPerioTab::GetBuiltInTable();
    for (auto _ : state)
    {
        CPerioTab copy(*builtIn);
        benchmark::DoNotOptimize(copy.GetSize());
    }
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMicrosecond);

// Peer of the copy: a bare map of the same keys to shared pointers.
void BM_CopyBareMap(benchmark::State& state)
{
    std::map<std::string, std::shared_ptr<const CAtoms>> bare(CPerioTab::GetBuiltInTable()->GetAtoms().begin(),
                                                              CPerioTab::GetBuiltInTable()->GetAtoms().end());
    for (auto _ : state)
    {
        auto copy = bare;
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_CopyBareMap)->Unit(benchmark::kMicrosecond);

void BM_FindAtomMillion(benchmark::State& state)
{
    CPerioTab table(*CPerioTab::GetBuiltInTable());
    const auto& symbols = LookupSymbols();
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::size_t i = 0; i < 1000000; ++i)
        {
            found += table.FindAtom(symbols[i % symbols.size()]) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindAtomMillion)->Unit(benchmark::kMillisecond);

// Peer of the lookups: std::map::find on a bare map of the same keys.
void BM_BareMapFindMillion(benchmark::State& state)
{
    std::map<std::string, int> bare;
    for (const auto& [symbol, atom] : CPerioTab::GetBuiltInTable()->GetAtoms())
    {
        bare.emplace(symbol, 0);
    }
    const auto& symbols = LookupSymbols();
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::size_t i = 0; i < 1000000; ++i)
        {
            found += bare.find(symbols[i % symbols.size()]) != bare.end() ? 1u : 0u;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareMapFindMillion)->Unit(benchmark::kMillisecond);

} // namespace
