// Formula atom compositions: the element content of a sum formula as a list
// of (periodic-table atom, count) entries in the order of the formula.
#pragma once

#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

using AtomCompositionEntry = std::pair<std::shared_ptr<const CAtoms>, double>;
using AtomComposition_t = std::vector<AtomCompositionEntry>;
using SharedGroupList = std::vector<std::pair<std::shared_ptr<AtomComposition_t>, double>>;
using GroupList = std::vector<std::pair<AtomComposition_t, double>>;

// Bracketed groups nested deeper than this raise std::invalid_argument.
constexpr std::size_t kMaxGroupDepth = 64;

// One entry per token, in order, with the table's atom; a bracketed group
// ("[...]") is parsed from its inner text and merged in. A token the table
// does not hold is created as a user-defined atom and entered into the table
// (NoSuchAtomException when it names no element of the table). No entry
// ever holds a null atom.
void BuildAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const SUMFORMULA::ElementList& tokens);
void ParseAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const std::string& formula, uint32_t mode = 1);
// A new composition against the process-wide table.
std::shared_ptr<AtomComposition_t> MakeAtomComposition(const std::string& formula, uint32_t mode = 1);

// Merges every group, its counts times the multiplicity, into the entries
// with the same atom object, appending the others.
void FlattenGroups(AtomComposition_t& composition, const SharedGroupList& groups);
// The same after clearing the composition.
void FlattenGroups(AtomComposition_t& composition, const GroupList& groups);

// A named group of atoms with its own composition.
struct AtomGroupRecord
{
    std::string name;
    AtomComposition_t composition;
};

using ElementCountList = std::vector<std::pair<std::string, double>>;

// Appends a shared copy of every group's composition with its multiplicity.
void ToSharedGroups(const GroupList& groups, SharedGroupList& shared);
// The atoms with their counts and the groups with theirs, merged; empty when
// the atom counts do not match the atoms.
void BuildAtomCompositionFromParts(const std::vector<AtomGroupRecord>& groups,
                                   const std::vector<std::shared_ptr<const CAtoms>>& atoms,
                                   const std::vector<uint32_t>& atomCounts, const std::vector<uint32_t>& groupCounts,
                                   AtomComposition_t& composition);
// "(name)count" per group and "symbolcount" per atom, zero counts left out,
// the groups first or last.
void BuildFormulaString(const std::vector<AtomGroupRecord>& groups,
                        const std::vector<std::shared_ptr<const CAtoms>>& atoms,
                        const std::vector<uint32_t>& atomCounts, const std::vector<uint32_t>& groupCounts,
                        std::string& text, bool groupsFirst);
// The entries in Hill order; counts in the stream's default notation.
std::string AtomCompositionToString(const AtomComposition_t& composition, bool showOnes, bool spaced);
void ToSymbolCountList(const AtomComposition_t& composition, ElementCountList& list);
// Carbon first, then hydrogen (smaller counts first), then by symbol; "D" is
// not hydrogen here.
bool HillLess(const AtomCompositionEntry& a, const AtomCompositionEntry& b);
// Every count becomes floor(count + 0.5).
void RoundCounts(AtomComposition_t& composition);
void ScaleCounts(AtomComposition_t& composition, double factor);
void GetIsotopeOffsets(const AtomComposition_t& composition, int32_t charge, int32_t period,
                       std::vector<std::vector<double>>& offsets);
// The largest count, starting from 0.
float GetMaxCount(const AtomComposition_t& composition);

// The names the isotope code uses for the same functions.
inline float GetMaxAtomCount(const AtomComposition_t& composition)
{
    return GetMaxCount(composition);
}
inline void RoundAtomCounts(AtomComposition_t& composition)
{
    RoundCounts(composition);
}
inline void ScaleAtomCounts(AtomComposition_t& composition, double factor)
{
    ScaleCounts(composition, factor);
}
inline void CombineAtomCompositions(AtomComposition_t& composition, const GroupList& groups)
{
    FlattenGroups(composition, groups);
}

} // namespace KORU::QOR
