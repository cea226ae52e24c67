/*
 * Answers questions about a composition: counts and ratios of elements, nominal mass, RDB value,
 * parity rules and the monoisotopic peak of a parsed formula. Counting compares each entry's atom
 * with a CAtomsCore key, where an empty key symbol takes in all isotope forms of an element and a
 * filled one separates them. The plausibility checks combine these counts with the valency sum and
 * the nominal mass. For grouped formulas, GetSummaries condenses each group first, and the second
 * CheckPlausibility adds those summaries, scaled by their multiplicity, to the composition's own
 * values. Integer products and sums saturate instead of wrapping.
 */
#include "toolbox/chemistry/CompositionQueries.h"

#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/chemistry/ParsingTools.h"
#include "toolbox/core/NumericCast.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <limits>

namespace KORU::QOR
{

float GetCount(const AtomComposition_t& composition, const CAtomsCore& key)
{
    // Several entries can match one key, such as "C" and "^13C" for carbon, so the loop runs to
    // the end. The sum stays in double and is narrowed once.
    double sum = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        if (AtomOf(entry, "GetCount") == key)
        {
            sum += entry.second;
        }
    }
    return static_cast<float>(sum);
}

// The empty symbol matches any isotope form, so atomic number 1 counts H, D and ^2H together.
float GetCount(const AtomComposition_t& composition, uint64_t atomicNumber)
{
    return GetCount(composition, CAtomsCore("", atomicNumber));
}

// The symbol serves only to find the atomic number, so asking for "D" counts all hydrogen;
// GetAtomCount keeps the symbol and counts the named form. A symbol for which no atom is found
// gives 0.
float GetElementCount(const AtomComposition_t& composition, const std::string& symbol)
{
    const auto atom = CPerioTab::GetInstance()->FindConstAtom(symbol);
    return atom ? GetCount(composition, CAtomsCore("", atom->GetAtomicNumber())) : 0.0f;
}

float GetRatio(const AtomComposition_t& composition, uint64_t atomicNumberA, uint64_t atomicNumberB)
{
    return ComputeElementRatio(composition, CAtomsCore("", atomicNumberA), CAtomsCore("", atomicNumberB));
}

float GetRatioOfElements(const AtomComposition_t& composition, const std::string& symbolA,
                         const std::string& symbolB)
{
    const auto table = CPerioTab::GetInstance();
    return GetRatio(composition, table->GetAtomicNumber(symbolA), table->GetAtomicNumber(symbolB));
}

namespace
{

uint64_t AddSaturated(uint64_t a, uint64_t b)
{
    // The limit is tested by subtraction, because a + b itself could wrap before it is compared.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t MultiplySaturated(uint64_t a, uint64_t b)
{
    // The check for 0 protects the division. The quotient is the largest b whose product with a
    // still fits.
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return a * b;
}

// (count + 0.5) times (most abundant mass + 0.5), both truncated.
uint64_t EntryNominalMass(const AtomCompositionEntry& entry)
{
    const CAtoms& atom = AtomOf(entry, "GetNominalMass");
    // Count and mass are rounded separately: a count of 2.6 and a mass of 34.97 give 3 * 35 = 105.
    return MultiplySaturated(TruncateToUInt64(entry.second + 0.5), TruncateToUInt64(atom.GetMostAbundantMass() + 0.5));
}

double ValencySum(const AtomComposition_t& composition)
{
    double sum = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        // An atom of valency 2 adds nothing, each one above adds its excess, and each one below
        // subtracts. Six atoms of valency 4 and six of valency 1 give 12 - 6 = 6.
        sum += (static_cast<double>(AtomOf(entry, "GetRDB").GetValency()) - 2.0) * entry.second;
    }
    return sum;
}

// The function pointer fetches the composition from a group, so one loop serves both group list
// types.
template <typename Groups> int64_t GroupNominalMass(const Groups& groups, const AtomComposition_t& (*of)(const typename Groups::value_type&))
{
    uint64_t sum = 0;
    for (const auto& group : groups)
    {
        // The multiplicity is truncated here, so 2.9 counts as 2, whereas CheckPlausibility rounds
        // it.
        sum = AddSaturated(sum, MultiplySaturated(GetNominalMass(of(group)), TruncateToUInt64(group.second)));
    }
    // The sum is unsigned and may exceed the signed range; clamping keeps the result from turning
    // negative.
    return sum > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                             : static_cast<int64_t>(sum);
}

bool IsOdd(uint64_t value)
{
    return (value & 1u) != 0;
}

bool EvenElectron(double rdb, int32_t charge)
{
    // Doubling turns whole and half values into even and odd integers: 4 gives 8 and 3.5 gives 7.
    // The sign does not affect the parity, so fabs may drop it before the unsigned conversion.
    const uint64_t x = TruncateToUInt64(std::fabs(rdb) * 2.0 + 0.5);
    // An even charge needs a whole RDB value and an odd charge a half one. C6H6 with RDB 4 passes
    // uncharged, and C6H7 with 3.5 passes at charge 1. The bit test also works for negative
    // charges.
    return (charge & 1) == 0 ? !IsOdd(x) : IsOdd(x);
}

bool NitrogenRule(bool evenElectron, uint64_t nominalMass, int32_t charge, uint64_t deuterium, uint64_t nitrogen)
{
    // Only the lowest bit of each term matters for the parity of the sum.
    const unsigned odd = (IsOdd(nominalMass) ? 1u : 0u) ^ ((charge & 1) != 0 ? 1u : 0u) ^
                         (IsOdd(deuterium) ? 1u : 0u) ^ (IsOdd(nitrogen) ? 1u : 0u);
    const bool even = odd == 0u;
    // The parity must be even for an even-electron species and odd otherwise. Ammonia has mass 17
    // and one nitrogen, so the two odd terms cancel and the rule holds. The deuterium term undoes
    // the extra mass unit each deuterium has over hydrogen.
    return evenElectron ? even : !even;
}

void Ratios(double h, double c, double n, double o, double& hc, double& cn, double& co)
{
    // The largest double marks a ratio whose denominator is 0, and each ratio is decided on its
    // own.
    hc = std::numeric_limits<double>::max();
    cn = std::numeric_limits<double>::max();
    co = std::numeric_limits<double>::max();
    // Each quotient is formed in single precision.
    const auto quotient = [](double a, double b) {
        return static_cast<double>(static_cast<float>(a) / static_cast<float>(b));
    };
    if (c != 0.0)
    {
        hc = quotient(h, c);
    }
    if (o != 0.0)
    {
        co = quotient(c, o);
    }
    if (n != 0.0)
    {
        cn = quotient(c, n);
    }
}

const std::vector<CAtomsCore>& HydrogenCarbonNitrogenOxygen()
{
    // Callers read the counts by position, 0 for H, 1 for C, 2 for N and 3 for O, so this order
    // must not change. The empty symbols include the isotope forms.
    static const std::vector<CAtomsCore> keys{CAtomsCore("", 1), CAtomsCore("", 6), CAtomsCore("", 7),
                                              CAtomsCore("", 8)};
    return keys;
}

} // namespace

// The key carries the symbol, so "D" does not count entries named "H", although both have atomic
// number 1.
float GetAtomCount(const AtomComposition_t& composition, const std::string& symbol)
{
    const auto atom = CPerioTab::GetInstance()->FindConstAtom(symbol);
    return atom ? GetCount(composition, CAtomsCore(symbol, atom->GetAtomicNumber())) : 0.0f;
}

std::vector<float> GetCounts(const AtomComposition_t& composition, const std::vector<CAtomsCore>& keys)
{
    std::vector<float> counts(keys.size(), 0.0f);
    for (const AtomCompositionEntry& entry : composition)
    {
        const CAtoms& atom = AtomOf(entry, "GetCounts");
        for (std::size_t k = 0; k < keys.size(); ++k)
        {
            // There is no early exit, because one entry may match several keys, for example an
            // empty symbol and a named isotope of the same element.
            if (atom == keys[k])
            {
                // The running count is stored as float after each addition, so rounding can differ
                // slightly from GetCount, which narrows only at the end.
                counts[k] = static_cast<float>(static_cast<double>(counts[k]) + entry.second);
            }
        }
    }
    return counts;
}

float GetRatioOfAtoms(const AtomComposition_t& composition, const std::string& symbolA, const std::string& symbolB)
{
    const auto table = CPerioTab::GetInstance();
    // Both keys keep their symbols, so this ratio separates isotope forms that GetRatioOfElements
    // would pool.
    return ComputeElementRatio(composition, CAtomsCore(symbolA, table->GetAtomicNumber(symbolA)),
                               CAtomsCore(symbolB, table->GetAtomicNumber(symbolB)));
}

uint64_t GetDeuteriumCount(const AtomComposition_t& composition)
{
    // Deuterium can appear under either name, and the two counts are added before rounding, so 0.5
    // and 1 give 2.
    const std::vector<float> counts = GetCounts(composition, {CAtomsCore("D", 1), CAtomsCore("^2H", 1)});
    return TruncateToUInt64(static_cast<double>(counts[0]) + static_cast<double>(counts[1]) + 0.5);
}

uint64_t GetNominalMass(const AtomComposition_t& composition)
{
    double sum = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        // Rounding happens per entry, not on the total. C40H82 gives 480 + 82 = 562, although its
        // exact mass of about 562.64 would round to 563.
        sum += static_cast<double>(EntryNominalMass(entry));
    }
    return TruncateToUInt64(sum);
}

int64_t GetNominalMass(const SharedGroupList& groups)
{
    return GroupNominalMass(groups, +[](const SharedGroupList::value_type& g) -> const AtomComposition_t& {
        // The pointer is dereferenced directly, so every shared group must hold a composition.
        return *g.first;
    });
}

int64_t GetNominalMass(const GroupList& groups)
{
    return GroupNominalMass(groups,
                            +[](const GroupList::value_type& g) -> const AtomComposition_t& { return g.first; });
}

double GetRDB(AtomComposition_t composition)
{
    // A valency sum of 6, as for C6H6, gives 6 * 0.5 + 1 = 4. An empty composition gives 1.
    return ValencySum(composition) * 0.5 + 1.0;
}

std::shared_ptr<ElementCountList> GetMassPercentages(const AtomComposition_t& composition)
{
    auto list = std::make_shared<ElementCountList>();
    double total = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        const CAtoms& atom = AtomOf(entry, "GetMassPercentages");
        // The first pass stores absolute masses, because the total is known only afterwards. For
        // water, hydrogen gives 2.016 of 18.015, which the second pass turns into about 11.19
        // percent. Entries of the same element stay separate.
        const double v = atom.GetAverageMass() * entry.second;
        list->emplace_back(atom.GetSymbol(), v);
        total += v;
    }
    // All-zero counts give 0/0, as the percentages of nothing are undefined.
    for (auto& item : *list)
    {
        item.second = item.second / total * 100.0;
    }
    return list;
}

// Fills the summary for a single copy of the group. The multiplicity is not set here; GetSummaries
// adds it.
void GetSummary(const AtomComposition_t& composition, bool includeDeuterium, CompositionSummary_t& summary)
{
    GetCHNOCounts(composition, summary.carbon, summary.hydrogen, summary.nitrogen, summary.oxygen);
    summary.deuterium = includeDeuterium ? TruncateToUInt32(static_cast<double>(GetDeuteriumCount(composition))) : 0;
    uint32_t nominal = 0;
    for (const AtomCompositionEntry& entry : composition)
    {
        const uint64_t product = EntryNominalMass(entry);
        // Product and running sum are both clamped to 32 bits, so an oversized group stays at the
        // maximum.
        const uint32_t part = product > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                             : static_cast<uint32_t>(product);
        nominal = nominal > std::numeric_limits<uint32_t>::max() - part ? std::numeric_limits<uint32_t>::max()
                                                                        : nominal + part;
    }
    summary.nominalMass = nominal;
    // The raw valency sum is stored, not the RDB value, because sums of several groups can be
    // added while the constant 1 belongs to the whole formula once.
    summary.valencySum = ValencySum(composition);
}

void GetSummaries(const GroupList& groups, bool includeDeuterium, std::vector<CompositionSummary_t>& summaries)
{
    summaries.resize(groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k)
    {
        GetSummary(groups[k].first, includeDeuterium, summaries[k]);
        summaries[k].multiplicity = groups[k].second;
    }
}

void CheckNitrogenRule(const AtomComposition_t& composition, int32_t charge, bool includeDeuterium,
                       bool& nitrogenRule, bool& evenElectron, double& rdb)
{
    // The order matters: the electron parity is derived from rdb, and the nitrogen rule then
    // depends on that parity.
    rdb = GetRDB(composition);
    evenElectron = EvenElectron(rdb, charge);
    // The nitrogen count is truncated here, not rounded.
    const uint64_t nitrogen = TruncateToUInt64(static_cast<double>(GetCount(composition, uint64_t{7})));
    const uint64_t deuterium = includeDeuterium ? GetDeuteriumCount(composition) : 0;
    nitrogenRule = NitrogenRule(evenElectron, GetNominalMass(composition), charge, deuterium, nitrogen);
}

void CheckPlausibility(const AtomComposition_t& composition, int32_t charge, bool includeDeuterium, double& hc,
                       double& cn, double& co, bool& nitrogenRule, bool& evenElectron, double& rdb)
{
    const std::vector<float> counts = GetCounts(composition, HydrogenCarbonNitrogenOxygen());
    CheckNitrogenRule(composition, charge, includeDeuterium, nitrogenRule, evenElectron, rdb);
    Ratios(counts[0], counts[1], counts[2], counts[3], hc, cn, co);
}

void CheckPlausibility(const AtomComposition_t& composition, const std::vector<CompositionSummary_t>& summaries,
                       int32_t charge, bool includeDeuterium, double& hc, double& cn, double& co,
                       bool& nitrogenRule, bool& evenElectron, double& rdb)
{
    // Without groups the other overload does the work, including its truncation of the nitrogen
    // count.
    if (summaries.empty())
    {
        CheckPlausibility(composition, charge, includeDeuterium, hc, cn, co, nitrogenRule, evenElectron, rdb);
        return;
    }
    std::vector<float> counts = GetCounts(composition, HydrogenCarbonNitrogenOxygen());
    double s = 0.0;
    uint64_t deuterium = 0;
    uint64_t nominal = 0;
    // When the four counts add up to 0, the composition contributes no valency sum, deuterium or
    // nominal mass, and those totals come from the summaries alone.
    if (static_cast<double>(counts[0]) + counts[1] + counts[2] + counts[3] != 0.0)
    {
        // Undoes the formula in GetRDB to get back the valency sum, so an RDB of 4 yields 6. The
        // groups can then be added before the formula is applied once at the end.
        s = (GetRDB(composition) - 1.0) * 2.0;
        deuterium = includeDeuterium ? GetDeuteriumCount(composition) : 0;
        nominal = GetNominalMass(composition);
    }
    for (const CompositionSummary_t& summary : summaries)
    {
        // The integer totals use the rounded multiplicity, while the valency sum below uses the
        // exact one. A multiplicity of 2.5 thus counts atoms 3 times but valency 2.5 times.
        const uint64_t m = TruncateToUInt64(summary.multiplicity + 0.5);
        const auto add = [m](float& count, uint32_t per) {
            count += static_cast<float>(MultiplySaturated(per, m));
        };
        add(counts[1], summary.carbon);
        add(counts[0], summary.hydrogen);
        add(counts[2], summary.nitrogen);
        add(counts[3], summary.oxygen);
        nominal = AddSaturated(nominal, MultiplySaturated(summary.nominalMass, m));
        s += summary.valencySum * summary.multiplicity;
        if (includeDeuterium)
        {
            deuterium = AddSaturated(deuterium, MultiplySaturated(summary.deuterium, m));
        }
    }
    rdb = s * 0.5 + 1.0;
    evenElectron = EvenElectron(rdb, charge);
    // The nitrogen count is rounded here.
    const uint64_t nitrogen = TruncateToUInt64(static_cast<double>(counts[2]) + 0.5);
    nitrogenRule = NitrogenRule(evenElectron, nominal, charge, deuterium, nitrogen);
    Ratios(counts[0], counts[1], counts[2], counts[3], hc, cn, co);
}

void GetMonoisotopicPeak(const SUMFORMULA::CSumFormula& formula, double& mass, double& probability)
{
    const auto table = CPerioTab::GetInstance();
    double m = 0.0;
    double p = 1.0;
    // Masses add up by count while probabilities multiply, so two atoms of abundance 0.989
    // contribute 0.989 squared, about 0.978.
    for (const auto& [token, count] : formula.GetElements())
    {
        if (token.empty() || token[0] != '^')
        {
            std::shared_ptr<CAtoms> atom;
            // Groups and elements the table lacks have no lightest isotope.
            if (token.empty() || token[0] == '[' || !table->TryGetAtom(token, atom))
            {
                throw NoSuchAtomException(token);
            }
            m += atom->GetLightestMass() * count;
            // The abundance is looked up through the nominal mass of the lightest isotope that has
            // a positive abundance.
            const double a = atom->GetAbundanceByNominalMass(atom->GetIsotopeNominalMass(atom->GetLightestIndex()));
            p *= std::pow(a, count);
            continue;
        }
        // Splits an isotope token into mass number and symbol: for "^13C" the scan stops at index
        // 3, leaving 13 and "C".
        std::size_t end = 1;
        while (end < token.size() && CParsingTools::IsNumberChar(token[end]))
        {
            ++end;
        }
        // A mark without a number, or a number beyond 32 bits, makes this throw
        // boost::bad_lexical_cast instead of NoSuchAtomException.
        const auto massNumber = boost::lexical_cast<int32_t>(token.substr(1, end - 1));
        std::shared_ptr<CAtoms> atom;
        if (!table->TryGetAtom(token.substr(end), atom) || !atom->HasNominalMass(massNumber))
        {
            throw NoSuchAtomException(token);
        }
        m += atom->GetMassByNominalMass(massNumber) * count;
        // A marked isotope still enters with its abundance from the table, so a rare isotope
        // lowers the probability strongly.
        p *= std::pow(atom->GetAbundanceByNominalMass(massNumber), count);
    }
    // The results are written only after every token succeeded, so an exception leaves the
    // caller's variables unchanged.
    mass = m;
    probability = p;
}

double GetMonoisotopicMass(const SUMFORMULA::CSumFormula& formula)
{
    double mass = 0.0;
    double probability = 1.0;
    GetMonoisotopicPeak(formula, mass, probability);
    return mass;
}

double GetMonoisotopicProbability(const SUMFORMULA::CSumFormula& formula)
{
    double mass = 0.0;
    double probability = 1.0;
    GetMonoisotopicPeak(formula, mass, probability);
    return probability;
}

} // namespace KORU::QOR
