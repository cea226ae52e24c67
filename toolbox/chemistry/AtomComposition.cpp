/*
 * Turns a formula, as text or as parsed tokens, into a list of atoms with counts, resolving
 * bracketed groups by recursion. ParseAt splits the text and hands the tokens to BuildAt, which
 * calls ParseAt again for the inside of each group. Plain atoms are listed first; the groups are
 * merged in afterwards, multiplied by their counts. Atoms come from the given table, and an
 * unknown token is added to it, so parsing can change the table.
 */
#include "toolbox/chemistry/AtomComposition.h"

#include "toolbox/chemistry/SumFormula.h"

#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// Merging C1 H3 with multiplicity 2 into C2 gives C4 H6. If the target lists an atom twice, only
// its first entry grows.
void MergeInto(AtomComposition_t& target, const AtomComposition_t& group, double multiplicity)
{
    for (const auto& [atom, count] : group)
    {
        bool merged = false;
        for (auto& entry : target)
        {
            if (entry.first == atom)
            {
                entry.second += count * multiplicity;
                merged = true;
                break;
            }
        }
        if (!merged)
        {
            target.emplace_back(atom, count * multiplicity);
        }
    }
}

void BuildAt(AtomComposition_t& composition, const std::shared_ptr<CPerioTab>& table,
             const SUMFORMULA::ElementList& tokens, std::size_t depth);

void ParseAt(AtomComposition_t& composition, const std::shared_ptr<CPerioTab>& table, const std::string& formula,
             uint32_t mode, std::size_t depth)
{
    const SUMFORMULA::CSumFormula parsed(formula, static_cast<int32_t>(mode));
    BuildAt(composition, table, parsed.GetElements(), depth);
}

void BuildAt(AtomComposition_t& composition, const std::shared_ptr<CPerioTab>& table,
             const SUMFORMULA::ElementList& tokens, std::size_t depth)
{
    // The outermost formula has depth 0, so kMaxGroupDepth itself is still allowed. The limit
    // bounds the recursion on nested input.
    if (depth > kMaxGroupDepth)
    {
        throw std::invalid_argument("BuildAtomComposition: groups are nested too deeply");
    }
    // Cleared before the tokens are read, so a throw further down leaves a partly filled
    // composition in the caller's hands.
    composition.clear();
    SharedGroupList groups;
    for (const auto& [token, count] : tokens)
    {
        // For "[CH2]" the inner text is "CH2". The last character is dropped without a test that
        // it closes the group, and the inside is parsed with mode 1 whatever the outer mode was.
        if (token.empty() || token[0] == '[')
        {
            // An empty token has no inner text: std::out_of_range.
            const std::string inner = token.substr(1, token.size() - 2);
            auto group = std::make_shared<AtomComposition_t>();
            ParseAt(*group, table, inner, 1, depth + 1);
            groups.emplace_back(group, count);
            continue;
        }
        std::shared_ptr<const CAtoms> atom = table->FindConstAtom(token);
        if (!atom)
        {
            // Entered once, so that later lookups of the token share it.
            std::shared_ptr<CAtoms> created = CreateUserDefinedAtom(token, table);
            table->AddAtom(created);
            atom = table->FindConstAtom(token);
        }
        // Repeated plain tokens are not merged here; each gets its own entry.
        composition.emplace_back(atom, count);
    }
    if (!groups.empty())
    {
        FlattenGroups(composition, groups);
    }
}

} // namespace

void BuildAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const SUMFORMULA::ElementList& tokens)
{
    BuildAt(composition, table, tokens, 0);
}

void ParseAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const std::string& formula, uint32_t mode)
{
    ParseAt(composition, table, formula, mode, 0);
}

// Uses the table from GetInstance, so atoms created for unknown tokens are entered there.
std::shared_ptr<AtomComposition_t> MakeAtomComposition(const std::string& formula, uint32_t mode)
{
    auto composition = std::make_shared<AtomComposition_t>();
    ParseAtomComposition(*composition, CPerioTab::GetInstance(), formula, mode);
    return composition;
}

// Adds to what the composition already holds, as BuildAt needs after listing the plain atoms. The
// group pointers must not be null.
void FlattenGroups(AtomComposition_t& composition, const SharedGroupList& groups)
{
    for (const auto& [group, multiplicity] : groups)
    {
        MergeInto(composition, *group, multiplicity);
    }
}

void FlattenGroups(AtomComposition_t& composition, const GroupList& groups)
{
    // Unlike the overload for shared groups, this one starts afresh, so the composition must not
    // itself be an element of the groups.
    composition.clear();
    for (const auto& [group, multiplicity] : groups)
    {
        MergeInto(composition, group, multiplicity);
    }
}

} // namespace KORU::QOR
