// The periodic table: loading the built-in data, copying a table and looking
// atoms up, each beside a bare loop over the same data.
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/CompositionQueries.h"
#include "toolbox/chemistry/ElementComposition.h"
#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/SumFormula.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The table lookup and its bare-map peer walk this same list of 16 keys, which mixes one-
// and two-letter symbols with isotope keys that start with '^'.
const std::vector<std::string>& LookupSymbols()
{
    static const std::vector<std::string> symbols = {"C", "H", "N", "O", "S", "P", "Na", "Cl", "^13C", "Fe",
                                                     "Br", "K", "^2H", "D", "Uuo", "Ca"};
    return symbols;
}

// The table is constructed inside the loop, so each pass loads into a fresh object, and the time
// includes building and destroying it.
void BM_LoadBuiltInTable(benchmark::State& state)
{
    for (auto _ : state)
    {
        CPerioTab table;
        benchmark::DoNotOptimize(table.LoadBuiltInTable());
    }
}
BENCHMARK(BM_LoadBuiltInTable)->Unit(benchmark::kMillisecond);

// The source table is fetched before the loop, which leaves only the copy constructor, the size
// call and the destruction of the copy in the measured time.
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
    const CPerioTab::AtomMap atoms = CPerioTab::GetBuiltInTable()->GetAtoms();
    // The pointers are shared, so copying this map duplicates the keys and tree nodes and raises
    // reference counts, but clones no atom.
    std::map<std::string, std::shared_ptr<const CAtoms>> bare(atoms.begin(), atoms.end());
    for (auto _ : state)
    {
        auto copy = bare;
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_CopyBareMap)->Unit(benchmark::kMicrosecond);

// One pass makes 1,000,000 lookups by cycling through the 16 symbols, so each is asked for 62,500
// times. The table is a local copy made before timing starts.
void BM_FindAtomMillion(benchmark::State& state)
{
    CPerioTab table(*CPerioTab::GetBuiltInTable());
    const auto& symbols = LookupSymbols();
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::size_t i = 0; i < 1000000; ++i)
        {
            // Adding up the hits gives every lookup an effect on a result that is used afterwards,
            // so the optimizer cannot drop the calls.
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
        // The mapped value is a plain 0 because only the key search is of interest; the tree holds
        // the same strings in the same order as the atom map's keys.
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

// Candidate texts of the annotation pipeline's shape, "C45 N12 O13 S0 H83".
const std::vector<std::string>& CandidateTexts()
{
    // The lambda runs once, when the static is first initialised. Benchmarks take the reference
    // before their loops, so building the 100,000 strings is not timed.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i)
        {
            // The differing moduli vary the five counts independently. For i = 1000 they give 10 +
            // 10, 14, 11, 1 and 20 + 100, hence "C20 N14 O11 S1 H120"; i = 0 gives "C10 N0 O0 S0
            // H20", so zero counts do occur. The combination repeats only after 175,950 steps, so
            // all 100,000 texts are distinct.
            out.push_back("C" + std::to_string(10 + i % 90) + " N" + std::to_string(i % 17) + " O" +
                          std::to_string(i % 23) + " S" + std::to_string(i % 3) + " H" + std::to_string(20 + i % 150));
        }
        return out;
    }();
    return texts;
}

void BM_SumFormulaCandidates(benchmark::State& state)
{
    const auto& texts = CandidateTexts();
    for (auto _ : state)
    {
        double total = 0.0;
        for (const std::string& text : texts)
        {
            // A temporary formula is built from each text and discarded after its count is read,
            // so construction and destruction are part of the cost per candidate.
            total += KORU::SUMFORMULA::CSumFormula(text, KORU::SUMFORMULA::ChemicalFormula).GetTotalCount();
        }
        benchmark::DoNotOptimize(total);
    }
    // One item is one text, so the reported rate is formulas per second and can be compared
    // directly with the other benchmarks over the same list.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_SumFormulaCandidates)->Unit(benchmark::kMillisecond);

void BM_ParseAtomCompositionCandidates(benchmark::State& state)
{
    const auto& texts = CandidateTexts();
    // The parser takes the table through a shared pointer. The copy is made once, outside the
    // loop, so the table's setup does not weigh on the parsing figure.
    const auto table = std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
    for (auto _ : state)
    {
        std::size_t entries = 0;
        // One composition object serves all the texts of a pass and is handed to each parse in
        // turn, so its size has to be read before the next call.
        AtomComposition_t composition;
        for (const std::string& text : texts)
        {
            ParseAtomComposition(composition, table, text, 1);
            entries += composition.size();
        }
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_ParseAtomCompositionCandidates)->Unit(benchmark::kMillisecond);

// Peer: reading the same five counts with sscanf, the least a parser of
// this fixed shape must do.
void BM_BareScanCandidates(benchmark::State& state)
{
    const auto& texts = CandidateTexts();
    for (auto _ : state)
    {
        double total = 0.0;
        for (const std::string& text : texts)
        {
            double c = 0;
            double n = 0;
            double o = 0;
            double sulfur = 0;
            double h = 0;
            // The result 5 means that all five numbers were converted, and a zero count such as
            // "N0" still counts as one. "C10 N0 O0 S0 H20" therefore passes and adds 30 to the
            // total.
            if (std::sscanf(text.c_str(), "C%lf N%lf O%lf S%lf H%lf", &c, &n, &o, &sulfur, &h) == 5)
            {
                total += c + n + o + sulfur + h;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_BareScanCandidates)->Unit(benchmark::kMillisecond);

// Compact formulas of the same shape; bench/peer_periodictable_formulas.py
// builds the same list for its peer figure.
const std::vector<std::string>& CompactFormulas()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i)
        {
            // Here the last three counts start at 1, so no element has a zero count, and there are
            // no blanks between the parts. For i = 0 the text is "C10H20N1O1S1".
            out.push_back("C" + std::to_string(10 + i % 90) + "H" + std::to_string(20 + i % 150) + "N" +
                          std::to_string(1 + i % 17) + "O" + std::to_string(1 + i % 23) + "S" +
                          std::to_string(1 + i % 3));
        }
        return out;
    }();
    return texts;
}

// Each text is read twice per pass: once into the composition that the plausibility check takes,
// and once into the sum formula that the peak query takes. The figure therefore covers two parses
// and two queries per formula.
void BM_FormulaQueries(benchmark::State& state)
{
    const auto& texts = CompactFormulas();
    const auto table = CPerioTab::GetInstance();
    for (auto _ : state)
    {
        double total = 0.0;
        AtomComposition_t composition;
        for (const std::string& text : texts)
        {
            ParseAtomComposition(composition, table, text, 1);
            // The result variables are declared inside the text loop, so every formula starts from
            // zeros and no value carries over from the one before.
            double mass = 0.0;
            double probability = 0.0;
            GetMonoisotopicPeak(KORU::SUMFORMULA::CSumFormula(text, 1), mass, probability);
            double hc = 0.0;
            double cn = 0.0;
            double co = 0.0;
            bool nitrogenRule = false;
            bool evenElectron = false;
            double rdb = 0.0;
            CheckPlausibility(composition, 1, false, hc, cn, co, nitrogenRule, evenElectron, rdb);
            // The total takes in results from both queries, which ties the work of each to a value
            // that is used after the loop.
            total += mass + probability + hc + rdb;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_FormulaQueries)->Unit(benchmark::kMillisecond);

// Monoisotopic masses of the compact formula texts: the whole path from
// text to mass. bench/peers/formula_mass_peer.py times a short Python parser
// of the same texts (one regular expression, one dictionary of masses).
void BM_MonoisotopicMassesOfTexts(benchmark::State& state)
{
    const auto& texts = CompactFormulas();
    for (auto _ : state)
    {
        double total = 0.0;
        for (const std::string& text : texts)
        {
            // The call receives nothing but the text and a 0, so reading the formula and finding
            // its masses both fall inside the measured time.
            total += GetMonoisotopicMz(text, 0);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_MonoisotopicMassesOfTexts)->Unit(benchmark::kMillisecond);

// The bare loop: the same texts cut by hand into symbol and count and
// weighed through a small table of the five masses.
void BM_BareLoopMassesOfTexts(benchmark::State& state)
{
    const auto& texts = CompactFormulas();
    // The default branch stands for sulfur. That holds only because the generated texts contain no
    // symbols besides C, H, N, O and S; a sixth element in the generator would need its own case
    // here.
    const auto massOf = [](char symbol) {
        switch (symbol)
        {
        case 'C':
            return 12.0;
        case 'H':
            return 1.00782503223;
        case 'N':
            return 14.00307400443;
        case 'O':
            return 15.99491461957;
        default:
            return 31.9720711744;
        }
    };
    for (auto _ : state)
    {
        double total = 0.0;
        for (const std::string& text : texts)
        {
            std::size_t i = 0;
            while (i < text.size())
            {
                // Every symbol is taken as exactly one character, which fits these five elements
                // but would split a two-letter one.
                const char symbol = text[i++];
                double count = 0.0;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                {
                    // Digits are gathered from left to right: "10" gives 0 * 10 + 1 = 1, then 1 *
                    // 10 + 0 = 10, so "C10" adds 120. The whole text "C10H20N1O1S1" comes to about
                    // 202.12656. A symbol without digits would keep the count 0 and add nothing.
                    count = count * 10.0 + (text[i++] - '0');
                }
                total += massOf(symbol) * count;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_BareLoopMassesOfTexts)->Unit(benchmark::kMillisecond);

// The annotation's WISP peak stage: one integral composition and its text per
// candidate peak mass.
void BM_CalcCompWithTotalText(benchmark::State& state)
{
    // One object is built before timing and recalculated for every mass, so its construction and
    // the table copy stay out of the figure.
    CElementComposition composition(std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable()));
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (int i = 0; i < 100000; ++i)
        {
            // The masses run from 500.00 to 5499.95 in steps of 0.05. The calculation has to
            // precede the text request below, which is given no mass of its own and reads from the
            // same object.
            composition.CalcComp(500.0 + 0.05 * i, true);
            length += composition.GetCompStringTotal(true).size();
        }
        benchmark::DoNotOptimize(length);
    }
    // The literal repeats the bound of the inner loop; the two must change together or the
    // reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CalcCompWithTotalText)->Unit(benchmark::kMillisecond);

} // namespace
