/*
 * Builds and computes with chemical sum formulas: text is parsed into merged symbol and count
 * entries, groups and labels are expanded when definitions are present, and the charge entry is
 * lifted out into a field of its own. The public class forwards to an implementation object that
 * each instance owns alone; assigning text swaps in a new one, and other changes work in place.
 * Entries are kept in element order, which equality and the text output rely on. The text is a
 * cache: code that changes the entries clears it, and GetString rebuilds it on demand.
 */
#include "toolbox/chemistry/SumFormula.h"

#include "toolbox/chemistry/FormulaExpander.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <stdexcept>

namespace KORU::SUMFORMULA
{

class CSumFormula::CSumFormulaImplementation
{
public:
    CSumFormulaImplementation() = default;
    CSumFormulaImplementation(const CSumFormulaImplementation&) = default;
    CSumFormulaImplementation& operator=(const CSumFormulaImplementation&) = default;
    virtual ~CSumFormulaImplementation() = default;

    // Resets all state but the definitions, so those must be set before the call. Unlike Reparse
    // it also drops an earlier charge.
    void Parse(const std::string& text, int32_t kind)
    {
        m_Formula.clear();
        m_Kind = kind;
        m_Elements.clear();
        m_UnexpandedElements.clear();
        m_Expanded = false;
        m_Charge = kNoCharge;
        ParseStored(text);
    }

    // Construction steps 2 to 4 over the text and the stored kind; the
    // charge changes only when the text carries one.
    void ParseStored(const std::string& text)
    {
        m_Elements = ParseString(text, m_Kind);
        // This snapshot is taken before the charge is lifted out, so the unexpanded list can still
        // hold an entry under kChargeSymbol.
        m_UnexpandedElements = m_Elements;
        // Without definitions there is nothing to expand.
        if (!m_Expanded && !m_Definitions.empty())
        {
            // A group is written "_name;" and a label starts with ":". A chemical formula with
            // neither is already in elements, so the expander is skipped; texts of the other kinds
            // go through it whenever there are definitions.
            const bool hasGroup = text.find('_') != std::string::npos && text.find(';') != std::string::npos;
            const bool hasLabel = text.find(':') != std::string::npos;
            if (m_Kind != ChemicalFormula || hasGroup || hasLabel)
            {
                CFormulaExpander expander(m_Elements);
                expander.SetDefinitions(m_Definitions);
                expander.Expand();
                // The expander hands back text, and parsing that as a chemical formula merges
                // repeated symbols again.
                m_Elements = ParseString(expander.ToString(), ChemicalFormula);
                m_Expanded = true;
            }
        }
        for (auto it = m_Elements.begin(); it != m_Elements.end();)
        {
            if (it->first != kChargeSymbol)
            {
                ++it;
                continue;
            }
            // A merged charge beyond the 32-bit range is dropped.
            const double charge = std::trunc(it->second);
            if (charge >= std::numeric_limits<int32_t>::min() && charge <= std::numeric_limits<int32_t>::max())
            {
                m_Charge = static_cast<int32_t>(charge);
            }
            // erase returns the entry after the removed one, so the loop must not advance the
            // iterator here as well.
            it = m_Elements.erase(it);
        }
        // From here on the entries count as a chemical formula, so a later Reparse reads its text
        // by that grammar, whatever kind was parsed first.
        m_Kind = ChemicalFormula;
        Sort();
    }

    // Re-parses in place from a new text; the text stays cached.
    void Reparse(const std::string& text)
    {
        m_Formula = text;
        m_Expanded = false;
        m_Elements.clear();
        m_UnexpandedElements.clear();
        ParseStored(text);
        m_Formula = text;
    }

    void RefreshText()
    {
        // Sorts a copy, so building the text leaves the stored entries as they are. Each entry
        // ends in a space, the last one too, and the charge is not written.
        ElementList sorted = m_Elements;
        std::sort(sorted.begin(), sorted.end(), ElementOrderLess);
        m_Formula.clear();
        for (const auto& [symbol, count] : sorted)
        {
            m_Formula += symbol + " " + CountText(count) + " ";
        }
    }

    // Everything but the definitions.
    void CopyValue(const CSumFormulaImplementation& source)
    {
        m_Formula = source.m_Formula;
        m_Kind = source.m_Kind;
        m_Elements = source.m_Elements;
        m_UnexpandedElements = source.m_UnexpandedElements;
        m_Expanded = source.m_Expanded;
        m_Charge = source.m_Charge;
    }

    void Sort() { std::sort(m_Elements.begin(), m_Elements.end(), ElementOrderLess); }

    // Empty means "not built yet". A new method that changes m_Elements must clear it, or
    // GetString goes on returning the old text.
    std::string m_Formula;
    int32_t m_Kind = ChemicalFormula;
    ElementList m_Elements;
    ElementList m_UnexpandedElements;
    DefinitionList m_Definitions;
    bool m_Expanded = false;
    int32_t m_Charge = kNoCharge;
};

namespace
{

using Entry = std::pair<std::string, double>;

// Surplus counts are ignored; only a list that is too short throws. Repeated symbols are not
// merged, they become separate entries.
ElementList FromLists(const std::vector<std::string>& symbols, std::size_t countSize,
                      const std::function<double(std::size_t)>& countAt)
{
    if (countSize < symbols.size())
    {
        throw std::invalid_argument("CSumFormula: the count list is shorter than the symbol list");
    }
    ElementList list;
    list.reserve(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i)
    {
        list.emplace_back(symbols[i], countAt(i));
    }
    return list;
}

} // namespace

// "C" comes first, then "H", even when there is no carbon; all other symbols follow in byte order.
// Only the exact one-letter symbols are special: "Cl" and "^13C" sort among the rest, so C, H, Br,
// Cl is in order. Equal symbols are ordered by count.
bool CSumFormula::ElementOrderLess(const Entry& a, const Entry& b)
{
    for (const char special : {'C', 'H'})
    {
        const bool aSpecial = a.first.size() == 1 && a.first[0] == special;
        const bool bSpecial = b.first.size() == 1 && b.first[0] == special;
        if (aSpecial && bSpecial)
        {
            return a.second < b.second;
        }
        if (aSpecial || bSpecial)
        {
            return aSpecial;
        }
    }
    if (a.first != b.first)
    {
        return a.first < b.first;
    }
    return a.second < b.second;
}

// The other constructors all end up here, so the implementation pointer is never null and the
// methods use it unchecked.
CSumFormula::CSumFormula() : m_pImplementation(std::make_shared<CSumFormulaImplementation>()) {}

CSumFormula::CSumFormula(const std::string& text, int32_t kind) : CSumFormula()
{
    m_pImplementation->Parse(text, kind);
}

CSumFormula::CSumFormula(const std::string& text, const DefinitionList& definitions, int32_t kind) : CSumFormula()
{
    m_pImplementation->m_Definitions = definitions;
    m_pImplementation->Parse(text, kind);
}

// Takes ready entries without parsing or merging, so callers should pass each symbol once. The
// list counts as expanded already, and the unexpanded list stays empty.
CSumFormula::CSumFormula(const ElementList& elements, const DefinitionList& definitions, int32_t kind)
    : CSumFormula()
{
    CSumFormulaImplementation& imp = *m_pImplementation;
    imp.m_Elements = elements;
    imp.m_Definitions = definitions;
    imp.m_Kind = kind;
    imp.m_Expanded = true;
    imp.Sort();
}

CSumFormula::CSumFormula(const std::vector<std::string>& symbols, const std::vector<int32_t>& counts,
                         const DefinitionList& definitions, int32_t kind)
    : CSumFormula(FromLists(symbols, counts.size(), [&](std::size_t i) { return static_cast<double>(counts[i]); }),
                  definitions, kind)
{
}

CSumFormula::CSumFormula(const std::vector<std::string>& symbols, const std::vector<double>& counts,
                         const DefinitionList& definitions, int32_t kind)
    : CSumFormula(FromLists(symbols, counts.size(), [&](std::size_t i) { return counts[i]; }), definitions, kind)
{
}

CSumFormula::CSumFormula(const CSumFormula& other) : CSumFormula()
{
    CSumFormulaImplementation& imp = *m_pImplementation;
    imp.CopyValue(*other.m_pImplementation);
    // The copy builds its own canonical text, even when the source still caches the raw text of a
    // Reparse. Assignment, in contrast, takes the cached text over.
    imp.m_Formula.clear();
    imp.m_Definitions = other.m_pImplementation->m_Definitions;
    imp.Sort();
}

CSumFormula& CSumFormula::operator=(const CSumFormula& other)
{
    if (this != &other)
    {
        // The target keeps its own definitions.
        m_pImplementation->CopyValue(*other.m_pImplementation);
    }
    return *this;
}

// Parses into a new implementation, so the old definitions and charge are gone and groups or
// labels in the text stay unexpanded.
CSumFormula& CSumFormula::operator=(const std::string& text)
{
    m_pImplementation = std::make_shared<CSumFormulaImplementation>();
    m_pImplementation->Parse(text, ChemicalFormula);
    return *this;
}

CSumFormula::~CSumFormula() = default;

// Refers to the live list: later arithmetic shows through it, and assigning a text to the object
// ends its lifetime.
const ElementList& CSumFormula::GetElements() const
{
    return m_pImplementation->m_Elements;
}

const ElementList& CSumFormula::GetUnexpandedElements() const
{
    return m_pImplementation->m_UnexpandedElements;
}

const DefinitionList& CSumFormula::GetDefinitions() const
{
    return m_pImplementation->m_Definitions;
}

// Although const, this may fill the cache in the implementation.
std::string CSumFormula::GetString() const
{
    CSumFormulaImplementation& imp = *m_pImplementation;
    if (imp.m_Formula.empty() && !imp.m_Elements.empty())
    {
        imp.RefreshText();
    }
    return imp.m_Formula;
}

double CSumFormula::GetCount(const std::string& symbol) const
{
    for (const auto& [s, count] : m_pImplementation->m_Elements)
    {
        if (s == symbol)
        {
            return count;
        }
    }
    return 0.0;
}

// Yields 0 instead of dividing when symbolB is absent or has count 0. For C2H6, the ratio of H to
// C is 6 / 2 = 3.
double CSumFormula::GetRatio(const std::string& symbolA, const std::string& symbolB) const
{
    const double b = GetCount(symbolB);
    return b == 0.0 ? 0.0 : GetCount(symbolA) / b;
}

double CSumFormula::GetTotalCount() const
{
    double total = 0.0;
    for (const auto& entry : m_pImplementation->m_Elements)
    {
        total += entry.second;
    }
    return total;
}

// Counts entries, not atoms: C2H6O has 3 entries but a total count of 9. Entries with count 0 are
// included.
std::size_t CSumFormula::GetNumberOfEntries() const
{
    return m_pImplementation->m_Elements.size();
}

bool CSumFormula::HasCharge() const
{
    return m_pImplementation->m_Charge != kNoCharge;
}

int32_t CSumFormula::GetCharge() const
{
    return m_pImplementation->m_Charge;
}

// kNoCharge removes the charge. The cached text may stay, since rebuilt text carries no charge.
void CSumFormula::SetCharge(int32_t charge)
{
    m_pImplementation->m_Charge = charge;
}

// Each row pairs this formula's count with the other's, 0 where the other lacks the symbol. C2H6O
// contains CH4 because 2 >= 1, 6 >= 4 and 1 >= 0. A symbol found only in the other formula fails
// the test only if its count is positive. Charges play no part.
bool CSumFormula::Contains(const CSumFormula& other) const
{
    std::map<std::string, std::pair<double, double>> table;
    for (const auto& [symbol, count] : GetElements())
    {
        table[symbol] = {count, 0.0};
    }
    for (const auto& [symbol, count] : other.GetElements())
    {
        const auto it = table.find(symbol);
        if (it != table.end())
        {
            it->second.second = count;
        }
        else if (count > 0.0)
        {
            return false;
        }
    }
    for (const auto& row : table)
    {
        if (row.second.first < row.second.second)
        {
            return false;
        }
    }
    return true;
}

bool CSumFormula::IsContainedIn(const CSumFormula& other) const
{
    return other.Contains(*this);
}

// Compares symbols and exact counts in stored order; charge and definitions are ignored. An entry
// with count 0 matters here, while operator< leaves it out.
bool CSumFormula::operator==(const CSumFormula& other) const
{
    return GetElements() == other.GetElements();
}

bool CSumFormula::operator<(const CSumFormula& other) const
{
    const auto withoutZeros = [](const ElementList& list) {
        ElementList kept;
        for (const auto& entry : list)
        {
            if (entry.second != 0.0)
            {
                kept.push_back(entry);
            }
        }
        std::sort(kept.begin(), kept.end(), ElementOrderLess);
        return kept;
    };
    const ElementList a = withoutZeros(GetElements());
    const ElementList b = withoutZeros(other.GetElements());
    // Entries are walked in element order, but symbols compare by bytes, then by count. CH4 is
    // less than C2H6 since C 1 is below C 2; a list that is a prefix of the other is the smaller
    // one.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const Entry& x, const Entry& y) {
        return x.first < y.first || (x.first == y.first && x.second < y.second);
    });
}

CSumFormula& CSumFormula::operator+=(const CSumFormula& other)
{
    // A copy, so that adding a formula to itself does not read the list being changed.
    const ElementList added = other.GetElements();
    CSumFormulaImplementation& imp = *m_pImplementation;
    for (const auto& [symbol, count] : added)
    {
        const auto it = std::find_if(imp.m_Elements.begin(), imp.m_Elements.end(),
                                     [&symbol = symbol](const Entry& e) { return e.first == symbol; });
        if (it != imp.m_Elements.end())
        {
            it->second += count;
        }
        else
        {
            imp.m_Elements.emplace_back(symbol, count);
        }
    }
    // New symbols were appended at the end, so element order has to be restored.
    imp.Sort();
    imp.m_Formula.clear();
    return *this;
}

// All or nothing: the work is done on a copy, and if a symbol is missing or its count is too small
// the formula stays as it was. C2H6O minus CH4O leaves C 1, H 2 and O 0; the zero entry is kept.
// CH4 minus C2H6 stays CH4.
CSumFormula& CSumFormula::operator-=(const CSumFormula& other)
{
    CSumFormulaImplementation& imp = *m_pImplementation;
    const ElementList& subtracted = other.GetElements();
    ElementList copy = imp.m_Elements;
    if (subtracted.size() > copy.size())
    {
        return *this;
    }
    for (const auto& [symbol, count] : subtracted)
    {
        const auto it = std::find_if(copy.begin(), copy.end(),
                                     [&symbol = symbol](const Entry& e) { return e.first == symbol; });
        if (it == copy.end() || it->second < count)
        {
            return *this;
        }
        it->second -= count;
    }
    imp.m_Elements = copy;
    imp.m_UnexpandedElements = copy;
    imp.m_Formula.clear();
    return *this;
}

// Symbols do not change, so no new sort is needed. A factor of 0 keeps the entries with count 0.
CSumFormula& CSumFormula::operator*=(double factor)
{
    CSumFormulaImplementation& imp = *m_pImplementation;
    for (auto& entry : imp.m_Elements)
    {
        entry.second *= factor;
    }
    for (auto& entry : imp.m_UnexpandedElements)
    {
        entry.second *= factor;
    }
    imp.m_Formula.clear();
    return *this;
}

// The sort is stable and drops nothing: definitions of the same name all remain, those from
// earlier lists first.
DefinitionList CSumFormula::MergeDefinitions(const std::vector<DefinitionList>& lists)
{
    DefinitionList merged;
    for (const DefinitionList& list : lists)
    {
        merged.insert(merged.end(), list.begin(), list.end());
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return merged;
}

CSumFormula operator+(const CSumFormula& a, const CSumFormula& b)
{
    // The sum starts as a copy of the left operand, so its definitions and charge come from there.
    CSumFormula sum(a);
    sum += b;
    return sum;
}

// Returns a plain copy of the left operand when b cannot be subtracted in full, as with
// operator-=.
CSumFormula operator-(const CSumFormula& a, const CSumFormula& b)
{
    CSumFormula difference(a);
    difference -= b;
    return difference;
}

CSumFormula operator*(const CSumFormula& a, double factor)
{
    CSumFormula product(a);
    product *= factor;
    return product;
}

CSumFormula operator*(double factor, const CSumFormula& a)
{
    return a * factor;
}

std::ostream& operator<<(std::ostream& out, const CSumFormula& formula)
{
    return out << formula.GetString();
}

// Writes one entry in the form GetString uses. The pair's types belong to std, so
// argument-dependent lookup does not find this operator from outside the namespace.
std::ostream& operator<<(std::ostream& out, const std::pair<std::string, double>& entry)
{
    return out << entry.first << " " << CountText(entry.second) << " ";
}

} // namespace KORU::SUMFORMULA
