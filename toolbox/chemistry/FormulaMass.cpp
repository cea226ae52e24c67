#include "toolbox/chemistry/FormulaMass.h"

#include "toolbox/chemistry/CompositionQueries.h"
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

namespace KORU::QOR
{

namespace
{

AtomComposition_t CompositionOf(const std::string& formula)
{
    AtomComposition_t composition;
    ParseAtomComposition(composition, CPerioTab::GetInstance(), formula, 1);
    return composition;
}

// One element of a plain formula text with its merged count.
struct PlainEntry
{
    std::array<char, 2> symbol{};
    std::size_t length = 0;
    double count = 0.0;

    std::string_view Symbol() const { return {symbol.data(), length}; }
};

// More distinct elements than this go the general way.
constexpr std::size_t kMaxPlainEntries = 32;
// Longer digit runs go the general way, so that a count read digit by digit
// is the exact integer the general reading gives.
constexpr std::size_t kMaxPlainDigits = 15;

using PlainEntries = std::array<PlainEntry, kMaxPlainEntries>;

// Cuts text made only of element symbols [A-Z][a-z]? with optional digit
// counts (spaces anywhere) into entries: counts of one symbol summed from 0
// in text order, the entries in element order (C, H, then byte order), as
// the sum formula holds them. False for any other text, which the caller
// reads the general way: brackets, fractions, charges, labels, isotopes,
// annotations, stray letters or digits, and empty text.
bool ScanPlainFormula(const std::string& text, PlainEntries& entries, std::size_t& size)
{
    size = 0;
    std::size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && text[i] == ' ')
        {
            ++i;
        }
    };
    skipSpaces();
    while (i < text.size())
    {
        PlainEntry entry;
        if (text[i] < 'A' || text[i] > 'Z')
        {
            return false;
        }
        entry.symbol[0] = text[i++];
        entry.length = 1;
        skipSpaces();
        if (i < text.size() && text[i] >= 'a' && text[i] <= 'z')
        {
            entry.symbol[1] = text[i++];
            entry.length = 2;
            skipSpaces();
        }
        std::size_t digits = 0;
        double count = 0.0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        {
            count = count * 10.0 + static_cast<double>(text[i++] - '0');
            ++digits;
            skipSpaces();
        }
        if (digits > kMaxPlainDigits)
        {
            return false;
        }
        entry.count = digits == 0 ? 1.0 : count;
        PlainEntry* same = nullptr;
        for (std::size_t k = 0; k < size; ++k)
        {
            if (entries[k].Symbol() == entry.Symbol())
            {
                same = &entries[k];
                break;
            }
        }
        if (same != nullptr)
        {
            same->count += entry.count;
            continue;
        }
        if (size == kMaxPlainEntries)
        {
            return false;
        }
        entry.count = 0.0 + entry.count;
        entries[size++] = entry;
    }
    if (size == 0)
    {
        return false;
    }
    const auto rank = [](std::string_view symbol) { return symbol == "C" ? 0 : symbol == "H" ? 1 : 2; };
    const auto before = [&](const PlainEntry& a, const PlainEntry& b) {
        const int ra = rank(a.Symbol());
        const int rb = rank(b.Symbol());
        return ra != rb ? ra < rb : a.Symbol() < b.Symbol();
    };
    for (std::size_t k = 1; k < size; ++k)
    {
        const PlainEntry moved = entries[k];
        std::size_t j = k;
        for (; j > 0 && before(moved, entries[j - 1]); --j)
        {
            entries[j] = entries[j - 1];
        }
        entries[j] = moved;
    }
    return true;
}

// The sum of count times value(atom) over the composition of the text, in
// the composition's order, as the composition sums give it. Plain texts
// whose elements the table holds are summed straight from the text, with no
// sum formula or composition built; every other text is composed.
template <typename Value>
double SumOverFormula(const std::string& formula, Value value, double (*composed)(const AtomComposition_t&))
{
    PlainEntries entries;
    std::size_t size = 0;
    if (ScanPlainFormula(formula, entries, size))
    {
        std::array<std::string_view, kMaxPlainEntries> symbols;
        for (std::size_t k = 0; k < size; ++k)
        {
            symbols[k] = entries[k].Symbol();
        }
        double sum = 0.0;
        const bool known = CPerioTab::GetInstance()->VisitConstAtoms(
            std::span<const std::string_view>(symbols.data(), size),
            [&](std::size_t k, const CAtoms& atom) { sum += entries[k].count * value(atom); });
        if (known)
        {
            return sum;
        }
    }
    // Unknown symbols become user-defined atoms (or raise) there.
    return composed(CompositionOf(formula));
}

} // namespace

double MassToMz(double mass, int32_t charge)
{
    if (charge == 0)
    {
        return mass;
    }
    // 1.0 / charge in floating point: the integer quotient would be 0.
    const double z = static_cast<double>(charge);
    return (mass - z * kElectronMass) * std::fabs(1.0 / z);
}

double GetAverageMz(const std::string& formula, int32_t charge)
{
    return MassToMz(
        SumOverFormula(
            formula, [](const CAtoms& atom) { return atom.GetAverageMass(); }, &ComputeAverageMass),
        charge);
}

double GetMostAbundantMz(const std::string& formula, int32_t charge)
{
    return MassToMz(
        SumOverFormula(
            formula, [](const CAtoms& atom) { return atom.GetMostAbundantMass(); }, &ComputeFormulaMass),
        charge);
}

double GetMonoisotopicMz(const std::string& formula, int32_t charge)
{
    return MassToMz(
        SumOverFormula(
            formula, [](const CAtoms& atom) { return atom.GetLightestMass(); }, &ComputeMonoisotopicMass),
        charge);
}

int32_t GetNominalMass(const std::string& formula)
{
    return TruncateToInt32(SumOverFormula(
        formula, [](const CAtoms& atom) { return atom.GetAverageNominalMass(); },
        &ComputeAverageNominalMass));
}

float GetElementRatio(const std::string& formula, const std::string& symbolA, const std::string& symbolB)
{
    return GetRatioOfElements(CompositionOf(formula), symbolA, symbolB);
}

float GetElementCount(const std::string& formula, const std::string& symbol)
{
    return GetElementCount(CompositionOf(formula), symbol);
}

int32_t EstimateUnitCount(double a, double b, int32_t charge, double r)
{
    if (a == 0.0 || b == 0.0 || !(r > 11.0))
    {
        return 0;
    }
    // The ratio divided by 0.01082, the carbon-13 share of one unit.
    const double q = (b / a) * 92.42144;
    if (!std::isfinite(q))
    {
        return 0;
    }
    if (!(q * 12.0 - 1.5 > std::fabs(static_cast<double>(charge)) * r))
    {
        return 0;
    }
    const int32_t n = TruncateToInt32(q - q * 0.1);
    if (n <= 0)
    {
        return n;
    }
    return std::max(n - 4, 1);
}

} // namespace KORU::QOR
